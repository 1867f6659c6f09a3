// The statement base: reachability hooks, flow, the unreachable-code warning, checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/tree/statement.h"

namespace {

// A statement of a chosen kind that counts its hooks and may end the fall-through.
class Probe : public Statement {
public:
    // By default a probe is a plain statement that lets control run on, so a test names a kind or
    // switches the fall-through off only where it matters.
    Probe(Block* block, int32_t kind = StmtKindOther, bool continues = true)
        : Statement(block), kind(kind), continues(continues) {}
    int32_t Kind() const override { return kind; }
    // The base call comes first so that the reachability marking happens even for a probe that
    // ends the flow. The answer is forced to false just in state 1; in states 2 and 3 the base's
    // answer stands whatever continues says.
    bool SetFlow(int32_t state) override {
        bool through = Statement::SetFlow(state);
        return state == 1 && !continues ? false : through;
    }
    // The counters record calls and not the present state, so a repeated call shows up as a higher
    // count.
    void OnReachable() override { reachableHooks++; }
    void OnUnreachable() override { unreachableHooks++; }

    int reachableHooks = 0;
    int unreachableHooks = 0;

private:
    int32_t kind;
    bool continues;
};

class StatementTest : public CompilerTest {
protected:
    // The module is declared ahead of the block because members are initialised in this order and
    // the block's constructor takes the module.
    Module* main = compiler.NewModule("main", "/src/main.bas");
    Block* body = new Block(main, nullptr, "Proc");

    void SetUp() override { main->AddStatement(body, 1); }

