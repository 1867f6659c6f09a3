#include "compiler/tree/term.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"

namespace {
// Literal classes hold a number or a text; every other class may hold a name.
bool IsLiteralClass(int32_t termClass) {
    return (termClass >= TermBoolean && termClass <= TermNibble) || termClass == TermIntegral ||
           termClass == TermReal;
}

bool IsRealClass(int32_t termClass) {
    return termClass == TermSingle || termClass == TermDouble || termClass == TermReal;
}

bool IsIntegralClass(int32_t termClass) {
    return IsLiteralClass(termClass) && TypeHasAttr(termClass, AttrIntegral);
}

bool HoldsText(int32_t termClass) {
    return !IsLiteralClass(termClass) || termClass == TermString;
}

// Integral value of a real, truncated towards zero; 0 where the real has none.
uint32_t RealToWord(double value) {
    if (!(value > -9.2e18 && value < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

int16_t TextLengthOf(size_t length) {
    return static_cast<int16_t>(length > INT16_MAX ? INT16_MAX : length);
}
}  // namespace

ExprTerm::ExprTerm(Block* block) : Expression(block, DtypeNull) {}

// Names keep the bound symbol's name or a copy of their text; classes that cannot be
// copied faithfully become empty terms.
ExprTerm::ExprTerm(const ExprTerm& other)
    : Expression(other), termClass(other.termClass), symbol(other.symbol),
      parenthesised(other.parenthesised),
      arguments(other.arguments ? new ExprList(*other.arguments) : nullptr),
      elementIndex(other.elementIndex), elementSelected(other.elementSelected),
      textLength(other.textLength), negativeMark(other.negativeMark), radix(other.radix),
      versionRecord(other.versionRecord),
      qualifier(other.qualifier ? other.qualifier->Clone(true) : nullptr) {
    switch (termClass) {
    case TermString:
    case TermAlias:
    case TermName:
    case TermVarRef:
    case TermConstRef:
    case TermEnumType:
    case TermEnumMember:
    case TermObjectRef:
    case TermArrayRef:
    case TermProcRef:
    case TermParmRef:
    case TermRetValRef:
    case TermDataAddress:
    case TermCodeAddress:
    case TermStackSize:
        if (symbol) {
            value.text = const_cast<char*>(symbol->Name());
        } else if (other.value.text) {
            value.text = StrDupN(other.value.text, other.textLength);
            ownsText = 1;
        }
        break;
    default:
        if (IsLiteralClass(termClass))
            value = other.value;
        else
            termClass = TermNone;
    }
}

namespace {
ExprTerm* NewLiteral(Block* block, int32_t termClass, uint32_t word) {
    ExprTerm* term = new ExprTerm(block);
    term->SetTermClass(termClass);
    term->SetType(termClass);
    term->SetWord(word);
    return term;
}
}  // namespace

ExprTerm* ExprTerm::NewBoolean(Block* block, uint8_t value) {
    return NewLiteral(block, TermBoolean, value);
}

ExprTerm* ExprTerm::NewByte(Block* block, uint32_t value) {
    return NewLiteral(block, TermByte, value & 0xFF);
}

ExprTerm* ExprTerm::NewInteger(Block* block, int32_t value) {
    return NewLiteral(block, TermInteger, static_cast<uint32_t>(value));
}

ExprTerm* ExprTerm::NewLong(Block* block, int32_t value) {
    return NewLiteral(block, TermLong, static_cast<uint32_t>(value));
}

ExprTerm* ExprTerm::NewUnsignedInteger(Block* block, uint32_t value) {
    return NewLiteral(block, TermUInteger, value);
}

ExprTerm* ExprTerm::NewUnsignedLong(Block* block, uint32_t value) {
    return NewLiteral(block, TermULong, value);
}

// The real type of the target: Single, or Double where doubles have 8 bytes.
ExprTerm* ExprTerm::NewReal(Block* block, uint32_t low, uint32_t high) {
    ExprTerm* term = NewLiteral(block, TargetDoubleType, 0);
    term->value.bits = (static_cast<uint64_t>(high) << 32) | low;
    return term;
}

ExprTerm* ExprTerm::NewConstant(Block* block, int32_t type, double number) {
    ExprTerm* term = new ExprTerm(block);
    term->termClass = type;
    if (TypeHasAttr(type, AttrReal)) {
        term->dataType = type;
        term->value.real = number;
    } else if (type == DtypeBool) {
        term->dataType = type;
        term->value.word = number != 0;
    } else if (TypeHasAttr(type, AttrIntegral)) {
        term->dataType = type;
        term->value.word = DataTypeTruncate(type, RealToWord(number));
    }
    return term;
}

ExprTerm* ExprTerm::NewString(Block* block, const char* text, bool copy) {
    ExprTerm* term = NewLiteral(block, TermString, 0);
    term->SetText(text, copy, -1);
    return term;
}

ExprTerm* ExprTerm::NewStringN(Block* block, const char* text, int32_t length) {
    ExprTerm* term = NewLiteral(block, TermString, 0);
    term->SetText(text, true, length);
    return term;
}

ExprTerm* ExprTerm::NewName(Block* block, const char* name, ExprList* args, bool parenthesised,
                            bool copy) {
    ExprTerm* term = new ExprTerm(block);
    term->termClass = TermName;
    term->dataType = TermName;
    term->SetText(name, copy, -1);
    term->arguments = args;
    term->parenthesised = parenthesised;
    return term;
}

ExprTerm* ExprTerm::NewSymbolRef(Block* block, Symbol* symbol, const char* text, bool copy) {
    ExprTerm* term = new ExprTerm(block);
    if (text) {
        term->SetText(text, copy, -1);
    } else if (symbol) {
        term->value.text = const_cast<char*>(symbol->Name());
        term->textLength = TextLengthOf(std::strlen(symbol->Name() ? symbol->Name() : ""));
    }
    term->termClass = TermUndefined;
    term->dataType = DtypeUndefined;
    if (symbol) term->Bind(symbol, 0);
    return term;
}

ExprTerm::~ExprTerm() {
    if (ownsText) std::free(value.text);
    delete arguments;
    delete qualifier;
    delete candidates;
}

int32_t ExprTerm::Kind() const { return ExprKindTerm; }

Expression* ExprTerm::Clone(bool keepRefs) const {
    ExprTerm* copy = new ExprTerm(*this);
    if (!keepRefs) copy->DropRefRecord();
    return copy;
}

// ---- Value helpers ----

void ExprTerm::SetTermClass(int32_t valueClass) { termClass = valueClass; }
int32_t ExprTerm::TermClass() const { return termClass; }
ExprTerm* ExprTerm::LastLink() { return this; }
int32_t ExprTerm::FinalTermClass() { return LastLink()->TermClass(); }
int32_t ExprTerm::SymbolDataType() const { return symbol ? symbol->DataType() : DtypeNull; }
int32_t ExprTerm::LinkCount() const { return 1; }
ExprTerm* ExprTerm::Link(int32_t position) { return position == 0 ? this : nullptr; }
void ExprTerm::DetachLinks() {}
const char* ExprTerm::Text() const { return HoldsText(termClass) ? value.text : nullptr; }

uint32_t ExprTerm::MaskedValue() const {
    uint32_t mask;
    return DataTypeMask(dataType, mask) ? value.word & mask : value.word;
}

// Fits the value to the class: Booleans to 0 or 1, integers to their width, strings to
// the 255 characters a string can hold.
bool ExprTerm::NormalizeConst() {
    if (termClass == TermBoolean) {
        value.word = (value.word & 0xFF) != 0;
    } else if (IsIntegralClass(termClass)) {
        value.word = DataTypeTruncate(termClass, value.word);
    } else if (termClass == TermString) {
        if (textLength > 255) textLength = 255;
    } else {
        return false;
    }
    return true;
}

bool ExprTerm::NegateConst() {
    if (IsIntegralClass(termClass))
        value.word = 0u - value.word;
    else if (IsRealClass(termClass))
        value.real = -value.real;
    else
        return false;
    negativeMark ^= 1;
    return true;
}

void ExprTerm::SetText(const char* text, bool copy, int32_t length) {
    if (ownsText) std::free(value.text);
    if (!text) text = copy ? "" : nullptr;
    size_t n = length < 0 ? (text ? std::strlen(text) : 0) : static_cast<size_t>(length);
    value.text = copy ? StrDupN(text, static_cast<int>(n)) : const_cast<char*>(text);
    ownsText = value.text != nullptr;
    textLength = TextLengthOf(n);
}

void ExprTerm::PrefixName(const char* prefix, const char* separator) {
    if (termClass != TermName) return;
    char* joined = StrCat3(prefix, separator, value.text);
    SetText(joined, false, -1);
}

int32_t ExprTerm::ArgCount() const { return arguments ? arguments->Count() : 0; }
Expression* ExprTerm::GetArg(int32_t position) const {
    return arguments ? arguments->GetExpr(position) : nullptr;
}

Symbol* ExprTerm::ArgSymbol(int32_t position) const {
    Expression* arg = GetArg(position);
    return arg && arg->Kind() == ExprKindTerm ? arg->GetSymbol() : nullptr;
}

// ---- Types ----

int32_t ExprTerm::RawType() const {
    if (termClass == TermArrayRef && !arguments && !elementSelected) return DtypeArrayRef;
    return dataType;
}

// An untyped constant given a numeric type becomes a literal of that type.
void ExprTerm::SetType(int32_t type) {
    Expression::SetType(type);
    if (termClass != TermIntegral && termClass != TermReal) return;
    if (!TypeHasAttr(type, AttrValue) || type == DtypeStr) return;
    bool toReal = TypeHasAttr(type, AttrReal);
    if (termClass == TermIntegral && toReal)
        value.real = negativeMark ? static_cast<int32_t>(value.word) : value.word;
    else if (termClass == TermReal && !toReal)
        value.word = RealToWord(value.real);
    termClass = type;
}

// The type in which an untyped constant is produced, by the size it is wanted in.
int32_t ExprTerm::ConcreteType(uint32_t size) const {
    if (termClass == TermReal) return DtypeSng;
    if (termClass != TermIntegral) return dataType;
    if (value.word < 256 && size <= 1) return DtypeByte;
    if (value.word > 0xFFFF || size != 2) return DtypeULong;
    return DtypeUInt;
}

// The enumeration, structure or class of the value.
Symbol* ExprTerm::UserType() const {
    if (!symbol) return nullptr;
    if (termClass == TermConstRef) return static_cast<Constant*>(symbol)->GetEnumType();
    if (termClass == TermEnumMember) return static_cast<EnumMember*>(symbol)->OwnerEnum();
    if (Variable* variable = VariableOf()) return variable->GetUserType(true);
    return nullptr;
}

void ExprTerm::DropConstCache() {
    Expression::DropConstCache();
    for (int32_t i = 0; Expression* arg = GetArg(i); i++) arg->DropConstCache();
}

// ---- Constant values ----

namespace {
// All ones in the width of the type an identity is tested in.
uint32_t AllOnesOf(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeBit: return 1;
    case DtypeByte: return 0xFF;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return 0xFFFF;
    case DtypeNibble: return 0xF;
    default: return 0xFFFFFFFF;
    }
}

enum IdentityKind : int32_t {
    IdentAllOnes = 8,
    IdentZeroAnd = 9,
    IdentZeroOr = 10,
    IdentEmptyString = 11,
    IdentZero = 12,
    IdentOne = 14,
    IdentOneDiv = 15,
    IdentOneReal = 16,
    IdentMinusOne = 30,
};
}  // namespace

// The constant term whose value answers a constant test: a literal itself, else the
// expression's folded value.
static ExprTerm* ConstantOf(ExprTerm* term) {
    return IsLiteralClass(term->TermClass()) ? term : term->GetConstValue(DtypeAny);
}

bool ExprTerm::IsIdentityConst(int32_t kind, int32_t type) {
    ExprTerm* c = ConstantOf(this);
    if (!c) return false;
    int32_t cls = c->termClass;
    uint32_t word = c->value.word;
    if (cls == TermBoolean) {
        if (kind == IdentAllOnes) return word == 1;
        return (kind == IdentZeroAnd || kind == IdentZeroOr) && word == 0;
    }
    if (IsIntegralClass(cls) || TypeHasAttr(cls, AttrEnum)) {
        uint32_t ones = AllOnesOf(type);
        switch (kind) {
        case IdentAllOnes: return (word & ones) == ones;
        case IdentZeroAnd:
        case IdentZeroOr:
        case IdentZero: return word == 0;
        case IdentOne:
        case IdentOneDiv: return word == 1;
        case IdentMinusOne:
            return TypeHasAttr(cls, AttrSigned) && static_cast<int32_t>(word) == -1;
        default: return false;
        }
    }
    if (IsRealClass(cls)) {
        double real = c->value.real;
        if (kind == IdentZero) return real == 0.0;
        if (kind == IdentOne || kind == IdentOneReal) return real == 1.0;
        return kind == IdentMinusOne && real == -1.0;
    }
    return cls == TermString && kind == IdentEmptyString && c->textLength == 0;
}

bool ExprTerm::IsUnitConst(bool negative) {
    ExprTerm* c = ConstantOf(this);
    if (!c) return false;
    if (IsRealClass(c->termClass)) return c->value.real == (negative ? -1.0 : 1.0);
    if (!IsIntegralClass(c->termClass)) return false;
    if (!negative) return c->value.word == 1;
    return TypeHasAttr(c->termClass, AttrSigned) && static_cast<int32_t>(c->value.word) == -1;
}

bool ExprTerm::IsNegativeConst() const {
    if (!IsLiteralClass(termClass)) return false;
    if (IsRealClass(termClass)) return value.real < 0;
    if (negativeMark) return true;
    return TypeHasAttr(termClass, AttrSigned) && termClass != TermIntegral &&
           static_cast<int32_t>(value.word) < 0;
}

bool ExprTerm::SameAs(Expression* other) {
    if (!other || other->Kind() != ExprKindTerm) return false;
    ExprTerm* term = static_cast<ExprTerm*>(other);
    if (term->termClass != termClass) return false;
    if (termClass == TermString)
        return term->textLength == textLength &&
               std::memcmp(term->value.text, value.text, static_cast<size_t>(textLength)) == 0;
    if (IsRealClass(termClass)) return term->value.real == value.real;
    if (IsLiteralClass(termClass)) return term->value.word == value.word;
    if (!symbol || term->symbol != symbol) return false;
    if (termClass != TermArrayRef && termClass != TermDataAddress) return true;
    if (ArgCount() != term->ArgCount()) return false;
    for (int32_t i = 0; i < ArgCount(); i++)
        if (!GetArg(i)->SameAs(term->GetArg(i))) return false;
    return true;
}

namespace {
bool AsksForAddress(int32_t mode) { return mode >= 3 && mode <= 5; }
}  // namespace

// Whether the address of the variable (or of the element) is a constant.
bool ExprTerm::AddressFolds() {
    Variable* variable = VariableOf();
    if (!variable || !variable->AddressKnown()) return false;
    return !arguments || arguments->AllFold(DtypeUInt, 0);
}

bool ExprTerm::Fold(int32_t, int32_t mode) {
    if (IsLiteralClass(termClass)) return true;
    Variable* variable = VariableOf();
    switch (termClass) {
    case TermVarRef:
    case TermArrayRef:
        return AsksForAddress(mode) && variable && variable->StorageClass() != StorageStatic &&
               AddressFolds();
    case TermConstRef:
    case TermEnumMember:
        return static_cast<Constant*>(symbol)->HasValue();
    case TermDataAddress:
        return AddressFolds();
    case TermCodeAddress:
        return symbol->AddressKnown();
    default:
        return false;
    }
}

// An untyped integer wanted as an integral type is pushed as a value of that type.
bool ExprTerm::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    if (IsLiteralClass(termClass)) {
        ExprTerm* copy = new ExprTerm(*this);
        if (termClass == TermIntegral && wanted != DtypeIntegral &&
            TypeHasAttr(wanted, AttrIntegral)) {
            copy->SetType(wanted);
            copy->NormalizeConst();
        }
        stack->Push(copy);
        return true;
    }
    switch (termClass) {
    case TermConstRef:
    case TermEnumMember:
        return static_cast<Constant*>(symbol)->PushValue(stack);
    case TermVarRef:
    case TermArrayRef:
        if (!Fold(wanted, mode)) return false;
        [[fallthrough]];
    case TermDataAddress:
        if (!AddressFolds()) return false;
        stack->PushUnsignedLong(symbol->Address() +
                                (arguments ? VariableOf()->ConstIndexOffset(arguments) : 0));
        return true;
    case TermCodeAddress:
        if (!symbol->AddressKnown()) return false;
        stack->PushUnsignedLong(symbol->Address());
        return true;
    default:
        return false;
    }
}

// The term rules: the bound symbol learns the arguments it is used with.
Expression* ExprTerm::Simplify(ExprTerm* term, int32_t) {
    if (term->symbol) term->symbol->TypeArguments(term->arguments);
    return term;
}

// A procedure that the signature's constant arguments select.
Symbol* ExprTerm::FindProcedureBySignature(const char* signature) {
    if (!symbol || !signature) return nullptr;
    ExprList* args = nullptr;
    for (const char* c = signature; *c; c++) {
        ExprTerm* arg;
        switch (*c) {
        case 'I': arg = NewLong(block, 0); break;
        case 'U': arg = NewUnsignedLong(block, 0); break;
        case 'i': arg = NewInteger(block, 0); break;
        case 'u': arg = NewUnsignedInteger(block, 0); break;
        case 'b': arg = NewByte(block, 0); break;
        case 'S': arg = NewString(block, "", true); break;
        case 's': arg = NewConstant(block, DtypeSng, 0); break;
        default: continue;
        }
        if (args)
            args->Append(arg, false);
        else
            args = new ExprList(arg);
    }
    Symbol* found = FindSymbol(symbol->Name(), args, 0);
    delete args;
    return found && found->Kind() == SymProcedure ? found : nullptr;
}

// ---- Queries ----

bool ExprTerm::IsVariableClass() const {
    switch (termClass) {
    case TermAlias:
    case TermVarRef:
    case TermObjectRef:
    case TermArrayRef:
    case TermParmRef:
    case TermRetValRef:
    case TermDataAddress:
        return true;
    default:
        return false;
    }
}

Variable* ExprTerm::VariableOf() const {
    return IsVariableClass() ? dynamic_cast<Variable*>(symbol) : nullptr;
}

ExprTerm* ExprTerm::QualifierTerm() const {
    return qualifier && qualifier->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(qualifier)
                                                          : nullptr;
}

bool ExprTerm::IsReferenceVar() const {
    Variable* variable = VariableOf();
    if (!variable || arguments) return false;
    return variable->IsIndirect() || (variable->Flags() & VarByRef);
}

bool ExprTerm::HasCall() const { return arguments && arguments->AnyHasCall(); }

bool ExprTerm::IsSimpleOperand() {
    return Fold(DtypeAny, 0) || termClass == TermVarRef || termClass == TermObjectRef;
}

Symbol* ExprTerm::GetSymbol() const { return symbol; }

bool ExprTerm::UsesSymbol(Symbol* used) {
    if (used && symbol == used) return true;
    return arguments && arguments->UsesSymbol(used);
}

bool ExprTerm::HasTermClass(int32_t wantedClass) {
    if (termClass == wantedClass) return true;
    return arguments && arguments->HasTermClass(wantedClass);
}

// A String value that does not live in a RAM variable.
bool ExprTerm::IsStringValue() {
    if (dataType != DtypeStr) return false;
    if (!symbol) return true;
    switch (symbol->Kind()) {
    case SymConstant:
    case SymStringConstant:
    case SymProcedure:
    case SymProgMem:
    case SymPersistent:
        return true;
    default:
        return false;
    }
}

// Variables answer for themselves; any other value can always be read (query 0).
bool ExprTerm::QueryCapability(int32_t query, int32_t) {
    Variable* variable = VariableOf();
    if (variable) return variable->QueryCapability(query);
    return query == 0 && termClass != TermUndefined;
}

int32_t ExprTerm::TempDepth(int32_t mode) {
    return arguments ? arguments->MaxTempDepth(mode, false) : 0;
}

// ---- Context ----

void ExprTerm::SetStatement(Statement* value) {
    Expression::SetStatement(value);
    if (arguments) arguments->SetStatement(value, true);
}

void ExprTerm::SetLine(uint32_t value) {
    Expression::SetLine(value);
    if (arguments) arguments->SetLine(value);
}

void ExprTerm::SetColumn(int32_t value) {
    Expression::SetColumn(value);
    for (int32_t i = 0; Expression* arg = GetArg(i); i++) arg->SetColumn(value);
}

void ExprTerm::SetClass(Class* value) {
    Expression::SetClass(value);
    if (arguments) arguments->SetClass(value);
}

void ExprTerm::SetObjectContext(Expression* value) {
    Expression::SetObjectContext(value);
    if (arguments) arguments->SetObjectContext(value);
}

Procedure* ExprTerm::SetContext(Block* value, Procedure* proc) {
    proc = Expression::SetContext(value, proc);
    if (arguments) arguments->SetContext(value, proc);
    return proc;
}

// The symbols a term names learn who depends on them.
void ExprTerm::AttachNote(Symbol* dependent, uint32_t offset) {
    if (symbol) symbol->AttachNote(dependent, offset);
    if (arguments) arguments->AttachNote(dependent, offset);
}

void ExprTerm::NoteCallIn(Procedure* proc) {
    if (arguments) arguments->NoteCallIn(proc);
}

void ExprTerm::WriteExternDecls(int32_t mode, CodeGen* gen, Code* code) {
    if (arguments) arguments->WriteExternDecls(mode, gen, code);
}

// ---- Binding ----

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
        Variable* variable = dynamic_cast<Variable*>(found);
        termClass = variable && variable->DimensionCount() > 0 ? TermArrayRef : TermVarRef;
        return;
    }
    case SymEnum: termClass = TermEnumType; return;
    case SymEnumMember: termClass = TermEnumMember; return;
    case SymConstant: termClass = TermConstRef; return;
    case SymProcedure:
    case SymMethod: termClass = TermProcRef; return;
    case SymReturnValue: termClass = TermRetValRef; return;
    case SymEnumConversion:
        termClass = TermProcRef;
        dataType = DtypeEnumMbr;
        return;
    case SymStruct: termClass = TermStructType; return;
    case SymStructMember: termClass = TermStructMember; return;
    case SymClass: termClass = TermClassType; return;
    case SymClassMember: termClass = TermClassMember; return;
    default:
        termClass = TermUndefined;
        dataType = DtypeUndefined;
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
    int32_t errors = arguments ? arguments->InferTypes(mode) : 0;
    ExprList noArguments(nullptr);
    ExprList* lookupArgs = arguments;
    if (!lookupArgs && (GetOptionFlags() & OptOverloadingMask)) lookupArgs = &noArguments;
    Symbol* found = FindSymbol(value.text, lookupArgs, parenthesised ? 4 : 2);
    termClass = TermUndefined;
    dataType = DtypeUndefined;
    if (!found) {
        BindAddressProperty();
        return errors;
    }
    // A refused symbol stays with the term, so that the check does not report the name
    // undefined as well.
    symbol = found;
    const char* name = value.text;
    if (IsDeclaredData(found->Kind()) && found->ScopeClass() == VisLocal && !cls &&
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
    if (found->Kind() == SymEnumMember && block) {
        candidates = new SymList(false);
        if (block->CountEnumMatches(name, candidates) > 1) {
            termClass = TermAmbiguous;
            return errors;
        }
        delete candidates;
        candidates = nullptr;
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
    if (property == 40) property = HasCodeAddress(found->Kind()) ? TermCodeAddress : TermDataAddress;
    SetText(base.get(), true, -1);
    symbol = found;
    termClass = property;
    dataType = property == TermCodeAddress ? CodeAddressType(GetModule()) : TargetAddrType;
}

int32_t ExprTerm::ResolveName(int32_t mode) {
    if (!symbol) {
        symbol = FindSymbol(value.text, nullptr, 0);
        if (!symbol) {
            ReportExprError(this, MsgError, "reference to undefined variable \"%s\"",
                            value.text);
            return 1;
        }
    }
    if (elementSelected) return 0;
    Variable* variable = dynamic_cast<Variable*>(symbol);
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
    case TermAmbiguous:
        return true;
    default:
        return false;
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
    bool wordMode = WordMode();
    if (parenthesised && !MayHaveArguments(termClass) && !(wordMode && termClass == TermVarRef))
        errors += ReportExprError(this, MsgError, "illegal indexing of non-array \"%s\"", name);
    if (symbol && termClass != TermUndefined) errors += symbol->Check();
    switch (termClass) {
    case TermName:
        ReportExprError(this, MsgInternal, "unresolved reference to identifier \"%s\"", name);
        errors++;
        break;
    case TermVarRef:
    case TermParmRef: {
        Variable* variable = VariableOf();
        if (!wordMode && variable && variable->DimensionCount() > 0)
            errors += ReportExprError(this, MsgInternal, "improperly identified array \"%s\"",
                                      name);
        if (mode == 0 && variable && !variable->QueryCapability(0))
            errors += ReportExprError(
                this, MsgError,
                variable->IsLoopIndex()
                    ? "the For loop control variable \"%s\" can't be used outside the loop with "
                      "Option Strict"
                    : "the variable \"%s\" is not readable",
                name);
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
    case TermArrayRef:
        errors += CheckArray(mode);
        break;
    case TermProcRef:
        if (symbol && symbol->DataType() == DtypeSub && mode != 3)
            errors += ReportExprError(this, MsgError, "illegal reference to subroutine \"%s\"",
                                      name);
        break;
    case TermUndefined:
        errors += CheckUndefined(flags);
        break;
    case TermAmbiguous:
        errors += ReportEnumAmbiguity();
        break;
    case TermCodeAddress:
        if (LanguageMode() == LangBasicX)
            errors += ReportExprError(
                this, MsgError, "use of the CodeAddress property is not supported for BasicX");
        break;
    case TermStackSize:
        if (LanguageMode() == LangBasicX)
            errors += ReportExprError(
                this, MsgError, "use of the StackSize property is not supported for BasicX");
        dataType = DtypeUInt;
        break;
    case TermDataAddress:
        errors += CheckDataAddress();
        break;
    case TermConstRef:
    case TermEnumMember:
    case TermRetValRef:
        break;
    default:
        if (IsLiteralClass(termClass)) {
            CheckLiteral();
            break;
        }
        errors += ReportExprError(this, MsgInternal, "invalid terminal type \"%s\"",
                                  TypeName(0));
    }
    if (errors) dataType = DtypeUndefined;
    return errors;
}

// Integral literals are untyped until the context types them.
void ExprTerm::CheckLiteral() {
    if (IsIntegralClass(termClass))
        dataType = WordMode() ? DtypeUInt : DtypeIntegral;
    else if (IsRealClass(termClass))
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
        case SymClassRef:
            break;
        default:
            errors += ReportExprError(this, MsgError, "%s \"%s\" cannot be passed by reference",
                                      symbol->KindName(), value.text);
        }
    }
    if ((mode == 4 || mode == 5) && !parenthesised) dataType = DtypeArrayRef;
    return errors;
}

