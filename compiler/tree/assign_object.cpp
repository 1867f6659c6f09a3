// The initialization statement of an object: its initial values choose the object's
// constructors; it sets up the object where it is declared and destroys it when its
// block ends.
#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
#include "compiler/model/structref.h"
#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/term.h"
#include "compiler/model/variable.h"
#include "compiler/tree/assign.h"

int32_t StmtVarInit::CheckObject() {
    if (variable->StorageClass() == StorageStatic) {
        variable = nullptr;
        return 0;
    }
    variable->TakeObjectInitializers(values);
    values = nullptr;
    variable->SetInitStatement(this);
    const int32_t errors = variable->CheckObjectInitializers();
    block->AddVarInit(this);
    return errors;
}

// The table pointers were set where the block begins.
void StmtVarInit::EmitObjectInit(CodeGen* gen, Code* out) {
    variable->EmitConstruction(gen, out, 0);
}

void StmtVarInit::EmitUnwind(CodeGen* gen, Code* out) {
    if (!variable || variable->DataType() != DtypeClass || !variable->IsReferenced()) return;
    if (Class* cls = variable->ClassType()) cls->EmitDestroyVariable(gen, out, variable);
}

// ---- Assignment of a whole structure or object ----

// An object assigned calls its class's assignment method, which is used from the last
// pass on; its flow runs with the statement's.
void StmtAssign::FlowObjectAssignment(int32_t state) {
    if (TargetType() != DtypeClass || target->TermClass() == TermDataAddress) return;
    Variable* variable = target->VariableOf();
    Class* cls = variable ? variable->ClassType() : nullptr;
    if (!cls) return;
    if (state == 3 && reachable)
        if (Method* method = cls->AssignMethod(false)) method->MarkUsed();
    cls->FlowAssignMethod(static_cast<int16_t>(state));
}

// Both sides are ordinary objects (a member, element or parameter of one counts), or the
// value is a function's result: a class whose objects need their assignment method calls
// it; anything else is copied byte for byte. An object in Persistent or program memory
// holds nothing its class must assign: its bytes move as a structure's do.
void StmtAssign::GenerateObjectAssignment(CodeGen* gen, Code* out) {
    Variable* from = nullptr;
    Variable* variable = AggregateSides(&from);
    Class* cls = variable->ClassType();
    if (!cls) ThrowInternal("no means to generate assignment code");
    if (DataMemory(variable) != SymVariable || (from && DataMemory(from) != SymVariable)) {
        if (out->IsC())
            GenerateCAggregate(gen, out);
        else
            GenerateVmAggregate(gen, out);
        return;
    }
    // Objects whose members own something (Strings, objects), or whose class assigns
    // them itself, need the class's assignment, not a byte copy; a C++ class's objects
    // are assigned by the target compiler.
    const bool special = cls->IsCpp() || (cls->ObjectNeeds() & NeedsAssign) != 0;
    if (!from) {
        GenerateObjectFromResult(gen, out, cls, special);
        return;
    }
    const bool c = out->IsC();
    const uint32_t count =
        variable->DimensionCount() && !target->Arguments() ? variable->ElementCount() : 1;
    Code destination(out->codeType);
    Code source(out->codeType);
    target->GenerateCode(gen, c && special ? DtypeAny : DtypeRef, &destination, 0);
    value->GenerateCode(gen, c && special ? DtypeAny : DtypeRef, &source, 0);
    if (special) {
        cls->EmitAssign(gen, out, &destination, &source, 0, count);
        return;
    }
    const uint32_t size = variable->DimensionCount() && target->Arguments()
                              ? variable->TotalSize() / variable->ElementCount()
                              : variable->TotalSize();
    if (c) {
        out->Append("vdMemCopy(");
        out->AppendCode(&destination, 0);
        out->Append(", ");
        out->AppendCode(&source, 0);
        out->Printf(", %u);\n", size);
        return;
    }
    out->EmitOpWord(PSHI_W, size);
    out->AppendCode(&source, 0);
    out->AppendCode(&destination, 0);
    out->EmitByte(BLKCOPY);
}

// A function's result is taken first (its arguments may read the target), assigned to the
// target and then destroyed as the temporary object it is. In TQVM code it lies on the
// stack, from where it is assigned and then dropped.
void StmtAssign::GenerateObjectFromResult(CodeGen* gen, Code* out, Class* cls, bool special) {
    const uint32_t size = cls->DataSize();
    Method* destroy = (cls->ObjectNeeds() & NeedsCleanup) ? cls->Destructor(false) : nullptr;
    if (destroy && !destroy->HasCode()) destroy = nullptr;
    if (out->IsC()) {
        const auto depth = static_cast<uint32_t>(Depth());
        OpenResultBlock(gen, out, cls, DtypeClass);
        Code destination(out->codeType);
        Code result(out->codeType);
        result.Append("vd_result");
        gen->EmitIndent(depth + 1, out);
        if (special) {
            target->GenerateCode(gen, DtypeAny, &destination, 0);
            cls->EmitAssign(gen, out, &destination, &result, 0, 1);
        } else {
            target->GenerateCode(gen, DtypeRef, &destination, 0);
            out->Printf("*(%s) = vd_result;\n", destination.Terminate(0));
        }
        if (destroy) {
            Code address(out->codeType);
            address.Append("&vd_result");
            cls->EmitDestroy(gen, out, &address, depth + 1, 1);
        }
        gen->EmitIndent(depth, out);
        out->Append("}\n");
        return;
    }
    value->GenerateCode(gen, DtypeClass, out, 0);
    // The result's start, seen from the stack top above it and one pushed word.
    const uint32_t resultAt = static_cast<uint32_t>(-static_cast<int32_t>(size + 2)) & 0xFFFF;
    if (special) {
        Code destination(CodeTypeVm);
        Code source(CodeTypeVm);
        target->GenerateCode(gen, DtypeRef, &destination, 0);
        source.EmitOpWord(PSHS_A, resultAt);
        cls->EmitAssign(gen, out, &destination, &source, 0, 1);
    } else {
        out->EmitOpWord(PSHI_W, size);
        out->EmitOpWord(PSHS_A, resultAt);
        target->GenerateCode(gen, DtypeRef, out, 0);
        out->EmitByte(BLKCOPY);
    }
    if (destroy) {
        Code address(CodeTypeVm);
        address.EmitOpWord(PSHS_A, static_cast<uint32_t>(-static_cast<int32_t>(size)) & 0xFFFF);
        cls->EmitDestroy(gen, out, &address, 0, 1);
    }
    out->EmitAddConst(-static_cast<int32_t>(size));
}
