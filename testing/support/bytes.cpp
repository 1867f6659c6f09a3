/*
 * Converts between raw bytes, hex text and plain strings, and reads little-endian integers out of
 * byte runs. HexBytes takes digits of either case, and what HexText writes, upper-case pairs split
 * by spaces, can be read back by it. No state is kept between calls; malformed hex throws.
 */
#include "testing/support/bytes.h"

#include <cctype>
#include <stdexcept>

namespace vdtest {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes HexBytes(const std::string& hex) {
    Bytes out;
    for (size_t at = 0; at < hex.size();) {
        // Space may separate pairs but not split one: "0A 1b" is read, "0 A" throws.
        if (std::isspace(static_cast<unsigned char>(hex[at]))) {
            ++at;
            continue;
        }
        const int high = DigitValue(hex[at]);
        // A lone last digit gets -1 here and so is rejected below.
        const int low = at + 1 < hex.size() ? DigitValue(hex[at + 1]) : -1;
        if (high < 0 || low < 0) throw std::invalid_argument("not hex bytes: \"" + hex + "\"");
        out.push_back(static_cast<uint8_t>(high << 4 | low));
        at += 2;
    }
    return out;
}

std::string HexText(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

std::string HexText(const Bytes& bytes) { return HexText(bytes.data(), bytes.size()); }

Bytes Concat(std::initializer_list<Bytes> runs) {
    Bytes all;
    for (const Bytes& run : runs) all.insert(all.end(), run.begin(), run.end());
    return all;
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

uint16_t Le16(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

uint32_t Le32(const Bytes& bytes, size_t at) {
    // The cast comes before the shift so that a high half of 0x8000 or more does not overflow int.
    return Le16(bytes, at) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

}  // namespace vdtest
