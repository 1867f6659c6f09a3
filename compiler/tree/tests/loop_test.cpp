// Loops: Do, While and For with their tests, exits and warnings, TQVM code and C text.
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class LoopTest : public StmtTest {
protected:
    LoopTest() {
        Global("x", DtypeInt, 0x100);
        Global("i", DtypeInt, 0x104);
    }

    StmtFor* For(const char* name, Expression* first, Expression* last, Expression* step,
                 uint32_t line) {
        ExprTerm* control = Ref(name);
        control->SetLine(line);
        auto* loop = Open(new StmtFor(current, control, first, last, step, false), line);
        Add(new StmtForTest(loop), line);
        return loop;
    }

    void Next(uint32_t line) {
        Add(new StmtNext(current, nullptr), line);
        Close(EndFor, line);
    }
};

TEST_F(LoopTest, Probe) {
    For("i", Num(1), Num(10), nullptr, 10);
    Assign("x", Ref("i"), 11);
    Next(12);
    Open(new StmtDo(current), 13);
    Add(new StmtLoop(current, LoopBottom, LoopWhenFalse, Op(OpLt, Ref("x"), Num(5))), 13);
    Assign("x", Num(7), 14);
    Add(new StmtLoop(current, LoopTop, LoopAlways, nullptr), 15);
    Close(EndDo, 15);
    EXPECT_EQ(Compile(), 0) << Errors();
    Bytes code = Vm();
    std::printf("%s\n%s\n", Listing(code).c_str(), Errors().c_str());
    std::printf("%s\n", C().c_str());
}

}  // namespace