// A name that found nothing; with the flags set a placeholder is declared for it, so
// that later uses of the name bind without a message of their own.
int32_t ExprTerm::CheckUndefined(uint32_t flags) {
    const char* name = value.text ? value.text : "";
    int32_t errors = arguments ? arguments->CheckAll(flags) : 0;
    if (symbol) return errors;
    if (name[0] == '.')
        return errors + ReportExprError(this, MsgError, "badly formed identifier reference \"%s\"",
                                        name);
    if (flags && block && !FindSymbol(name, nullptr, 0)) block->DeclarePlaceholder(name);
    return errors + ReportExprError(this, MsgError, "reference to undefined identifier \"%s\"",
                                    name);
}

int32_t ExprTerm::ReportEnumAmbiguity() {
    char* text = StrDupN("ambiguous reference to enum member \"");
    text = StrAppendN(text, value.text);
    text = StrAppendN(text, "\", possible matches are:");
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
        return ReportExprError(this, MsgError,
                               "illegal use of the DataAddress property for \"%s\"", name);
    if (LanguageMode() == LangBasicX && variable->Kind() != SymProgMem)
        return ReportExprError(
            this, MsgError, "use of the DataAddress property for \"%s\" is not supported for BasicX",
            name);
    return 0;
}

// The length limit of a String constant in the language: Vandrel 255, BasicX 64,
// PBasic none.
int32_t ExprTerm::CheckStringLength(int32_t) {
    if (termClass != TermString || !(warningFlags & WarnDataRange)) return 0;
    int32_t language = LanguageMode();
    if (language == LangPBasic) return 0;
    uint32_t limit = language == LangBasicX ? 64 : 255;
    if (static_cast<uint32_t>(textLength) <= limit) return 0;
    return ReportExprError(this, MsgWarning, "%u|%u character string length limit exceeded",
                           LowestSetBit(WarnDataRange), limit);
}

