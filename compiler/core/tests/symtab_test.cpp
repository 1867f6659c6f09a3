// Symbol tables: name order, case folding, overloads, qualified names, growth, removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/core/tests/model_fixture.h"

namespace {

// A length of -1 compares whole texts, while 3 stops after three characters, so "abcd" and "abcz"
// come out equal. A length of 0 does not mean equal: the last row expects a positive result for
// "x" against "y".
TEST(SymCompare, FoldingAndEmptyTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool fold;
        int32_t length;
        int sign;
    } cases[] = {
        {"abc", "ABD", true, -1, -1},    {"", "x", true, -1, -1},
        {"x", "", true, -1, 1},          {"", "", false, -1, 0},
        {"Count", "COUNT", true, -1, 0}, {"Count", "COUNT", false, -1, 1},
        {"abcd", "abcz", false, 3, 0},   {"abcX", "ABC", true, -1, 1},
        {"x", "y", true, 0, 1},
    };
    for (const Case& c : cases) {
        // Just the sign of the result is part of the contract, so it is reduced to -1, 0 or 1
        // before the comparison; a result of -5 becomes 0 - 1 = -1.
        int r = SymCompare(c.a, c.b, c.fold, c.length);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// A table keeps two orders at once: First and Next walk by folded name, while Head and NextInTable
// follow the order of entry. Get counts positions in the name order, so "Alpha", entered second,
// is at position 0.
TEST(SymTab, NameOrderAndInsertionOrder) {
    SymTab table(nullptr, SymTabLocal);
    const char* names[] = {"delta", "Alpha", "charlie", "bravo"};
    for (const char* n : names) ASSERT_TRUE(table.Add(new Symbol(n, true)));
    std::string byName, byChain;
    for (Symbol* s = table.First(false); s; s = table.Next())
        byName += std::string(s->Name()) + " ";
    for (Symbol* s = table.Head(); s; s = s->NextInTable()) byChain += std::string(s->Name()) + " ";
    EXPECT_EQ(byName, "Alpha bravo charlie delta ");
    EXPECT_EQ(byChain, "delta Alpha charlie bravo ");
    EXPECT_EQ(table.Lookup("ALPHA"), table.Get(0));
    EXPECT_EQ(table.Head()->Visibility(), VisLocal);
    EXPECT_EQ(table.Head()->Table(), &table);
}

// Thousands of names entered in a scrambled order, some removed again: the name order,
// the positions, the insertion order and every lookup stay right.
TEST(SymTab, ManyNamesKeepBothOrders) {
    SymTab table(nullptr, SymTabGlobal);
    const int n = 5000;
    std::vector<std::string> inserted;
    for (int i = 0; i < n; i++) {
        // 7919 shares no factor with 5000, so the products run through every remainder exactly
        // once. The first values of k are 0, 2919 and 838.
        const int k = (i * 7919) % n;  // every number once, scrambled
        // Odd numbers get the lower-case stem and even ones the upper-case stem, so the later
        // sorting and lookups must fold case to come out right.
        inserted.push_back((k % 2 ? "name" : "NAME") + std::to_string(k));
        ASSERT_TRUE(table.Add(new Symbol(inserted.back().c_str(), true)));
    }
    // The spelling "Name" was not used for any entry, so each removal depends on folding. It takes
    // out the 1667 multiples of three and leaves 3333 names.
    for (int k = 0; k < n; k += 3) ASSERT_TRUE(table.Remove(("Name" + std::to_string(k)).c_str()));
    std::vector<std::string> kept;
    // The expected list is filtered from the insertion list, not rebuilt, so it also fixes the
    // order the chain must have after removals from its middle.
    for (const std::string& name : inserted)
        if (std::stoi(name.substr(4)) % 3) kept.push_back(name);
    ASSERT_EQ(table.Count(), static_cast<int32_t>(kept.size()));

    std::vector<std::string> chain;
    for (Symbol* s = table.Head(); s; s = s->NextInTable()) chain.push_back(s->Name());
    EXPECT_EQ(chain, kept);

    std::vector<std::string> byName = kept;
    // The kept names differ in their numbers, so no two are equal when folded and an unstable sort
    // still gives one definite order.
    std::sort(byName.begin(), byName.end(), [](const std::string& a, const std::string& b) {
        return SymCompare(a.c_str(), b.c_str(), true) < 0;
    });
    std::vector<std::string> walked;
    for (Symbol* s = table.First(false); s; s = table.Next()) walked.push_back(s->Name());
    EXPECT_EQ(walked, byName);
    for (size_t i = 0; i < byName.size(); i += 97)
        EXPECT_EQ(table.Get(static_cast<int32_t>(i))->Name(), byName[i]);
    for (int k = 0; k < n; k++) {
        Symbol* found = table.Lookup(("nAmE" + std::to_string(k)).c_str());
        EXPECT_EQ(found != nullptr, k % 3 != 0) << k;
    }
    // 1 is no multiple of three, so "name1" is still in the table and the new symbol is refused. A
    // refused symbol stays with the caller, who must delete it.
    auto* again = new Symbol("name1", true);
    EXPECT_FALSE(table.Add(again));
    delete again;
}

// Adds, entries of equal names, removals, positional reads and a walk in name order, mixed
// at random: after every step the table agrees with a plain model, a list in insertion
// order sorted stably by name (folded, then exact bytes), whose first entry of each run of
// folded-equal names is the one a lookup finds.
TEST(SymTab, MixedChangesAndReadsAgreeWithAModel) {
    const char* stems[] = {"a", "A", "ab", "aB", "b", "x1", "X1", "x10", "x2", ""};
    // The exact comparison decides just between names that fold alike: "A5" and "a5" give 0 when
    // folded, then 'A' sorts before 'a'.
    auto before = [](const Symbol* a, const Symbol* b) {
        int c = SymCompare(a->Name(), b->Name(), true);
        return (c ? c : SymCompare(a->Name(), b->Name(), false)) < 0;
    };
    SymTab table(nullptr, SymTabLocal);
    std::vector<Symbol*> model;  // insertion order
    // The fixed seed makes each run take the same steps, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 3000; step++) {
        // Of the ten actions, 0 and 1 insert with InsertAt, 2 to 4 use Add, 5 and 6 remove, and 7
        // to 9 compare the table with the model; 9 also walks it.
        const unsigned action = next(10);
        const std::string name = std::string(stems[next(9)]) + std::to_string(next(40));
        if (action < 5) {
            // InsertAt takes a name already present; Add refuses it.
            auto* symbol = new Symbol(name.c_str(), true);
            // This has to be asked before the symbol goes in, since afterwards the lookup would
            // find the new symbol itself.
            const bool present = table.Lookup(name.c_str()) != nullptr;
            const bool entered = action < 2 ? table.InsertAt(symbol, true) : table.Add(symbol);
            ASSERT_EQ(entered, action < 2 || !present) << name;
            if (entered)
                model.push_back(symbol);
            else
                delete symbol;
        } else if (action < 7) {
            // With several entries of one folded name, the lookup tells which of them Remove is
            // expected to take. The model drops that same entry, so a removal of another one shows
            // up in the next comparison.
            Symbol* found = table.Lookup(name.c_str());
            auto it = std::find(model.begin(), model.end(), found);
            ASSERT_EQ(found != nullptr, it != model.end()) << name;
            if (found) {
                model.erase(it);
                ASSERT_TRUE(table.Remove(name.c_str()));
            }
        } else {
            std::vector<Symbol*> sorted = model;
            // Entries spelled exactly alike must keep their order of entry, which a plain sort
            // would not promise.
            std::stable_sort(sorted.begin(), sorted.end(), before);
            ASSERT_EQ(table.Count(), static_cast<int32_t>(sorted.size()));
            if (action == 9) {
                // The walk in name order, from the first entry to the last.
                std::vector<Symbol*> walked;
                for (Symbol* s = table.First(false); s; s = table.Next()) walked.push_back(s);
                ASSERT_EQ(walked, sorted);
            }
            // The stride changes between 1 and 5 at random, so positional reads jump ahead by
            // uneven distances.
            for (size_t i = 0; i < sorted.size(); i += 1 + next(5))
                ASSERT_EQ(table.Get(static_cast<int32_t>(i)), sorted[i]) << i;
            for (size_t i = 0; i < sorted.size(); i++) {
                // For entries "A5" and "a5", a lookup of either spelling has to give "A5", the
                // head of the run; the second entry is therefore not looked up for itself.
                const bool heads =
                    i == 0 || SymCompare(sorted[i - 1]->Name(), sorted[i]->Name(), true) != 0;
                if (heads) {
                    ASSERT_EQ(table.Lookup(sorted[i]->Name()), sorted[i]) << i;
                }
            }
        }
    }
    // The chain is checked once at the end, because a link damaged at any earlier step would still
    // show here.
    std::vector<Symbol*> chain;
    for (Symbol* s = table.Head(); s; s = s->NextInTable()) chain.push_back(s);
    EXPECT_EQ(chain, model);
}

// A case-sensitive symbol whose folded name is taken is still accepted, but it goes into a second
// table reached through Chained. The outer table goes on answering with the entry it had.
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
    // AddOrThrow reports a refusal by exception and does not take the symbol, so the test deletes
    // it afterwards.
    EXPECT_THROW(table.AddOrThrow(duplicate), SymException);
    delete duplicate;
}

