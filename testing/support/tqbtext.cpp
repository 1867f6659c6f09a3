/*
 * Builds image text from records: CodeRecordLines splits the code, CodeHeaderLine packs its size
 * and CRC, and both leave framing and checksum to HexRecordLine.
 */
#include "testing/support/tqbtext.h"

#include <algorithm>
#include <cstdio>

#include "common/util/crc16.h"

namespace vdtest {

std::string HexRecordLine(unsigned type, unsigned address, const Bytes& data) {
    // The count is a single byte, so data may hold at most 255 bytes; the address goes high byte
    // first.
    Bytes bytes = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), uint8_t(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = uint8_t(sum + b);
    // The two's complement of the sum: bytes 00 00 00 01 add up to 1, so the checksum is ff.
    bytes.push_back(uint8_t(-sum));
    std::string line = ":";
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        line += pair;
    }
    return line + "\n";
}

std::string CodeRecordLines(const Bytes& code) {
    std::string text;
    for (size_t at = 0; at < code.size(); at += 16) {
        // Twenty bytes give a record of 16 at address 0 and one of 4 at 16; empty code gives no
        // text.
        const size_t end = std::min(at + 16, code.size());
        text += HexRecordLine(0x00, unsigned(at),
                              Bytes(code.begin() + long(at), code.begin() + long(end)));
    }
    return text;
}

std::string CodeHeaderLine(const Bytes& code) {
    // The CRC of the code with two zero bytes shifted in behind it.
    uint16_t crc = 0;
    const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(crc, code.data(), int(code.size()));
    Crc16UpdateBlock(crc, zeros, 2);
    const auto size = unsigned(code.size());
    return HexRecordLine(0x56, 8,
                         {uint8_t(size), uint8_t(size >> 8), uint8_t(crc), uint8_t(crc >> 8)});
}

}  // namespace vdtest
