// Shared pieces of the library tests: a compiler with a module and a calling procedure,
// calls of library routines built as the front end builds them, their TQVM code, and a
// run of that code in the test interpreter with the value printed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/constant.h"
#include "compiler/model/variable.h"
#include "compiler/output/tests/vmcheck.h"
#include "compiler/output/vminstr.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/tests/expr_fixture.h"
#include "testing/tqvm/tests/tqvmtest.h"

class LibTest : public ExprTest {
protected:
    LibTest() { UseDevice(CodeTypeVm); }

    // The target device and code type; TQ24a runs every VM routine, TQ24 lacks some.
    void UseDevice(int32_t codeType, const char* device = "TQ24a") {
        compiler.SetTargetDevice(LookupDeviceName(device), nullptr, nullptr);
        compiler.GetDevice()->LoadDeviceFile(VANDREL_BIN_DIR "/xml", &compiler);
        compiler.SetCodeType(codeType);
        compiler.Diagnostics().Release();
    }

    Procedure* Caller() {
        if (!caller) {
            caller = new Procedure("Main", DtypeSub, main, 0);
            main->DeclareProcedure(caller, false);
            caller->NoteStrTemps(4);
            caller->LayoutLocals(nullptr, &vmgen);
        }
        return caller;
    }

    // A module variable at a fixed address.
    Variable* Var(const char* name, int32_t type, uint32_t address, int32_t low = 0,
                  int32_t high = -1) {
        auto* v = new Variable(name, type, main);
        if (high >= low) v->SetSingleDimension(low, high, true);
        main->AddSymbol(v, false);
        v->Check();
        v->SetStorageClass(StorageStatic);
        v->SetAddress(address, false);
        v->MarkUsed();
        return v;
    }

    ExprTerm* Name(const char* name, uint32_t line = 7) {
        return At(ExprTerm::NewName(Caller()->Body(), name, nullptr, false, true), line);
    }
    ExprTerm* Int(int32_t value) {
        ExprTerm* term = At(ExprTerm::NewConstant(main, DtypeIntegral, value < 0 ? -value : value));
        if (value < 0) term->NegateConst();
        return term;
    }
    // A named constant of a type (a literal alone would be untyped once checked).
    ExprTerm* Typed(int32_t type, double value) {
        const std::string name = "k" + std::to_string(++constants);
        auto* constant =
            new Constant(name.c_str(), type, ExprTerm::NewConstant(main, type, value), main);
        main->AddSymbol(constant, false);
        constant->Check();
        return Name(constant->Name());
    }
    ExprTerm* Real(double value) {
        ExprTerm* term = At(ExprTerm::NewConstant(main, DtypeReal, value < 0 ? -value : value));
        if (value < 0) term->NegateConst();
        return term;
    }
    ExprTerm* Str(const char* text) { return At(ExprTerm::NewString(main, text, true)); }

    // A call term of a routine, bound and checked in the calling procedure; the call's
    // messages go to its line.
    ExprTerm* Call(const char* name, std::initializer_list<Expression*> args, uint32_t line = 7) {
        ExprList* list = nullptr;
        for (Expression* a : args) {
            if (list)
                list->Append(a, false);
            else
                list = new ExprList(a);
        }
        ExprTerm* term = At(ExprTerm::NewName(Caller()->Body(), name, list, true, true), line);
        term->SetContext(Caller()->Body(), Caller());
        calls.emplace_back(term);
        return term;
    }

    // Binding and checking as the expression check does; the error count.
    int32_t Check(ExprTerm* call, int32_t mode = 0) {
        return call->InferType(mode == 3 ? 0 : 1) + call->Check(mode, 0);
    }

    LibFunc* Routine(const char* name, int32_t language = LangVandrel) {
        return dynamic_cast<LibFunc*>(FindBuiltInSymbol(main, name, language, nullptr));
    }

    Bytes Vm(ExprTerm* call, int32_t wanted) {
        Code code(CodeTypeVm);
        call->GenerateCode(&vmgen, wanted, &code, 0);
        return CodeBytes(code);
    }

