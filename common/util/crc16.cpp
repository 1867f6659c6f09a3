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

inline uint16_t Step(uint16_t r, uint8_t byte) {
    return static_cast<uint16_t>(kCrc16Table[r >> 8] ^ (r << 8) ^ byte);
}

}  // namespace

uint16_t Crc16Update(uint16_t& crc, uint8_t byte) {
    crc = Step(crc, byte);
    return crc;
}

int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n) {
    if (n <= 0) return -1;
    if (!data) return 0;
    // The register stays in a local for the whole block: an image's code runs through here.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint16_t r = crc;
    for (int i = 0; i < n; ++i) r = Step(r, bytes[i]);
    crc = r;
    return crc;
}
