// References from code to symbols, address fixups and rebasing, how records
// follow appended and inserted code, and the choice among alternatives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symbol.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/statement.h"

namespace {

std::vector<uint32_t> Offsets(const CodeRef* chain) {
    std::vector<uint32_t> offsets;
    for (; chain; chain = chain->next) offsets.push_back(chain->offset);
    return offsets;
}

std::vector<uint32_t> Offsets(const CodeFixup* chain) {
    std::vector<uint32_t> offsets;
    for (; chain; chain = chain->next) offsets.push_back(chain->offset);
    return offsets;
}

// A symbol of a chosen kind placed at a chosen address.
class PlacedSymbol : public Symbol {
public:
    PlacedSymbol(const char* name, int32_t kind, uint32_t address, bool dataItem = false)
        : Symbol(name, 3, 0u), kind(kind), address(address), dataItem(dataItem) {}
    int32_t Kind() const override { return kind; }
    uint32_t Address() const override { return address; }
    bool IsDataItem() const override { return dataItem; }

private:
    int32_t kind;
    uint32_t address;
    bool dataItem;
};

// A buffer of n zero bytes.
void Zeros(Code& code, uint32_t n) { code.FillBytes(0, n); }

TEST(CodeRefs, FixupsAddTheAddressBySymbolKind) {
    struct {
        const char* what;
        int32_t kind;
        bool dataItem;
        uint16_t word;
    } cases[] = {
        {"procedure", 6, false, 0x1239},
        {"method", 22, false, 0x1239},
        {"program-memory data", 11, false, 0x1239},
        {"variable", 0, true, 0x1239},
        {"persistent variable", 12, true, 0x1239},
        {"label", 7, false, 5},
    };
    for (const auto& c : cases) {
        PlacedSymbol symbol("s", c.kind, 0x1234, c.dataItem);
        Code code;
        code.EmitOpWord(CALL, 5);  // the site already holds an offset from the symbol
        code.AddSymbolRef(&symbol, 1, false);
        code.ApplySymbolRefs();
        EXPECT_EQ(code.WordAt(1), c.word) << c.what;
        EXPECT_EQ(code.symbolReferences, nullptr);
    }
}

TEST(CodeRefs, UnplacedTargetsAreInternalErrors) {
    struct {
        int32_t kind;
        const char* message;
    } cases[] = {
        {6, "unresolved reference to procedure \"p\""},
        {22, "unresolved reference to method \"p\""},
        {11, "unresolved reference to ProgMem data item \"p\""},
        {3, "missing value for constant fixup for \"p\""},
    };
    for (const auto& c : cases) {
        PlacedSymbol symbol("p", c.kind, 0);
        Code code;
        Zeros(code, 3);
        try {
            code.ApplyFixup(&symbol, 1);
            ADD_FAILURE() << c.message;
        } catch (InternalError* error) {
            EXPECT_STREQ(error->Message(), c.message);
            EXPECT_THAT(error->SourceFile(), testing::EndsWith("code_refs.cpp"));
            error->Free();
            delete error;
        }
    }
    // A site at the last byte, or a missing symbol, is left alone.
    PlacedSymbol unplaced("p", 6, 0);
    Code code;
    Zeros(code, 2);
    code.ApplyFixup(&unplaced, 1);
    code.ApplyFixup(nullptr, 0);
}

TEST(CodeRefs, SetBaseRebasesFlaggedWordsOfBytecodeOnly) {
    for (CodeType type : {CodeTypeVm, CodeTypeC}) {
        Code code(type);
        Zeros(code, 8);
        code.PutWord(0, 0x10);
        code.PutWord(2, 0x20);
        code.AddAddressFixup(0, false);  // rebased
        code.AddAddressFixup(2, true);   // not rebased
        PlacedSymbol symbol("v", 0, 0x300, true);
        code.AddSymbolRef(&symbol, 4, true);  // its fixup is not rebased
        code.SetBase(0x4000);
        EXPECT_EQ(code.base, 0x4000u);
        EXPECT_EQ(code.WordAt(0), type == CodeTypeVm ? 0x4010 : 0x10);
        EXPECT_EQ(code.WordAt(2), 0x20);
        EXPECT_EQ(code.WordAt(4), 0);
        EXPECT_EQ(Offsets(code.addressFixups), (std::vector<uint32_t>{4, 2, 0}));
    }
}

TEST(CodeRefs, ChainOperations) {
    Code code;
    Zeros(code, 8);
    CodeRef* chain = CodeRef::NewSite(&code, 0, nullptr, true);
    chain = CodeRef::NewSite(&code, 4, chain, false);
    CodeRef* other = CodeRef::NewSite(nullptr, 6, nullptr, true);
    chain = CodeRef::Concat(chain, other, &code);
    EXPECT_EQ(other->buffer, &code);
    EXPECT_EQ(Offsets(chain), (std::vector<uint32_t>{4, 0, 6}));
    CodeRef::ShiftOffsets(chain, 1, 4);
    EXPECT_EQ(Offsets(chain), (std::vector<uint32_t>{5, 0, 7}));
    CodeRef::PatchWordSites(chain, 0x0102);
    CodeRef::RebaseWords(chain, 0x10);
    EXPECT_EQ(code.WordAt(0), 0x0112);
    EXPECT_EQ(code.WordAt(5), 0x0102);
    EXPECT_EQ(code.ByteAt(7), 0x02);  // a word at the last byte is not rebased

    PlacedSymbol procedure("p", 6, 0x200);
    ResolveRefList(chain, &procedure);
    EXPECT_EQ(code.WordAt(0), 0x0312);
    CodeRef* copy = CodeRef::CopyChain(chain);
    EXPECT_EQ(Offsets(copy), Offsets(chain));
    CodeRef::DeleteChain(copy);
    CodeRef::DeleteChain(chain);
}

// A source with a reference of every kind, a pending jump and a branch record.
struct Source {
    Code code;
    PlacedSymbol variable{"v", 0, 0x100, true};
    std::unique_ptr<Statement> target = std::make_unique<Statement>(nullptr);