    // The program: the call's code in the main task, its value printed, and the system
    // routines it calls placed behind with their calls bound. The code passes the checker.
    std::string Run(ExprTerm* call, int32_t wanted, const std::string& setup = "") {
        Code code(CodeTypeVm);
        call->GenerateCode(&vmgen, wanted, &code, 0);
        return RunCode(code, wanted, setup);
    }

    std::string RunCode(Code& code, int32_t printed, const std::string& setup = "");

    Procedure* caller = nullptr;
    std::vector<std::unique_ptr<ExprTerm>> calls;
    int32_t constants = 0;
};

// The text that prints the value of a type on top of the stack.
inline std::string PrintText(int32_t type) {
    switch (type) {
    case DtypeBool: return "  SCALL CVTS_X\n";
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return "  SCALL CVTS_B\n";
    case DtypeInt: return "  SCALL CVTS_I\n";
    case DtypeUInt: return "  SCALL CVTS_W\n";
    case DtypeLong: return "  SCALL CVTS_L\n";
    case DtypeULong: return "  SCALL CVTS_D\n";
    case DtypeSng: return "  PSHI_B 255\n  SCALL CVTS_F\n";
    default: return "";
    }
}

inline std::string LibTest::RunCode(Code& code, int32_t printed, const std::string& setup) {
    const std::string head =
        tqvmtest::Boot(setup + "  ADDSP_B " + std::to_string(Caller()->LocalSpace()) + "\n");
    std::string tail =
        (printed == DtypeSub ? "" : PrintText(printed) + "  SCALL OUTSTR\n  SCALL OUTEOL\n") +
        "  RET\n";
    std::vector<uint8_t> image = vmasm::Assemble(head);
    const uint32_t start = uint32_t(image.size());
    image.insert(image.end(), code.data, code.data + code.length);
    std::vector<uint8_t> rest = vmasm::Assemble(tail);
    image.insert(image.end(), rest.begin(), rest.end());
    const uint32_t end = uint32_t(image.size());
    VmTestContext context;
    for (CodeRef* ref = code.symbolReferences; ref; ref = ref->next) {
        auto* routine = dynamic_cast<SysFunc*>(ref->symbol);
        if (!routine) continue;
        uint32_t at = 0;
        for (const auto& p : context.procs)
            if (p.name == routine->Name()) at = p.address;
        if (!at) {
            at = uint32_t(image.size());
            const SysFuncRow& row = routine->Row();
            std::vector<uint8_t> body(row.code, row.code + row.length);
            for (const char* f = row.fixups; *f;) {
                char* next = nullptr;
                const size_t offset = std::strtoul(f, &next, 10);
                const uint32_t word = (body[offset] | body[offset + 1] << 8) + at;
                body[offset] = uint8_t(word);
                body[offset + 1] = uint8_t(word >> 8);
                f = *next == ',' ? next + 1 : next;
            }
            image.insert(image.end(), body.begin(), body.end());
            context.procs.push_back({at, "", routine->Name(), -routine->ParamBytes() - 4,
                                     uint32_t(routine->StackUse(true))});
        }
        image[start + ref->offset] = uint8_t(at);
        image[start + ref->offset + 1] = uint8_t(at >> 8);
    }
    VmCheckOptions options;
    options.address = start;
    options.context = &context;
    options.returnDepth = 0;
    VmCheckResult checked = CheckVmCode(image.data() + start, end - start, options);
    std::string problems;
    for (const std::string& p : checked.problems) problems += "[checker: " + p + "]";
    tqvm::Image program;
    program.code = image;
    tqvm::RunResult r = tqvm::Run(program);
    std::string console = r.console;
    for (size_t at = console.find('\r'); at != std::string::npos; at = console.find('\r'))
        console.erase(at, 1);
    if (r.status != tqvm::RunStatus::Ended) return problems + "[" + r.fault + "]" + console;
    return problems + console;
}
