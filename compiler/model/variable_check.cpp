// Variable checks: the declaration check (types, user types, dimensions, string
// lengths, initial values), the checks of assignments and index lists, the address and
// access checks, and the value versions.
#include "compiler/model/variable.h"

#include <cstdarg>
#include <cstdio>

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

namespace {

// The replacement high bound of a failed dimension: one above the low bound.
int32_t BoundAbove(int32_t low) { return low < INT32_MAX ? low + 1 : low; }

}  // namespace

// ---- Messages ----

int32_t Variable::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReport(line, MsgError, true, format, args);
    va_end(args);
    return 1;
}

int32_t Variable::FailAt(Block* scope, uint32_t atLine, const char* format, ...) {
    Module* module = scope ? scope->GetModule() : nullptr;
    if (!module) return 1;
    va_list args;
    va_start(args, format);
    module->VMessage(atLine, MsgError, format, args);
    va_end(args);
    return 1;
}

// Gives an expression of the declaration its context, binds its names and checks it;
// the errors found.
int32_t Variable::CheckDeclExpr(Expression* expression, Block* scope) {
    expression->SetContext(scope, scope ? scope->GetProcedure() : nullptr);
    if (int32_t errors = expression->InferType(1)) return errors;
    return expression->Check(0, 0);
}

// ---- Address and access checks ----

// A variable placed in a host (a packed Bit or Nibble) knows its address through it.
void Variable::CheckAddressUse() {
    if (!AddressKnown())
        ReportAtBlock(block, line, MsgInternal,
                      "attempt to use address of \"%s\" before assignment", Name());
}

int32_t Variable::TakeAddress(Block*, uint32_t, ExprList*) {
    addressTaken = true;
    return 0;
}

bool Variable::CanAccess(CodeGen* gen, Code*, VarVersion*, bool) {
    if (WritesC(gen)) return UseCount() != 0;
    return AddressKnown();
}

// ---- Value versions ----

VarVersion* Variable::VersionInBlock(Block* scope) {
    return scope ? scope->CurrentVersion(this) : nullptr;
}

VarVersion* Variable::CurrentVersion() {
    return IsValueTracked() ? versions.Current(this, InitialValueState()) : nullptr;
}

VarVersion* Variable::NewVersion(bool pinned) {
    return IsValueTracked() ? versions.Add(this, InitialValueState(), pinned) : nullptr;
}

// Only a version of the variable's own chain becomes its current one: those name it.
void Variable::SetCurrentVersion(VarVersion* version) {
    if (IsValueTracked() && version && version->GetVariable() == this) versions.SetCurrent(version);
}

void Variable::ResetVersion() { versions.Reset(); }
VarVersion* Variable::FirstVersion() const { return versions.First(); }
VersionChain* Variable::Versions() { return &versions; }

// ---- Declaration check ----

int32_t Variable::Check() {
    if (CheckDone()) return 0;
    Symbol::Check();
    if (!block) ThrowInternal("missing module");
    int32_t type = dataType;
    int32_t errors = CheckIdentifier();
    if (type == DtypeUserType || type == DtypeStruct || type == DtypeClass)
        errors += ResolveType(type);
    if ((type == DtypeStruct || type == DtypeClass) && Kind() != SymStructMember &&
        Kind() != SymStructRef)
        stringMemberCount = CountInitMembers(this);
    if (TypeHasAttr(type, AttrUserType)) errors += CheckPublicType();
    if ((flags & VarByRef) && !(flags & VarImplicit1D))
        SetElementSize(DataTypeSize(TargetAddrType));
    if (StringLengthExpr()) errors += CheckStringLength();
    if (dimensionCount) {
        errors += CheckDims();
    } else if (flags & VarImplicit1D) {
        SetSingleDimension(1, 0x7FFF, false);
        totalSize = DataTypeSize(TargetAddrType);
    }
    RegisterStringType();
    errors += CheckInitialization(type);
    HoistStaticStructure(type);
    if (dimensionCount) stringMemberCount *= elementCount;
    if (!errors) errors += CheckFitsRam();
    return errors;
}

// A native variable larger than the whole RAM can never be placed: said at its
// declaration, with the limit, rather than by the tool chain against the C that holds it.
// (A TQVM build says it through its frame and RAM limits.)
int32_t Variable::CheckFitsRam() {
    if (CodeGenKind() == CodeTypeVm || Kind() != SymVariable || IsAlias() || (flags & VarByRef))
        return 0;
    Compiler* compiler = GetCompiler();
    const uint32_t ram = compiler ? compiler->RamSize() : 0;
    const uint32_t size = TotalSize();
    if (ram == 0 || size <= ram) return 0;
    return Fail("\"%s\" needs %u bytes, more than the %u bytes of RAM", Name(), size, ram);
}

