// Calls of procedures: the TQVM call protocol (result space, arguments, call, result and
// clean-up, string temporaries), the C text of a call with its argument casts, the
// elision of calls without effect, Inline expansion, task start arguments and the
// address of a procedure.
#include <cstring>
#include <string>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/calltargets.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// What the buffer's result mark says after a String value was pushed: 0 a temporary
// string the call must release, 1 and 2 strings it must not.
constexpr int32_t StrResultTemporary = 0;
constexpr int32_t StrResultKept = 2;
// The result mark when no String value was pushed.
constexpr int32_t NoStrResult = 3;

// The opcode that drops a pushed value of a type.
uint8_t DropOpcode(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte: return DROP_B;
    case DtypeInt:
    case DtypeUInt:
    case DtypeRef: return DROP_W;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub: return DROP_D;
    case DtypeStr: return DROP_S;
    default: ThrowInternal("unsupported parameter");
    }
}

// A Declared routine's alias may list the C types of its parameters after "(".
const char* AliasTypeList(const Procedure* p) {
    const char* alias = p->AliasName();
    const char* paren = (p->Flags() & ProcDeclared) && alias ? std::strchr(alias, '(') : nullptr;
    if (!paren) return nullptr;
    paren++;
    while (*paren == ' ' || *paren == '\t') paren++;
    return paren;
}

// The next type of an alias type list, without blanks around it; the list moves past it.
std::string NextAliasType(const char*& list) {
    if (!list || !*list) return "";
    const char* end = list + std::strcspn(list, ",)");
    const char* last = end;
    while (last > list && (last[-1] == ' ' || last[-1] == '\t')) last--;
    std::string type(list, static_cast<size_t>(last - list));
    list = *end == ',' ? end + 1 : end;
    while (*list == ' ' || *list == '\t') list++;
    return type;
}

// A library routine named as an argument may refuse the cast of its result.
bool RefusesCast(Expression* argument) {
    auto* term = dynamic_cast<ExprTerm*>(argument);
    auto* named = term ? dynamic_cast<Procedure*>(term->GetSymbol()) : nullptr;
    return named && !named->CallResultCastable();
}

// The cast that makes an argument passed by address fit its parameter's C type.
void EmitAddressCast(CodeGen* gen, Code* out, Parameter* p, Expression* argument) {
    auto* term = dynamic_cast<ExprTerm*>(argument);
    if (!term) return;
    // An object of a derived class is passed as one of its base class.
    const bool baseObject = p->DataType() == DtypeClass && argument->DataType() == DtypeClass &&
                            argument->UserType() != p->GetUserType(true);
    if (term->TermClass() == TermDataAddress || baseObject) {
        out->Append("(");
        p->EmitCType(gen, out);
        out->Append(" *)");
        return;
    }
    Variable* variable = term->VariableOf();
    if (variable && variable->DimensionCount() > 1 && !term->Arguments())
        out->Printf("(%s *)", DataTypeCName(variable->DataType()));
}

// "0x3412": a constant task argument as its bytes in memory order.
void EmitTaskConstant(Code* out, int32_t type, ExprTerm* value) {
    uint32_t bits = value->Word();
    if (TypeHasAttr(type, AttrReal)) {
        float single = static_cast<float>(value->Real());
        std::memcpy(&bits, &single, sizeof bits);
    }
    if (type == DtypeByte || type == DtypeInt || type == DtypeUInt)
        out->Printf("0x%02x%02x", bits & 0xFF, (bits >> 8) & 0xFF);
    else
        out->Printf("0x%02x%02x%02x%02xL", bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF,
                    bits >> 24);
}

const char* TaskParmKind(int32_t type) {
    if (TypeHasAttr(type, AttrReal)) return "Float";
    if (type == DtypeStr) return "String";
    if (type == DtypeLong || type == DtypeULong) return "Dword";
    return "Word";
}

}  // namespace

// ---- Whether and how a call is made ----

// A call of a procedure found to have no effect is left out with its arguments, except
// for what the arguments' own side effects need.
int32_t Procedure::EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t atLine,
                            ExprList* args, Code* out) {
    if (!caller) ThrowInternal("missing calling procedure");
    Module* module = GetModule();
    const bool noEffect = !hasEffect && module && (module->OptionWord() & OptUselessCode);
    return EmitCallSequence(gen, out, wantedType, args, caller, atLine, !noEffect, !noEffect,
                            nullptr, 0);
}

