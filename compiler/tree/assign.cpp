#include "compiler/tree/assign.h"

#include <memory>

#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/structref.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"
#include "compiler/tree/versions.h"

namespace {

bool IsAggregate(int32_t type) { return type == DtypeStruct || type == DtypeClass; }

// The opcode that drops a value of a type from the stack.
uint8_t DropOpcode(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:  // a Bit or a Nibble is pushed in a byte of its own
    case DtypeNibble: return DROP_B;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum:
    case DtypeEnumMbr: return DROP_W;
    case DtypeStr: return DROP_S;
    default: return DROP_D;
    }
}

// The noun of a parameter type that cannot be assigned when passed by value.
const char* ByValNoun(int32_t type) {
    switch (type) {
    case DtypeStr: return "String";
    case DtypeStruct: return "member of Structure";
    case DtypeClass: return "class member";
    default: return nullptr;
    }
}
// A structure takes no initialization value, in a declaration of any form.
int32_t RefuseStructInit(Statement* statement, Variable* variable) {
    Symbol* structure = variable->GetUserType(true);
    return statement->Error(MsgError, "%s \"%s\" cannot have initialization values",
                            structure ? structure->KindName() : "structure", variable->Name());
}

}  // namespace

// ---- StmtAssign ----

StmtAssign::StmtAssign(Block* block, ExprTerm* target, Expression* value)
    : Statement(block), target(target), value(value) {
    if (target) target->SetStatement(this);
    if (value) value->SetStatement(this);
}

StmtAssign::~StmtAssign() {
    delete target;
    delete value;
}

int32_t StmtAssign::TargetType() const {
    return target->TermClass() == TermStrRoutine ? int32_t{DtypeStr} : target->DataType();
}

// A target that cannot be assigned is explained by one message, counted twice.
int32_t StmtAssign::CheckTarget() {
    Symbol* symbol = target->GetSymbol();
    const char* name = target->Text() ? target->Text() : symbol ? symbol->Name() : "";
    const int32_t termClass = target->TermClass();
    if (termClass == TermStrRoutine) {
        plainTarget = 0;
        return 0;
    }
    Variable* variable = target->VariableOf();
    const bool byRef = variable && (variable->Flags() & VarByRef);
    const int32_t kind = symbol ? symbol->Kind() : -1;
    auto* parameter = dynamic_cast<Parameter*>(symbol);
    const bool byVal = parameter && parameter->DeclaredPassing() == PassByVal;
    if (kind == SymParameter && byVal && ByValNoun(target->DataType()))
        Error(MsgError, "cannot assign to %s parameter \"%s\" passed ByVal",
              ByValNoun(target->DataType()), name);
    else if (kind == SymParameter)
        Error(MsgError, "cannot assign to read-only parameter \"%s\"", name);
    else if (variable && variable->IsLoopIndex())
        Error(MsgError, "cannot assign to a For loop control variable \"%s\" with Option Strict",
              name);
    else if (termClass == TermDataAddress && !byRef)
        Error(MsgError, "cannot assign the address of %s \"%s\"", symbol->KindName(), name);
    else if (kind == SymStructRef)
        Error(MsgError, "cannot assign to member \"%s\" of structure passed ByVal", name);
    else if (kind == SymClassRef)
        Error(MsgError, "cannot assign to private/protected member \"%s\"", name);
    else if (termClass == TermCodeAddress)
        Error(MsgError, "cannot assign the address of %s \"%s\"", symbol ? symbol->KindName() : "",
              name);
    else
        Error(MsgError, "cannot assign to %s \"%s\"", symbol ? symbol->KindName() : "", name);
    return 2;
}

