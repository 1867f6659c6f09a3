/*
 * Converts, orders and prints the typed values of the tested language. An integer enters through
 * Integral, which has Normalize cut it to its type's width, so that the ordering and printing code
 * can rely on a value in range. Comparison takes two steps: Order reduces two values to -1, 0 or
 * 1, and Holds judges that sign for an operator. Text leaves by two routes, as printed output
 * through Format and FormatReal or as source literals through ValueText and RealText. No function
 * keeps state between calls.
 */
#include "testing/difftest/values.h"

#include <cmath>
#include <cstdio>

namespace difftest {

bool IsIntegral(Type t) {
    // The range test relies on the enum listing Byte to ULong without a gap; Bit and Nibble stand
    // after String and need their own tests.
    return (t >= Type::Byte && t <= Type::ULong) || t == Type::Bit || t == Type::Nibble;
}

bool IsNumeric(Type t) { return IsIntegral(t) || t == Type::Single; }

bool IsSigned(Type t) { return t == Type::Integer || t == Type::Long; }

int Width(Type t) {
    switch (t) {
    case Type::Bit: return 1;
    case Type::Nibble: return 4;
    case Type::Boolean:
    case Type::Byte: return 8;
    case Type::Integer:
    case Type::UInteger: return 16;
    default: return 32;
    }
}

int64_t MinOf(Type t) { return t == Type::Integer ? -32768 : t == Type::Long ? INT32_MIN : 0; }

int64_t MaxOf(Type t) {
    switch (t) {
    case Type::Bit: return 1;
    case Type::Nibble: return 15;
    case Type::Byte: return 255;
    case Type::Integer: return 32767;
    case Type::UInteger: return 65535;
    case Type::Long: return INT32_MAX;
    default: return UINT32_MAX;
    }
}

// Signed types go through a signed cast, which extends the sign: 40000 as Integer becomes -25536,
// while 300 as Byte becomes 44. A Boolean is not masked: any nonzero pattern gives 1.
int64_t Normalize(Type t, uint64_t bits) {
    switch (t) {
    case Type::Boolean: return bits != 0;
    case Type::Bit: return bits & 1;
    case Type::Nibble: return bits & 15;
    case Type::Byte: return static_cast<uint8_t>(bits);
    case Type::Integer: return static_cast<int16_t>(bits);
    case Type::UInteger: return static_cast<uint16_t>(bits);
    case Type::Long: return static_cast<int32_t>(bits);
    default: return static_cast<uint32_t>(bits);
    }
}

Value Integral(Type t, uint64_t bits) {
    Value v;
    v.type = t;
    v.i = Normalize(t, bits);
    return v;
}

Value Real(float f) {
    Value v;
    v.type = Type::Single;
    v.f = f;
    return v;
}

Value Text(std::string s) {
    Value v;
    v.type = Type::String;
    v.s = std::move(s);
    return v;
}

const char* TypeName(Type t) {
    // Indexed by the enum's value, so the names must keep the order of Type.
    static const char* names[] = {"Boolean", "Byte",   "Integer", "UnsignedInteger", "Long",
                                  "UnsignedLong", "Single", "String", "Bit", "Nibble"};
    return names[static_cast<int>(t)];
}

// The general form: the integer part, then the decimals that make seven digits in all,
// rounded at the last, trailing zeros dropped; the exponent of a scaled value behind.
std::string FormatReal(float value) {
    double x = value;
    if (std::isnan(x)) return "*.*";
    if (std::isinf(x)) return "&.&";
    // Zero must leave before the logarithm below, which would be infinite; negative zero also
    // prints without a sign.
    if (x == 0) return "0.0";
    // Classifies the float itself, since a subnormal float is a normal number once widened to
    // double.
    if (std::fpclassify(value) == FP_SUBNORMAL) return "#.#";
    std::string text;
    if (x < 0) {
        text = "-";
        x = -x;
    }
    // Rounded to three decimals, so the switch to an exponent comes near a power of ten, not
    // exactly at it.
    const double estimate = std::round(std::log10(x) * 1000) / 1000;
    std::string exponent;
    if (estimate < -2) {
        // For 0.005 the estimate is -2.301, so k is 3 and the digits are taken from about 5, with
        // E-3 behind.
        const int k = static_cast<int>(std::floor(1 - estimate));
        x *= std::pow(10.0, k);
        exponent = "E-" + std::to_string(k);
    } else if (estimate >= 7) {
        const int k = static_cast<int>(std::floor(estimate));
        x /= std::pow(10.0, k);
        exponent = "E+" + std::to_string(k);
    }
    unsigned long long whole = static_cast<unsigned long long>(x);
    // A zero integer part counts as no digit, which leaves 0.25 all seven decimals; 12.5 gets
    // five.
    const int digits = whole ? static_cast<int>(std::to_string(whole).size()) : 0;
    if (digits >= 7) return text + std::to_string(whole) + ".0" + exponent;
    const int decimals = 7 - digits;
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round((x - static_cast<double>(whole)) * scale);
    // 0.005 scaled is 4.9999999 as a float: its six decimals round to 1000000, so the result is
    // 5.0E-3.
    if (rounded >= scale) {  // the rounding carries into the integer part
        whole++;
        rounded = 0;
    }
    std::string fraction = std::to_string(static_cast<unsigned long long>(rounded));
    // Restores the leading zeros the integer lost: 0.05 gives 500000, padded to 0500000, without
    // which it would print as 0.5.
    fraction.insert(0, static_cast<size_t>(decimals) - std::min(fraction.size(), static_cast<size_t>(decimals)), '0');
    text += std::to_string(whole);
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    return text + "." + fraction + exponent;
}

// Only the type of `a` is looked at, so both values must have the same one.
int Order(const Value& a, const Value& b) {
    if (a.type == Type::String) {
        const int c = a.s.compare(b.s);
        return c < 0 ? -1 : c > 0;
    }
    if (a.type == Type::Single) return a.f < b.f ? -1 : a.f > b.f;
    return a.i < b.i ? -1 : a.i > b.i;
}

bool IsComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// An operator not matched above the last line is taken for ">=", so callers need IsComparison
// first.
bool Holds(const std::string& op, int order) {
    if (op == "=") return order == 0;
    if (op == "<>") return order != 0;
    if (op == "<") return order < 0;
    if (op == ">") return order > 0;
    if (op == "<=") return order <= 0;
    return order >= 0;
}

std::string Format(const Value& v) {
    switch (v.type) {
    case Type::Boolean: return v.i ? "True" : "False";
    case Type::Single: return FormatReal(v.f);
    case Type::String: return v.s;
    default: return std::to_string(v.i);
    }
}

std::string RealText(float f) {
    char buffer[64];
    // The fixed format always writes a point, which stops the trimming of zeros: 12 goes from
    // 12.0000 to "12." and then gets one zero back.
    std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(f));
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text += '0';
    return text;
}

std::string ValueText(const Value& v) {
    switch (v.type) {
    case Type::Boolean: return v.i ? "True" : "False";
    case Type::Single: return v.f < 0 ? "(" + RealText(v.f) + ")" : RealText(v.f);
    case Type::String: return "\"" + v.s + "\"";
    default: return v.i < 0 ? "(" + std::to_string(v.i) + ")" : std::to_string(v.i);
    }
}

}  // namespace difftest