int32_t Procedure::EmitCallSequence(CodeGen* gen, Code* out, int32_t, ExprList* args,
                                    Procedure* caller, uint32_t atLine, bool makeCall,
                                    bool argsNeeded, Expression* object, uint32_t) {
    const int32_t type = dataType;
    if (!gen || !out) return type;
    ValList strTemps;
    const bool cOutput = WritesC(gen);
    if (!cOutput) {
        if (makeCall) ReturnValueSpace(out);
        EmitObjectArg(gen, out, caller, object);
        EmitCallArgs(gen, type, args, out, &strTemps, argsNeeded);
    }
    Expression* site = CallSiteBase();
    Expression* base = (flags & ProcBased) ? (site ? site : BaseExpression()) : nullptr;
    if (makeCall && base && cOutput) {
        EmitCIndirectCall(gen, out, base, object, args, caller, atLine);
    } else if (makeCall && base) {
        EmitVmIndirectCall(gen, out, base, object, caller, atLine);
    } else if (makeCall && cOutput) {
        // The object and the arguments are computed in TQVM order; an argument passed by
        // address stays where the call names it.
        std::vector<CSequence::Slot> slots;
        if (Expression** objectSlot = CallObjectSlot()) slots.push_back({objectSlot});
        ExprList* node = args;
        for (Parameter* p = params; p && node; p = p->Next()) {
            if (p->IsObjectParam()) continue;
            slots.push_back({nullptr, node, !PassesByAddress(p) && !PassesReference(p)});
            node = node->Next();
        }
        CSequence order(std::move(slots));
        Code call(out->codeType);
        EmitCallTarget(gen, &call, caller);
        EmitCallArgs(gen, type, args, &call, &strTemps, argsNeeded);
        call.Append(")");
        order.Write(&call, out);
    } else if (makeCall && (flags & ProcInline)) {
        EmitBody(gen, out, true);
    } else if (makeCall) {
        EmitCallTarget(gen, out, caller);
    } else if (cOutput) {
        EmitCEffectArgs(gen, out, args);
    }
    EmitAfterCall(gen, type, args, out, &strTemps, argsNeeded);
    return type;
}

// A call left out keeps what its arguments do: each argument that calls something is
// evaluated for that alone, as the VM code does (EmitVmArg).
void Procedure::EmitCEffectArgs(CodeGen* gen, Code* out, ExprList* args) {
    const char* separator = "";
    for (int32_t i = 0; args && i < args->Count(); i++) {
        Expression* argument = args->GetExpr(i);
        if (!argument || !argument->HasCall()) continue;
        out->Printf("%s(void)(", separator);
        argument->GenerateCode(gen, argument->DataType(), out, 0);
        out->Append(")");
        separator = ", ";
    }
}

// The address is pushed, the call site records where it may lead, and the call takes
// its target from the stack.
void Procedure::EmitVmIndirectCall(CodeGen* gen, Code* out, Expression* base, Expression* object,
                                   Procedure* caller, uint32_t atLine) {
    if (ExprTerm* constant = base->GetConstValue()) {
        constant->GenerateCode(gen, TargetAddrType, out, 0);
    } else {
        if (object) base->SetObjectContext(object);
        base->GenerateCode(gen, TargetAddrType, out, 0);
    }
    if (ObjPtrList* targets = caller ? caller->FindCallTargetsAt(this, atLine) : nullptr)
        out->AddCallTargets(out->Size(), targets);
    out->EmitByte(CALLS);
    RequireVersionNumbers(2, 3, 1);
}

// "IC<n>((type (*)(parameter types))(address type)(address), arguments)": the call site's
// own macro calls through the address cast to the procedure's pointer type.
void Procedure::EmitCIndirectCall(CodeGen* gen, Code* out, Expression* base, Expression* object,
                                  ExprList* args, Procedure* caller, uint32_t atLine) {
    Compiler* compiler = GetCompiler();
    if (!compiler) ThrowInternal("missing compiler data");
    ObjPtrList* targets = caller ? caller->FindCallTargetsAt(this, atLine) : nullptr;
    const int32_t n = compiler->DefineIndirectCallMacro(dataType, paramCount, targets);
    out->Printf("IC%u((", static_cast<uint32_t>(n));
    WriteDefinitionHead(gen, out, "(*)", CHeadTypeOnly, nullptr);
    out->Printf(")(%s)(", DataTypeCName(TargetAddrType));
    if (object) base->SetObjectContext(object);
    base->GenerateCode(gen, TargetAddrType, out, 0);
    out->Append(")");
    if (paramCount > 0) {
        out->Append(", ");
        EmitObjectArg(gen, out, caller, object);
        ValList strTemps;
        EmitCallArgs(gen, dataType, args, out, &strTemps, true);
    }
    out->Append(")");
}

// The list attached last before the call's line, else the module's list for the callee.
ObjPtrList* Procedure::FindCallTargetsAt(Procedure* callee, uint32_t atLine) {
    CallTargets* taken = nullptr;
    const ObjPtrList& lists = CallTargetLists();
    for (int32_t i = 0; i < lists.Count(); i++) {
        auto* list = static_cast<CallTargets*>(lists.GetAt(i));
        if (list->Line() > atLine) break;
        taken = list;
    }
    if (taken && taken->Targets()) return taken->Targets();
    Module* module = GetModule();
    CallTargets* kept = module ? module->FindCallTargets(callee) : nullptr;
    return kept ? kept->Targets() : nullptr;
}