// A removed case-sensitive symbol no longer refuses its folded name.
TEST(SymTab, RemoveForgetsCaseSensitiveEntries) {
    SymTab table(nullptr, SymTabLocal);
    auto* exact = new Symbol("Count", 2, SymCaseSensitive);
    ASSERT_TRUE(table.InsertAt(exact, true));
    // The same symbol is offered twice: refused while "Count" is present, accepted once it is
    // gone. From then on the table holds it, so there is no delete.
    auto* other = new Symbol("COUNT", true);
    EXPECT_FALSE(table.Add(other));
    EXPECT_TRUE(table.Remove("Count"));
    EXPECT_EQ(table.Head(), nullptr);
    EXPECT_TRUE(table.Add(other));
    EXPECT_FALSE(table.Remove("missing"));
}

// Names that differ in case alone share one folded key: a lookup finds the entry its
// own rule accepts, also after the first of them has left the table. A table of few
// entries walks them and a larger one keeps an index: both answer alike.
TEST(SymTab, NamesDifferingInCaseAlone) {
    for (int fillers : {0, 20}) {
        SymTab table(nullptr, SymTabLocal);
        for (int i = 0; i < fillers; i++)
            ASSERT_TRUE(table.Add(new Symbol(("c" + std::to_string(i)).c_str(), true)));
        auto* exact = new Symbol("Count", 2, SymCaseSensitive);
        ASSERT_TRUE(table.InsertAt(exact, true));
        auto* folded = new Symbol("count", true);
        ASSERT_TRUE(table.InsertAt(folded, true));
        auto* upper = new Symbol("COUNT", 2, SymCaseSensitive);
        ASSERT_TRUE(table.InsertAt(upper, true));
        // Names alike to the byte: the one entered first answers.
        auto* again = new Symbol("count", true);
        ASSERT_TRUE(table.InsertAt(again, true));
        struct Case {
            const char* text;
            Symbol* found;
        } cases[] = {{"COUNT", upper}, {"Count", exact}, {"count", folded}, {"cOUNT", folded}};
        // A case-sensitive entry answers just its exact spelling. "cOUNT" matches neither "COUNT"
        // nor "Count" to the byte, so the first folding entry answers.
        for (const Case& c : cases) EXPECT_EQ(table.Lookup(c.text), c.found) << c.text;
        EXPECT_TRUE(table.Remove("COUNT"));
        // With the exact "COUNT" gone, the same text falls through to the folding entry "count".
        EXPECT_EQ(table.Lookup("COUNT"), folded);
        EXPECT_EQ(table.Lookup("Count"), exact);
        EXPECT_TRUE(table.Remove("Count"));
        EXPECT_EQ(table.Lookup("Count"), folded);
        // This second removal of "COUNT" takes the folding entry, because Remove picks by the same
        // rule as Lookup. That uncovers the later entry of the same spelling.
        EXPECT_TRUE(table.Remove("COUNT"));
        EXPECT_EQ(table.Lookup("count"), again) << fillers;
        EXPECT_TRUE(table.Remove("count"));
        EXPECT_EQ(table.Lookup("count"), nullptr);
        EXPECT_EQ(table.Count(), fillers);
    }
}

