// The TQVM download image (".tqb"): Intel HEX record lines with record types of its own.
// One reader decides whether a file is a whole, sound image, for every program that takes
// one: the downloader before it opens a port, the compiler's image listing (-u) and the
// test interpreter's loader. A device's loader refuses what this reader refuses.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Low byte of the result of ParseHexImageRecord for a line that is not a record.
constexpr int HexRecordFault = 0xFF;

// Longest record line read from a file, line end excluded.
constexpr unsigned HexRecordLineMax = 99;

// Decodes one record line. Returns the record type (low byte), or a value whose low
// byte is HexRecordFault. `count` receives the number of data bytes decoded; when
// `data` is not null they are stored there (room for 255 bytes is always enough);
// when `address` is not null it receives the record's address.
int ParseHexImageRecord(const char* line, uint8_t* data, unsigned& count,
                        unsigned* address = nullptr);

// Reads the next line into `line` (room for HexRecordLineMax + 2 characters).
// False at the end of the file; a longer line is consumed whole and comes back
// empty, so that it never parses.
bool ReadHexRecordLine(FILE* file, char* line);

// The most code an image holds: the header keeps its size in a 16-bit word, and the
// code's addresses are 16 bits wide.
constexpr uint32_t TqbMaxCodeSize = 0xFFFF;

// The record types of an image.
enum TqbRecordType : int {
    TqbCode = 0x00,
    TqbEnd = 0x01,
    TqbSegment = 0x02,
    TqbPersistent = 0x56,
    TqbVersion = 0x58,
    TqbDevice = 0x59,
};

// What an image holds.
struct TqbImage {
    std::vector<uint8_t> code;                // program memory from address 0
    std::array<uint8_t, 0x10000> persistent;  // Persistent memory; unset bytes are 0xFF
    std::vector<bool> persistentSet = std::vector<bool>(0x10000, false);
    std::string device;                       // the target device record, empty when absent
    uint8_t version[3] = {0, 0, 0};           // the minimum VM version record
    unsigned records = 0;                     // record lines (comment lines not counted)
    TqbImage() { persistent.fill(0xFF); }
};

// Reads an image line by line. Lines that start with '#', ';' or '\'' are comments. An
// image must hold: only records, each of a type above, the end record last; code records
// in address order from 0 without gaps or repeats, within 64 KB; Persistent records
// within 64 KB; segment, version and device records of their sizes (the device name with
// its zero byte); at least one code record; the code size and CRC in the Persistent
// header (bytes 8 to 11), matching the code. A file with none of the image's own records
// is another kind of file (an AVR chip's ".hex"), said as such.
class TqbImageReader {
public:
    // Takes the next line, with or without its line end; false once a fault was found
    // (later lines are then only looked at for the kind of file).
    bool Line(const char* text);
    // After the last line: true for a sound image.
    bool Finish();
    const TqbImage& Image() const { return image; }
    TqbImage& Image() { return image; }
    // The fault: "line N: what", or what is wrong with the whole image.
    const std::string& Fault() const { return fault; }
    // Notes a fault of its own (line 0: of the whole file) unless one was found; false.
    bool Fail(unsigned line, const char* what);

private:
    void NoteKind(int type);
    bool Record(const char* text);
    bool Word(unsigned at, unsigned& value) const;
    bool CheckHeader();

    TqbImage image;
    std::string fault;
    unsigned lineNumber = 0;
    unsigned segment = 0;  // bits 16-19 of Persistent addresses
    bool ended = false;
    bool codeRecords = false;  // a code record was seen, before or after a fault
    bool ownRecords = false;   // a Persistent, version or device record was seen
};

// Reads an image file through the reader; false with the reader's fault, or "cannot be
// read" when the file cannot be read.
bool ReadTqbImage(FILE* file, TqbImageReader& reader);
