// Term checks: the binding of a name to the symbol it denotes (and of the address
// properties), and the checks of a term by its class: arrays, undefined and ambiguous
// names, address properties, string lengths and constant indexes.
#include "compiler/tree/term.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"
#include "compiler/tree/versions.h"

// ---- Binding ----

namespace {

bool IsMissingLibraryRoutine(Symbol* symbol) {
    auto* routine = dynamic_cast<Procedure*>(symbol);
    return routine && routine->IsBuiltIn() && routine->DataType() == DtypeUndefined;
}

}  // namespace

// The class and type of a term that names the symbol.
void ExprTerm::Bind(Symbol* found, int32_t) {
    symbol = found;
    dataType = found->DataType();
    switch (found->Kind()) {
    case SymVariable:
    case SymAlias:
    case SymParameter:
    case SymProgMem:
    case SymPersistent:
    case SymStructRef:
    case SymClassRef: {
        Variable* variable = AsVariable(found);
        termClass = variable && variable->DimensionCount() > 0 ? TermArrayRef : TermVarRef;
        return;
    }
    case SymEnum: termClass = TermEnumType; return;
    case SymEnumMember: termClass = TermEnumMember; return;
    case SymConstant:
    case SymPinAlias: termClass = TermConstRef; return;
    case SymProcedure:
    case SymMethod:
        // A library routine that the target lacks has no type: it stays unbound.
        termClass = IsMissingLibraryRoutine(found) ? TermUndefined : TermProcRef;
        return;
    case SymReturnValue: termClass = TermRetValRef; return;
    case SymEnumConversion:
        termClass = TermProcRef;
        dataType = DtypeEnumMbr;
        return;
    case SymStruct: termClass = TermStructType; return;
    case SymStructMember: termClass = TermStructMember; return;
    case SymClass: termClass = TermClassType; return;
    case SymClassMember: termClass = TermClassMember; return;
    default: termClass = TermUndefined; dataType = DtypeUndefined;
    }
}

namespace {

bool IsDeclaredData(int32_t kind) {
    return kind == SymVariable || kind == SymConstant || kind == SymAlias;
}

}  // namespace

// Binds a name to the symbol it denotes; a name that finds nothing is reported by the
// check, which knows whether the name may still be declared.
int32_t ExprTerm::InferType(int32_t mode) {
    if (termClass != TermName) return 0;
    return BindName(mode, 0);
}

// Inside a method, each "_parent." in front of a name steps up one base class of the
// method's class; the rest is named as a member of the class reached. Null when there is
// no such prefix here (own null) or it reaches past the root class.
Class* ExprTerm::ParentClass(Class*& own, const char*& rest) const {
    own = nullptr;
    rest = value.text;
    // The first character settles almost every name before the option word is read.
    if (!rest || rest[0] != '_' || !(GetOptionFlags() & OptObjects) ||
        !HasQualifierPrefix(rest, "_parent"))
        return nullptr;
    Procedure* procedure = GetProcedure();
    if (procedure && procedure->Kind() == SymMethod)
        own = static_cast<Method*>(procedure)->OwnerClass();
    Class* reached = own;
    while (reached && HasQualifierPrefix(rest, "_parent")) {
        rest += std::strlen("_parent.");
        reached = reached->Base();
    }
    return reached;
}

