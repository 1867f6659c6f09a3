// If statements: clause order, Boolean conditions, constant and repeated conditions with
// their warnings, and the TQVM code and C text of the clause chain.
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class IfTest : public StmtTest {
protected:
    // The addresses are fixed so that the listings can be compared exactly. They appear in the
    // code low byte first: y at 0x102 is stored as 02 01.
    IfTest() {
        Global("x", DtypeInt, 0x100);
        Global("y", DtypeInt, 0x102);
        Global("b", DtypeBool, 0x104);
    }

    // If <first> ... ElseIf <second> ... Else ... End If, assigning 1, 2 and 3 to y.
    void Chain(Expression* first, Expression* second) {
        Open(new StmtIf(current), 10);
        Clause(first, 10);
        Assign("y", Num(1), 11);
        Clause(second, 12);
        Assign("y", Num(2), 13);
        Clause(nullptr, 14);
        Assign("y", Num(3), 15);
        EndIf(16);
    }
};

TEST_F(IfTest, ClauseChainTestsEachConditionInTurn) {
    Chain(Op(OpGt, Ref("x"), Num(1)), Op(OpLt, Ref("x"), Num(-1)));
    ASSERT_EQ(Compile(), 0) << Errors();
    // Jump distances count from the end of the three-byte jump: the BRA_F at 0007 adds 9 to 000a
    // and lands on 0013, the next test. The first two clauses end with a jump to 002c, while the
    // Else falls through to it and needs none.
    EXPECT_EQ(Listing(Vm()),
              "0000 1e0001      PSHA_W         0x0100 (256)\n"
              "0003 1b0100      PSHI_W         0x0001 (1)\n"
              "0006 b4          CMPGT_I\n"
              "0007 040900      BRA_F          0013\n"
              "000a 1b0100      PSHI_W         0x0001 (1)\n"
              "000d 210201      POPA_W         0x0102 (258)\n"
              "0010 011900      BRA            002c\n"
              "0013 1e0001      PSHA_W         0x0100 (256)\n"
              "0016 1bffff      PSHI_W         0xffff (65535)\n"
              "0019 b7          CMPLT_I\n"
              "001a 040900      BRA_F          0026\n"
              "001d 1b0200      PSHI_W         0x0002 (2)\n"
              "0020 210201      POPA_W         0x0102 (258)\n"
              "0023 010600      BRA            002c\n"
              "0026 1b0300      PSHI_W         0x0003 (3)\n"
              "0029 210201      POPA_W         0x0102 (258)\n"
              "002c 06          RET\n");
    const std::string text = C();
    EXPECT_EQ(text,
              "\tif (vv_x > 1)\n\t{\n\t\tvv_y = 1;\n\t}\n"
              "\telse if (vv_x < -1)\n\t{\n\t\tvv_y = 2;\n\t}\n"
              "\telse\n\t{\n\t\tvv_y = 3;\n\t}\n");
    // The C text is also run, with x at -5, 0 and 5. -5 is below -1 and gives 2, 0 meets neither
    // condition and gives 3, and 5 is above 1 and gives 1.
    EXPECT_EQ(RunC("int16_t vv_x, vv_y;", text,
                   "\tfor (vv_x = -5; vv_x <= 5; vv_x += 5) {\n"
                   "\t\twork();\n\t\tprintf(\"%d \", vv_y);\n\t}"),
              "2 3 1 ");
}

TEST_F(IfTest, ClauseOrderAndBooleanConditions) {
    Open(new StmtIf(current), 10);
    Clause(Ref("b"), 10);
    Clause(nullptr, 11);
    Clause(Ref("b"), 12);
    Clause(nullptr, 13);
    Clause(Ref("x"), 14);
    EndIf(15);
    // The four errors come from three clauses: the last one has an Integer condition and also
    // follows an Else, so it is reported twice, with the type first. An error in one clause does
    // not stop the checks of those after it.
    EXPECT_EQ(Compile(), 4);
    EXPECT_EQ(Errors(),
              "/src/main.bas:12: Error: 'ElseIf' clause must appear before 'Else' clause\n"
              "/src/main.bas:13: Error: only one 'Else' clause is allowed\n"
              "/src/main.bas:14: Error: conditional requires a Boolean or Bit expression\n"
              "/src/main.bas:14: Error: 'ElseIf' clause must appear before 'Else' clause\n");
}