// Constant indices outside the bounds of their dimension.
int32_t ExprTerm::ArrayCountCheck() {
    Variable* variable = VariableOf();
    if (!variable || !arguments || !(warningFlags & WarnArrayBounds)) return 0;
    uint32_t dims = variable->DimensionCount();
    int32_t warnings = 0;
    for (uint32_t n = 0; n < dims; n++) {
        Expression* index = GetArg(static_cast<int32_t>(n));
        ExprTerm* c = index ? index->GetConstValue(DtypeAny) : nullptr;
        if (!c || !IsIntegralClass(c->termClass)) continue;
        int32_t at = static_cast<int32_t>(c->value.word);
        const char* side = nullptr;
        if (at < variable->LowBound(n)) side = "less than the lower";
        if (at > variable->HighBound(n)) side = "greater than the upper";
        if (!side) continue;
        OwnedStr word(OrdinalWord(n + 1));
        OwnedStr ordinal(dims > 1 ? StrCat3(word.get(), " ", "") : StrDupN(""));
        warnings += ReportExprError(this, MsgWarning, "%u|%sindex of \"%s\" is %s bound",
                                    LowestSetBit(WarnArrayBounds), ordinal.get(), value.text,
                                    side);
    }
    return warnings;
}

// ---- References and the data-flow pass ----

