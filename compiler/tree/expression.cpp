#include "compiler/tree/expression.h"

#include <algorithm>
#include <cstdlib>

#include "common/util/numbers.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/querymemo.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {
// One callable out of several, chosen by the argument type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments.
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

// ---- The operand walk ----

ExprOperands Expression::GetOperands() const { return {}; }

template <typename F>
void Expression::ForOperands(F f) const {
    ExprOperands operands = GetOperands();
    if (operands.first) f(operands.first);
    if (operands.second) f(operands.second);
    if (operands.list) f(operands.list);
}

template <typename F>
void Expression::ForEachOperand(F f) const {
    ForOperands(Overload{f, [&](ExprList* list) { list->ForEach(f); }});
}

template <typename F>
bool Expression::AnyOperand(F f) const {
    bool found = false;
    ForOperands([&](auto* operand) { found = found || f(operand); });
    return found;
}

// ---- Construction ----

// The narrow fields of a node hold every data type code and every warning bit; a column
// is a source reader's cursor, which is 16 bits wide.
static_assert(DtypeAny <= INT16_MAX);
#define WARNING(name, bit, flag, longFlag, byDefault, help) static_assert((bit) <= UINT16_MAX);
#include "compiler/core/warnings.def"
#undef WARNING

// A new node has no operands yet: its context is its block's alone.
Expression::Expression(Block* block, int32_t dataType)
    : block(block), dataType(dataType) {
    Module* module = GetModule();
    warningFlags = module ? module->WarningWord() : 0;
}

// A copy owns a copy of the cached constant.
Expression::Expression(const Expression& other)
    : block(other.block),
      statement(other.statement),
      line(other.line),
      dataType(other.dataType),
      column(other.column),
      warningFlags(other.warningFlags),
      foldedFlag(other.foldedFlag),
      referencesReleased(other.referencesReleased),
      checked(other.checked),
      parenthesise(other.parenthesise),
      booleanValueFlag(other.booleanValueFlag) {
    CopyExtras(other);
    if (ExprTerm* value = other.CachedConstant()) OwnExtras().cachedConstant = new ExprTerm(*value);
}

Expression::~Expression() {
    ForgetNode(this);
    if (hasExtras) DropExtras();
}

ExprExtras& Expression::OwnExtras() {
    hasExtras = true;
    return SideRecords<ExprExtras>::Own(this);
}

void Expression::DropExtras() {
    ForgetConstant();
    SideRecords<ExprExtras>::Drop(this);
    hasExtras = false;
}

void Expression::CopyExtras(const Expression& other) {
    const ExprExtras& links = other.Extras();
    SetExtra(&ExprExtras::cls, links.cls);
    SetExtra(&ExprExtras::associatedSymbol, links.associatedSymbol);
    SetExtra(&ExprExtras::temporary, links.temporary);
    SetExtra(&ExprExtras::objectContext, links.objectContext);
}

void Expression::ForgetConstant() {
    if (!hasExtras) return;
    ExprExtras& own = OwnExtras();
    delete own.cachedConstant;
    own.cachedConstant = nullptr;
}

int32_t Expression::Kind() const { return ExprKindBase; }
int32_t Expression::RawType() const { return dataType; }
Symbol* Expression::UserType() const { return nullptr; }
int32_t Expression::ConcreteType(uint32_t) const { return dataType; }

// Word mode computes every integral value as an UnsignedInteger.
int32_t Expression::GetType(int32_t, bool) {
    return WordMode() && TypeHasAttr(dataType, AttrIntegral) ? DtypeUInt : int32_t{dataType};
}

void Expression::SetType(int32_t type) {
    if (TypeHasAttr(type, AttrValue)) dataType = type;
}

void Expression::CopyAttributes(const Expression* other) {
    if (!other) return;
    dataType = other->dataType;
    statement = other->statement;
    line = other->line;
    column = other->column;
    block = other->block;
    checked = other->checked;
    booleanValueFlag = other->booleanValueFlag;
    parenthesise = other->parenthesise;
    warningFlags = other->warningFlags;
    // The class, the temporary and the object context come along; the associated symbol
    // stays this node's own.
    if (other->hasExtras || hasExtras) {
        Symbol* associated = AssociatedSymbol();
        CopyExtras(*other);
        SetAssociatedSymbol(associated);
    }
}