// A Static structure local whose strings need setting up lives at module level, set up
// once with the module's variables.
void Variable::HoistStaticStructure(int32_t type) {
    if (type != DtypeStruct || Kind() == SymStructRef || !block->GetProcedure() ||
        storageClass != StorageStatic || !AggregateFlag(AttrStrKind42 | AttrStrFixed))
        return;
    hoistedStatic = true;
    Code name(CodeTypeC);
    EmitCName(nullptr, &name, 0);
    RenameMembers(name.Terminate(0));
    if (Module* module = block->GetModule()) module->AddInitVariable(this);
    stringMemberCount = CountInitMembers(this);
}

// The initial values: a list for an array, one value for a scalar.
int32_t Variable::CheckInitialization(int32_t type) {
    if (!initValue) {
        if (!initList) return 0;
        if (type == DtypeStruct)
            return Fail("\"%s\", a structure cannot have an initialization value", Name());
        if (dimensionCount == 0)
            return Fail("\"%s\", improper scalar variable initialization", Name());
        if (type != DtypeClass && static_cast<uint32_t>(initList->Count()) > elementCount)
            return Fail("too many initialization values for \"%s\", element count is %u", Name(),
                        elementCount);
        return 0;
    }
    if (flags & VarByRef)
        return Fail("\"%s\", a reference cannot have an initialization value", Name());
    if (type == DtypeStruct)
        return Fail("\"%s\", a structure cannot have an initialization value", Name());
    if (type == DtypeClass && ClassType()) return 0;
    if (dimensionCount) return Fail("\"%s\", improper array initialization", Name());
    int32_t errors = CheckDeclExpr(initValue, block);
    if (errors) return errors;
    errors = CheckAssignment(type, nullptr, initValue, block, line, nullptr);
    if (!initValue->GetConstValue(DtypeAny))
        errors += Fail("the initialization value for \"%s\" must be constant", Name());
    else if (!errors && ConstantExceedsType(initValue, type))
        Error(MsgWarning, "%u|%s", WarningNumber(WarnDataRange), DataRangeText);
    return errors;
}

// The noun of a user type in messages; null for types without the check.
static const char* UserTypeNoun(int32_t type) {
    switch (type) {
    case DtypeEnumType:
    case DtypeEnum: return "enumeration";
    case DtypeStructType:
    case DtypeStruct: return "structure";
    case DtypeClassType:
    case DtypeClass: return "class";
    case 30: return "union";
    default: return nullptr;
    }
}

int32_t Variable::CheckPublicType() {
    UserType* type = identifierCheck ? GetUserType(true) : nullptr;
    const char* noun = type ? UserTypeNoun(type->DataType()) : nullptr;
    if (!noun || Kind() == SymClassRef || Kind() == SymStructRef) return 0;
    if (type->HasExternalCName() || !type->IsPrivate() || IsSystemDefined() || IsPrivate())
        return 0;
    return Fail("a Public variable cannot have a type that is a Private %s", noun);
}

// The user type found by name decides the kind of the variable; without one the type
// stays a user type.
int32_t Variable::ResolveUserTypeKind(int32_t& type) {
    UserType* found = GetUserType(true);
    if (!found) return 0;
    switch (found->DataType()) {
    case DtypeEnumType:
    case DtypeEnum: type = DtypeEnum; break;
    case DtypeStructType:
    case DtypeStruct: type = DtypeStruct; break;
    case DtypeClassType:
    case DtypeClass: type = DtypeClass; break;
    case DtypeUndefined: type = DtypeUndefined; break;
    default: ThrowInternal("unexpected user-defined type");
    }
    dataType = type;
    return 0;
}

int32_t Variable::ResolveType(int32_t& type) {
    if (!block) ThrowInternal("missing module");
    int32_t errors = 0;
    if (type == DtypeUserType) errors += ResolveUserTypeKind(type);
    if (!IsAggregateType(type)) return errors;
    if (UserType* found = GetUserType(true)) {
        // The resolved type is kept, so that its name and its members answer later.
        SetUserType(found);
        found->Resolve();
        errors += found->Check();
        SetElementSize(found->DataSize());
        errors += found->CheckSpecial();
        if (type == DtypeStruct) errors += ResolveStructType();
        if (type == DtypeClass) errors += ResolveClassType();
        return errors;
    }
    Module* module = GetModule();
    const char* text = TypeName() ? TypeName() : "";
    if (LanguageMode() != LangVandrel)
        errors += Fail("\"%s\" is not a known type or enumeration", text);
    else if (module && (module->OptionWord() & OptObjects))
        errors += Fail("\"%s\" is not a known type, class, structure or enumeration", text);
    else
        errors += Fail("\"%s\" is not a known type, structure or enumeration", text);
    type = DtypeUndefined;
    dataType = DtypeUndefined;
    return errors;
}

