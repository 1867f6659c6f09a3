#include "common/util/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/util/text_internal.h"

using namespace util_internal;

namespace {

int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

uint64_t PowerOfTen(int n) {
    uint64_t power = 1;
    while (n-- > 0) power *= 10;
    return power;
}

int DecimalDigits(uint64_t value) {
    int digits = 0;
    for (; value; value /= 10) ++digits;
    return digits;
}

// The character that stands for a real FormatReal cannot write as a number.
char SpecialRealChar(int realClass) {
    switch (realClass) {
    case RealNaN: return '*';
    case RealInfinite: return '&';
    case RealDenormal: return '#';
    default: return '0';
    }
}

// Fixed decimals: rounded at the last decimal, the fraction padded to exactly digits.
std::string FormatFixed(double value, int digits) {
    uint64_t scale = PowerOfTen(digits);
    // Rounded in one step on the scaled value, so that no binary fraction is truncated.
    uint64_t units = static_cast<uint64_t>(std::floor(value * static_cast<double>(scale) + 0.5));
    std::string text = std::to_string(units / scale);
    if (digits == 0) return text;
    char decimals[16];
    std::snprintf(decimals, sizeof decimals, ".%0*llu", digits,
                  static_cast<unsigned long long>(units % scale));
    return text + decimals;
}

// General form: seven significant digits, trailing zeros dropped, at least one decimal.
std::string FormatGeneral(double value) {
    uint64_t whole = static_cast<uint64_t>(value);
    int places = 7 - DecimalDigits(whole);
    if (places <= 0) return std::to_string(whole) + ".0";
    uint64_t scale = PowerOfTen(places);
    uint64_t fraction = static_cast<uint64_t>(
        std::llround((value - static_cast<double>(whole)) * static_cast<double>(scale)));
    // Rounding the last decimal up may carry into the integer part.
    if (fraction >= scale) {
        ++whole;
        fraction -= scale;
    }
    char decimals[16];
    std::snprintf(decimals, sizeof decimals, "%0*llu", places,
                  static_cast<unsigned long long>(fraction));
    std::string tail = decimals;
    tail.erase(std::max<size_t>(tail.find_last_not_of('0') + 1, 1));
    return std::to_string(whole) + "." + tail;
}

}  // namespace

bool ParseDigits(const char*& cursor, uint32_t& value, int radix, const char* separators,
                 bool* overflow) {
    value = 0;
    if (overflow) *overflow = false;
    if (!cursor || !((radix >= 2 && radix <= 10) || radix == 16)) return false;
    const char* p = cursor;
    bool any = false;
    for (;;) {
        int digit = DigitValue(static_cast<unsigned char>(*p));
        if (digit < radix) {
            uint64_t next =
                uint64_t(value) * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
            if (overflow && next > UINT32_MAX) *overflow = true;
            value = static_cast<uint32_t>(next);
            any = true;
            ++p;
        } else if (any && *p && separators && std::strchr(separators, *p) &&
                   DigitValue(static_cast<unsigned char>(p[1])) < radix) {
            ++p;
        } else {
            break;
        }
    }
    cursor = p;
    return any;
}

