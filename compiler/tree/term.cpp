#include "compiler/tree/term.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <typeinfo>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/module.h"
#include "compiler/core/namestore.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/core/block.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/versions.h"

namespace {

bool HoldsText(int32_t termClass) { return !IsLiteralClass(termClass) || termClass == TermString; }

// Integral value of a real, truncated towards zero; 0 where the real has none.
uint32_t RealToWord(double value) {
    if (!(value > -9.2e18 && value < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// A real in the precision of its type: a four-byte real holds a Single, so that folded
// values are the ones the code computes.
double InTypePrecision(int32_t type, double value) {
    if (!TypeHasAttr(type, AttrReal) || DataTypeSize(type) != 4 || !std::isfinite(value))
        return value;
    if (std::fabs(value) > double(FLT_MAX)) return value > 0 ? HUGE_VAL : -HUGE_VAL;
    return double(static_cast<float>(value));
}

int16_t TextLengthOf(size_t length) {
    return static_cast<int16_t>(length > INT16_MAX ? INT16_MAX : length);
}

}  // namespace

ExprTerm::ExprTerm(Block* block) : Expression(block, DtypeNull) {}

// Names keep the bound symbol's name or a copy of their text; classes that cannot be
// copied faithfully become empty terms.
ExprTerm::ExprTerm(const ExprTerm& other)
    : Expression(other),
      termClass(other.termClass),
      radix(other.radix),
      parenthesised(other.parenthesised),
      negativeMark(other.negativeMark),
      valueTaken(other.valueTaken),
      textLength(other.textLength),
      symbol(other.symbol),
      arguments(other.arguments ? new ExprList(*other.arguments) : nullptr),
      versionRecord(other.versionRecord) {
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
            // A string constant's bytes may hold zeros: its length is copied whole.
            if (termClass == TermString) {
                value.text = BytesDup(other.value.text, static_cast<size_t>(other.textLength));
                ownsText = 1;
            } else {
                value.text = other.value.text;  // a name, in the program's name store
            }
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
    term->value.real = InTypePrecision(TargetDoubleType, term->value.real);
    return term;
}

ExprTerm* ExprTerm::NewConstant(Block* block, int32_t type, double number) {
    ExprTerm* term = new ExprTerm(block);
    term->termClass = type;
    if (TypeHasAttr(type, AttrReal)) {
        term->dataType = type;
        term->value.real = InTypePrecision(type, number);
    } else if (type == DtypeBool) {
        term->dataType = type;
        term->value.word = number != 0;
    } else if (TypeHasAttr(type, AttrIntegral)) {
        term->dataType = type;
        term->value.word = DataTypeTruncate(type, RealToWord(number));
        // An untyped integer made from a negative number is one written negative.
        term->negativeMark = type == DtypeIntegral && number < 0;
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
}

int32_t ExprTerm::Kind() const { return ExprKindTerm; }

Expression* ExprTerm::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// ---- Value helpers ----

void ExprTerm::SetTermClass(int32_t valueClass) { termClass = valueClass; }
int32_t ExprTerm::TermClass() const { return termClass; }
ExprTerm* ExprTerm::LastLink() { return this; }
int32_t ExprTerm::FinalTermClass() { return LastLink()->TermClass(); }
int32_t ExprTerm::SymbolDataType() const { return symbol ? symbol->DataType() : DtypeNull; }
int32_t ExprTerm::LinkCount() const { return 1; }

bool ExprTerm::IsIncrementTarget() {
    const int32_t type = LastLink()->SymbolDataType();
    return LinkCount() == 1 || (type != DtypeBit && type != DtypeNibble);
}
ExprTerm* ExprTerm::Link(int32_t position) { return position == 0 ? this : nullptr; }
void ExprTerm::DetachLinks() {}
const char* ExprTerm::Text() const { return HoldsText(termClass) ? value.text : nullptr; }

uint32_t ExprTerm::MaskedValue() const {
    uint32_t mask;
    return DataTypeMask(dataType, mask) ? value.word & mask : value.word;
}

int64_t ExprTerm::IntegralNumber() const {
    const uint32_t word = value.word;
    switch (termClass) {
    case TermInteger: return static_cast<int16_t>(word);
    case TermLong: return static_cast<int32_t>(word);
    case TermUInteger:
    case TermEnumMember:
        return negativeMark ? static_cast<int16_t>(word) : static_cast<int64_t>(word & 0xFFFF);
    case TermULong:
    case TermIntegral: return negativeMark ? static_cast<int64_t>(static_cast<int32_t>(word)) : word;
    default: return MaskedValue();
    }
}

// A literal already in its type and range is the value a fold of it gives: it answers
// for itself. An untyped literal takes the wanted type when folded, and a subclass's fold
// is a plain term, so those are copied.
ExprTerm* ExprTerm::OwnConstant() {
    if (!IsLiteralClass(termClass) || termClass == TermIntegral || termClass == TermReal ||
        TypeHasAttr(dataType, AttrLiteral) || typeid(*this) != typeid(ExprTerm))
        return nullptr;
    return IsNormalConst() ? this : nullptr;
}

// Whether NormalizeConst would leave the value as it is.
bool ExprTerm::IsNormalConst() const {
    if (termClass == TermBoolean) return value.word == ((value.word & 0xFF) != 0);
    if (IsIntegralValue(termClass)) return value.word == DataTypeTruncate(termClass, value.word);
    if (termClass == TermString) return textLength <= 255;
    if (IsRealValue(termClass))
        return std::bit_cast<uint64_t>(InTypePrecision(termClass, value.real)) == value.bits;
    return false;
}

// Fits the value to the class: Booleans to 0 or 1, integers to their width, strings to
// the 255 characters a string can hold.
bool ExprTerm::NormalizeConst() {
    if (termClass == TermBoolean) {
        value.word = (value.word & 0xFF) != 0;
    } else if (IsIntegralValue(termClass)) {
        value.word = DataTypeTruncate(termClass, value.word);
    } else if (termClass == TermString) {
        if (textLength > 255) textLength = 255;
    } else if (IsRealValue(termClass)) {
        value.real = InTypePrecision(termClass, value.real);
    } else {
        return false;
    }
    return true;
}

bool ExprTerm::NegateConst() {
    if (IsIntegralValue(termClass))
        value.word = 0u - value.word;
    else if (IsRealValue(termClass))
        value.real = -value.real;
    else
        return false;
    negativeMark = !negativeMark;
    return true;
}

void ExprTerm::SetText(const char* text, bool copy, int32_t length) {
    if (ownsText) std::free(value.text);
    if (!text) text = copy ? "" : nullptr;
    size_t n = length < 0 ? (text ? std::strlen(text) : 0) : static_cast<size_t>(length);
    textLength = TextLengthOf(n);
    if (text && termClass != TermString) {
        // A name is kept once in the program's name store; an adopted text is freed.
        const char* stored = StoreName(text, static_cast<int>(n));
        if (!copy) std::free(const_cast<char*>(text));
        value.text = const_cast<char*>(stored);
        ownsText = 0;
        return;
    }
    // A string constant's bytes may hold zeros: a given length is copied whole.
    value.text = !copy ? const_cast<char*>(text) : length < 0 ? StrDupN(text) : BytesDup(text, n);
    ownsText = value.text != nullptr;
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
    if (termClass == TermArrayRef && !arguments) return DtypeArrayRef;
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
    if (toReal) value.real = InTypePrecision(type, value.real);
    // The value in the type's width, as the code that pushes it has it: every fold of a
    // typed term reads its word as already in range.
    else value.word = DataTypeTruncate(type, value.word);
    termClass = type;
}

// The text a String constant names, or nullptr.
ExprTerm* ExprTerm::ConstantText() const {
    if (termClass != TermConstRef) return nullptr;
    ExprTerm* value = static_cast<Constant*>(symbol)->GetValue();
    return value && value->termClass == TermString ? value : nullptr;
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
    if (termClass == TermProcRef)
        if (auto* routine = dynamic_cast<Procedure*>(symbol))
            return routine->ResultUserType(const_cast<ExprTerm*>(this));
    if (Variable* variable = VariableOf()) return variable->GetUserType(true);
    return nullptr;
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
    if (IsIntegralValue(cls) || TypeHasAttr(cls, AttrEnum)) {
        uint32_t ones = AllOnesOf(type);
        switch (kind) {
        case IdentAllOnes: return (word & ones) == ones;
        case IdentZeroAnd:
        case IdentZeroOr:
        case IdentZero: return word == 0;
        case IdentOne:
        case IdentOneDiv: return word == 1;
        // -1 only where the operation is signed: an unsigned one takes it as its maximum.
        case IdentMinusOne:
            return TypeHasAttr(cls, AttrSigned) && !TypeHasAttr(type, AttrUnsigned) &&
                   static_cast<int32_t>(word) == -1;
        default: return false;
        }
    }
    if (IsRealValue(cls)) {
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
    if (IsRealValue(c->termClass)) return c->value.real == (negative ? -1.0 : 1.0);
    if (!IsIntegralValue(c->termClass)) return false;
    if (!negative) return c->value.word == 1;
    return TypeHasAttr(c->termClass, AttrSigned) && static_cast<int32_t>(c->value.word) == -1;
}

bool ExprTerm::IsNegativeConst() const {
    if (!IsLiteralClass(termClass)) return false;
    if (IsRealValue(termClass)) return value.real < 0;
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
    if (IsRealValue(termClass)) return term->value.real == value.real;
    if (IsLiteralClass(termClass)) return term->value.word == value.word;
    if (!symbol || term->symbol != symbol) return false;
    // A call that may change what the other computes is made twice.
    if ((termClass == TermProcRef || termClass == TermStrRoutine) && (HasCall() || term->HasCall()))
        return false;
    // This link's own arguments: a chain answers ArgCount for its last link.
    const int32_t count = ExprTerm::ArgCount();
    if (count != term->ExprTerm::ArgCount()) return false;
    for (int32_t i = 0; i < count; i++) {
        Expression* argument = GetArg(i);
        if (!argument || !argument->SameAs(term->GetArg(i))) return false;
    }
    return true;
}

// A real's value is left out: 0.0 and -0.0 are the same value in other bits.
uint64_t ExprTerm::SameAsKey() const {
    uint64_t key = MixKey(ExprKindTerm, static_cast<uint64_t>(termClass));
    if (termClass == TermString)
        return MixKey(key, std::hash<std::string_view>{}(
                               std::string_view(value.text, static_cast<size_t>(textLength))));
    if (IsRealValue(termClass)) return key;
    if (IsLiteralClass(termClass)) return MixKey(key, value.word);
    return MixKey(key, reinterpret_cast<uintptr_t>(symbol));
}

namespace {

bool AsksForAddress(int32_t mode) { return mode >= 3 && mode <= 5; }

}  // namespace

// Whether the address of the variable (or of the element) is a constant. The value of a
// DataAddress is the whole address, which a frame variable's placement does not give.
bool ExprTerm::AddressFolds() {
    Variable* variable = VariableOf();
    if (!variable || !variable->AddressKnown()) return false;
    if (termClass == TermDataAddress && !variable->HasConstantAddress()) return false;
    return !arguments || arguments->AllFold(DtypeUInt, 0);
}

// A variable's value is known here when its version holds a constant defined in this
// procedure (any procedure for a local); Strings only up to 6 characters.
ExprTerm* ExprTerm::KnownValue() const {
    if (termClass != TermVarRef && termClass != TermParmRef && termClass != TermRetValRef)
        return nullptr;
    // Most versions hold no constant: they answer before the variable is sought.
    if (!versionRecord || arguments || versionRecord->State() != VersionConstant) return nullptr;
    Variable* variable = VariableOf();
    if (!variable) return nullptr;
    Block* owner = variable->GetBlock();
    const bool local = owner && owner->GetProcedure();
    Procedure* procedure = local ? nullptr : GetProcedure();
    if (!local && !procedure) return nullptr;
    ExprTerm* value = versionRecord->ConstValue(procedure);
    if (value && value->DataType() == DtypeStr && value->TextLength() >= 7) return nullptr;
    return value;
}

// Whether an operand is a variable whose value is not known here, so that every fold
// of it fails (an address is asked for in modes 3 to 5).
bool IsUnknownVariable(const Expression* e, int32_t mode) {
    if (e->Kind() != ExprKindTerm || AsksForAddress(mode)) return false;
    const auto* term = static_cast<const ExprTerm*>(e);
    const int32_t cls = term->TermClass();
    if (cls != TermVarRef && cls != TermParmRef && cls != TermRetValRef) return false;
    // A version without a constant answers here, without the full question.
    const VarVersion* version = term->VersionRecord();
    return !version || version->State() != VersionConstant || !term->KnownValue();
}

bool ExprTerm::Fold(int32_t wanted, int32_t mode) {
    if (IsLiteralClass(termClass)) return true;
    switch (termClass) {
    case TermVarRef:
    case TermParmRef:
    case TermRetValRef:
        if (!AsksForAddress(mode)) return KnownValue() != nullptr;
        [[fallthrough]];
    case TermArrayRef: {
        if (!AsksForAddress(mode)) return false;
        Variable* variable = VariableOf();
        return variable && variable->StorageClass() != StorageStatic && AddressFolds();
    }
    case TermConstRef:
    case TermEnumMember: return static_cast<Constant*>(symbol)->HasValue();
    case TermDataAddress: return AddressFolds();
    case TermCodeAddress: return symbol->AddressKnown();
    case TermProcRef: return FoldCall(wanted, mode);
    default: return false;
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
        // An untyped real wanted as a Single is computed as one.
        if (termClass == TermReal && TypeHasAttr(wanted, AttrReal) && wanted != TermReal)
            copy->SetType(wanted);
        stack->Push(copy);
        return true;
    }
    switch (termClass) {
    case TermConstRef:
    case TermEnumMember: return static_cast<Constant*>(symbol)->PushValue(stack);
    case TermVarRef:
    case TermParmRef:
    case TermRetValRef:
        if (!AsksForAddress(mode)) {
            ExprTerm* known = KnownValue();
            if (!known) return false;
            stack->PushCopy(known, false);
            return true;
        }
        [[fallthrough]];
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
    case TermProcRef: return EvaluateCall(stack, mode, wanted);
    default: return false;
    }
}

// The term rules: the bound symbol learns the arguments it is used with; a call may fold
// to its value; a variable whose value is known here no longer counts a use on its version
// (the constant stands in).
Expression* ExprTerm::Simplify(ExprTerm* term, int32_t wanted) {
    if (term->symbol) term->symbol->TypeArguments(term->arguments);
    if (term->termClass == TermProcRef) return term->SimplifyCall(wanted);
    if ((term->GetOptionFlags() & OptConstantPropagation) && term->KnownValue()) {
        term->ReleaseRefs();
        term->valueTaken = 1;
    }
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
    case TermDataAddress: return true;
    default: return false;
    }
}

Variable* ExprTerm::VariableOf() const {
    return IsVariableClass() ? AsVariable(symbol) : nullptr;
}

bool ExprTerm::IsReferenceVar() const {
    Variable* variable = VariableOf();
    if (!variable || arguments) return false;
    return variable->IsIndirect() || (variable->Flags() & VarByRef);
}

bool ExprTerm::IsSimpleOperand() {
    return Fold(DtypeAny, 0) || termClass == TermVarRef || termClass == TermObjectRef;
}

Symbol* ExprTerm::GetSymbol() const { return symbol; }

bool ExprTerm::UsesSymbol(Symbol* used) {
    return (used && symbol == used) || Expression::UsesSymbol(used);
}

bool ExprTerm::HasTermClass(int32_t wantedClass) {
    return termClass == wantedClass || Expression::HasTermClass(wantedClass);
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
    case SymPersistent: return true;
    default: return false;
    }
}

// Variables answer for themselves; any other value can always be read (query 0).
bool ExprTerm::QueryCapability(int32_t query, int32_t) {
    Variable* variable = VariableOf();
    if (variable) return variable->QueryCapability(query);
    return query == 0 && termClass != TermUndefined;
}

// ---- Context ----

// The passes reach the arguments.
ExprOperands ExprTerm::GetOperands() const { return {nullptr, nullptr, arguments}; }

// The symbols a term names learn who depends on them.
void ExprTerm::AttachNote(Symbol* dependent, uint32_t offset) {
    if (symbol) symbol->AttachNote(dependent, offset);
    if (arguments) arguments->AttachNote(dependent, offset);
}

// ---- References and the data-flow pass ----

// A read of a tracked variable counts one use on the version it reads, bound the first
// time from the block; other symbols are marked used.
void ExprTerm::AddRefs(bool flag, Block* from) {
    Variable* variable = TrackedVariable();
    if (variable && !versionRecord) versionRecord = variable->VersionInBlock(from ? from : block);
    if (variable && versionRecord) {
        if (!versionUseHeld && !valueTaken) {
            versionRecord->AddRef();
            versionUseHeld = 1;
        }
    } else if (symbol && (termClass == TermConstRef || termClass == TermEnumMember || !flag)) {
        symbol->MarkUsed();
    }
    Expression::AddRefs(flag, from);
    if (Symbol* associated = AssociatedSymbol()) associated->MarkUsed();
}

// The flag is set first: a constant's value may name the constant itself.
void ExprTerm::ReleaseRefs() {
    if (versionUseHeld) {
        versionUseHeld = 0;
        versionRecord->RemoveRef();
    }
    if (referencesReleased) return;
    referencesReleased = true;
    if (symbol && !(TrackedVariable() && versionRecord)) symbol->MarkUnused();
    if (arguments) arguments->ReleaseSymbols();
    if (Symbol* associated = AssociatedSymbol()) associated->MarkUnused();
}

// A call in an expression: the routine reaches this pass, variables passed by reference
// leave it with new versions, and a routine that may change non-local variables starts
// their new versions at the statement.
void ExprTerm::FlowCall(int32_t pass, Block* from) {
    auto* routine = dynamic_cast<Procedure*>(symbol);
    if (!routine) return;
    routine->RunFlow(static_cast<int16_t>(pass));
    if (arguments && !referencesReleased) arguments->FlowPass(pass, DtypeAny, 0, from, false);
    Procedure* caller = GetProcedure();
    if (!caller && from) caller = from->GetProcedure();
    routine->CallFlow(this, arguments, caller, statement, pass == 0);
    if (pass != 0) return;
    // The versions of the variables passed by address belong to the statement's block.
    if (SymTab* versions = caller ? caller->TakeCallVersions() : nullptr) {
        Block* owner = statement ? statement->GetBlock() : nullptr;
        if (StmtBlock* scope = owner ? owner->AsStmtBlock() : nullptr)
            scope->AddVersionSyms(versions);
        delete versions;
    }
    if (statement && routine->HasSideEffects(arguments)) statement->NoteExpression(this);
}

void ExprTerm::ForEachVersionRead(const std::function<void(VarVersion*)>& visit) const {
    if (versionRecord && !valueTaken && TrackedVariable()) visit(versionRecord);
    Expression::ForEachVersionRead(visit);
}

// A call of a routine that may have side effects counts, as do calls among the arguments.
bool ExprTerm::HasCall() const {
    if (Expression::HasCall()) return true;
    if (termClass != TermProcRef && termClass != TermStrRoutine) return false;
    auto* routine = dynamic_cast<Procedure*>(symbol);
    return routine && routine->HasSideEffects(arguments);
}

void ExprTerm::CheckCallsLeftOut() {
    if (termClass == TermProcRef || termClass == TermStrRoutine)
        if (auto* routine = dynamic_cast<Procedure*>(symbol)) routine->CheckCallLeftOut(arguments);
    Expression::CheckCallsLeftOut();
}

// Variables, parameters and return values whose values the procedure tracks.
Variable* ExprTerm::TrackedVariable() const {
    if (termClass != TermVarRef && termClass != TermParmRef && termClass != TermRetValRef)
        return nullptr;
    Variable* variable = VariableOf();
    return variable && variable->IsValueTracked() ? variable : nullptr;
}

void ExprTerm::DropRefRecord() {
    versionRecord = nullptr;
    Expression::DropRefRecord();
}

// Marks the symbol used; answers how many string values the term leaves on the stack.
int32_t ExprTerm::MarkUsage(int32_t mode) {
    if (symbol) symbol->MarkUsed();
    int32_t count = Expression::MarkUsage(mode) + MarkCalledRoutine();
    if (dataType == DtypeStr && VariableOf()) count++;
    return count;
}

// A routine called here lays out what its own statements use, as a called Sub does,
// and its String arguments may each be held in a string temporary of the caller.
int32_t ExprTerm::MarkCalledRoutine() {
    if (!symbol || (termClass != TermProcRef && termClass != TermStrRoutine)) return 0;
    symbol->Finish();
    auto* routine = dynamic_cast<Procedure*>(symbol);
    return routine ? routine->StrTempsOfCall(arguments) : 0;
}

// An assignment target (flag 1) reads nothing: its version is the one the assignment
// defines.
bool ExprTerm::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    if (pass == 2 && flowSettled) return true;
    if (symbol && flag != 1 && !referencesReleased) AddRefs(false, from);
    if (pass == 3 && versionRecord && versionUseHeld) {
        Procedure* owner = GetProcedure();
        if (!owner && from) owner = from->GetProcedure();
        Block* body = owner ? owner->Body() : nullptr;
        if (!body || !body->HasLabelRefs(false)) versionRecord = versionRecord->Resolve();
    }
    if (termClass == TermArrayRef && arguments) {
        // The indexes of an assignment target are read, as UnsignedInteger whatever the
        // element's type: an untyped constant index takes the type it is given.
        arguments->FlowPass(pass, DtypeUInt, flag == 1 ? 0 : flag, from, false);
        if (pass == 0) arguments->SimplifyAll(DtypeUInt, false);
    }
    if (termClass == TermProcRef || termClass == TermStrRoutine) FlowCall(pass, from);
    if (termClass == TermIntegral && TypeHasAttr(type, AttrIntegral) &&
        TypeHasAttr(type, AttrValue)) {
        SetType(type);
        NormalizeConst();
    }
    if (pass == 1) flowSettled = SettledForRereads(flag);
    return true;
}

// A term whose walk only counts again what is counted: a value without symbol, a target,
// or a read of a tracked variable that holds its use (or released it, or stands for a
// known value). A release and the adding back keep that so until the last pass.
bool ExprTerm::SettledForRereads(int32_t flag) const {
    if (arguments || termClass == TermProcRef || termClass == TermStrRoutine ||
        termClass == TermIntegral)
        return false;
    if (!symbol || flag == 1) return true;
    if (!(versionUseHeld || valueTaken || referencesReleased) || !versionRecord) return false;
    return !AssociatedSymbol() && TrackedVariable();
}

// ---- Dump text ----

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

// The dump text: literals as written, names with their arguments.
char* ExprTerm::ToString(char* text, uint32_t flags) {
    uint32_t word = value.word;
    bool pbasic = LanguageMode() == LangPBasic;
    switch (termClass) {
    case TermBoolean: return StrAppendN(text, word ? "True" : "False");
    case TermByte:
    case TermBit:
    case TermNibble: return AppendFormatted(text, "%u", MaskedValue());
    case TermUInteger:
    case TermULong:
    case TermIntegral:
        if (negativeMark) break;
        if (termClass == TermUInteger) word &= 0xFFFF;
        if (radix == 2) return AppendBinary(StrAppendN(text, pbasic ? "%" : "&B"), word);
        if (radix == 16)
            return AppendFormatted(text, pbasic ? "$%lx" : "&H%lx",
                                   static_cast<unsigned long>(word));
        return AppendFormatted(text, "%lu", static_cast<unsigned long>(word));
    case TermInteger: return AppendFormatted(text, "%d", static_cast<int16_t>(word));
    case TermLong: break;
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
        if (!arguments) return StrAppendN(text, value.text);
        [[fallthrough]];
    case TermArrayRef:
    case TermProcRef:
    case TermStrRoutine:
        text = StrAppendN(text, value.text);
        text = StrAppendN(text, "(");
        if (arguments) text = arguments->ToString(text, flags);
        return StrAppendN(text, ")");
    case TermEnumMember: {
        Symbol* owner = UserType();
        return StrAppendN(text, owner ? owner->Name() : value.text);
    }
    case TermDataAddress: return StrAppendN(text, value.text);
    default: return StrAppendN(text, TypeName(flags));
    }
    return AppendFormatted(text, "%ld", static_cast<long>(static_cast<int32_t>(word)));
}

