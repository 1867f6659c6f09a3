// Value tracking: versions of locals and globals, constants carried through straight
// code, joins after If and at loop heads, useless assignments removed, and the code that
// results.
#include <string>
#include <vector>

#include "compiler/tree/callstmt.h"
#include "compiler/tree/tests/stmt_fixture.h"
#include "compiler/tree/versions.h"

namespace {

class TrackingTest : public StmtTest {
protected:
    TrackingTest() {
        Global("g", DtypeInt, 0x100);
        Global("c", DtypeBool, 0x102);
        Local("x", DtypeInt);
        Local("y", DtypeInt);
    }

    // The phi statements of a block that join versions of a variable, one a line.
    static std::string Phis(Block* block, const char* variable) {
        const std::string head = std::string("SSAssign ") + variable + "{";
        std::string text;
        for (Statement* s = block->FirstStatement(); s; s = s->Next()) {
            if (s->Kind() != StmtKindPhi) continue;
            const std::string line = Capture([&](FILE* f) { s->Dump(f, 0); });
            if (line.compare(0, head.size(), head) == 0) text += line + "\n";
        }
        return text;
    }

    static std::string VersionOf(StmtAssign* assign) {
        return Capture([&](FILE* f) { assign->Target()->VersionRecord()->Print(f); });
    }

    // A Sub of the module whose body assigns g: a call of it may change g.
    Procedure* Changer(const char* name) {
        auto* sub = new Procedure(name, DtypeSub, main, 0);
        main->AddSymbol(sub, false);
        auto* assign =
            new StmtAssign(sub->Body(), ExprTerm::NewName(sub->Body(), "g", nullptr, false, true),
                           ExprTerm::NewConstant(sub->Body(), DtypeIntegral, 9));
        sub->AddStatement(assign, 3);
        sub->AddEndStatement(4);
        return sub;
    }
};

// x = 5 then y = x + 1: x reads as 5, y's version is the constant 6, and both
// assignments go because the only read of y folds too.
TEST_F(TrackingTest, ConstantsCarryThroughStraightCode) {
    Assign("x", Num(5), 10);
    StmtAssign* second = Assign("y", Op(OpAdd, Ref("x"), Num(1)), 11);
    Assign("g", Ref("y"), 12);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(VersionOf(second), "y{v1#0}");
    EXPECT_EQ(second->Target()->VersionRecord()->State(), VersionConstant);
    EXPECT_EQ(Listing(Vm()),
              "0000 17          DUP_W\n"
              "0001 1b0600      PSHI_W         0x0006 (6)\n"
              "0004 210001      POPA_W         0x0100 (256)\n"
              "0007 06          RET\n");
}

// The clause and the entry both give 1, yet a join of two versions is never constant;
// the value before the If stays constant for a read before it.
TEST_F(TrackingTest, JoinAfterIfWithoutElse) {
    Assign("x", Num(1), 10);
    Assign("g", Ref("x"), 11);
    auto* test = Open(new StmtIf(current), 12);
    Clause(Ref("c"), 12);
    Assign("x", Num(1), 13);
    EndIf(14);
    Assign("g", Ref("x"), 15);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Phis(test, "x"), "SSAssign x{v3?1} = phi(x{v2#1}, x{v1#1})\n");
    const std::string listing = Listing(Vm());
    EXPECT_EQ(listing.substr(0, listing.find("0004")),
              "0000 17          DUP_W\n0001 1b0100      PSHI_W         0x0001 (1)\n");
    EXPECT_NE(listing.find("PSHR_W         bp+0\n"), std::string::npos) << listing;
}

