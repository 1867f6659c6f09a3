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

// Whether an untyped expression or a literal stands where no operand beside it gives it
// a type: alone, or beside another of its kind. The compiler then types it as a Long,
// not as the model does (seeds 7900069, 7900138, 7900265 once held such items).
bool ConstantAlone(const difftest::Expr& e, bool top) {
    auto constant = [](const difftest::Expr& x) {
        return x.kind == difftest::Expr::Literal || x.kind == difftest::Expr::Untyped;
    };
    if (top && constant(e)) return true;
    if (e.kind == difftest::Expr::Untyped) return false;  // whole inside, typed as a whole
    if (e.kind == difftest::Expr::Binary && constant(*e.args[0]) && constant(*e.args[1])) return true;
    return std::any_of(e.args.begin(), e.args.end(), [](const auto& arg) { return ConstantAlone(*arg, false); });
}

TEST(DifftestProgram, UntypedConstantsStandBesideAnOperand) {
    const difftest::Groups all = difftest::Groups::All();
    for (uint64_t seed : {7900069ull, 7900138ull, 7900265ull, 1ull, 2ull, 3ull, 4ull, 5ull}) {
        difftest::Program program = difftest::Generate(seed, all, 16);
        for (const difftest::Item& item : program.items) {
            if (item.form == difftest::Form::SubByte || item.expr->untyped) continue;  // no typed expression
            EXPECT_FALSE(ConstantAlone(*item.expr, true)) << "seed " << seed << " item " << item.id;
            // nor does the reducer leave one so
            for (const difftest::Item& smaller : difftest::Shrink(item, program))
                EXPECT_FALSE(ConstantAlone(*smaller.expr, true)) << "seed " << seed << " item " << item.id;
        }
    }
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