int32_t ExprTerm::BindName(int32_t mode, uint32_t lookupFlags) {
    int32_t errors = arguments ? arguments->InferTypes(mode) : 0;
    // An empty list, made only where overloads are told apart by their arguments.
    std::optional<ExprList> noArguments;
    ExprList* lookupArgs = arguments;
    if (!lookupArgs && (GetOptionFlags() & OptOverloadingMask))
        lookupArgs = &noArguments.emplace(nullptr);
    Class* own = nullptr;
    const char* rest = nullptr;
    Class* parent = ParentClass(own, rest);
    if (own && !parent) {
        termClass = TermUndefined;
        dataType = DtypeUndefined;
        return errors + ReportExprError(this, MsgError,
                                        "\"%s\" is invalid in the context of class \"%s\"",
                                        value.text, own->Name());
    }
    const std::string qualified =
        parent ? std::string(parent->Name()) + "::" + rest : std::string();
    const char* lookupName = parent ? qualified.c_str() : value.text;
    Symbol* found = mode == 2 ? FindAssignedRoutine() : nullptr;
    if (!found) found = FindSymbol(lookupName, lookupArgs, (parenthesised ? 4 : 2) | lookupFlags);
    termClass = TermUndefined;
    dataType = DtypeUndefined;
    if (!found) {
        BindAddressProperty();
        return errors;
    }
    const char* name = value.text;
    // Several routines of the name: the arguments choose one.
    if (found->Kind() == SymAmbiguousRef) {
        int32_t reported = 0;
        Symbol* candidate = nullptr;
        found = ResolveOverloadSet(static_cast<AmbiguousRef*>(found), arguments, GetModule(),
                                   "function", name, line, &reported, &candidate);
        if (!found) {
            symbol = candidate;
            if (!reported)
                ReportExprError(this, MsgError, "reference to undefined function \"%s\"", name);
            return errors + 1;
        }
    }
    // A refused symbol stays with the term, so that the check does not report the name
    // undefined as well.
    symbol = found;
    // A public Inline procedure is copied into other modules, which can't see private data.
    if (Procedure* procedure = GetProcedure()) procedure->NotePrivateReference(found);
    if (IsDeclaredData(found->Kind()) && found->ScopeClass() == VisLocal && !GetClass() &&
        found->Line() > line) {
        ReportExprError(this, MsgError, "reference to identifier \"%s\" precedes its definition",
                        name);
        return errors + 1;
    }
    if (found->DataType() == DtypeSub && mode != 0) {
        if (found->Kind() == SymMethod)
            ReportExprError(this, MsgError, "illegal use of method \"%s\"", name);
        else
            ReportExprError(this, MsgError, "illegal use of %ssubroutine \"%s\"",
                            found->IsSystemDefined() ? "built-in " : "", name);
        return errors + 1;
    }
    if (found->Kind() == SymEnumMember) {
        const std::unique_ptr<SymList> members(CollectEnumMembers(name, block));
        if (members && members->Count() > 1) {
            termClass = TermAmbiguous;
            return errors;
        }
    }
    errors += found->Check();
    Bind(found, mode);
    return errors;
}

namespace {

// The type of a code address on the target.
int32_t CodeAddressType(const Module* module) {
    Compiler* compiler = module ? module->GetCompiler() : nullptr;
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    return device && device->processor ? device->processor->CodeAddressType() : TargetAddrType;
}

bool HasCodeAddress(int32_t kind) {
    return kind == SymProcedure || kind == SymReturnValue || kind == SymMethod;
}

}  // namespace

// "name.DataAddress", "name.CodeAddress" and "name.@" in the Vandrel and BasicX modes.
void ExprTerm::BindAddressProperty() {
    int32_t language = LanguageMode();
    if (language != LangVandrel && language != LangBasicX) return;
    const char* dot = value.text ? std::strrchr(value.text, '.') : nullptr;
    int32_t property = dot && dot != value.text ? Module::AddressSuffixKind(dot) : 0;
    if (!property) return;
    OwnedStr base(StrDupN(value.text, static_cast<int>(dot - value.text)));
    Symbol* found = FindSymbol(base.get(), nullptr, 0);
    if (!found) return;
    SetText(base.get(), true, -1);
    symbol = found;
    SetPropertyClass(property);
}

// ".@" is the CodeAddress of a routine and the DataAddress of anything else.
void ExprTerm::SetPropertyClass(int32_t property) {
    if (property == 40)
        property = symbol && HasCodeAddress(symbol->Kind()) ? TermCodeAddress : TermDataAddress;
    termClass = property;
    dataType = property == TermCodeAddress ? CodeAddressType(GetModule()) : TargetAddrType;
}

