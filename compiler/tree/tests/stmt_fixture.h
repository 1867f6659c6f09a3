// Statement trees inside a procedure, built as the front end builds them: blocks opened
// and closed with their end statements, then checked, taken through the flow passes,
// laid out and generated, with the TQVM code proved sound by the code checker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/model/variable.h"
#include "compiler/output/disasm.h"
#include "compiler/output/tests/vmcheck.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/unary.h"
#include "compiler/tree/tests/expr_fixture.h"
#include "testing/support/process.h"

class StmtTest : public ExprTest {
protected:
    Procedure* proc = new Procedure("work", DtypeSub, main, 0);
    Block* current = proc->Body();
    std::vector<Block*> open;

    StmtTest() {
        compiler.SetTargetDevice(1, nullptr, nullptr);
        compiler.SetCodeType(0);
        main->AddSymbol(proc, false);
        proc->SetLine(2);
        main->SetOptimizeBits(OptStringPooling, 1);
    }

    // ---- Declarations ----

    Variable* Global(const char* name, int32_t type, uint32_t address) {
        auto* v = new Variable(name, type, main);
        main->AddSymbol(v, false);
        EXPECT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
        v->SetAddress(address, false);
        return v;
    }

    Variable* Local(const char* name, int32_t type) {
        auto* v = static_cast<Variable*>(proc->DeclareLocal(name, type, nullptr, 0));
        EXPECT_EQ(v->Check(), 0);
        return v;
    }

    // A label of the procedure, and its place in the current block.
    Label* NewLabel(const char* name) {
        auto* label = new Label(name, main);
        proc->Body()->AddSymbol(label, false);
        return label;
    }

    void PlaceLabel(Label* label, uint32_t line) {
        label->SetStatement(Add(new StmtLabel(current, label), line));
    }

    StmtGoto* Goto(const char* name, uint32_t line) {
        auto* jump = Add(new StmtGoto(current, name, true), line);
        jump->ResolveLabel();
        return jump;
    }

    // ---- Expressions ----

    ExprTerm* Ref(const char* name) {
        return ExprTerm::NewName(current, name, nullptr, false, true);
    }
    ExprTerm* Num(int32_t value) { return ExprTerm::NewConstant(current, DtypeIntegral, value); }
    ExprTerm* Bool(bool value) { return ExprTerm::NewBoolean(current, value ? 1 : 0); }
    Expression* Op(int32_t op, Expression* left, Expression* right) {
        return new ExprBinary(op, left, right, current, 0);
    }

    // ---- Statements ----

    template <typename S>
    S* Add(S* statement, uint32_t line) {
        current->AddStatement(statement, line);
        return statement;
    }

    StmtAssign* Assign(const char* name, Expression* value, uint32_t line) {
        ExprTerm* target = Ref(name);
        target->SetLine(line);
        value->SetLine(line);
        return Add(new StmtAssign(current, target, value), line);
    }

    // Opens a block statement in the current block; statements go into it until Close.
    template <typename B>
    B* Open(B* statement, uint32_t line) {
        Add(statement, line);
        open.push_back(current);
        current = statement;
        return statement;
    }

    void Close(uint32_t endKind, uint32_t line) {
        current->AddEndStatement(static_cast<int32_t>(endKind), line);
        current = open.back();
        open.pop_back();
    }

    // For <name> = first To last [Step step] ... Next.
    StmtFor* For(const char* name, Expression* first, Expression* last, Expression* step,
                 uint32_t line) {
        ExprTerm* control = Ref(name);
        control->SetLine(line);
        auto* loop = Open(new StmtFor(current, control, first, last, step, false), line);
        Add(new StmtForTest(loop), line);
        return loop;
    }

    void Next(uint32_t line, const char* name = nullptr) {
        Add(new StmtNext(current, name), line);
        Close(EndFor, line);
    }

    // A Do loop with the test at the top (target bottom) or at the bottom (target top).
    StmtDo* Do(uint32_t line, int32_t sense = LoopAlways, Expression* test = nullptr) {
        auto* loop = Open(new StmtDo(current), line);
        if (test) Add(new StmtLoop(current, LoopBottom, sense, test), line);
        return loop;
    }

    void Loop(uint32_t line, int32_t sense = LoopAlways, Expression* test = nullptr) {
        Add(new StmtLoop(current, LoopTop, sense, test), line);
        Close(EndDo, line);
    }

    // An If clause (condition or null for Else) in the If being built.
    StmtConditional* Clause(Expression* condition, uint32_t line) {
        if (current->Kind() == StmtKindConditional) Close(EndHidden, line);
        if (condition) condition->SetLine(line);
        return Open(new StmtConditional(current, condition), line);
    }

    void EndIf(uint32_t line) {
        Close(EndHidden, line);
        Close(::EndIf, line);
    }

    // ---- Passes ----

    // The procedure checked (answers its errors), taken through the flow passes and
    // finished (its usage pass), as the compile phases do.
    int32_t Compile() {
        proc->AddEndStatement(90);
        proc->MarkUsed();
        const int32_t errors = proc->Resolve() + proc->Check();
        for (int16_t pass = 0; pass <= 3; pass++) proc->RunFlow(pass);
        proc->Finish();
        return errors;
    }

    // The procedure's TQVM code, which the checker must find sound; the context knows
    // the procedures it calls.
    Bytes Vm(const VmCodeContext* context = nullptr) {
        proc->LayoutLocals(nullptr, &vmgen);
        proc->EmitCode(&vmgen, proc->CodeBuffer());
        Code* code = proc->CodeBuffer();
        Bytes bytes(code->data, code->data + code->Size());
        VmCheckOptions options;
        options.context = context;
        VmCheckResult check = CheckVmCode(bytes.data(), bytes.size(), options);
        EXPECT_TRUE(check.Ok()) << check.problems[0] << "\n" << Listing(bytes);
        return bytes;
    }

    static std::string Listing(const Bytes& bytes) {
        return Capture([&](FILE* f) {
            DisassembleRange(bytes.data(), bytes.size(), 0, bytes.size(), 0, f, nullptr);
        });
    }

    // The C text of the body's statements.
    std::string C() {
        compiler.SetCodeType(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        Code code(CodeTypeC);
        proc->Body()->GenerateCode(&cgen, &code);
        return TextOf(code);
    }

    // The C text of the body as the function work() of a program built with the host C
    // compiler and run: what its main prints. The declarations give the variables.
    static std::string RunC(const std::string& declarations, const std::string& body,
                            const std::string& mainBody) {
        const std::string program =
            "#include <stdint.h>\n#include <stdio.h>\n"
            "#define VD_TRUE 0xFF\n#define VD_FALSE 0\n#define VD_BOOL(x) ((x) ? VD_TRUE : "
            "VD_FALSE)\n" +
            declarations + "\nstatic void work(void)\n{\n" + body + "}\n" + "int main(void)\n{\n" +
            mainBody + "\n\treturn 0;\n}\n";
        vdtest::RunResult result = vdtest::BuildAndRun(
            program, {"cc", "-std=c99", "-Wall", "-Werror", "-Wno-unused-label"});
        EXPECT_EQ(result.status, 0) << result.err << program;
        return result.out;
    }

    // The messages of the source lines.
    std::string Errors() {
        std::string text = Messages(), lines;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text.compare(at, 5, "/src/") == 0) lines += text.substr(at, end - at);
            at = end;
        }
        return lines;
    }

    // The code of an expression on its own.
    Bytes ValueCode(Expression* e, int32_t type) {
        std::unique_ptr<Expression> owned(e);
        e->InferType(0);
        return VmCode(e, type);
    }
};

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
