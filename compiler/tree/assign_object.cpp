// The initialization statement of an object: its initial values choose the object's
// constructors; it sets up the object where it is declared and destroys it when its
// block ends.
#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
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

namespace {

// The class's objects need their assignment method, not a byte copy.
constexpr uint32_t AssignNeeds = NeedsAssign | NeedsUserAssign;

}  // namespace

// Both sides are ordinary objects (a member, element or parameter of one counts): a class
// whose objects need their assignment method calls it; anything else is copied byte for
// byte.
// NOT-BUILT: Persistent and Program Memory operands, and function results.
void StmtAssign::GenerateObjectAssignment(CodeGen* gen, Code* out) {
    Variable* variable = target->VariableOf();
    Class* cls = variable ? variable->ClassType() : nullptr;
    if (!cls) ThrowInternal("no means to generate assignment code");
    const bool c = out->IsC();
    const bool special = variable->AggregateFlag(AssignNeeds);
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
