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

void vdSendStr(const char* text) {
    while (*text) vdSendByte((uint8_t)*text++);
}

void vdSendStrN(const char* text, uint16_t n) {
    while (n--) vdSendByte((uint8_t)*text++);
}

void vdSendPStrN(const char* text, uint16_t n) {
    while (n--) vdSendByte(pgm_read_byte(text++));
}

void vdSendCRLF(void) {
    vdSendByte('\r');
    vdSendByte('\n');
}

void vdSendBoolVal(uint8_t value) { vdSendStr(value ? "True" : "False"); }

uint8_t vdFormatDword(char* text, uint32_t value, uint8_t isSigned) {
    char digits[10];
    uint8_t n = 0, length = 0;
    if (isSigned && (int32_t)value < 0) {
        text[length++] = '-';
        value = 0u - value;
    }
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) text[length++] = digits[--n];
    text[length] = '\0';
    return length;
}

// The digits of a value rounded to `digits` significant digits, from the library's
// exponent form d.dddE+xx.
static int8_t Mantissa(float value, uint8_t digits, char* mantissa) {
    char text[20];
    dtostre(value, text, (unsigned char)(digits - 1), DTOSTR_UPPERCASE);
    uint8_t n = 0;
    const char* p = text;
    for (; *p && *p != 'E'; p++)
        if (*p >= '0' && *p <= '9') mantissa[n++] = *p;
    mantissa[n] = '\0';
    return (int8_t)atoi(p + 1);
}

static uint8_t Append(char* text, uint8_t length, const char* more) {
    while (*more) text[length++] = *more++;
    text[length] = '\0';
    return length;
}

uint8_t vdFormatFloat(char* text, float value, uint8_t digits) {
    uint8_t length = 0;
    text[0] = '\0';
    if (isnan(value)) return Append(text, 0, "NaN");
    if (isinf(value)) return Append(text, 0, value < 0 ? "-Inf" : "Inf");
    if (digits == 0 || digits > 9) digits = 7;
    if (signbit(value)) {
        text[length++] = '-';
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
        if (mantissa[i] != '0') last = i;
    mantissa[last + 1] = '\0';
    if (exponent < -4 || exponent >= (int8_t)digits) {
        text[length++] = mantissa[0];
        if (mantissa[1]) {
            text[length++] = '.';
            length = Append(text, length, mantissa + 1);
        }
        text[length++] = 'E';
        text[length++] = exponent < 0 ? '-' : '+';
        const uint8_t e = (uint8_t)(exponent < 0 ? -exponent : exponent);
        if (e < 10) text[length++] = '0';
        return (uint8_t)(length + vdFormatDword(text + length, e, 0));
    }
    if (exponent < 0) {
        length = Append(text, length, "0.");
        for (int8_t i = -1; i > exponent; i--) text[length++] = '0';
        return Append(text, length, mantissa);
    }
    for (int8_t i = 0; i <= exponent; i++)
        text[length++] = mantissa[i] && i <= last ? mantissa[i] : '0';
    text[length] = '\0';
    if (last > exponent) {
        text[length++] = '.';
        length = Append(text, length, mantissa + exponent + 1);
    }
    return length;
}

void vdSendDwordVal(uint32_t value, uint8_t isSigned) {
    char text[VD_NUM_TEXT_SIZE];
    vdSendStrN(text, vdFormatDword(text, value, isSigned));
}

void vdSendWordVal(uint16_t value, uint8_t isSigned) {
    vdSendDwordVal(isSigned ? (uint32_t)(int32_t)(int16_t)value : value, isSigned);
}

void vdSendByteVal(uint8_t value) { vdSendDwordVal(value, 0); }

void vdSendFloatVal(float value, uint8_t digits) {
    char text[VD_NUM_TEXT_SIZE];
    vdSendStrN(text, vdFormatFloat(text, value, digits));
}

// ---- Numbers as String values ----

vdString_t vdBoolToString(uint8_t value) {
    return value ? vdMakeString("True", 4, VD_TMP_STR) : vdMakeString("False", 5, VD_TMP_STR);
}

static vdString_t DwordText(uint32_t value, uint8_t isSigned) {
    char text[VD_NUM_TEXT_SIZE];
    return vdMakeString(text, vdFormatDword(text, value, isSigned), VD_TMP_STR);
}

vdString_t vdByteToString(uint8_t value) { return DwordText(value, 0); }

vdString_t vdIntToString(int16_t value) { return DwordText((uint32_t)(int32_t)value, 1); }

vdString_t vdUintToString(uint16_t value) { return DwordText(value, 0); }

vdString_t vdLongToString(int32_t value) { return DwordText((uint32_t)value, 1); }

vdString_t vdUlongToString(uint32_t value) { return DwordText(value, 0); }

vdString_t vdFloatToString(float value, uint8_t digits) {
    char text[VD_NUM_TEXT_SIZE];
    return vdMakeString(text, vdFormatFloat(text, value, digits), VD_TMP_STR);
}