TEST_F(IfTest, BasicXConditionsMustBeBoolean) {
    // The language setting narrows the rule for conditions: the message no longer offers Bit as an
    // alternative to Boolean.
    main->SetLanguage(1);
    Open(new StmtIf(current), 10);
    Clause(Ref("x"), 10);
    EndIf(11);
    EXPECT_EQ(Compile(), 1);
    EXPECT_EQ(Errors(), "/src/main.bas:10: Error: conditional requires a Boolean expression\n");
}

// A repeated condition can never be chosen; its clause generates nothing.
TEST_F(IfTest, RepeatedConditionIsAlwaysFalse) {
    Chain(Op(OpGt, Ref("x"), Num(1)), Op(OpGt, Ref("x"), Num(1)));
    ASSERT_EQ(Compile(), 0) << Errors();
    // Code is generated before the messages are read, so the expected text covers both steps and
    // would show a warning given twice.
    const Bytes code = Vm();
    EXPECT_EQ(Errors(), "/src/main.bas:12: Warning(7): conditional expression is always false\n");
    const std::string listing = Listing(code);
    // The search text is the operand as the listing prints it. The address of y prints as 0x0102
    // (258) and cannot match, so a hit could only come from the body that assigns 2. The Else must
    // still be there, since x can be 1 or less.
    EXPECT_EQ(listing.find("0x0002 (2)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0x0003 (3)"), std::string::npos) << listing;
}

TEST_F(IfTest, ConverseConditionIsAlwaysTaken) {
    // If b does not hold, Not b must, so one of the two clauses is taken in every case. The Else
    // can never run, and its value 3 must be missing from the code.
    Chain(Ref("b"), new ExprUnary(OpNot, Ref("b"), current, 0));
    ASSERT_EQ(Compile(), 0) << Errors();
    const Bytes code = Vm();
    EXPECT_EQ(Errors(),
              "/src/main.bas:12: Warning(7): conditional expression is the converse of an earlier "
              "condition, subsequent conditionals will never be reached\n");
    EXPECT_EQ(Listing(code).find("0x0003 (3)"), std::string::npos) << Listing(code);
}

// A Not before the condition is dropped: the jump is taken when the operand holds.
TEST_F(IfTest, NotConditionJumpsWhenItsOperandHolds) {
    Open(new StmtIf(current), 10);
    Clause(new ExprUnary(OpNot, Ref("b"), current, 0), 10);
    Assign("y", Num(1), 11);
    EndIf(12);
    ASSERT_EQ(Compile(), 0) << Errors();
    // No instruction for the Not appears: BRA_T at 0003 adds 6 to 0006 and skips the body when b
    // is true. The C text has no such jump to invert and keeps the negation in its condition.
    EXPECT_EQ(Listing(Vm()),
              "0000 1d0401      PSHA_B         0x0104 (260)\n"
              "0003 030600      BRA_T          000c\n"
              "0006 1b0100      PSHI_W         0x0001 (1)\n"
              "0009 210201      POPA_W         0x0102 (258)\n"
              "000c 06          RET\n");
    EXPECT_EQ(C(), "\tif (!vv_b)\n\t{\n\t\tvv_y = 1;\n\t}\n");
}

// A first clause that is always taken and ends in a Goto leaves the statements after
// the If unreachable: they generate nothing.
TEST_F(IfTest, AlwaysTakenClauseWithGotoEndsTheRun) {
    Label* label = NewLabel(":done");
    Open(new StmtIf(current), 10);
    Clause(Bool(true), 10);
    Goto(":done", 11);
    EndIf(12);
    Assign("y", Num(1), 13);
    Assign("y", Num(2), 14);
    PlaceLabel(label, 15);
    Assign("y", Num(3), 16);
    ASSERT_EQ(Compile(), 0) << Errors();
    // The assignments of 1 and 2 stand between the If and the label, so their values must be
    // missing. The label can be reached through the Goto, which ends the unreachable stretch and
    // keeps the assignment of 3.
    const std::string listing = Listing(Vm());
    EXPECT_EQ(listing.find("(1)"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("(2)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0x0003 (3)"), std::string::npos) << listing;
    // The warning about the constant condition is the only message: the two dropped assignments
    // are not reported separately here.
    EXPECT_EQ(Errors(), "/src/main.bas:10: Warning(7): conditional expression is always true\n");
}

}  // namespace
