/*
 * Supplies the helpers the compiler uses for numbers, paths, texts, files, CRC-16 and the
 * environment. New texts come from malloc, mostly through NewText, so the caller releases them
 * with free; running out of memory there throws bad_alloc. Path functions accept both '/' and
 * '\\', and the file functions turn a path into its '/' form with HostPath just before the system
 * call. WalkDir lists a directory, matches names and hands the hits to a callback, which is also
 * how RemoveFilesIn deletes. EnvBlock owns a copy of the process environment that can be changed
 * without touching the original.
 */
#include "compiler/core/util.h"

#include "compiler/core/dtype.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this array; the EnvBlock constructor copies its
// entries.
extern char** environ;

namespace {

// A malloc'ed copy of n bytes of text with a terminator.
char* NewText(const char* text, size_t n) {
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) throw std::bad_alloc();
    // A null text is allowed when n is 0, and memcpy must not be given a null pointer even for no
    // bytes.
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

char* NewText(const std::string& text) {
    return NewText(text.data(), text.size());
}

size_t Length(const char* text) {
    return text ? std::strlen(text) : 0;
}

// The length of text, at most limit characters when limit is not negative.
size_t BoundedLength(const char* text, int limit) {
    if (!text) return 0;
    // strnlen stops at the limit, so a text cut out of a longer one needs no terminator of its
    // own.
    return limit < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(limit));
}

// A path as the host file system wants it: both separators become '/'.
std::string HostPath(const char* path) {
    // The work is done on a copy, so the caller's separators stay as they are. Null becomes an
    // empty path, which the callers treat as a failure.
    std::string host = path ? path : "";
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

// The last separator of path, or null.
const char* LastSeparator(const char* path) {
    // A search for a single character would miss the other separator: in "a/b\\c" the last one is
    // the backslash. The path must not be null.
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsPathSeparator(static_cast<unsigned char>(*p))) last = p;
    return last;
}

int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // 99 is above every radix in use, so the test digit < radix also stops at the terminator and
    // at other characters.
    return 99;
}

uint64_t PowerOfTen(int n) {
    // The callers here ask for at most 10 to the 8th, far below the 64-bit limit.
    uint64_t power = 1;
    while (n-- > 0) power *= 10;
    return power;
}

int DecimalDigits(uint64_t value) {
    // Zero has no digits by this count, which gives FormatGeneral all seven places for a value
    // below 1.
    int digits = 0;
    for (; value; value /= 10) ++digits;
    return digits;
}

// The character that stands for a real FormatReal cannot write as a number.
char SpecialRealChar(int realClass) {
    switch (realClass) {
    case RealNaN: return '*';
    case RealInfinite: return '&';
    case RealDenormal: return '#';
    default: return '0';
    }
}

// Fixed decimals: rounded at the last decimal, the fraction padded to exactly digits.
std::string FormatFixed(double value, int digits) {
    uint64_t scale = PowerOfTen(digits);
    // Rounded in one step on the scaled value, so that no binary fraction is truncated.
    uint64_t units = static_cast<uint64_t>(std::floor(value * static_cast<double>(scale) + 0.5));
    std::string text = std::to_string(units / scale);
    if (digits == 0) return text;
    char decimals[16];
    // The zero padding keeps the place of small fractions: 305 units at scale 100 leave 5, written
    // as ".05".
    std::snprintf(decimals, sizeof decimals, ".%0*llu", digits,
                  static_cast<unsigned long long>(units % scale));
    return text + decimals;
}

// General form: seven significant digits, trailing zeros dropped, at least one decimal.
std::string FormatGeneral(double value) {
    uint64_t whole = static_cast<uint64_t>(value);
    // The integer part uses up some of the seven digits. For 12.5 the whole is 12, five places
    // remain, the fraction is 50000, and dropping its zeros gives "12.5".
    int places = 7 - DecimalDigits(whole);
    if (places <= 0) return std::to_string(whole) + ".0";
    uint64_t scale = PowerOfTen(places);
    uint64_t fraction = static_cast<uint64_t>(
        std::llround((value - static_cast<double>(whole)) * static_cast<double>(scale)));
    // Rounding the last decimal up may carry into the integer part.
    if (fraction >= scale) {
        // For 0.99999999 the seven places round to 10000000, which equals the scale; the whole
        // becomes 1, the fraction 0 and the text "1.0".
        ++whole;
        fraction -= scale;
    }
    char decimals[16];
    std::snprintf(decimals, sizeof decimals, "%0*llu", places,
                  static_cast<unsigned long long>(fraction));
    std::string tail = decimals;
    // For a fraction of zeros alone the search gives npos, and npos + 1 wraps to 0; the minimum of
    // 1 then keeps one zero.
    tail.erase(std::max<size_t>(tail.find_last_not_of('0') + 1, 1));
    return std::to_string(whole) + "." + tail;
}

