// Shared helpers of the model tests: a compiler with modules, text capture, and small
// symbol and statement classes that stand in for the real kinds in the tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/output/tests/vmcheck.h"
#include "testing/support/bytes.h"
#include "testing/support/messages.h"

using vdtest::Capture;

// A test with a compiler of its own and the messages it has filed; the program's path
// is where the compiler looks for its files.
class CompilerTest : public vdtest::CompilerTest<Compiler> {
protected:
    explicit CompilerTest(const char* program = "/opt/vandrel/vandrel")
        : vdtest::CompilerTest<Compiler>(program) {}
};

// The message of the internal error a call throws.
template <typename F>
std::string InternalErrorOf(F call) {
    try {
        call();
    } catch (InternalError* error) {
        std::string message = error->Message() ? error->Message() : "";
        delete error;
        return message;
    }
    return "(nothing thrown)";
}

// A symbol of a chosen kind and C prefix.
class KindSym : public Symbol {
public:
    KindSym(const char* name, int32_t kind, Block* block, uint32_t flags = 0,
            const char* prefix = nullptr, int32_t dataType = 2)
        : Symbol(name, dataType, block, flags), kind(kind) {
        if (prefix) SetCPrefix(prefix, false);
    }
    int32_t Kind() const override { return kind; }

private:
    int32_t kind;
};

// The text of a code buffer.
inline std::string TextOf(const Code& code) {
    return std::string(reinterpret_cast<const char*>(code.data), code.length);
}

using vdtest::Bytes;

// The bytes of a code buffer.
inline Bytes CodeBytes(const Code& code) { return Bytes(code.data, code.data + code.length); }