int32_t StmtAssign::Check() {
    Statement::Check();
    if (!target) ThrowInternal("missing LHS reference for assignment");
    if (!value) ThrowInternal("missing RHS expression for assignment");
    int32_t errors = target->InferType(2);
    errors += target->Check(1, 1);
    if (!errors && target->TermClass() != TermUndefined && !target->QueryCapability(1, 1))
        errors += CheckTarget();
    int32_t found = value->InferType(1);
    found += value->Check(0, 0);
    errors += found;
    if (found || (OptimizeFlags() & OptWordMode)) return errors;
    Variable* variable = target->VariableOf();
    if (initialization && variable && variable->DataType() == DtypeStruct)
        return errors + RefuseStructInit(this, variable);
    if (variable) {
        const int32_t type = TargetType();
        const int32_t conflicts =
            variable->CheckAssignment(type, target, value, block, line, target->TypeName(0));
        if (conflicts) trackable = 0;
        errors += conflicts;
        if (!conflicts) WarnConstantRange(TargetType());
    }
    return errors;
}

bool ConstantExceedsType(Expression* value, int32_t type) {
    if (!(value->SavedWarningFlags() & WarnDataRange)) return false;
    ExprTerm* constant = value->GetConstValue(DtypeAny);
    if (!constant || !TypeHasAttr(constant->TermClass(), AttrIntegral)) return false;
    return !TypeHoldsInteger(type, constant->IntegralNumber());
}

// A constant whole number that the variable cannot hold is reported.
void StmtAssign::WarnConstantRange(int32_t type) {
    if (ConstantExceedsType(value, type))
        Error(MsgWarning, "%u|%s", WarningNumber(WarnDataRange), DataRangeText);
}

// The variable that the assignment gives its new version: the target's, or for a
// string routine the variable it changes.
Variable* StmtAssign::AssignedVariable() const {
    if (!target) return nullptr;
    Symbol* symbol =
        target->TermClass() == TermStrRoutine ? target->ArgSymbol(0) : target->GetSymbol();
    return AsVariable(symbol);
}

bool StmtAssign::SetFlow(int32_t state) {
    const bool flows = Statement::SetFlow(state);
    if (!target || !value) return flows;
    const int32_t type = TargetType();
    if (state == 0) {
        BindVersions(type);
    } else if (reachable) {
        value->MarkVarAccess(state, type, 0, block);
        target->MarkVarAccess(state, type, 1, block);
        if (state == 3) DropIfUseless();
    }
    FlowObjectAssignment(state);
    return flows;
}

// Pass 0: the value reads the versions current here, the target gets the new version,
// whose state follows from the value.
void StmtAssign::BindValueReads() {
    if (!value || valueBound) return;
    value->MarkVarAccess(0, TargetType(), 0, block);
    valueBound = 1;
}

void StmtAssign::BindVersions(int32_t type) {
    if (!valueBound) value->MarkVarAccess(0, type, 0, block);
    target->MarkVarAccess(0, type, 1, block);
    Variable* variable = AssignedVariable();
    VarVersion* before = variable ? CurrentVersion(variable) : nullptr;
    stateBefore = static_cast<int8_t>(before ? before->State() : VersionUnknown);
    VarVersion* version = variable ? NewVersion(variable, false) : nullptr;
    const int32_t termClass = target->TermClass();
    // A plain target takes its state from the simplified value alone.
    const bool fromSimplified = plainTarget && trackable;
    if (version) {
        target->SetVersionRecord(version);
        if (termClass == TermStrRoutine || !trackable)
            version->SetState(VersionVolatile, GetProcedure());
        else if ((variable->Flags() & VarByRef) && termClass != TermDataAddress)
            version->SetState(stateBefore, GetProcedure());
        else if (!fromSimplified)
            version->SetFromExpression(value, type, this);
        version->SetDefiningStatement(this);
        version->SetJoinStatement(this);
        if (Procedure* procedure = GetProcedure()) procedure->NoteDefinition(this);
    }
    SimplifyValue(type);
    if (version && fromSimplified) version->SetFromExpression(value, type, this);
    // Only whole numbers step in place: a real one more or one less is a sum.
    if (plainTarget && termClass == TermVarRef && variable && IsIntegralType(TargetType()) &&
        target->IsIncrementTarget()) {
        incrementForm = value->IsIncrementOf(variable);
        decrementForm = value->IsDecrementOf(variable);
    }
}