    Source() {
        code.EmitByte(NOP);
        code.EmitOpWord(PSHA_W, 0);  // its operand at 2: a reference with a fixup
        code.AddSymbolRef(&variable, 2, true);
        code.EmitJump(JMP, target.get());  // 4: pending, and a branch record
        code.AddDataRef(5, &variable, 7);
        code.resultMark = 1;
    }
};

TEST(CodeRefs, AppendedCodeTakesItsRecordsAlong) {
    Source source;
    Code code;
    Zeros(code, 10);
    code.AppendRange(&source.code, 1, 99);  // bytes 1..6 land at 10..15
    EXPECT_EQ(code.length, 16u);
    EXPECT_EQ(code.resultMark, 1);
    EXPECT_EQ(Offsets(code.symbolReferences), (std::vector<uint32_t>{11}));
    EXPECT_EQ(Offsets(code.addressFixups), (std::vector<uint32_t>{11}));
    EXPECT_EQ(code.addressFixups->buffer, &code);
    EXPECT_EQ(Offsets(code.dataReferences), (std::vector<uint32_t>{14}));
    EXPECT_EQ(code.dataReferences->datum, 7);
    EXPECT_EQ(Offsets(code.statementFixups), (std::vector<uint32_t>{13}));
    EXPECT_EQ(Offsets(code.branchRecords), (std::vector<uint32_t>{13}));
    EXPECT_EQ(source.code.statementFixups, nullptr);
    EXPECT_NE(source.code.symbolReferences, nullptr);

    // The jump that came along resolves in its new place.
    code.FillBytes(NOP, 4);
    source.target->GenerateCode(nullptr, &code);
    code.ResolveStatementFixups();
    EXPECT_EQ(code.ByteAt(13), BRA);
    EXPECT_EQ(code.WordAt(14), 4);
    code.ApplySymbolRefs();
    EXPECT_EQ(code.WordAt(11), 0x100);
}

TEST(CodeRefs, InsertedCodeMovesWhatFollowsIt) {
    Code code;
    PlacedSymbol variable("w", 0, 0x40, true);
    auto end = std::make_unique<Statement>(nullptr);
    code.EmitByte(NOP);
    code.EmitJump(BRA_F, end.get());  // 1: pending
    code.EmitOpWord(PSHA_W, 0);       // 4
    code.AddSymbolRef(&variable, 5, true);

    Source source;
    code.InsertRange(&source.code, 1, source.code.length);  // 7 bytes at 1
    EXPECT_EQ(code.length, 14u);
    EXPECT_EQ(Offsets(code.symbolReferences), (std::vector<uint32_t>{12, 3}));
    EXPECT_EQ(Offsets(code.addressFixups), (std::vector<uint32_t>{12, 3}));
    EXPECT_EQ(Offsets(code.statementFixups), (std::vector<uint32_t>{8, 5}));
    EXPECT_EQ(Offsets(code.branchRecords), (std::vector<uint32_t>{8, 5}));

    source.target->GenerateCode(nullptr, &code);  // at 14
    end->GenerateCode(nullptr, &code);
    code.ResolveStatementFixups();
    EXPECT_EQ(code.ByteAt(8), BRA_F);
    EXPECT_EQ(code.WordAt(9), 14 - 11);
    EXPECT_EQ(code.ByteAt(5), BRA);
    EXPECT_EQ(code.WordAt(6), 14 - 8);
    code.ApplySymbolRefs();
    EXPECT_EQ(code.WordAt(12), 0x40);
    EXPECT_EQ(code.WordAt(3), 0x100);

    // At or past the end the whole source is appended.
    Code tail;
    tail.InsertRange(&source.code, 5, 1);
    EXPECT_EQ(tail.length, source.code.length);
}

TEST(CodeRefs, ShortestAlternativeWinsAndTiesGoToTheLater) {
    struct {
        int first, second, third;  // sizes; -1 for none
        int chosen;
    } cases[] = {
        {5, 4, 4, 2},  {3, 4, 4, 0},  {4, 4, 4, 2},   {4, 4, -1, 1},
        {4, 5, -1, 0}, {4, -1, 3, 2}, {4, -1, -1, 0}, {4, 3, 4, 1},
    };
    for (const auto& c : cases) {
        PlacedSymbol used("u", 0, 0, true);
        for (int i = 0; i < 3; i++) used.MarkUsed();
        std::unique_ptr<Code> alternatives[3];
        int sizes[3] = {c.first, c.second, c.third};
        for (int i = 0; i < 3; i++) {
            if (sizes[i] < 0) continue;
            alternatives[i] = std::make_unique<Code>();
            alternatives[i]->FillBytes(static_cast<uint8_t>(i + 1),
                                       static_cast<uint32_t>(sizes[i]));
            alternatives[i]->AddUsedSymbol(&used);
        }
        Code code;
        EXPECT_EQ(code.AppendShortest(alternatives[0].get(), alternatives[1].get(),
                                      alternatives[2].get()),
                  c.chosen);
        EXPECT_EQ(code.length, static_cast<uint32_t>(sizes[c.chosen]));
        EXPECT_EQ(code.ByteAt(0), c.chosen + 1);
        // The kept code still calls it: nothing is given back.
        code.ReleaseDroppedSymbols();
        EXPECT_EQ(used.UseCount(), 3u);
        ASSERT_NE(code.usedSymbols, nullptr);
    }
}

// A choice between a long form that calls both routines and a short one that calls only
// "kept", holding the choice of the level below in both forms (an expression generated
// again inside each alternative of an outer choice).
namespace {
std::unique_ptr<Code> NestedChoices(Symbol* dropped, Symbol* kept, int levels) {
    std::unique_ptr<Code> inner;
    for (int level = 0; level < levels; level++) {
        Code longer, shorter;
        longer.FillBytes(1, 40);
        longer.AddUsedSymbol(dropped);
        longer.AddUsedSymbol(kept);
        shorter.FillBytes(2, 1);
        shorter.AddUsedSymbol(kept);
        if (inner) {
            Code again;
            again.AppendCode(inner.get(), 0);
            longer.AppendCode(&again, 0);
            shorter.AppendCode(inner.get(), 0);
        }
        auto chosen = std::make_unique<Code>();
        EXPECT_EQ(chosen->AppendShortest(&longer, &shorter, nullptr), 1);
        inner = std::move(chosen);
    }
    return inner;
}
}  // namespace

// The final code gives back one reference for each kept choice that left out the calls
// of a routine it calls no more: not for choices made inside left-out alternatives, nor
// again for a call an inner choice left out, nor for code copied twice.
TEST(CodeRefs, DroppedCallsAreReleasedOncePerKeptChoice) {
    PlacedSymbol dropped("dropped", 0, 0, true);
    PlacedSymbol kept("kept", 0, 0, true);
    for (PlacedSymbol* s : {&dropped, &kept})
        for (int i = 0; i < 3; i++) s->MarkUsed();
    std::unique_ptr<Code> nested = NestedChoices(&dropped, &kept, 6);
    EXPECT_EQ(dropped.UseCount(), 3u);  // nothing given back before the code is final
    Code body;
    body.AppendCode(nested.get(), 0);
    body.AppendCode(nested.get(), 0);  // the same choices twice
    body.ReleaseDroppedSymbols();
    EXPECT_EQ(dropped.UseCount(), 2u);
    EXPECT_EQ(kept.UseCount(), 3u);
    body.ReleaseDroppedSymbols();  // given back once
    EXPECT_EQ(dropped.UseCount(), 2u);
    // Two statements, each choosing on its own: two references.
    Code statements;
    statements.AppendCode(NestedChoices(&dropped, &kept, 1).get(), 0);
    statements.AppendCode(NestedChoices(&dropped, &kept, 1).get(), 0);
    statements.ReleaseDroppedSymbols();
    EXPECT_EQ(dropped.UseCount(), 0u);
    EXPECT_EQ(kept.UseCount(), 3u);
}

// Code gathered from many buffers lists each routine once, in the order first called, both
// while the list is short and once it is long enough to be searched through its index.
TEST(CodeRefs, UsedRoutinesAreListedOnceInOrder) {
    std::deque<PlacedSymbol> routines;
    std::vector<Symbol*> expected;
    for (int i = 0; i < 40; i++) {
        routines.emplace_back("r", 0, 0, true);
        expected.push_back(&routines.back());
    }
    Code procedure;
    for (int i = 0; i < 40; i++) {
        Code statement;
        statement.AddUsedSymbol(expected[i]);
        statement.AddUsedSymbol(expected[i / 2]);  // one called before
        statement.EmitByte(0);
        procedure.AppendCode(&statement, 0);
        SCOPED_TRACE(i);
        EXPECT_EQ(procedure.usedSymbols->Order(),
                  std::vector<Symbol*>(expected.begin(), expected.begin() + i + 1));
        EXPECT_TRUE(procedure.Calls(expected[i]));
        if (i + 1 < 40) {
            EXPECT_FALSE(procedure.Calls(expected[i + 1]));
        }
    }
}

TEST(CodeRefs, ResetDropsRecordsAndKeepsUsedSymbols) {
    Source source;
    PlacedSymbol used("u", 0, 0, true);
    source.code.AddUsedSymbol(&used);
    source.code.AddUsedSymbol(&used);  // listed once
    source.code.NoteBranch();
    source.code.Reset();
    EXPECT_EQ(source.code.length, 0u);
    EXPECT_EQ(source.code.symbolReferences, nullptr);
    EXPECT_EQ(source.code.addressFixups, nullptr);
    EXPECT_EQ(source.code.statementFixups, nullptr);
    EXPECT_EQ(source.code.branchRecords, nullptr);
    EXPECT_EQ(source.code.dataReferences, nullptr);
    ASSERT_NE(source.code.usedSymbols, nullptr);
    EXPECT_EQ(source.code.usedSymbols->Order(), std::vector<Symbol*>{&used});
}

}  // namespace