void ExprTerm::AddRefs(bool flag, Block* from) {
    if (symbol && (termClass == TermConstRef || termClass == TermEnumMember || !flag))
        symbol->MarkUsed();
    if (arguments) arguments->ReferenceSymbols(flag, from);
    if (associatedSymbol) associatedSymbol->MarkUsed();
}

void ExprTerm::ReleaseRefs() {
    if (referencesReleased) return;
    referencesReleased = true;
    if (symbol) symbol->MarkUnused();
    if (arguments) arguments->ReleaseSymbols();
    if (associatedSymbol) associatedSymbol->MarkUnused();
}

void ExprTerm::DropRefRecord() {
    versionRecord = nullptr;
    if (arguments) arguments->DropRefRecords();
}

// Marks the symbol used; answers how many string values the term leaves on the stack.
int32_t ExprTerm::MarkUsage(int32_t mode) {
    if (symbol) symbol->MarkUsed();
    int32_t count = arguments ? arguments->MarkUsage(mode) : 0;
    if (dataType == DtypeStr && VariableOf()) count++;
    return count;
}

bool ExprTerm::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    if (symbol && !(pass == 0 && flag == 1)) AddRefs(false, from);
    if (termClass == TermArrayRef && arguments) {
        arguments->FlowPass(pass, type, flag, from, false);
        if (pass == 0) arguments->SimplifyAll(DtypeUInt, false);
    }
    if (qualifier) qualifier->MarkVarAccess(pass, TargetAddrType, flag, from);
    if (termClass == TermIntegral && TypeHasAttr(type, AttrIntegral) &&
        TypeHasAttr(type, AttrValue)) {
        SetType(type);
        NormalizeConst();
    }
    return true;
}

