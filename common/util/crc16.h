// CRC-16: polynomial 0x8005, most significant bit first, no reflection.
#pragma once

#include <cstdint>

uint16_t Crc16Update(uint16_t& crc, uint8_t byte);
// Applies Crc16Update to n bytes and answers the last value: 0 for null data, -1 (the
// value untouched) for n <= 0.
int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n);
