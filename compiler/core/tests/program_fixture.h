// A whole program built in code for the default TQ device, run through the compile
// phases the way the driver runs them, and the texts its writers produce.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/module.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/tests/fixed_stmt.h"
#include "compiler/target/devtables.h"

using Bytes = std::vector<uint8_t>;

// One program with its own compiler, as one run of the compiler has.
class Program {
public:
    // The program's own directory holds the device description files.
    Compiler compiler{VANDREL_BIN_DIR "/vandrel"};
    Module* prog;

    explicit Program(const char* device = nullptr) {
        compiler.SetTargetDevice(device ? LookupDeviceName(device) : 1, nullptr, nullptr);
        compiler.SetCodeType(CodeTypeVm);
        prog = compiler.NewModule("prog", "/src/prog.bas");
    }

    // A public Sub (a Function of the type when given) at a line of the module.
    Procedure* Sub(const char* name, uint32_t line = 3, int32_t type = DtypeSub,
                   Module* module = nullptr, bool makePrivate = false) {
        module = module ? module : prog;
        auto* p = new Procedure(name, DtypeSub, module, makePrivate ? SymPrivate : SymPublic);
        p->SetLine(line);
        if (type != DtypeSub) p->SetReturnDataType(type);
        EXPECT_EQ(module->DeclareProcedure(p, makePrivate), p);
        return p;
    }

    // A statement of fixed code in a procedure's body; the hook adds code after it.
    static FixedStmt* Stmt(Procedure* p, Bytes bytes, uint32_t line = 4,
                           std::function<void(Code*)> hook = nullptr) {
        auto* s = new FixedStmt(p->Body(), std::move(bytes), "", std::move(hook));
        p->AddStatement(s, line);
        return s;
    }

    // A module-level variable (Private when asked).
    Variable* Global(const char* name, int32_t type, uint32_t flags = 0, uint32_t line = 2) {
        Symbol* s = prog->DeclareVariable(name, type, nullptr, flags);
        EXPECT_NE(s, nullptr);
        s->SetLine(line);
        return static_cast<Variable*>(s);
    }

    // The checks and the compile run as the driver calls them; the error count.
    int32_t Build(int32_t mode = 0, const char* entry = "Main") {
        int32_t errors = compiler.CheckOptions(entry, false);
        errors += compiler.MessageCount(true);
        if (!errors) compiler.Compile("/src/prog.bas", "/src/prog.tqb", entry, mode, false);
        return compiler.MessageCount(true);
    }

    // The messages, and nothing else, as the driver prints them.
    std::string Messages() {
        return Capture([&](FILE* f) { compiler.PrintMessages(f, nullptr); });
    }

    std::string Image(const char* entry = "Main", bool library = false) {
        return Capture([&](FILE* f) { compiler.WriteTqvmImage(f, entry, library); });
    }

    // The placed code of the whole program, in address order.
    Bytes PlacedCode() {
        Bytes code;
        for (int32_t i = 0; i < compiler.PlacedItems().Count(); i++) {
            Code* buffer = static_cast<Symbol*>(compiler.PlacedItems().GetAt(i))->CodeBuffer();
            code.insert(code.end(), buffer->data, buffer->data + buffer->Size());
        }
        return code;
    }
};

class ProgramTest : public ::testing::Test, public Program {};

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// CRC-16 with polynomial 0x8005, most significant bit first, initial value 0: the
// catalogued form, computed here independently of the compiler's own.
inline uint16_t ReferenceCrc16(const Bytes& bytes) {
    uint16_t crc = 0;
    for (uint8_t byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; bit++)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}
