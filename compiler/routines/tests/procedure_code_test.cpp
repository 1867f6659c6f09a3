// Procedure code: TQVM bodies and frames, C text compiled with the host compiler, and
// the listing, map and API entries. Bodies hold statements that write fixed code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/symtab.h"
#include "testing/support/process.h"
#include "compiler/model/constant.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/tests/fixed_stmt.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/tests/expr_fixture.h"

namespace {

// Runtime macros of the generated text, as the build's headers give them.
const char* const CRuntime =
    "#include <stdint.h>\n"
    "#define VD_USED __attribute__((used))\n"
    "#define VD_INLINE\n#define VD_NO_INLINE\n#define VD_PURE\n"
    "#define VD_PUB_NAME(a, b)\n";

// A String value that a call must hold in a string temporary and release afterwards;
// with sideEffect it also counts as a call.
class TempString : public ExprTerm {
public:
    // The marker tells several such values apart in the expected code: it is the byte pushed in
    // TQVM code and the number in the function name in C.
    TempString(Block* block, uint8_t marker, bool sideEffect = false)
        : ExprTerm(block), marker(marker), sideEffect(sideEffect) {
        SetType(DtypeStr);
    }
    void GenerateCode(CodeGen*, int32_t, Code* out, uint32_t) override {
        if (out->IsC()) {
            out->Printf("vf_Make%u()", static_cast<unsigned>(marker));
            return;
        }
        // One byte stands for the whole String. Where an instruction takes the four bytes of a
        // real String, a test has to make up the other three in the stack depth it gives the
        // checker.
        out->EmitOpByte(PSHI_B, marker);
        out->resultMark = 0;
    }
    // Decides whether the argument survives when the call around it is dropped: with a call inside
    // it must still be evaluated.
    bool HasCall() const override { return sideEffect; }

private:
    uint8_t marker;
    bool sideEffect;
};

class ProcCodeTest : public ExprTest {
protected:
    // Tests start with TQVM output; those that want C text call UseTarget again before they
    // declare anything.
    ProcCodeTest() { UseTarget(CodeTypeVm); }

    void UseTarget(int32_t codeType, const char* device = "TQ24n") {
        // For TQVM code the device name is ignored and device 1 is set; the name counts for C
        // alone.
        compiler.SetTargetDevice(codeType == CodeTypeVm ? 1 : LookupDeviceName(device), nullptr,
                                 nullptr);
        compiler.SetCodeType(codeType);
        // Messages left over from setting the device are dropped, so that MessageLines reports
        // what the test itself causes.
        compiler.Diagnostics().Release();
    }

    Procedure* Proc(const char* name, int32_t type = DtypeSub, uint32_t flags = 0) {
        auto* p = new Procedure(name, DtypeSub, main, flags);
        p->SetLine(3);
        if (type != DtypeSub) p->SetReturnDataType(type);
        // Getting back another object would mean that the name was not entered as a new procedure.
        // Two procedures may share a name if the test makes them overloads.
        EXPECT_EQ(main->DeclareProcedure(p, (flags & SymPrivate) != 0), p);
        return p;
    }

    static Parameter* Param(Procedure* p, const char* name, int32_t type,
                            int32_t passing = PassByVal) {
        Parameter* parameter = p->AddParameter(name, type, passing, false, nullptr);
        parameter->SetLine(p->Line());
        return parameter;
    }

    static FixedStmt* Stmt(Procedure* p, Bytes bytes, std::string text = "",
                           std::function<void(Code*)> hook = nullptr) {
        auto* s = new FixedStmt(p->Body(), std::move(bytes), std::move(text), std::move(hook));
        p->AddStatement(s, 5);
        return s;
    }

    // Resolves, lays out and generates a referenced procedure; its code bytes.
    Bytes Vm(Procedure* p) {
        // The order matters: resolving settles the parameters, the layout then fixes the size of
        // the frame, and the code that opens and removes the frame needs that size. The mark is
        // set once, so a test may call this again for the same procedure.
        if (!p->IsReferenced()) p->MarkUsed();
        p->Resolve();
        p->LayoutLocals(nullptr, &vmgen);
        p->EmitCode(&vmgen, p->CodeBuffer());
        Code* code = p->CodeBuffer();
        return CodeBytes(*code);
    }

    // Checks and generates a procedure as C text: its prototype and its definition.
    std::string CDefinition(Procedure* p) {
        if (!p->IsReferenced()) p->MarkUsed();
        // Unlike the TQVM path there is no layout of locals: in C they are ordinary variables of
        // the function, and the C compiler places them.
        p->Check();
        cgen.SetMode(CodeTypeC);
        p->EmitCode(&cgen, p->CodeBuffer());
        return TextOf(*p->CodeBuffer());
    }