void Expression::ForgetOwnFold() {
    ForgetConstant();
    foldedFlag = false;
}

void Expression::DropConstCache() {
    ForgetConstant();
    ForEachOperand([](Expression* e) { e->DropConstCache(); });
}

bool Expression::ProducesValue() const { return true; }
Symbol* Expression::FindProcedureBySignature(const char*) { return nullptr; }
bool Expression::Evaluate(ValueStack*, int32_t, int32_t) { return false; }
bool Expression::Fold(int32_t, int32_t) { return false; }
ExprTerm* Expression::OwnConstant() { return nullptr; }
bool Expression::IsFolded() const { return foldedFlag; }

bool Expression::IsIdentityConst(int32_t kind, int32_t type) {
    ExprTerm* value = GetConstValue(DtypeAny);
    return value && value->IsIdentityConst(kind, type);
}

bool Expression::IsUnitConst(bool negative) {
    ExprTerm* value = GetConstValue(DtypeAny);
    return value && value->IsUnitConst(negative);
}

int32_t Expression::Operator() const { return 0; }
uint64_t Expression::SameAsKey() const { return static_cast<uint64_t>(Kind()); }

uint64_t MixKey(uint64_t key, uint64_t part) {
    return key ^ (part + 0x9e3779b97f4a7c15u + (key << 6) + (key >> 2));
}
bool Expression::Invert() { return false; }

namespace {
// The exponent of a power of two from 2 to 2^limit, else 0.
int32_t PowerOfTwo(uint32_t value, int32_t limit) {
    if (value < 2 || (value & (value - 1))) return 0;
    int32_t exponent = WarningNumber(value) - 1;
    return exponent <= limit ? exponent : 0;
}
}  // namespace

// Strength reduction asks which power of two a constant operand is.
int32_t Expression::Log2() {
    ExprTerm* value = GetConstValue(DtypeAny);
    if (!value) return 0;
    switch (value->DataType()) {
    case DtypeByte:
    case DtypeUInt:
    case DtypeULong:
    case DtypeNibble:
    case DtypeIntegral: return PowerOfTwo(value->Word(), 31);
    case DtypeInt:
    case DtypeLong:
        return static_cast<int32_t>(value->Word()) > 0 ? PowerOfTwo(value->Word(), 30) : 0;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal:
        if (value->Real() == 2.0) return 1;
        return value->Real() == 0.5 ? -1 : 0;
    default: return 0;
    }
}

bool Expression::IsSimpleOperand() { return false; }
bool Expression::IsNegativeConst() const { return false; }
bool Expression::IsIncrementOf(Symbol*) { return false; }
bool Expression::IsDecrementOf(Symbol*) { return false; }
Symbol* Expression::GetSymbol() const { return nullptr; }
void Expression::SetBoolValue(bool flag) { booleanValueFlag = flag; }
bool Expression::IsBoolValue() const { return booleanValueFlag; }

// ---- Passes that reach the operands ----

bool Expression::HasCall() const {
    return AnyOperand(Overload{[](Expression* e) { return e->HasCall(); },
                               [](ExprList* list) { return list->AnyHasCall(); }});
}

bool Expression::UsesSymbol(Symbol* symbol) {
    return AnyOperand([&](auto* operand) { return operand->UsesSymbol(symbol); });
}

bool Expression::HasTermClass(int32_t termClass) {
    return AnyOperand([&](auto* operand) { return operand->HasTermClass(termClass); });
}

void Expression::SetStatement(Statement* value) {
    if (statement == value && HeldPlaces::Known(this, HeldPlaces::StatementHeld)) return;
    statement = value;
    ForOperands(Overload{[&](Expression* e) { e->SetStatement(value); },
                         [&](ExprList* list) { list->SetStatement(value, true); }});
    HeldPlaces::Record(this, HeldPlaces::StatementHeld);
}

void Expression::SetLine(uint32_t value) {
    if (line == value && HeldPlaces::Known(this, HeldPlaces::LineHeld)) return;
    line = value;
    ForOperands([&](auto* operand) { operand->SetLine(value); });
    HeldPlaces::Record(this, HeldPlaces::LineHeld);
}

