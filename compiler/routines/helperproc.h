// HelperProc: the small procedures the compiler adds of its own for TQVM code, written
// directly as bytecode: string initialisation, assignment and release, an address
// helper and a reverse iterator over object arrays. In C output the runtime has them.
#pragma once

#include "compiler/routines/procedure.h"

class UserType;

// Helper kinds, the keys of the compiler's helper table.
enum HelperKind : int32_t {
    HelperCopyAdjustAddr = 1,
    HelperInitAllocStr = 2,
    HelperInitAllocStrN = 3,
    HelperAssignAllocStrN = 4,
    HelperInitBoundedStr = 5,
    HelperInitBoundedStrN = 6,
    HelperInitFixedStr = 7,
    HelperInitFixedStrN = 8,
    HelperFreeAllocStr = 9,
    HelperFreeAllocStrN = 10,
    HelperRevObjIterator = 12,
};

// The helper's name of a key; null for a key that has no helper.
const char* HelperProcName(int32_t key);

class HelperProc : public Procedure {
public:
    HelperProc(const char* name, int32_t dataType, Module* module, int32_t kind);

    const char* CPrefix() const override { return ""; }
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    int32_t StackUse(bool withFrame) override;
    bool StackUseKnown() const override;

    // Appends a ByRef parameter of a structure or class type; null when refused.
    Parameter* AddObjectParameter(const char* name, UserType* type, bool isArray, bool atFront);
    int32_t GetHelperKind() const { return kind; }

private:
    void EmitHelperCode(CodeGen* gen, Code& out);
    Procedure* ObjectIterator();

    int32_t kind;
};
