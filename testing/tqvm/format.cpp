// Number formats of the console (format.h).
#include "testing/tqvm/format.h"

#include "common/util/numbers.h"

#include <cctype>
#include <cstdlib>

namespace tqvm {

std::string FormatBoolean(uint8_t value) { return value != 0 ? "True" : "False"; }

std::string FormatUnsigned(uint32_t value) { return std::to_string(value); }

std::string FormatSigned(int32_t value) { return std::to_string(value); }

std::string FormatSingle(float value, unsigned digits) {
    char text[RealTextSize];
    FormatReal(double(value), int(digits), text);
    return text;
}

// Reads digits up to the first character that is not one in the base, so "12abc" gives 12. ok
// tells whether at least one digit was read; without any the result is 0.
int32_t ParseInteger(const std::string& text, bool& ok) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '&') {
        char radix = char(std::toupper(static_cast<unsigned char>(text[i + 1])));
        // Any other letter after '&' gives base 0, which skips the digit loop and leaves ok false.
        base = radix == 'H' ? 16 : radix == 'O' ? 8 : radix == 'B' || radix == 'X' ? 2 : 0;
        i = base != 0 ? i + 2 : i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    ok = false;
    uint32_t value = 0;
    for (; base != 0 && i < text.size(); ++i) {
        int c = std::toupper(static_cast<unsigned char>(text[i]));
        unsigned digit = std::isdigit(c)   ? unsigned(c - '0')
                         : std::isalpha(c) ? unsigned(c - 'A' + 10)
                                           : 99;
        if (digit >= base) break;
        // Overflow wraps modulo 2^32, so "&HFFFFFFFF" comes out as -1.
        value = value * base + digit;
        ok = true;
    }
    // Negating the unsigned value avoids signed overflow for "-2147483648".
    return int32_t(negative ? 0u - value : value);
}

float ParseSingle(const std::string& text, bool& ok) {
    const char* start = text.c_str();
    char* end = nullptr;
    float value = std::strtof(start, &end);
    // strtof leaves end at the start when it finds no number; text after a number is ignored.
    ok = end != start;
    return ok ? value : 0.0f;
}

}  // namespace tqvm
