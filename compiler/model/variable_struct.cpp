// Structure variables: the members that need work at run time, their set-up, clearing
// and release, and the calls of the structure's helper procedures.
#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/structhelper.h"
#include "compiler/model/structref.h"
#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"

// A structure variable's members are the references of its member table, made by its
// check; an object's methods and class-level members are its class's.
Symbol* Variable::FindMember(const QualName& path, int32_t& position) {
    Symbol* found = nullptr;
    for (Variable* v = this; position < path.Count(); position++) {
        if (!v) return found;
        // A type given by name is known once the variable is checked.
        if (!v->MemberTable() && !v->CheckDone()) v->Check();
        if (v->dataType != DtypeStruct && v->dataType != DtypeClass) return found;
        found = v->MemberTable() ? v->MemberTable()->Lookup(path.Part(position), 0) : nullptr;
        // The special methods too: a call through the object names them.
        if (!found && v->ClassType()) found = v->ClassType()->Find(path.Part(position));
        if (found && found->Kind() == SymClassMember) found = nullptr;
        if (!found) return nullptr;
        v = AsVariable(found);
    }
    return found;
}

// A nested structure counts its members once per element; a member kept as a string
// object counts one, and the string object lives where the root variable does; an object
// counts two, so that the structure's helpers build, release and assign it.
uint32_t Variable::CountInitMembers(Variable* root) {
    uint32_t count = 0;
    for (Symbol* s = MemberTable() ? MemberTable()->Head() : nullptr; s; s = s->NextInTable()) {
        auto* member = AsVariable(s);
        if (!member) continue;
        if (member->DataType() == DtypeClass) {
            count += 2 * member->ElementCount();
            continue;
        }
        // What a structure reference member points at is set up where it lies.
        if (member->Flags() & VarByRef) continue;
        if (member->StructType() && member->MemberTable()) {
            count += member->ElementCount() * member->CountInitMembers(root);
            continue;
        }
        auto* reference = dynamic_cast<AggregateRef*>(member);
        Variable* proxy = reference ? reference->StringProxy() : nullptr;
        if (!proxy) continue;
        count++;
        proxy->SetStorageClass(root->StorageClass());
        proxy->SetModulePrivate(root->IsModulePrivate());
        proxy->SetHoistedStatic(root->IsHoistedStatic());
    }
    return count;
}

// One member needing work is set up in place; more are left to the structure's helper,
// called for the whole variable. A variable reached through its address (a parameter
// passed by reference) belongs to the caller, who set it up; an object's members are its
// constructor's and destructor's work. Persistent data keeps what it held before the
// reset and program-memory data is what the image gives it: start-up writes neither
// (the helpers and in-place set-ups reach RAM only), and their String stores carry the
// capacity themselves.
void Variable::EmitMemberOps(CodeGen* gen, Code* out, int32_t mode) {
    if (!MemberTable() || !gen || !out || IsIndirect() || DataMemory(this) != SymVariable) return;
    if (stringMemberCount <= 1 && !ClassType()) {
        for (Symbol* s = MemberTable()->Head(); s; s = s->NextInTable()) {
            // A reference member is set where the program points it, as a plain one is.
            if (s->Kind() == SymProcedure || (s->Flags() & VarByRef)) continue;
            if (mode == 0)
                s->EmitInit(gen, out);
            else if (mode == 1)
                s->EmitClear(gen, out);
            else
                s->EmitDestroy(gen, out);
        }
        return;
    }
    if (!StructType() || !IsReferenced()) return;
    const bool release = mode == 2;
    if (!(StructType()->Needs() & (release ? NeedsCleanup : NeedsInit))) return;
    if (WritesC(gen)) {
        Code address(CodeTypeC);
        Emit(gen, &address, true);
        gen->EmitIndent(static_cast<uint32_t>(ScopeDepth()), out);
        if (release)
            EmitStructDeleteCall(gen, out, address.Terminate(0), false);
        else
            EmitStructInitCall(gen, out, address.Terminate(0), false);
        out->Append(";\n");
        return;
    }
    EmitVmAddressOf(gen, out, nullptr, 0);
    if (release)
        EmitStructDeleteCall(gen, out, nullptr, false);
    else
        EmitStructInitCall(gen, out, nullptr, false);
}

Procedure* Variable::EmitStructInitCall(CodeGen* gen, Code* out, const char* cAddress,
                                        bool single) {
    return EmitStructCall(gen, out, StructHelperInit, cAddress, single);
}

Procedure* Variable::EmitStructDeleteCall(CodeGen* gen, Code* out, const char* cAddress,
                                          bool single) {
    return EmitStructCall(gen, out, StructHelperDelete, cAddress, single);
}

Procedure* Variable::EmitStructAssignCall(CodeGen* gen, Code* out, const char* cAddresses,
                                          bool single) {
    return EmitStructCall(gen, out, StructHelperAssign, cAddresses, single);
}

// C: the helper's name and its arguments, with the element count above one; TQVM (the
// addresses are pushed): the count above one and the call. Only structures come here: an
// object is built by its constructor (which runs its class's "_init"), destroyed by its
// destructor (which runs "_delete") and assigned by its class's assignment, so a
// structure's helpers reach an object member through those and never through this call.
Procedure* Variable::EmitStructCall(CodeGen* gen, Code* out, int32_t kind, const char* cArguments,
                                    bool single) {
    const bool array = !single && ElementCount() > 1;
    StructHelperProc* helper = nullptr;
    if (StructType() && kind == StructHelperInit) helper = StructType()->InitProc(gen, array);
    if (StructType() && kind == StructHelperDelete) helper = StructType()->DeleteProc(gen, array);
    if (StructType() && kind == StructHelperAssign) helper = StructType()->AssignProc(gen, array);
    if (!helper) ThrowInternal("missing structure information");
    helper->MarkUsed();
    if (WritesC(gen)) {
        helper->EmitCName(gen, out, 0);
        out->Printf("(%s", cArguments ? cArguments : "");
        if (array) out->Printf(", %u", ElementCount());
        out->Append(")");
        return helper;
    }
    if (array) out->EmitOpWord(PSHI_W, ElementCount());
    helper->EmitRef(out, CALL, 2);
    return helper;
}