TEST_F(TrackingTest, JoinsOfIfClauses) {
    // Every clause assigns and there is an Else: one source per clause, no entry.
    auto* both = Open(new StmtIf(current), 10);
    Clause(Ref("c"), 10);
    Assign("x", Num(1), 11);
    Clause(nullptr, 12);
    Assign("x", Num(2), 13);
    EndIf(14);
    Assign("g", Ref("x"), 15);
    // Without Else the entry version joins: undefined before, undefined after.
    auto* one = Open(new StmtIf(current), 16);
    Clause(Ref("c"), 16);
    Assign("y", Num(1), 17);
    EndIf(18);
    Assign("g", Ref("y"), 19);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Phis(both, "x"), "SSAssign x{v3?1} = phi(x{v1#1}, x{v2#1})\n");
    EXPECT_EQ(Phis(one, "y"), "SSAssign y{v2~1} = phi(y{v1#1}, y{v0~1})\n");
    Vm();
    EXPECT_EQ(Errors(),
              "/src/main.bas:19: Warning(2): possible use of uninitialized variable \"y\"\n");
}

// A clause that leaves the If by Goto adds nothing to the join; with the Else it covers
// every path, so the entry version is not a source.
TEST_F(TrackingTest, ClauseThatJumpsOutAddsNoSource) {
    Label* label = NewLabel(":out");
    Assign("x", Num(1), 10);
    auto* test = Open(new StmtIf(current), 11);
    Clause(Ref("c"), 11);
    Goto(":out", 12);
    Clause(nullptr, 13);
    Assign("x", Num(2), 14);
    EndIf(15);
    Assign("g", Ref("x"), 16);
    PlaceLabel(label, 17);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Phis(test, "x"), "SSAssign x{v3*1} = phi(x{v2*1})\n");
}

TEST_F(TrackingTest, LoopHeadAndAfterLoop) {
    Assign("x", Num(1), 10);
    StmtAssign* before = Assign("g", Ref("x"), 11);
    Do(12, LoopWhenFalse, Ref("c"));
    Assign("x", Op(OpAdd, Ref("x"), Num(1)), 13);
    Assign("g", Ref("y"), 14);
    Loop(15);
    auto* loop = static_cast<StmtDo*>(before->Next());
    Assign("g", Ref("x"), 16);
    ASSERT_EQ(Compile(), 0) << Errors();
    // x is read before it is assigned: the head phi joins the value from before the loop
    // with the body's last, and so does the phi after the loop; y is only read: one
    // source, no phi after the loop.
    EXPECT_EQ(Phis(loop, "x"),
              "SSAssign x{v2?1} = phi(x{v1#2}, x{v3?2})\n"
              "SSAssign x{v4?1} = phi(x{v1#2}, x{v3?2})\n");
    EXPECT_EQ(Phis(loop, "y"), "SSAssign y{v1~1} = phi(y{v0~1})\n");
    for (Statement* s = loop->FirstStatement(); s->Kind() != StmtKindLoop; s = s->Next())
        EXPECT_EQ(s->Kind(), StmtKindPhi);
    const std::string listing = Listing(Vm());
    EXPECT_EQ(listing.substr(0, listing.find("0007")),
              "0000 18          DUP_D\n"
              "0001 1b0100      PSHI_W         0x0001 (1)\n"
              "0004 270000      POPR_W         bp+0\n")
        << listing;
    EXPECT_NE(listing.find("0007 1b0100      PSHI_W         0x0001 (1)\n"), std::string::npos)
        << listing;
}

// Blocks that assign many variables keep a record for each and find it again by the
// variable: every variable joins its two clause versions after the If, and the reads of
// it in the loop share one loop-head phi.
TEST_F(TrackingTest, ManyVariablesJoinOnceEach) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; i++) {
        names.push_back("m" + std::to_string(i));
        Local(names.back().c_str(), DtypeInt);
    }
    auto* test = Open(new StmtIf(current), 10);
    Clause(Ref("c"), 10);
    for (const std::string& name : names) Assign(name.c_str(), Num(1), 11);
    Clause(nullptr, 12);
    for (const std::string& name : names) Assign(name.c_str(), Num(2), 13);
    EndIf(14);
    auto* loop = Do(15, LoopWhenFalse, Ref("c"));
    for (const std::string& name : names) {
        Assign("g", Ref(name.c_str()), 16);
        Assign("g", Ref(name.c_str()), 17);
    }
    Loop(18);
    ASSERT_EQ(Compile(), 0) << Errors();
    for (const std::string& n : names) {
        EXPECT_EQ(Phis(test, n.c_str()),
                  "SSAssign " + n + "{v3?1} = phi(" + n + "{v1#1}, " + n + "{v2#1})\n");
        EXPECT_EQ(Phis(loop, n.c_str()), "SSAssign " + n + "{v4?2} = phi(" + n + "{v3?1})\n");
    }
}

