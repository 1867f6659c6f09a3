#include "compiler/output/textline.h"

#include <cstring>

void TextLine::Grow(size_t n) {
    const size_t size = (length + n) * 2;
    std::unique_ptr<char[]> grown(new char[size]);
    std::memcpy(grown.get(), data, length);
    heap = std::move(grown);
    data = heap.get();
    capacity = size;
}

TextLine& TextLine::Left(const char* part, int width, int precision) {
    if (!part) part = "";
    size_t n = precision < 0 ? std::strlen(part) : strnlen(part, static_cast<size_t>(precision));
    Append(part, n);
    if (width > 0 && n < static_cast<size_t>(width)) Pad(static_cast<size_t>(width) - n);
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
    const auto n = static_cast<size_t>(end - p);
    if (width > 0 && n < static_cast<size_t>(width)) Pad(static_cast<size_t>(width) - n);
    Append(p, n);
    return *this;
}

TextLine& TextLine::Hex(uint32_t value, int digits) {
    int n = 1;
    while (n < 8 && (value >> (4 * n)) != 0) n++;
    Room(static_cast<size_t>(n < digits ? digits : n));
    for (; digits > n; digits--) data[length++] = '0';
    for (int shift = 4 * (n - 1); shift >= 0; shift -= 4)
        data[length++] = "0123456789abcdef"[(value >> shift) & 0xF];
    return *this;
}

TextLine& TextLine::Fit(size_t start, int width) {
    const size_t wanted = start + static_cast<size_t>(width > 0 ? width : 0);
    if (length > wanted)
        length = wanted;
    else
        Pad(wanted - length);
    return *this;
}

void TextLine::Write(FILE* file) {
    std::fwrite(data, 1, length, file);
    length = 0;
}
