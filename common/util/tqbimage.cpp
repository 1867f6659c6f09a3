#include "common/util/tqbimage.h"

#include <cctype>
#include <cstring>

#include "common/util/crc16.h"
#include "common/util/numbers.h"

namespace {

// The header words that the image writer fills in: code size and code CRC.
constexpr unsigned HeaderCodeSize = 8, HeaderCodeCrc = 10;

// Reads the hex pair at *p into byte and adds it to sum; false when either
// character is not a hex digit (the terminating zero included).
bool ReadHexByte(const char*& p, unsigned& sum, unsigned& byte) {
    if (!isxdigit(static_cast<unsigned char>(p[0])) || !isxdigit(static_cast<unsigned char>(p[1])))
        return false;
    byte = static_cast<unsigned>(HexDigitValue(p[0]) << 4 | HexDigitValue(p[1]));
    sum += byte;
    p += 2;
    return true;
}

bool IsCommentLine(const char* text) { return *text == '#' || *text == ';' || *text == '\''; }

// The length of a line without its line end and trailing white space.
size_t TrimmedLength(const char* text) {
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1]))) n--;
    return n;
}

}  // namespace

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

bool TqbImageReader::Fail(unsigned line, const char* what) {
    if (!fault.empty()) return false;
    fault = line ? "line " + std::to_string(line) + ": " + what : std::string(what);
    return false;
}

bool TqbImageReader::Line(const char* text) {
    ++lineNumber;
    if (IsCommentLine(text)) return fault.empty();
    // After a fault only the kind of file is still of interest.
    if (!fault.empty()) {
        unsigned count;
        NoteKind(ParseHexImageRecord(text, nullptr, count) & 0xFF);
        return false;
    }
    if (TrimmedLength(text) > HexRecordLineMax) return Fail(lineNumber, "line too long");
    return Record(text);
}

bool TqbImageReader::Record(const char* text) {
    uint8_t data[256];
    unsigned count = 0, address = 0;
    const int type = ParseHexImageRecord(text, data, count, &address);
    NoteKind(type & 0xFF);
    if ((type & 0xFF) == HexRecordFault) return Fail(lineNumber, "not a record");
    if (ended) return Fail(lineNumber, "record after the end record");
    ++image.records;
    switch (type) {
    case TqbCode:
        // Code comes in address order without gaps, as the writer places it.
        if (address != image.code.size()) return Fail(lineNumber, "code record out of order");
        if (address + count > 0x10000) return Fail(lineNumber, "code beyond 64 KB");
        image.code.insert(image.code.end(), data, data + count);
        return true;
    case TqbEnd: ended = true; return true;
    case TqbSegment:
        if (count != 2) return Fail(lineNumber, "bad segment record");
        segment = unsigned(data[0]) << 8 | data[1];
        return true;
    case TqbPersistent:
        if (segment != 0 || address + count > 0x10000)
            return Fail(lineNumber, "Persistent record beyond 64 KB");
        for (unsigned i = 0; i < count; ++i) {
            image.persistent[address + i] = data[i];
            image.persistentSet[address + i] = true;
        }
        return true;
    case TqbVersion:
        if (count != 3) return Fail(lineNumber, "bad version record");
        std::memcpy(image.version, data, 3);
        return true;
    case TqbDevice:
        if (count == 0 || data[count - 1] != 0)
            return Fail(lineNumber, "device name without its zero byte");
        image.device.assign(reinterpret_cast<const char*>(data), count - 1);
        return true;
    default: {
        char what[40];
        std::snprintf(what, sizeof what, "unknown record type 0x%02x", unsigned(type & 0xFF));
        return Fail(lineNumber, what);
    }
    }
}

// Code records, and records of the image's own types, wherever they are.
void TqbImageReader::NoteKind(int type) {
    codeRecords = codeRecords || type == TqbCode;
    ownRecords = ownRecords || type == TqbPersistent || type == TqbVersion || type == TqbDevice;
}

bool TqbImageReader::Word(unsigned at, unsigned& value) const {
    if (!image.persistentSet[at] || !image.persistentSet[at + 1]) return false;
    value = image.persistent[at] | unsigned(image.persistent[at + 1]) << 8;
    return true;
}

// The code size and CRC of the header must be there and match the code.
bool TqbImageReader::CheckHeader() {
    unsigned size, crc;
    if (!Word(HeaderCodeSize, size) || !Word(HeaderCodeCrc, crc))
        return Fail(0, "no code size and CRC in the Persistent header");
    if (size != image.code.size()) return Fail(0, "code size in the header differs from the code");
    uint16_t sum = 0;
    const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(sum, image.code.data(), int(image.code.size()));
    Crc16UpdateBlock(sum, zeros, 2);
    if (crc != sum) return Fail(0, "code CRC in the header differs from the code");
    return true;
}

bool TqbImageReader::Finish() {
    // A file of records without any of the image's own is another kind of file: what it
    // is tells more than the first line that does not fit.
    if (codeRecords && !ownRecords) {
        fault = "an Intel HEX file without the records of a TQVM image, such as an AVR chip's "
                "\".hex\"";
        return false;
    }
    if (!fault.empty()) return false;
    if (image.records == 0) return Fail(0, "no records");
    if (!ended) return Fail(lineNumber, "no end record");
    if (image.code.empty()) return Fail(0, "no code records");
    return CheckHeader();
}

bool ReadTqbImage(FILE* file, TqbImageReader& reader) {
    char line[HexRecordLineMax + 2];
    while (ReadHexRecordLine(file, line)) reader.Line(line);
    if (ferror(file)) return reader.Fail(0, "the file cannot be read");
    return reader.Finish();
}