// ---- Code ----

namespace {
bool IsCText(const Code* code) { return code->codeType != CodeTypeVm; }

// Bytes of an integral constant pushed for the wanted type; 0 for a real type, -1 for a
// type a constant cannot be pushed as.
int32_t PushSize(int32_t wanted) {
    switch (wanted) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
    case DtypeChar:
    case DtypeSChar: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeRef:
    case DtypeEnumMbr:
    case DtypeEnum: return 2;
    case DtypeLong:
    case DtypeULong: return 4;
    case DtypeSng:
    case DtypeDoub: return 0;
    default: return -1;
    }
}

const char* InvalidRealSuffix(int realClass) {
    switch (realClass) {
    case RealInfinite: return " (infinity)";
    case RealDenormal: return " (denormal)";
    case RealNaN: return " (NaN)";
    default: return "";
    }
}
}  // namespace

void ExprTerm::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) {
    if (wanted == DtypeAny) wanted = dataType;
    if (IsLiteralClass(termClass)) {
        GenerateLiteral(gen, wanted, code);
        return;
    }
    switch (termClass) {
    case TermConstRef:
    case TermEnumMember:
        symbol->EmitValue(gen, code, termClass == TermEnumMember ? DtypeUInt : wanted);
        if (dataType == DtypeStr) code->resultMark = 1;
        return;
    case TermVarRef:
    case TermRetValRef:
    case TermArrayRef:
    case TermParmRef:
        GenerateVariable(gen, wanted, code);
        return;
    case TermDataAddress:
        GenerateDataAddress(gen, wanted, code);
        return;
    default:
        Throw(__LINE__, "unsupported data type");
    }
}

