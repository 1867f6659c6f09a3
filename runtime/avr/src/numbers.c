// Expression helpers: integer powers, memory fill and copy, and Single to integer
// conversions rounding as the interpreter does (to the nearest, a half to the even one,
// saturated to the type), and FixI's limited integer part.
#include "vandrel.h"
#include <math.h>
#include <string.h>

int32_t vdPowI(int32_t base, int32_t exponent) {
    if (exponent < 0) return base == 1 ? 1 : base == -1 ? ((exponent & 1) ? -1 : 1) : 0;
    int32_t result = 1;
    while (exponent--) result *= base;
    return result;
}

uint32_t vdPowUI(uint32_t base, uint32_t exponent) {
    uint32_t result = 1;
    while (exponent--) result *= base;
    return result;
}

void vdMemSet(void* p, uint8_t value, uint16_t n) { memset(p, value, n); }

void vdMemCopy(void* to, const void* from, uint16_t n) { memmove(to, from, n); }

// Rounds half to even and saturates. A value with a half left is below 2^23, so its
// whole part is odd as a Long is: no remainder routine for the test.
static float Nearest(float f, float lowest, float highest) {
    if (isnan(f)) return 0;
    float r = floorf(f);
    const float rest = f - r;
    if (rest > 0.5f || (rest == 0.5f && ((int32_t)r & 1))) r += 1.0f;
    return r < lowest ? lowest : r > highest ? highest : r;
}

// A negative value, as any other a byte cannot hold, is 255.
uint8_t vdFloatToByte(float f) { return f < 0.0f ? 255 : (uint8_t)Nearest(f, 0, 255); }

// FixI: toward zero, limited to -32767 ... 32767.
int16_t vdFixI(float f) {
    if (isnan(f)) return 0;
    return f <= -32767.0f ? -32767 : f >= 32767.0f ? 32767 : (int16_t)f;
}

int32_t vdFloatToLong(float f) {
    const float r = Nearest(f, -2147483648.0f, 2147483647.0f);
    return r >= 2147483647.0f ? INT32_MAX : (int32_t)r;
}

// The larger and smaller of two values, by type.
#define VD_MAX_MIN(suffix, type)                                 \
    type vdMax##suffix(type a, type b) { return a > b ? a : b; } \
    type vdMin##suffix(type a, type b) { return a < b ? a : b; }
VD_MAX_MIN(B, uint8_t)
VD_MAX_MIN(I, int16_t)
VD_MAX_MIN(L, int32_t)
VD_MAX_MIN(U, uint16_t)
VD_MAX_MIN(D, uint32_t)
VD_MAX_MIN(F, float)

int32_t vdSigL(int32_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

uint32_t vdSigD(uint32_t value) { return value != 0; }

float vdSigF(float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; }

float vdfsqrt(float x) { return sqrt(x); }
float vdfexp(float x) { return exp(x); }
// Whole powers by multiplying, exact as far as a Single holds them (the library's pow
// goes through logarithms and misses 100 by a unit); the others through exp.
float vdfexp10(float x) {
    if (x != floor(x) || fabs(x) > 38.0) return exp(x * 2.302585093);
    uint8_t n = (uint8_t)fabs(x);
    float power = 1.0f;
    for (float square = 10.0f; n; n >>= 1, square *= square)
        if (n & 1) power *= square;
    return x < 0.0f ? 1.0f / power : power;
}
float vdflog(float x) { return log(x); }
float vdflog10(float x) { return log10(x); }
// Fix: toward zero; Fraction: what Fix leaves.
float vdIntf(float x) { return trunc(x); }
float vdFracf(float x) { return x - trunc(x); }

uint32_t vdFloatBytes(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The class from the bits: the exponent's extremes tell zero and denormals from infinity
// and NaN.
uint8_t vdSngClass(float value) {
    const uint32_t bits = vdFloatBytes(value);
    const uint8_t exponent = (uint8_t)(bits >> 23);
    const uint32_t mantissa = bits & 0x7FFFFFUL;
    const uint8_t sign = (bits >> 31) ? 0x80 : 0;
    if (exponent == 0) return sign | (mantissa ? 4 : 2);
    if (exponent == 0xFF) return sign | (mantissa ? 5 : 3);
    return sign | 1;
}

// CByte of a wider integer: what a byte cannot hold, a negative value included, is 255.
uint8_t vdIntToByte(int16_t value) { return (uint16_t)value > 255 ? 255 : (uint8_t)value; }

uint8_t vdLongToByte(int32_t value) { return (uint32_t)value > 255 ? 255 : (uint8_t)value; }

// MemCopy: the blocks may overlap.
void vdMemMove(void* to, const void* from, uint16_t n) { memmove(to, from, n); }

// Blocks of n bytes between Persistent memory and RAM.
void vdPersistRead(void* persistent, void* ram, uint16_t n) {
    eeprom_read_block(ram, persistent, n);
}

void vdPersistWrite(void* persistent, const void* ram, uint16_t n) {
    eeprom_update_block(ram, persistent, n);
}
