// The TQVM disassembler: listing lines for bytecode, for the listing file and for
// listing the code records of an image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

// Lists the code records of a TQVM image file at their addresses on `file` (the
// context's message stream, or standard error, when null); a damaged image is checked
// whole first and nothing of it is listed. Returns 0; -1 when the path is null or the
// file cannot be opened; -2 when it holds no well-formed record; -3 for a line that is
// not a record, or one after the end record; -4 for a code record that overlaps an
// earlier one. `line` (when given) receives the line of the fault.
constexpr int HexFileBadLine = -3;
constexpr int HexFileOverlap = -4;
int DisassembleHexFile(const char* path, FILE* file, const VmCodeContext* context,
                       unsigned* line = nullptr);