int32_t ExprTerm::ResolveName(int32_t mode) {
    if (!symbol) {
        symbol = FindSymbol(value.text, nullptr, 0);
        if (!symbol) {
            ReportExprError(this, MsgError, "reference to undefined variable \"%s\"", value.text);
            return 1;
        }
    }
    Variable* variable = AsVariable(symbol);
    return variable ? variable->CheckIndexing(block, line, arguments, mode) : 0;
}

// ---- Checks ----

namespace {

bool MayHaveArguments(int32_t termClass) {
    switch (termClass) {
    case TermArrayRef:
    case TermProcRef:
    case TermName:
    case TermUndefined:
    case TermAmbiguous: return true;
    default: return false;
    }
}

bool IsByReferenceMode(int32_t mode) { return mode == 3 || mode == 4 || mode == 6; }

}  // namespace

// The checks of a term by its class; the term becomes Undefined when any failed.
int32_t ExprTerm::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    Expression::Check(mode, flags);
    const char* name = value.text;
    int32_t errors = 0;
    if (parenthesised && !MayHaveArguments(termClass) && !(termClass == TermVarRef && WordMode()))
        errors += ReportExprError(this, MsgError, "illegal indexing of non-array \"%s\"", name);
    if (symbol && termClass != TermUndefined)
        errors += symbol->Check() + symbol->CheckAccess(block, line);
    switch (termClass) {
    case TermName:
        ReportExprError(this, MsgInternal, "unresolved reference to identifier \"%s\"", name);
        errors++;
        break;
    case TermVarRef:
    case TermParmRef: {
        // The term's own variable: a link of a dotted name is not the member it leads to.
        Variable* variable = ExprTerm::VariableOf();
        if (variable && variable->DimensionCount() > 0 && !WordMode())
            errors +=
                ReportExprError(this, MsgInternal, "improperly identified array \"%s\"", name);
        if (mode == 0 && variable && !variable->QueryCapability(0))
            errors += ReportExprError(
                this, MsgError,
                variable->IsLoopIndex()
                    ? "the For loop control variable \"%s\" can't be used outside the loop with "
                      "Option Strict"
                    : "the variable \"%s\" is not readable",
                name);
        // A Bit or Nibble passed by reference hands on the byte that holds it.
        if (mode == ArgByRef || mode == ArgArrayByRef)
            if (auto* bits = dynamic_cast<BitVariable*>(variable))
                errors += bits->CheckPassedWhole(block, line);
        break;
    }
    case TermEnumType:
        errors += ReportExprError(this, MsgError, "illegal use of Enum type \"%s\"", name);
        break;
    case TermStructType:
        errors += ReportExprError(this, MsgError, "illegal use of Structure type \"%s\"", name);
        break;
    case TermClassType:
        errors += ReportExprError(this, MsgError, "illegal use of Class type \"%s\"", name);
        break;
    case TermArrayRef: errors += CheckArray(mode); break;
    case TermProcRef:
        if (symbol && symbol->DataType() == DtypeSub && mode != 3)
            errors +=
                ReportExprError(this, MsgError, "illegal reference to subroutine \"%s\"", name);
        else
            errors += CheckCall();
        break;
    case TermUndefined: errors += CheckUndefined(flags); break;
    case TermAmbiguous: errors += ReportEnumAmbiguity(); break;
    case TermCodeAddress:
        if (LanguageMode() == LangBasicX)
            errors += ReportExprError(
                this, MsgError, "use of the CodeAddress property is not supported for BasicX");
        break;
    case TermStackSize:
        if (LanguageMode() == LangBasicX)
            errors += ReportExprError(this, MsgError,
                                      "use of the StackSize property is not supported for BasicX");
        dataType = DtypeUInt;
        break;
    case TermDataAddress: errors += CheckDataAddress(); break;
    case TermConstRef:
    case TermEnumMember:
    case TermRetValRef: break;
    default:
        if (IsLiteralClass(termClass)) {
            CheckLiteral();
            break;
        }
        errors += ReportExprError(this, MsgInternal, "invalid terminal type \"%s\"", TypeName(0));
    }
    // A chain checks its members' access itself; the cast is left for member symbols.
    const int32_t kind = symbol ? symbol->Kind() : SymOther;
    if (!errors && (kind == SymClassRef || kind == SymMethod) && !dynamic_cast<ExprQualTerm*>(this))
        errors += CheckOwnMemberAccess(mode);
    if (errors) dataType = DtypeUndefined;
    return errors;
}