bool ParseIntPrefix(const char*& cursor, uint32_t& value, bool allowSign, bool allowRadix,
                    bool* overflow) {
    value = 0;
    if (!cursor) return false;
    const char* p = cursor;
    bool negative = false;
    if (allowSign && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int radix = 10;
    if (allowRadix && *p == '&') {
        switch (std::toupper(static_cast<unsigned char>(p[1]))) {
        case 'B':
        case 'X': radix = 2; break;
        case 'H': radix = 16; break;
        case 'O': radix = 8; break;
        }
        if (radix != 10) p += 2;
    } else if (allowRadix && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        radix = 16;
        p += 2;
    }
    if (!ParseDigits(p, value, radix, nullptr, overflow) || (overflow && *overflow)) return false;
    if (negative) value = 0u - value;
    cursor = p;
    return true;
}

bool ParseNumber(const char*& cursor, double& value) {
    value = 0;
    if (!cursor) return false;
    const char* p = cursor;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    uint32_t mantissa = 0;
    int significant = 0;  // significant digits seen
    int exponent = 0;
    bool anyDigit = false;
    bool fraction = false;
    for (;; ++p) {
        if (*p == '.' && !fraction &&
            (anyDigit || std::isdigit(static_cast<unsigned char>(p[1])))) {
            fraction = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;
        anyDigit = true;
        int digit = *p - '0';
        if (significant == 0 && digit == 0) {
            // Leading zeros only place the point.
            if (fraction) --exponent;
            continue;
        }
        ++significant;
        if (significant <= 7) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(digit);
            if (fraction) --exponent;
            continue;
        }
        if (significant == 8 && (digit > 5 || (digit == 5 && (mantissa & 1)))) ++mantissa;
        if (!fraction) ++exponent;
    }
    if (!anyDigit) return false;

    if (*p == 'E' || *p == 'e') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            int written = 0;
            for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
                written = std::min(written * 10 + (*q - '0'), 100000);
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }

    double result = mantissa;
    if (mantissa != 0 && exponent > 0 && DecimalDigits(mantissa) + exponent <= 9)
        result = static_cast<double>(static_cast<uint64_t>(mantissa) * PowerOfTen(exponent));
    else if (mantissa != 0 && exponent < 0 && exponent >= -308)
        result = mantissa / std::pow(10.0, -exponent);
    else if (mantissa != 0)
        result = mantissa * std::pow(10.0, exponent);
    value = negative ? -result : result;
    cursor = p;
    return true;
}

int ClassifyReal(double value) {
    int sign = std::signbit(value) ? RealNegative : 0;
    switch (std::fpclassify(value)) {
    case FP_ZERO: return sign | RealZero;
    case FP_INFINITE: return sign | RealInfinite;
    case FP_SUBNORMAL: return sign | RealDenormal;
    case FP_NAN: return sign | RealNaN;
    default: return sign | RealNormal;
    }
}

int FormatReal(double value, int digits, char* buffer) {
    bool general = digits == RealGeneralForm;
    digits = std::clamp(digits, 0, 6);
    std::string text;
    int realClass = ClassifyReal(value) & 7;
    if (realClass != RealNormal) {
        char mark = SpecialRealChar(realClass);
        int repeat = general ? 1 : digits;
        text.assign(1, mark);
        if (repeat > 0) text += "." + std::string(static_cast<size_t>(repeat), mark);
    } else {
        if (value < 0) {
            text = "-";
            value = -value;
        }
        double estimate = std::round(std::log10(value) * 1000.0) / 1000.0;
        std::string suffix;
        if (estimate < -2) {
            int k = static_cast<int>(std::floor(1 - estimate));
            value *= std::pow(10.0, k);
            suffix = "E-" + std::to_string(k);
        } else if (estimate >= 7) {
            int k = static_cast<int>(std::floor(estimate));
            value /= std::pow(10.0, k);
            suffix = "E+" + std::to_string(k);
        }
        text += general ? FormatGeneral(value) : FormatFixed(value, digits);
        text += suffix;
    }
    std::snprintf(buffer, RealTextSize, "%s", text.c_str());
    return static_cast<int>(std::min<size_t>(text.size(), RealTextSize - 1));
}

char* OrdinalWord(unsigned n) {
    static const char* const words[] = {"zeroth", "first", "second",  "third",  "fourth",
                                        "fifth",  "sixth", "seventh", "eighth", "ninth"};
    if (n < 10) return NewText(words[n], std::strlen(words[n]));
    return NewText(std::to_string(n) + "th");
}

int LowestSetBit(uint32_t mask) { return mask ? __builtin_ctz(mask) + 1 : 0; }

int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

uint32_t SizeSum(uint32_t a, uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }

uint32_t SizeProduct(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) * b, UINT32_MAX));
}