    // The mode selects the form: a prototype ending in a semicolon, or the head of a definition.
    std::string Prototype(Procedure* p, int32_t mode = CHeadPrototype) {
        Code text(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        p->WritePrototype(&cgen, &text, mode);
        return TextOf(text);
    }

    static std::string CName(Procedure* p) {
        // The string is allocated for the caller, so it is copied and then released with free.
        char* text = p->CNameString();
        std::string name = text;
        std::free(text);
        return name;
    }

    // Expected bytes for a change of the stack pointer by n. They come from the emitter itself, so
    // tests state the amount and stay independent of the instruction chosen for it: 6 opens six
    // bytes, -3 removes three.
    static Bytes AddConst(int32_t n) {
        Code code(CodeTypeVm);
        code.EmitAddConst(n);
        return CodeBytes(code);
    }

    // What a String result starts as, four bytes on the stack. Taken from the emitter for the same
    // reason as AddConst.
    static Bytes EmptyString() {
        Code code(CodeTypeVm);
        code.EmitPushLongE000();
        return CodeBytes(code);
    }

    // Long Add(a As Integer, ByRef r As Long) with a body of fixed C text.
    Procedure* AddFunction(const char* text) {
        // The text passed in must use the generated names: vr_Add for the result, vp_a for the
        // value and vp_r for a pointer, so the Long behind it is *vp_r.
        Procedure* add = Proc("Add", DtypeLong);
        Param(add, "a", DtypeInt);
        Param(add, "r", DtypeLong, PassByRef);
        Stmt(add, {}, text);
        return add;
    }

    // The runtime macros, then each procedure's prototype and definition.
    void WriteProgram(Code* program, std::initializer_list<Procedure*> procedures) {
        program->Append(CRuntime);
        for (Procedure* p : procedures) {
            // The definition is generated before the prototype although it is written after it:
            // generating checks the procedure and marks it as used, and both affect the prototype,
            // which gets VD_USED for an unused procedure.
            std::string definition = CDefinition(p);
            program->Append(Prototype(p).c_str());
            program->Append(definition.c_str());
        }
    }

    // Builds the program with a compiler command (the output and source are added) and,
    // when asked, runs it; both must end with status 0.
    static void Build(Code& program, std::vector<std::string> command, bool run) {
        vdtest::RunResult result = vdtest::BuildAndRun(TextOf(program), command, run);
        // One status covers compiling and, if asked for, running, so a nonzero exit code of the
        // test program fails here too. The source is part of the message.
        EXPECT_EQ(result.status, 0) << result.err << TextOf(program);
    }

    static void CompileAndRun(Code& program) {
        // Warnings count as errors, so an unused variable or label in the generated text fails the
        // test.
        Build(program, {"cc", "-std=c11", "-Wall", "-Werror"}, true);
    }

    static Bytes Cat(std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

// ---- TQVM code ----

TEST_F(ProcCodeTest, ReturnInstructionRemovesTheParameterBytes) {
    // A Long parameter takes four bytes. None needs the plain RET, 63 make 252, which still fits
    // the one-byte operand, and 64 make 256, which needs RET_W with the operand 0, 1, low byte
    // first.
    struct Case {
        int32_t longParams;
        Bytes ending;
    } cases[] = {{0, {RET}}, {1, {RET_B, 4}}, {63, {RET_B, 252}}, {64, {RET_W, 0, 1}}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a procedure of its own, as parameters and code stay with it; the counter
        // keeps the names apart.
        Procedure* p = Proc(("P" + std::to_string(n++)).c_str());
        for (int32_t i = 0; i < c.longParams; i++)
            Param(p, ("a" + std::to_string(i)).c_str(), DtypeLong);
        Stmt(p, {NOP});
        EXPECT_TRUE(VmCodeIs(Vm(p), Cat({{NOP}, c.ending}), {})) << c.longParams;
    }
}

TEST_F(ProcCodeTest, LocalSpaceIsOpenedAndExitJumpsLandOnTheReturn) {
    main->SetOptimizeBits(OptJumpReduction, 1);  // no jump threading: the jumps stay as written
    Procedure* p = Proc("Go");
    Param(p, "b", DtypeByte);
    // The Long and the Integer make up the six bytes of local space; the Byte parameter is the 1
    // in the return instruction.
    p->DeclareLocal("x", DtypeLong, nullptr, 0)->MarkUsed();
    p->DeclareLocal("y", DtypeInt, nullptr, 0)->MarkUsed();
    // Records where the jump starts, three bytes back from the end of the buffer. Its distance
    // stays 0 until the end of the body is known: the first jump then skips the NOP and the second
    // jump, four bytes, and the second has nothing to skip.
    Stmt(p, {BRA, 0, 0}, "", [p](Code* out) { p->AddExitJump(out->Size() - 3); });
    Stmt(p, {NOP, BRA, 0, 0}, "", [p](Code* out) { p->AddExitJump(out->Size() - 3); });
    const Bytes open = AddConst(6);
    // Each jump goes over what follows it up to the return.
    EXPECT_TRUE(VmCodeIs(Vm(p), Cat({open, {BRA, 4, 0, NOP, BRA, 0, 0, RET_B, 1}}), {}));
    EXPECT_EQ(p->LocalSpace(), 6);
    EXPECT_EQ(p->CodeSize(), open.size() + 7);
}

TEST_F(ProcCodeTest, InlineBodiesDropTheirFrameInsteadOfReturning) {
    // Inline code runs on into what follows it, so a return would leave the caller. Without
    // parameters and locals there is nothing to tidy up either.
    Procedure* bare = Proc("Bare", DtypeSub, ProcInline);
    Stmt(bare, {NOP});
    EXPECT_TRUE(VmCodeIs(Vm(bare), Bytes{NOP}, VmFragment()));

    Procedure* framed = Proc("Framed", DtypeSub, ProcInline);
    // Two bytes of parameter and one of local: the body opens 1 and removes 3 at its end, the
    // arguments included. The checker starts at depth 2, for the argument already pushed, and has
    // to end at 0.
    Param(framed, "a", DtypeInt);
    framed->DeclareLocal("x", DtypeByte, nullptr, 0)->MarkUsed();
    Stmt(framed, {NOP});
    EXPECT_TRUE(VmCodeIs(Vm(framed), Cat({AddConst(1), {NOP}, AddConst(-3)}), VmFragment(2, 0)));

    // Expanded into a caller, above the caller's locals with its arguments below it.
    Procedure* caller = Proc("Caller");
    caller->SetLocalSpace(10);
    framed->PlaceInlineFrame(caller, nullptr, nullptr);
    // The caller's 10 bytes of locals and the 2 argument bytes lie below, so the inlined locals
    // begin at 12.
    EXPECT_EQ(framed->InlineFrameOffset(), 12);
    Code into(CodeTypeVm);
    // A byte ahead of the body makes it start at an offset other than 0, as it does inside a
    // caller.
    into.EmitByte(HALT);
    framed->EmitBody(&vmgen, &into, true);
    EXPECT_TRUE(
        VmCodeIs(CodeBytes(into), Cat({{HALT}, AddConst(1), {NOP}, AddConst(-3)}), VmFragment(2)));
}

TEST_F(ProcCodeTest, ResultSpaceByReturnType) {
    // The caller makes room for a result before it pushes the arguments. ReturnValueSpace both
    // writes that code and returns the number of bytes: none for a Sub, the size of the type for
    // numbers, and for a String four bytes that already hold an empty one.
    struct Case {
        int32_t type;
        int32_t size;
        Bytes code;
    } cases[] = {{DtypeSub, 0, {}},
                 {DtypeLong, 4, AddConst(4)},
                 {DtypeByte, 1, AddConst(1)},
                 {DtypeStr, 4, EmptyString()}};
    int n = 0;
    for (const Case& c : cases) {
        Procedure* p = Proc(("F" + std::to_string(n++)).c_str(), c.type);
        Code code(CodeTypeVm);
        EXPECT_EQ(p->ReturnValueSpace(&code), c.size) << c.type;
        EXPECT_TRUE(VmCodeIs(CodeBytes(code), c.code, VmFragment())) << c.type;
    }
}

TEST_F(ProcCodeTest, StringTemporariesArePooledInTheFrame) {
    Procedure* p = Proc("Join");
    p->DeclareLocal("x", DtypeInt, nullptr, 0)->MarkUsed();
    // The pool is as large as the largest demand and not the sum: noting 2 and then 1 leaves two
    // temporaries, placed behind the two bytes of x.
    p->NoteStrTemps(2);
    p->NoteStrTemps(1);
    Vm(p);
    const auto desc = static_cast<int32_t>(StrDescSize);
    EXPECT_EQ(p->LocalSpace(), 2 + 2 * desc);
    // The names count from 00, so this is the second temporary.
    auto* second = static_cast<Variable*>(p->Body()->LookupLocal("~strTemp01", 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<int32_t>(second->Address()), 2 + desc);

    // Offsets are handed out from the lowest up. The pool has a fixed size by now, so a third
    // request is an internal error; the message carries the procedure's line.
    EXPECT_EQ(p->AcquireStrTemp(nullptr), 2u);
    EXPECT_EQ(p->AcquireStrTemp(nullptr), static_cast<uint32_t>(2 + desc));
    EXPECT_EQ(InternalErrorOf([&] { p->AcquireStrTemp(nullptr); }),
              "unexpected temp var request, \"/src/main.bas\" line 3");
    Code code(CodeTypeVm);
    p->ReleaseStrTemps(2, &code);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code),
                         Bytes{FREER_STR, 2, 0, FREER_STR, static_cast<uint8_t>(2 + desc), 0},
                         VmFragment()));
    // Nothing is held after the release above, so giving back one more is an error as well.
    EXPECT_EQ(InternalErrorOf([&] { p->ReleaseStrTemps(1, nullptr); }),
              "unexpected temp var release");
}

TEST_F(ProcCodeTest, StackUseAndTaskStackSize) {
    Procedure* task = Proc("Blink");
    Param(task, "n", DtypeInt);
    task->SetTask(true);
    // Pushes four and then two bytes before dropping them, so the deepest point is 6.
    Stmt(task, {PSHI_D, 1, 0, 0, 0, PSHI_W, 2, 0, DROP_W, DROP_D});
    Vm(task);
    EXPECT_EQ(task->StackUse(false), 6);
    // With true the two bytes of the parameter and the four of the call frame are added, 12 in
    // total.
    EXPECT_EQ(task->StackUse(true), 6 + 2 + 4);
    auto* stackSize = static_cast<Constant*>(task->Body()->LookupLocal("$stackSize", 0));
    ASSERT_NE(stackSize, nullptr);
    ExprTerm* value = stackSize->GetValue();
    ASSERT_NE(value, nullptr);
    // $stackSize is a constant of the task's body. Its value becomes known with the generated
    // code: the 12 bytes from above and 14 more.
    EXPECT_EQ(value->Word(), 12u + 14u);

    // The native analysis' figure stands in C output.
    task->SetTaskStackSize(80, true);
    EXPECT_EQ(stackSize->GetValue()->Word(), 80u);
    UseTarget(CodeTypeC);
    // Starts as false so that the true expected below must have been written by TaskStackNeed.
    bool uncertain = false;
    EXPECT_EQ(task->TaskStackNeed(true, &uncertain), 92);
    EXPECT_TRUE(uncertain);
}

// ---- Warnings of a body ----

// A procedure whose closing statement can be chosen.
class ClosedProc : public Procedure {
public:
    using Procedure::Procedure;
    // These setters reach members that Procedure keeps for derived classes, so a test can put a
    // body into a state without the source text that would lead to it.
    void SetEnd(Statement* s) { endStatement = s; }
    void MarkFlowDone() { flowDone = true; }
    // Makes calls of this procedure removable, which CallTest uses to see what is kept of the
    // arguments.
    void SetNoEffect() { hasEffect = false; }
};

TEST_F(ProcCodeTest, BodyWarnings) {
    // Made directly and not with Proc, because the helper creates a plain Procedure without the
    // setters used here.
    auto* sub = new ClosedProc("Loop", DtypeSub, main, 0);
    main->DeclareProcedure(sub, false);
    Stmt(sub, {NOP});
    Statement* end = Stmt(sub, {});
    sub->SetEnd(end);
    // The end of the body cannot be reached, which is what the warning about never returning is
    // about. Reachability is set by hand, and the flow is then marked as done.
    end->SetReachable(false);
    sub->MarkFlowDone();
    Vm(sub);
    Vm(sub);  // once per body

    // An empty body gets the message that the value is not set; one with a statement that does not
    // set it gets the milder one about paths.
    Procedure* empty = Proc("Empty", DtypeInt);
    Vm(empty);
    Procedure* partial = Proc("Partial", DtypeInt);
    Stmt(partial, {NOP});
    Vm(partial);
    Procedure* set = Proc("Set", DtypeInt);
    // Marked as assigned, so Set causes no message.
    set->GetReturnValue()->SetAssignedOnce(true);
    Vm(set);
    Procedure* abstract = Proc("Abstract", DtypeInt);
    // An abstract procedure has no body that could set the value, and none is asked for.
    abstract->SetFlagBits(ProcAbstract, ProcAbstract);
    Vm(abstract);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:3: Warning(2): \"Empty\", the return value is not set\n"
              "/src/main.bas:3: Warning(2): \"Partial\", not all paths set the return value\n"
              "/src/main.bas:5: Warning(8): subroutine will never return\n");
}

// ---- C text ----

TEST_F(ProcCodeTest, CNames) {
    UseTarget(CodeTypeC);
    // A name used once gets no number in its prefix.
    Procedure* only = Proc("Main");
    EXPECT_EQ(CName(only), "vf_Main");

    // The value 0 leaves overloading in force, so both procedures called Show can exist.
    main->SetOptimizeBits(OptOverload, 0);
    Procedure* first = Proc("Show");
    Param(first, "a", DtypeInt);
    Procedure* second = Proc("Show");
    Param(second, "a", DtypeLong);
    // Asked for after both are declared: the first one is numbered as well, which depends on the
    // second being there.
    EXPECT_EQ(CName(first), "vf1_Show");
    EXPECT_EQ(CName(second), "vf2_Show");

    Procedure* ext = Proc("Ext", DtypeSub, ProcDeclared);
    // Of this alias the @ in front and the text from the parenthesis on are left out of the name.
    ext->SetAlias("@ext_impl(int", true);
    EXPECT_EQ(CName(ext), "ext_impl");
    // A declared procedure without an alias is external code, so its name is used as written and
    // gets no vf_ prefix.
    Procedure* plain = Proc("Plain", DtypeSub, ProcDeclared);
    EXPECT_EQ(CName(plain), "Plain");
}

TEST_F(ProcCodeTest, Prototypes) {
    UseTarget(CodeTypeC);
    // Not marked as used, hence VD_USED, which keeps the C compiler from discarding a function
    // that nothing refers to.
    Procedure* unused = Proc("Idle");
    EXPECT_EQ(Prototype(unused), "void vf_Idle(void) VD_USED;\n");

    // Inline makes the function static, a ByRef parameter becomes a pointer, and since the
    // procedure is marked as used below, VD_USED is absent.
    Procedure* f = Proc("Scale", DtypeLong, ProcInline | ProcPure);
    Param(f, "a", DtypeInt);
    Param(f, "r", DtypeLong, PassByRef);
    f->Resolve();
    f->MarkUsed();
    EXPECT_EQ(Prototype(f),
              "static inline int32_t vf_Scale(int16_t vp_a, int32_t *vp_r) VD_INLINE VD_PURE;\n");

    // A private procedure is static and carries its module in the name; the second line publishes
    // a further name for it.
    Procedure* hidden = Proc("Hidden", DtypeSub, SymPrivate);
    hidden->SetFlags(ProcNoInline);
    hidden->MarkUsed();
    EXPECT_EQ(Prototype(hidden),
              "static void mmain_vf_Hidden(void) VD_NO_INLINE;\n"
              "VD_PUB_NAME(__vf_04main_Hidden, mmain_vf_Hidden);\n");

    // An AVR definition head has no attribute macro; the name goes on the next line.
    EXPECT_EQ(Prototype(f, CHeadDefinition),
              "static inline int32_t\nvf_Scale(int16_t vp_a, int32_t *vp_r)");

    Procedure* at = Proc("At", DtypeSub, ProcDeclared);
    // With an alias that starts with @ no prototype is written at all.
    at->SetAlias("@at_impl", true);
    EXPECT_EQ(Prototype(at), "");
    Procedure* full = Proc("Full", DtypeInt, ProcDeclared);
    // The alias brings its own parameter list, open at the end. The prototype takes it as it is,
    // adds the closing parenthesis and puts the procedure's return type in front.
    full->SetAlias("full_impl(int a, char *b", true);
    EXPECT_EQ(Prototype(full), "int16_t full_impl(int a, char *b);\n");
}

TEST_F(ProcCodeTest, CalleesAreDeclaredBeforeTheirCallers) {
    UseTarget(CodeTypeC);
    Procedure* top = Proc("Top");
    Procedure* mid = Proc("Mid");
    Procedure* leaf = Proc("Leaf");
    Procedure* based = Proc("Jump");
    // A procedure with a base address is called through that address, so there is no function of
    // its name to declare, and it is missing from the expected text.
    based->SetBaseExpression(ExprTerm::NewUnsignedInteger(main, 0x300));
    top->AddCall(mid);
    top->AddCall(based);
    mid->AddCall(leaf);
    leaf->AddCall(mid);  // a cycle is declared once
    for (Procedure* p : {top, mid, leaf, based}) p->MarkUsed();
    Code text(CodeTypeC);
    cgen.SetMode(CodeTypeC);
    // The callees' own callees come first, so Leaf stands before Mid. Top is not in the output, as
    // its own head is written elsewhere.
    top->EmitCalleeDefinitions(&cgen, &text);
    EXPECT_EQ(TextOf(text), "void vf_Leaf(void);\nvoid vf_Mid(void);\n");
}

TEST_F(ProcCodeTest, SecondNamesOfADefinition) {
    UseTarget(CodeTypeC);
    Procedure* p = Proc("Tick");
    p->SetFlags(ProcAliasDefined);
    // From a plain alias the prototype of the second name is built with the procedure's own types.
    p->SetAlias("tick", true);
    p->MarkUsed();
    EXPECT_EQ(Prototype(p, CHeadDefinition),
              "void tick(void) VD_ALIAS_NAME(vf_Tick);\nvoid\nvf_Tick(void)");
    // After a leading = the alias is a complete declaration and is used word for word.
    p->SetAlias("=void tick_alias(void)", true);
    EXPECT_EQ(Prototype(p, CHeadDefinition),
              "void tick_alias(void) VD_ALIAS_NAME(vf_Tick);\nvoid\nvf_Tick(void)");
}

TEST_F(ProcCodeTest, DefinitionHeadOnTheEsp8266) {
    // On this device a definition head carries an attribute macro, and the interrupt flag selects
    // a different one.
    UseTarget(CodeTypeC, "esp8266");
    Procedure* p = Proc("Tick");
    EXPECT_EQ(Prototype(p, CHeadDefinition), "void VD_FUNC_ATTR_NORMAL\nvf_Tick(void)");
    Procedure* handler = Proc("Irq", DtypeSub, ProcInterruptAttr);
    EXPECT_EQ(Prototype(handler, CHeadDefinition), "void VD_FUNC_ATTR_INT_HDLR\nvf_Irq(void)");
}

// The definitions are real C: the host compiler builds them and the program runs.
TEST_F(ProcCodeTest, GeneratedFunctionsCompileAndRun) {
    UseTarget(CodeTypeC);
    // The body also writes through vp_r, so the program can check that a ByRef change reaches the
    // caller's variable.
    Procedure* add = AddFunction("\tvr_Add = vp_a + *vp_r;\n\t*vp_r = 0;\n");

    Procedure* go = Proc("Go");
    Param(go, "r", DtypeLong, PassByRef);
    // The statement text jumps to the exit label by its name, and the hook tells the procedure
    // that the label is needed. Without the hook the goto would have no target; a label written
    // without a jump would fail the build, where warnings are errors.
    Stmt(go, {}, "\tif (*vp_r) goto vdExit_vf_Go;\n", [go](Code*) { go->SetExitJumpUsed(true); });
    Stmt(go, {}, "\t*vp_r = 7;\n");

    Code program(CodeTypeC);
    WriteProgram(&program, {add, go});
    EXPECT_NE(TextOf(program).find("vdExit_vf_Go:\n\treturn;\n}\n"), std::string::npos);
    // Different exit codes tell the checks apart. Add(3, r = 5) must give 8 and clear r; Go leaves
    // s at 1, since a nonzero value takes the early exit; Go with r, now 0, runs on and sets it to
    // 7.
    program.Append(
        "int main(void)\n{\n\tint32_t r = 5, s = 1;\n"
        "\tif (vf_Add(3, &r) != 8 || r != 0) return 1;\n"
        "\tvf_Go(&s);\n\tif (s != 1) return 2;\n\tvf_Go(&r);\n\treturn r == 7 ? 0 : 3;\n}\n");

    CompileAndRun(program);
}

// A ByVal String parameter keeps its string type while the body runs; a String result
// is handed back as a temporary.
TEST_F(ProcCodeTest, StringParametersAndResultsInC) {
    UseTarget(CodeTypeC);
    Procedure* f = Proc("Name", DtypeStr);
    // Puts the String in second place, so the 2 in the name of the saved type follows the
    // parameter's position.
    Param(f, "n", DtypeInt);
    Param(f, "s", DtypeStr);
    std::string text = CDefinition(f);
    EXPECT_NE(text.find("\tuint8_t vdStrTypeSave2;\n\tVD_FIX_PARM_STR(vdStrTypeSave2, vp_s);\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\treturn(VD_STR_TEMP(vr_Name));\n}\n"), std::string::npos) << text;
}

// The run-time library reaches a String variable through its address: a ByRef String
// is that address (of a string of any kind) and its value is read through it; a ByVal
// String is the procedure's own variable.
TEST_F(ProcCodeTest, StringParametersAsValuesAndAsTargets) {
    UseTarget(CodeTypeC);
    Procedure* f = Proc("Fill");
    Parameter* byRef = Param(f, "r", DtypeStr, PassByRef);
    Parameter* byVal = Param(f, "v", DtypeStr);
    // Called for its effect on the procedure, which is checked by it; the text is not used. The
    // lambda below then asks for the parameters alone.
    CDefinition(f);
    auto text = [&](Parameter* p, bool asAddress) {
        Code out(CodeTypeC);
        p->EmitStrDesc(&cgen, &out, nullptr, nullptr, asAddress);
        return TextOf(out);
    };
    EXPECT_EQ(text(byRef, false), "vdStrDesc(vp_r)");
    EXPECT_EQ(text(byRef, true), "vp_r");
    EXPECT_EQ(text(byVal, false), "vp_v");
    EXPECT_EQ(text(byVal, true), "&vp_v");
}

TEST_F(ProcCodeTest, LibraryDeclarationLines) {
    UseTarget(CodeTypeC);
    Procedure* p = Proc("Beep");
    Param(p, "n", DtypeByte);
    // The line names the C function as an alias, so a program that includes the declaration calls
    // the function under the name it was compiled with.
    EXPECT_EQ(Capture([&](FILE* f) { p->EmitDeclaration(&cgen, f); }),
              "Declare Sub Beep(ByVal n As Byte) Attribute(\"Alias:vf_Beep\")\n");

    Procedure* f = Proc("Level", DtypeInt);
    Procedure* callee = Proc("Read");
    callee->AddLinkSyms("adc");
    // LinkCall is called on the callee and given the caller. Both have the symbol adc, but the
    // expected line names it once.
    callee->LinkCall(f);
    f->AddLinkSyms("timer", "adc");
    // The last argument is the nesting depth, here one tab.
    EXPECT_EQ(Capture([&](FILE* file) { f->EmitDeclarationAt(&cgen, file, 1); }),
              "\tDeclare Function Level() As Integer Attribute(\"Alias:vf_Level\", "
              "\"LinkSym:timer,adc\")\n");
}

// ---- Listings and report entries ----

TEST_F(ProcCodeTest, ListingBlock) {
    Procedure* f = Proc("Sum", DtypeInt);
    // Marked as used, so the note about missing references stands at b alone.
    Param(f, "a", DtypeInt)->MarkUsed();
    Param(f, "b", DtypeInt);
    Stmt(f, {NOP});
    f->MarkUsed();
    Vm(f);
    std::string text = Capture([&](FILE* file) { f->WriteListingAt(file, 2); });
    // Offsets count down from the frame. The call frame takes 4 bytes and the two Integers 4,
    // which puts a at -8 and b at -6; the result was reserved before them, at -10.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "  +Function main.Sum(ByVal parameter Integer:procedure.a[-8], "
              "ByVal parameter Integer:procedure.b[-6] (not referenced)):Integer[-10]\n");
    // The result, set by no statement, starts as 0: six bytes before the body's three.
    EXPECT_NE(text.find("  End Function\nCode size: 9, local space: 0\n--- TQVM Code\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("--- End TQVM Code\n"), std::string::npos);
}

TEST_F(ProcCodeTest, CallListsAndApiLine) {
    Procedure* top = Proc("Top");
    EXPECT_EQ(Capture([&](FILE* f) { top->WriteCallsList(f, "  ", false); }), "  [none]\n");

    Procedure* worker = Proc("Worker");
    worker->SetTask(true);
    Procedure* helper = Proc("Helper");
    // After this Top calls Helper: the callee is the object and the caller the argument. The two
    // lists then show the link from either end.
    helper->LinkCall(top);
    worker->LinkCall(top);
    EXPECT_EQ(Capture([&](FILE* f) { top->WriteCallsList(f, "  ", false); }),
              "  main.Helper\n  main.Worker (task)\n");
    EXPECT_EQ(Capture([&](FILE* f) { worker->WriteCalledByList(f, "> "); }), "> main.Top\n");

    Procedure* api = Proc("Api");
    Param(api, "a", DtypeInt);
    Param(api, "b", DtypeByte);
    Param(api, "c", DtypeLong, PassByRef);
    // With a width, a $ marks the start of each parameter and the blank after the comma is gone;
    // with 0 the line is plain text.
    EXPECT_EQ(Capture([&](FILE* f) { api->WriteApiEntry(f, 20); }),
              "Api($ByVal a As Integer,$ByVal b As Byte,$ByRef c As Long)\n");
    EXPECT_EQ(Capture([&](FILE* f) { api->WriteApiEntry(f, 0); }),
              "Api(ByVal a As Integer, ByVal b As Byte, ByRef c As Long)\n");
}

// ---- Calls ----

class CallTest : public ProcCodeTest {
protected:
    // A caller with a Long local x at frame offset 2.
    CallTest() {
        caller = Proc("Caller");
        x = static_cast<Variable*>(caller->DeclareLocal("x", DtypeLong, nullptr, 0));
        x->MarkUsed();
        // Set by hand because the caller is not laid out in most of these tests, though the
        // expected code needs a known offset.
        x->SetAddress(2, false);
    }

    // The list belongs to the caller of Args: VmCall and CCall delete it, so each call needs a new
    // one. The context is set for the whole list at once and lets the names inside be found in the
    // calling procedure.
    ExprList* Args(std::initializer_list<Expression*> items) {
        auto* list = new ExprList(nullptr);
        for (Expression* e : items) list->Append(e, list->Count() == 0);
        list->SetContext(caller->Body(), caller);
        return list;
    }
    ExprTerm* Int(int32_t value) { return ExprTerm::NewInteger(caller->Body(), value); }
    ExprTerm* X() { return ExprTerm::NewSymbolRef(caller->Body(), x, "x", true); }

    // The checker's options for code that calls these procedures where they are placed.
    VmCheckOptions Calling(std::initializer_list<Procedure*> callees, int32_t entryDepth = 0) {
        // The options point to the member placed, which is refilled here, so they are good until
        // the next use of Calling. Addresses are read now: a callee has to be placed before this
        // runs. The negative number is what a return takes off the stack, the call frame and the
        // parameter bytes.
        placed.procs.clear();
        for (Procedure* p : callees)
            placed.procs.push_back(
                {p->Address(), "", p->Name(), -VmCallFrame - p->ParamBytes(), 0});
        VmCheckOptions options = VmFragment(entryDepth);
        options.context = &placed;
        return options;
    }

    // Tests pass 0 for a call whose result stays on the stack, and leave the default DtypeSub for
    // a call used as a statement.
    Bytes VmCall(Procedure* callee, ExprList* args, int32_t wanted = DtypeSub) {
        Code code(CodeTypeVm);
        callee->EmitCall(&vmgen, wanted, caller, 7, args, &code);
        delete args;
        return CodeBytes(code);
    }

    std::string CCall(Procedure* callee, ExprList* args) {
        // The generator is shared, so its mode is set before each call. The wanted type is
        // DtypeSub, which makes the text that of a statement.
        Code code(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        callee->EmitCall(&cgen, DtypeSub, caller, 7, args, &code);
        delete args;
        return TextOf(code);
    }

    Procedure* caller;
    Variable* x;
    // A member and not a local variable, because the options returned by Calling hold its address.
    VmTestContext placed;
};

TEST_F(CallTest, VmCallReservesTheResultAndPushesArguments) {
    Procedure* f = Proc("Add", DtypeLong);
    Param(f, "a", DtypeInt);
    Param(f, "r", DtypeLong, PassByRef);
    f->Resolve();
    // Gives the callee its final address, which appears as 34 12, low byte first.
    f->PlaceAt(0x1234);
    // Copies of the two arguments to build the expected code from; the ones inside the call are
    // deleted with their list.
    std::unique_ptr<Expression> five(Int(5)), xRef(X());
    xRef->SetContext(caller->Body(), caller);
    // The order on the stack is fixed: four bytes for the Long result, the Integer a, then the
    // address of x for the ByRef r, as the callee finds them by their offsets.
    EXPECT_TRUE(VmCodeIs(VmCall(f, Args({Int(5), X()}), 0),
                         Cat({AddConst(4),
                              VmCode(five.get(), DtypeInt),
                              VmCode(xRef.get(), DtypeRef),
                              {CALL, 0x34, 0x12}}),
                         Calling({f})));

    // A callee without an address yet is recorded for the image writer.
    Procedure* g = Proc("Later");
    Code code(CodeTypeVm);
    g->EmitCall(&vmgen, DtypeSub, caller, 7, nullptr, &code);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), Bytes{CALL, 0, 0}, Calling({g})));
    // The operand is left as 0 and its place noted: offset 1 is the byte after the opcode, where
    // the address goes later.
    ASSERT_NE(code.symbolReferences, nullptr);
    EXPECT_EQ(code.symbolReferences->symbol, g);
    EXPECT_EQ(code.symbolReferences->offset, 1u);

