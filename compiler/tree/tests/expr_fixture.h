// Shared pieces of the expression tests: a compiler with one module, code buffers
// and the two real code generators, and the texts of messages and code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

class ExprTest : public ::testing::Test {
protected:
    Compiler compiler{"/opt/vandrel/vandrel"};
    Module* main = compiler.NewModule("main", "/src/main.bas");
    Native_CodeGen cgen;
    TQVM_CodeGen vmgen;

    // The message lines, without the count that follows them.
    std::string Messages() {
        std::string text = Capture([&](FILE* f) { compiler.PrintMessages(f, nullptr); });
        size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
        size_t start = last == std::string::npos ? 0 : last + 1;
        if (text.find(" error", start) != std::string::npos ||
            text.find(" warning", start) != std::string::npos)
            text.erase(start);
        return text;
    }

    // A term placed at a line of the module.
    template <typename T>
    T* At(T* term, uint32_t line = 7) {
        term->SetLine(line);
        return term;
    }

    std::vector<uint8_t> VmCode(Expression* e, int32_t wanted) {
        Code code(CodeTypeVm);
        e->GenerateCode(&vmgen, wanted, &code, 0);
        return std::vector<uint8_t>(code.data, code.data + code.Size());
    }

    std::string CText(Expression* e, int32_t wanted, CodeType type = CodeTypeC) {
        Code code(type);
        cgen.SetMode(type);
        e->GenerateCode(&cgen, wanted, &code, 0);
        return TextOf(code);
    }

    static std::string Dump(Expression* e, uint32_t flags = 0) {
        char* text = e->ToString(nullptr, flags);
        std::string result = text ? text : "";
        std::free(text);
        return result;
    }
};

using Bytes = std::vector<uint8_t>;
