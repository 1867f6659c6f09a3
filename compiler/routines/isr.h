// ISR: an interrupt service routine of a native target, bound to one interrupt vector of
// the chip. Its C head is one of the avr-libc interrupt macros.
#pragma once

#include "compiler/routines/procedure.h"

class VectSym;

class ISR : public Procedure {
public:
    ISR(const char* name, const char* vectorCName, VectSym* vector, Module* module, uint32_t flags);
    ~ISR() override;

    int32_t Check() override;
    void EmitCType(CodeGen*, Code*) override {}
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    void WritePrototype(CodeGen* gen, Code* out, int32_t flag) override;
    uint32_t AllowedFlags() const override;

    // The ISR becomes an alias of the ISR of another vector.
    void SetAliasOf(const char* vectorText);
    const char* AliasOf() const { return aliasOf; }
    // Replacing a system ISR is intended: no warning.
    bool HasOverride() const;
    const char* VectorCName() const { return vectorCName; }
    VectSym* Vector() const { return vector; }

private:
    int32_t CheckAttributes();
    bool HasStatements() const;

    char* vectorCName;
    VectSym* vector;
    char* aliasOf = nullptr;
};