    // Locals and temporaries belong to a calling procedure, so a call without one is refused.
    EXPECT_EQ(InternalErrorOf([&] { g->EmitCall(&vmgen, DtypeSub, nullptr, 7, nullptr, &code); }),
              "missing calling procedure");
}

TEST_F(CallTest, StringResultsAndStringTemporaries) {
    caller->NoteStrTemps(2);
    // The layout has to follow the note, as it is what reserves the two temporaries. They lie at
    // the end of the frame, so their offsets are counted back from its size.
    caller->LayoutLocals(nullptr, &vmgen);
    const auto base = static_cast<uint8_t>(caller->LocalSpace() - 2 * StrDescSize);
    const auto second = static_cast<uint8_t>(base + StrDescSize);

    Procedure* f = Proc("Join", DtypeStr);
    Param(f, "a", DtypeStr);
    Param(f, "b", DtypeStr);
    f->Resolve();
    f->PlaceAt(0x40);
    // A String argument is moved to a temporary as soon as it is pushed, the first to the lower
    // one. Both are freed after the call, when the callee has finished with them.
    EXPECT_TRUE(VmCodeIs(
        VmCall(f, Args({new TempString(caller->Body(), 1), new TempString(caller->Body(), 2)}), 0),
        Cat({EmptyString(),
             {PSHI_B, 1,    TMP_STR, base,    0,         PSHI_B, 2, TMP_STR,   second, 0,
              CALL,   0x40, 0,       STK_STR, FREER_STR, second, 0, FREER_STR, base,   0}}),
        Calling({f})));

    // The pool is free again for the next call.
    EXPECT_EQ(caller->AcquireStrTemp(nullptr), base);
}

