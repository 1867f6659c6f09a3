// The helper procedures of structures whose members need work at run time (strings,
// nested structures that need it): initStruct, deleteStruct and assignStruct, each in a
// single form that works on one structure through a pointer and an array form (suffix
// N) that loops over a count of structures. They are made on the first request while
// code is generated and are then ordinary procedures of the program.
#pragma once

#include <cstdint>

#include "compiler/routines/helperproc.h"

class AggregateMbr;
class Class;
class Method;
class Parameter;
class Struct;

// The base names of the helpers.
enum StructHelperKind : int32_t { StructHelperInit = 0, StructHelperDelete, StructHelperAssign };

class StructHelperProc : public HelperProc {
public:
    // A single helper of a structure.
    StructHelperProc(const char* name, Module* module, Struct* structure);
    // An array form that calls its single helper for each element.
    StructHelperProc(const char* name, Module* module, StructHelperProc* single);

    void MarkUsed() override;
    void MarkUnused() override;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    // A helper of a structure in a class of the C++ kind is a static member of the class:
    // named through the class and declared inside it, not among the program's procedures.
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    // The declaration inside the class, unless the helper is left out of the program.
    void WriteMemberDecl(CodeGen* gen, Code* out, int32_t indent);
    Class* CppOwner() const;

    // The object parameters (and "cnt" for an array form) of the kind.
    void AddParameters(StructHelperKind kind, Struct* type);
    // Writes the loop over the elements of an array form.
    void EmitArrayBody(CodeGen* gen);
    uint32_t StructSize() const;
    Struct* Structure() const { return structure; }
    StructHelperProc* Single() const { return single; }

protected:
    // Writes the prototype and the opening brace of a C body.
    void BeginCBody(CodeGen* gen, Code* out, Parameter* required, const char* message);
    // The code buffer's size once the body is written and kept.
    uint32_t Finish(CodeGen* gen, Code* body);
    // The body of initStruct (or deleteStruct): each member that needs the work.
    uint32_t EmitMemberWalk(CodeGen* gen, bool release);

    Struct* structure = nullptr;
    StructHelperProc* single = nullptr;
    Parameter* first = nullptr;
    Parameter* second = nullptr;
    Parameter* count = nullptr;
};

class StructInitProc : public StructHelperProc {
public:
    using StructHelperProc::StructHelperProc;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
};

class StructDeleteProc : public StructHelperProc {
public:
    using StructHelperProc::StructHelperProc;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
};

class StructAssignProc : public StructHelperProc {
public:
    using StructHelperProc::StructHelperProc;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;

    // "dst->member" or "src->member", with "&" in front when the address is wanted.
    static void MemberText(CodeGen* gen, Code* out, Parameter* parameter, AggregateMbr* member,
                           bool address);

private:
    // A run of plain members, copied as bytes.
    struct Run {
        uint32_t start = 0;
        uint32_t bytes = 0;
        uint32_t members = 0;
        AggregateMbr* only = nullptr;
    };
    void CopyRun(CodeGen* gen, Code* body, Run& run, bool last);
    void EmitCScalarAssign(CodeGen* gen, Code* body, AggregateMbr* member);
    void EmitCRunCopy(CodeGen* gen, Code* body, uint32_t offset, uint32_t length);
    void EmitVmCopy(Code* body, uint32_t length);
    void EmitCStrAssign(CodeGen* gen, Code* body, AggregateMbr* member);
    void AssignMember(CodeGen* gen, Code* body, AggregateMbr* member, bool last);
    void AssignObjectMember(CodeGen* gen, Code* body, AggregateMbr* member, Method* method,
                            bool last);
    // Moves both pointers of a TQVM body on by the bytes just assigned.
    void AdvancePointers(CodeGen* gen, Code* body, uint32_t length);

    // An array of objects is assigned in a loop over "i", declared at the body's start.
    bool loopIndex = false;
};
