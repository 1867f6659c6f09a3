// How procedures are told apart and how calls are checked against them: descriptions and
// signatures, duplicate signatures among overloads, overload splitting, the checks of a
// parameter list and of the actual arguments of a call.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/term.h"

namespace {

ExprTerm* AsTerm(Expression* expression) {
    return expression && expression->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(expression)
                                                            : nullptr;
}

// The procedure a term calls, or null.
Procedure* CalledProcedure(ExprTerm* term) {
    if (!term || term->TermClass() != TermProcRef) return nullptr;
    return dynamic_cast<Procedure*>(term->GetSymbol());
}

bool IsUserTypeCode(int32_t type) {
    return type == DtypeEnum || type == DtypeStruct || type == DtypeClass;
}

// One type, or two imported from one C type: a structure under its tag and under a
// typedef's name share the tag as their sort name.
bool SameUserType(const Symbol* a, const Symbol* b) {
    if (a == b) return true;
    return a && b && a->HasExternalCName() && b->HasExternalCName() && a->SameSortName(b);
}

const char* UserTypeWord(int32_t type) {
    return type == DtypeEnum ? "Enum" : type == DtypeStruct ? "Structure" : "Class";
}

const char* PrivateTypeNoun(int32_t type) {
    return type == DtypeEnum ? "enumeration" : type == DtypeStruct ? "structure" : "class";
}

// The parameters a call names: a method's object parameter is not one of them.
Parameter* NextCallParam(Parameter* p) {
    while (p && p->IsObjectParam()) p = p->Next();
    return p;
}

// A parameter that receives a plain value: its type is what the argument must become.
bool TakesValueOfItsType(Parameter* p) {
    return p->DeclaredPassing() == PassByVal && !p->IsArrayParam() &&
           TypeHasAttr(p->DataType(), AttrValue);
}

}  // namespace

bool StringsEqual(const char* a, const char* b, bool ignoreCase) {
    if (!a || !b) return false;
    return ignoreCase ? CompareUpper(a, b) == 0 : std::strcmp(a, b) == 0;
}

// ---- Descriptions and signatures ----

char* Procedure::Describe(bool names, bool defaults) {
    char* text = QualifiedName(StrDupN(""));
    char* result = StrCat3(text, "(", "");
    std::free(text);
    bool first = true;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        OwnedStr one(p->Describe(names, defaults));
        text = StrCat3(result, first ? "" : ", ", one.get());
        std::free(result);
        result = text;
        first = false;
    }
    text = StrCat3(result, ")", "");
    std::free(result);
    return text;
}

const char* Procedure::GetSignature() {
    char*& signature = rareParts.Own().signature;
    if (!signature) signature = Describe(false, false);
    return signature;
}

bool Procedure::SameSignature(Procedure* other) {
    if (!other) return false;
    const bool exact = (flags & ProcExternalFile) && (other->Flags() & ProcExternalFile);
    return StringsEqual(GetSignature(), other->GetSignature(), !exact);
}

// ---- Overloads ----

void Procedure::AddOverload(SymTab* holder, Procedure* procedure) {
    if (!holder || !procedure) return;
    holder->AddOverloadEntry(procedure);
    procedure->SetTable(holder);
}

Procedure* Procedure::FindOverload(SymTab* holder, int32_t n) const {
    Symbol* found = holder ? holder->LookupNth(Name(), n) : nullptr;
    return dynamic_cast<Procedure*>(found);
}

// The same name with the next higher ordinal; duplicates (hidden) are passed over.
Procedure* Procedure::NextOverload() const {
    SymList* list = table && overloadOrdinal != 0 ? table->Overloads() : nullptr;
    Procedure* best = nullptr;
    for (int32_t i = 0; list && i < list->Count(); i++) {
        Symbol* s = list->At(i);
        if (s->OverloadOrdinal() <= overloadOrdinal || s->SkipInOrdinalLookup()) continue;
        if (table->Compare(Name(), s) != 0) continue;
        if (best && best->OverloadOrdinal() <= s->OverloadOrdinal()) continue;
        best = dynamic_cast<Procedure*>(s);
    }
    return best;
}