TEST_F(CallTest, CallsWithoutEffectKeepOnlyArgumentsWithSideEffects) {
    // Not declared with Proc, since SetNoEffect exists in the derived class only.
    auto* idle = new ClosedProc("Idle", DtypeSub, main, 0);
    main->DeclareProcedure(idle, false);
    idle->AddParameter("a", DtypeStr, PassByVal, false, nullptr);
    idle->AddParameter("b", DtypeInt, PassByVal, false, nullptr);
    idle->Resolve();
    idle->SetNoEffect();
    // The stand-in's marker is one byte of the four of the String that DROP_S takes.
    EXPECT_TRUE(VmCodeIs(VmCall(idle, Args({new TempString(caller->Body(), 9, true), Int(1)})),
                         Bytes{PSHI_B, 9, DROP_S}, VmFragment(3)));
    UseTarget(CodeTypeC);
    // C keeps what the arguments do as well: the call goes, the argument's call stays.
    EXPECT_EQ(CCall(idle, Args({new TempString(caller->Body(), 9, true), Int(1)})),
              "(void)(vf_Make9())");
    // Without a side effect nothing remains, not even an empty statement.
    EXPECT_EQ(CCall(idle, Args({new TempString(caller->Body(), 9, false), Int(1)})), "");

    // Without the optimisation the call stays.
    UseTarget(CodeTypeVm);
    // In these calls a 1 switches an optimisation off, as with OptJumpReduction further up.
    main->SetOptimizeBits(OptUselessCode, 1);
    idle->PlaceAt(0x10);
    // The String argument is passed for real now, so a temporary must be noted and laid out first.
    caller->NoteStrTemps(1);
    caller->LayoutLocals(nullptr, &vmgen);
    const auto temp = static_cast<uint8_t>(caller->LocalSpace() - StrDescSize);
    std::unique_ptr<Expression> one(Int(1));
    EXPECT_TRUE(VmCodeIs(VmCall(idle, Args({new TempString(caller->Body(), 9, true), Int(1)})),
                         Cat({{PSHI_B, 9, TMP_STR, temp, 0},
                              VmCode(one.get(), DtypeInt),
                              {CALL, 0x10, 0, FREER_STR, temp, 0}}),
                         Calling({idle}, 3)));
}