void StmtAssign::ForEachRead(const std::function<void(VarVersion*)>& visit) const {
    if (value) value->ForEachVersionRead(visit);
    if (!target) return;
    VarVersion* own = target->VersionRecord();
    target->ForEachVersionRead([&](VarVersion* read) {
        if (read != own) visit(read);
    });
}

// Pass 3: an assignment whose value no path reads (its version is neither used nor live)
// goes, unless the variable outlives the procedure (static, Based or in another memory)
// or a Goto makes the paths unknowable. A store kept although its version counts no use
// counts one now, so that code generation keeps it too.
void StmtAssign::DropIfUseless() {
    Variable* variable = AssignedVariable();
    VarVersion* version = target->VersionRecord();
    if (!(OptimizeFlags() & OptUselessCode) || !variable || !version || variable->IsReferenced())
        return;
    Procedure* procedure = GetProcedure();
    if (procedure && procedure->ContainsGoto()) {
        if (!version->IsUsed()) version->AddRef();
        return;
    }
    // A call among the target's indexes runs whoever reads the element: the store stays.
    const bool droppable = !KeepsStore() && !IndexHasCall();
    if (!version->IsUsed()) {
        discardValue = value->HasCall();
        targetHasCall = target->TermClass() == TermStrRoutine && target->HasCall();
        if (!droppable || version->IsLive()) version->AddRef();
    }
    auto* source = value->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(value) : nullptr;
    const bool self =
        source && source->GetSymbol() == variable && source->TermClass() != TermProcRef;
    if (self) {
        version->CopyFrom(source->VersionRecord(), true);
        if (!discardValue && !targetHasCall) SetUsed(false);
    } else if (droppable && !version->IsUsed()) {
        if (!discardValue && !targetHasCall) SetUsed(false);
    } else {
        discardValue = targetHasCall = 0;
    }
}

bool StmtAssign::IndexHasCall() const {
    return target->TermClass() != TermStrRoutine && target->HasCall();
}

bool StmtAssign::KeepsStore() const {
    Variable* variable = AssignedVariable();
    if (!variable) return false;
    Procedure* procedure = GetProcedure();
    const int32_t kind = variable->Kind();
    return (procedure && procedure->ContainsGoto()) ||
           variable->StorageClass() == StorageStatic || variable->IsBased() ||
           kind == SymPersistent || kind == SymProgMem;
}

// Simplifying the value can release the last read of a loop's phi that this assignment
// feeds, and so reach this assignment again: that change waits for the simplified value.
void StmtAssign::SimplifyValue(int32_t type) {
    simplifying = 1;
    value = SimplifyExpr(value, type);
    simplifying = 0;
    const int8_t waiting = reachWaiting;
    reachWaiting = 0;
    if (waiting < 0) OnUnreachable();
    if (waiting > 0) OnReachable();
}

// The assignment lives again with the first read of its version.
void StmtAssign::OnReachable() {
    if (simplifying) {
        reachWaiting = static_cast<int8_t>(reachWaiting + 1);
        return;
    }
    VarVersion* version = target ? target->VersionRecord() : nullptr;
    if (!version || version->Uses() != 1 || !value) return;
    value->AddRefs(false, block);
    used = true;
    // A store read again is made again, not only its value's calls.
    discardValue = targetHasCall = 0;
}

// Without a read of its version, the value's reads go too, and the assignment with them;
// one that only became unreachable stays a statement for the unreachable-code warning.
void StmtAssign::OnUnreachable() {
    if (simplifying) {
        reachWaiting = static_cast<int8_t>(reachWaiting - 1);
        return;
    }
    VarVersion* version = target ? target->VersionRecord() : nullptr;
    if (!value || value->HasCall() || (version && version->IsUsed())) return;
    // A store that stays is made whoever reads it: so are its value's reads.
    if (!leavingReach && (OptimizeFlags() & OptUselessCode) && KeepsStore()) return;
    value->ReleaseRefs();
    if ((OptimizeFlags() & OptUselessCode) && !leavingReach) used = false;
}

