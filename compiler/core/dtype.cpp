#include "compiler/core/dtype.h"

#include <algorithm>
#include <cstring>

namespace {

// Upper case of a letter of the C locale, whatever the current locale says.
unsigned char FoldUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

int CompareUpperN(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        unsigned char x = FoldUpper(static_cast<unsigned char>(a[i]));
        unsigned char y = FoldUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
    }
    return 0;
}

int CompareUpper(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    size_t shorter = std::min(std::strlen(a), std::strlen(b));
    return CompareUpperN(a, b, static_cast<int>(shorter + 1));
}