int32_t Procedure::CheckDuplicateSignature() {
    Module* module = GetModule();
    if (!module || !(module->OptionWord() & OptOverloadingMask)) return 0;
    Compiler* compiler = GetCompiler();
    bool reported = false;
    if ((flags & SymPrivate) && compiler)
        reported = ReportDuplicateIn(compiler->GlobalTable(), "public ");
    reported = ReportDuplicateIn(table, "") || reported;
    return reported ? 1 : 0;
}

// The first earlier procedure of the name with the same signature is reported, and this
// one is hidden from overload resolution.
bool Procedure::ReportDuplicateIn(SymTab* holder, const char* word) {
    Symbol* first = holder ? holder->Lookup(Name(), 0) : nullptr;
    for (auto* p = dynamic_cast<Procedure*>(first); p && p != this; p = p->NextOverload()) {
        if (!SameSignature(p)) continue;
        Module* module = p->GetModule();
        if ((p->Flags() & ProcExternalFile) && p->ExternalFile())
            Error(MsgError,
                  "a %sprocedure with the same signature exists at line %u of file \"%s\"", word,
                  p->Line(), p->ExternalFile());
        else if (module)
            Error(MsgError,
                  "a %sprocedure with the same signature exists at line %u of module \"%s\"", word,
                  p->Line(), module->Name());
        else
            Error(MsgError, "a %sprocedure with the same signature exists elsewhere", word);
        SetSkipInOrdinalLookup(true);
        return true;
    }
    return false;
}

void Procedure::SplitOverloads(SymList* matching, SymList* other, ExprList* args) {
    auto file = [&](Procedure* p) {
        if (p->SkipInOrdinalLookup()) return;
        SymList* list = p->AcceptsArgs(args) ? matching : other;
        if (list) list->Add(p);
    };
    if (table) {
        for (int32_t n = 0; Procedure* p = FindOverload(table, n); n++) file(p);
        return;
    }
    for (Procedure* p = this; p; p = p->NextOverload()) file(p);
}

// Whether the parameters take the arguments: count, passing and types.
bool Procedure::AcceptsArgs(ExprList* args) {
    const int32_t count = args ? args->Count() : 0;
    int32_t n = 0;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        if (n == count) return p->HasDefault();
        Expression* argument = args->GetExpr(n++);
        if (!argument) return false;
        const int32_t argType = OverloadArgType(p, argument);
        if (argType == DtypeNull || argType == DtypeUndefined) return false;
        const int32_t paramType = p->DataType();
        if (IsUserTypeCode(paramType)) {
            if (!UserTypeAccepts(p, argument, argType)) return false;
        } else if (paramType == DtypeUserType) {
            ThrowInternal("unexpected user type");
        } else if (!TypeMatches(paramType, argType)) {
            return false;
        }
    }
    return n == count;
}

// The type an argument offers a parameter when overloads are told apart; 0 for none.
int32_t Procedure::OverloadArgType(Parameter* p, Expression* argument) {
    ExprTerm* term = AsTerm(argument);
    if (term && term->TermClass() == TermCodeAddress) return argument->DataType();
    if (Procedure* callee = CalledProcedure(term)) {
        const bool refResult = (callee->Flags() & ProcRefResult) != 0;
        if ((p->DeclaredPassing() == PassByRef) != refResult) return DtypeNull;
        return callee->DataType();
    }
    if (p->DeclaredPassing() != PassByRef) return argument->DataType();
    Variable* variable = term ? term->VariableOf() : nullptr;
    if (!variable) return DtypeNull;
    const int32_t indexes = term->ArgCount();
    const int32_t dims = static_cast<int32_t>(variable->DimensionCount());
    if (p->IsArrayParam() || (flags & ProcExternalFile))
        return dims > 0 && (indexes == 0 || indexes == dims) ? variable->DataType() : DtypeNull;
    return indexes == dims ? variable->DataType() : DtypeNull;
}

