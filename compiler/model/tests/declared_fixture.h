// A compiler with one module, as the variable tests of the other storage kinds use it:
// declarations through the module's factories, code buffers of both code types, and the
// message text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/tests/dims.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/target/devtables.h"

class DeclaredFixture : public CompilerTest {
protected:
    DeclaredFixture() : CompilerTest(VANDREL_BIN_DIR "/vandrel") {}

    Module* main = compiler.NewModule("main", "/src/main.bas");
    TQVM_CodeGen vm;
    Native_CodeGen c;

    // Selects a target device by name and the code type.
    void Target(const char* device, int32_t codeType) {
        compiler.SetTargetDevice(LookupDeviceName(device), nullptr, nullptr);
        compiler.SetCodeType(codeType);
    }

    // A private module variable at a line, so that the module's own table holds it.
    template <typename T = Variable>
    T* Declare(const char* name, int32_t type, const DimRecord* dims = nullptr, uint32_t flags = 0,
               uint32_t line = 1) {
        auto* v = static_cast<T*>(
            main->DeclareVariable(name, type, const_cast<DimRecord*>(dims), flags | SymPrivate));
        v->SetLine(line);
        return v;
    }

    // The TQVM bytes that an emitter writes.
    Bytes Vm(const std::function<void(Code*)>& emit) {
        Code out(CodeTypeVm);
        emit(&out);
        return CodeBytes(out);
    }

    // The C text that an emitter writes.
    std::string C(const std::function<void(Code*)>& emit) {
        Code out(CodeTypeC);
        emit(&out);
        return TextOf(out);
    }
};