TEST_F(CallTest, BasedCalleesAreCalledThroughTheirAddress) {
    Procedure* early = Proc("Early");
    Procedure* late = Proc("Late");
    Procedure* based = Proc("Jump");
    based->SetBaseExpression(ExprTerm::NewUnsignedInteger(main, 0x300));
    based->Resolve();
    // The list attached last before the call's line applies.
    for (auto [target, line] : {std::pair{early, 2u}, std::pair{late, 9u}}) {
        auto* targets = new ObjPtrList();
        targets->Add(target);
        caller->AddCallTargets(new CallTargets(based, targets, line, main));
    }
    std::unique_ptr<Expression> address(ExprTerm::NewUnsignedInteger(main, 0x300));
    // The address is pushed as a value, and CALLS takes it from the stack.
    const Bytes expected = Cat({VmCode(address.get(), TargetAddrType), {CALLS}});
    Code code(CodeTypeVm);
    based->EmitCall(&vmgen, DtypeSub, caller, 7, nullptr, &code);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), expected, VmFragment()));
    ASSERT_NE(code.callSites, nullptr);
    ASSERT_EQ(code.callSites->Count(), 1);
    auto* site = static_cast<CallTargets*>(code.callSites->GetAt(0));
    // The offset noted is that of the CALLS instruction itself, the last byte of the code.
    EXPECT_EQ(site->GetCodeOffset(), expected.size() - 1);
    EXPECT_EQ(site->Targets()->GetAt(0), early);
    uint32_t major = 0, minor = 0, build = 0;
    compiler.MinVersion(&major, &minor, &build);
    // Major, minor and build packed into one number: 2 * 10000 + 3 * 100 + 1 stands for 2.3.1.
    EXPECT_EQ(major * 10000 + minor * 100 + build, 20301u);
}