// Structures are a language feature of Vandrel; their variables are not value tracked.
int32_t Variable::ResolveStructType() {
    if (LanguageMode() != LangVandrel) {
        typeLinks.Set(&TypeLinks::structType, static_cast<Struct*>(nullptr));
        dataType = DtypeUndefined;
        return Fail("'Structure' type is only available in Vandrel language mode");
    }
    valueTracked = false;
    return BuildMemberTable();
}

// A structure variable reaches its members through a table of references built over
// it; the members of a structure are no instances and have none.
int32_t Variable::BuildMemberTable() {
    const int32_t kind = Kind();
    if (MemberTable() || !StructType() || kind == SymStructMember || kind == SymClassMember)
        return 0;
    SetMemberTable(StructType()->MakeRefTable(this));
    // The members behind a reference are checked as they are named: the structure it
    // points at may hold a reference to its own kind.
    if (flags & VarByRef) return 0;
    int32_t errors = 0;
    for (Symbol* s = MemberTable() ? MemberTable()->Head() : nullptr; s; s = s->NextInTable())
        errors += s->Check();
    return errors;
}

int32_t Variable::CheckDims() {
    if (dataType == DtypeStr && !(block->OptimizeFlags() & OptAllocStr))
        return Fail("array of type String is allowed only if Option AllocStr is in effect");
    return EvalDimensions();
}

// The folded number of one bound; false (with the errors counted) when it fails.
bool Variable::EvalBound(BoundCell& cell, int32_t& value, int32_t& errors) {
    if (!cell.isExpression) {
        value = cell.number;
        return true;
    }
    if (!cell.expression) {
        errors += Fail("missing array dimension expression");
        return false;
    }
    if (int32_t found = CheckDeclExpr(cell.expression, block)) {
        errors += found;
        return false;
    }
    ExprTerm* constant = cell.expression->GetConstValue(DtypeAny);
    if (!constant || !TypeHasAttr(constant->DataType(), AttrIntegral | AttrUndefined)) {
        errors += Fail("array dimension must be a constant integral expression");
        return false;
    }
    value = static_cast<int32_t>(constant->Word());
    if (cell.countForm && value) value--;
    return true;
}

int32_t Variable::EvalDimensions() {
    int32_t errors = 0;
    bool failed = false;
    for (uint32_t i = 0; i < dimensionCount; i++) {
        int32_t low = 0;
        int32_t high = 0;
        failed = !EvalBound(LowCell(i), low, errors) || failed;
        if (failed) low = 0;
        failed = !EvalBound(HighCell(i), high, errors) || failed;
        if (failed) high = BoundAbove(low);
        SetBounds(i, low, high);
        if (failed) continue;
        if (high < low || (high == low && LanguageMode() == LangBasicX)) {
            errors += Fail("invalid dimension range - %s(%d to %d)", Name(), low, high);
            // The sizes must still be computable: the dimension takes its replacement.
            HighCell(i).number = high < low ? BoundAbove(low) : high;
        }
    }
    ComputeSizes();
    return errors;
}

int32_t Variable::CheckStringLength() {
    if (int32_t errors = CheckDeclExpr(StringLengthExpr(), block)) return errors;
    ExprTerm* constant = StringLengthExpr()->GetConstValue(DtypeAny);
    if (!constant || !TypeHasAttr(constant->DataType(), AttrIntegral))
        return Fail("string length must be a constant integral expression");
    uint32_t length = constant->Word();
    if (length == 0) return Fail("string length must be greater than zero");
    if (length > MaxStringLength)
        return Fail("string length must be less than %u", MaxStringLength + 1);
    SetElementSize(length + 2);
    return 0;
}