void Procedure::GenerateCall(CodeGen* gen, int32_t wantedType, ExprList* args, Code* out) {
    ValList strTemps;
    EmitCallArgs(gen, wantedType, args, out, &strTemps, true);
    EmitAfterCall(gen, wantedType, args, out, &strTemps, true);
}

// The call records its callee at the opcode, so that the stack walk knows the callee's
// figures before the code is placed.
void Procedure::EmitCallTarget(CodeGen* gen, Code* out, Procedure* caller) {
    if (!WritesC(gen)) {
        out->FlushPendingJump(nullptr);
        out->AddDataRef(out->length, this, 0);
        EmitRef(out, CALL, 2);
        return;
    }
    EmitCNameShort(gen, out);
    out->Append("(");
    if ((flags & ProcDeclared) && caller && LinkSyms().Count())
        CollectLinkSyms(&caller->rareLists.Own().linkSyms);
}

// ---- Arguments ----

void Procedure::EmitCallArgs(CodeGen* gen, int32_t type, ExprList* args, Code* out,
                             ValList* strTemps, bool argsNeeded) {
    Procedure* caller = args ? args->GetProcedure() : nullptr;
    if (args && !caller && Kind() != SymMethod) ThrowInternal("missing calling procedure");
    const bool cOutput = WritesC(gen);
    const char* aliasTypes = AliasTypeList(this);
    const char* separator = "";
    int32_t n = 0;
    for (Parameter* p = params; p; p = p->Next()) {
        if (p->IsObjectParam()) {
            if (!(GetClass() && (GetClass()->Flags() & ClassCpp))) separator = ", ";
            continue;
        }
        Expression* argument = args ? args->GetExpr(n) : nullptr;
        n++;
        if (!argument) argument = p->DefaultTerm();
        if (cOutput) {
            if (!argument && gen->mode == CodeTypeCpp) break;
            out->Append(separator);
            separator = ", ";
            EmitCArg(gen, out, p, argument, NextAliasType(aliasTypes));
        } else {
            EmitVmArg(gen, out, p, argument, caller, strTemps, argsNeeded);
        }
    }
    if (!cOutput && type == DtypeSub && caller) out->BindStringConstants(caller);
}

// A String goes by address only when declared ByRef; parameters of imported C
// declarations that take a value or a reference result go by value.
bool Procedure::PassesByAddress(Parameter* p) const {
    if (p->DataType() == DtypeStr) return p->DeclaredPassing() == PassByRef;
    if ((flags & ProcExternalFile) && (p->Flags() & (VarByRef | VarByValue))) return false;
    return p->GetPassing() == PassByRef;
}

bool Procedure::PassesReference(Parameter* p) const {
    return (flags & ProcExternalFile) && (p->Flags() & VarByRef);
}

void Procedure::EmitCArg(CodeGen* gen, Code* out, Parameter* p, Expression* argument,
                         const std::string& aliasType) {
    if (!argument) ThrowInternal("missing actual parameter value");
    // A reference binds to the variable the address names, never to a value the
    // compiler knows it holds.
    if (PassesReference(p)) {
        out->Append("*");
        argument->GenerateCode(gen, DtypeRef, out, 0);
        return;
    }
    const bool byAddress = PassesByAddress(p);
    std::string cast = aliasType;
    if (cast.empty() && byAddress && p->DataType() == DtypeSChar) cast = "signed char *";
    if (cast.empty() && byAddress && p->DataType() == DtypeChar) cast = "char *";
    if (cast.empty() && p->CTypeText()) cast = p->CTypeText();
    if (!cast.empty() && !RefusesCast(argument)) out->Printf("(%s)", cast.c_str());
    if (byAddress) {
        EmitAddressCast(gen, out, p, argument);
        argument->GenerateCode(gen, DtypeRef, out, 0);
        return;
    }
    if (argument->DataType() == DtypeBool) argument->SetBoolValue(true);
    argument->GenerateCode(gen, p->DataType(), out, 0);
}