// Enumeration, structure and class parameters take arguments of their own type; a ByRef
// one also takes a call whose reference result has that type.
bool Procedure::UserTypeAccepts(Parameter* p, Expression* argument, int32_t argType) {
    const int32_t paramType = p->DataType();
    UserType* own = p->GetUserType(true);
    Procedure* callee = CalledProcedure(AsTerm(argument));
    auto* ownClass = paramType == DtypeClass ? dynamic_cast<Class*>(own) : nullptr;
    if (callee && (callee->Flags() & ProcRefResult) && p->DeclaredPassing() == PassByRef) {
        if (ownClass)
            return Class::IsDerivedFrom(dynamic_cast<Class*>(callee->ReturnUserType()), ownClass);
        return own && callee->ReturnUserType() == own;
    }
    // An object of a derived class is one of its base class too, when passed by reference.
    if (ownClass)
        return argType == DtypeClass &&
               ownClass->IsClassOfExpr(argument, p->DeclaredPassing() == PassByRef);
    if (paramType == DtypeEnum)
        return (argType == DtypeEnum || argType == DtypeEnumMbr) && p->IsTypeCompatible(argument);
    return argType == paramType && own && SameUserType(own, argument->UserType());
}

// ---- Parameter list ----

// Every parameter is checked first; then the rules that concern the list as a whole.
int32_t Procedure::CheckParameters() {
    int32_t errors = 0;
    for (Parameter* p = params; p; p = p->Next()) errors += p->Check();
    bool defaultSeen = false;
    for (Parameter* p = params; p; p = p->Next()) {
        const int32_t type = p->DataType();
        UserType* own = IsUserTypeCode(type) ? p->GetUserType(true) : nullptr;
        if (own && own->IsPrivate() && !(flags & (ProcDeclared | SymPrivate))) {
            Error(MsgError,
                  "parameter %u, a Public %s cannot have a parameter referring to a "
                  "Private %s",
                  p->Position(), KindName(), PrivateTypeNoun(type));
            errors++;
        }
        if (p->IsObjectParam()) continue;
        if (p->HasDefault()) {
            defaultSeen = true;
        } else if (defaultSeen) {
            Error(MsgError,
                  "following a parameter with a default value, parameter %u must also have a "
                  "default value",
                  p->Position());
            errors++;
        }
    }
    return errors;
}

// ---- Call check ----

// Each refusal of a call counts one error.
int32_t Procedure::CallError(Block* where, uint32_t atLine, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReportAtBlock(where, atLine, MsgError, format, args);
    va_end(args);
    return 1;
}

int32_t Procedure::CheckCall(Block* where, uint32_t atLine, ExprList* args, int32_t* resultType,
                             Statement* statement) {
    int32_t errors = Check();
    const int32_t count = args ? args->Count() : 0;
    int32_t argTypes[2] = {DtypeNull, DtypeNull};
    int32_t n = 0;
    Parameter* p = NextCallParam(params);
    for (; p && n < count; p = NextCallParam(p->Next()), n++) {
        int32_t argType = DtypeNull;
        errors += CheckArgument(where, atLine, p, args->GetExpr(n), n + 1, statement, &argType);
        if (n < 2) argTypes[n] = argType;
    }
    if (!(p && p->HasDefault() && n == count)) errors += CheckArgCount(where, atLine, count);
    if (resultType) {
        if (errors)
            *resultType = DtypeNull;
        else if (dataType == 45)
            *resultType = ReturnTypeFor(args);
        else if (dataType == 46 || dataType == 47)
            *resultType = argTypes[dataType - 46];
        else
            *resultType = dataType;
    }
    return errors;
}

int32_t Procedure::CheckArgCount(Block* where, uint32_t atLine, int32_t count) {
    int32_t total = 0;
    int32_t required = 0;
    bool anyDefault = false;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        total++;
        anyDefault = anyDefault || p->HasDefault();
        if (!anyDefault) required++;
    }
    if (total == count) return 0;
    if (total == 0)
        return CallError(where, atLine, "%s \"%s\" takes no parameters", KindName(), ShortName());
    const int32_t shown = anyDefault ? required : total;
    return CallError(where, atLine,
                     anyDefault ? "%s \"%s\" requires at least %u parameter%s, %u provided"
                                : "%s \"%s\" requires %u parameter%s, %u provided",
                     KindName(), ShortName(), shown, shown > 1 ? "s" : "", count);
}