// Case-insensitive wildcard match of '*' and '?'.
bool MatchWildcard(const char* pattern, const char* name) {
    // Just the last '*' is remembered. On a mismatch it takes in one more character and matching
    // resumes behind it: "*ab" against "aab" fails at the second 'a', restarts there and succeeds.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern && (*pattern == '?' || CompareUpperN(pattern, name, 1) == 0)) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up here, so what remains of the pattern must be stars, which match nothing
    // at all.
    return *pattern == '\0';
}

// Windows wildcard meaning: a trailing ".*" or "." also matches a name without a dot.
bool WildcardMatch(const std::string& pattern, const char* name) {
    if (MatchWildcard(pattern.c_str(), name)) return true;
    // Just a name without a dot gets the second chance: "*.*" fails on "README" at first, then its
    // shortened form "*" matches.
    if (std::strchr(name, '.')) return false;
    size_t length = pattern.size();
    if (length >= 2 && pattern.compare(length - 2, 2, ".*") == 0)
        return MatchWildcard(pattern.substr(0, length - 2).c_str(), name);
    if (length >= 1 && pattern.back() == '.')
        return MatchWildcard(pattern.substr(0, length - 1).c_str(), name);
    return false;
}

// The names of a directory, sorted so that walks are repeatable.
std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    // A directory that cannot be opened looks the same to the caller as an empty one.
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool StatPath(const std::string& path, struct stat& info) {
    // stat follows links, so a link counts as what it points to. When the result is false, info is
    // not filled in and must not be read.
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// A real directory, not a link to one, so that recursion cannot loop.
bool IsRealDirectory(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reports one entry: counts it, or asks the callback.
bool ReportEntry(const std::string& path, int kind, int flags, WalkCallback callback,
                 void* data) {
    // A counting walk does not touch the callback, which may then be null. Otherwise an entry is
    // counted only if the callback returns true.
    if (flags & WalkCountOnly) return true;
    return callback && callback(path.c_str(), kind, data);
}

// A path that names a file that can be opened for reading.
bool IsReadableFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Opening a directory for reading succeeds, so success of open alone does not show that the
    // path is a file.
    bool file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    return file;
}

// The candidate as a new string when it is a readable file, else null.
char* TakeIfReadable(char* candidate) {
    // The candidate is taken over: it is either returned or freed here, so callers can pass a new
    // string straight in. Its own separators are kept; just the test uses the host form.
    if (candidate && IsReadableFile(HostPath(candidate))) return candidate;
    std::free(candidate);
    return nullptr;
}

bool RemoveMatchingFile(const char* path, int, void*) {
    // The result makes WalkDir count the files really removed, not those merely matched.
    return unlink(path) == 0;
}

}  // namespace

// ---- Numbers ----

bool ParseDigits(const char*& cursor, uint32_t& value, int radix, const char* separators) {
    value = 0;
    if (!cursor || !((radix >= 2 && radix <= 10) || radix == 16)) return false;
    const char* p = cursor;
    bool any = false;
    for (;;) {
        int digit = DigitValue(static_cast<unsigned char>(*p));
        if (digit < radix) {
            // Values beyond 32 bits wrap around: "4294967296" in radix 10 gives 0.
            value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
            any = true;
            ++p;
        } else if (any && *p && separators && std::strchr(separators, *p) &&
                   DigitValue(static_cast<unsigned char>(p[1])) < radix) {
            // A separator counts only between two digits: with "_" the text "1_000" reads as 1000,
            // while "1_" stops before the underscore. The test for the end of the text is needed
            // because strchr also finds the terminator.
            ++p;
        } else {
            break;
        }
    }
    // If no digit was read, p still equals cursor, so a failure leaves the caller's position
    // unchanged.
    cursor = p;
    return any;
}

