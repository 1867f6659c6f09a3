/*
 * Compares, measures, joins and trims C strings. Counted inputs go through BoundedLength, so a
 * negative count selects the whole string. Functions that build text hand the result to NewText,
 * and the appending ones then free the old string, so a caller must carry on with the returned
 * pointer. Trimming and skipping answer a position inside the given text instead. SpellingDistance
 * supplies the measure by which NearestNames picks its suggestions.
 */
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
    // CompareUpperN does not stop at a terminator, so the count is capped at the shorter string
    // plus its zero byte. For "ab" and "abc" with n = 10 that is 3: the zero of "ab" meets 'c' and
    // decides the order.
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
    // The text must be longer than the word, so that text[length] is a real character: "pin.x"
    // passes for "pin", while "pin" alone does not.
    if (!text || length == 0 || Length(text) <= length) return false;
    return CompareUpperN(text, word, static_cast<int>(length)) == 0 && text[length] == '.';
}

// ---- Spelling ----

int SpellingDistance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    };
    // Three rows of the edit table: two back (for a swap), the last and the current.
    std::vector<int> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    // Reaching the first j characters of b from an empty name takes j insertions.
    for (size_t j = 0; j <= b.size(); j++) last[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); i++) {
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); j++) {
            const int cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
            // Swapped neighbours cost one edit on top of the row two back: "ab" to "ba" gives
            // before[0] + 1 = 1, where two replacements would give 2.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // The two swaps rotate the rows; row is left with the oldest values, which the next pass
        // overwrites, and the finished row ends up in last.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::vector<const char*> NearestNames(std::string_view name,
                                      const std::vector<const char*>& candidates, size_t most) {
    // A name of 5 letters allows 1 edit, 6 allow 2, and 9 or more allow 3.
    const int limit = std::clamp(static_cast<int>(name.size() / 3), 1, 3);
    int best = limit;
    std::vector<const char*> nearest;
    for (const char* candidate : candidates) {
        const int distance = SpellingDistance(name, candidate);
        if (distance == 0 || distance > best) continue;
        // A strictly nearer candidate voids those kept so far; equally near ones are added behind
        // them.
        if (distance < best) nearest.clear();
        best = distance;
        if (nearest.size() < most) nearest.push_back(candidate);
    }
    return nearest;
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
    // Freed only after the join, which reads old and may read a text that points into it.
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
    // Writes into the caller's buffer, so a string literal must not be passed.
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

size_t Utf8MarkLength(const char* bytes, size_t size) {
    return size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}
