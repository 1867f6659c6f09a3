// Intel HEX record lines: ":" count, address, type, data, checksum, in hex pairs.
#include "compiler/output/hexrecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/util/numbers.h"

// Reads the hex pair at *p into byte and adds it to sum; false when either
// character is not a hex digit (the terminating zero included).
static bool ReadHexByte(const char*& p, unsigned& sum, unsigned& byte) {
    if (!isxdigit(static_cast<unsigned char>(p[0])) || !isxdigit(static_cast<unsigned char>(p[1])))
        return false;
    byte = static_cast<unsigned>(HexDigitValue(p[0]) << 4 | HexDigitValue(p[1]));
    sum += byte;
    p += 2;
    return true;
}

int ParseHexImageRecord(const char* line, uint8_t* data, unsigned& count, unsigned* address) {
    count = 0;
    if (line == nullptr || *line != ':') return HexRecordFault;
    const char* p = line + 1;
    unsigned sum = 0, length, addrHigh, addrLow, type, byte;
    if (!ReadHexByte(p, sum, length) || !ReadHexByte(p, sum, addrHigh) ||
        !ReadHexByte(p, sum, addrLow) || !ReadHexByte(p, sum, type))
        return HexRecordFault;
    for (; count < length; ++count) {
        if (!ReadHexByte(p, sum, byte)) return HexRecordFault;
        if (data != nullptr) data[count] = uint8_t(byte);
    }
    if (!ReadHexByte(p, sum, byte) || (sum & 0xFF) != 0) return HexRecordFault;
    for (; *p != '\0'; ++p)
        if (!isspace(static_cast<unsigned char>(*p))) return HexRecordFault;
    if (address != nullptr) *address = addrHigh << 8 | addrLow;
    return int(type);
}

bool ReadHexRecordLine(FILE* file, char* line) {
    if (fgets(line, HexRecordLineMax + 2, file) == nullptr) return false;
    size_t n = strlen(line);
    if (n <= HexRecordLineMax || line[n - 1] == '\n') return true;
    // Over-long: drop the rest of it and hand back a line that is not a record.
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {}
    line[0] = '\0';
    return true;
}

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
