// Console output: each item sent by the system call (TQVM) or the runtime routine of its
// type (C), then the line end.
#include "compiler/tree/exprlist.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

// The two globals get fixed addresses, so the listing can name them: s at 0x102 appears as the
// operand 258.
class MiscTest : public StmtTest {
protected:
    MiscTest() {
        Global("x", DtypeInt, 0x100);
        Global("s", DtypeStr, 0x102);
    }

    // The statement takes the list in its constructor, so the list can be told its statement only
    // afterwards. Both links are in place before Compile() runs.
    StmtDebugPrint* Print(ExprList* items, uint32_t line) {
        auto* print = Add(new StmtDebugPrint(current, items, true, "Debug.Print"), line);
        items->SetStatement(print, true);
        return print;
    }
};

TEST_F(MiscTest, DebugPrintSendsEachItemThenTheLineEnd) {
    auto* items = new ExprList(Ref("s"));
    items->Append(ExprTerm::NewString(current, "!", true), false);
    Print(items, 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    // The literal is pushed inline as its length 01 and then the character 0x21; variable and
    // literal share the same OUTSTR call.
    EXPECT_EQ(Listing(Vm()),
              "0000 18          DUP_D\n"
              "0001 1b0201      PSHI_W         0x0102 (258)\n"
              "0004 fe26        SCALL          OUTSTR\n"
              "0006 090121      PSHI_S         \"!\"\n"
              "0009 fe26        SCALL          OUTSTR\n"
              "000b fe27        SCALL          OUTEOL\n"
              "000d 06          RET\n");
    EXPECT_EQ(C(), "\tvdSendString(vv_s);\n\tvdSendPStrN(VD_PSTR(\"!\"), 1);\n\tvdSendCRLF();\n");
}

}  // namespace
