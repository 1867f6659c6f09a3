// Reading a ".tqb" download image: Intel HEX records with the image's own types.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/util/crc16.h"
#include "common/util/numbers.h"
#include "compiler/output/hexrecord.h"
#include "testing/tqvm/tqvm.h"

namespace tqvm {
namespace {

enum RecordType : int {
    CodeData = 0x00,
    EndOfFile = 0x01,
    Segment = 0x02,
    PersistentData = 0x56,
    Version = 0x58,
    Device = 0x59,
};

// The header words that the image writer fills in: code size and code CRC.
constexpr unsigned HeaderCodeSize = 8, HeaderCodeCrc = 10;

struct Reader {
    Image& image;
    std::string& error;
    unsigned segment = 0;  // bits 16-19 of Persistent addresses
    bool ended = false;
    std::vector<bool> persistentSet = std::vector<bool>(0x10000, false);

    bool Fail(unsigned line, const char* what) {
        char text[120];
        std::snprintf(text, sizeof text, "line %u: %s", line, what);
        error = text;
        return false;
    }

    bool Record(unsigned line, const char* text) {
        uint8_t data[256];
        unsigned count = 0;
        int type = ParseHexImageRecord(text, data, count);
        if ((type & 0xFF) == HexRecordFault) return Fail(line, "not a record");
        if (ended) return Fail(line, "record after the end record");
        unsigned address =
            static_cast<unsigned>(HexDigitValue(text[3]) << 12 | HexDigitValue(text[4]) << 8 |
                                  HexDigitValue(text[5]) << 4 | HexDigitValue(text[6]));
        switch (type) {
        case CodeData:
            // Code comes in address order without gaps, as the writer places it.
            if (address != image.code.size()) return Fail(line, "code record out of order");
            if (address + count > 0x10000) return Fail(line, "code beyond 64 KB");
            image.code.insert(image.code.end(), data, data + count);
            return true;
        case EndOfFile: ended = true; return true;
        case Segment:
            if (count != 2) return Fail(line, "bad segment record");
            segment = unsigned(data[0]) << 8 | data[1];
            return true;
        case PersistentData:
            if (segment != 0 || address + count > 0x10000)
                return Fail(line, "Persistent record beyond 64 KB");
            for (unsigned i = 0; i < count; ++i) {
                image.persistent[address + i] = data[i];
                persistentSet[address + i] = true;
            }
            return true;
        case Version:
            if (count != 3) return Fail(line, "bad version record");
            std::copy(data, data + 3, image.version);
            return true;
        case Device:
            if (count == 0 || data[count - 1] != 0)
                return Fail(line, "device name without its zero byte");
            image.device.assign(reinterpret_cast<const char*>(data), count - 1);
            return true;
        default: return Fail(line, "unknown record type");
        }
    }

    bool Word(unsigned at, unsigned& value) const {
        if (!persistentSet[at] || !persistentSet[at + 1]) return false;
        value = image.persistent[at] | unsigned(image.persistent[at + 1]) << 8;
        return true;
    }

    // The code size and CRC of the header, when the image carries them, must match.
    bool CheckHeader() {
        unsigned size, crc;
        if (Word(HeaderCodeSize, size) && size != image.code.size())
            return Fail(0, "code size in the header differs from the code");
        uint16_t sum = 0;
        const uint8_t zeros[2] = {0, 0};
        Crc16UpdateBlock(sum, image.code.data(), int(image.code.size()));
        Crc16UpdateBlock(sum, zeros, 2);
        if (Word(HeaderCodeCrc, crc) && crc != sum)
            return Fail(0, "code CRC in the header differs from the code");
        return true;
    }
};

}  // namespace

bool ParseImage(const std::string& text, Image& image, std::string& error) {
    image = Image{};
    Reader reader{image, error};
    std::istringstream in(text);
    std::string line;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > HexRecordLineMax) return reader.Fail(number, "line too long");
        if (!reader.Record(number, line.c_str())) return false;
    }
    if (!reader.ended) return reader.Fail(number, "no end record");
    return reader.CheckHeader();
}

bool LoadImage(const std::string& path, Image& image, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseImage(text.str(), image, error);
}

}  // namespace tqvm
