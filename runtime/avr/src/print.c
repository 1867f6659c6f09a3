// Console output of values. The number formats are those of the console everywhere in
// this system; the TQVM test interpreter defines them in testing/tqvm/format.h, and the
// two must agree, so that a program prints the same text on both back ends:
//   Boolean           "True" or "False" (any byte other than 0 is True)
//   unsigned values   decimal digits, no sign, no leading zeros
//   signed values     the same with "-" in front of a negative value
//   Single            as described at vdFormatFloat below
#include "vandrel.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>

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

// The texts of a Boolean lie in Flash: a program with no initialised data of its own links
// no start-up loop that copies data into RAM.
static const char TrueText[] PROGMEM = "True";
static const char FalseText[] PROGMEM = "False";

const char* vdBoolText(uint8_t value, uint8_t* length) {
    *length = value ? 4 : 5;
    return value ? TrueText : FalseText;
}

void vdSendBoolVal(uint8_t value) {
    uint8_t length;
    const char* text = vdBoolText(value, &length);
    vdSendPStrN(text, length);
}

// Each digit counts how often its power of ten goes into what is left, the highest first:
// no division, whose library routine would cost more flash than the table.
static const uint32_t PowersOfTen[] PROGMEM = {1000000000UL, 100000000UL, 10000000UL, 1000000UL,
                                               100000UL,     10000UL,     1000UL,     100UL,
                                               10UL};

uint8_t vdFormatDword(char* text, uint32_t value, uint8_t isSigned) {
    char* p = text;
    if (isSigned && (int32_t)value < 0) {
        *p++ = '-';
        value = 0u - value;
    }
    char* const first = p;
    for (const uint32_t* power = PowersOfTen; power < PowersOfTen + 9; power++) {
        const uint32_t step = pgm_read_dword(power);
        char digit = '0';
        for (; value >= step; value -= step) digit++;
        if (digit != '0' || p != first) *p++ = digit;
    }
    *p++ = (char)('0' + value);
    *p = '\0';
    return (uint8_t)(p - text);
}

// ---- Reals as text ----
// The digits of a Single are computed exactly (its value is an integer times a power of
// two), and scaling by powers of ten and rounding work on these digits, so that the text
// is the one the compiler's FormatReal writes for the same value:
//   digits 0 to 6   that many fixed decimals, rounded half up ("4", "3.750", "0.06")
//   255             the general form: seven significant digits, trailing zeros dropped,
//                   at least one decimal ("5.0", "21495.13")
// A value whose decimal exponent (log10 rounded to three decimals) is below -2 is scaled
// up by 10^k, k = floor(1 - exponent), and ends in "E-k"; one at 7 or more is scaled
// down by 10^k, k = floor(exponent), and ends in "E+k". NaN, infinity and zero are one
// character ('*', '&', '0'), then with decimals (one for the general form) a point and
// that many copies of it.

#define REAL_DIGITS 20

typedef struct {
    char d[REAL_DIGITS];  // significant digits, '0' to '9'
    uint8_t n;            // how many
    int8_t point;         // value = 0.d1 d2 ... x 10^point
} RealDigits;

// 10^-0.0005 and 10^0.0005 / 10 after the point: log10 of a value rounded to three
// decimals reaches n at 10^n x 0.L..., and exceeds n - 1 from 10^(n-1) x 0.U... on.
static const char LowerBound[] PROGMEM = "99884936993650514951";
static const char UpperBound[] PROGMEM = "10011519555381688769";

static void AddDigit(RealDigits* r, uint8_t digit) {
    if (r->n < REAL_DIGITS) r->d[r->n++] = (char)('0' + digit);
}

// Divides a little-endian number of `size` bytes by 10; answers the remainder.
static uint8_t DivideBy10(uint8_t* number, uint8_t size) {
    uint16_t rest = 0;
    for (uint8_t i = size; i-- > 0;) {
        rest = (uint16_t)(rest << 8) | number[i];
        number[i] = (uint8_t)(rest / 10);
        rest %= 10;
    }
    return (uint8_t)rest;
}