// Integral literals are untyped until the context types them.
void ExprTerm::CheckLiteral() {
    if (IsIntegralValue(termClass))
        dataType = WordMode() ? DtypeUInt : DtypeIntegral;
    else if (IsRealValue(termClass))
        dataType = DtypeReal;
    else
        dataType = termClass;
}

int32_t ExprTerm::CheckArray(int32_t mode) {
    int32_t errors = 0;
    if (!((mode == 2 || mode == 6) && !arguments)) errors += ResolveName(mode);
    if (IsByReferenceMode(mode) && mode != 6 && symbol) {
        switch (symbol->Kind()) {
        case SymVariable:
        case SymAlias:
        case SymParameter:
        case SymStructRef:
        case SymClassRef: break;
        default:
            errors += ReportExprError(this, MsgError, "%s \"%s\" cannot be passed by reference",
                                      symbol->KindName(), value.text);
        }
    }
    if ((mode == 4 || mode == 5) && !parenthesised) dataType = DtypeArrayRef;
    return errors;
}

// A member or method of the calling method's own object, named without an object: its
// access from that method (private, protected, static and Const rules).
int32_t ExprTerm::CheckOwnMemberAccess(int32_t mode) {
    // Kind tests, not casts: every term of every statement comes here.
    const int32_t kind = symbol ? symbol->Kind() : SymOther;
    if (kind == SymClassRef)
        return static_cast<ClassRef*>(symbol)->CheckAccess(GetProcedure(), mode, block, line);
    if (kind == SymMethod)
        return static_cast<Method*>(symbol)->CheckAccess(nullptr, GetProcedure(), block, line,
                                                         GetStatement());
    return 0;
}

// A name that found nothing; with the flags set a placeholder is declared for it, so
// that later uses of the name bind without a message of their own.
int32_t ExprTerm::CheckUndefined(uint32_t flags) {
    const char* name = value.text ? value.text : "";
    int32_t errors = arguments ? arguments->CheckAll(flags) : 0;
    if (symbol && IsMissingLibraryRoutine(symbol))
        return errors + ReportExprError(this, MsgError,
                                        "reference to undefined library function \"%s\"", name);
    if (symbol) return errors;
    // A "_parent." prefix that reaches past the root class was reported by the binding.
    Class* own = nullptr;
    const char* rest = nullptr;
    if (!ParentClass(own, rest) && own) return errors;
    if (name[0] == '.')
        return errors +
               ReportExprError(this, MsgError, "badly formed identifier reference \"%s\"", name);
    if (flags && block && !FindSymbol(name, nullptr, 0)) block->DeclarePlaceholder(name);
    return errors +
           ReportExprError(this, MsgError, "reference to undefined identifier \"%s\"", name);
}

int32_t ExprTerm::ReportEnumAmbiguity() {
    char* text = StrDupN("ambiguous reference to enum member \"");
    text = StrAppendN(text, value.text);
    text = StrAppendN(text, "\", possible matches are:");
    // The members the binding found ambiguous, found again on this error path.
    const std::unique_ptr<SymList> candidates(CollectEnumMembers(value.text, block));
    for (int32_t i = 0; candidates && i < candidates->Count(); i++) {
        Symbol* member = candidates->At(i);
        Enum* owner = member->Kind() == SymEnumMember
                          ? static_cast<EnumMember*>(member)->OwnerEnum()
                          : nullptr;
        Module* module = member->GetModule();
        char line[64];
        std::snprintf(line, sizeof line, " defined at line %lu in module \"",
                      static_cast<unsigned long>(member->Line()));
        text = StrAppendN(text, "\n  ");
        text = StrAppendN(text, owner ? owner->Name() : "");
        text = StrAppendN(text, ".");
        text = StrAppendN(text, member->Name());
        text = StrAppendN(text, line);
        text = StrAppendN(text, module ? module->Name() : "");
        text = StrAppendN(text, "\"");
    }
    ReportExprError(this, MsgError, "%s", text);
    std::free(text);
    return 1;
}

