// Intel HEX record lines: ":" count, address, type, data, checksum, in hex pairs.
#include "compiler/output/hexrecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/util/numbers.h"

unsigned CountHexImageRecords(FILE* file) {
    char line[HexRecordLineMax + 2];
    unsigned records = 0, count;
    while (ReadHexRecordLine(file, line) &&
           (ParseHexImageRecord(line, nullptr, count) & 0xFF) != HexRecordFault)
        ++records;
    rewind(file);
    return records;
}

namespace {

// The two digits of every byte value, in each case.
struct HexPairs {
    char lower[512];
    char upper[512];
    constexpr HexPairs() : lower(), upper() {
        for (int i = 0; i < 256; i++) {
            lower[2 * i] = "0123456789abcdef"[i >> 4];
            lower[2 * i + 1] = "0123456789abcdef"[i & 0xF];
            upper[2 * i] = "0123456789ABCDEF"[i >> 4];
            upper[2 * i + 1] = "0123456789ABCDEF"[i & 0xF];
        }
    }
};
constexpr HexPairs kHexPairs;

// Gathered text is written once it passes this size.
constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

char* PutHexBytes(char* out, const uint8_t* bytes, size_t n, bool upper) {
    const char* pairs = upper ? kHexPairs.upper : kHexPairs.lower;
    for (size_t i = 0; i < n; i++) {
        std::memcpy(out, pairs + 2 * bytes[i], 2);
        out += 2;
    }
    return out;
}

void WriteHexLine(HexLineBuffer& out, uint8_t type, uint32_t address, const uint8_t* data,
                  uint32_t n, HexCase letters) {
    const char* pairs = letters == HexCase::Upper ? kHexPairs.upper : kHexPairs.lower;
    const uint8_t head[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address), type};
    char* end = out.Room(1 + 2 * (sizeof head + size_t{n} + 1) + 1);
    *end++ = ':';
    // The checksum is summed as the digits are written: one pass over the data.
    uint8_t sum = 0;
    auto put = [&](uint8_t byte) {
        sum = static_cast<uint8_t>(sum + byte);
        std::memcpy(end, pairs + 2 * byte, 2);
        end += 2;
    };
    for (uint8_t byte : head) put(byte);
    for (uint32_t i = 0; i < n; i++) put(data[i]);
    put(static_cast<uint8_t>(-sum));
    *end++ = '\n';
    out.Commit(end);
}

char* HexLineBuffer::Room(size_t n) {
    if (used >= kFlushSize) Flush();
    if (text.size() < used + n) text.resize(std::max(used + n, kFlushSize + 1024));
    return text.data() + used;
}

void HexLineBuffer::Flush() {
    if (used && file) std::fwrite(text.data(), 1, used, file);
    used = 0;
}