void Expression::SetColumn(int32_t value) {
    column = value;
    ForEachOperand([&](Expression* e) { e->SetColumn(value); });
}

void Expression::SetClass(Class* value) {
    SetExtra(&ExprExtras::cls, value);
    ForOperands([&](auto* operand) { operand->SetClass(value); });
}

bool Expression::AtPlace(Class* value, uint32_t lineValue, int32_t columnValue) const {
    return GetClass() == value && line == lineValue && column == static_cast<uint16_t>(columnValue);
}

// A node already at the place has its whole subtree there (every setter of a place walks
// the subtree), and a node that holds its place for its subtree moves it alone.
void Expression::SetPlace(Class* value, uint32_t lineValue, int32_t columnValue) {
    if (AtPlace(value, lineValue, columnValue)) return;
    SetExtra(&ExprExtras::cls, value);
    line = lineValue;
    column = static_cast<uint16_t>(columnValue);
    if (PlaceHeld()) return;
    ForOperands(Overload{[&](Expression* e) { e->SetPlace(value, lineValue, columnValue); },
                         [&](ExprList* list) { list->SetPlace(value, lineValue, columnValue); }});
}

void Expression::SettlePlaces() {
    if (PlaceHeld()) PlaceAll(GetClass(), line, column);
}

bool Expression::HoldsPlace(Class* value, uint32_t lineValue, int32_t columnValue) const {
    if (!AtPlace(value, lineValue, columnValue)) return false;
    return PlaceHeld() || !AnyOperand([&](const auto* operand) {
        return !operand->HoldsPlace(value, lineValue, columnValue);
    });
}

void Expression::SetPlaceWhole(Class* value, uint32_t lineValue, int32_t columnValue) {
    SetPlace(value, lineValue, columnValue);
    if (HoldsPlaces() && HoldsPlace(value, lineValue, columnValue)) {
        placeHeld = true;
        return;
    }
    ForEachOperand([](Expression* operand) { operand->SettlePlaces(); });
}

bool Expression::HoldsPlaces() const { return false; }

void Expression::PlaceAll(Class* value, uint32_t lineValue, int32_t columnValue) {
    placeHeld = false;
    SetExtra(&ExprExtras::cls, value);
    line = lineValue;
    column = static_cast<uint16_t>(columnValue);
    ForOperands([&](auto* operand) { operand->PlaceAll(value, lineValue, columnValue); });
}

void Expression::SetObjectContext(Expression* value) {
    SetExtra(&ExprExtras::objectContext, value);
    ForOperands([&](auto* operand) { operand->SetObjectContext(value); });
}

Procedure* Expression::SetContext(Block* value, Procedure* proc) {
    block = value;
    if (!proc && value) proc = value->GetProcedure();
    Module* module = GetModule();
    warningFlags = module ? module->WarningWord() : 0;
    ForOperands([&](auto* operand) { operand->SetContext(value, proc); });
    return proc;
}

void Expression::AttachNote(Symbol*, uint32_t) {}

// A node folded to its constant reads nothing: the reads it let go when it folded stay
// let go. Taking them again would wake the assignments they read, and theirs in turn, so
// that every statement of a chain of folded assignments walked the whole chain.
void Expression::AddRefs(bool flag, Block* from) {
    if (referencesReleased && CachedConstant()) return;
    referencesReleased = false;
    ForOperands(Overload{[&](Expression* e) { e->AddRefs(flag, from); },
                         [&](ExprList* list) { list->ReferenceSymbols(flag, from); }});
}

// References are released once, however often the tree is let go.
void Expression::ReleaseRefs() {
    if (referencesReleased) return;
    referencesReleased = true;
    ForOperands(Overload{[](Expression* e) { e->ReleaseRefs(); },
                         [](ExprList* list) { list->ReleaseSymbols(); }});
}

void Expression::DropRefRecord() {
    ForOperands(Overload{[](Expression* e) { e->DropRefRecord(); },
                         [](ExprList* list) { list->DropRefRecords(); }});
}

void Expression::CheckInitialized(int32_t mode) {
    ForOperands([&](auto* operand) { operand->CheckInitialized(mode); });
}

int32_t Expression::MarkUsage(int32_t mode) {
    int32_t count = 0;
    ForOperands([&](auto* operand) { count += operand->MarkUsage(mode); });
    return count;
}