void StmtAssign::SetReachable(bool flag) {
    leavingReach = !flag;
    Statement::SetReachable(flag);
    leavingReach = 0;
}

void StmtAssign::MarkUsage() {
    if (!reachable || !target || !value) return;
    int32_t temps = 0;
    if (used && !discardValue) temps += target->MarkUsage(0);
    if (used) temps += value->MarkUsage(0);
    if (temps) NoteStrTemps(static_cast<uint32_t>(temps));
}

void StmtAssign::GenerateCode(CodeGen* gen, Code* out) {
    if (!reachable || !used) return;
    if (!target) ThrowInternal("missing assignment reference");
    if (!value) ThrowInternal("missing assignment value");
    Variable* variable = AssignedVariable();
    VarVersion* version = target->VersionRecord();
    if (variable && (variable->Flags() & VarByRef) && target->TermClass() != TermDataAddress &&
        (warningWord & WarnUndefinedVar) && stateBefore == VersionUndefined)
        Error(MsgWarning, "%u|possible use of uninitialized reference variable \"%s\"",
              WarningNumber(WarnUndefinedVar), variable->Name());
    if (version && !version->IsUsed() && variable && !variable->IsReferenced() &&
        !value->HasCall() && !target->HasCall() && (OptimizeFlags() & OptUselessCode)) {
        SetUsed(false);
        value->CheckCallsLeftOut();
        return;
    }
    if ((OptimizeFlags() & OptConstantPropagation) && plainTarget && version &&
        version->State() != VersionConstant) {
        std::unique_ptr<ExprTerm> constant(value->GetConstValue(DtypeAny, 1));
        if (constant) version->SetConstant(constant.get(), this);
    }
    Statement::GenerateCode(gen, out);
    if (out->IsC())
        GenerateC(gen, out);
    else
        GenerateVm(gen, out);
    MarkCodeEnd(out);
}

void StmtAssign::GenerateLeftOut(CodeGen* gen, Code* out) {
    if (value) value->CheckCallsLeftOut();
    Statement::GenerateLeftOut(gen, out);
}

// A constant result is stored as it is; otherwise one more or one less is a step.
bool StmtAssign::StepForm() const {
    VarVersion* version = target->VersionRecord();
    return (incrementForm || decrementForm) && !(version && version->State() == VersionConstant);
}

void StmtAssign::GenerateVm(CodeGen* gen, Code* out) {
    if (StepForm()) {
        if (incrementForm)
            target->IncrementCode(gen, out);
        else
            target->DecrementCode(gen, out);
        return;
    }
    const int32_t type = TargetType();
    if (IsAggregate(type)) {
        if (type == DtypeClass)
            GenerateObjectAssignment(gen, out);
        else
            GenerateVmAggregate(gen, out);
        return;
    }
    Variable* variable = target->VariableOf();
    if (type == DtypeStr && variable && !discardValue)
        variable->EmitVmStringValue(gen, out, value);
    else
        value->GenerateCode(gen, type, out, 0);
    if (discardValue)
        out->EmitByte(DropOpcode(type));
    else
        target->GenerateWriteCode(gen, type, out);
}

namespace {

// A target whose place is computed: it, or a link of it, has indexes.
bool IndexedTarget(ExprTerm* target) {
    for (int32_t i = 0; i < target->LinkCount(); i++)
        if (target->Link(i)->Arguments()) return true;
    return false;
}

}  // namespace

