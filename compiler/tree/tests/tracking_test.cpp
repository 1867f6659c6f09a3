// Value tracking: versions of locals and globals, constants carried through straight
// code, joins after If and at loop heads, useless assignments removed, and the code that
// results.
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

    // The phi statements of a block, dumped one a line.
    static std::string Phis(Block* block) {
        std::string text;
        for (Statement* s = block->FirstStatement(); s; s = s->Next()) {
            if (s->Kind() != StmtKindPhi) continue;
            text += Capture([&](FILE* f) { s->Dump(f, 0); }) + "\n";
        }
        return text;
    }
};

TEST_F(TrackingTest, Probe) {
    Assign("x", Num(5), 10);
    Assign("y", Op(OpAdd, Ref("x"), Num(1)), 11);
    Assign("g", Ref("y"), 12);
    auto* ifs = Open(new StmtIf(current), 13);
    Clause(Ref("c"), 13);
    Assign("x", Num(1), 14);
    EndIf(15);
    Assign("g", Ref("x"), 16);
    ASSERT_EQ(Compile(), 0) << Errors();
    std::printf("%s\n", Phis(ifs).c_str());
    std::printf("%s\n%s\n", Listing(Vm()).c_str(), Errors().c_str());
}

}  // namespace
