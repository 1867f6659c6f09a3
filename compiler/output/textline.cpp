/*
 * Formats report columns into a growing buffer without printf. Each column method appends at the
 * current length, and EndLine lets finished lines pile up until Write empties the buffer into the
 * file.
 */
#include "compiler/output/textline.h"

#include <cstring>

void TextLine::Grow(size_t n) {
    // Doubling the needed size, not just meeting it, keeps repeated appends from copying each
    // time.
    const size_t size = (length + n) * 2;
    std::unique_ptr<char[]> grown(new char[size]);
    std::memcpy(grown.get(), data, length);
    // The old heap block is freed here, so the copy has to come first.
    heap = std::move(grown);
    data = heap.get();
    capacity = size;
}

TextLine& TextLine::Left(const char* part, int width, int precision) {
    if (!part) part = "";
    // With a precision the text needs no terminator within that many characters.
    size_t n = precision < 0 ? std::strlen(part) : strnlen(part, static_cast<size_t>(precision));
    Append(part, n);
    if (width > 0 && n < static_cast<size_t>(width)) Pad(static_cast<size_t>(width) - n);
    return *this;
}

namespace {

// The two decimal digits of every number below 100: a figure is written a pair at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; i++) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// Writes the decimal digits of the value backwards from `end`; answers their start.
char* PutDecimal(char* end, uint64_t value) {
    // 1234 stores "34", then leaves 12 for the final pair; a lone digit is written singly to avoid
    // a leading zero.
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs.text + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs.text + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

}  // namespace

TextLine& TextLine::Right(int64_t value, int width, bool plus) {
    char digits[24];
    char* end = digits + sizeof digits;
    // Negating as unsigned keeps the lowest int64_t value from overflowing.
    const uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char* p = PutDecimal(end, magnitude);
    if (value < 0)
        *--p = '-';
    else if (plus)
        *--p = '+';
    const auto n = static_cast<size_t>(end - p);
    if (width > 0 && n < static_cast<size_t>(width)) Pad(static_cast<size_t>(width) - n);
    Append(p, n);
    return *this;
}

TextLine& TextLine::Hex(uint32_t value, int digits) {
    // Counts the digits needed; stopping at 8 avoids an undefined shift by 32. 0x1a3 with 4 digits
    // gives n = 3 and "01a3".
    int n = 1;
    while (n < 8 && (value >> (4 * n)) != 0) n++;
    Room(static_cast<size_t>(n < digits ? digits : n));
    for (; digits > n; digits--) data[length++] = '0';
    for (int shift = 4 * (n - 1); shift >= 0; shift -= 4)
        data[length++] = "0123456789abcdef"[(value >> shift) & 0xF];
    return *this;
}

TextLine& TextLine::Fit(size_t start, int width) {
    // Start 10 and width 8 want length 18: 21 is cut, 15 gets three blanks.
    const size_t wanted = start + static_cast<size_t>(width > 0 ? width : 0);
    if (length > wanted)
        length = wanted;
    else
        Pad(wanted - length);
    return *this;
}

void TextLine::Write(FILE* file) {
    if (length) std::fwrite(data, 1, length, file);
    length = 0;
}

void TextLine::EndLine(FILE* file) {
    // Lines gathered up to this size are written at once.
    constexpr size_t GatherSize = 4096;
    Add('\n');
    // Below the limit earlier lines stay in the buffer, so Length() counts them too.
    if (length >= GatherSize) Write(file);
}