void StmtAssign::GenerateC(CodeGen* gen, Code* out) {
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    // A variable of another memory (or a member of one) is read and written through
    // calls: it is no operand of ++ or --, and takes its new value by assignment. So does
    // an Integer or Long, whose ++ would overflow where the sum wraps around.
    auto* chain = dynamic_cast<ExprQualTerm*>(target);
    Variable* variable = chain ? chain->Head() : AssignedVariable();
    if (StepForm() && !IsSignedType(TargetType()) && (!variable || variable->IsDirectlyNamed())) {
        if (incrementForm)
            target->IncrementCode(gen, out);
        else
            target->DecrementCode(gen, out);
        out->Append("\n");
        return;
    }
    const int32_t type = TargetType();
    if (discardValue) {
        out->Append(type == DtypeStr ? "vdStrDelete(" : "if (");
        value->GenerateCode(gen, type, out, 0);
        out->Append(type == DtypeStr ? ");\n" : ");\n");
        return;
    }
    if (IsAggregate(type) && target->TermClass() != TermDataAddress) {
        if (type == DtypeClass)
            GenerateObjectAssignment(gen, out);
        else
            GenerateCAggregate(gen, out);
        return;
    }
    if (value->DataType() == DtypeBool) value->SetBoolValue(true);
    if (GenerateCAppend(gen, out)) {
        out->Append("\n");
        return;
    }
    // The value is computed before the indexes that place the target, as TQVM code
    // computes them.
    Expression* place = target;
    CSequence order(IndexedTarget(target) ? std::vector<CSequence::Slot>{{&value}, {&place, nullptr, false}}
                                           : std::vector<CSequence::Slot>{});
    Code text(out->codeType);
    target->AssignCode(gen, &text, value);
    order.WriteStatement(&text, out);
    out->Append("\n");
}

// s = s & ...: the rest joins the variable's characters in place, with no new string. The
// target is a String variable in RAM named alone (no index, no member, no alias), the
// join's left operand is that variable read as it stands (not a known value that stands
// in for a store left out), and no call in the rest can change it (the rest is computed
// whole before the join, so the characters it joins to are those s had).
bool StmtAssign::GenerateCAppend(CodeGen* gen, Code* out) {
    if (TargetType() != DtypeStr || target->Kind() != ExprKindTerm) return false;
    Variable* variable = CNamedRamString(target);
    if (!variable || static_cast<ExprTerm*>(target)->TermClass() != TermVarRef) return false;
    ExprSum joined(nullptr, value->GetBlock(), DtypeStr);
    joined.AddOperand(value, true);
    ExprList* operands = joined.Operands();
    if (!operands || !operands->Next() || !target->SameAs(operands->GetExpression()) ||
        static_cast<ExprTerm*>(operands->GetExpression())->ValueTaken())
        return false;
    ExprSum rest(nullptr, value->GetBlock(), DtypeStr);
    rest.CopyAttributes(value);
    for (ExprList* node = operands->Next(); node; node = node->Next())
        rest.AppendOperand(node->GetExpression(), true);
    if (rest.HasCall() && !CUnchangedByCalls(target, {&rest})) return false;
    variable->EmitStrAppend(gen, out, &rest);
    return true;
}

// The two sides of a whole-structure assignment; from is the value's variable, null for
// the result of a function (which the call leaves on the stack in TQVM code). The
// structure copies with its assignment routine when members need more than their bytes
// copied; a function's result hands over what its members own, after the target has
// released its own. Persistent and program-memory structures hold no such members.
Variable* StmtAssign::AggregateSides(Variable** from) const {
    auto* source = value->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(value) : nullptr;
    const bool call = source && source->TermClass() == TermProcRef;
    Variable* to = target->VariableOf();
    *from = source && !call ? source->VariableOf() : nullptr;
    if (!to || (!call && !*from)) ThrowInternal("no means to generate assignment code");
    return to;
}

bool StmtAssign::AssignsMembers(Variable* to) {
    return to->AggregateFlag(AttrStrKind42 | AttrClass);
}

