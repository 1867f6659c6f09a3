#include "compiler/output/textline.h"

#include <cstring>

TextLine& TextLine::Left(const char* part, int width, int precision) {
    if (!part) part = "";
    size_t n = precision < 0 ? std::strlen(part) : strnlen(part, static_cast<size_t>(precision));
    text.append(part, n);
    if (width > 0 && n < static_cast<size_t>(width)) text.append(width - n, ' ');
    return *this;
}

TextLine& TextLine::Right(int64_t value, int width, bool plus) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    else if (plus)
        *--p = '+';
    const auto n = static_cast<int>(end - p);
    if (n < width) text.append(static_cast<size_t>(width - n), ' ');
    text.append(p, static_cast<size_t>(n));
    return *this;
}

TextLine& TextLine::Hex(uint32_t value, int digits) {
    int n = 1;
    while (n < 8 && (value >> (4 * n)) != 0) n++;
    if (n < digits) text.append(static_cast<size_t>(digits - n), '0');
    for (int shift = 4 * (n - 1); shift >= 0; shift -= 4)
        text += "0123456789abcdef"[(value >> shift) & 0xF];
    return *this;
}

void TextLine::Write(FILE* file) {
    std::fwrite(text.data(), 1, text.size(), file);
    text.clear();
}
