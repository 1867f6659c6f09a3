// If statements: clause order, Boolean conditions, constant and repeated conditions with
// their warnings, and the TQVM code and C text of the clause chain.
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class IfTest : public StmtTest {
protected:
    IfTest() {
        Global("x", DtypeInt, 0x100);
        Global("y", DtypeInt, 0x102);
    }
};

TEST_F(IfTest, Probe) {
    Open(new StmtIf(current), 10);
    Clause(Op(OpGt, Ref("x"), Num(1)), 10);
    Assign("y", Num(1), 11);
    Clause(Op(OpGt, Ref("x"), Num(1)), 12);
    Assign("y", Num(3), 13);
    Clause(nullptr, 14);
    Assign("y", Num(2), 15);
    EndIf(16);
    EXPECT_EQ(Compile(), 0) << Errors();
    Bytes code = Vm();
    std::printf("%s\n%s\n", Listing(code).c_str(), Errors().c_str());
    std::printf("%s\n", C().c_str());
}

}  // namespace
