// Numbers: literals, reals as text, ordinal words and bits.
// Texts answered as `char*` are malloc'ed (see strings.h).
#pragma once

#include <cstdint>

// Reads digits of the radix (2-10 or 16) into value, wrapping at 32 bits; *overflow
// (when given) tells whether the digits went past 32 bits. After the first digit, one
// character of separators is skipped when a digit follows it.
bool ParseDigits(const char*& cursor, uint32_t& value, int radix, const char* separators = nullptr,
                 bool* overflow = nullptr);
// The value of a hexadecimal digit (either case); 0 for any other character.
int HexDigitValue(int c);
// Writes value as the given number of hexadecimal digits (no terminator); the end is returned.
char* PutHex(char* out, uint32_t value, int digits, bool upper = false);
// An optional sign, an optional radix prefix ("&H", "&B"/"&X", "&O", "0x"), digits.
// A '-' negates the value modulo 2^32. The cursor is left unchanged on failure, and on
// digits past 32 bits when overflow is given (*overflow set then).
bool ParseIntPrefix(const char*& cursor, uint32_t& value, bool allowSign, bool allowRadix,
                    bool* overflow = nullptr);
// A real or integer literal rounded to 7 significant digits.
bool ParseNumber(const char*& cursor, double& value);

enum RealClass {
    RealNormal = 1,
    RealZero = 2,
    RealInfinite = 3,
    RealDenormal = 4,
    RealNaN = 5,
    RealNegative = 0x80
};
// The class of a real (bits 0-2) and its sign (bit 7).
int ClassifyReal(double value);
// The same for the value held as a Single: past its range it is infinite, below its
// smallest normal value denormal.
int ClassifySingle(double value);

// A buffer of this size holds every text FormatReal writes.
constexpr int RealTextSize = 32;
// The digit count that asks FormatReal for the general form.
constexpr int RealGeneralForm = 255;
// Writes value with digits fixed decimals (0-6; larger counts as 6) or in the general
// form (RealGeneralForm); answers the length written.
int FormatReal(double value, int digits, char* buffer);

// "zeroth" .. "ninth", else "%uth".
char* OrdinalWord(unsigned n);
// 1-based position of the lowest set bit, 0 when none is set.
int LowestSetBit(uint32_t mask);

// Sizes of data: a sum or product beyond 32 bits stays at the largest size, so that the
// memory checks report it instead of seeing a wrapped small size.
uint32_t SizeSum(uint32_t a, uint32_t b);
uint32_t SizeProduct(uint32_t a, uint32_t b);