// The deepest of the operands' temporaries.
int32_t Expression::TempDepth(int32_t mode) {
    int32_t deepest = 0;
    ForOperands(Overload{
        [&](Expression* e) { deepest = std::max(deepest, e->TempDepth(mode)); },
        [&](ExprList* list) { deepest = std::max(deepest, list->MaxTempDepth(mode, false)); }});
    return deepest;
}

// Every operand takes part in the data-flow pass; the answer is whether all agreed.
// A tree whose references went (folded away, or its statement unreachable) reads nothing
// until they are added again.
bool Expression::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    if (referencesReleased || (pass == 2 && flowSettled)) return true;
    bool agreed = true;
    bool settled = true;
    ForOperands(Overload{[&](Expression* e) {
                             agreed = e->MarkVarAccess(pass, type, flag, from) && agreed;
                             settled = settled && e->FlowSettled();
                         },
                         [&](ExprList* list) {
                             agreed = list->FlowPass(pass, type, flag, from, false) && agreed;
                             settled = false;
                         }});
    if (pass == 1) flowSettled = settled;
    return agreed;
}

void Expression::ForEachVersionRead(const std::function<void(VarVersion*)>& visit) const {
    ForEachOperand([&](const Expression* e) { e->ForEachVersionRead(visit); });
}

void Expression::NoteCallIn(Procedure* proc) {
    ForOperands([&](auto* operand) { operand->NoteCallIn(proc); });
}

void Expression::CheckCallsLeftOut() {
    ForEachOperand([](Expression* e) { e->CheckCallsLeftOut(); });
}

void Expression::WriteExternDecls(int32_t mode, CodeGen* gen, Code* code) {
    ForOperands([&](auto* operand) { operand->WriteExternDecls(mode, gen, code); });
}

// ---- Checks ----

// An expression outside any module, or inside a procedure-less scope that is not a
// module, was filed in the wrong place by the compiler itself.
int32_t Expression::Check(int32_t, uint32_t) {
    if (!GetModule()) ThrowInternal("missing module for expression", line);
    if (block->BlockType() != BlockModule && !GetProcedure())
        ThrowInternal("missing procedure for expression", line, GetModule());
    checked = true;
    return 0;
}

void Expression::SetChecked(bool flag) { checked = flag; }
bool Expression::IsChecked() const { return checked; }
bool Expression::IsStringValue() { return false; }
int32_t Expression::CheckStringLength(int32_t) { return 0; }
bool Expression::QueryCapability(int32_t, int32_t) { return false; }
void Expression::GenerateCode(CodeGen*, int32_t, Code*, uint32_t) {}
bool Expression::GenerateOutputCode(CodeGen*, Code*, uint32_t) { return false; }
bool Expression::PrepareCode(CodeGen*, Code*, int32_t) { return true; }

namespace {
Code* NonEmpty(Code* code) { return code && code->Size() ? code : nullptr; }
}  // namespace

// Appends the shortest candidate; the computed code competes only when there is some.
void Expression::SelectCode(int32_t, Code* code, Code* computed, Code* constant,
                            Code* alternative) {
    computed = NonEmpty(computed);
    constant = NonEmpty(constant);
    alternative = NonEmpty(alternative);
    if (computed)
        code->AppendShortest(computed, constant, alternative);
    else if (constant)
        code->AppendShortest(constant, alternative, nullptr);
    else if (alternative)
        code->AppendCode(alternative, 0);
}

void Expression::Reorder(int32_t) {}

void Expression::Print(FILE* file, uint32_t flags) {
    char* text = ToString(nullptr, flags);
    if (text) std::fputs(text, file);
    std::free(text);
}

namespace {
// The user type of the variable a term names, or null.
::UserType* VariableUserType(const Expression* e) {
    Variable* variable =
        e->Kind() == ExprKindTerm ? AsVariable(e->GetSymbol()) : nullptr;
    return variable ? variable->GetUserType(true) : nullptr;
}
}  // namespace

// Whether two values of an enumeration, structure or class type have the same type.
bool Expression::SameVariable(int32_t type, Expression* other) {
    if (!other) return false;
    if (type == DtypeEnum) return UserType() == other->UserType();
    if (type != DtypeStruct && type != DtypeClass) return false;
    ::UserType* mine = VariableUserType(this);
    return mine && mine == VariableUserType(other);
}

