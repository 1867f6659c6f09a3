// Terms that call a function: the routine's call check gives the term its type, the
// routine folds a call with constant arguments, simplifies it, and writes its call.
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

Procedure* RoutineOf(Symbol* symbol) { return dynamic_cast<Procedure*>(symbol); }

}  // namespace

int32_t ExprTerm::CheckCall() {
    Procedure* routine = RoutineOf(symbol);
    if (!routine) return 0;
    int32_t result = DtypeNull;
    const int32_t errors = routine->CheckCall(block, line, arguments, &result, statement);
    if (errors) return errors;
    if (result == TermStrRoutine) {
        termClass = TermStrRoutine;
        result = DtypeStr;
    }
    if (result != DtypeNull) dataType = result;
    return 0;
}

bool ExprTerm::CallsLibRoutine(int32_t id) const {
    auto* routine = dynamic_cast<LibFunc*>(symbol);
    return routine && routine->Id() == id;
}

bool ExprTerm::FoldCall(int32_t wanted, int32_t mode) {
    Procedure* routine = RoutineOf(symbol);
    return routine && routine->CanEvaluate(wanted, arguments, mode, LanguageMode());
}

bool ExprTerm::EvaluateCall(ValueStack* stack, int32_t mode, int32_t wanted) {
    Procedure* routine = RoutineOf(symbol);
    ExprTerm* value =
        routine ? routine->Evaluate(wanted, arguments, mode, LanguageMode()) : nullptr;
    if (!value) return false;
    // An untyped result takes the integral type its consumer computes in, as an untyped
    // operand of an operator does.
    if (value->TermClass() == TermIntegral && IsIntegralType(wanted) && wanted != DtypeIntegral &&
        IsIntegralValue(wanted)) {
        ExprTerm* typed = NewIntegralTerm(block, wanted, value->Word());
        delete value;
        value = typed;
    }
    stack->Push(value);
    return true;
}

// The routine prints its own result where it can (one console call of the runtime).
bool ExprTerm::CallOutputCode(CodeGen* gen, Code* code) {
    Procedure* routine = RoutineOf(symbol);
    return routine && routine->EmitOutputCode(gen, code, 0, arguments);
}

// Under constant propagation a call whose value is known becomes that constant; the
// routine may also rewrite its call (a conversion to the argument's own type).
Expression* ExprTerm::SimplifyCall(int32_t wanted) {
    Procedure* routine = RoutineOf(symbol);
    if (!routine) return this;
    if ((GetOptionFlags() & OptConstantPropagation) && routine->DataType() != DtypeSub)
        if (ExprTerm* value = GetConstValue(wanted))
            return ReplaceNode(this, new ExprTerm(*value), wanted);
    return routine->Simplify(this, arguments);
}

// A function leaves its value in the type it answers; the code converts it to the type
// the context wants (in C too, so that no other operation takes it in C's own type).
void ExprTerm::GenerateCall(CodeGen* gen, int32_t wanted, Code* code) {
    Procedure* routine = RoutineOf(symbol);
    if (!routine || routine->DataType() == DtypeSub) return;
    Procedure* caller = GetProcedure();
    if (routine->Flags() & ProcInline) routine->PlaceInlineFrame(caller, statement, code);
    Code call(code->codeType);
    Code* out = code->IsC() ? &call : code;
    const bool enclose = code->IsC() && parenthesise;
    if (enclose) out->Append("(");
    if (code->IsC() && IsBoolValue()) routine->SetCallSiteFlag(1);
    routine->NoteCallName(value.text);
    const int32_t type = routine->EmitCall(gen, wanted, caller, line, arguments, out);
    routine->NoteCallName(nullptr);
    routine->SetCallSiteFlag(0);
    if (enclose) out->Append(")");
    code->AddUsedSymbol(routine);
    routine->LinkCall(caller);
    if (type == DtypeStr && !code->IsC()) code->resultMark = 0;
    const bool converts =
        type && type != DtypeSub && TypeHasAttr(wanted, AttrValue) && wanted != type;
    if (code->IsC() && converts && IsNumericType(type) && IsNumericType(wanted))
        EmitTypeConversion(gen, code, type, wanted, &call);
    else if (code->IsC())
        code->AppendCode(&call, 0);
    else if (converts)
        EmitTypeConversion(gen, code, type, wanted, nullptr);
}

// ---- String routines assigned to ----

// A call on the left of an assignment names the assignment form of a library routine
// ("*Mid" for Mid), which is looked for before the scopes.
Symbol* ExprTerm::FindAssignedRoutine() {
    if (!arguments || !block || !value.text) return nullptr;
    return FindBuiltInSymbol(block, value.text, LanguageMode(), arguments, true);
}

// TQVM: the value is on the stack; the routine's call takes it with its arguments.
void ExprTerm::GenerateStrRoutineWrite(CodeGen* gen, Code* code) {
    Procedure* routine = RoutineOf(symbol);
    if (!routine) ThrowInternal("unexpected type for generating write code", line, GetModule());
    routine->EmitCall(gen, DtypeSub, GetProcedure(), line, arguments, code);
    code->AddUsedSymbol(routine);
    routine->LinkCall(GetProcedure());
}

// C: the routine writes the whole assignment.
void ExprTerm::AssignStrRoutine(CodeGen* gen, Code* code, Expression* assigned) {
    auto* routine = dynamic_cast<LibFunc*>(symbol);
    if (!routine)
        ThrowInternal("unsupported data type for assignment operation", line, GetModule());
    routine->EmitStrSet(gen, code, arguments, assigned);
    code->AddUsedSymbol(routine);
    routine->LinkCall(GetProcedure());
}
