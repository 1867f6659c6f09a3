// The generator: a seed gives one program whatever runs before it, and a group left out
// leaves no trace in the text, so that a campaign narrowed to groups tests only those.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "testing/difftest/program.h"

namespace {

difftest::Groups Parsed(const std::string& text) {
    difftest::Groups groups;
    std::string bad;
    EXPECT_TRUE(difftest::Groups::Parse(text, groups, bad)) << bad;
    return groups;
}

TEST(DifftestProgram, OneSeedOneProgram) {
    const difftest::Groups all = difftest::Groups::All();
    const std::string first = difftest::Render(difftest::Generate(7, all, 12));
    difftest::Render(difftest::Generate(8, all, 12));
    EXPECT_EQ(first, difftest::Render(difftest::Generate(7, all, 12)));
    EXPECT_NE(first, difftest::Render(difftest::Generate(8, all, 12)));
}

// Each row: the groups, and what none of the programs may hold.
TEST(DifftestProgram, GroupsLeftOutAreNotUsed) {
    const struct {
        const char* groups;
        const char* never;
    } cases[] = {
        {"all,-single", R"(\bSingle\b|CSng)"},
        {"all,-string", R"(\bString\b| & )"},
        {"all,-calls,-arrays", R"(Function F\d|Sub S\d|\bar[A-Z]\()"},
        {"all,-select,-flow", R"(Select Case|For n|Do While|If )"},
        {"integer,arith", R"(\bLong\b|\bByte\b|\bMod\b|\bAnd\b|\bC(Byte|Int|uInt|Lng|uLng|Sng)\()"},
        {"all,-subbyte", R"(\bBit\b|\bNibble\b|\bAlias\b)"},
        {"subbyte", R"(\bSingle\b|\bString\b|Function F\d|Select Case)"},
    };
    for (const auto& c : cases) {
        const difftest::Groups groups = Parsed(c.groups);
        for (uint64_t seed = 1; seed <= 20; seed++) {
            const std::string text = difftest::Render(difftest::Generate(seed, groups, 12));
            EXPECT_FALSE(std::regex_search(text, std::regex(c.never))) << c.groups << ", seed " << seed << ":\n" << text;
        }
    }
}

// Sub-byte items come after the others, drawn apart: a seed's other items stay what they
// were without the group, so the seeds a test suite pins keep their programs.
TEST(DifftestProgram, SubByteItemsLeaveTheOthersAlone) {
    const difftest::Groups all = difftest::Groups::All(), without = Parsed("all,-subbyte");
    bool seen = false, structures = false;
    for (uint64_t seed = 1; seed <= 20; seed++) {
        const std::vector<std::string> with = difftest::ModelLines(difftest::Generate(seed, all, 12));
        const std::vector<std::string> before = difftest::ModelLines(difftest::Generate(seed, without, 12));
        ASSERT_EQ(before.size() + 2 * 3, with.size()) << seed;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), with.begin())) << seed;
        const std::string text = difftest::Render(difftest::Generate(seed, all, 12));
        seen = seen || std::regex_search(text, std::regex(R"(As (Bit|Nibble) Alias)"));
        structures = structures || std::regex_search(text, std::regex(R"(ByRef p As SBT\d+)"));
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(structures);  // sub-byte members of a structure passed by reference
}

TEST(DifftestProgram, UnknownGroupIsRefused) {
    difftest::Groups groups;
    std::string bad;
    EXPECT_FALSE(difftest::Groups::Parse("all,-sngle", groups, bad));
    EXPECT_EQ("sngle", bad);
    EXPECT_FALSE(difftest::Groups::Parse("all,,-single", groups, bad));  // an empty name is a slip
    EXPECT_EQ("", bad);
    EXPECT_FALSE(difftest::Groups::Parse("arith,logic", groups, bad));  // no value type
    EXPECT_TRUE(difftest::Groups::Parse("subbyte", groups, bad));  // items of their own
}

}  // namespace