void StmtAssign::GenerateVmAggregate(CodeGen* gen, Code* out) {
    Variable* from = nullptr;
    Variable* to = AggregateSides(&from);
    if (DataMemory(to) != SymVariable || (from && DataMemory(from) != SymVariable))
        return GenerateVmMemoryAggregate(gen, out, to, from);
    const uint32_t size = AggregateElementSize(to);
    if (!from) {
        // The result lies on the stack: copied from there, then dropped.
        value->GenerateCode(gen, DtypeStruct, out, 0);
        if (AssignsMembers(to)) {
            target->GenerateCode(gen, DtypeRef, out, 0);
            to->EmitStructDeleteCall(gen, out, nullptr, true);
        }
        out->EmitOpWord(PSHI_W, size);
        out->EmitOpWord(PSHS_A, uint32_t(-int32_t(size + 2)) & 0xFFFF);
        target->GenerateCode(gen, DtypeRef, out, 0);
        out->EmitByte(BLKCOPY);
        out->EmitAddConst(-int32_t(size));
        return;
    }
    if (AssignsMembers(to)) {
        target->GenerateCode(gen, DtypeRef, out, 0);
        value->GenerateCode(gen, DtypeRef, out, 0);
        to->EmitStructAssignCall(gen, out, nullptr, true);
        return;
    }
    out->EmitOpWord(PSHI_W, size);
    value->GenerateCode(gen, DtypeRef, out, 0);
    target->GenerateCode(gen, DtypeRef, out, 0);
    out->EmitByte(BLKCOPY);
}

// A side in Persistent or program memory: its block read or write moves the bytes to or
// from RAM; between two such memories, and from a function's result, the bytes pass
// through the stack.
void StmtAssign::GenerateVmMemoryAggregate(CodeGen* gen, Code* out, Variable* to, Variable* from) {
    const uint32_t size = AggregateElementSize(to);
    const auto onStack = -static_cast<int32_t>(size);
    const bool targetInRam = DataMemory(to) == SymVariable;
    if (from && DataMemory(from) != SymVariable && targetInRam) {
        DataHolder(from)->EmitVmBlockRead(gen, out, value, target, size);
        return;
    }
    if (from && DataMemory(from) == SymVariable) {
        DataHolder(to)->EmitVmBlockWrite(gen, out, target, value, size);
        return;
    }
    if (from) {
        out->EmitAddConst(static_cast<int32_t>(size));
        DataHolder(from)->EmitVmBlockReadStack(gen, out, value, onStack, size);
    } else {
        value->GenerateCode(gen, DtypeStruct, out, 0);
    }
    DataHolder(to)->EmitVmBlockWriteStack(gen, out, target, onStack, size);
    out->EmitAddConst(onStack);
}

void StmtAssign::GenerateCAggregate(CodeGen* gen, Code* out) {
    Variable* from = nullptr;
    Variable* to = AggregateSides(&from);
    Code toAddress(out->codeType);
    Code fromAddress(out->codeType);
    target->GenerateCode(gen, DtypeRef, &toAddress, 0);
    if (DataMemory(to) != SymVariable || (from && DataMemory(from) != SymVariable))
        return GenerateCMemoryAggregate(gen, out, to, from, toAddress.Terminate(0));
    if (!from && !AssignsMembers(to)) {
        // A function's result is a value.
        out->Printf("*(%s) = ", toAddress.Terminate(0));
        value->GenerateCode(gen, DtypeStruct, out, 0);
        out->Append(";\n");
        return;
    }
    if (!from) {
        // The result is taken first (its arguments may read the target), then the target
        // releases what its members own and takes the result's.
        const auto depth = static_cast<uint32_t>(Depth());
        OpenResultBlock(gen, out, to, DtypeStruct);
        gen->EmitIndent(depth + 1, out);
        to->EmitStructDeleteCall(gen, out, toAddress.Terminate(0), true);
        out->Append(";\n");
        gen->EmitIndent(depth + 1, out);
        out->Printf("*(%s) = vd_result;\n", toAddress.Terminate(0));
        gen->EmitIndent(depth, out);
        out->Append("}\n");
        return;
    }
    value->GenerateCode(gen, DtypeRef, &fromAddress, 0);
    if (AssignsMembers(to)) {
        Code arguments(out->codeType);
        arguments.Printf("%s, %s", toAddress.Terminate(0), fromAddress.Terminate(0));
        to->EmitStructAssignCall(gen, out, arguments.Terminate(0), true);
        out->Append(";\n");
        return;
    }
    out->Printf("*(%s) = *(%s);\n", toAddress.Terminate(0), fromAddress.Terminate(0));
}

