// Parenthesized lists of constant expressions read outside the grammar.
#include <gtest/gtest.h>

#include "compiler/core/symbol.h"
#include "compiler/front/constlist.h"
#include "compiler/front/tests/front_fixture.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Checks two readers of parenthesized constant lists, one that takes its text from a string and
// one that reads on from a parser and its source reader. The table drives the first: each row
// gives a text, whether a list comes back, its elements and the messages filed. The second is
// tried on a list that closes and on one that does not. A list that comes back belongs to the
// test, which deletes it.
struct ListCase {
    const char* text;
    bool listed;                  // a list comes back
    std::vector<int32_t> values;  // its elements
    std::string messages;
};

// Only the list that opens and never closes files a message; empty parentheses, a missing opening
// parenthesis and an empty text give no list in silence.
const ListCase Cases[] = {
    {"(1, 2+3, &H10)", true, {1, 5, 16}, ""},
    {"  ( 7 )", true, {7}, ""},
    {"(1, 2", false, {}, "1: syntax error, unexpected character in index list for \"table\"\n"},
    {"()", false, {}, ""},
    {"1, 2", false, {}, ""},
    {"", false, {}, ""},
};

class InitializerListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(InitializerListTest, Reads) {
    const ListCase& c = GetParam();
    FrontFixture front("");
    Symbol owner("table", true);
    ExprList* list = ParseInitializerList(&front.compiler, front.module, &owner, c.text);
    ASSERT_EQ(list != nullptr, c.listed);
    if (list) {
        // The counts must agree before the loop, which indexes the list by the expected values.
        ASSERT_EQ(list->Count(), static_cast<int32_t>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); i++) {
            auto* term = static_cast<ExprTerm*>(list->GetExpr(static_cast<int32_t>(i)));
            EXPECT_EQ(term->Word(), static_cast<uint32_t>(c.values[i]));
        }
    }
    delete list;
    EXPECT_EQ(front.MessageList(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Front, InitializerListTest, ::testing::ValuesIn(Cases));

// The reader's own list keeps its elements and speaks of parameters.
TEST(ConstExprList, ParameterWording) {
    FrontFixture front("(4, x)\n");
    Symbol owner("Max", true);
    bool ok = false;
    ExprList* list = ParseConstExprList(&owner, &front.parser, &front.reader, ok, true);
    EXPECT_TRUE(ok);
    ASSERT_NE(list, nullptr);
    // The x is no constant, so the list ends with the 4 alone, yet ok is true.
    EXPECT_EQ(list->Count(), 1);
    delete list;
    FrontFixture open("(4\n");
    list = ParseConstExprList(&owner, &open.parser, &open.reader, ok, true);
    // ok was still true from the first list, so false here shows that this call cleared it.
    EXPECT_FALSE(ok);
    delete list;
    EXPECT_EQ(open.MessageList(),
              "1: syntax error, unexpected character in parameter list for \"Max\"\n");
}

}  // namespace
