// Call statements and task starts: finding the routine and its messages, the call
// sequence with its arguments (the callee's return takes them off), the stack figure of
// a caller, and CallTask.
#include "compiler/model/tests/dims.h"
#include "compiler/routines/parameter.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/tests/stmt_fixture.h"

namespace {

class CallTest : public StmtTest {
protected:
    CallTest() { Global("g", DtypeInt, 0x100); }

    // Sub P(ByVal a As Integer, ByVal b As Byte): g = a
    Procedure* SubP() {
        auto* p = new Procedure("P", DtypeSub, main, 0);
        main->AddSymbol(p, false);
        p->AddParameter("a", DtypeInt, PassByVal, false, nullptr);
        p->AddParameter("b", DtypeByte, PassByVal, false, nullptr);
        p->AddStatement(
            new StmtAssign(p->Body(), ExprTerm::NewName(p->Body(), "g", nullptr, false, true),
                           ExprTerm::NewName(p->Body(), "a", nullptr, false, true)),
            3);
        p->AddEndStatement(4);
        return p;
    }

    StmtCall* Call(const char* name, std::vector<int32_t> values, uint32_t line) {
        ExprList* args = nullptr;
        for (int32_t v : values) {
            ExprTerm* n = Num(v);
            if (args)
                args->Append(n, false);
            else
                args = new ExprList(n);
        }
        auto* call = Add(new StmtCall(current, name, args, true), line);
        call->SetSubroutineWording(true);
        return call;
    }

    static Bytes CodeOf(Procedure* p) {
        Code* code = p->CodeBuffer();
        return Bytes(code->data, code->data + code->Size());
    }
};

// The arguments are pushed and nothing follows the call: P's return takes them.
TEST_F(CallTest, CalleeReturnTakesTheArguments) {
    Procedure* p = SubP();
    Call("P", {5, 7}, 10);
    ASSERT_EQ(Compile(), 0) << Errors();
    for (int16_t pass = 0; pass <= 3; pass++) p->RunFlow(pass);
    p->Finish();
    p->LayoutLocals(nullptr, &vmgen);
    p->PlaceAt(0x0234);
    p->EmitCode(&vmgen, p->CodeBuffer());
    VmTestContext placed;
    placed.procs = {{0x0234, "", "P", -7, 4}};
    EXPECT_EQ(Vm(&placed), Bytes({0x1B, 0x05, 0x00, 0x1A, 0x07, 0x05, 0x34, 0x02, 0x06}));
    const Bytes body = CodeOf(p);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(Bytes(body.end() - 2, body.end()), Bytes({0x07, 0x03}));
    // The caller's stack: its three argument bytes, the call frame and P's own use.
    EXPECT_EQ(proc->StackUse(false), 3 + 4 + p->StackUse(false));
}

TEST_F(CallTest, RoutinesThatCannotBeCalled) {
    auto* f = new Procedure("F", DtypeSub, main, 0);
    f->SetReturnDataType(DtypeInt);
    main->AddSymbol(f, false);
    f->AddEndStatement(3);
    Call("F", {}, 10);
    Call("Nothing", {}, 11);
    Call("g", {}, 12);
    EXPECT_EQ(Compile(), 3);
    EXPECT_EQ(Errors(),
              "/src/main.bas:10: Error: illegal reference to function \"F\"\n"
              "/src/main.bas:11: Error: reference to undefined subroutine \"Nothing\"\n"
              "/src/main.bas:12: Error: illegal reference to variable \"g\"\n");
}

}  // namespace

namespace {

// A parameter passed by address reaches its argument through the frame slot (TQVM) or
// its pointer (C): stepping it steps the argument, and reading it reads the argument.
TEST_F(CallTest, ByRefParameterIsReachedThroughItsAddress) {
    proc->AddParameter("t", DtypeInt, PassByRef, false, nullptr);
    Assign("t", Op(OpAdd, Ref("t"), Num(1)), 10);
    Assign("g", Ref("t"), 11);
    ASSERT_EQ(Compile(), 0) << Errors();
    EXPECT_EQ(Listing(Vm()),
              "0000 24faff      PSHR_W         bp-6\n"
              "0003 c5          INCI_W\n"
              "0004 30faff      PSHIR_W        bp-6\n"
              "0007 210001      POPA_W         0x0100 (256)\n"
              "000a 0702        RET_B          0x02 (2)\n");
    const std::string text = C();
    EXPECT_EQ(text, "\t*vp_t = (int16_t)((unsigned)*vp_t + 1);\n\tvv_g = *vp_t;\n");
    const std::string body = "#define vp_t (&argument)\n" + text + "#undef vp_t\n";
    EXPECT_EQ(RunC("int16_t vv_g, argument = 41;", body,
                   "\twork();\n\tprintf(\"%d %d\", argument, vv_g);"),
              "42 42");
}

}  // namespace

namespace {

// CallTask Worker, stack: a module Byte array of 40 is the stack and its size; the task's
// address, the stack's and the size go to TASK_START, which takes all three.
TEST_F(CallTest, TaskStartOnAModuleArray) {
    auto* task = new Procedure("Worker", DtypeSub, main, 0);
    main->AddSymbol(task, false);
    task->AddEndStatement(3);
    const DimRecord dims = Dims({{0, 39}});
    auto* stack = new Variable("stack", &dims, DtypeByte, main);
    main->AddSymbol(stack, false);
    ASSERT_EQ(stack->Check(), 0);
    stack->SetStorageClass(StorageStatic);
    stack->SetAddress(0x120, false);
    ExprTerm* stackTerm = Ref("stack");
    auto* start = Add(new StmtCallTask(current, "Worker", nullptr, stackTerm, true), 10);
    stackTerm->SetStatement(start);
    ASSERT_EQ(Compile(), 0) << Errors();
    task->LayoutLocals(nullptr, &vmgen);
    task->PlaceAt(0x0300);
    EXPECT_EQ(Listing(Vm()),
              "0000 1b0003      PSHI_W         0x0300 (768)\n"
              "0003 1b2001      PSHI_W         0x0120 (288)\n"
              "0006 1b2800      PSHI_W         0x0028 (40)\n"
              "0009 fe4a        SCALL          TASK_START\n"
              "000b 06          RET\n");
    EXPECT_EQ(C(), "\tvdTaskStart(vf_Worker, vv_stack, 40, 0);\n");
    // The map's row: what the task needs, the margin, the total and the stack's 40 bytes.
    bool uncertain = true;
    const std::string row = Capture([&](FILE* f) { uncertain = start->WriteMapRow(f); });
    EXPECT_EQ(row, "    18       0     18     40  main.Worker                 main line 10\n");
    // A known need: the map's remark about unknown sizes is not wanted for this row.
    EXPECT_FALSE(uncertain);
}

}  // namespace