bool ParseIntPrefix(const char*& cursor, uint32_t& value, bool allowSign, bool allowRadix) {
    value = 0;
    if (!cursor) return false;
    const char* p = cursor;
    bool negative = false;
    // Either sign is stepped over, and the comparison records whether it was a minus.
    if (allowSign && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int radix = 10;
    if (allowRadix && *p == '&') {
        switch (std::toupper(static_cast<unsigned char>(p[1]))) {
        case 'B': case 'X': radix = 2; break;
        case 'H': radix = 16; break;
        case 'O': radix = 8; break;
        }
        // An unknown letter after '&' leaves the radix at 10 and p on the '&', so ParseDigits
        // fails. "&H1F" continues at "1F" and gives 31.
        if (radix != 10) p += 2;
    } else if (allowRadix && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        radix = 16;
        p += 2;
    }
    if (!ParseDigits(p, value, radix)) return false;
    // Negation in unsigned arithmetic gives the two's complement pattern: "-1" becomes 4294967295.
    if (negative) value = 0u - value;
    cursor = p;
    return true;
}

bool ParseNumber(const char*& cursor, double& value) {
    value = 0;
    if (!cursor) return false;
    const char* p = cursor;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // The number is gathered as mantissa times a power of ten, with at most seven digits in the
    // mantissa. "0.0012345678" gives mantissa 1234567 and exponent -9; the eighth digit, 8, rounds
    // it to 1234568, so the result is 0.001234568.
    uint32_t mantissa = 0;
    int significant = 0;  // significant digits seen
    int exponent = 0;
    bool anyDigit = false;
    bool fraction = false;
    for (;; ++p) {
        // A point needs a digit on one side: "5." and ".5" are numbers, "." is not. A second point
        // ends the number.
        if (*p == '.' && !fraction && (anyDigit || std::isdigit(static_cast<unsigned char>(p[1])))) {
            fraction = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;
        anyDigit = true;
        int digit = *p - '0';
        if (significant == 0 && digit == 0) {
            // Leading zeros only place the point.
            if (fraction) --exponent;
            continue;
        }
        ++significant;
        if (significant <= 7) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(digit);
            if (fraction) --exponent;
            continue;
        }
        // The eighth digit rounds the mantissa, and a 5 goes to the even neighbour: "12345675" has
        // the odd mantissa 1234567 and becomes 12345680.
        if (significant == 8 && (digit > 5 || (digit == 5 && (mantissa & 1)))) ++mantissa;
        // An integer digit that no longer fits the mantissa still makes the number ten times
        // larger.
        if (!fraction) ++exponent;
    }
    if (!anyDigit) return false;

    // The exponent is taken only when a digit follows. In "2Em" the value is 2 and the cursor
    // stays on the 'E'.
    if (*p == 'E' || *p == 'e') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            int written = 0;
            // The cap at 100000 keeps a long run of digits from overflowing the int, and is far
            // beyond the range of a double anyway.
            for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
                written = std::min(written * 10 + (*q - '0'), 100000);
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }

    // Short whole numbers are computed in integers and so are exact. Negative exponents divide by
    // a power of ten, because 0.1 and its powers have no exact binary form. Below -308 that power
    // would overflow to infinity, so those cases multiply instead.
    double result = mantissa;
    if (mantissa != 0 && exponent > 0 && DecimalDigits(mantissa) + exponent <= 9)
        result = static_cast<double>(static_cast<uint64_t>(mantissa) * PowerOfTen(exponent));
    else if (mantissa != 0 && exponent < 0 && exponent >= -308)
        result = mantissa / std::pow(10.0, -exponent);
    else if (mantissa != 0)
        result = mantissa * std::pow(10.0, exponent);
    // Negating the double keeps the sign of zero, so "-0" gives a negative zero.
    value = negative ? -result : result;
    cursor = p;
    return true;
}

int ClassifyReal(double value) {
    // signbit also sees the sign of negative zero and of a NaN, which a comparison with 0 would
    // miss.
    int sign = std::signbit(value) ? RealNegative : 0;
    switch (std::fpclassify(value)) {
    case FP_ZERO: return sign | RealZero;
    case FP_INFINITE: return sign | RealInfinite;
    case FP_SUBNORMAL: return sign | RealDenormal;
    case FP_NAN: return sign | RealNaN;
    default: return sign | RealNormal;
    }
}