int32_t Expression::StatementDepth() const { return statement ? statement->Depth() : 0; }

// ---- Non-virtual helpers ----

Procedure* Expression::GetProcedure() const { return block ? block->GetProcedure() : nullptr; }

Module* Expression::GetModule() const { return block ? block->KnownModule() : nullptr; }

Module* Expression::SystemModule() const {
    Module* module = GetModule();
    return module ? module->GetSystemModule() : nullptr;
}

int32_t Expression::LanguageMode() const {
    Module* module = GetModule();
    return module ? module->LanguageMode() : 3;
}

// Read at every decision: a directive may change the word between two expressions.
uint32_t Expression::GetOptionFlags() const {
    Module* module = block ? block->KnownModule() : nullptr;
    return module ? module->OptionWord() : 0;
}

void Expression::RequireVersion(uint32_t major, uint32_t minor, uint32_t patch) {
    if (Module* module = GetModule()) module->RequireVersionNumbers(major, minor, patch);
}

Symbol* Expression::FindSymbol(const char* name, ExprList* args, uint32_t flags) {
    if (!name || !*name || !block) return nullptr;
    return block->FindSymbol(name, args, flags, 4);
}

Symbol* Expression::AllocTemp(int32_t type, uint32_t flags) {
    if (!statement) ThrowInternal("no statement for expression", line, GetModule());
    Symbol* temporary = statement->NewTemp(type ? type : dataType, flags);
    SetExtra(&ExprExtras::temporary, temporary);
    return temporary;
}

void Expression::EmitTempInit(CodeGen* gen, Code* code) {
    if (Symbol* temporary = Temporary()) temporary->EmitInit(gen, code);
}

void Expression::EmitTempDestroy(CodeGen* gen, Code* code) {
    if (Symbol* temporary = Temporary()) temporary->EmitDestroy(gen, code);
}

void Expression::EmitStringLiteral(CodeGen* gen, Code* code, const char* text, uint32_t length) {
    Module* module = GetModule();
    if (module && (GetOptionFlags() & OptStringPooling))
        module->EmitStringLiteral(gen, text, code, length);
    else if (code->IsC())
        gen->EmitString(reinterpret_cast<const uint8_t*>(text), length, code);
    else
        EmitVmStringLiteral(text, code, static_cast<int32_t>(length));
}

bool Expression::EmitTextAddress(CodeGen* gen, Code* code, const char* text, uint32_t length) {
    const bool progMem = block && block->TargetUsesProgMem();
    Module* module = GetModule();
    if (module && (GetOptionFlags() & OptStringPooling)) {
        code->Append("(const char *)");
        module->EmitStringAddress(gen, text, code, length);
        return progMem;
    }
    if (progMem) code->Append("VD_PSTR(");
    // Backslashes and control characters are escaped too, so that the C text holds the
    // literal's own bytes.
    gen->EmitStringLiteral(reinterpret_cast<const uint8_t*>(text), length, code);
    if (progMem) code->Append(")");
    return progMem;
}

bool Expression::EmitKnownText(CodeGen* gen, Code* code) {
    ExprTerm* value = CKnownText(this);
    if (!value) return false;
    const int32_t length = value->TextLength();
    code->Append("vdStrConst(");
    const bool progMem = EmitTextAddress(gen, code, value->Text(), static_cast<uint32_t>(length));
    code->Printf(", %d, %s)", length, progMem ? "VD_PGM_STR" : "VD_RAM_STR");
    return true;
}

void Expression::EmitText(CodeGen* gen, Code* code) {
    if (!EmitKnownText(gen, code)) GenerateCode(gen, DtypeStr, code, 0);
}

ExprTerm* Expression::SetConstTerm(ExprTerm* term) {
    ForgetConstant();
    foldedFlag = true;
    term->NormalizeConst();
    term->SetType(dataType);
    term->line = line;
    term->block = block;
    OwnExtras().cachedConstant = term;
    return term;
}