// Pushes one argument; a String value pushed for the call is held in a string temporary
// of the caller until the call has returned.
void Procedure::EmitVmArg(CodeGen* gen, Code* out, Parameter* p, Expression* argument,
                          Procedure* caller, ValList* strTemps, bool argsNeeded) {
    if (!argsNeeded && argument && !argument->HasCall()) return;
    if (!argument) ThrowInternal("missing actual parameter value");
    argument->EmitTempInit(gen, out);
    int32_t pushed = PassesByAddress(p) ? DtypeRef : p->DataType();
    bool viaTemp = false;
    out->resultMark = NoStrResult;
    if (NeedsArgTemp(p, argument) && argument->GetStatement() &&
        argument->GetStatement()->Temporaries()) {
        auto* temp = static_cast<Variable*>(argument->Temporary());
        if (!temp) ThrowInternal("missing temporary variable");
        argument->GenerateCode(gen, p->DataType(), out, 0);
        temp->EmitVmStore(gen, p->DataType(), p->DataType(), out, nullptr, 0);
        temp->EmitVmAddress(gen, DtypeRef, out, nullptr, 0);
        pushed = DtypeRef;
        viaTemp = true;
    } else {
        argument->GenerateCode(gen, pushed, out, 0);
    }
    const int32_t mark = out->resultMark;
    if (argsNeeded && !viaTemp && caller && mark >= StrResultTemporary && mark <= StrResultKept &&
        StrArgsNeedTemps()) {
        const uint32_t offset = caller->AcquireStrTemp(argument);
        strTemps->Add(mark == StrResultTemporary ? 1 : 0);
        out->EmitOpWord(TMP_STR, offset);
    }
    if (!argsNeeded) out->EmitByte(DropOpcode(pushed));
}

void EmitAfterCall(CodeGen* gen, int32_t type, ExprList* args, Code* out, ValList* strTemps,
                   bool argsNeeded) {
    if (!gen || !out) return;
    if (argsNeeded) {
        for (int32_t i = 0; args && i < args->Count(); i++)
            if (Expression* argument = args->GetExpr(i)) argument->EmitTempDestroy(gen, out);
        if (!WritesC(gen) && type == DtypeStr) out->EmitByte(STK_STR);
    }
    Procedure* caller = args ? args->GetProcedure() : nullptr;
    if (!caller || !strTemps) return;
    for (int32_t i = strTemps->Count() - 1; i >= 0; i--)
        caller->ReleaseStrTemps(1, strTemps->GetAt(i) ? out : nullptr);
}

// ---- Task starts ----

void Procedure::EmitTaskParams(CodeGen* gen, Code* out, ExprList* args) {
    Procedure* caller = args ? args->GetProcedure() : nullptr;
    if (!WritesC(gen)) {
        // The strings pushed go to the task: their temporaries return to the pool.
        ValList strTemps;
        EmitCallArgs(gen, DtypeSub, args, out, &strTemps, true);
        if (caller) caller->ReleaseStrTemps(strTemps.Count(), nullptr);
        return;
    }
    if (!caller) ThrowInternal("missing calling procedure");
    if (Kind() == SymMethod) ThrowInternal("unexpected task parameter type");
    Code text(out->codeType);
    int32_t n = 0;
    for (Parameter* p = params; p; p = p->Next(), n++) {
        Expression* argument = args->GetExpr(n);
        if (!argument) continue;
        if (text.Size()) text.Append(", ");
        const int32_t type = p->DataType();
        ExprTerm* constant = nullptr;
        if (p->GetPassing() == PassByRef) {
            text.Append("vdTaskParmPointer(");
            argument->GenerateCode(gen, DtypeRef, &text, 0);
            text.Append(")");
            continue;
        }
        if (TypeHasAttr(type, AttrIntegral | AttrReal)) constant = argument->GetConstValue();
        if (constant) {
            EmitTaskConstant(&text, type, constant);
            continue;
        }
        text.Printf("vdTaskParm%s(", TaskParmKind(type));
        argument->GenerateCode(gen, type, &text, 0);
        text.Append(")");
    }
    if (text.Size()) out->AppendCode(&text, 0);
}

// ---- Addresses ----

void Procedure::EmitAddress(CodeGen* gen, Code* out, int32_t wantedType) {
    if (!WritesC(gen)) {
        EmitRef(out, PSHI_D, 4);
        return;
    }
    const bool flash = wantedType != DtypeRef && TargetIsAvr();
    out->Append(flash ? "vdFlashAddr(&" : "&");
    EmitCName(gen, out, 0);
    if (flash) out->Append(")");
}

void Procedure::EmitParamRef(CodeGen* gen, Code* out, int32_t n) {
    Parameter* p = GetParam(n);
    if (!p) ThrowInternal("unexpected parameter type");
    if (WritesC(gen)) {
        p->EmitCName(gen, out, 0);
        return;
    }
    if (p->GetPassing() != PassByRef) ThrowInternal("unexpected parameter type");
    out->EmitOpWord(PSHR_W, p->Address());
}

// Each String argument may leave a temporary string that the call holds in a string
// temporary of the caller until it returns.
int32_t Procedure::StrTempsOfCall(ExprList* args) {
    int32_t count = 0;
    for (int32_t i = 0; args && i < args->Count(); i++)
        if (Expression* argument = args->GetExpr(i))
            count += argument->DataType() == DtypeStr ? 1 : 0;
    return count;
}