void ExprTerm::GenerateLiteral(CodeGen* gen, int32_t wanted, Code* code) {
    if (termClass == TermBoolean) {
        if (IsCText(code))
            gen->EmitBoolean(value.word != 0, code);
        else
            code->EmitOpByte(PSHI_B, value.word ? 255 : 0);
    } else if (termClass == TermString) {
        CheckStringLength(DtypeStr);
        EmitStringLiteral(gen, code, value.text, static_cast<uint32_t>(textLength));
        code->resultMark = 1;
    } else if (IsRealClass(termClass)) {
        GenerateReal(gen, wanted, code);
    } else {
        GenerateIntegral(gen, wanted, code);
    }
}

// An integral constant is pushed in the size of the wanted type; an untyped one wanted
// untyped takes the smallest type that holds it.
void ExprTerm::GenerateIntegral(CodeGen* gen, int32_t wanted, Code* code) {
    uint32_t word = value.word;
    if (WordMode()) wanted = DtypeUInt;
    // A value stored through a DataAddress term is an address of the target.
    if (wanted == TermDataAddress) wanted = TargetAddrType;
    if (wanted == DtypeIntegral && termClass != TermIntegral) {
        wanted = termClass;
    } else if (wanted == DtypeIntegral) {
        int32_t smallest = word <= 0xFF ? DtypeByte : word <= 0xFFFF ? DtypeUInt : DtypeULong;
        termClass = smallest;
        dataType = smallest;
        wanted = smallest;
    }
    int32_t size = PushSize(wanted);
    if (size < 0) Throw(__LINE__, "unsupported data type");
    if (IsCText(code)) {
        int32_t type = size ? wanted : termClass;
        if (!negativeMark) {
            gen->EmitTypedConstant(word, type, code);
            return;
        }
        int32_t magnitudeType = type == DtypeInt ? DtypeUInt : type;
        code->Append("-");
        gen->EmitTypedConstant(DataTypeTruncate(magnitudeType, 0u - word), magnitudeType, code);
        return;
    }
    if (size == 0) {
        ReportExprError(this, MsgInternal, "no means to generate code for expression");
        return;
    }
    code->EmitPushInt(word, static_cast<uint32_t>(size));
}

