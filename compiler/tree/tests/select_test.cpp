// Select Case: the cases test in turn on the selection kept on the stack, a known
// selection keeps only its case, and the C text is a chain of ifs on a copy.
#include "compiler/tree/range.h"
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class SelectTest : public StmtTest {
protected:
    SelectTest() {
        Global("x", DtypeInt, 0x100);
        Global("y", DtypeInt, 0x102);
    }

    // Select Case <selection>: Case 1 (y = 1), Case 2 To 4 (y = 2), Case Else (y = 3).
    void Select(Expression* selection, uint32_t line) {
        selection->SetLine(line);
        Open(new StmtSelect(current, selection), line);
        Case(new ExprList(Num(1)), 1, line + 1);
        Case(new ExprList(new ExprRange(Num(2), Num(4), current)), 2, line + 3);
        Case(nullptr, 3, line + 5);
        Close(EndSelect, line + 7);
    }

    void Case(ExprList* values, int32_t assigned, uint32_t line) {
        Open(new StmtCase(current, values), line);
        Assign("y", Num(assigned), line + 1);
        Add(new StmtEndCase(current), line + 1);
        Close(EndHidden, line + 1);
    }
};

TEST_F(SelectTest, CasesTestTheSelectionInTurn) {
    Select(Ref("x"), 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    Vm();
    const std::string text = C();
    EXPECT_EQ(RunC("int16_t vv_x, vv_y;", text,
                   "\tfor (vv_x = 0; vv_x <= 5; vv_x++) {\n"
                   "\t\twork();\n\t\tprintf(\"%d \", vv_y);\n\t}"),
              "3 1 2 2 2 3 ");
}

// k = 3: only the body of the case whose range holds 3 is generated, and the assignment
// to k goes with the tests that read it (the frame still holds k and the range's copy of
// the selection).
TEST_F(SelectTest, KnownSelectionKeepsOnlyItsCase) {
    Local("k", DtypeInt);
    Assign("k", Num(3), 9);
    Select(Ref("k"), 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 18          DUP_D\n"
              "0001 1b0200      PSHI_W         0x0002 (2)\n"
              "0004 210201      POPA_W         0x0102 (258)\n"
              "0007 06          RET\n");
}

}  // namespace
