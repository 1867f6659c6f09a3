#include "common/util/crc16.h"

#include <array>

namespace {

// The register after shifting one byte through it bit by bit, for every byte that
// leaves its top: one lookup then does the work of eight shifts.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (uint32_t top = 0; top < 256; ++top) {
        uint32_t r = top << 16;
        for (int bit = 0; bit < 8; ++bit) {
            bool high = r & 0x800000;
            r = (r << 1) & 0xFFFFFF;
            if (high) r ^= 0x800500;
        }
        table[top] = static_cast<uint16_t>(r >> 8);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

}  // namespace

uint16_t Crc16Update(uint16_t& crc, uint8_t byte) {
    crc = static_cast<uint16_t>(kCrc16Table[crc >> 8] ^ (crc << 8) ^ byte);
    return crc;
}

int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n) {
    if (n <= 0) return -1;
    if (!data) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < n; ++i) Crc16Update(crc, bytes[i]);
    return crc;
}