// The constant value computed on a value stack. A typed expression gives the value its
// own type; an untyped one takes the wanted type when one is given.
ExprTerm* Expression::GetConstValue(int32_t wanted, int32_t noCache) {
    if (!noCache) {
        // An untyped integer expression keeps its own value, whoever asks first: the
        // consumer takes it in the type it wants, as code converts the value it computes.
        if (dataType == DtypeIntegral) wanted = DtypeAny;
        if (ExprTerm* cached = CachedConstant()) return cached;
        if (ExprTerm* own = OwnConstant()) {
            foldedFlag = true;
            return own;
        }
    }
    if (EvaluationFailsAtOnce(this, noCache)) return nullptr;
    ValueStack stack;
    stack.Init(10);
    if (!Evaluate(&stack, noCache, wanted)) return nullptr;
    ExprTerm* term = stack.Pop();
    if (!term) return nullptr;
    if (!TypeHasAttr(dataType, AttrLiteral))
        term->SetType(dataType);
    else if (wanted != DtypeAny)
        term->SetType(wanted);
    return noCache ? term : SetConstTerm(term);
}

namespace {
// The user type that names an Enum-typed value in messages.
const char* EnumValueTypeName(Symbol* symbol) {
    switch (symbol->Kind()) {
    case SymVariable:
    case SymAlias:
    case SymParameter:
    case SymReturnValue: {
        Variable* variable = AsVariable(symbol);
        ::UserType* type = variable ? variable->GetUserType(true) : nullptr;
        return type ? type->Name() : nullptr;
    }
    case SymEnum: return symbol->Name();
    default: return nullptr;
    }
}
}  // namespace

// Terms of enumeration types are named by their enumeration.
const char* Expression::TypeName(uint32_t) const {
    Symbol* symbol = Kind() == ExprKindTerm ? GetSymbol() : nullptr;
    const char* name = nullptr;
    if (symbol && dataType == DtypeEnumMbr && symbol->Kind() == SymEnumMember) {
        Enum* owner = static_cast<EnumMember*>(symbol)->OwnerEnum();
        name = owner ? owner->Name() : nullptr;
    } else if (symbol && dataType == DtypeEnum) {
        name = EnumValueTypeName(symbol);
    } else if (Kind() == ExprKindTerm && dataType == TermStrRoutine) {
        name = DataTypeName(DtypeStr);
    }
    return name ? name : DataTypeName(dataType);
}

int32_t ReportExprError(const Expression* expression, int32_t severity, const char* format, ...) {
    Module* module = expression ? expression->GetModule() : nullptr;
    if (!module) return 0;
    va_list args;
    va_start(args, format);
    module->VMessage(expression->Line(), severity, format, args);
    va_end(args);
    return 1;
}

namespace {
Expression* SimplifyKind(Expression* expression, int32_t wanted) {
    switch (expression->Kind()) {
    case ExprKindBinary: return ExprBinary::Simplify(static_cast<ExprBinary*>(expression), wanted);
    case ExprKindUnary: return ExprUnary::Simplify(static_cast<ExprUnary*>(expression), wanted);
    case ExprKindTerm: return ExprTerm::Simplify(static_cast<ExprTerm*>(expression), wanted);
    case ExprKindSum: return ExprSum::Simplify(static_cast<ExprSum*>(expression), wanted);
    default: return expression;
    }
}
}  // namespace

// The node and what replaces it may have changed below: their answers are asked anew. A
// tree that simplifying left as it was keeps its places; any other may hold new nodes.
Expression* SimplifyExpr(Expression* expression, int32_t wanted) {
    if (!expression) return expression;
    QueryMemo memo;
    SimplifiedNodes simplified;
    HeldPlaces places;
    if (SimplifiedNodes::Holds(expression, wanted)) return expression;
    SimplifiedNodes::Forget(expression);
    Expression* result = SimplifyKind(expression, wanted);
    QueryMemo::Forget(expression);
    QueryMemo::Forget(result);
    if (!SimplifiedNodes::Find(result)) HeldPlaces::Forget(result);
    return result;
}

bool StaysSimplified(const Expression* e, int32_t wanted) {
    if (SimplifiedNodes::Holds(e, wanted)) return true;
    if (e->Kind() != ExprKindTerm) return false;
    const auto* term = static_cast<const ExprTerm*>(e);
    return term->TermClass() != TermProcRef && !term->Arguments();
}