// Values C cannot spell and the VM cannot compute with become 0.0.
void ExprTerm::GenerateReal(CodeGen* gen, int32_t wanted, Code* code) {
    double real = value.real;
    int realClass = ClassifyReal(real) & 7;
    if (realClass == RealInfinite || realClass == RealDenormal || realClass == RealNaN) {
        real = 0.0;
        if (warningFlags & WarnDataRange)
            ReportExprError(this, MsgWarning, "%u|expression produces invalid floating point value%s",
                            LowestSetBit(WarnDataRange), InvalidRealSuffix(realClass));
    }
    if (IsCText(code)) {
        gen->EmitReal(real, code);
    } else if (!TypeHasAttr(wanted, AttrReal)) {
        ReportExprError(this, MsgInternal, "no means to generate code for expression");
    } else {
        code->EmitPushReal(real);
    }
}

// A variable reads itself when its preparation agrees; in C preliminary code becomes
// part of a statement expression.
void ExprTerm::GenerateVariable(CodeGen* gen, int32_t wanted, Code* code) {
    Variable* variable = VariableOf();
    Code preliminary(code->codeType);
    if (!variable || !variable->CanAccess(gen, &preliminary, versionRecord, false)) {
        if (wanted == DtypeRef) Throw(__LINE__, "PassByRef needed for a non-existent variable");
        ReportExprError(this, MsgInternal, "no means to generate code for the value of \"%s\"",
                        symbol ? symbol->Name() : value.text);
        return;
    }
    uint32_t offset = elementSelected ? variable->ElementSize() * elementIndex : 0;
    if (IsCText(code)) {
        bool wrap = preliminary.Size() != 0;
        if (wrap) {
            code->Append("({");
            code->AppendCode(&preliminary, 0);
            code->Append(" ");
        }
        variable->EmitStrDesc(gen, code, arguments, QualifierTerm(), wanted == DtypeRef);
        if (wrap) code->Append(";})");
    } else {
        code->AppendCode(&preliminary, 0);
        if (qualifier) variable->SetBaseValue(qualifier);
        variable->EmitVmAddress(gen, wanted, code, arguments, offset);
        if (dataType == DtypeStr && variable->Kind() == SymProgMem) code->resultMark = 1;
        if (dataType == DtypeStr && variable->Kind() == SymPersistent) code->resultMark = 2;
    }
    if (termClass == TermArrayRef || termClass == TermParmRef) ArrayCountCheck();
}

void ExprTerm::GenerateDataAddress(CodeGen* gen, int32_t wanted, Code* code) {
    Variable* variable = VariableOf();
    if (!variable) Throw(__LINE__, "unsupported data type");
    if (IsCText(code)) {
        if (wanted != DtypeRef) code->Printf("(%s)", DataTypeCName(TargetAddrType));
        variable->EmitStrDesc(gen, code, arguments, QualifierTerm(), true);
    } else {
        variable->EmitVmAddress(gen, DtypeRef, code, arguments, 0);
        dataType = DtypeUInt;
    }
}

bool ExprTerm::PrepareCode(CodeGen* gen, Code* code, int32_t) {
    Variable* variable = VariableOf();
    return !variable || variable->CanAccess(gen, code, versionRecord, false);
}

// C only: a String term sends itself to the console.
bool ExprTerm::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t) {
    if (!IsCText(code) || dataType != DtypeStr) return false;
    switch (termClass) {
    case TermVarRef:
    case TermArrayRef:
    case TermParmRef:
    case TermRetValRef:
        code->Append("vdSendString(");
        GenerateCode(gen, DtypeStr, code, 0);
        code->Append(");\n");
        return true;
    case TermString:
        SendString(gen, code, value.text, static_cast<uint32_t>(textLength));
        return true;
    case TermConstRef: {
        ExprTerm* constant = static_cast<Constant*>(symbol)->GetValue();
        if (!constant || constant->termClass != TermString) return false;
        SendString(gen, code, constant->value.text, static_cast<uint32_t>(constant->textLength));
        return true;
    }
    default:
        return false;
    }
}

// A constant text goes to the console from program memory where the target keeps it
// there, through the string table when strings are pooled.
void ExprTerm::SendString(CodeGen* gen, Code* code, const char* text, uint32_t length) {
    if (!length) return;
    bool progMem = block && block->TargetUsesProgMem();
    const char* routine = progMem ? "vdSendPStrN" : "vdSendStrN";
    Module* module = GetModule();
    if (module && (GetOptionFlags() & OptStringPooling)) {
        code->Printf("%s((const char *)", routine);
        module->EmitStringAddress(gen, text, code, length);
    } else {
        code->Printf("%s(", routine);
        if (progMem) code->Append("VD_PSTR(");
        // Backslashes and control characters are escaped too, so that the C text
        // sends the literal's own bytes.
        gen->EmitStringLiteral(reinterpret_cast<const uint8_t*>(text), length, code);
        if (progMem) code->Append(")");
    }
    code->Printf(", %u);\n", length);
}

// ---- Stores ----

void ExprTerm::GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) {
    Variable* variable = VariableOf();
    switch (variable ? termClass : TermNone) {
    case TermVarRef:
    case TermRetValRef:
        variable->EmitVmStoreElement(gen, type, code, nullptr, 0);
        return;
    case TermArrayRef:
    case TermParmRef:
        variable->EmitVmStoreElement(gen, type, code, arguments,
                                     elementSelected ? variable->ElementSize() * elementIndex : 0);
        ArrayCountCheck();
        return;
    case TermDataAddress:
        variable->ConvertValue(gen, code, type, TargetAddrType);
        variable->EmitVmStoreElement(gen, TermDataAddress, code, arguments, 0);
        return;
    default:
        Throw(__LINE__, "unexpected type for generating write code");
    }
}