static uint8_t IsZero(const uint8_t* number, uint8_t size) {
    for (uint8_t i = 0; i < size; i++)
        if (number[i]) return 0;
    return 1;
}

// The digits of an integer of `size` bytes (destroyed), most significant first.
static void IntegerDigits(RealDigits* r, uint8_t* number, uint8_t size) {
    char reversed[40];
    uint8_t count = 0;
    while (!IsZero(number, size)) reversed[count++] = (char)DivideBy10(number, size);
    r->point = (int8_t)count;
    while (count) AddDigit(r, (uint8_t)reversed[--count]);
}

// The exact digits of a positive finite Single: mantissa x 2^exponent.
static void ExactDigits(RealDigits* r, float value) {
    uint8_t number[20];
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint32_t mantissa = bits & 0x7FFFFFUL;
    int16_t exponent = (int16_t)((bits >> 23) & 0xFF);
    if (exponent) mantissa |= 0x800000UL;
    exponent = exponent ? exponent - 150 : -149;
    r->n = 0;
    memset(number, 0, sizeof number);
    if (exponent >= 0) {
        // An integer: the mantissa shifted left.
        const uint8_t bytes = (uint8_t)(exponent >> 3), shift = (uint8_t)(exponent & 7);
        uint32_t low = mantissa << shift;
        number[bytes] = (uint8_t)low;
        number[bytes + 1] = (uint8_t)(low >> 8);
        number[bytes + 2] = (uint8_t)(low >> 16);
        number[bytes + 3] = (uint8_t)(low >> 24);
        IntegerDigits(r, number, sizeof number);
        return;
    }
    // The integer part, then the fraction: t bits below the point, times 10 per digit.
    const uint8_t t = (uint8_t)-exponent;
    uint32_t whole = t < 24 ? mantissa >> t : 0;
    uint32_t fraction = t < 24 ? mantissa & ((1UL << t) - 1) : mantissa;
    memcpy(number, &whole, sizeof whole);
    IntegerDigits(r, number, 4);
    memset(number, 0, sizeof number);
    memcpy(number, &fraction, sizeof fraction);
    const uint8_t top = (uint8_t)(t >> 3), shift = (uint8_t)(t & 7);
    while (r->n < REAL_DIGITS && !IsZero(number, sizeof number)) {
        uint16_t carry = 0;
        for (uint8_t i = 0; i < sizeof number; i++) {
            carry += (uint16_t)number[i] * 10;
            number[i] = (uint8_t)carry;
            carry >>= 8;
        }
        const uint16_t pair = (uint16_t)number[top] | (uint16_t)((top + 1 < (uint8_t)sizeof number ? number[top + 1] : 0) << 8);
        const uint8_t digit = (uint8_t)((pair >> shift) & 0xF);
        number[top] &= (uint8_t)((1u << shift) - 1);
        for (uint8_t i = top + 1; i < sizeof number; i++) number[i] = 0;
        if (r->n == 0 && digit == 0)
            r->point--;
        else
            AddDigit(r, digit);
    }
}

// The digit that counts 10^place.
static uint8_t DigitAt(const RealDigits* r, int8_t place) {
    const int16_t index = (int16_t)r->point - 1 - place;
    return index >= 0 && index < r->n ? (uint8_t)(r->d[index] - '0') : 0;
}

// Whether 0.d1 d2 ... is at least 0.pattern.
static uint8_t AtLeast(const RealDigits* r, const char* pattern) {
    for (uint8_t i = 0; i < REAL_DIGITS; i++) {
        const char p = (char)pgm_read_byte(pattern + i);
        const char d = i < r->n ? r->d[i] : '0';
        if (d != p) return d > p;
    }
    return 1;
}