// The C of a side in Persistent or program memory: the runtime's block read or write; a
// function's result is held in a local first, and between two such memories the bytes
// pass through a local buffer.
void StmtAssign::GenerateCMemoryAggregate(CodeGen* gen, Code* out, Variable* to, Variable* from,
                                          const char* toAddress) {
    const uint32_t size = AggregateElementSize(to);
    const auto inner = static_cast<uint32_t>(Depth()) + 1;
    const int32_t fromMemory = from ? DataMemory(from) : SymVariable;
    Code fromAddress(out->codeType);
    if (from) {
        out->Append("{\n");
        value->GenerateCode(gen, DtypeRef, &fromAddress, 0);
    } else {
        OpenResultBlock(gen, out, to, DtypeStruct);
        fromAddress.Append("&vd_result");
    }
    const char* source = fromAddress.Terminate(0);
    if (fromMemory != SymVariable && DataMemory(to) != SymVariable) {
        gen->EmitIndent(inner, out);
        out->Printf("uint8_t vd_block[%u];\n", size);
        WriteCMemoryCopy(gen, out, inner, fromMemory, false, source, "vd_block", size);
        source = "vd_block";
    } else if (fromMemory != SymVariable) {
        WriteCMemoryCopy(gen, out, inner, fromMemory, false, source, toAddress, size);
    }
    if (DataMemory(to) != SymVariable)
        WriteCMemoryCopy(gen, out, inner, DataMemory(to), true, toAddress, source, size);
    gen->EmitIndent(inner - 1, out);
    out->Append("}\n");
}

// "{" and, inside it, the function's result held in vd_result.
void StmtAssign::OpenResultBlock(CodeGen* gen, Code* out, Symbol* typed, int32_t type) {
    out->Append("{\n");
    gen->EmitIndent(static_cast<uint32_t>(Depth()) + 1, out);
    typed->EmitCType(gen, out);
    out->Append(" vd_result = ");
    value->GenerateCode(gen, type, out, 0);
    out->Append(";\n");
}

// One block read out of (or write into) Persistent or program memory; a program-memory
// write needs the flash writer linked in.
void StmtAssign::WriteCMemoryCopy(CodeGen* gen, Code* out, uint32_t indent, int32_t memory,
                                  bool write, const char* other, const char* ram, uint32_t size) {
    gen->EmitIndent(indent, out);
    const bool program = memory == SymProgMem;
    out->Printf("%s%s(%s%s%s, %s, %u);\n", program ? "vdProgMem" : "vdPersist",
                write ? "Write" : "Read", program ? "VD_PROG_MEM(" : "", other, program ? ")" : "",
                ram, size);
    if (program && write) {
        Procedure* procedure =
            value->GetProcedure() ? value->GetProcedure() : gen->currentProcedure;
        if (procedure) procedure->AddLinkSyms("pmWrite");
    }
}

void StmtAssign::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sAssign ", indent, "");
    if (target) target->Print(file, 0);
    std::fputs(" = ", file);
    if (value) value->Print(file, 0);
    std::fputs("\n", file);
}

// ---- StmtVarInit ----

StmtVarInit::StmtVarInit(Block* block, ExprTerm* term, ObjPtrList* values)
    : Statement(block), term(term), values(values) {
    if (term) term->SetStatement(this);
}

StmtVarInit::StmtVarInit(Block* block, Variable* variable) : Statement(block), variable(variable) {}

StmtVarInit::~StmtVarInit() {
    delete term;
    for (int i = 0; values && i < values->Count(); i++)
        delete static_cast<Expression*>(values->GetAt(i));
    delete values;
}