// After the last flow pass the blocks' version records are gone; a version asked of a
// loop afterwards is the one outside it, and no loop-head phi is made that late. The
// joins made before stay in the loop, and its code reads them.
TEST_F(TrackingTest, VersionRecordsCloseAfterTheLastPass) {
    Variable* y = static_cast<Variable*>(proc->Body()->LookupLocal("y", 0));
    Assign("x", Num(1), 10);
    auto* loop = Do(11, LoopWhenFalse, Ref("c"));
    Assign("x", Op(OpAdd, Ref("x"), Num(1)), 12);
    Loop(13);
    Assign("g", Ref("x"), 14);
    Assign("y", Num(2), 15);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(loop->VersionRecordOf(AsVariable(proc->Body()->LookupLocal("x", 0))), nullptr);
    const std::string phis = Phis(loop, "x");
    EXPECT_EQ(phis,
              "SSAssign x{v2?1} = phi(x{v1#2}, x{v3?2})\n"
              "SSAssign x{v4?1} = phi(x{v1#2}, x{v3?2})\n");
    const uint32_t statements = loop->CountStatements();
    EXPECT_EQ(loop->CurrentVersion(y), y->CurrentVersion());
    EXPECT_EQ(loop->CountStatements(), statements);
    EXPECT_EQ(Phis(loop, "y"), "");
    const std::string listing = Listing(Vm());
    EXPECT_NE(listing.find("POPA_W         0x0100 (256)"), std::string::npos) << listing;
}

// Do ... Loop that never ends: no phi after it.
TEST_F(TrackingTest, EndlessLoopHasNoPhiAfter) {
    auto* loop = Do(10);
    Assign("x", Op(OpAdd, Ref("x"), Num(1)), 11);
    Assign("g", Ref("x"), 12);
    Loop(13);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Phis(loop, "x"), "SSAssign x{v1~1} = phi(x{v0~1}, x{v2?2})\n");
}

