// Strings and case-insensitive comparisons.
//
// Every function of the helpers in common/util that answers a `char*` answers a new
// allocation made with malloc: the caller releases it with free() (or holds it in an
// `OwnedStr`). Functions that take a `char*` and answer a position inside it work in
// place and allocate nothing. Case-insensitive comparisons fold letters of the C locale
// only.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

// Releases a string of these helpers when it goes out of scope.
struct StrFree {
    void operator()(char* text) const { std::free(text); }
};
using OwnedStr = std::unique_ptr<char, StrFree>;

// ---- Comparisons ----

// 0 when equal ignoring case; otherwise negative or positive like strcmp.
int CompareNoCase(const char* a, const char* b);
// The same over at most n characters.
int CompareNoCaseN(const char* a, const char* b, int n);
// Null counts as empty.
int CompareText(const char* a, const char* b, bool ignoreCase);
// name (length characters; all for length < 0) equals text (n characters; all for
// n < 0) ignoring case.
bool NameEqualsN(const char* name, int length, const char* text, int n);
bool NameEquals(const char* a, const char* b);
// text starts, ignoring case, with word (its first n characters; all for n < 0) and '.'.
bool HasQualifierPrefix(const char* text, const char* word, int n = -1);

// ---- Spelling ----

// The single-character edits (insertion, removal, replacement, two neighbours swapped)
// that turn one name into the other, ignoring case: how near a misspelt name lies.
int SpellingDistance(std::string_view a, std::string_view b);
// The candidates nearest to a misspelt name, in their own order and at most `most` of
// them; none when even the nearest takes more edits than a third of the name's length
// (at least one edit, at most three). A candidate equal to the name is no suggestion.
std::vector<const char*> NearestNames(std::string_view name,
                                      const std::vector<const char*>& candidates, size_t most);

// ---- Strings (null input counts as empty) ----

// A copy of the whole text (n < 0) or of its first n characters.
char* StrDupN(const char* text, int n = -1);
// A copy of n bytes, zero bytes among them, followed by a terminating zero.
char* BytesDup(const char* bytes, size_t n);
char* StrCat3(const char* a, const char* b, const char* c);
// a, separator (only between two non-empty parts), b; lengths < 0 take whole strings.
char* StrJoin(const char* a, const char* b, const char* separator, int lengthA = -1,
              int lengthB = -1);
// old followed by n characters of text (all for n < 0); old is freed. A null text,
// n == 0, or n < 0 with an empty text answers old unchanged.
char* StrAppendN(char* old, const char* text, int n = -1);
// StrJoin(old, text, separator); old is freed.
char* StrAppendFree(char* old, const char* text, const char* separator);
// In place: skips leading blanks, cuts trailing white space; answers the new start.
char* TrimBoth(char* text);
char* Trim(char* text);
// The first character that is not white space; null for null.
const char* SkipSpace(const char* text);
char* SkipSpace(char* text);
// The length of the UTF-8 byte-order mark that starts the bytes: 3, or 0 without one.
size_t Utf8MarkLength(const char* bytes, size_t size);