int32_t Procedure::CheckArgument(Block* where, uint32_t atLine, Parameter* p, Expression* argument,
                                 int32_t n, Statement* statement, int32_t* argType) {
    if (!argument) return 0;
    int32_t errors = argument->IsChecked() ? 0 : argument->InferType(0);
    // An argument that failed has said so: how it is passed says nothing more.
    if (errors || argument->DataType() == DtypeAny) return errors;
    if (p->DeclaredPassing() == PassByRef || p->IsArrayParam()) {
        errors += CheckByRefArgument(where, atLine, p, argument, n, argType);
    } else if (!NeedsArgTemp(p, argument)) {
        errors += CheckByValArgument(where, atLine, p, argument, n, argType);
    }
    return errors + CheckTaskArgument(where, atLine, p, argument, n, statement);
}

int32_t Procedure::CheckByValArgument(Block* where, uint32_t atLine, Parameter* p,
                                      Expression* argument, int32_t n, int32_t* argType) {
    if (!argument->IsChecked()) {
        const int32_t errors = argument->Check(ArgValue, 0);
        if (errors) return errors;
    }
    if (!argument->QueryCapability(0, 0))
        return CallError(where, atLine, "%s \"%s\" actual parameter %u cannot be passed by value",
                         KindName(), ShortName(), n);
    *argType = argument->DataType();
    if (*argType == DtypeNull || *argType == DtypeUndefined) return 0;
    return CompareArgType(where, atLine, p, argument, *argType, *argType, n);
}

int32_t Procedure::CheckByRefArgument(Block* where, uint32_t atLine, Parameter* p,
                                      Expression* argument, int32_t n, int32_t* argType) {
    int32_t mode = ArgByRef;
    if (p->IsArrayParam())
        mode = p->DeclaredPassing() == PassByRef ? ArgArrayByRef : ArgArrayByVal;
    else if (IsBuiltIn())
        mode = ArgArrayByRef;
    else if (flags & ProcExternalFile)
        mode = ArgExternalByRef;
    if (!argument->IsChecked()) {
        const int32_t errors = argument->Check(mode, 0);
        if (errors) return errors;
    }
    ExprTerm* term = AsTerm(argument);
    if (argument->DataType() == DtypeUndefined || NeedsArgTemp(p, argument) ||
        (term && term->TermClass() == TermDataAddress))
        return 0;
    Symbol* symbol = term ? term->GetSymbol() : nullptr;
    // An array parameter counts its elements from 1: only a one-dimensional array that
    // does so can be passed whole.
    auto* array = AsVariable(symbol);
    const bool misfit = p->IsArrayParam() && array && term->FinalTermClass() == TermArrayRef &&
                        !term->ArgCount() &&
                        (array->DimensionCount() > 1 || array->LowBound(0) != 1);
    if (misfit || !argument->QueryCapability(mode, 0))
        return ReportNotByRef(where, atLine, argument, n);
    const int32_t symbolType = symbol ? symbol->DataType() : argument->DataType();
    const bool wholeArray = term && term->FinalTermClass() == TermArrayRef && term->ArgCount() == 0;
    *argType = wholeArray ? DtypeArrayRef : symbolType;
    if (*argType == DtypeNull || *argType == DtypeUndefined) return 0;
    return CompareArgType(where, atLine, p, argument, *argType, symbolType, n);
}

// Why an argument cannot be passed by reference.
int32_t Procedure::ReportNotByRef(Block* where, uint32_t atLine, Expression* argument, int32_t n) {
    const char* noun = KindName();
    ExprTerm* term = AsTerm(argument);
    Symbol* symbol = term ? term->GetSymbol() : nullptr;
    if (term && !symbol && IsLiteralClass(term->TermClass()))
        return CallError(where, atLine,
                         "%s \"%s\" parameter %u, constants cannot be passed by reference", noun,
                         ShortName(), n);
    if (!symbol)
        return CallError(where, atLine,
                         "%s \"%s\" parameter %u, expressions cannot be passed by reference", noun,
                         ShortName(), n);
    auto* variable = AsVariable(symbol);
    const int32_t kind = symbol->Kind();
    if (variable && (kind == SymVariable || kind == SymAlias) && variable->DimensionCount() > 1)
        return CallError(where, atLine,
                         "%s \"%s\" parameter %u, multi-dimension arrays cannot be passed as "
                         "parameters",
                         noun, ShortName(), n);
    if (variable && variable->DimensionCount() == 1 && variable->LowBound(0) != 1)
        return CallError(where, atLine,
                         "%s \"%s\" parameter %u, only 1-based arrays may be passed as parameters",
                         noun, ShortName(), n);
    if (kind == SymConstant)
        return CallError(where, atLine,
                         "%s \"%s\" parameter %u, constants cannot be passed by reference", noun,
                         ShortName(), n);
    auto* own = dynamic_cast<Parameter*>(symbol);
    const int32_t type = symbol->DataType();
    if (own && own->DeclaredPassing() == PassByVal &&
        (type == DtypeStr || type == DtypeStruct || type == DtypeClass))
        return CallError(
            where, atLine,
            "%s \"%s\" parameter %u, ByVal %s parameters cannot be passed by reference", noun,
            ShortName(), n, type == DtypeStr ? "String" : "Structure");
    return CallError(where, atLine, "%s \"%s\", actual parameter %u cannot be passed by reference",
                     noun, ShortName(), n);
}