void Variable::RegisterStringType() {
    const int32_t kind = StringKind();
    Compiler* compiler = GetCompiler();
    if ((kind != DtypeStrFixed && kind != DtypeStrBounded) || !compiler ||
        !IsCCodeType(CodeGenKind()) || elementSize < 2)
        return;
    char name[32];
    FixedStrTypeName(name, sizeof name, kind, elementSize);
    if (compiler->FindCType(name)) return;
    auto* type = new CType(name);
    char line[64];
    type->AddText("typedef struct\n");
    type->AddText("{\n");
    type->AddText("\tuint8_t len;\n");
    type->AddText("\tuint8_t type;\n");
    std::snprintf(line, sizeof line, "\tuint8_t chars[%u];\n", elementSize - 2);
    type->AddText(line);
    std::snprintf(line, sizeof line, "} %s;\n", name);
    type->AddText(line);
    type->MarkUsed();
    if (!compiler->RegisterCType(type)) {
        delete type;
        ThrowInternal("failed to register data type");
    }
}

bool Variable::IsAggregateType(int32_t type) {
    return type == DtypeEnum || type == DtypeStruct || type == DtypeClass || type == DtypeUserType;
}

// PBasic computes in words: a variable keeps the bits of any integral value that it has
// room for.
static bool IntegralInPBasic(Block* scope, int32_t type, Expression* value) {
    return scope && scope->LanguageMode() == LangPBasic && TypeHasAttr(type, AttrIntegral) &&
           TypeHasAttr(value->DataType(), AttrIntegral);
}

bool Variable::IsTypeCompatible(Expression* value) {
    if (!value || dataType == DtypeNull) return false;
    switch (dataType) {
    case DtypeEnumMbr:
    case DtypeEnum:
        return ResolvedUserType() && ResolvedUserType()->Kind() == SymEnum &&
               static_cast<Enum*>(ResolvedUserType())->MatchesExpr(value);
    case DtypeStruct: return false;
    case DtypeClass: return ClassType() && ClassType()->IsClassOfExpr(value, true);
    default:
        return TypeMatches(dataType, value->DataType()) || IntegralInPBasic(block, dataType, value);
    }
}

// ---- Assignment and indexing ----

static bool ReadsVariable(Expression* value) {
    return value->Kind() == ExprKindTerm && static_cast<ExprTerm*>(value)->VariableOf();
}

int32_t Variable::CheckAssignment(int32_t leftType, Expression*, Expression* value, Block* scope,
                                  uint32_t atLine, const char* leftName) {
    if (!value || !scope) return 0;
    if (!leftName) leftName = ::DataTypeName(leftType);
    auto conflict = [&]() {
        return FailAt(scope, atLine, "assignment type conflict; left:%s, right:%s", leftName,
                      value->TypeName(0));
    };
    // The capability is a fact of the variable a value reads; constants and computed
    // values always qualify.
    if (ReadsVariable(value) && !value->QueryCapability(0, 1))
        return FailAt(scope, atLine, "illegal assignment value expression");
    if (leftType == DtypeEnum) {
        int32_t right = value->DataType();
        if (right == DtypeUndefined) return 0;
        if ((right == DtypeEnum || right == DtypeEnumMbr) && IsTypeCompatible(value)) return 0;
        return conflict();
    }
    if (leftType == DtypeStruct || leftType == DtypeClass)
        return CheckAggregateAssignment(leftType, value, scope, atLine, leftName);
    if (leftType == DtypeVoid)
        return FailAt(scope, atLine, "%s",
                      (flags & VarByRef) ? "cannot assign through a void pointer"
                                         : "cannot assign to a void type");
    if (IntegralInPBasic(scope, leftType, value)) return 0;
    if (!TypeMatches(leftType, value->DataType())) return conflict();
    return 0;
}

int32_t Variable::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    const bool unchecked = scope && (scope->OptimizeFlags() & OptWordMode);
    if (!IsDataItem())
        return FailAt(scope, atLine, "\"%s\" is is not allowed to be indexed", Name());
    const uint32_t count = indexes ? static_cast<uint32_t>(indexes->Count()) : 0;
    if (!unchecked) {
        if (dimensionCount == 0)
            return FailAt(scope, atLine, "illegal indexing of non-array \"%s\"", Name());
        if (mode == 3 && count == 0) return 0;
        if ((count || (mode != 4 && mode != 5)) && count != dimensionCount)
            return FailAt(scope, atLine, "array \"%s\" requires %u index expression%s", Name(),
                          dimensionCount, dimensionCount > 1 ? "s" : "");
    }
    int32_t errors = 0;
    uint32_t n = 0;
    for (ExprList* item = indexes; item; item = item->Next()) {
        Expression* index = item->GetExpression();
        n++;
        if (!index) continue;
        errors += CheckDeclExpr(index, scope);
        if (!unchecked && !TypeHasAttr(index->DataType(), AttrIntegral | AttrUndefined))
            errors += FailAt(scope, atLine,
                             "index %u of array \"%s\" is not an integral expression", n, Name());
    }
    return errors;
}
