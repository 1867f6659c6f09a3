#include "common/util/strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/text_internal.h"

using namespace util_internal;

// ---- Comparisons ----

int CompareNoCase(const char* a, const char* b) { return CompareUpper(a, b); }

int CompareNoCaseN(const char* a, const char* b, int n) {
    if (n <= 0) return 0;
    a = a ? a : "";
    b = b ? b : "";
    size_t limit = std::min(std::strlen(a), std::strlen(b)) + 1;
    return CompareUpperN(a, b, static_cast<int>(std::min(limit, static_cast<size_t>(n))));
}

int CompareText(const char* a, const char* b, bool ignoreCase) {
    if (ignoreCase) return CompareUpper(a, b);
    return std::strcmp(a ? a : "", b ? b : "");
}

bool NameEqualsN(const char* name, int length, const char* text, int n) {
    size_t nameLength = BoundedLength(name, length);
    size_t textLength = BoundedLength(text, n);
    if (nameLength != textLength) return false;
    return nameLength == 0 || CompareUpperN(name, text, static_cast<int>(nameLength)) == 0;
}

bool NameEquals(const char* a, const char* b) { return NameEqualsN(a, -1, b, -1); }

bool HasQualifierPrefix(const char* text, const char* word, int n) {
    size_t length = BoundedLength(word, n);
    if (!text || length == 0 || Length(text) <= length) return false;
    return CompareUpperN(text, word, static_cast<int>(length)) == 0 && text[length] == '.';
}

// ---- Strings ----

char* StrDupN(const char* text, int n) { return NewText(text ? text : "", BoundedLength(text, n)); }

char* BytesDup(const char* bytes, size_t n) { return NewText(bytes ? bytes : "", bytes ? n : 0); }

char* StrCat3(const char* a, const char* b, const char* c) {
    std::string joined = a ? a : "";
    joined += b ? b : "";
    joined += c ? c : "";
    return NewText(joined);
}

char* StrJoin(const char* a, const char* b, const char* separator, int lengthA, int lengthB) {
    size_t sizeA = BoundedLength(a, lengthA);
    size_t sizeB = BoundedLength(b, lengthB);
    std::string joined(a ? a : "", sizeA);
    if (sizeA && sizeB && separator) joined += separator;
    joined.append(b ? b : "", sizeB);
    return NewText(joined);
}

char* StrAppendN(char* old, const char* text, int n) {
    if (!text || n == 0 || (n < 0 && !*text)) return old;
    char* joined = StrJoin(old, text, nullptr, -1, n);
    std::free(old);
    return joined;
}

char* StrAppendFree(char* old, const char* text, const char* separator) {
    char* joined = StrJoin(old, text, separator);
    std::free(old);
    return joined;
}

char* TrimBoth(char* text) {
    if (!text) return nullptr;
    while (*text == ' ' || *text == '\t') ++text;
    size_t length = std::strlen(text);
    while (length && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
    text[length] = '\0';
    return text;
}

char* Trim(char* text) { return TrimBoth(text); }

const char* SkipSpace(const char* text) {
    if (!text) return nullptr;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

char* SkipSpace(char* text) { return const_cast<char*>(SkipSpace(static_cast<const char*>(text))); }
