// Numbers, paths, strings and host helpers shared by the compiler and vandrel-xml.
//
// Every function that answers a `char*` answers a new allocation made with malloc:
// the caller releases it with free() (or holds it in an `OwnedStr`). Functions that
// take a `char*` and answer a position inside it work in place and allocate nothing.
// Paths: '/' and '\' are both accepted as separators on input; paths this code
// builds use '/'. Case-insensitive comparisons fold letters of the C locale only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

// Releases a string of these helpers when it goes out of scope.
struct StrFree {
    void operator()(char* text) const { std::free(text); }
};
using OwnedStr = std::unique_ptr<char, StrFree>;

// ---- Numbers ----

// Reads digits of the radix (2-10 or 16) into value, wrapping at 32 bits. After the
// first digit, one character of separators is skipped when a digit follows it.
bool ParseDigits(const char*& cursor, uint32_t& value, int radix,
                 const char* separators = nullptr);
// An optional sign, an optional radix prefix ("&H", "&B"/"&X", "&O", "0x"), digits.
// A '-' negates the value modulo 2^32. The cursor is left unchanged on failure.
bool ParseIntPrefix(const char*& cursor, uint32_t& value, bool allowSign, bool allowRadix);
// A real or integer literal rounded to 7 significant digits.
bool ParseNumber(const char*& cursor, double& value);

enum RealClass { RealNormal = 1, RealZero = 2, RealInfinite = 3, RealDenormal = 4,
                 RealNaN = 5, RealNegative = 0x80 };
// The class of a real (bits 0-2) and its sign (bit 7).
int ClassifyReal(double value);

// A buffer of this size holds every text FormatReal writes.
constexpr int RealTextSize = 32;
// The digit count that asks FormatReal for the general form.
constexpr int RealGeneralForm = 255;
// Writes value with digits fixed decimals (0-6; larger counts as 6) or in the general
// form (RealGeneralForm); answers the length written.
int FormatReal(double value, int digits, char* buffer);

// "zeroth" .. "ninth", else "%uth".
char* OrdinalWord(unsigned n);
// 1-based position of the lowest set bit, 0 when none is set.
int LowestSetBit(uint32_t mask);

// ---- Paths ----

bool IsPathSeparator(int c);
// Starts with a separator, or with a letter and ':'.
bool IsAbsolutePath(const char* path);
// The part after the last separator (null for null).
const char* FileNameOf(const char* path);
// A copy of the part before the last separator, null when there is none.
char* DirectoryOf(const char* path);
// The part of the file name after its first '.', or null.
const char* ExtensionOf(const char* path);
char* ExtensionCopy(const char* path);
// directory + '/' (when missing) + name + '.' + extension; null for an empty name.
char* JoinPath(const char* directory, const char* name, const char* extension);
// The first n characters of the directory (all for n < 0), '/', name; null for a null
// name. An empty directory part answers a copy of the name.
char* CombinePath(const char* directory, int n, const char* name);
// An absolute name as it is, else the name placed in the directory of file.
char* RelativeToFile(const char* file, const char* name);
// The first readable file among: each directory of the ';'-separated list, the
// directory of file, the name as written (only the name itself when it is absolute).
char* FindInPathList(const char* file, const char* name, const char* list);
// A relative path joined to directory (or to the current directory). slashMode turns
// backslashes into slashes.
char* MakeAbsolutePath(const char* path, bool slashMode = false,
                       const char* directory = nullptr);
// A name resolved against the directory of a module's source file (modulePath); an
// absolute name, or no module path, is made absolute from the current directory.
char* ResolveModulePath(const char* name, const char* modulePath, bool slashMode);
// Backslashes to '/', "./" parts and "name/.." pairs removed, in place.
char* NormalizePath(char* path);
// The same on a new copy; null for a null or empty path.
char* CopyNormalizedPath(const char* path);
// The path's base name with its last extension replaced. A non-empty directory is put
// in front; an empty one gives the base name alone; a null one keeps the path's own.
char* ReplaceExtension(const char* directory, const char* path, const char* extension);
// In place: mode 0 turns '/' into '\', mode 1 '\' into '/'.
char* ConvertSlashes(char* path, int mode);
// Changes the current directory; true on success.
bool ChangeDirectory(const char* path);
char* GetCurrentDir();
// The absolute path of the running program.
char* ProgramPath();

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