    // The body holds the probe after this; tests keep the pointer only to look at it and do not
    // delete it.
    Probe* Add(uint32_t line, int32_t kind = StmtKindOther, bool continues = true) {
        auto* p = new Probe(body, kind, continues);
        body->AddStatement(p, line);
        return p;
    }
};

// A new statement counts as reachable, so the first call changes nothing. SetUsed(false) and the
// first SetReachable(false) each run the unreachable hook, which makes 2, while the repeated call
// adds none.
TEST_F(StatementTest, HooksRunOnlyOnChange) {
    Probe* p = Add(2);
    p->SetReachable(true);
    EXPECT_EQ(p->reachableHooks + p->unreachableHooks, 0);
    p->SetUsed(false);
    EXPECT_EQ(p->unreachableHooks, 1);
    p->SetReachable(false);
    p->SetReachable(false);
    EXPECT_EQ(p->unreachableHooks, 2);
    p->SetReachable(true);
    EXPECT_EQ(p->reachableHooks, 1);
    p->SetUsedFlag(true);
    EXPECT_EQ(p->unreachableHooks, 2);
}

// The run is reported at its first line, 10, and names its last, 12. The second WarnUnreachable
// must stay silent, or the text would hold the message twice.
TEST_F(StatementTest, OneWarningCoversARunOfUnreachableStatements) {
    Probe* jump = Add(9, StmtKindGoto, false);
    for (uint32_t line = 10; line <= 12; line++) Add(line)->SetReachable(false);
    jump->WarnUnreachable(nullptr);
    jump->WarnUnreachable(nullptr);
    EXPECT_EQ(Messages(),
              "/src/main.bas:10: Warning(7): statements through line 12 will never be executed\n");
}

TEST_F(StatementTest, SingleUnreachableStatementAndSwitchedOffWarning) {
    Probe* jump = Add(3, StmtKindGoto, false);
    Add(4)->SetReachable(false);
    Add(5);
    jump->WarnUnreachable(nullptr);
    EXPECT_EQ(Messages(), "/src/main.bas:4: Warning(7): statement will never be executed\n");

    // The value 1 switches the warning off. Messages() then gives an empty text, which also shows
    // that the message read above is not handed out again.
    main->SetWarningBits(WarnUselessCode, 1);
    Probe* quiet = Add(6, StmtKindGoto, false);
    Add(7)->SetReachable(false);
    quiet->WarnUnreachable(nullptr);
    EXPECT_EQ(Messages(), "");
}

TEST_F(StatementTest, FlowMarksStatementsAfterAJumpUnreachableUntilALabel) {
    Probe* jump = Add(2, StmtKindGoto, false);
    Probe* dead = Add(3);
    Probe* untargeted = Add(4, StmtKindLabel);
    Probe* label = Add(5, StmtKindLabel);
    label->MarkJumpTarget();
    Probe* after = Add(6);
    EXPECT_TRUE(body->SetFlow(1));
    EXPECT_TRUE(jump->IsReachable());
    EXPECT_FALSE(dead->IsReachable());
    EXPECT_FALSE(untargeted->IsReachable());
    EXPECT_TRUE(label->IsReachable());
    EXPECT_TRUE(after->IsReachable());
    EXPECT_EQ(dead->ReachState(), 1);
}

TEST_F(StatementTest, StateThreeWithoutPruningMakesStatementsReachable) {
    // The value 1 turns the optimisation off and 0 turns it on. Off, state 3 revives the
    // statement; on, state 3 answers false until SetReachable(true) is called, while state 2
    // answers true even before that.
    main->SetOptimizeBits(OptUnreachableCode, 1);
    Probe* p = Add(2);
    p->SetReachable(false);
    EXPECT_TRUE(p->SetFlow(3));
    EXPECT_TRUE(p->IsReachable());

    main->SetOptimizeBits(OptUnreachableCode, 0);
    EXPECT_FALSE(p->SetFlow(3));
    EXPECT_TRUE(p->SetFlow(2));
    p->SetReachable(true);
    EXPECT_TRUE(p->SetFlow(3));
}

TEST_F(StatementTest, StackUseWithoutCode) {
    Probe* p = Add(2);
    // The pointer starts out set so that the test can tell a cleared message from one left
    // untouched.
    const char* message = "stale";
    // With no code there is no change, and the peak is simply the depth passed in, 5.
    const StackFigures figures = p->ComputeStackUse(nullptr, &message, 5);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(figures.delta, 0);
    EXPECT_EQ(figures.peak, 5);
}

// A block adds its statements' changes; each statement's peak counts from its start. The
// statements keep their figures for a listing that shows stack depths.
TEST_F(StatementTest, StackUseOfGeneratedCode) {
    compiler.SetDiagnosticWord(DiagStackDepths);
    Code code(CodeTypeVm);
    Probe* pushWord = Add(2);
    Probe* pushByte = Add(3);
    // GenerateCode and MarkCodeEnd bracket the bytes that belong to the statement, so the code
    // must be emitted between them. No generator is needed, as the test emits the bytes itself.
    pushWord->GenerateCode(nullptr, &code);
    code.EmitPushInt(0x1234, 2);
    pushWord->MarkCodeEnd(&code);
    pushByte->GenerateCode(nullptr, &code);
    code.EmitPushInt(7, 1);
    pushByte->MarkCodeEnd(&code);
    // The word push takes three bytes, an opcode and two of value, so the next statement starts at
    // 3.
    EXPECT_EQ(pushByte->CodeStart(), 3u);
    // From depth 4 the word raises the stack to 6 and the byte to 7. The block's change is 2 + 1 =
    // 3 and its peak is the highest one reached, 7.
    const StackFigures figures = body->ComputeStackUse(&code, nullptr, 4);
    EXPECT_EQ(pushWord->StackDelta(), 2);
    EXPECT_EQ(pushWord->StackPeak(), 6);
    EXPECT_EQ(pushByte->StackPeak(), 7);
    EXPECT_EQ(figures.delta, 3);
    EXPECT_EQ(figures.peak, 7);

    // Without the listing's stack depths no statement keeps a record of its figures.
    compiler.SetDiagnosticWord(0);
    Probe* plain = Add(4);
    plain->GenerateCode(nullptr, &code);
    code.EmitPushInt(7, 1);
    plain->MarkCodeEnd(&code);
    EXPECT_EQ(plain->ComputeStackUse(&code, nullptr, 2).peak, 3);
    EXPECT_EQ(plain->StackPeak(), 0);
}

// A symbol whose entry code pushes a word and whose exit code pushes a byte.
class StackSym : public Symbol {
public:
    explicit StackSym(Block* block) : Symbol("s", 2, block, 0) {}
    // Neither this code nor the exit code pops what it pushes, so each leaves a change that the
    // block's figures must show.
    void EmitClear(CodeGen*, Code* out) override { out->EmitPushInt(0x1234, 2); }
    void EmitDestroy(CodeGen*, Code* out) override { out->EmitPushInt(1, 1); }
};

// The entry and exit code of a block count in its stack use.
TEST_F(StatementTest, StackUseOfEntryAndExitCode) {
    Code code(CodeTypeVm);
    // The symbol has to be in the block before the prologue is generated, or its entry code would
    // be missing.
    body->AddSymbol(new StackSym(body), false);
    Probe* p = Add(2);
    body->GeneratePrologue(nullptr, &code);
    p->GenerateCode(nullptr, &code);
    code.EmitPushInt(7, 1);
    p->MarkCodeEnd(&code);
    body->GenerateEpilogue(nullptr, &code);
    compiler.SetDiagnosticWord(DiagStackDepths);
    // Entry code takes depth 4 to 6, the probe to 7 and exit code to 8. The change is 2 + 1 + 1 =
    // 4, and the probe's own peak of 7 already includes the entry code.
    const StackFigures figures = body->ComputeStackUse(&code, nullptr, 4);
    EXPECT_EQ(p->StackPeak(), 7);
    EXPECT_EQ(figures.delta, 4);
    EXPECT_EQ(figures.peak, 8);
}

TEST_F(StatementTest, IncompleteContextIsAnInternalError) {
    struct Case {
        Block* block;
        const char* message;
    } cases[] = {
        {nullptr, "missing module for statement"},
        {body, "missing code generator information for statement"},
    };
    // Without a block there is no module to find; with the body the module is there, and the check
    // gets as far as the generator information.
    for (const Case& c : cases) {
        Probe p(c.block);
        try {
            p.Check();
            ADD_FAILURE() << "no exception";
        } catch (InternalError* e) {
            EXPECT_STREQ(e->Message(), c.message);
            // The error is thrown as a pointer, so whoever catches it must delete it.
            delete e;
        }
    }
}

TEST_F(StatementTest, ChainAndCounts) {
    Probe* a = Add(2);
    Probe* c = Add(4);
    auto* b = new Probe(body);
    body->InsertStatementBefore(c, b, 3);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(c->Prev(), b);
    EXPECT_EQ(b->Line(), 3u);
    // An inserted statement has no warning bits, while one added with AddStatement carries the
    // module's warning word.
    EXPECT_EQ(b->WarningFlags(), 0u);
    EXPECT_EQ(a->WarningFlags(), main->WarningWord());
    c->SetReachable(false);
    // Three statements are in the chain, but the unreachable one is left out of the count.
    EXPECT_EQ(body->CountStatements(), 2u);
    EXPECT_TRUE(body->HasLiveStatements());
}

}  // namespace