// The call goes through its own macro; avr-gcc, whose code pointers are 16 bits wide,
// builds the text.
TEST_F(CallTest, BasedCalleesInCGoThroughAnIndirectCallMacro) {
    UseTarget(CodeTypeC);
    Procedure* based = Proc("Send");
    Param(based, "a", DtypeByte);
    Param(based, "b", DtypeByte);
    based->SetBaseExpression(ExprTerm::NewUnsignedInteger(main, 0x300));
    based->Resolve();
    // Without a list of targets attached before the line of the call, the check of
    // IndirectCallTargets below would have nothing to find.
    auto* targets = new ObjPtrList();
    targets->Add(caller);
    caller->AddCallTargets(new CallTargets(based, targets, 2, main));
    std::unique_ptr<Expression> address(ExprTerm::NewUnsignedInteger(main, 0x300));
    const std::string call = CCall(based, Args({Int(5), Int(6)}));
    // The address is cast to a function pointer whose type comes from the parameters, so C passes
    // the two arguments as it would to a function declared that way.
    EXPECT_EQ(call, "IC0((void (*)(uint8_t, uint8_t))(uint16_t)(" +
                        CText(address.get(), TargetAddrType) + "), 5, 6)");
    ASSERT_EQ(compiler.IndirectCallTargets().Count(), 1);
    // The recorded entry is the very list attached above and not a copy.
    EXPECT_EQ(compiler.IndirectCallTargets().GetAt(0), targets);

    Code program(CodeTypeC);
    program.Append("#include <stdint.h>\n#define vdMarkLo(n)\n#define vdMarkHi(n)\n");
    program.AppendCode(&compiler.IndirectCallMacros(), 0);
    program.Printf("void call(void)\n{\n\t%s;\n}\n", call.c_str());
    // Compiled and not linked or run: there is no function at 0x300 to call.
    Build(program, {"avr-gcc", "-mmcu=atmega328p", "-std=gnu11", "-Wall", "-Werror", "-c"}, false);
}

