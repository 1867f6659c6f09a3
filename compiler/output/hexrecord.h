// Intel HEX record lines, as written into TQVM image files and native images: reading
// them, and the pieces the writers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/util/tqbimage.h"

// Counts the record lines from the file's position up to the first line that is
// not a record (or longer than HexRecordLineMax), then rewinds the file.
unsigned CountHexImageRecords(FILE* file);

// Writes each byte as two hex digits (lower case, or upper case when asked) and returns
// the end: records are encoded a pair at a time, not a digit or a call per byte.
char* PutHexBytes(char* out, const uint8_t* bytes, size_t n, bool upper = false);

// The case of a record line's hex digits: TQVM images are written in lower case,
// native HEX and EEPROM files in upper case.
enum class HexCase : bool { Lower, Upper };

// Record lines gathered in memory and written in large pieces: an image of 400 KB is
// 25,000 records, and a write per line cost as much as encoding them. Flush writes what
// is gathered; the destructor flushes too.
class HexLineBuffer {
public:
    explicit HexLineBuffer(FILE* file) : file(file) {}
    ~HexLineBuffer() { Flush(); }
    HexLineBuffer(const HexLineBuffer&) = delete;
    HexLineBuffer& operator=(const HexLineBuffer&) = delete;
    // Room for n more characters; Commit takes them up to the returned pointer's end.
    char* Room(size_t n);
    void Commit(const char* end) { used = static_cast<size_t>(end - text.data()); }
    void Flush();

private:
    FILE* file;
    std::vector<char> text;
    size_t used = 0;
};

// Writes one record line of n data bytes: the count field holds the low byte of n, the
// address field the low 16 bits of the address, and the checksum makes the line's
// bytes sum to zero. Every image writer writes its records through here.
void WriteHexLine(HexLineBuffer& out, uint8_t type, uint32_t address, const uint8_t* data,
                  uint32_t n, HexCase letters);
