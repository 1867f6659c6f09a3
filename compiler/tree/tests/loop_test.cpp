// Loops: Do, While and For with their tests, exits and warnings, TQVM code and C text.
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class LoopTest : public StmtTest {
protected:
    LoopTest() {
        Global("x", DtypeInt, 0x100);
        Global("i", DtypeInt, 0x104);
        Global("b", DtypeByte, 0x106);
        Global("c", DtypeBool, 0x107);
        Global("s", DtypeInt, 0x108);
    }
};

// For i = 1 To 10 with an Integer control and no step: the start is stored, the control
// tested against 10 (CMPGT_I, BRA_T to the end) and stepped in place (INCA_W).
TEST_F(LoopTest, ForWithUnitStep) {
    Assign("x", Num(0), 9);
    For("i", Num(1), Num(10), nullptr, 10);
    Assign("x", Op(OpAdd, Ref("x"), Ref("i")), 11);
    Next(12);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0000      PSHI_W         0x0000 (0)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 1b0100      PSHI_W         0x0001 (1)\n"
              "0009 210401      POPA_W         0x0104 (260)\n"
              "000c 1e0401      PSHA_W         0x0104 (260)\n"
              "000f 1b0a00      PSHI_W         0x000a (10)\n"
              "0012 b4          CMPGT_I\n"
              "0013 031000      BRA_T          0026\n"
              "0016 1e0001      PSHA_W         0x0100 (256)\n"
              "0019 1e0401      PSHA_W         0x0104 (260)\n"
              "001c 36          ADD_W\n"
              "001d 210001      POPA_W         0x0100 (256)\n"
              "0020 e50401      INCA_W         0104\n"
              "0023 01e6ff      BRA            000c\n"
              "0026 06          RET\n");
    const std::string text = C();
    EXPECT_EQ(text,
              "\tvv_x = 0;\n"
              "\tfor (vv_i = 1; vv_i <= 10; vv_i = (int16_t)((unsigned)vv_i + 1))\n\t{\n\t\tvv_x = (int16_t)((unsigned)vv_x + vv_i);\n\t}\n");
    EXPECT_EQ(RunC("int16_t vv_x, vv_i;", text, "\twork();\n\tprintf(\"%d %d\", vv_x, vv_i);"),
              "55 11");
}

// For i = 10 To 1: the body never runs; only the start is stored.
TEST_F(LoopTest, ForThatNeverRuns) {
    For("i", Num(10), Num(1), nullptr, 10);
    Assign("x", Ref("i"), 11);
    Next(12);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0a00      PSHI_W         0x000a (10)\n"
              "0003 210401      POPA_W         0x0104 (260)\n"
              "0006 06          RET\n");
    EXPECT_EQ(Errors(), "/src/main.bas:10: Warning(7): For loop will never be executed\n");
}

TEST_F(LoopTest, ForThatMayNeverTerminate) {
    For("b", Num(1), Num(255), nullptr, 10);
    Next(11);
    For("b", Num(9), Num(0), Num(-1), 12);
    Next(13);
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    EXPECT_EQ(Errors(),
              "/src/main.bas:10: Warning(11): For loop may never terminate\n"
              "/src/main.bas:12: Warning(11): For loop may never terminate\n");
}

TEST_F(LoopTest, ForControlChecks) {
    For("i", Num(1), Num(3), nullptr, 10);
    For("i", Num(1), Num(3), nullptr, 11);
    Next(12);
    Next(13, "x");
    For("nothing", Num(1), Num(3), nullptr, 14);
    Next(15);
    EXPECT_EQ(Compile(), 4);
    EXPECT_EQ(Errors(),
              "/src/main.bas:11: Error: nested For loops cannot use the same control variable\n"
              "/src/main.bas:13: Error: variable \"x\" doesn't match the For statement\n"
              "/src/main.bas:14: Error: reference to undefined identifier \"nothing\"\n"
              "/src/main.bas:14: Error: control variable \"nothing\" is undefined\n");
}

// BasicX (always Option Strict) wants a local control and a step of 1 or -1.
TEST_F(LoopTest, BasicXForLoops) {
    main->SetLanguage(1);
    Local("j", DtypeInt);
    For("i", Num(1), Num(9), nullptr, 9);
    Next(9);
    For("j", Num(1), Num(9), Num(2), 10);
    Next(11);
    For("j", Num(1), Num(9), Ref("x"), 12);
    Next(13, "j");
    Compile();
    EXPECT_EQ(
        Errors(),
        "/src/main.bas:9: Error: loop control \"i\" must be a local variable with Option Strict\n"
        "/src/main.bas:10: Error: the step expression must evaluate to 1 or -1\n"
        "/src/main.bas:12: Error: the step expression must be a constant value of 1 or -1\n"
        "/src/main.bas:13: Error: BasicX does not allow the specification of the control "
        "variable on 'Next'\n");
}