int FormatReal(double value, int digits, char* buffer) {
    // This has to be read before the clamp, which may turn the marker into an ordinary digit
    // count.
    bool general = digits == RealGeneralForm;
    digits = std::clamp(digits, 0, 6);
    std::string text;
    // The mask removes the sign, so zeros and infinities print alike for both signs.
    int realClass = ClassifyReal(value) & 7;
    if (realClass != RealNormal) {
        char mark = SpecialRealChar(realClass);
        int repeat = general ? 1 : digits;
        text.assign(1, mark);
        // Infinity with two digits gives "&.&&", and zero with no digits gives "0".
        if (repeat > 0) text += "." + std::string(static_cast<size_t>(repeat), mark);
    } else {
        if (value < 0) {
            text = "-";
            value = -value;
        }
        // Rounding the logarithm to three decimals lets a value just under a power of ten count as
        // having reached it: 9999999.9 gives 7.000 and so takes the exponent form.
        double estimate = std::round(std::log10(value) * 1000.0) / 1000.0;
        std::string suffix;
        if (estimate < -2) {
            // For 0.001234 the estimate is -2.909, k is 3, the value becomes 1.234 and the general
            // form prints "1.234E-3".
            int k = static_cast<int>(std::floor(1 - estimate));
            value *= std::pow(10.0, k);
            suffix = "E-" + std::to_string(k);
        } else if (estimate >= 7) {
            // For 25000000 the estimate is 7.398, k is 7 and the general form prints "2.5E+7".
            int k = static_cast<int>(std::floor(estimate));
            value /= std::pow(10.0, k);
            suffix = "E+" + std::to_string(k);
        }
        text += general ? FormatGeneral(value) : FormatFixed(value, digits);
        text += suffix;
    }
    // The buffer must have room for RealTextSize bytes. A longer text is cut, and the returned
    // length is that of the text actually stored.
    std::snprintf(buffer, RealTextSize, "%s", text.c_str());
    return static_cast<int>(std::min<size_t>(text.size(), RealTextSize - 1));
}

char* OrdinalWord(unsigned n) {
    static const char* const words[] = {"zeroth", "first", "second", "third", "fourth",
                                        "fifth",  "sixth", "seventh", "eighth", "ninth"};
    if (n < 10) return NewText(words[n], std::strlen(words[n]));
    return NewText(std::to_string(n) + "th");
}

int LowestSetBit(uint32_t mask) {
    // Bits are numbered from 1, so 8 gives 4 and 0 can mean that no bit is set. The test comes
    // first because the builtin is undefined for 0.
    return mask ? __builtin_ctz(mask) + 1 : 0;
}

// ---- Paths ----

bool IsPathSeparator(int c) {
    return c == '/' || c == '\\';
}