TEST_F(CallTest, InlineCalleesAreExpandedInPlace) {
    Procedure* twice = Proc("Twice", DtypeSub, ProcInline);
    Param(twice, "a", DtypeByte);
    Stmt(twice, {NOP});
    twice->Resolve();
    // Must come before the call is generated, because the expanded body addresses its parameter
    // relative to the caller's frame.
    twice->PlaceInlineFrame(caller, nullptr, nullptr);
    std::unique_ptr<Expression> seven(Int(7));
    // No call instruction: the argument is pushed, the body follows, and the last step removes the
    // one argument byte that a return would have removed.
    EXPECT_TRUE(VmCodeIs(VmCall(twice, Args({Int(7)})),
                         Cat({VmCode(seven.get(), DtypeByte), {NOP}, AddConst(-1)}), VmFragment()));
}

TEST_F(CallTest, CCallsCastToTheAliasParameterTypes) {
    UseTarget(CodeTypeC);
    Procedure* ext = Proc("Ext", DtypeSub, ProcDeclared);
    // The types in the alias decide the casts, not those of the declaration: a is an Integer here
    // but is passed as long.
    ext->SetAlias("ext_put(long, unsigned char", true);
    ext->AddLinkSyms("uart");
    Param(ext, "a", DtypeInt);
    Param(ext, "b", DtypeByte);
    ext->Resolve();
    std::unique_ptr<Expression> xValue(X());
    xValue->SetContext(caller->Body(), caller);
    EXPECT_EQ(CCall(ext, Args({Int(5), X()})),
              "ext_put((long)5, (unsigned char)" + CText(xValue.get(), DtypeByte) + ")");
    // Calling the procedure hands its link symbol on to the caller, which then needs the same
    // library part.
    EXPECT_EQ(caller->LinkSyms().Count(), 1);

    Procedure* byRef = Proc("Fill");
    Param(byRef, "r", DtypeLong, PassByRef);
    byRef->Resolve();
    // No alias, no casts: a ByRef argument is simply the address of the variable.
    EXPECT_EQ(CCall(byRef, Args({X()})), "vf_Fill(" + CText(xValue.get(), DtypeRef) + ")");
}

