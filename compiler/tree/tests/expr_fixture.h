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

class ExprTest : public CompilerTest {
protected:
    Module* main = compiler.NewModule("main", "/src/main.bas");
    Native_CodeGen cgen;
    TQVM_CodeGen vmgen;

    // A term placed at a line of the module.
    template <typename T>
    T* At(T* term, uint32_t line = 7) {
        term->SetLine(line);
        return term;
    }

    Bytes VmCode(Expression* e, int32_t wanted) {
        Code code(CodeTypeVm);
        e->GenerateCode(&vmgen, wanted, &code, 0);
        return CodeBytes(code);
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