int32_t ExprTerm::CheckDataAddress() {
    Variable* variable = VariableOf();
    const char* name = value.text;
    if (!variable || !variable->IsAddressable())
        return ReportExprError(this, MsgError, "illegal use of the DataAddress property for \"%s\"",
                               name);
    if (LanguageMode() == LangBasicX && variable->Kind() != SymProgMem)
        return ReportExprError(
            this, MsgError,
            "use of the DataAddress property for \"%s\" is not supported for BasicX", name);
    // What is written through the address changes the variable behind value tracking.
    return variable->TakeAddress(block, line, arguments);
}

// The length limit of a String constant in the language: Vandrel 255, BasicX 64,
// PBasic none.
int32_t ExprTerm::CheckStringLength(int32_t) {
    if (termClass != TermString || !(warningFlags & WarnDataRange)) return 0;
    int32_t language = LanguageMode();
    if (language == LangPBasic) return 0;
    uint32_t limit = language == LangBasicX ? 64 : 255;
    if (static_cast<uint32_t>(textLength) <= limit) return 0;
    return ReportExprError(this, MsgWarning, "%u|%u %s", WarningNumber(WarnDataRange), limit,
                           StringLengthText);
}

// Constant indices outside the bounds of their dimension.
int32_t ExprTerm::ArrayCountCheck() { return IndexBoundsCheck(VariableOf()); }

int32_t ExprTerm::CheckBounds() {
    return termClass == TermArrayRef || termClass == TermParmRef ? ArrayCountCheck() : 0;
}

int32_t ExprTerm::IndexBoundsCheck(Variable* variable) {
    if (!variable || !arguments || !(warningFlags & WarnArrayBounds) || boundsChecked) return 0;
    boundsChecked = 1;
    uint32_t dims = variable->DimensionCount();
    int32_t warnings = 0;
    for (uint32_t n = 0; n < dims; n++) {
        const int32_t outside = variable->ConstIndexSide(n, GetArg(static_cast<int32_t>(n)));
        if (!outside) continue;
        const char* side = outside < 0 ? "less than the lower" : "greater than the upper";
        OwnedStr word(OrdinalWord(n + 1));
        OwnedStr ordinal(dims > 1 ? StrCat3(word.get(), " ", "") : StrDupN(""));
        warnings +=
            ReportExprError(this, MsgWarning, "%u|%sindex of \"%s\" is %s bound",
                            WarningNumber(WarnArrayBounds), ordinal.get(), value.text, side);
    }
    return warnings;
}

// A read of a version that no assignment reached may see any value.
void ExprTerm::CheckInitialized(int32_t mode) {
    Expression::CheckInitialized(mode);
    if (termClass != TermVarRef && termClass != TermRetValRef && termClass != TermDataAddress)
        return;
    if (!versionRecord || !(SavedWarningFlags() & WarnUndefinedVar)) return;
    if (versionRecord->State() != VersionUndefined) return;
    Variable* variable = VariableOf();
    // What was written through the variable's address is behind the versions' back.
    if (variable && variable->AddressTaken()) return;
    ReportExprError(this, MsgWarning, "%u|possible use of uninitialized %svariable \"%s\"",
                    WarningNumber(WarnUndefinedVar),
                    variable && (variable->Flags() & VarByRef) ? "reference " : "",
                    symbol ? symbol->Name() : "");
}
