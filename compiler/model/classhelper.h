// The generated procedures of a class that work on one object (or an array of objects):
// setting its table pointers ("_vtblInit"), setting up its members ("_init"), releasing
// them ("_delete"), assigning member by member ("_assign"), and, in TQVM code, the array
// forms of these. Their code is generated when they are made.
#pragma once

#include <cstdint>

#include "compiler/routines/helperproc.h"

class AggregateMbr;
class Class;
class ClassMember;
class Parameter;

class ClassHelperProc : public HelperProc {
public:
    ClassHelperProc(const char* name, Module* module, Class* owner, int32_t kind);
    ~ClassHelperProc() override;

    const char* CPrefix() const override;
    const char* NamespacePrefix(uint32_t flags) const override;
    char* CNameString() override;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    bool HasCode() const override;

    // The declaration of a C++ class's helper.
    void WriteHelperDecl(CodeGen* gen, Code* out, int32_t indent);
    // The text of the body (C) without head and braces.
    Code& BodyText() { return bodyText; }
    int32_t HelperKind() const { return kind; }
    Class* OwnerClass() const { return ownerClass; }
    Parameter* ObjectParam() const { return object; }

private:
    void EmitArrayLoop(CodeGen* gen, Code* out, ClassHelperProc* single);
    void EmitAssignLoop(CodeGen* gen, Code* out);
    void EmitMemberWalk(CodeGen* gen, Code* out);
    void EmitMemberVtblInit(CodeGen* gen, Code* out, ClassMember* member, uint32_t offset);
    void EmitMemberInit(CodeGen* gen, Code* out, ClassMember* member, uint32_t offset);
    void EmitMemberDelete(CodeGen* gen, Code* out, ClassMember* member, uint32_t offset);
    void EmitHelperCallOnMember(CodeGen* gen, Code* out, ClassMember* member, uint32_t offset,
                                Procedure* helper);
    void EmitMemberAssign(CodeGen* gen, Code* out, ClassMember* member, uint32_t& run,
                          uint32_t& offset, bool last);
    void EmitCopyStep(CodeGen* gen, Code* out, bool stringMode, uint32_t size, uint32_t count,
                      bool advance);

    int32_t kind;
    bool tableInitOnly;
    Class* ownerClass;
    Parameter* object = nullptr;
    Parameter* source = nullptr;
    Parameter* count = nullptr;
    Code bodyText;
    bool emitted = false;
};
