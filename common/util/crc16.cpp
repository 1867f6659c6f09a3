#include "common/util/crc16.h"

uint16_t Crc16Update(uint16_t& crc, uint8_t byte) {
    uint32_t r = (static_cast<uint32_t>(crc) << 8) | byte;
    for (int bit = 0; bit < 8; ++bit) {
        bool top = r & 0x800000;
        r = (r << 1) & 0xFFFFFF;
        if (top) r ^= 0x800500;
    }
    crc = static_cast<uint16_t>(r >> 8);
    return crc;
}

int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n) {
    if (n <= 0) return -1;
    if (!data) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < n; ++i) Crc16Update(crc, bytes[i]);
    return crc;
}
