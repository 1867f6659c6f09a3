// Symbol tables: name order, case folding, overloads, qualified names, growth, removal.
#include <gtest/gtest.h>

#include <string>

#include "compiler/core/tests/model_fixture.h"

namespace {

TEST(SymCompare, FoldingAndEmptyTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool fold;
        int32_t length;
        int sign;
    } cases[] = {
        {"abc", "ABD", true, -1, -1}, {"", "x", true, -1, -1},   {"x", "", true, -1, 1},
        {"", "", false, -1, 0},       {"Count", "COUNT", true, -1, 0},
        {"Count", "COUNT", false, -1, 1}, {"abcd", "abcz", false, 3, 0},
        {"abcX", "ABC", true, -1, 1}, {"x", "y", true, 0, 1},
    };
    for (const Case& c : cases) {
        int r = SymCompare(c.a, c.b, c.fold, c.length);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(SymTab, NameOrderInsertionOrderAndGrowth) {
    SymTab table(nullptr, SymTabLocal);
    const char* names[] = {"delta", "Alpha", "charlie", "bravo"};
    for (const char* n : names) ASSERT_TRUE(table.Add(new Symbol(n, true)));
    std::string byName, byChain;
    for (Symbol* s = table.First(false); s; s = table.Next()) byName += std::string(s->Name()) + " ";
    for (Symbol* s = table.Head(); s; s = s->NextInTable()) byChain += std::string(s->Name()) + " ";
    EXPECT_EQ(byName, "Alpha bravo charlie delta ");
    EXPECT_EQ(byChain, "delta Alpha charlie bravo ");
    EXPECT_EQ(table.Lookup("ALPHA"), table.Get(0));
    EXPECT_EQ(table.Head()->Visibility(), VisLocal);
    EXPECT_EQ(table.Head()->Table(), &table);

    SymTab big(nullptr, SymTabGlobal);
    for (int i = 0; i < 25; i++) big.Add(new Symbol(("n" + std::to_string(i)).c_str(), true));
    EXPECT_EQ(big.Capacity(), 25);
    big.Add(new Symbol("last", true));
    EXPECT_EQ(big.Capacity(), 50);
    EXPECT_EQ(big.Count(), 26);
    for (int i = 0; i < 25; i++) EXPECT_TRUE(big.Lookup(("N" + std::to_string(i)).c_str()));
}

TEST(SymTab, CaseSensitiveNamesGoToTheChainedTable) {
    SymTab table(nullptr, SymTabLocal);
    ASSERT_TRUE(table.Add(new Symbol("COUNT", true)));
    auto* folded = new Symbol("Count", true);
    EXPECT_FALSE(table.Add(folded));
    delete folded;
    auto* exact = new Symbol("Count", 2, SymCaseSensitive);
    EXPECT_TRUE(table.Add(exact));
    ASSERT_NE(table.Chained(), nullptr);
    EXPECT_EQ(table.Chained()->Lookup("Count"), exact);
    EXPECT_EQ(table.Lookup("count")->Name(), std::string("COUNT"));
    auto* duplicate = new Symbol("count", true);
    EXPECT_THROW(table.AddOrThrow(duplicate), SymException);
    delete duplicate;
}

// A removed case-sensitive symbol no longer refuses its folded name.
TEST(SymTab, RemoveForgetsCaseSensitiveEntries) {
    SymTab table(nullptr, SymTabLocal);
    auto* exact = new Symbol("Count", 2, SymCaseSensitive);
    ASSERT_TRUE(table.InsertAt(exact, 0, true));
    auto* other = new Symbol("COUNT", true);
    EXPECT_FALSE(table.Add(other));
    EXPECT_TRUE(table.Remove("Count"));
    EXPECT_EQ(table.Head(), nullptr);
    EXPECT_TRUE(table.Add(other));
    EXPECT_FALSE(table.Remove("missing"));
}

TEST(SymTab, OverloadOrdinals) {
    SymTab table(nullptr, SymTabGlobal);
    auto* first = new Symbol("Run", true);
    auto* second = new Symbol("Run", true);
    auto* third = new Symbol("RUN", true);
    table.Add(first);
    table.AddOverloadEntry(second);
    table.AddOverloadEntry(third);
    table.AddOverloadEntry(second);
    EXPECT_EQ(first->OverloadOrdinal(), 1);
    EXPECT_EQ(second->OverloadOrdinal(), 2);
    EXPECT_EQ(third->OverloadOrdinal(), 3);
    EXPECT_EQ(table.Lookup("run", 0), first);
    EXPECT_EQ(table.Lookup("run", 1), first);
    EXPECT_EQ(table.Lookup("run", 2), second);
    EXPECT_EQ(table.LookupNth("run", 2), third);
    EXPECT_EQ(table.LookupNth("run", 3), nullptr);
    second->SetSkipInOrdinalLookup(true);
    EXPECT_EQ(table.Lookup("run", 2), nullptr);
    EXPECT_EQ(table.Count(), 1);
}

TEST(SymTab, AddAtListPositionMovesTheInsertionOrder) {
    SymTab table(nullptr, SymTabLocal);
    table.Add(new Symbol("a", true));
    table.Add(new Symbol("c", true));
    ASSERT_TRUE(table.AddAtListPosition(new Symbol("b", true), 1));
    std::string chain;
    for (Symbol* s = table.Head(); s; s = s->NextInTable()) chain += s->Name();
    EXPECT_EQ(chain, "abc");
    auto* far = new Symbol("z", true);
    EXPECT_FALSE(table.AddAtListPosition(far, 9));
    delete far;
}

TEST(AltSymTab, IndexesWithoutOwning) {
    SymTab owner(nullptr, SymTabLocal);
    auto* x = new Symbol("x", true);
    owner.Add(x);
    {
        AltSymTab index(nullptr, SymTabLocal);
        index.Add(x);
        auto* exact = new Symbol("Y", 0, SymCaseSensitive);
        owner.Add(exact);
        index.Add(exact);
        EXPECT_EQ(index.Lookup("X"), x);
        EXPECT_EQ(index.Head(), nullptr);
        EXPECT_EQ(index.First(true), nullptr);
        EXPECT_EQ(x->Table(), &owner);
    }
    EXPECT_STREQ(owner.Lookup("x")->Name(), "x");
}

TEST(QualName, SplitsPrefixAndComponents) {
    QualName q("Outer::Main.rec.field");
    EXPECT_STREQ(q.Prefix(), "Outer");
    EXPECT_EQ(q.Count(), 3);
    EXPECT_STREQ(q.First(), "Main");
    EXPECT_STREQ(q.Last(), "field");
    EXPECT_STREQ(q.Part(7), "");
    q.DropLast(2);
    EXPECT_STREQ(q.Last(), "Main");
}

class QualifiedLookup : public ::testing::Test {
protected:
    Compiler compiler{"/opt/vandrel/vandrel"};
    Module* main = compiler.NewModule("Main", "main.bas");
};

TEST_F(QualifiedLookup, QualifierMustNameTheScope) {
    auto* x = new Symbol("x", 2, main, 0);
    main->GetSymTab()->Add(x);
    SymTab* table = main->GetSymTab();
    EXPECT_EQ(table->LookupQualified("Main.x", 1), x);
    EXPECT_EQ(table->LookupQualified("main.X", 1), x);
    EXPECT_EQ(table->LookupQualified("Other.x", 1), nullptr);
    EXPECT_EQ(table->LookupQualified("::x", 0), x);
    EXPECT_EQ(table->LookupQualified("", 1), nullptr);
}

// A name already reported stands as a placeholder of type Undefined.
TEST_F(QualifiedLookup, ShortenedNameFindsOnlyPlaceholders) {
    auto* rec = new Symbol("rec", 2, main, 0);
    main->GetSymTab()->Add(rec);
    EXPECT_EQ(main->GetSymTab()->LookupQualified("Main.rec.field", 1), nullptr);
    Block inner(main, nullptr, "Proc");
    Symbol* placeholder = inner.DeclarePlaceholder("undef");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(main->GetSymTab()->LookupQualified("Main.undef.member", 1), placeholder);
    EXPECT_EQ(inner.DeclarePlaceholder("UNDEF"), nullptr);
}

TEST(SymList, MergeAndNames) {
    Symbol a("alpha", false), b("Beta", false);
    SymList one, two;
    one.Add(&a);
    two.Add(&a);
    two.Add(&b);
    one.Merge(&two, true);
    EXPECT_EQ(one.Count(), 2);
    EXPECT_TRUE(one.ContainsName("BETA", true));
    EXPECT_FALSE(one.ContainsName("BETA", false));
    one.Sort();
    EXPECT_EQ(one.At(0), &a);
}

}  // namespace