// A step known only at run time keeps the end, the step and its direction in
// temporaries; the C condition follows the direction.
TEST_F(LoopTest, ForWithVariableStep) {
    For("i", Num(1), Ref("x"), Ref("s"), 10);
    Assign("b", Num(1), 11);
    Next(12);
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    const std::string text = C();
    EXPECT_NE(text.find("\t\t_vv_forStepDownTemp01 = _vv_forStepTemp01 < 0x0;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\tfor (vv_i = 1; _vv_forStepDownTemp01 ? (vv_i >= _vv_forEndTemp01) : "
                        "(vv_i <= _vv_forEndTemp01); vv_i = (int16_t)((unsigned)vv_i + "
                        "(unsigned)(_vv_forStepTemp01)))\n"),
              std::string::npos)
        << text;
}

// Do ... Loop never ends: what follows is never executed.
TEST_F(LoopTest, EndlessLoop) {
    Do(10);
    Assign("x", Num(1), 11);
    Loop(12);
    Assign("x", Num(2), 13);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0100      PSHI_W         0x0001 (1)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 01f7ff      BRA            0000\n"
              "0009 06          RET\n");
    EXPECT_EQ(Errors(),
              "/src/main.bas:13: Warning(7): statement will never be executed\n"
              "/src/main.bas:90: Warning(8): subroutine will never return\n");
}

TEST_F(LoopTest, ExitDoLeavesTheLoop) {
    StmtDo* loop = Do(10);
    Assign("x", Num(1), 11);
    auto* exit = Add(new StmtExit(current, ExitDo), 12);
    exit->SetExited(loop);
    Loop(13);
    Assign("x", Num(2), 14);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_TRUE(loop->FallsThrough());
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0100      PSHI_W         0x0001 (1)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 1b0200      PSHI_W         0x0002 (2)\n"
              "0009 210001      POPA_W         0x0100 (256)\n"
              "000c 06          RET\n");
}

// Do While False: the body is never reached. Loop Until True: the bottom jump is never
// taken; no jump is made and the continuation condition is reported as always false.
TEST_F(LoopTest, ConstantTests) {
    Do(10, LoopWhenFalse, Bool(false));
    Assign("x", Num(1), 11);
    Loop(12);
    Do(13);
    Assign("x", Num(2), 14);
    Loop(15, LoopWhenFalse, Bool(true));
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0200      PSHI_W         0x0002 (2)\n"
              "0003 210001      POPA_W         0x0100 (256)\n"
              "0006 06          RET\n");
    EXPECT_EQ(Errors(),
              "/src/main.bas:10: Warning(7): conditional expression is always false\n"
              "/src/main.bas:15: Warning(7): conditional expression is always false\n");
}

// The C forms: test at the top (while), at the top negated (Until), at the bottom.
TEST_F(LoopTest, CForms) {
    Do(10, LoopWhenFalse, Ref("c"));
    Assign("x", Num(1), 11);
    Loop(12);
    Do(13, LoopWhenTrue, Ref("c"));
    Assign("x", Num(2), 14);
    Loop(15);
    Do(16);
    Assign("x", Num(3), 17);
    Loop(18, LoopWhenFalse, Ref("c"));
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    EXPECT_EQ(C(),
              "\twhile (vv_c)\n\t{\n\t\tvv_x = 1;\n\t}\n"
              "\twhile (!vv_c)\n\t{\n\t\tvv_x = 2;\n\t}\n"
              "\tdo\n\t{\n\t\tvv_x = 3;\n\t} while (!vv_c);\n");
}

}  // namespace

namespace {

// The tests of loops and Ifs reach the procedure's stack figure: each test's peak counts
// (six bytes for x > s + x above the two of the end temporary), and its conditional jump,
// placed after the statement's own code, takes the Boolean off again, so that tests in a
// row do not add up.
TEST_F(LoopTest, TestsCountForTheStackAndLeaveNothing) {
    For("i", Num(1), Ref("x"), nullptr, 10);
    Assign("s", Num(4), 11);
    Next(12);
    Do(20, LoopWhenFalse, Op(OpLt, Ref("x"), Ref("s")));
    Assign("i", Num(2), 21);
    Loop(22);
    Do(24);
    Assign("i", Num(3), 25);
    Loop(26, LoopWhenTrue, Op(OpLt, Ref("x"), Ref("s")));
    for (uint32_t line : {30u, 34u}) {
        Open(new StmtIf(current), line);
        Clause(Op(OpGt, Ref("x"), Op(OpAdd, Ref("s"), Ref("x"))), line);
        Assign("i", Num(1), line + 1);
        EndIf(line + 2);
    }
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    EXPECT_EQ(proc->StackUse(false), 2 + 6);
}

}  // namespace
