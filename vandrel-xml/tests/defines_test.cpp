// The macro scanner: which macro bodies become Define elements, and how the elements
// are placed in the declaration file.
#include "vandrel-xml/defines.h"
#include "testing/support/files.h"

#include <gtest/gtest.h>

namespace {

// One macro body and the element it should give. A null type means NotLiteral, and value is then
// null too and must not be read.
struct BodyCase {
    const char* body;
    const char* type;  // null: no element
    const char* value;
};

// Integers come out in decimal whatever their base: 017 gives 15, 0x10u gives 16. A float keeps
// its digits and loses its suffix, so 1.5e-3f gives 1.5e-3. A character gives its code, so '\x41'
// gives 65. In strings, escapes are decoded first; then a quote, a backslash or a control
// character is written as \@ and two hex digits (a tab is \@09), while markup characters become
// XML entities. An empty body counts as 1, and blanks around a body are dropped.
const BodyCase kBodies[] = {
    {"", "N", "1"},
    {"100", "N", "100"},
    {"-5", "N", "-5"},
    {"+7", "N", "+7"},
    {"0x1F", "N", "31"},
    {"0X1F", "N", "31"},
    {"0xffffffff", "N", "4294967295"},
    {"0x100000000", "N", "4294967296"},
    {"-0x10", "N", "-16"},
    {"017", "N", "15"},
    {"0", "N", "0"},
    {"100UL", "N", "100"},
    {"0x10u", "N", "16"},
    {"3.14", "F", "3.14"},
    {"-.5", "F", "-.5"},
    {"1.5e-3f", "F", "1.5e-3"},
    {"2E10", "F", "2E10"},
    {"'A'", "C", "65"},
    {"'\\n'", "C", "10"},
    {"'\\x41'", "C", "65"},
    {"'\\101'", "C", "65"},
    {"'\\''", "C", "39"},
    {"\"a<b\"", "S", "a&lt;b"},
    {"\"q\\\"b\"", "S", "q\\@22b"},
    {"\"&'>\\\\\"", "S", "&amp;&apos;&gt;\\@5c"},
    {"\"tab\\there\\0\"", "S", "tab\\@09here\\@00"},
    {"\"\\o101\\x7e\"", "S", "A~"},
    {"\"\"", "S", ""},
    {"  42  ", "N", "42"},
    // Not one single literal.
    {"1+2", nullptr, nullptr},
    {"10-1", nullptr, nullptr},
    {"1 2", nullptr, nullptr},
    {"\"a\" \"b\"", nullptr, nullptr},
    {"(5)", nullptr, nullptr},
    {"LIMIT", nullptr, nullptr},
    {"0x", nullptr, nullptr},
    {"0xZZ", nullptr, nullptr},
    {"08", nullptr, nullptr},
    {"1e", nullptr, nullptr},
    {".", nullptr, nullptr},
    {"10abc", nullptr, nullptr},
    {"18446744073709551615", "N", "18446744073709551615"},
    {"-0xffffffffffffffff", "N", "-18446744073709551615"},
    {"\"open", nullptr, nullptr},
    {"\"bad \\q escape\"", nullptr, nullptr},
    {"''", nullptr, nullptr},
    {"'AB'", nullptr, nullptr},
    {"'\\x'", nullptr, nullptr},
};

TEST(DefineOf, LiteralBodiesAndTheRest) {
    for (const BodyCase& c : kBodies) {
        const char* type = nullptr;
        std::string value;
        DefineKind kind = DefineOf(c.body, type, value);
        // ASSERT ends the whole test at the first wrong kind, so type and value are compared only
        // when DefineOf says they were set.
        ASSERT_EQ(kind, c.type ? DefineKind::Element : DefineKind::NotLiteral)
            << "body [" << c.body << "]";
        if (c.type) {
            EXPECT_STREQ(type, c.type) << "body [" << c.body << "]";
            EXPECT_EQ(value, c.value) << "body [" << c.body << "]";
        }
    }
}

// A literal that no element can carry is left out, and says why: one rule for every
// integer, whatever its base.
TEST(DefineOf, LiteralsLeftOut) {
    // For a literal left out, DefineOf puts the reason into value in place of the literal's text.
    // These strings are therefore the exact words that AppendDefines later prints after "left
    // out:".
    const std::string range = "number out of range", tooLong = "string longer than 2047 characters";
    // 18446744073709551616 is 2^64, one more than the largest number that kBodies accepts. The
    // sign is kept apart from the limit: -18446744073709551615 passes there. In the string case,
    // 2046 letters and one \n decode to 2047 characters, yet the body is left out, so an escape
    // counts for more than one character.
    const struct {
        std::string body;
        std::string reason;
    } cases[] = {
        {"18446744073709551616", range},    {"-99999999999999999999", range},
        {"0x1ffffffffffffffff", range},     {"0X10000000000000000UL", range},
        {"02000000000000000000000", range}, {'"' + std::string(2046, 'x') + "\\n\"", tooLong},
    };
    for (const auto& c : cases) {
        const char* type = nullptr;
        std::string value;
        EXPECT_EQ(DefineOf(c.body.c_str(), type, value), DefineKind::LeftOut)
            << c.body.substr(0, 30);
        EXPECT_EQ(value, c.reason) << c.body.substr(0, 30);
    }
    const char* type;
    std::string value;
    // Exactly at the limit: 2047 plain letters, the two quotes not counted, still give an element.
    std::string fits = '"' + std::string(2047, 'x') + '"';
    EXPECT_EQ(DefineOf(fits.c_str(), type, value), DefineKind::Element);
    // Not one literal anyway: nothing to warn of.
    EXPECT_EQ(DefineOf("99999999999999999999 + 1", type, value), DefineKind::NotLiteral);
}

// The smallest file that AppendDefines accepts: it needs the closing GCC_XML line, because the
// elements go in just before it.
const char kXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<GCC_XML version=\"0.9.0\" cvs_revision=\"1.145\">\n"
    "  <Namespace id=\"_1\" name=\"::\"/>\n"
    "</GCC_XML>\n";

// The line "#define __vandrel 1" is the marker, and macros above it, such as BUILTIN, are skipped.
// Below it LIMIT, SPACED and FLAG give elements. The later #undef does not take LIMIT back, F has
// parameters, ALIAS names another macro, and "#defineX" is no directive.
const char kDump[] =
    "# 1 \"t.h\"\n"
    "#define __AVR__ 1\n"
    "#define BUILTIN 7\n"
    "#define __vandrel 1\n"
    "# 1 \"t.h\"\n"
    "#define LIMIT 100\n"
    "#  define   SPACED   0x10   \n"
    "#undef LIMIT\n"
    "#define F(x) (x)\n"
    "#define ALIAS LIMIT\n"
    "#define FLAG\n"
    "#defineX 5\n"
    "not a directive\n";

// The whole file is compared, so this also fixes the order of the elements (that of the dump), the
// two-blank indent and the untouched lines around them.
TEST(AppendDefines, WritesElementsBeforeTheClosingLine) {
    vdtest::ScratchDir dir;
    std::string xml = dir / "decl.xml", dump = dir / "dump.tmp";
    vdtest::WriteText(xml, kXml);
    vdtest::WriteText(dump, kDump);
    ASSERT_EQ(AppendDefines(xml.c_str(), dump.c_str()), 0);
    EXPECT_EQ(vdtest::ReadText(xml),
              "<?xml version=\"1.0\"?>\n"
              "<GCC_XML version=\"0.9.0\" cvs_revision=\"1.145\">\n"
              "  <Namespace id=\"_1\" name=\"::\"/>\n"
              "  <Define name=\"LIMIT\" type=\"N\" value=\"100\"/>\n"
              "  <Define name=\"SPACED\" type=\"N\" value=\"16\"/>\n"
              "  <Define name=\"FLAG\" type=\"N\" value=\"1\"/>\n"
              "</GCC_XML>\n");
}

TEST(AppendDefines, WarnsOfEachMacroLeftOut) {
    vdtest::ScratchDir dir;
    std::string xml = dir / "decl.xml", dump = dir / "dump.tmp";
    vdtest::WriteText(xml, kXml);
    vdtest::WriteText(dump,
                      "#define OLD 99999999999999999999\n#define __vandrel 1\n"
                      "#define HUGE 99999999999999999999\n#define MASK 0x1ffffffffffffffff\n"
                      "#define TEXT \"" +
                          std::string(3000, 'y') +
                          "\"\n#define SUM HUGE + 1\n"
                          "#define KEPT 5\n");
    // Capturing must start before the call, since the warnings go straight to standard error. They
    // do not fail the run: AppendDefines still returns 0.
    testing::internal::CaptureStderr();
    ASSERT_EQ(AppendDefines(xml.c_str(), dump.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: macro HUGE left out: number out of range\n"
              "Warning: macro MASK left out: number out of range\n"
              "Warning: macro TEXT left out: string longer than 2047 characters\n");
    EXPECT_NE(
        vdtest::ReadText(xml).find("<Define name=\"KEPT\" type=\"N\" value=\"5\"/>\n</GCC_XML>"),
        std::string::npos);
}

// A dump without a marker is no error: the call returns 0 and adds nothing, so the XML file stays
// byte for byte the same.
TEST(AppendDefines, NothingBeforeTheMarker) {
    vdtest::ScratchDir dir;
    std::string xml = dir / "decl.xml", dump = dir / "dump.tmp";
    vdtest::WriteText(xml, kXml);
    // "__vandrel" without white space after it is no marker.
    vdtest::WriteText(dump, "#define __vandrel\n#define LIMIT 100\n");
    ASSERT_EQ(AppendDefines(xml.c_str(), dump.c_str()), 0);
    EXPECT_EQ(vdtest::ReadText(xml), kXml);
}

// Each failure returns 1, and the two that start with an XML file must leave its text as it was.
// The steps build on each other: the dump exists from the start, while the XML file is first
// absent, then without its closing line, then whole.
TEST(AppendDefines, Failures) {
    vdtest::ScratchDir dir;
    std::string xml = dir / "decl.xml", dump = dir / "dump.tmp";
    vdtest::WriteText(dump, kDump);
    EXPECT_EQ(AppendDefines(xml.c_str(), dump.c_str()), 1);  // no XML file
    vdtest::WriteText(xml, "<GCC_XML>\n");
    EXPECT_EQ(AppendDefines(xml.c_str(), dump.c_str()), 1);  // no closing line
    EXPECT_EQ(vdtest::ReadText(xml), "<GCC_XML>\n");
    vdtest::WriteText(xml, kXml);
    EXPECT_EQ(AppendDefines(xml.c_str(), (dir / "none").c_str()), 1);  // no dump
    EXPECT_EQ(vdtest::ReadText(xml), kXml);
}

}  // namespace