bool IsAbsolutePath(const char* path) {
    if (!path || !*path) return false;
    if (IsPathSeparator(static_cast<unsigned char>(path[0]))) return true;
    // A drive letter is enough, so "C:name" counts as absolute even without a separator.
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

const char* FileNameOf(const char* path) {
    if (!path) return nullptr;
    const char* last = LastSeparator(path);
    // The result points into path and must not be freed; a path ending in a separator gives an
    // empty name.
    return last ? last + 1 : path;
}

char* DirectoryOf(const char* path) {
    if (!path) return nullptr;
    const char* last = LastSeparator(path);
    // The separator itself is dropped, so "/x" gives an empty text, while a path without a
    // separator gives null.
    return last ? NewText(path, static_cast<size_t>(last - path)) : nullptr;
}

const char* ExtensionOf(const char* path) {
    const char* name = FileNameOf(path);
    if (!name) return nullptr;
    // The extension starts at the first dot of the name, so "a.tar.gz" gives "tar.gz";
    // ReplaceExtension goes by the last dot instead.
    const char* dot = std::strchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

char* ExtensionCopy(const char* path) {
    const char* extension = ExtensionOf(path);
    return extension ? NewText(extension, std::strlen(extension)) : nullptr;
}

char* JoinPath(const char* directory, const char* name, const char* extension) {
    if (!name || !*name) return nullptr;
    std::string path = directory ? directory : "";
    if (!path.empty() && !IsPathSeparator(static_cast<unsigned char>(path.back()))) path += '/';
    path += name;
    // The extension may be given with or without its dot, and exactly one is written.
    if (extension && *extension == '.') ++extension;
    if (extension && *extension) path += std::string(".") + extension;
    return NewText(path);
}

char* CombinePath(const char* directory, int n, const char* name) {
    if (!name) return nullptr;
    size_t length = BoundedLength(directory, n);
    if (length > 1 && IsPathSeparator(static_cast<unsigned char>(directory[length - 1])))
        --length;
    if (length == 0) return NewText(name, std::strlen(name));
    return NewText(std::string(directory, length) + "/" + name);
}

char* RelativeToFile(const char* file, const char* name) {
    if (!name) return nullptr;
    const char* last = file ? LastSeparator(file) : nullptr;
    if (IsAbsolutePath(name) || !last) return NewText(name, std::strlen(name));
    // The name takes the place of the file's own: "lib/a.bas" and "b.bas" give "lib/b.bas".
    return NewText(std::string(file, static_cast<size_t>(last - file + 1)) + name);
}

// An absolute name is tried alone. Otherwise the entries of the list are tried from left to right,
// then the directory of file, and last the name relative to the current directory. The first
// readable file wins.
char* FindInPathList(const char* file, const char* name, const char* list) {
    if (!name || !*name) return nullptr;
    if (IsAbsolutePath(name)) return TakeIfReadable(StrDupN(name));
    for (const char* entry = list; entry && *entry;) {
        const char* end = std::strchr(entry, ';');
        char* directory = StrDupN(entry, end ? static_cast<int>(end - entry) : -1);
        char* trimmed = Trim(directory);
        char* found = *trimmed ? TakeIfReadable(CombinePath(trimmed, -1, name)) : nullptr;
        // Trim returns a pointer into directory, so directory is the one to free, and only after
        // CombinePath has copied the trimmed part.
        std::free(directory);
        if (found) return found;
        entry = end ? end + 1 : nullptr;
    }
    if (file)
        if (char* found = TakeIfReadable(RelativeToFile(file, name))) return found;
    return TakeIfReadable(StrDupN(name));
}

char* MakeAbsolutePath(const char* path, bool slashMode, const char* directory) {
    if (!path) return nullptr;
    char* absolute;
    if (IsAbsolutePath(path)) {
        absolute = StrDupN(path);
    } else {
        // The current directory is fetched only when no directory is given, and OwnedStr releases
        // it after the result has been built. An empty path gives the base directory itself.
        OwnedStr current(directory ? nullptr : GetCurrentDir());
        const char* base = directory ? directory : current.get();
        absolute = *path ? CombinePath(base, -1, path) : StrDupN(base);
    }
    return slashMode ? ConvertSlashes(absolute, 1) : absolute;
}

char* ResolveModulePath(const char* name, const char* modulePath, bool slashMode) {
    if (!name) return nullptr;
    if (IsAbsolutePath(name) || !modulePath || !*modulePath)
        return MakeAbsolutePath(name, slashMode);
    // The module path is made absolute first, so the name joined to its directory is absolute as
    // well. With current directory "/w", module "lib/a.bas" and name "b.bas" the result is
    // "/w/lib/b.bas".
    OwnedStr module(MakeAbsolutePath(modulePath));
    OwnedStr relative(RelativeToFile(module.get(), name));
    return MakeAbsolutePath(relative.get(), slashMode);
}

char* NormalizePath(char* path) {
    if (!path) return nullptr;
    ConvertSlashes(path, 1);
    char* start = path;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') start += 2;
    // Components with the separator that follows them; an empty one is the root.
    std::vector<std::string> kept;
    // Each part carries its slash, so "a/./b/../c" is read as "a/", "./", "b/", "../", "c"; "./"
    // is skipped, "../" removes "b/", and "a/c" remains.
    for (const char* p = start; *p;) {
        const char* slash = std::strchr(p, '/');
        std::string part(p, slash ? static_cast<size_t>(slash - p + 1) : std::strlen(p));
        p += part.size();
        if (part == "./") continue;
        bool up = part == "../" || part == "..";
        // A ".." cannot climb over the root or over an earlier "../" that was kept, so "../../x"
        // stays as it is.
        bool canPop = !kept.empty() && kept.back() != "/" && kept.back() != "../" &&
                      kept.back().back() == '/';
        if (up && canPop) {
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string joined;
    for (const std::string& part : kept) joined += part;
    // Parts are only left out, never added, so the result fits into the caller's buffer.
    std::memcpy(start, joined.c_str(), joined.size() + 1);
    return path;
}

char* CopyNormalizedPath(const char* path) {
    if (!path || !*path) return nullptr;
    return NormalizePath(StrDupN(path));
}

char* ReplaceExtension(const char* directory, const char* path, const char* extension) {
    if (!path || !*path) return nullptr;
    const char* name = FileNameOf(path);
    const char* dot = std::strrchr(name, '.');
    std::string result;
    // A null directory keeps the one in path, an empty one leaves just the name: "src/prog.bas"
    // with ".tqb" becomes "src/prog.tqb" or "prog.tqb". The extension must bring its own dot.
    if (!directory) {
        result.assign(path, static_cast<size_t>(name - path));
    } else if (*directory) {
        result = directory;
        if (!IsPathSeparator(static_cast<unsigned char>(result.back()))) result += '/';
    }
    result.append(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    if (extension) result += extension;
    return NewText(result);
}

char* ConvertSlashes(char* path, int mode) {
    if (!path) return nullptr;
    // Mode 0 turns '/' into '\\'; other modes do the reverse. The text is changed in place and the
    // same pointer returned, so calls can be nested.
    char from = mode == 0 ? '/' : '\\';
    char to = mode == 0 ? '\\' : '/';
    for (char* p = path; *p; ++p)
        if (*p == from) *p = to;
    return path;
}

bool ChangeDirectory(const char* path) {
    std::string host = HostPath(path);
    if (host.empty()) return false;
    // The root of a "//server/share" name keeps its separators.
    size_t root = 1;
    if (host.size() > 2 && host[0] == '/' && host[1] == '/') {
        const DbcsTable& dbcs = DbcsTable::Instance();
        int separators = 0;
        for (root = 2; root < host.size() && separators < 2; ++root) {
            // A lead byte and the byte after it form one character, so the second byte is not
            // looked at as a separator.
            if (dbcs.IsLeadByte(static_cast<unsigned char>(host[root]))) ++root;
            else if (host[root] == '/') ++separators;
        }
    }
    // One trailing slash goes, but not one inside the root: "/" stays, and "//server/share/" keeps
    // its last slash while "//server/share/dir/" loses it.
    if (host.size() > root && host.back() == '/') host.pop_back();
    return chdir(host.c_str()) == 0;
}

char* GetCurrentDir() {
    // With a null buffer glibc allocates the text with malloc, so the caller frees it in the same
    // way as the fallback ".".
    char* current = getcwd(nullptr, 0);
    return current ? current : StrDupN(".");
}

char* ProgramPath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return nullptr;
        // readlink adds no terminator and cuts a long path silently. A completely filled buffer
        // may therefore hold a cut path, and the call is repeated with twice the size.
        if (static_cast<size_t>(n) < buffer.size()) return NewText(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// ---- Comparisons ----

int CompareNoCase(const char* a, const char* b) {
    return CompareUpper(a, b);
}

int CompareNoCaseN(const char* a, const char* b, int n) {
    if (n <= 0) return 0;
    a = a ? a : "";
    b = b ? b : "";
    // The limit includes the terminator of the shorter text, so "ab" and "abc" still differ, and a
    // large n cannot lead past the end of either.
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
    // Lengths are compared first, so a name is not equal to its own beginning. Null counts as an
    // empty name.
    if (nameLength != textLength) return false;
    return nameLength == 0 || CompareUpperN(name, text, static_cast<int>(nameLength)) == 0;
}

bool NameEquals(const char* a, const char* b) {
    return NameEqualsN(a, -1, b, -1);
}

bool HasQualifierPrefix(const char* text, const char* word, int n) {
    size_t length = BoundedLength(word, n);
    // The text must be longer than the word, which also keeps text[length] inside it. "Main.x" has
    // the prefix "Main"; "Main" alone does not.
    if (!text || length == 0 || Length(text) <= length) return false;
    return CompareUpperN(text, word, static_cast<int>(length)) == 0 && text[length] == '.';
}

// ---- Strings ----

char* StrDupN(const char* text, int n) {
    return NewText(text ? text : "", BoundedLength(text, n));
}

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
    // The separator is written only between two non-empty parts, so a list can be built up from an
    // empty start without a leading separator.
    if (sizeA && sizeB && separator) joined += separator;
    joined.append(b ? b : "", sizeB);
    return NewText(joined);
}

char* StrAppendN(char* old, const char* text, int n) {
    // With nothing to add the old string itself comes back; otherwise it is freed and replaced.
    // Callers must go on with the returned pointer.
    if (!text || n == 0 || (n < 0 && !*text)) return old;
    char* joined = StrJoin(old, text, nullptr, -1, n);
    std::free(old);
    return joined;
}

char* StrAppendFree(char* old, const char* text, const char* separator) {
    // The join reads old, so old is freed afterwards. Unlike StrAppendN, this gives a new string
    // even when text is empty.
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
    // The result may point past the start of the buffer, so the original pointer is the one to
    // free.
    return text;
}

char* Trim(char* text) {
    return TrimBoth(text);
}

const char* SkipSpace(const char* text) {
    if (!text) return nullptr;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

char* SkipSpace(char* text) {
    return const_cast<char*>(SkipSpace(static_cast<const char*>(text)));
}

// ---- Files and directories ----

int WalkDir(const char* pattern, int flags, WalkCallback callback, void* data) {
    if (!pattern || !*pattern || (!callback && !(flags & WalkCountOnly))) return 0;
    std::string host = HostPath(pattern);
    size_t slash = host.rfind('/');
    // The directory part keeps its slash, so names can be appended directly; without a slash it
    // stays empty and the current directory is listed.
    std::string directory = slash == std::string::npos ? "" : host.substr(0, slash + 1);
    std::string mask = host.substr(directory.size());
    const char* extension = ExtensionOf(mask.c_str());
    // Subdirectories are searched by the extension of the mask alone; a mask without one continues
    // as "*.*", which also takes names without a dot.
    std::string subPattern = std::string("/*.") + (extension ? extension : "*");

    int reported = 0;
    for (const std::string& name : ListDirectory(directory)) {
        // Skipping names with a leading dot also skips "." and "..", which would make the
        // recursion endless. The mask applies to directories as well as files.
        if (name[0] == '.' || !WildcardMatch(mask, name.c_str())) continue;
        std::string path = directory + name;
        struct stat info;
        if (!StatPath(path, info)) continue;
        if (S_ISDIR(info.st_mode)) {
            if ((flags & WalkDirs) && ReportEntry(path, WalkDirs, flags, callback, data))
                ++reported;
            if ((flags & WalkRecurse) && IsRealDirectory(path))
                reported += WalkDir((path + subPattern).c_str(), flags, callback, data);
        } else if ((flags & WalkFiles) && ReportEntry(path, WalkFiles, flags, callback, data)) {
            ++reported;
        }
    }
    return reported;
}

char* MakeTempDir(char* templ) {
    size_t length = Length(templ);
    // mkdtemp needs these six characters at the end and overwrites them, so templ must be
    // writable; on success the returned pointer is templ itself.
    if (length < 6 || std::strcmp(templ + length - 6, "XXXXXX") != 0) return nullptr;
    ConvertSlashes(templ, 1);
    return mkdtemp(templ);
}

int MakeDirs(const char* path) {
    std::string host = HostPath(path);
    if (host.empty()) return -1;
    size_t start = 0;
    // A "//server" prefix names a host, not a directory to create.
    if (host.size() > 2 && host[0] == '/' && host[1] == '/') {
        size_t server = host.find('/', 2);
        start = server == std::string::npos ? host.size() : server;
    }
    for (size_t i = start; i < host.size(); ++i) {
        char c = host[i];
        // Each time a component ends, the path up to there is made: "a/b" creates "a" and then
        // "a/b".
        bool endsComponent = i + 1 == host.size() || host[i + 1] == '/';
        // A component ending in '.' or ':', such as ".." or "C:", is passed over and not created.
        if (!endsComponent || c == '.' || c == ':' || c == '/') continue;
        std::string prefix = host.substr(0, i + 1);
        struct stat info;
        if (StatPath(prefix, info)) {
            if (!S_ISDIR(info.st_mode)) return -1;
        } else if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            // EEXIST is not a failure, since another process may have made the directory after the
            // check above.
            return -1;
        }
    }
    return 0;
}

int RemoveDir(const char* path) {
    std::string host = HostPath(path);
    return host.empty() ? -1 : rmdir(host.c_str());
}

int RemoveFile(const char* path) {
    std::string host = HostPath(path);
    return host.empty() ? -1 : unlink(host.c_str());
}

int RemoveFilesIn(const char* directory, const char* pattern) {
    if (!directory || !pattern || !*pattern) return 0;
    OwnedStr full(StrCat3(directory, "/", pattern));
    // Without WalkRecurse the walk stays in this one directory; the result is the number of files
    // removed.
    return WalkDir(full.get(), WalkFiles, RemoveMatchingFile, nullptr);
}

bool IsDirectory(const char* path) {
    struct stat info;
    return StatPath(HostPath(path), info) && S_ISDIR(info.st_mode);
}

bool IsDirectoryStat(const char* path) {
    return IsDirectory(path);
}

bool IsPlainFile(const char* path) {
    struct stat info;
    // Whatever exists and is not a directory passes, devices included.
    return StatPath(HostPath(path), info) && !S_ISDIR(info.st_mode);
}

int64_t FileCreationTime(const char* path) {
    struct stat info;
    // On Linux st_ctime is the time of the last change to the file's status. 0 means the path
    // could not be read.
    return StatPath(HostPath(path), info) ? static_cast<int64_t>(info.st_ctime) : 0;
}

// ---- CRC-16 ----

uint16_t Crc16Update(uint16_t& crc, uint8_t byte) {
    // The register holds the CRC in its upper 16 bits and the new byte below, so the polynomial
    // 0x8005 is shifted up by 8 too. The byte enters at the low end: from 0, a byte of 1 leaves
    // 0x0001, and two zero bytes after it bring 0x8005.
    uint32_t r = (static_cast<uint32_t>(crc) << 8) | byte;
    for (int bit = 0; bit < 8; ++bit) {
        bool top = r & 0x800000;
        r = (r << 1) & 0xFFFFFF;
        if (top) r ^= 0x800500;
    }
    crc = static_cast<uint16_t>(r >> 8);
    return crc;
}

int32_t Crc16UpdateBlock(uint16_t& crc, const void* data, int n) {
    // The return type is wider than the CRC so that -1 cannot be mistaken for one. In both early
    // exits crc is unchanged.
    if (n <= 0) return -1;
    if (!data) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < n; ++i) Crc16Update(crc, bytes[i]);
    return crc;
}

// ---- EnvBlock ----

EnvBlock::EnvBlock() : entries(nullptr), count(0), capacity(0), ignoreCase(false) {
    // Linux names are case-sensitive: PATH and Path are two variables.
    for (char** entry = environ; entry && *entry; ++entry) Append(StrDupN(*entry));
}

EnvBlock::~EnvBlock() {
    Free();
}

void EnvBlock::Free() {
    for (int i = 0; i < count; ++i) std::free(entries[i]);
    std::free(entries);
    entries = nullptr;
    count = capacity = 0;
}

void EnvBlock::Append(char* entry) {
    // One slot beyond the entries is kept for the closing null, so the array grows when 31 of 32
    // slots are in use.
    if (count + 1 >= capacity) {
        int grown = capacity + 32;
        void* larger = std::realloc(entries, static_cast<size_t>(grown) * sizeof(char*));
        if (!larger) {
            // Append owns the entry from the moment of the call, so it frees it on failure too.
            // The old array is still valid then, because the result of realloc was kept apart.
            std::free(entry);
            throw std::bad_alloc();
        }
        entries = static_cast<char**>(larger);
        capacity = grown;
    }
    entries[count++] = entry;
    entries[count] = nullptr;
}

bool EnvBlock::NameMatches(const char* entry, const char* name, size_t length) const {
    // The length test keeps entry[length] inside the text, and the '=' must follow at once, so
    // "PATH" does not match "PATHEXT=...".
    if (std::strlen(entry) <= length || entry[length] != '=') return false;
    return ignoreCase ? CompareUpperN(entry, name, static_cast<int>(length)) == 0
                      : std::strncmp(entry, name, length) == 0;
}

const char* EnvBlock::Find(const char* name, int& index) const {
    index = -1;
    size_t length = Length(name);
    if (length == 0) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (NameMatches(entries[i], name, length)) {
            index = i;
            return entries[i];
        }
    }
    return nullptr;
}

const char* EnvBlock::At(int index, bool valueOnly) const {
    if (index < 0 || index >= count) return nullptr;
    if (!valueOnly) return entries[index];
    const char* equals = std::strchr(entries[index], '=');
    // The value is a pointer into the entry, so it is good only until Set replaces that entry or
    // Free releases it.
    return equals ? equals + 1 : nullptr;
}

const char* EnvBlock::Get(const char* name) const {
    int index;
    return Find(name, index) ? At(index, true) : nullptr;
}

bool EnvBlock::Add(const char* name, const char* value) {
    int index;
    // Add refuses a name already present and Set one that is missing, so neither does the other's
    // work unnoticed.
    if (!name || !*name || Find(name, index)) return false;
    Append(StrCat3(name, "=", value));
    return true;
}

bool EnvBlock::Set(const char* name, const char* value) {
    int index;
    if (!Find(name, index)) return false;
    // The new entry is built before the old one is freed, so value may point into the old entry,
    // as a result of Get does.
    char* entry = StrCat3(name, "=", value);
    std::free(entries[index]);
    entries[index] = entry;
    return true;
}

char** EnvBlock::MakeBlock() const {
    // Pointers and texts share one allocation, so a single free releases both. On a 64-bit host
    // "A=1" and "B=22" need three pointers, 24 bytes, plus 4 + 5 bytes of text.
    size_t pointers = (static_cast<size_t>(count) + 1) * sizeof(char*);
    size_t texts = 0;
    for (int i = 0; i < count; ++i) texts += std::strlen(entries[i]) + 1;
    char** block = static_cast<char**>(std::malloc(pointers + texts));
    if (!block) throw std::bad_alloc();
    char* text = reinterpret_cast<char*>(block) + pointers;
    for (int i = 0; i < count; ++i) {
        size_t size = std::strlen(entries[i]) + 1;
        std::memcpy(text, entries[i], size);
        block[i] = text;
        text += size;
    }
    // The closing null marks the end of the list, as the exec functions expect.
    block[count] = nullptr;
    return block;
}

// ---- DbcsTable ----

const DbcsTable& DbcsTable::Instance() {
    // The table is built on the first call, once even if several threads arrive together.
    static const DbcsTable table;
    return table;
}
