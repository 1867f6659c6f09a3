// Console output of values. The number formats are those of the console everywhere in
// this system; the TQVM test interpreter defines them in testing/tqvm/format.h, and the
// two must agree, so that a program prints the same text on both back ends:
//   Boolean           "True" or "False" (any byte other than 0 is True)
//   unsigned values   decimal digits, no sign, no leading zeros
//   signed values     the same with "-" in front of a negative value
//   Single            C's "%.*G" with at most 7 significant digits: no trailing zeros,
//                     no trailing point, "E+08" exponents; "NaN", "Inf", "-Inf"
#include "vandrel.h"
#include <math.h>
#include <stdlib.h>

void vdSendStr(const char *text)
{
    while (*text)
        vdSendByte((uint8_t)*text++);
}

void vdSendStrN(const char *text, uint16_t n)
{
    while (n--)
        vdSendByte((uint8_t)*text++);
}

void vdSendPStrN(const char *text, uint16_t n)
{
    while (n--)
        vdSendByte(pgm_read_byte(text++));
}

void vdSendCRLF(void)
{
    vdSendByte('\r');
    vdSendByte('\n');
}

void vdSendBoolVal(uint8_t value)
{
    vdSendStr(value ? "True" : "False");
}

void vdSendDwordVal(uint32_t value, uint8_t isSigned)
{
    char digits[11];
    uint8_t n = 0;
    if (isSigned && (int32_t)value < 0) {
        vdSendByte('-');
        value = 0u - value;
    }
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        vdSendByte((uint8_t)digits[--n]);
}

void vdSendWordVal(uint16_t value, uint8_t isSigned)
{
    vdSendDwordVal(isSigned ? (uint32_t)(int32_t)(int16_t)value : value, isSigned);
}

void vdSendByteVal(uint8_t value)
{
    vdSendDwordVal(value, 0);
}

// The digits of a value rounded to `digits` significant digits, from the library's
// exponent form d.dddE+xx.
static int8_t Mantissa(float value, uint8_t digits, char *mantissa)
{
    char text[20];
    dtostre(value, text, (unsigned char)(digits - 1), DTOSTR_UPPERCASE);
    uint8_t n = 0;
    const char *p = text;
    for (; *p && *p != 'E'; p++)
        if (*p >= '0' && *p <= '9')
            mantissa[n++] = *p;
    mantissa[n] = '\0';
    return (int8_t)atoi(p + 1);
}

void vdSendFloatVal(float value, uint8_t digits)
{
    if (isnan(value)) {
        vdSendStr("NaN");
        return;
    }
    if (isinf(value)) {
        vdSendStr(value < 0 ? "-Inf" : "Inf");
        return;
    }
    if (digits == 0 || digits > 9)
        digits = 7;
    if (signbit(value)) {
        vdSendByte('-');
        value = -value;
    }
    char mantissa[12];
    const int8_t exponent = value == 0 ? 0 : Mantissa(value, digits, mantissa);
    if (value == 0) {
        mantissa[0] = '0';
        mantissa[1] = '\0';
    }
    // Trailing zeros of the digits go: neither form shows them.
    int8_t last = 0;
    for (int8_t i = 0; mantissa[i]; i++)
        if (mantissa[i] != '0')
            last = i;
    mantissa[last + 1] = '\0';
    if (exponent < -4 || exponent >= (int8_t)digits) {
        vdSendByte((uint8_t)mantissa[0]);
        if (mantissa[1]) {
            vdSendByte('.');
            vdSendStr(mantissa + 1);
        }
        vdSendByte('E');
        vdSendByte(exponent < 0 ? '-' : '+');
        const uint8_t e = (uint8_t)(exponent < 0 ? -exponent : exponent);
        if (e < 10)
            vdSendByte('0');
        vdSendByteVal(e);
        return;
    }
    if (exponent < 0) {
        vdSendStr("0.");
        for (int8_t i = -1; i > exponent; i--)
            vdSendByte('0');
        vdSendStr(mantissa);
        return;
    }
    for (int8_t i = 0; i <= exponent; i++)
        vdSendByte(mantissa[i] && i <= last ? (uint8_t)mantissa[i] : '0');
    if (last > exponent) {
        vdSendByte('.');
        vdSendStr(mantissa + exponent + 1);
    }
}
