// Goto, labels, End, Exit and atomic blocks: jumps with the code of the blocks they leave
// and enter, the statements they leave unreachable, their C text, and the label offsets
// that program-memory data receives.
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class JumpTest : public StmtTest {
protected:
    JumpTest() {
        Global("g", DtypeInt, 0x100);
        Global("c", DtypeBool, 0x102);
        Global("i", DtypeInt, 0x104);
    }

    StmtExit* Exit(int32_t kind, Statement* loop, uint32_t line) {
        auto* exit = Add(new StmtExit(current, kind), line);
        exit->SetExited(loop);
        return exit;
    }
};

// Three statements after a Goto are reported once, at the first, naming the last line;
// they generate nothing, and the jump to the label that follows them goes too.
TEST_F(JumpTest, StatementsAfterAGotoAreNeverExecuted) {
    Label* label = NewLabel(":done");
    Assign("g", Num(0), 9);
    Goto(":done", 10);
    Assign("g", Num(1), 11);
    Assign("g", Num(2), 12);
    Assign("g", Num(3), 13);
    PlaceLabel(label, 14);
    Assign("g", Num(4), 15);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0000      PSHI_W         0x0000 (0)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 1b0400      PSHI_W         0x0004 (4)\n"
              "0009 210001      POPA_W         0x0100 (256)\n"
              "000c 06          RET\n");
    EXPECT_EQ(Errors(),
              "/src/main.bas:11: Warning(7): statements through line 13 will never be executed\n");
}

TEST_F(JumpTest, UndefinedLabelIsReportedWithoutItsColon) {
    Goto(":nowhere", 10);
    EXPECT_EQ(Compile(), 1);
    EXPECT_EQ(Errors(), "/src/main.bas:10: Error: reference to undefined label \"nowhere\"\n");
}

// A label behind the Goto: the jump back lands on the label's code.
TEST_F(JumpTest, BackwardGoto) {
    Label* label = NewLabel(":again");
    PlaceLabel(label, 9);
    Assign("g", Num(1), 10);
    Goto(":again", 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0100      PSHI_W         0x0001 (1)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 01f7ff      BRA            0000\n"
              "0009 06          RET\n");
    EXPECT_EQ(C(), "vl_again:\n\t__attribute__((unused));\n\tvv_g = 1;\n\tgoto vl_again; \n");
}

// A Goto into a For loop warns, and runs the loop's entry code (control = start).
TEST_F(JumpTest, GotoIntoAForLoopStoresTheStart) {
    Label* label = NewLabel(":inside");
    Goto(":inside", 9);
    For("i", Num(1), Num(3), nullptr, 10);
    PlaceLabel(label, 11);
    Assign("g", Ref("i"), 12);
    Next(13);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Errors(), "/src/main.bas:9: Warning(4): jump into a For loop is ill-advised\n");
    const std::string listing = Listing(Vm());
    EXPECT_EQ(listing.substr(0, listing.find("0006")),
              "0000 1b0100      PSHI_W         0x0001 (1)\n"
              "0003 210401      POPA_W         0x0104 (260)\n")
        << listing;
}

// Leaving an atomic block enables interrupts again before the jump.
TEST_F(JumpTest, ExitFromAtomicBlockEnablesInterrupts) {
    StmtDo* loop = Do(10);
    Open(new StmtAtomic(current), 11);
    Exit(ExitDo, loop, 12);
    Close(EndObjects, 13);
    Loop(14);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 feb6        SCALL          DSBL_INT\n"
              "0002 fe7d        SCALL          ENBL_INT\n"
              "0004 010200      BRA            0009\n"
              "0007 fe7d        SCALL          ENBL_INT\n"
              "0009 06          RET\n");
    EXPECT_EQ(
        C(),
        "\twhile "
        "(1)\n\t{\n\t\tvdBeginAtomic\n\t\t\tvdEndAtomic\n\t\t\tbreak;\n\t\tvdEndAtomic\n\t}\n");
}

// Exit For from a Do inside the For cannot be a break: it goes to the For's end label.
TEST_F(JumpTest, ExitForAcrossADoLoopInC) {
    StmtFor* loop = For("i", Num(1), Num(3), nullptr, 10);
    Do(11);
    Open(new StmtIf(current), 12);
    Clause(Ref("c"), 12);
    Exit(ExitFor, loop, 13);
    EndIf(14);
    Loop(15);
    Next(16);
    Add(new StmtExit(current, ExitSub), 17);
    ASSERT_EQ(Compile(), 0) << Errors();
    const std::string text = C();
    EXPECT_NE(text.find("\t\t\t\tgoto endFor10;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("endFor10:\n\t;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tgoto vdExit_vf_work;\n"), std::string::npos) << text;
}

// Program-memory data that holds a label's address gets the label's code offset once
// the procedure's code is complete.
TEST_F(JumpTest, LabelOffsetsGoIntoTheirData) {
    class DataItem : public Symbol {
    public:
        DataItem() : Symbol("table", DtypeUInt, 0) { data.EmitValue(0xFFFFFFFF, 4); }
        Code* CodeBuffer() const override { return const_cast<Code*>(&data); }
        uint32_t CodeSize() const override { return data.length; }
        Code data;
    } item;
    Label* label = NewLabel(":there");
    Assign("g", Num(1), 10);
    PlaceLabel(label, 11);
    Assign("g", Num(2), 12);
    auto* place = static_cast<Statement*>(label->GetStatement());
    item.data.length = 2;
    proc->AddLabelFixup(place, &item, 0);
    item.data.length = 4;
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    EXPECT_EQ(item.data.WordAt(0), 0xFFFF);
    EXPECT_EQ(item.data.WordAt(2), place->CodeStart());
    EXPECT_EQ(place->CodeStart(), 6u);
}

}  // namespace
