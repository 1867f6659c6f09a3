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
