#include "common/util/numbers.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// 10^-0.0005 and 10^0.0005 / 10, as digits after the point: log10 of a value rounded to
// three decimals reaches the whole number n at 10^n x 0.L..., and exceeds n - 1 from
// 10^(n-1) x U... on.
constexpr const char* LowerBound = "99884936993650514951";
constexpr const char* UpperBound = "10011519555381688769";

// The exact decimal digits of a positive real: value = 0.d1 d2 d3 ... x 10^point. The
// decimal steps of FormatReal (scaling by powers of ten, rounding at a decimal) work on
// these digits, so that their result is exact and the native run-time, which works the
// same way on the digits of a Single, writes the same text.
struct RealDigits {
    std::string digits;
    int point = 0;

    explicit RealDigits(double value) {
        // Every double has a finite decimal expansion; 800 digits hold all of it.
        std::vector<char> text(900);
        std::snprintf(text.data(), text.size(), "%.800e", value);
        const char* exponent = std::strchr(text.data(), 'e');
        for (const char* p = text.data(); p != exponent; ++p)
            if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
        digits.erase(digits.find_last_not_of('0') + 1);
        point = std::atoi(exponent + 1) + 1;
    }

    // The digit that counts 10^place.
    int At(int place) const {
        const int index = point - 1 - place;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[size_t(index)] - '0'
                                                                        : 0;
    }

    // Whether log10 of the value, rounded to three decimals, is at least n.
    bool Reaches(int n) const { return point > n || (point == n && AtLeast(LowerBound)); }

    // Whether 0.d1 d2 ... is at least 0.pattern (the digits of an irrational bound).
    bool AtLeast(const char* pattern) const {
        for (size_t i = 0; pattern[i]; ++i) {
            const int d = i < digits.size() ? digits[i] : '0';
            if (d != pattern[i]) return d > pattern[i];
        }
        return true;
    }
};


// The digits of the places from `high` down to `low`, rounded half up at `low`: the
// integer they form, as text without leading zeros ("0" for none).
std::string RoundedPlaces(const RealDigits& value, int high, int low) {
    std::string text;
    for (int place = std::max(high, low); place >= low; --place)
        text += static_cast<char>('0' + value.At(place));
    if (value.At(low - 1) >= 5) {
        size_t i = text.size();
        while (i > 0 && text[i - 1] == '9') text[--i] = '0';
        if (i == 0)
            text.insert(0, 1, '1');
        else
            ++text[i - 1];
    }
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

// The integer part and `places` decimals of a text of units (places decimals implied).
std::string WithDecimals(std::string units, int places) {
    if (units.size() <= size_t(places)) units.insert(0, size_t(places) + 1 - units.size(), '0');
    const size_t split = units.size() - size_t(places);
    return units.substr(0, split) + "." + units.substr(split);
}

// Fixed decimals: rounded at the last decimal, the fraction padded to exactly digits.
std::string FormatFixed(const RealDigits& value, int digits) {
    std::string units = RoundedPlaces(value, value.point - 1, -digits);
    return digits == 0 ? units : WithDecimals(units, digits);
}

// General form: seven significant digits, trailing zeros dropped, at least one decimal.
std::string FormatGeneral(const RealDigits& value) {
    const int whole = std::max(value.point, 0);
    const int places = 7 - whole;
    if (places <= 0) return RoundedPlaces(value, value.point - 1, 0) + ".0";
    std::string text = WithDecimals(RoundedPlaces(value, value.point - 1, -places), places);
    // Rounding may carry into the integer part; the decimals stay as many.
    text.erase(std::max(text.find_last_not_of('0') + 1, text.find('.') + 2));
    return text;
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

int ClassifySingle(double value) {
    const int sign = std::signbit(value) ? RealNegative : 0;
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX)) return sign | RealInfinite;
    switch (std::fpclassify(static_cast<float>(value))) {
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
        // The decimal exponent is log10 of the value rounded to three decimals; it reaches
        // a whole number n at 10^n x L, which the digits are compared with exactly.
        RealDigits exact(value);
        std::string suffix;
        if (!exact.Reaches(-2)) {
            // Scaled up by 10^k, k = floor(1 - estimate): 1 - m for the m with
            // 10^(m-1) x U <= value < 10^m x U.
            int k = 1 - (exact.AtLeast(UpperBound) ? exact.point : exact.point - 1);
            exact.point += k;
            suffix = "E-" + std::to_string(k);
        } else if (exact.Reaches(7)) {
            // Scaled down by 10^k, k = floor(estimate).
            int k = exact.Reaches(exact.point) ? exact.point : exact.point - 1;
            exact.point -= k;
            suffix = "E+" + std::to_string(k);
        }
        text += general ? FormatGeneral(exact) : FormatFixed(exact, digits);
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

char* PutHex(char* out, uint32_t value, int digits, bool upper) {
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = hex[(value >> shift) & 0xF];
    return out;
}

uint32_t SizeSum(uint32_t a, uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }

uint32_t SizeProduct(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) * b, UINT32_MAX));
}