TEST_F(CallTest, TaskArgumentsInC) {
    UseTarget(CodeTypeC);
    Procedure* task = Proc("Worker");
    Param(task, "n", DtypeInt);
    Param(task, "big", DtypeLong);
    Param(task, "r", DtypeLong, PassByRef);
    Param(task, "v", DtypeLong);
    task->Resolve();
    // Constants and variables take different ways. The bytes of a constant are swapped while the
    // text is written, 0x1234 to 0x3412 and 0x01020304 to 0x04030201; a variable is wrapped in a
    // macro chosen by its size, or by being passed as a pointer.
    ExprList* args = Args({Int(0x1234), ExprTerm::NewLong(caller->Body(), 0x01020304), X(), X()});
    Code text(CodeTypeC);
    cgen.SetMode(CodeTypeC);
    task->EmitTaskParams(&cgen, &text, args);
    delete args;
    std::unique_ptr<Expression> xValue(X());
    xValue->SetContext(caller->Body(), caller);
    EXPECT_EQ(TextOf(text), "0x3412, 0x04030201L, vdTaskParmPointer(" +
                                CText(xValue.get(), DtypeRef) + "), vdTaskParmDword(" +
                                CText(xValue.get(), DtypeLong) + ")");
}

TEST_F(CallTest, ProcedureAndParameterAddresses) {
    Procedure* f = Proc("Handler");
    Param(f, "v", DtypeInt);
    Param(f, "r", DtypeLong, PassByRef);
    f->Resolve();
    f->PlaceAt(0x0102);
    Code code(CodeTypeVm);
    f->EmitAddress(&vmgen, &code, DtypeUInt);
    // The index counts from 0, so 1 is r. Below the frame lie its 4 bytes and r's own 2, which
    // gives -6, written FA FF. The word read there is the address that the caller passed.
    f->EmitParamRef(&vmgen, &code, 1);
    EXPECT_TRUE(
        VmCodeIs(CodeBytes(code), Bytes{PSHI_D, 2, 1, 0, 0, PSHR_W, 0xFA, 0xFF}, VmFragment()));
    // Index 0 is passed by value and holds no address to push, so the TQVM form refuses it; the C
    // form further down just names the parameter.
    EXPECT_EQ(InternalErrorOf([&] { f->EmitParamRef(&vmgen, &code, 0); }),
              "unexpected parameter type");

    UseTarget(CodeTypeC);
    Code text(CodeTypeC);
    // The wanted type selects the form: as a number the address goes through vdFlashAddr, as a
    // reference it is the plain address of the function.
    f->EmitAddress(&cgen, &text, DtypeUInt);
    text.Append(" ");
    f->EmitAddress(&cgen, &text, DtypeRef);
    text.Append(" ");
    f->EmitParamRef(&cgen, &text, 0);
    EXPECT_EQ(TextOf(text), "vdFlashAddr(&vf_Handler) &vf_Handler vp_v");
}

// A call written into a body is real C: the program calls through it and runs.
TEST_F(CallTest, CCallsCompileAndRun) {
    UseTarget(CodeTypeC);
    Procedure* add = AddFunction("\tvr_Add = vp_a + *vp_r;\n");
    Procedure* user = Proc("User", DtypeLong);
    Param(user, "n", DtypeLong, PassByRef);
    // Both are resolved before any code is generated, because the call is made from inside User's
    // body while that body is being written.
    add->Resolve();
    user->Resolve();
    auto* r = static_cast<Parameter*>(user->Body()->LookupLocal("n", 0));
    // The hook writes the assignment around the call in three pieces. It captures the local
    // variables by reference and runs inside WriteProgram, so they must live until then.
    Stmt(user, {}, "", [&](Code* out) {
        auto* args = new ExprList(ExprTerm::NewInteger(user->Body(), 30));
        args->Append(ExprTerm::NewSymbolRef(user->Body(), r, "n", true), false);
        args->SetContext(user->Body(), user);
        out->Append("\tvr_User = ");
        add->EmitCall(&cgen, 0, user, 5, args, out);
        out->Append(";\n");
        delete args;
    });

    Code program(CodeTypeC);
    // add goes first, since C needs its prototype ahead of the call in User. The program adds 30
    // to n = 12 and expects 42.
    WriteProgram(&program, {add, user});
    program.Append(
        "int main(void)\n{\n\tint32_t n = 12;\n\treturn vf_User(&n) == 42 ? 0 : 1;\n}\n");

    CompileAndRun(program);
}

}  // namespace