// A table made case-sensitive after its entries were entered finds them by exact names.
TEST(SymTab, TurningCaseSensitiveKeepsLookups) {
    SymTab table(nullptr, SymTabLocal);
    auto* mixed = new Symbol("Mixed", true);
    ASSERT_TRUE(table.Add(mixed));
    ASSERT_TRUE(table.Add(new Symbol("other", true)));
    table.SetCaseSensitive(true);
    EXPECT_EQ(table.Lookup("Mixed"), mixed);
    EXPECT_EQ(table.Lookup("MIXED"), nullptr);
    auto* upper = new Symbol("MIXED", true);
    // Under the folding rule this name would have been refused as a duplicate of "Mixed".
    EXPECT_TRUE(table.Add(upper));
    EXPECT_EQ(table.Lookup("MIXED"), upper);
    EXPECT_EQ(table.Lookup("Mixed"), mixed);
}

TEST(SymTab, OverloadOrdinals) {
    SymTab table(nullptr, SymTabGlobal);
    auto* first = new Symbol("Run", true);
    auto* second = new Symbol("Run", true);
    auto* third = new Symbol("RUN", true);
    table.Add(first);
    table.AddOverloadEntry(second);
    table.AddOverloadEntry(third);
    // Entering an overload a second time changes nothing: second keeps ordinal 2 and third keeps
    // 3.
    table.AddOverloadEntry(second);
    EXPECT_EQ(first->OverloadOrdinal(), 1);
    EXPECT_EQ(second->OverloadOrdinal(), 2);
    EXPECT_EQ(third->OverloadOrdinal(), 3);
    // Lookup counts overloads from 1 and takes 0 as the first one too, whereas LookupNth counts
    // from 0, so its index 2 is the third overload and 3 is past the end.
    EXPECT_EQ(table.Lookup("run", 0), first);
    EXPECT_EQ(table.Lookup("run", 1), first);
    EXPECT_EQ(table.Lookup("run", 2), second);
    EXPECT_EQ(table.LookupNth("run", 2), third);
    EXPECT_EQ(table.LookupNth("run", 3), nullptr);
    second->SetSkipInOrdinalLookup(true);
    EXPECT_EQ(table.Lookup("run", 2), nullptr);
    // Overloads hang on the first entry of their name and are not counted as entries themselves.
    EXPECT_EQ(table.Count(), 1);
}

