// Expression helpers: integer powers, memory fill and copy, and Single to integer
// conversions rounding as the interpreter does (to the nearest, a half to the even one,
// saturated to the type).
#include "vandrel.h"
#include <math.h>
#include <string.h>

int32_t vdPowI(int32_t base, int32_t exponent)
{
    if (exponent < 0)
        return base == 1 ? 1 : base == -1 ? ((exponent & 1) ? -1 : 1) : 0;
    int32_t result = 1;
    while (exponent--)
        result *= base;
    return result;
}

uint32_t vdPowUI(uint32_t base, uint32_t exponent)
{
    uint32_t result = 1;
    while (exponent--)
        result *= base;
    return result;
}

void vdMemSet(void *p, uint8_t value, uint16_t n)
{
    memset(p, value, n);
}

void vdMemCopy(void *to, const void *from, uint16_t n)
{
    memmove(to, from, n);
}

// MemCopy: the blocks may overlap.
void vdMemMove(void *to, const void *from, uint16_t n)
{
    memmove(to, from, n);
}

// Rounds half to even and saturates.
static float Nearest(float f, float lowest, float highest)
{
    if (isnan(f))
        return 0;
    float r = floorf(f);
    const float rest = f - r;
    if (rest > 0.5f || (rest == 0.5f && fmodf(r, 2.0f) != 0))
        r += 1.0f;
    return r < lowest ? lowest : r > highest ? highest : r;
}

uint8_t vdFloatToByte(float f)
{
    return (uint8_t)Nearest(f, 0, 255);
}

int32_t vdFloatToLong(float f)
{
    const float r = Nearest(f, -2147483648.0f, 2147483647.0f);
    return r >= 2147483647.0f ? INT32_MAX : (int32_t)r;
}

// Max and Min of each type family.
#define VD_MIN_MAX(suffix, type) \
    type vdMax##suffix(type a, type b) { return a > b ? a : b; } \
    type vdMin##suffix(type a, type b) { return a < b ? a : b; }
VD_MIN_MAX(B, uint8_t)
VD_MIN_MAX(I, int16_t)
VD_MIN_MAX(L, int32_t)
VD_MIN_MAX(U, uint16_t)
VD_MIN_MAX(D, uint32_t)
VD_MIN_MAX(F, float)

// Signum: -1, 0 or 1 in the value's own type.
uint32_t vdSigD(uint32_t x) { return x != 0; }
int32_t vdSigL(int32_t x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
float vdSigF(float x) { return x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f; }

// The whole part toward zero, and what is left of it.
float vdIntf(float x) { return truncf(x); }
float vdFracf(float x) { return x - truncf(x); }

float vdfexp(float x) { return expf(x); }
float vdfexp10(float x) { return powf(10.0f, x); }
float vdflog(float x) { return logf(x); }
float vdflog10(float x) { return log10f(x); }
float vdfsqrt(float x) { return sqrtf(x); }

uint32_t vdFloatBytes(float f)
{
    union { float f; uint32_t u; } bits;
    bits.f = f;
    return bits.u;
}

// The low n bytes of a value as hexadecimal digits, upper case, two a byte.
vdString_t vdCstrHex(uint32_t value, uint8_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    char text[8];
    const uint8_t count = (uint8_t)(n > 4 ? 8 : n * 2);
    for (uint8_t i = count; i-- > 0; value >>= 4)
        text[i] = digits[value & 0x0F];
    return vdMakeString(text, count, VD_TMP_STR);
}

uint8_t vdIntToByte(uint16_t value) { return value > 255 ? 255 : (uint8_t)value; }
uint8_t vdLongToByte(uint32_t value) { return value > 255 ? 255 : (uint8_t)value; }