void ExprTerm::AssignCode(CodeGen* gen, Code* code, Expression* assigned) {
    Variable* variable = VariableOf();
    if (!variable) Throw(__LINE__, "unsupported data type for assignment operation");
    int32_t type = termClass == TermDataAddress ? DtypeRef : dataType;
    if (elementSelected)
        variable->EmitCStoreAt(gen, code, type, variable->ElementSize() * elementIndex, assigned);
    else
        variable->EmitStrAssign(gen, code, type, arguments, QualifierTerm(), assigned);
}

void ExprTerm::AssignStringCode(CodeGen* gen, Code* code, Expression* assigned) {
    Variable* variable = termClass == TermDataAddress ? nullptr : VariableOf();
    if (!variable) Throw(__LINE__, "unsupported data type for assignment operation");
    if (variable->DataType() != DtypeStr) Throw(__LINE__, "unsupported variable type for assignment");
    AssignCode(gen, code, assigned);
}

void ExprTerm::IncrementCode(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    if (!variable) Throw(__LINE__, "unsupported data type for increment operation");
    variable->EmitIncrementElement(gen, code, arguments, 0);
}

void ExprTerm::DecrementCode(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    if (!variable) Throw(__LINE__, "unsupported data type for decrement operation");
    variable->EmitDecrementElement(gen, code, arguments, 0);
}

// ---- Texts ----

namespace {
// Binary digits without leading zeros.
char* AppendBinary(char* text, uint32_t word) {
    char digits[33];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + (word & 1));
        word >>= 1;
    } while (word);
    char ordered[33];
    for (int i = 0; i < n; i++) ordered[i] = digits[n - 1 - i];
    ordered[n] = 0;
    return StrAppendN(text, ordered);
}

char* AppendFormatted(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
char* AppendFormatted(char* text, const char* format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return StrAppendN(text, buffer);
}
}  // namespace

// The C text of a constant.
void ExprTerm::FormatLiteral(CodeGen* gen, Code* code) {
    uint32_t word = value.word;
    switch (termClass) {
    case TermBoolean:
        if (code->codeType == CodeTypeCpp)
            code->Append(word ? "true" : "false");
        else
            code->Append(word ? "VD_TRUE" : "VD_FALSE");
        return;
    case TermByte:
    case TermBit:
    case TermNibble:
        code->Printf("%u", MaskedValue());
        return;
    case TermUInteger:
    case TermEnumMember:
        if (negativeMark)
            code->Printf("%d", static_cast<int16_t>(word));
        else
            code->Printf("%u", word & 0xFFFF);
        return;
    case TermInteger:
        code->Printf("%d", static_cast<int16_t>(word));
        return;
    case TermLong:
        code->Printf("%ld", static_cast<long>(static_cast<int32_t>(word)));
        return;
    case TermULong:
    case TermIntegral:
        if (negativeMark)
            code->Printf("%ld", static_cast<long>(static_cast<int32_t>(word)));
        else
            code->Printf("%lu", static_cast<unsigned long>(word));
        return;
    case TermString:
        gen->EmitStringLiteral(reinterpret_cast<const uint8_t*>(value.text),
                               static_cast<uint32_t>(textLength), code);
        return;
    default:
        if (IsRealClass(termClass)) gen->EmitReal(value.real, code);
    }
}

// The dump text: literals as written, names with their qualifier and arguments.
char* ExprTerm::ToString(char* text, uint32_t flags) {
    uint32_t word = value.word;
    bool pbasic = LanguageMode() == LangPBasic;
    switch (termClass) {
    case TermBoolean:
        return StrAppendN(text, word ? "True" : "False");
    case TermByte:
    case TermBit:
    case TermNibble:
        return AppendFormatted(text, "%u", MaskedValue());
    case TermUInteger:
    case TermULong:
    case TermIntegral:
        if (negativeMark) break;
        if (termClass == TermUInteger) word &= 0xFFFF;
        if (radix == 2) return AppendBinary(StrAppendN(text, pbasic ? "%" : "&B"), word);
        if (radix == 16)
            return AppendFormatted(text, pbasic ? "$%lx" : "&H%lx", static_cast<unsigned long>(word));
        return AppendFormatted(text, "%lu", static_cast<unsigned long>(word));
    case TermInteger:
        return AppendFormatted(text, "%d", static_cast<int16_t>(word));
    case TermLong:
        break;
    case TermSingle:
    case TermDouble:
    case TermReal: {
        char buffer[RealTextSize];
        FormatReal(value.real, RealGeneralForm, buffer);
        return StrAppendN(text, buffer);
    }
    case TermString:
        text = StrAppendN(text, "\"");
        for (int32_t i = 0; i < textLength; i++) {
            unsigned char c = static_cast<unsigned char>(value.text[i]);
            if (c < 32)
                text = AppendFormatted(text, "\\x%02x", c);
            else
                text = StrAppendN(text, value.text + i, 1);
        }
        return StrAppendN(text, "\"");
    case TermAlias:
    case TermName:
    case TermVarRef:
    case TermConstRef:
    case TermObjectRef:
    case TermParmRef:
    case TermRetValRef:
        if (!arguments) return AppendQualifier(StrAppendN(text, value.text), flags);
        [[fallthrough]];
    case TermArrayRef:
    case TermProcRef:
    case TermStrRoutine:
        text = AppendQualifier(StrAppendN(text, value.text), flags);
        text = StrAppendN(text, "(");
        if (arguments) text = arguments->ToString(text, flags);
        return StrAppendN(text, ")");
    case TermEnumMember: {
        Symbol* owner = UserType();
        return StrAppendN(text, owner ? owner->Name() : value.text);
    }
    case TermDataAddress:
        return StrAppendN(text, value.text);
    default:
        return StrAppendN(text, TypeName(flags));
    }
    return AppendFormatted(text, "%ld", static_cast<long>(static_cast<int32_t>(word)));
}

char* ExprTerm::AppendQualifier(char* text, uint32_t flags) {
    if (!qualifier) return text;
    text = StrAppendN(text, "@<");
    text = qualifier->ToString(text, flags);
    return StrAppendN(text, ">");
}
