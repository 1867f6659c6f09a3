// Reading Intel HEX record lines, as written into TQVM image files.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Counts the record lines from the file's position up to the first line that is
// not a record (or longer than HexRecordLineMax), then rewinds the file.
unsigned CountHexImageRecords(FILE* file);

// Reads the next line into `line` (room for HexRecordLineMax + 2 characters).
// False at the end of the file; a longer line is consumed whole and comes back
// empty, so that it never parses.
bool ReadHexRecordLine(FILE* file, char* line);