// ---- Strings (null input counts as empty) ----

// A copy of the whole text (n < 0) or of its first n characters.
char* StrDupN(const char* text, int n = -1);
char* StrCat3(const char* a, const char* b, const char* c);
// a, separator (only between two non-empty parts), b; lengths < 0 take whole strings.
char* StrJoin(const char* a, const char* b, const char* separator,
              int lengthA = -1, int lengthB = -1);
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

// ---- Files and directories ----

enum WalkFlags { WalkRecurse = 1, WalkFiles = 2, WalkDirs = 4, WalkCountOnly = 8 };
// Called for each matching entry with its path and WalkFiles or WalkDirs; true counts
// the entry as reported.
using WalkCallback = bool (*)(const char* path, int kind, void* data);
// Visits the entries matching a wildcard pattern ('*', '?', case-insensitive, "*.*"
// also matching names without a dot), skipping names that begin with '.'; answers the
// number of reported entries.
int WalkDir(const char* pattern, int flags, WalkCallback callback, void* data);

// Replaces the trailing "XXXXXX" of the template by a unique name and creates that
// directory (owner access only); answers the template, or null.
char* MakeTempDir(char* templ);
// Creates every missing directory of the path; 0, or -1 on failure.
int MakeDirs(const char* path);
int RemoveDir(const char* path);
int RemoveFile(const char* path);
// Removes the files of directory matching pattern; answers how many.
int RemoveFilesIn(const char* directory, const char* pattern);
bool IsDirectory(const char* path);
bool IsDirectoryStat(const char* path);
bool IsPlainFile(const char* path);
// The status change time; 0 for an empty path or on failure.
int64_t FileCreationTime(const char* path);

// ---- CRC-16 (polynomial 0x8005, most significant bit first, no reflection) ----

uint16_t Crc16Update(uint16_t& crc, uint8_t byte);
// Applies Crc16Update to n bytes and answers the last value: 0 for null data, -1 (the
// value untouched) for n <= 0.
int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n);

// ---- Environment of child processes ----

// A copy of the process environment, "NAME=value" entries, that can be changed and
// handed to a child process.
class EnvBlock {
public:
    EnvBlock();
    ~EnvBlock();
    EnvBlock(const EnvBlock&) = delete;
    EnvBlock& operator=(const EnvBlock&) = delete;

    void Free();
    // The entry of name, with its index; null when absent.
    const char* Find(const char* name, int& index) const;
    // The entry at index, or only its value; null outside the block.
    const char* At(int index, bool valueOnly) const;
    const char* Get(const char* name) const;
    // False when the name is empty or already present.
    bool Add(const char* name, const char* value);
    // False when the name is absent.
    bool Set(const char* name, const char* value);
    // The entries as a null-terminated array for execve/posix_spawn, in one allocation
    // (pointers followed by the texts): release it with free().
    char** MakeBlock() const;
    int Count() const { return count; }

private:
    bool NameMatches(const char* entry, const char* name, size_t length) const;
    void Append(char* entry);

    char** entries;
    int count;
    int capacity;
    bool ignoreCase;
};

// Lead bytes of the double-byte character set. Paths here are byte strings, so the
// table is never enabled; path scanners still ask it.
class DbcsTable {
public:
    static const DbcsTable& Instance();
    bool IsLeadByte(unsigned char c) const { return enabled && leadByte[c]; }

    bool enabled = false;
    bool leadByte[256] = {};
    uint8_t lowLead = 0;
    uint8_t highLead = 0;
};
