// The TQVM disassembler: listing lines for bytecode, for the listing file and for
// listing the code records of an image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/output/vminstr.h"

// Writes the listing line of the instruction at bytes[0..count), numbered
// `address`, to `file` (the context's message stream, or standard error, when
// null). Returns the bytes it took: the instruction's length, or
// what was there when the instruction runs past count; 0 when count is 0.
size_t DisassembleInstruction(const uint8_t* bytes, size_t count, uint32_t address, FILE* file,
                              const VmCodeContext* context);

// Lists `count` bytes of code[0..size) from `offset`, numbering them from `address`.
// Stops at the end of the range or of the code. Output as above.
void DisassembleRange(const uint8_t* code, size_t size, size_t offset, size_t count,
                      uint32_t address, FILE* file, const VmCodeContext* context);

// Lists the code of a TQVM image file on `file` (the context's message stream, or
// standard error, when null); the image is checked whole first (TqbImageReader) and
// nothing of a damaged one is listed. Returns 0; -1 when the path is null or the file
// cannot be opened; HexFileFault when it is no sound image, with the reader's fault in
// `fault` (when given).
constexpr int HexFileFault = -2;
int DisassembleHexFile(const char* path, FILE* file, const VmCodeContext* context,
                       std::string* fault = nullptr);