// The argument's type against the parameter's; elementType is the type of the data an
// argument of type ArrayRef refers to.
int32_t Procedure::CompareArgType(Block* where, uint32_t atLine, Parameter* p, Expression* argument,
                                  int32_t argType, int32_t elementType, int32_t n) {
    int32_t hookErrors = 0;
    if (CheckArgType(p, argument, n, &hookErrors)) return hookErrors;
    const int32_t paramType = p->DataType();
    const char* formal = ::DataTypeName(paramType);
    if (p->IsArrayParam()) {
        if (argType != DtypeArrayRef)
            return CallError(where, atLine,
                             "%s \"%s\", type conflict parameter %u, formal:%s(), actual:%s",
                             KindName(), ShortName(), n, formal, ::DataTypeName(argType));
        if (paramType == DtypeAny || elementType == paramType) return 0;
        return CallError(where, atLine,
                         "%s \"%s\", type conflict parameter %u, formal:%s(), actual:%s()",
                         KindName(), ShortName(), n, formal, ::DataTypeName(elementType));
    }
    if (IsUserTypeCode(paramType)) {
        if (UserTypeAccepts(p, argument, argType)) return 0;
        const char* name = p->TypeName() ? p->TypeName() : UserTypeWord(paramType);
        return CallError(where, atLine,
                         "%s \"%s\", type conflict parameter %u, formal:%s, actual:%s", KindName(),
                         ShortName(), n, name, argument->TypeName(0));
    }
    if (paramType == DtypeUserType) ThrowInternal("unexpected user type");
    bool accepted;
    if (argType == DtypeArrayRef && p->DeclaredPassing() == PassByRef)
        accepted = TypeMatches(paramType, elementType);
    else
        accepted = AcceptsArgType(p, argType) || ScalarTypeAccepted(paramType, argType);
    const int32_t actual = argType == DtypeArrayRef ? elementType : argType;
    // A Double of 8 bytes is no Single: the callee would write past the argument.
    if (accepted && p->GetPassing() == PassByRef && TypeHasAttr(paramType, AttrReal) &&
        paramType != actual && DataTypeSize(DtypeDoub) == 8)
        accepted = false;
    if (accepted) return 0;
    return CallError(where, atLine, "%s \"%s\", type conflict parameter %u, formal:%s, actual:%s",
                     KindName(), ShortName(), n, formal, ::DataTypeName(actual));
}

bool Procedure::ScalarTypeAccepted(int32_t paramType, int32_t argType) {
    if (!TypeMatches(paramType, argType)) return false;
    if (paramType == DtypeAnyIntegral) return !TypeHasAttr(argType, AttrEnum);
    if (paramType == DtypeAnyScalar) return TypeHasAttr(argType, 0x8180181);
    return true;
}