// Whether log10 of the value, rounded to three decimals, is at least n.
static uint8_t Reaches(const RealDigits* r, int8_t n) {
    return r->point > n || (r->point == n && AtLeast(r, LowerBound));
}

// The places from `high` down to `low` rounded half up at `low`, as an integer without
// leading zeros ("0" for none), at text; answers its length.
static uint8_t RoundedPlaces(char* text, const RealDigits* r, int8_t high, int8_t low) {
    uint8_t length = 0;
    if (high < low) high = low;
    text[length++] = '0';  // room for a carry
    for (int8_t place = high; place >= low; place--) text[length++] = (char)('0' + DigitAt(r, place));
    if (DigitAt(r, (int8_t)(low - 1)) >= 5) {
        uint8_t i = length;
        while (text[i - 1] == '9') text[--i] = '0';
        text[i - 1]++;
    }
    uint8_t first = 0;
    while (first + 1 < length && text[first] == '0') first++;
    memmove(text, text + first, length - first);
    return (uint8_t)(length - first);
}

// Places a point before the last `places` digits of the units at text (padded with
// zeros to one integer digit); answers the new length.
static uint8_t WithDecimals(char* text, uint8_t length, uint8_t places) {
    if (length <= places) {
        const uint8_t pad = (uint8_t)(places + 1 - length);
        memmove(text + pad, text, length);
        memset(text, '0', pad);
        length = (uint8_t)(length + pad);
    }
    memmove(text + length - places + 1, text + length - places, places);
    text[length - places] = '.';
    return (uint8_t)(length + 1);
}

static uint8_t FormatNumber(char* text, RealDigits* r, uint8_t digits) {
    char suffix = 0;
    int8_t k = 0;
    if (!Reaches(r, -2)) {
        k = (int8_t)(1 - (AtLeast(r, UpperBound) ? r->point : r->point - 1));
        r->point = (int8_t)(r->point + k);
        suffix = '-';
    } else if (Reaches(r, 7)) {
        k = Reaches(r, r->point) ? r->point : (int8_t)(r->point - 1);
        r->point = (int8_t)(r->point - k);
        suffix = '+';
    }
    uint8_t length;
    if (digits != 255) {
        length = RoundedPlaces(text, r, (int8_t)(r->point - 1), (int8_t)-digits);
        if (digits) length = WithDecimals(text, length, digits);
    } else {
        const uint8_t places = (uint8_t)(7 - (r->point > 0 ? r->point : 0));
        if (places == 0 || places > 7) {
            length = RoundedPlaces(text, r, (int8_t)(r->point - 1), 0);
            text[length++] = '.';
            text[length++] = '0';
        } else {
            length = RoundedPlaces(text, r, (int8_t)(r->point - 1), (int8_t)-places);
            length = WithDecimals(text, length, places);
            // Trailing zeros go; one decimal stays.
            while (text[length - 1] == '0' && text[length - 2] != '.') length--;
        }
    }
    if (suffix) {
        text[length++] = 'E';
        text[length++] = suffix;
        length = (uint8_t)(length + vdFormatDword(text + length, (uint32_t)k, 0));
    }
    text[length] = '\0';
    return length;
}

uint8_t vdFormatFloat(char* text, float value, uint8_t digits) {
    if (digits != 255 && digits > 6) digits = 6;
    if (isnan(value) || isinf(value) || value == 0) {
        const char mark = isnan(value) ? '*' : isinf(value) ? '&' : '0';
        const uint8_t copies = digits == 255 ? 1 : digits;
        uint8_t length = 0;
        text[length++] = mark;
        if (copies) {
            text[length++] = '.';
            for (uint8_t i = 0; i < copies; i++) text[length++] = mark;
        }
        text[length] = '\0';
        return length;
    }
    uint8_t length = 0;
    if (value < 0) {
        text[length++] = '-';
        value = -value;
    }
    RealDigits r;
    ExactDigits(&r, value);
    return (uint8_t)(length + FormatNumber(text + length, &r, digits));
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