int32_t StmtVarInit::Check() {
    Statement::Check();
    int32_t errors = 0;
    if (!variable) {
        if (!term) ThrowInternal("missing variable reference");
        if (!values) ThrowInternal("missing initalization value");
        errors += term->InferType(2);
        errors += term->Check(4, 0);
        variable = AsVariable(term->GetSymbol());
    }
    if (!variable || !block) {
        if (!errors) Error(MsgInternal, "unexpected type for initialization value");
        return errors;
    }
    isArray = variable->DimensionCount() > 0;
    const int32_t type = variable->DataType();
    if (type == DtypeClass) return errors + CheckObject();
    if (type == DtypeStruct && values && values->Count())
        return errors + RefuseStructInit(this, variable);
    for (int i = 0; values && i < values->Count(); i++) {
        auto* initial = static_cast<Expression*>(values->GetAt(i));
        if (!initial) continue;
        initial->SetContext(block, nullptr);
        int32_t found = initial->InferType(1);
        found += initial->Check(0, 0);
        if (!found)
            found += variable->CheckAssignment(type, nullptr, initial, block, line, nullptr);
        errors += found;
    }
    // Values of a variable that is not an object are written by the variable itself.
    if (!values || !values->Count()) {
        if (type != DtypeClass || variable->StorageClass() == StorageStatic) {
            variable = nullptr;
            return errors;
        }
        variable->SetInitStatement(this);
    }
    block->AddVarInit(this);
    return errors;
}

bool StmtVarInit::SetFlow(int32_t state) {
    const bool flows = Statement::SetFlow(state);
    if (variable && variable->DataType() == DtypeClass)
        variable->FlowConstructors(GetProcedure(), this);
    if (state != 0 || !variable || !values || isArray || variable->DataType() == DtypeClass)
        return flows;
    auto* initial = values->Count() ? static_cast<Expression*>(values->GetAt(0)) : nullptr;
    if (initial) initial->MarkVarAccess(state, variable->DataType(), 0, block);
    if (term) term->MarkVarAccess(state, variable->DataType(), 1, block);
    return flows;
}

void StmtVarInit::MarkUsage() {
    if (!reachable) return;
    uint32_t temps = 0;
    for (int i = 0; values && i < values->Count(); i++)
        if (auto* initial = static_cast<Expression*>(values->GetAt(i)))
            temps += static_cast<uint32_t>(initial->MarkUsage(0));
    if (temps) NoteStrTemps(temps);
}

void StmtVarInit::GenerateCode(CodeGen* gen, Code* out) {
    if (!reachable || !used) return;
    EmitInit(gen, out, false);
}

// A variable that is never read needs no initial values; TQVM code needs the address.
void StmtVarInit::EmitInit(CodeGen* gen, Code* out, bool) {
    Statement::GenerateCode(gen, out);
    if (!variable || !variable->IsReferenced()) return;
    const bool cOutput = out->IsC();
    if (!cOutput && !variable->AddressKnown()) return;
    if (variable->DimensionCount() > 2) ThrowInternal("unexpected array size");
    if (variable->DataType() == DtypeClass) {
        EmitObjectInit(gen, out);
        MarkCodeEnd(out);
        return;
    }
    if (cOutput) {
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        variable->EmitCName(gen, out, 0);
        if (isArray)
            variable->ArrayInitRows(Depth(), gen, out, values);
        else if (values && values->Count())
            variable->InitValue(gen, out, static_cast<Expression*>(values->GetAt(0)), 0, false);
        out->Append(";\n");
    } else {
        variable->Initializer(gen, out, values);
    }
    MarkCodeEnd(out);
}

void StmtVarInit::Dump(FILE* file, int32_t indent) {
    if (!variable) return;
    std::fprintf(file, "%*s", indent, "");
    variable->Symbol::WriteListing(file);
    for (uint32_t n = 0; n < variable->DimensionCount(); n++) {
        const int32_t low = variable->LowBound(n), high = variable->HighBound(n);
        std::fprintf(file, "%s%d", n ? ", " : "(", low);
        if (high != low) std::fprintf(file, " to %d", high);
        if (n + 1 == variable->DimensionCount()) std::fputs(")", file);
    }
    if (!values || !values->Count()) {
        std::fputs("\n", file);
        return;
    }
    std::fputs(isArray ? " = { " : " = ", file);
    for (int i = 0; i < values->Count(); i++) {
        if (i) std::fputs(", ", file);
        if (auto* initial = static_cast<Expression*>(values->GetAt(i))) initial->Print(file, 0);
    }
    std::fputs(isArray ? " }\n" : "\n", file);
}