int32_t Procedure::CheckTaskArgument(Block* where, uint32_t atLine, Parameter* p,
                                     Expression* argument, int32_t n, Statement* statement) {
    if (!statement || statement->Kind() != StmtKindTaskStart) return 0;
    int32_t errors = 0;
    const bool vmCode = CodeGenKind() == CodeTypeVm;
    // A String passed by value reaches the task through a string temporary of the
    // starting procedure, which later statements reuse while the task runs; native task
    // starts pass words, and a String is none, on either back end.
    const bool stringTemp = argument->DataType() == DtypeStr && p->DeclaredPassing() == PassByVal;
    if (!IsBuiltIn() && ((vmCode && argument->TempDepth(0) > 0) || stringTemp))
        errors += CallError(where, atLine,
                            "the expression provided for parameter %u cannot be used because it "
                            "requires temporary stack space",
                            n);
    if (p->GetPassing() == PassByRef && (statement->WarningFlags() & WarnCallTaskByRef))
        ReportAtBlock(
            where, atLine, MsgWarning,
            "%u|parameter %u of \"%s\" is %s, using parameters passed by value is advised",
            WarningNumber(WarnCallTaskByRef), n, Name(),
            p->DeclaredPassing() == PassByRef ? "defined as ByRef"
                                              : "actually passed by reference");
    return errors;
}

// ---- Arguments ----

bool Procedure::NeedsArgTemp(Parameter* p, Expression* argument) const {
    return p && p->NeedsArgTemp(argument);
}

uint32_t Procedure::AllocArgTemps(Statement* statement, ExprList* args, uint32_t offset) {
    uint32_t total = 0;
    int32_t n = 0;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        Expression* argument = args ? args->GetExpr(n++) : nullptr;
        if (!argument) break;
        if (!NeedsArgTemp(p, argument)) continue;
        int32_t type = argument->DataType();
        if (type == DtypeIntegral)
            type = TypeHasAttr(p->DataType(), AttrValue) ? p->DataType() : DtypeULong;
        else if (type == DtypeReal)
            type = DtypeSng;
        if (statement && !argument->GetStatement()) argument->SetStatement(statement);
        argument->AllocTemp(type, offset + total);
        total += DataTypeStorageSize(type);
    }
    return total;
}

// A ByVal scalar argument of a call statement takes its parameter's type. The access mode
// of every argument is the one its check gives it (CheckArgument: by value, by reference,
// an array, an external routine's reference); the arguments of a call inside an expression
// are typed by InferArgTypes when the call is simplified, and by their parameters when the
// arguments are written.
void Procedure::SetArgModes(Expression* call, ExprList* args, Block*) {
    if (call) return;
    int32_t n = 0;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        Expression* argument = args ? args->GetExpr(n++) : nullptr;
        if (!argument) return;
        if (TakesValueOfItsType(p)) argument->SetType(p->DataType());
    }
}

// Each value argument is simplified toward its parameter's type, so that a constant
// argument folds to the value the routine receives.
void Procedure::InferArgTypes(ExprList* args) {
    int32_t n = 0;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next()), n++) {
        Expression* argument = args ? args->GetExpr(n) : nullptr;
        if (!argument) return;
        if (!TakesValueOfItsType(p)) continue;
        Expression* simpler = SimplifyExpr(argument, p->DataType());
        if (simpler != argument) args->Replace(simpler, false, n);
    }
}

int32_t Procedure::ArgUsageCount(ExprList* args, ExprList*) {
    int32_t total = 0;
    int32_t n = 0;
    const bool vmCode = CodeGenKind() == CodeTypeVm;
    for (Parameter* p = NextCallParam(params); p; p = NextCallParam(p->Next())) {
        Expression* argument = args ? args->GetExpr(n++) : nullptr;
        if (!argument) break;
        total += argument->MarkUsage(p->GetPassing() == PassByRef ? ArgByRef : ArgValue);
        if (vmCode && !NeedsArgTemp(p, argument) && argument->TempDepth(0) > 0) total++;
    }
    return total;
}

// A Based procedure placed on an initialised Program Memory table of code addresses may
// reach each address the table holds: the table becomes the procedure's call targets.
// A method's list is kept by its module too, where the calls look for it.
void Procedure::FileTableTargets() {
    ExprTerm* term = AsTerm(BaseExpression());
    Symbol* table = term ? term->GetSymbol() : nullptr;
    Module* module = GetModule();
    if (!table || !module || !IsInitializedProgMem(table)) return;
    auto* targets = new ObjPtrList();
    targets->Add(table);
    module->AddCallTargets(new CallTargets(this, targets, Line(), module));
}
