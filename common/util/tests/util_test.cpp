/*
 * Checks the number, path, string, serial port, CRC, file and environment helpers of common/util
 * against fixed expectations. Many tests run a table of cases through one function and stream the
 * input into the check, so a failure names its row. Results that the caller must free pass through
 * Take, which also makes a null result comparable as text. Tests that touch the disk use the
 * TempTree fixture, which gives each test its own scratch directory and turns a directory walk
 * into a set of relative paths. The working directory and the environment belong to the whole
 * process, so tests that change them have to undo it.
 */
#include "common/util/crc16.h"
#include "common/util/envblock.h"
#include "common/util/files.h"
#include "common/util/numbers.h"
#include "common/util/paths.h"
#include "common/util/serialport.h"
#include "common/util/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

// Takes ownership of text: OwnedStr holds it until the return, after the characters have been
// copied into the result. Null becomes "<null>", since a std::string cannot be built from a null
// pointer and the tests must tell null from an empty string.
std::string Take(char* text) {
    OwnedStr owned(text);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// ---- Numbers ----

struct IntCase {
    // One call of ParseIntPrefix: sign and radix are the permissions passed in, ok is the expected
    // return value, and rest is the text the cursor must point at afterwards.
    const char* text;
    bool sign, radix, ok;
    uint32_t value;
    const char* rest;
};

TEST(Numbers, ParseIntPrefixReadsSignsAndRadixPrefixes) {
    // The radix letter sets the base, so "&H1F" gives 1 * 16 + 15 = 31 and "&O17" gives 1 * 8 + 7
    // = 15. "4294967296" is 2 to the power 32, which leaves 0 in 32 bits and still counts as
    // success.
    const IntCase cases[] = {
        {"&H1F", true, true, true, 31, ""},
        {"&h1f;", true, true, true, 31, ";"},
        {"&B101", true, true, true, 5, ""},
        {"&x11", true, true, true, 3, ""},
        {"&O17", true, true, true, 15, ""},
        {"0x1f", true, true, true, 31, ""},
        {"0X1F", true, true, true, 31, ""},
        {"-12", true, true, true, static_cast<uint32_t>(-12), ""},
        {"+7z", true, true, true, 7, "z"},
        {"-12", false, true, false, 0, "-12"},    // no sign allowed
        {"&H1F", true, false, false, 0, "&H1F"},  // no radix allowed
        {"0x1f", true, false, true, 0, "x1f"},    // decimal 0, then text
        {"&Q12", true, true, false, 0, "&Q12"},   // other '&' forms stay decimal
        {"&H", true, true, false, 0, "&H"},
        {"", true, true, false, 0, ""},
        {"4294967296", true, true, true, 0, ""},  // wraps at 32 bits
    };
    for (const IntCase& c : cases) {
        const char* cursor = c.text;
        // 99 is no expected result in the table, so a call that reports success without storing a
        // value fails the check below.
        uint32_t value = 99;
        EXPECT_EQ(ParseIntPrefix(cursor, value, c.sign, c.radix), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        // Checked for refused input too: a failed parse must leave the cursor at the start, so
        // that a caller can try another reading of the same text.
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(Numbers, ParseDigitsSkipsSeparatorsOnlyBetweenDigits) {
    // The digits 1, 0, 1 in base 2 give 5. The last separator has no digit after it, so it stays
    // unread.
    const char* cursor = "1_0_1_";
    uint32_t value = 0;
    ASSERT_TRUE(ParseDigits(cursor, value, 2, "_"));
    EXPECT_EQ(value, 5u);
    EXPECT_STREQ(cursor, "_");

    cursor = "_101";
    EXPECT_FALSE(ParseDigits(cursor, value, 2, "_"));
    // Both characters are valid digits in base 11, so the refusal comes from the base itself and
    // not from the text.
    cursor = "12";
    EXPECT_FALSE(ParseDigits(cursor, value, 11));
    cursor = "12";
    EXPECT_FALSE(ParseDigits(cursor, value, 1));
    // Digits of either case are taken until 'g', which is not a hex digit: 15 * 256 + 15 * 16 + 9
    // = 0xFF9.
    cursor = "fF9g";
    ASSERT_TRUE(ParseDigits(cursor, value, 16));
    EXPECT_EQ(value, 0xFF9u);
}

struct RealCase {
    const char* text;
    bool ok;
    double value;
    const char* rest;
};

TEST(Numbers, ParseNumberRoundsToSevenDigitsAndReadsExponents) {
    // Seven significant digits are kept and the eighth decides. 12345675 keeps 1234567, which is
    // odd, so the 5 rounds it up to 1234568; 12345665 keeps the even 1234566 and stays. In
    // 123456749 the eighth digit is 4, so it rounds down, and the 9 behind it must not first turn
    // that 4 into a 5. An exponent without digits is left unread, as in "1e+".
    const RealCase cases[] = {
        {"1.5E3", true, 1500, ""},
        {".5", true, 0.5, ""},
        {"5.", true, 5, ""},
        {"0", true, 0, ""},
        {"12345675", true, 12345680, ""},  // odd mantissa, digit 5: up
        {"12345665", true, 12345660, ""},  // even mantissa, digit 5: stays
        {"12345666", true, 12345670, ""},
        {"123456749", true, 123456700, ""},  // only the eighth digit rounds
        {"1.23456789", true, 1.234568, ""},
        {"000123.4500", true, 123.45, ""},
        {"0.000001234", true, 1.234e-6, ""},
        {"123456789012", true, 123456800000.0, ""},
        {"-2.5e-2x", true, -0.025, "x"},
        {"+4e+2", true, 400, ""},
        {"1E", true, 1, "E"},
        {"1e+", true, 1, "e+"},
        {"2.5.1", true, 2.5, ".1"},
        {"1e99999999999", true, std::numeric_limits<double>::infinity(), ""},
        {".", false, 0, "."},
        {"-", false, 0, "-"},
        {"E5", false, 0, "E5"},
    };
    for (const RealCase& c : cases) {
        const char* cursor = c.text;
        double value = -1;
        EXPECT_EQ(ParseNumber(cursor, value), c.ok) << c.text;
        if (c.ok) {
            // The comparison allows a few units in the last place, because scaling by a power of
            // ten need not hit the nearest double. An infinite result still has to match exactly.
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(Numbers, FormatRealWritesFixedAndGeneralForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // digits is the number of decimals, or RealGeneralForm to let the value choose. Seven integer
    // digits still print in full, while 12345678 has eight and becomes 1.234568E+7. Fixed form
    // rounds halves away from zero, so 2.25 gives 2.3 and -2.5 gives -3. A value too small for the
    // fixed form, such as 0.005 with 2 decimals, switches to an exponent but keeps its 2 decimals.
    // NaN, infinity and denormals print as marker characters instead of digits.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1.5, RealGeneralForm, "1.5"},
        {-0.5, RealGeneralForm, "-0.5"},
        {1234.5678, RealGeneralForm, "1234.568"},
        {1234567, RealGeneralForm, "1234567.0"},
        {9.99999999, RealGeneralForm, "10.0"},  // rounding carries into the integer
        {12345678, RealGeneralForm, "1.234568E+7"},
        {0.00123, RealGeneralForm, "1.23E-3"},
        {0.25, RealGeneralForm, "0.25"},
        {3.14159, 2, "3.14"},
        {2.25, 1, "2.3"},
        {-2.5, 0, "-3"},
        {0.005, 2, "5.00E-3"},
        {7, 9, "7.000000"},  // more than 6 digits count as 6
        {0, RealGeneralForm, "0.0"},
        {0, 2, "0.00"},
        {0, 0, "0"},
        {nan, RealGeneralForm, "*.*"},
        {-inf, 3, "&.&&&"},
        {1e-310, RealGeneralForm, "#.#"},
    };
    for (const auto& c : cases) {
        char buffer[RealTextSize];
        int length = FormatReal(c.value, c.digits, buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " digits " << c.digits;
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.text)));
    }
    // A long result: sign, seven digits, point and a three-digit exponent make 14 characters, and
    // the terminator must fit in RealTextSize as well.
    char buffer[RealTextSize];
    FormatReal(-std::numeric_limits<double>::max(), 6, buffer);
    EXPECT_STREQ(buffer, "-1.797693E+308");
}

TEST(Numbers, ClassifyOrdinalAndLowestBit) {
    EXPECT_EQ(ClassifyReal(1.0), RealNormal);
    // The sign is a separate flag combined with the class, so negative zero differs from plain
    // zero even though the two compare equal as doubles.
    EXPECT_EQ(ClassifyReal(-0.0), RealNegative | RealZero);
    EXPECT_EQ(ClassifyReal(-std::numeric_limits<double>::infinity()), RealNegative | RealInfinite);
    EXPECT_EQ(ClassifyReal(std::numeric_limits<double>::denorm_min()), RealDenormal);
    // Just the low three bits are compared, so any higher bit that is set along with the NaN class
    // does not matter here.
    EXPECT_EQ(ClassifyReal(std::nan("")) & 7, RealNaN);

    EXPECT_EQ(Take(OrdinalWord(0)), "zeroth");
    EXPECT_EQ(Take(OrdinalWord(2)), "second");
    EXPECT_EQ(Take(OrdinalWord(12)), "12th");

    // Bits count from 1, which leaves 0 free to mean that no bit is set. 0x1000 is 1 << 12, hence
    // 13.
    EXPECT_EQ(LowestSetBit(0x1000), 13);
    EXPECT_EQ(LowestSetBit(0), 0);
    EXPECT_EQ(LowestSetBit(0x80000000u), 32);
}

// The digits match the formatted output of the C library, in both cases, and only the
// low digits of a wider value are written; nothing is written past them.
TEST(Numbers, PutHexWritesFixedDigitCounts) {
    const struct {
        uint32_t value;
        int digits;
    } cases[] = {{0, 2}, {0xAB, 2}, {0x1F, 4}, {0xFFFF, 4}, {0x12345, 4}, {0xDEADBEEF, 8}};
    for (const auto& c : cases) {
        for (bool upper : {false, true}) {
            char expected[16];
            // The expected text is masked to the digits asked for, because printf's width is a
            // minimum and would print all of a wider value: 0x12345 with 4 digits becomes 2345.
            // Eight digits take ~0u instead, as shifting a 32-bit value by 32 is undefined.
            std::snprintf(expected, sizeof expected, upper ? "%0*X" : "%0*x", c.digits,
                          c.value & (c.digits < 8 ? (1u << (4 * c.digits)) - 1 : ~0u));
            char text[16];
            // The '#' filling reveals any write behind the digits. PutHex adds no terminator, so
            // the character at its returned end must still be '#'.
            std::memset(text, '#', sizeof text);
            char* end = PutHex(text, c.value, c.digits, upper);
            EXPECT_EQ(end - text, c.digits);
            EXPECT_EQ(std::string(text, end), expected) << c.value;
            EXPECT_EQ(*end, '#');
        }
    }
}

// ---- Paths ----

TEST(Paths, SplitOnBothSeparators) {
    // The last separator of either kind ends the directory. The extension starts at the first dot
    // of the file name, so "c.tar.gz" gives "tar.gz", and a dot in a directory name does not
    // count. A path without a separator has a null directory, while "/root" has an empty one.
    const struct {
        const char* path;
        const char* name;
        const char* directory;
        const char* extension;
    } cases[] = {
        {"a/b/c.tar.gz", "c.tar.gz", "a/b", "tar.gz"},
        {"a\\b\\c.bas", "c.bas", "a\\b", "bas"},
        {"a\\b/c", "c", "a\\b", "<null>"},
        {"d.x/file", "file", "d.x", "<null>"},
        {"plain.bas", "plain.bas", "<null>", "bas"},
        {"/root", "root", "", "<null>"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(Take(DirectoryOf(c.path)), c.directory) << c.path;
        EXPECT_EQ(Take(ExtensionCopy(c.path)), c.extension) << c.path;
    }
    EXPECT_EQ(FileNameOf(nullptr), nullptr);
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_TRUE(IsAbsolutePath("\\x"));
    // A drive letter with its colon is enough to make a path absolute, even with no separator
    // after it.
    EXPECT_TRUE(IsAbsolutePath("c:x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(Paths, BuildPaths) {
    // JoinPath adds the separator and the dot just where they are missing, so "dir\\" and ".bas"
    // do not double them. Without a name there is no path, and the result is null.
    EXPECT_EQ(Take(JoinPath("dir", "name", "bas")), "dir/name.bas");
    EXPECT_EQ(Take(JoinPath("dir\\", "name", ".bas")), "dir\\name.bas");
    EXPECT_EQ(Take(JoinPath("", "name", "")), "name");
    EXPECT_EQ(Take(JoinPath("dir", "", "bas")), "<null>");

    EXPECT_EQ(Take(CombinePath("dir/", -1, "x")), "dir/x");
    // The second argument is the length of the directory part, -1 meaning all of it: 3 cuts
    // "dir\\sub" to "dir" before "/x" is added.
    EXPECT_EQ(Take(CombinePath("dir\\sub", 3, "x")), "dir/x");
    EXPECT_EQ(Take(CombinePath("/", -1, "x")), "//x");
    EXPECT_EQ(Take(CombinePath("", -1, "x")), "x");
    EXPECT_EQ(Take(CombinePath("dir", -1, nullptr)), "<null>");

    // The new name replaces what follows the last separator of the file's path, and that separator
    // keeps its kind. An absolute name ignores the file altogether.
    EXPECT_EQ(Take(RelativeToFile("src\\main.bas", "inc.bas")), "src\\inc.bas");
    EXPECT_EQ(Take(RelativeToFile("src/main.bas", "/abs/inc.bas")), "/abs/inc.bas");
    EXPECT_EQ(Take(RelativeToFile("main.bas", "inc.bas")), "inc.bas");

    // The first argument picks the directory: null keeps that of the source path, "" drops it and
    // other text replaces it. The cut is at the last dot of the name, unlike in ExtensionCopy, so
    // "prog.tar.gz" becomes "prog.tar.hex". The dot in "vd.x" or "b.c" must not be taken for an
    // extension.
    EXPECT_EQ(Take(ReplaceExtension(nullptr, "/opt/vd.x/bin/vandrel.exe", ".cfg")),
              "/opt/vd.x/bin/vandrel.cfg");
    EXPECT_EQ(Take(ReplaceExtension(nullptr, "a\\b.c\\prog", ".cfg")), "a\\b.c\\prog.cfg");
    EXPECT_EQ(Take(ReplaceExtension("", "/opt/bin/prog.tar.gz", ".hex")), "prog.tar.hex");
    EXPECT_EQ(Take(ReplaceExtension("out", "src/prog.bas", ".tqb")), "out/prog.tqb");
    EXPECT_EQ(Take(ReplaceExtension("out", "", ".tqb")), "<null>");

    // The flag decides whether backslashes in the path become '/'. The third argument is the base,
    // which an already absolute path does not use.
    EXPECT_EQ(Take(MakeAbsolutePath("a\\b", true, "/base")), "/base/a/b");
    EXPECT_EQ(Take(MakeAbsolutePath("a\\b", false, "/base")), "/base/a\\b");
    EXPECT_EQ(Take(MakeAbsolutePath("/x/y", true, "/base")), "/x/y");
    EXPECT_EQ(Take(ResolveModulePath("inc.bas", "/src/m/main.bas", true)), "/src/m/inc.bas");
    EXPECT_EQ(Take(ResolveModulePath("/abs.bas", "/src/m/main.bas", true)), "/abs.bas");
}

TEST(Paths, NormalizeRemovesDotParts) {
    // A ".." removes the part before it if there is one and otherwise stays: in "a/../../b" the
    // first cancels "a" and the second remains, giving "../b". A ".." at the end leaves the
    // separator, hence "a/". A name such as ".hidden" is an ordinary part despite its dot.
    const struct {
        const char* path;
        const char* normal;
    } cases[] = {
        {"a/./b", "a/b"},      {"a\\b\\..\\c", "a/c"},   {"./a/b/../../c", "c"},
        {"a/b/..", "a/"},      {"/../a", "/../a"},       {"../../a", "../../a"},
        {"a/../../b", "../b"}, {"C:\\x\\..\\y", "C:/y"}, {"a/.hidden/../b", "a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Take(CopyNormalizedPath(c.path)), c.normal) << c.path;
    EXPECT_EQ(CopyNormalizedPath(""), nullptr);

    // Both calls change this one array in place, so it cannot be a literal, and the second call
    // starts from the backslashes that the first one wrote.
    char slashes[] = "a/b\\c";
    EXPECT_STREQ(ConvertSlashes(slashes, 0), "a\\b\\c");
    EXPECT_STREQ(ConvertSlashes(slashes, 1), "a/b/c");
    // The short form must make no difference here. Null parts count as empty, and three of them
    // give an empty string, not null.
    for (bool shortForm : {false, true}) {
        EXPECT_EQ(Take(StrCat3ShortPath("/opt/my tools", nullptr, "/vdlib", shortForm)),
                  "/opt/my tools/vdlib");
        EXPECT_EQ(Take(StrCat3ShortPath(nullptr, nullptr, nullptr, shortForm)), "");
    }
}

// ---- Comparisons and strings ----

TEST(Strings, CompareIgnoringCase) {
    EXPECT_EQ(CompareNoCase("Hello", "hELLO"), 0);
    EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_EQ(CompareNoCase(nullptr, ""), 0);
    // The limit of 3 hides the differing fourth characters. In the next check the limit of 5 lies
    // beyond both ends, so the unequal lengths still count.
    EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_NE(CompareNoCaseN("ab", "abc", 5), 0);
    EXPECT_NE(CompareText("a", "A", false), 0);
    EXPECT_EQ(CompareText("a", "A", true), 0);

    // Each name has its own length, and -1 means up to the terminator. Five characters of
    // "PORTB.x" leave just "PORTB" to compare.
    EXPECT_TRUE(NameEqualsN("PORTB.x", 5, "portb", -1));
    EXPECT_FALSE(NameEqualsN("PORTB", 5, "port", -1));
    EXPECT_TRUE(NameEquals("Main", "MAIN"));
    EXPECT_TRUE(NameEqualsN(OwnedStr(StrDupN("ab")).get(), 8, "AB", 8));  // lengths stop at the end
    EXPECT_TRUE(HasQualifierPrefix("Option.Language", "OPTION"));
    // The length 3 shortens the qualifier to "sys". A dot must follow the qualifier directly,
    // which is why "Option" alone and "Optional.x" are refused.
    EXPECT_TRUE(HasQualifierPrefix("sys.x", "system", 3));
    EXPECT_FALSE(HasQualifierPrefix("Option", "Option"));
    EXPECT_FALSE(HasQualifierPrefix("Optional.x", "Option"));
}

TEST(Strings, SpellingDistanceCountsEditsIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int distance;
    };
    // Two swapped neighbours cost one edit, not two replacements. "mega328p" needs an 'a' and a
    // 't' in front and nothing for the case of its 'p', which makes 2.
    const Case cases[] = {
        {"For", "FOR", 0},      {"Fro", "For", 1},  // neighbours swapped
        {"Pubic", "Public", 1}, {"Integr", "Integer", 1}, {"mega328p", "atmega328P", 2},
        {"Sbu", "Sub", 1},      {"", "Dim", 3},           {"abc", "xyz", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpellingDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        // The distance must not depend on the order of its arguments.
        EXPECT_EQ(SpellingDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

TEST(Strings, NearestNamesKeepTheBestWithinAThirdOfTheName) {
    const std::vector<const char*> names = {"atmega328", "atmega328P", "atmega32", "atmega48",
                                            "TQ24"};
    using Names = std::vector<std::string>;
    // Copies the pointers into strings, so that the comparison is by text and not by address.
    auto nearest = [&](const char* name, size_t most) {
        Names out;
        for (const char* n : NearestNames(name, names, most)) out.push_back(n);
        return out;
    };
    EXPECT_EQ(nearest("atmega328p", 5), (Names{"atmega328"}));  // the equal name is no hint
    // Eight characters allow 8 / 3 = 2 edits, just enough to add "at". For "atmega3" the limit is
    // also 2, but "atmega32" is 1 edit away and pushes out the names that need 2.
    EXPECT_EQ(nearest("mega328p", 5), (Names{"atmega328P"}));
    EXPECT_EQ(nearest("atmega3", 5), (Names{"atmega32"}));
    // "atmega328", "atmega32" and "atmega48" are all 1 edit away, so with room for one name the
    // order of the list decides.
    EXPECT_EQ(nearest("atmega38", 1), (Names{"atmega328"}));  // the first of equals
    EXPECT_EQ(nearest("TQ2", 5), (Names{"TQ24"}));
    EXPECT_EQ(nearest("uno", 5), Names{});
}

TEST(Strings, BuildAllocatedStrings) {
    EXPECT_EQ(Take(StrDupN("abcdef", 3)), "abc");
    EXPECT_EQ(Take(StrDupN("ab", 10)), "ab");
    // Null is copied as an empty string, so the result can be used without a null check.
    EXPECT_EQ(Take(StrDupN(nullptr)), "");
    EXPECT_EQ(Take(StrCat3("a", nullptr, "c")), "ac");

    // The separator appears only between two parts that both have text. The optional lengths cut
    // each part first: 1 of "abc" and 2 of "xyz" give "a+xy".
    EXPECT_EQ(Take(StrJoin("a", "b", ", ")), "a, b");
    EXPECT_EQ(Take(StrJoin("", "b", ", ")), "b");
    EXPECT_EQ(Take(StrJoin("a", nullptr, ", ")), "a");
    EXPECT_EQ(Take(StrJoin("abc", "xyz", "+", 1, 2)), "a+xy");

    // StrAppendN takes over its first argument, so the caller owns just the returned string and
    // must not use the old pointer again. A null first argument starts a new string, but null with
    // nothing to append stays null.
    EXPECT_EQ(Take(StrAppendN(StrDupN("ab"), "cdef", 2)), "abcd");
    EXPECT_EQ(Take(StrAppendN(nullptr, "cdef")), "cdef");
    EXPECT_EQ(Take(StrAppendN(StrDupN(""), "x")), "x");
    EXPECT_EQ(Take(StrAppendN(StrDupN("ab"), nullptr)), "ab");
    EXPECT_EQ(Take(StrAppendN(StrDupN("ab"), "", -1)), "ab");
    EXPECT_EQ(StrAppendN(nullptr, "x", 0), nullptr);
    EXPECT_EQ(Take(StrAppendFree(StrDupN("a"), "b", ";")), "a;b");

    // Arrays and not literals, so that trimming may write into the text.
    char text[] = " \t padded  \n";
    EXPECT_STREQ(TrimBoth(text), "padded");
    char blank[] = "   ";
    EXPECT_STREQ(Trim(blank), "");
    EXPECT_STREQ(SkipSpace("\n\t x "), "x ");
    EXPECT_EQ(SkipSpace(static_cast<const char*>(nullptr)), nullptr);
}

TEST(SerialPorts, ComNamesAndNumbers) {
    struct Case {
        // taken tells whether the text is a port name at all. A bare number or one after "COM" in
        // either case is accepted, but no sign, hex prefix or trailing text. Ten digits are
        // refused even though 1234567890 would fit in 32 bits.
        const char* text;
        bool taken;
        uint32_t number;
    } cases[] = {
        {"3", true, 3},         {"COM3", true, 3},     {"com12", true, 12},  {"COM0", true, 0},
        {"", false, 0},         {"COM", false, 0},     {"COM3x", false, 0},  {"0x3", false, 0},
        {"COM-1", false, 0},    {"/dev/ttyS2", false, 0}, {"1234567890", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t number = 99;
        EXPECT_EQ(ComPortNumber(c.text, &number), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
    // COM ports count from 1 and the ttyS devices from 0, so 3 maps to ttyS2. Number 0 passes
    // ComPortNumber but has no device, and its path is empty.
    EXPECT_EQ(ComPortPath(3), "/dev/ttyS2");
    EXPECT_EQ(ComPortPath(0), "");
}

TEST(Crc16, MatchesTheCheckValue) {
    uint16_t crc = 0;
    // The length of 11 takes in the two zero bytes after the digits, the same way the image reader
    // closes the CRC of its code. The new value is both returned and stored in crc.
    EXPECT_EQ(Crc16UpdateBlock(crc, "123456789\0\0", 11), 0xFEE8);
    EXPECT_EQ(crc, 0xFEE8);

    crc = 0x1234;
    // An empty block and missing data have different return values, but both leave the running CRC
    // untouched.
    EXPECT_EQ(Crc16UpdateBlock(crc, "x", 0), -1);
    EXPECT_EQ(Crc16UpdateBlock(crc, nullptr, 4), 0);
    EXPECT_EQ(crc, 0x1234);
    // Byte by byte gives the same as the block.
    uint16_t stepped = 0;
    for (char c : std::string("123456789")) Crc16Update(stepped, static_cast<uint8_t>(c));
    crc = 0;
    EXPECT_EQ(Crc16UpdateBlock(crc, "123456789", 9), stepped);
}

// ---- Files and directories ----

// A temporary directory tree, removed with everything in it.
class TempTree : public ::testing::Test {
protected:
    // Must stay above root: members are initialised in the order of their declaration, and root is
    // read from scratch.
    vdtest::ScratchDir scratch{"vd_test"};
    const std::string root = scratch.Path();
    // A failed ASSERT leaves this helper but not the test that called it, which goes on without
    // the file.
    void Touch(const std::string& relative) {
        FILE* file = std::fopen((root + "/" + relative).c_str(), "w");
        ASSERT_NE(file, nullptr) << relative;
        std::fclose(file);
    }
    void Dir(const std::string& relative) {
        ASSERT_EQ(mkdir((root + "/" + relative).c_str(), 0755), 0) << relative;
    }
    // The paths a walk reports, relative to the root.
    std::set<std::string> Walk(const std::string& pattern, int flags) {
        std::set<std::string> seen;
        int n = WalkDir((root + pattern).c_str(), flags, Collect, &seen);
        // A path reported twice would vanish in the set, but the count from WalkDir would then be
        // larger than the set.
        EXPECT_EQ(n, static_cast<int>(seen.size())) << pattern;
        std::set<std::string> relative;
        // The extra 1 drops the separator after the root.
        for (const std::string& path : seen) relative.insert(path.substr(root.size() + 1));
        return relative;
    }
    // Static, so that it can be passed as a plain function pointer; the set to fill arrives
    // through data. Returning true makes WalkDir count the entry.
    static bool Collect(const char* path, int, void* data) {
        static_cast<std::set<std::string>*>(data)->insert(path);
        return true;
    }
};

TEST_F(TempTree, WalkDirMatchesLikeWindowsWildcards) {
    // The tree holds mixed case, a name without a dot, nested directories, and a hidden file and
    // directory. The hidden ones must not turn up in any of the walks below.
    Touch("Main.BAS");
    Touch("lib.bas");
    Touch("README");
    Touch("notes.txt");
    Touch(".hidden.bas");
    Dir("sub");
    Touch("sub/deep.bas");
    Touch("sub/deep.txt");
    Dir("sub/inner");
    Touch("sub/inner/x.bas");
    Dir(".git");
    Touch(".git/y.bas");

    using Set = std::set<std::string>;
    EXPECT_EQ(Walk("/*.bas", WalkFiles), (Set{"Main.BAS", "lib.bas"}));
    EXPECT_EQ(Walk("\\*.BAS", WalkFiles), (Set{"Main.BAS", "lib.bas"}));
    EXPECT_EQ(Walk("/*.*", WalkFiles), (Set{"Main.BAS", "lib.bas", "README", "notes.txt"}));
    EXPECT_EQ(Walk("/?????.*", WalkFiles), (Set{"notes.txt"}));
    EXPECT_EQ(Walk("/*.", WalkFiles | WalkDirs), (Set{"README", "sub"}));
    EXPECT_EQ(Walk("/*", WalkDirs), (Set{"sub"}));
    // The pattern is applied again in every directory entered: four files in the root, two in sub
    // and one in sub/inner, the 7 that the counting call below must return.
    EXPECT_EQ(Walk("/*.*", WalkFiles | WalkRecurse),
              (Set{"Main.BAS", "lib.bas", "README", "notes.txt", "sub/deep.bas", "sub/deep.txt",
                   "sub/inner/x.bas"}));
    EXPECT_EQ(Walk("/*", WalkDirs | WalkRecurse), (Set{"sub", "sub/inner"}));
    EXPECT_EQ(Walk("/missing/*.*", WalkFiles), Set{});

    // Counting calls nothing back; without a callback or count flag nothing happens.
    EXPECT_EQ(
        WalkDir((root + "/*.*").c_str(), WalkFiles | WalkCountOnly | WalkRecurse, nullptr, nullptr),
        7);
    EXPECT_EQ(WalkDir((root + "/*.*").c_str(), WalkFiles, nullptr, nullptr), 0);
    EXPECT_EQ(WalkDir("", WalkFiles | WalkCountOnly, nullptr, nullptr), 0);
    // Entries the callback refuses are not counted.
    auto refuse = [](const char*, int, void*) { return false; };
    EXPECT_EQ(WalkDir((root + "/*.*").c_str(), WalkFiles, refuse, nullptr), 0);
}

TEST_F(TempTree, WalkDirDoesNotFollowLinkLoops) {
    Dir("a");
    Touch("a/f.bas");
    // The link points back to the root, so a walk that followed it would find the same file again
    // as a/loop/a/f.bas, and so on deeper.
    ASSERT_EQ(symlink(root.c_str(), (root + "/a/loop").c_str()), 0);
    EXPECT_EQ(Walk("/*.*", WalkFiles | WalkRecurse), (std::set<std::string>{"a/f.bas"}));
}

TEST_F(TempTree, MakeTempDirCreatesUniqueDirectories) {
    std::string templ = root + "/vd_XXXXXX";
    char first[64], second[64];
    // MakeTempDir writes the chosen name over the X characters, so each call needs its own fresh
    // copy of the template.
    std::strcpy(first, templ.c_str());
    std::strcpy(second, templ.c_str());
    ASSERT_EQ(MakeTempDir(first), first);
    ASSERT_EQ(MakeTempDir(second), second);
    EXPECT_STRNE(first, second);
    EXPECT_TRUE(IsDirectory(first));
    // Starts at the six characters that replaced the X's; the rest of the path may hold other
    // characters.
    for (const char* p = first + templ.size() - 6; *p; ++p) EXPECT_TRUE(std::isalnum(*p)) << first;

    // One X too few, and six that are not at the end: both templates must be refused with null.
    char shortTemplate[] = "XXXXX";
    char wrongEnd[] = "vd_XXXXXXa";
    EXPECT_EQ(MakeTempDir(shortTemplate), nullptr);
    EXPECT_EQ(MakeTempDir(wrongEnd), nullptr);
    EXPECT_EQ(MakeTempDir(nullptr), nullptr);
}

TEST_F(TempTree, CreateUniqueFileMakesANewEmptyFile) {
    OwnedStr first(CreateUniqueFile(root.c_str(), "vd_", ".xml"));
    OwnedStr second(CreateUniqueFile(root.c_str(), "vd_", ".xml"));
    ASSERT_TRUE(first && second);
    EXPECT_STRNE(first.get(), second.get());
    const std::string name = first.get();
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind(root + "/vd_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".xml");
    EXPECT_TRUE(IsPlainFile(first.get()));
    EXPECT_EQ(CreateUniqueFile((root + "/missing").c_str(), "vd_", ".xml"), nullptr);
}

TEST_F(TempTree, MakeDirsRemoveAndStatus) {
    // All missing levels are created in one call, and either separator works. Levels that already
    // exist are no error, as the next call shows, but a plain file in the way is.
    EXPECT_EQ(MakeDirs((root + "\\x\\y\\z").c_str()), 0);
    EXPECT_TRUE(IsDirectoryStat((root + "/x/y/z").c_str()));
    EXPECT_EQ(MakeDirs((root + "/x/./y/w/").c_str()), 0);
    EXPECT_TRUE(IsDirectory((root + "/x/y/w").c_str()));
    Touch("x/file");
    EXPECT_EQ(MakeDirs((root + "/x/file/sub").c_str()), -1);
    EXPECT_EQ(MakeDirs(""), -1);
    EXPECT_EQ(MakeDirs(nullptr), -1);

    EXPECT_TRUE(IsPlainFile((root + "/x/file").c_str()));
    EXPECT_FALSE(IsPlainFile((root + "/x").c_str()));
    EXPECT_FALSE(IsPlainFile((root + "/none").c_str()));
    EXPECT_GT(FileCreationTime((root + "/x/file").c_str()), 0);
    EXPECT_EQ(FileCreationTime(""), 0);

    Touch("x/a.c");
    Touch("x/b.o");
    // The three are file, a.c and b.o; "*.*" matches the name without a dot here too.
    EXPECT_EQ(RemoveFilesIn((root + "/x").c_str(), "*.*"), 3);
    EXPECT_FALSE(IsPlainFile((root + "/x/a.c").c_str()));
    EXPECT_TRUE(IsDirectory((root + "/x/y").c_str()));  // directories stay

    Touch("gone");
    EXPECT_EQ(RemoveFile((root + "/gone").c_str()), 0);
    EXPECT_EQ(RemoveFile(""), -1);
    EXPECT_EQ(RemoveDir((root + "/x/y/z").c_str()), 0);
    EXPECT_FALSE(IsDirectory((root + "/x/y/z").c_str()));
}

TEST_F(TempTree, FindInPathListSearchesInOrder) {
    Dir("inc1");
    Dir("inc2");
    Dir("src");
    Touch("inc2/defs.bas");
    Touch("src/defs.bas");
    Touch("src/local.bas");
    Dir("src/adir.bas");
    std::string module = root + "/src/main.bas";
    // Blanks around entries, an empty entry and a trailing separator must all be tolerated. inc1
    // exists but lacks the file, so the search has to move on to inc2.
    std::string list = " " + root + "/inc1 ;;" + root + "\\inc2\\ ";
    // defs.bas is also next to the module, so this shows that the list is searched before the
    // module's own directory. The result keeps the backslash of the list entry and joins the name
    // with '/'.
    EXPECT_EQ(Take(FindInPathList(module.c_str(), "defs.bas", list.c_str())),
              root + "\\inc2/defs.bas");
    EXPECT_EQ(Take(FindInPathList(module.c_str(), "local.bas", list.c_str())),
              root + "/src/local.bas");
    // A directory with the wanted name is not a match.
    EXPECT_EQ(Take(FindInPathList(module.c_str(), "adir.bas", list.c_str())), "<null>");
    EXPECT_EQ(Take(FindInPathList(module.c_str(), "none.bas", list.c_str())), "<null>");
    std::string absolute = root + "/src/defs.bas";
    EXPECT_EQ(Take(FindInPathList(nullptr, absolute.c_str(), nullptr)), absolute);
}

TEST_F(TempTree, ChangeDirectoryKeepsTheRoot) {
    // The working directory is shared by the whole process and the scratch tree goes away after
    // the test, so the starting point is saved here and restored at the end.
    OwnedStr start(GetCurrentDir());
    Dir("sub");
    EXPECT_TRUE(ChangeDirectory((root + "\\sub\\").c_str()));
    EXPECT_EQ(Take(GetCurrentDir()), root + "/sub");
    EXPECT_EQ(Take(MakeAbsolutePath("m.bas")), root + "/sub/m.bas");
    // The trailing separator was dropped from the path above, but here it is the whole path and
    // has to stay.
    EXPECT_TRUE(ChangeDirectory("/"));
    EXPECT_EQ(Take(GetCurrentDir()), "/");
    EXPECT_FALSE(ChangeDirectory((root + "/none").c_str()));
    EXPECT_FALSE(ChangeDirectory(""));
    ASSERT_TRUE(ChangeDirectory(start.get()));
}

TEST(Host, ProgramPathIsThisTest) {
    OwnedStr path(ProgramPath());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(IsAbsolutePath(path.get()));
    // Depends on the name of the test executable, so renaming the build target means changing this
    // too.
    EXPECT_STREQ(FileNameOf(path.get()), "util_tests");
}

// ---- EnvBlock ----

TEST(EnvBlock, EditsACopyOfTheEnvironment) {
    // Set before the block is built and removed right after, so the value found below can only
    // come from the block's own copy.
    setenv("VD_ENV_TEST", "one", 1);
    EnvBlock env;
    unsetenv("VD_ENV_TEST");
    EXPECT_STREQ(env.Get("VD_ENV_TEST"), "one");
    EXPECT_EQ(env.Get("VD_ENV"), nullptr);       // a prefix is not a name
    EXPECT_EQ(env.Get("vd_env_test"), nullptr);  // names keep their case
    int index = -1;
    ASSERT_NE(env.Find("VD_ENV_TEST", index), nullptr);
    // The flag chooses between the whole "NAME=value" entry and just its value. Count() is one
    // past the last index and gives null.
    EXPECT_STREQ(env.At(index, false), "VD_ENV_TEST=one");
    EXPECT_STREQ(env.At(index, true), "one");
    EXPECT_EQ(env.At(env.Count(), false), nullptr);

    // Add refuses a name that exists and Set one that does not, so neither does the other's work
    // unnoticed. A null value is stored as an empty one.
    EXPECT_FALSE(env.Add("VD_ENV_TEST", "two"));
    EXPECT_FALSE(env.Add("", "x"));
    EXPECT_TRUE(env.Add("VD_ENV_NEW", nullptr));
    EXPECT_STREQ(env.Get("VD_ENV_NEW"), "");
    EXPECT_TRUE(env.Set("VD_ENV_TEST", "two"));
    EXPECT_FALSE(env.Set("VD_ENV_ABSENT", "x"));
    EXPECT_STREQ(env.Get("VD_ENV_TEST"), "two");
}

TEST(EnvBlock, MakeBlockIsTheEnvironmentOfAChild) {
    EnvBlock env;
    ASSERT_TRUE(env.Add("VD_CHILD_VALUE", "from the block"));
    char** block = env.MakeBlock();
    vdtest::RunOptions options;
    // The optional list has to exist before entries can be added to it.
    options.wholeEnvironment.emplace();
    for (char** entry = block; *entry; ++entry) options.wholeEnvironment->push_back(*entry);
    // A single free releases the block, so the entries are read out before it.
    std::free(block);
    // printenv writes the value with a newline and exits with 0 when the variable is set, which
    // shows that the entry reached the child.
    vdtest::RunResult run = vdtest::RunProgram({"printenv", "VD_CHILD_VALUE"}, options);
    EXPECT_EQ(run.out, "from the block\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