TEST(SymTab, AddAtListPositionMovesTheInsertionOrder) {
    SymTab table(nullptr, SymTabLocal);
    table.Add(new Symbol("a", true));
    table.Add(new Symbol("c", true));
    // Position 1 places "b" after the first link of the chain. A position beyond the chain, such
    // as 9, is refused and leaves the symbol with the caller.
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
        // The index lives in an inner scope so that it is destroyed before the owner, whose
        // symbols must survive that.
        AltSymTab index(nullptr, SymTabLocal);
        index.Add(x);
        auto* exact = new Symbol("Y", 0, SymCaseSensitive);
        owner.Add(exact);
        index.Add(exact);
        EXPECT_EQ(index.Lookup("X"), x);
        // The chain links and the Table pointer of a symbol belong to its owner, so the index
        // finds symbols by name but has no chain of its own.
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
    // A part beyond the end is an empty text, not null, so callers can compare it directly.
    EXPECT_STREQ(q.Part(7), "");
    q.DropLast(2);
    EXPECT_STREQ(q.Last(), "Main");
}

class QualifiedLookup : public ::testing::Test {
protected:
    Compiler compiler{"/opt/vandrel/vandrel"};
    // Members are initialised in the order of their declaration, so the compiler must stand before
    // the module it creates.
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
    // Cutting off ".field" would lead to rec, but rec is an ordinary symbol, so the lookup reports
    // nothing instead of a wrong match.
    EXPECT_EQ(main->GetSymTab()->LookupQualified("Main.rec.field", 1), nullptr);
    Block inner(main, nullptr, "Proc");
    Symbol* placeholder = inner.DeclarePlaceholder("undef");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(main->GetSymTab()->LookupQualified("Main.undef.member", 1), placeholder);
    EXPECT_EQ(inner.DeclarePlaceholder("UNDEF"), nullptr);
}

TEST(SymList, MergeAndNames) {
    // The symbols are declared before the lists and so outlive them.
    Symbol a("alpha", false), b("Beta", false);
    SymList one, two;
    one.Add(&a);
    two.Add(&a);
    two.Add(&b);
    one.Merge(&two, true);
    EXPECT_EQ(one.Count(), 2);
    EXPECT_TRUE(one.ContainsName("BETA", true));
    EXPECT_FALSE(one.ContainsName("BETA", false));
    // Sorting folds case: by plain bytes 'B' would come before 'a' and "Beta" would be first.
    one.Sort();
    EXPECT_EQ(one.At(0), &a);
}

}  // namespace
