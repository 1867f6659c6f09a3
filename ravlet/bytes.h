// Little-endian fields of ELF files, image files and loader frames.
#pragma once

#include <cstdint>

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

inline void Put16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void Put32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(value >> (8 * i));
}
