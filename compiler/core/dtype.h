// Data type codes: names, C types, sizes, masks, attribute words, the result of
// combining two operand types, and the case-insensitive compares of names.
#pragma once

#include <cstdint>

// Compares exactly n bytes (terminators included), lower-case letters folded to upper
// case; the difference of the first differing bytes, else 0.
int CompareUpperN(const char* a, const char* b, int n);
// Null counts as empty; a proper prefix compares lower.
int CompareUpper(const char* a, const char* b);