// Each procedure tracks a global on its own: a call may change it, so the value set
// before the call is unknown after it, while a local keeps its constant.
TEST_F(TrackingTest, CallsChangeGlobalsNotLocals) {
    Procedure* other = Changer("Other");
    other->PlaceAt(0x200);
    VmTestContext placed;
    placed.procs = {{0x200, "", "Other", -4, 6}};
    Assign("g", Num(5), 10);
    Assign("x", Num(7), 11);
    Add(new StmtCall(current, "Other", nullptr, true), 12);
    StmtAssign* global = Assign("y", Ref("g"), 13);
    Assign("g", Op(OpAdd, Ref("y"), Ref("x")), 14);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_NE(global->Target()->VersionRecord()->State(), VersionConstant);
    const std::string listing = Listing(Vm(&placed));
    EXPECT_NE(listing.find("PSHI_W         0x0007 (7)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("PSHA_W         0x0100 (256)"), std::string::npos) << listing;
}

// A variable whose address is taken, or that is volatile, never folds.
TEST_F(TrackingTest, VolatileVariablesNeverFold) {
    static_cast<Variable*>(proc->Body()->LookupLocal("x", 0))->SetVolatile(true);
    Assign("x", Num(5), 10);
    Assign("g", Ref("x"), 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 17          DUP_W\n"
              "0001 1b0500      PSHI_W         0x0005 (5)\n"
              "0004 270000      POPR_W         bp+0\n"
              "0007 240000      PSHR_W         bp+0\n"
              "000a 210001      POPA_W         0x0100 (256)\n"
              "000d 06          RET\n");
}

// An assignment to a local that nobody reads goes; one to a global stays, and so does
// every assignment of a procedure with a Goto.
TEST_F(TrackingTest, UselessAssignments) {
    Assign("x", Num(5), 10);
    Assign("g", Num(6), 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0600      PSHI_W         0x0006 (6)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 06          RET\n");
}

TEST_F(TrackingTest, GotoKeepsEveryAssignment) {
    Label* label = NewLabel(":again");
    PlaceLabel(label, 9);
    Assign("x", Num(5), 10);
    Goto(":again", 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_NE(Listing(Vm()).find("POPR_W         bp+0"), std::string::npos);
}

// A function whose result nobody reads is still called: the assignment keeps its value
// for the effect and drops the result.
TEST_F(TrackingTest, UnreadFunctionResultIsDropped) {
    auto* f = new Procedure("f", DtypeSub, main, 0);
    f->SetReturnDataType(DtypeInt);
    main->AddSymbol(f, false);
    for (uint32_t line = 3; line <= 5; line++)
        f->AddStatement(
            new StmtAssign(f->Body(), ExprTerm::NewName(f->Body(), "g", nullptr, false, true),
                           ExprTerm::NewConstant(f->Body(), DtypeIntegral, line)),
            line);
    f->AddEndStatement(6);
    StmtAssign* call = Assign("x", ExprTerm::NewName(current, "f", nullptr, false, true), 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_TRUE(call->DiscardsValue());
    EXPECT_TRUE(call->IsUsed());
}

// x = x + 1 steps the variable in place while its value is unknown.
TEST_F(TrackingTest, IncrementOfUnknownValue) {
    Assign("g", Op(OpAdd, Ref("g"), Num(1)), 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()), "0000 e50001      INCA_W         0100\n0003 06          RET\n");
}

}  // namespace

namespace {

// l = 100000 then g = l: the read of l takes the constant, so the assignment to l goes,
// and g is given the constant although reading the local would be shorter.
TEST_F(TrackingTest, TakenValueIsWrittenAsItsConstant) {
    Global("big", DtypeLong, 0x104);
    Local("l", DtypeLong);
    Assign("l", Num(100000), 10);
    Assign("big", Ref("l"), 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 18          DUP_D\n"
              "0001 1ca0860100  PSHI_D         0x000186a0 (100000, 1.4e-40)\n"
              "0006 220401      POPA_D         0x0104 (260)\n"
              "0009 06          RET\n");
}

}  // namespace

namespace {

// A Function whose result an If sets on one path only: the result's version at the end
// joins the undefined value, so the warning names the paths; set on both paths it is not.
TEST_F(TrackingTest, ResultSetOnSomePathsOnly) {
    for (bool bothPaths : {false, true}) {
        auto* f = new Procedure(bothPaths ? "Full" : "Part", DtypeSub, main, 0);
        f->SetReturnDataType(DtypeInt);
        main->AddSymbol(f, false);
        f->SetLine(20);
        current = f->Body();
        Open(new StmtIf(current), 21);
        Clause(Ref("c"), 21);
        Assign(f->Name(), Num(1), 22);
        if (bothPaths) {
            Clause(nullptr, 23);
            Assign(f->Name(), Num(2), 24);
        }
        EndIf(25);
        f->AddEndStatement(26);
        f->MarkUsed();
        ASSERT_EQ(f->Resolve() + f->Check(), 0) << Errors();
        for (int16_t pass = 0; pass <= 3; pass++) f->RunFlow(pass);
        f->Finish();
        f->LayoutLocals(nullptr, &vmgen);
        f->EmitCode(&vmgen, f->CodeBuffer());
    }
    EXPECT_EQ(Errors(),
              "/src/main.bas:26: Warning(2): \"Part\", not all paths set the return value\n");
}

}  // namespace
