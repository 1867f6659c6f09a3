#include "compiler/model/constant.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symtab.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Category code of constants (the value a duplicate declaration throws).
constexpr int32_t ConstantCategory = 3;
// Longest literal of TQVM code: its length is one byte.
constexpr int32_t MaxVmLiteral = 255;

char* CopyOrNull(const char* text) { return text ? StrDupN(text) : nullptr; }

// A constant's value is followed through the constants it names by recursion, so the
// length of such a chain is limited to what the stack surely holds.
constexpr uint32_t MaxConstantChain = 1000;
uint32_t chainDepth = 0;
// Set when the chain being followed was cut: the constants on it have had their message.
bool chainCut = false;

// One more constant of the chain being followed, while it is alive; not entered when the
// chain is already at its limit.
class ChainStep {
public:
    ChainStep() : entered(chainDepth < MaxConstantChain) {
        if (entered) chainDepth++;
    }
    ~ChainStep() {
        if (entered && --chainDepth == 0) chainCut = false;
    }
    ChainStep(const ChainStep&) = delete;
    ChainStep& operator=(const ChainStep&) = delete;
    bool Entered() const { return entered; }

private:
    bool entered;
};

// The two 32-bit halves of a double, as the real term takes them.
ExprTerm* NewRealTerm(Block* block, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ExprTerm::NewReal(block, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

// Whether the symbol is one of the enumeration's own members.
bool HoldsMember(UserType* type, const Symbol* member) {
    SymTab* members = type->MemberSymTab();
    return member && members && members->Lookup(member->Name()) == member;
}

bool IsRealType(int32_t type) { return type == DtypeSng || type == DtypeDoub || type == DtypeReal; }

}  // namespace

// ---- Construction ----

Constant::Constant(const char* name, int32_t dataType, Block* block)
    : Constant(name, dataType, static_cast<Expression*>(nullptr), block) {}

Constant::Constant(const char* name, int32_t dataType, Expression* value, Block* block)
    : Symbol(name, dataType, block, 0), valueExpression(value), hasValue(value != nullptr) {
    category = ConstantCategory;
}

Constant::Constant(const char* name, ExprTerm* value, Block* block)
    : Constant(name, value ? value->DataType() : 0, value, block) {}

Constant::Constant(const char* name, const char* text, Block* block)
    : Constant(name, DtypeStr, ExprTerm::NewString(block, text, true), block) {}

Constant::Constant(const char* name, const char* text, int32_t length, Block* block)
    : Constant(name, DtypeStr, ExprTerm::NewStringN(block, text, length), block) {}

Constant::Constant(const char* name, double value, Block* block)
    : Constant(name, DtypeSng, NewRealTerm(block, value), block) {}

Constant::Constant(const char* name, int32_t dataType, uint32_t value, Block* block)
    : Constant(name, dataType, ExprTerm::NewConstant(block, dataType, value), block) {}

// A copy never points into another constant's expression: that constant may go first
// (a -U removes the compiler's constant while modules keep their copies), so the copy
// folds its own clone again.
Constant::Constant(const Constant& other)
    : Symbol(other),
      valueExpression(other.valueExpression ? other.valueExpression->Clone(true) : nullptr),
      hasValue(other.hasValue),
      typeName(CopyOrNull(other.typeName)),
      enumerationType(other.enumerationType),
      useSites(CodeRef::CopyChain(other.useSites)) {
    if (!other.evaluatedValue) return;
    if (valueExpression)
        GetValue();
    else if (other.ownsEvaluatedValue)
        StoreValue(new ExprTerm(*other.evaluatedValue), true);
    else
        StoreValue(other.evaluatedValue, false);
}

Constant::~Constant() {
    DropEvaluatedValue();
    delete valueExpression;
    std::free(typeName);
    CodeRef::DeleteChain(useSites);
}

// ---- Symbol operations ----

int32_t Constant::Kind() const { return SymConstant; }
const char* Constant::KindName() const { return "constant"; }
bool Constant::IsSystemDefined() const { return predefined; }

const char* Constant::DataTypeName() const {
    UserType* type = GetEnumType();
    return type ? type->TypeName(false) : ::DataTypeName(dataType);
}

const char* Constant::CPrefix() const { return "vc_"; }

bool Constant::EmitCDefinition(int32_t, CodeGen* gen, Code* out, uint32_t) {
    Compiler* compiler = GetCompiler();
    if (!gen || !out || predefined || !compiler ||
        !compiler->IsNameChar(static_cast<unsigned char>(Name()[0]), nullptr))
        return false;
    out->Append("#define ");
    EmitCName(gen, out, 0);
    out->Append(" ");
    if (valueExpression) {
        if (ExprTerm* term = valueExpression->GetConstValue(DtypeAny))
            term->FormatLiteral(gen, out);
        else
            valueExpression->GenerateCode(gen, dataType, out, 0);
    }
    out->Append("\n");
    return true;
}

// The constants a value names are used while the constant is: their uses follow its
// first use and its last release, so a chain is walked once, not once per use.
void Constant::MarkUsed() {
    Symbol::MarkUsed();
    if (!valueExpression || UseCount() != 1) return;
    ChainStep step;
    if (!step.Entered()) {
        RefuseChain();
        return;
    }
    valueExpression->AddRefs(false, block);
}

int32_t Constant::RefuseChain() {
    Error(MsgError, "\"%s\", constants defined by constants may form chains of at most %u",
          Name(), MaxConstantChain);
    chainCut = true;
    SetValueExpression(nullptr);
    dataType = DtypeUndefined;
    return 1;
}

void Constant::MarkUnused() {
    if (!IsReferenced()) return;
    Symbol::MarkUnused();
    if (valueExpression && !IsReferenced()) valueExpression->ReleaseRefs();
}

int32_t Constant::Check() {
    if (checking) {
        // Re-entered through the value expression: the constant names itself.
        recursionSeen = true;
        return 0;
    }
    if (checkDone) return 0;
    Symbol::Check();
    if (!block) ThrowInternal("missing module");
    int32_t errors = CheckIdentifier();
    if (dataType == DtypeEnum) {
        enumerationType = GetEnumType();
        if (!enumerationType) {
            Error(MsgError, "\"%s\" is not a known type or enumeration", typeName ? typeName : "");
            dataType = DtypeUndefined;
            errors++;
        } else {
            errors += enumerationType->Check();
        }
    }
    if (dataType == DtypeUndefined || dataType == DtypeAmbiguous) return errors;
    int32_t valueType = 0;
    ChainStep step;
    if (valueExpression && !step.Entered()) return errors + RefuseChain();
    if (valueExpression) {
        checking = true;
        errors += valueExpression->InferType(1);
        errors += valueExpression->Check(0, 1);
        valueType = errors || !GetValue() ? 0 : valueExpression->RawType();
        checking = false;
        // A constant on a cut chain has no value, and no message of its own.
        if (chainCut) {
            SetValueExpression(nullptr);
            dataType = DtypeUndefined;
            return errors;
        }
    }
    errors = JudgeValueType(valueType, errors);
    if (!errors && dataType && valueExpression) {
        ExprTerm* term = valueExpression->GetConstValue(DtypeAny);
        if (!term) {
            ReportValueError(MsgError, ConstNotConstant, nullptr);
            errors++;
        } else if (WarningBits() & WarnDataRange) {
            term->CheckStringLength(dataType);
            WarnIntegerRange();
        }
    }
    if (recursionSeen) {
        Error(MsgError, "const \"%s\" is recursively defined", Name());
        errors++;
        SetValueExpression(nullptr);
    }
    return errors;
}

// A whole number that the declared type cannot hold (Const K As Byte = 256 is 0) is
// reported as an assignment's would be. The value is folded afresh: the one kept may be
// in the declared type already.
void Constant::WarnIntegerRange() {
    std::unique_ptr<ExprTerm> value(valueExpression->GetConstValue(DtypeAny, 1));
    if (!value || !TypeHasAttr(value->TermClass(), AttrIntegral)) return;
    if (TypeHoldsInteger(dataType, value->IntegralNumber())) return;
    Error(MsgWarning, "%u|%s", WarningNumber(WarnDataRange), DataRangeText);
}

// The value's type against the declared one (never Undefined here: the check returns
// before); answers the errors so far plus the reports made here.
int32_t Constant::JudgeValueType(int32_t valueType, int32_t errors) {
    int32_t declared = dataType;
    switch (valueType) {
    case 0:
        // Nothing to judge: a constant whose value is set directly has no expression.
        if (!errors) return errors;
        ReportValueError(MsgError, ConstNotConstant, nullptr);
        return errors + 1;
    case DtypeBool:
    case DtypeStr:
        if (declared == valueType) return errors;
        break;
    case DtypeByte:
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong:
    case DtypeBit:
    case DtypeNibble:
    case DtypeIntegral:
        if (TypeHasAttr(declared, AttrIntegral)) return errors;
        break;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal:
        if (IsRealType(declared)) return errors;
        break;
    case DtypeEnumMbr:
        if (declared == DtypeEnum && enumerationType) {
            if (HoldsMember(enumerationType, valueExpression->GetSymbol())) return errors;
            // Both sides by the enumeration's name: "Colour, value:Shape".
            OwnedStr detail(
                StrCat3(typeName ? typeName : "", ", value:", valueExpression->TypeName(0)));
            ReportValueError(MsgInternal, ConstEnumMismatch, detail.get());
            return errors + 1;
        }
        break;
    case DtypeUndefined: return errors;
    default: ReportValueError(MsgInternal, ConstUnknownType, nullptr); return errors + 1;
    }
    ReportValueError(MsgError, ConstTypeMismatch, nullptr);
    return errors + 1;
}

void Constant::WriteListing(FILE* file) {
    Symbol::WriteListing(file);
    std::fputs(" = ", file);
    if (!valueExpression) {
        std::fputs("<no val>", file);
        return;
    }
    valueExpression->Print(file, 0);
    std::fputs(" = ", file);
    if (ExprTerm* term = valueExpression->GetConstValue(DtypeAny))
        term->Print(file, 0);
    else
        std::fputs("<non-constant expression>\n", file);
}

char* Constant::QualifiedName(char* text) {
    text = Symbol::QualifiedName(text);
    ExprTerm* term = valueExpression ? valueExpression->GetConstValue(DtypeAny)
                     : HasValue()    ? GetValue()
                                     : nullptr;
    if (!term) {
        char* result = StrCat3(text, " = <no val>", "");
        std::free(text);
        return result;
    }
    char* result = StrCat3(text, " = ", "");
    std::free(text);
    return term->ToString(result, 0);
}

void Constant::EmitValue(CodeGen* gen, Code* out, int32_t wanted) {
    if (!gen || !out) return;
    ExprTerm* term = GetValue();
    if (term && term->TermClass() != TermNone)
        term->GenerateCode(gen, wanted, out, 0);
    else if (valueExpression)
        valueExpression->GenerateCode(gen, wanted, out, 0);
    else if (gen->IsC())
        out->Append("0");
    else
        out->EmitByte(0);
}

void Constant::AttachNote(Symbol* user, uint32_t offset) {
    if (!valueExpression) return;
    valueExpression->AttachNote(this, 0);
    useSites = CodeRef::NewSymbol(user, offset, useSites);
}

void Constant::AddSize(Symbol*, uint32_t) {
    FoldedValue();
    ResolveRefList(useSites, this);
}

// ---- Values ----

void Constant::MakeTerm(uint32_t n) { SetValue(ExprTerm::NewUnsignedLong(block, n), true); }

void Constant::SetValue(ExprTerm* term, bool owned) {
    StoreValue(term, owned);
    hasValue = true;
}

void Constant::StoreValue(ExprTerm* term, bool owned) {
    DropEvaluatedValue();
    evaluatedValue = term;
    if (term) term->SetType(dataType);
    ownsEvaluatedValue = owned;
}

// The value takes the constant's type: the expression's cached fold is kept as it is, but
// a literal that is its own value must not change, so the constant keeps a copy of it.
void Constant::StoreFold(ExprTerm* term) {
    if (static_cast<Expression*>(term) == valueExpression)
        StoreValue(new ExprTerm(*term), true);
    else
        StoreValue(term, false);
}

// Frees an owned value; a value of the expression's fold cache is only forgotten.
void Constant::DropEvaluatedValue() {
    if (ownsEvaluatedValue) delete evaluatedValue;
    evaluatedValue = nullptr;
    ownsEvaluatedValue = false;
}

ExprTerm* Constant::GetValue() {
    if (evaluatedValue) return evaluatedValue;
    ExprTerm* term = valueExpression ? valueExpression->GetConstValue(DtypeAny) : nullptr;
    if (term)
        StoreFold(term);
    else
        StoreValue(new ExprTerm(block), true);
    return evaluatedValue;
}

// Folds the expression afresh. The cached value may be the expression's old fold, so it
// is replaced by the new one (or made again on the next GetValue when none results).
ExprTerm* Constant::FoldedValue() {
    if (!valueExpression) return evaluatedValue;
    DropEvaluatedValue();
    valueExpression->DropConstCache();
    ExprTerm* term = valueExpression->GetConstValue(DtypeAny);
    if (term) StoreFold(term);
    return evaluatedValue;
}

void Constant::SetZeroValue() {
    if (dataType < DtypeByte || dataType > DtypeStr) return;
    ExprTerm* zero = dataType == DtypeStr ? ExprTerm::NewString(block, "", true)
                                          : ExprTerm::NewConstant(block, dataType, 0);
    StoreValue(zero, true);
}

bool Constant::PushValue(ValueStack* stack) {
    if (!stack || !HasValue()) return false;
    ExprTerm* term = GetValue();
    if (!term) return false;
    stack->PushCopy(term, false);
    return true;
}

bool Constant::HasValue() { return hasValue && evaluatedValue; }

void Constant::ReportValueError(int32_t severity, int32_t code, const char* detail) {
    switch (code) {
    case ConstNotConstant: Error(severity, "constant value must be a constant expression"); return;
    case ConstTypeMismatch: Error(severity, "constant type/value type mismatch"); return;
    case ConstEnumMismatch:
        Error(severity, "constant type/value mismatch, constant:%s", detail ? detail : "");
        return;
    case ConstUnknownType: Error(severity, "unknown constant value type"); return;
    default: Error(MsgInternal, "unknown constant value error");
    }
}

void Constant::SetTypeName(const char* text) {
    std::free(typeName);
    typeName = CopyOrNull(text);
    enumerationType = nullptr;
}

void Constant::SetEnumType(UserType* type) {
    std::free(typeName);
    typeName = nullptr;
    enumerationType = nullptr;
    if (!type || type->Kind() != SymEnum) return;
    enumerationType = type;
    typeName = StrDupN(type->Name());
}

UserType* Constant::GetEnumType() const {
    if (enumerationType || !typeName || !block) return enumerationType;
    return dynamic_cast<UserType*>(block->FindSymbol(typeName, nullptr, 0, 4));
}

void Constant::EmitValueText(CodeGen* gen, Code* out, int32_t type) {
    if (gen && out && valueExpression)
        valueExpression->GenerateCode(gen, type ? type : dataType, out, 0);
}

// The value made from the old expression goes with it.
void Constant::SetValueExpression(Expression* value) {
    DropEvaluatedValue();
    delete valueExpression;
    valueExpression = value;
}

// ---- String constants ----

StringConstant::StringConstant(const char* key, Block* block)
    : Constant(key, DtypeStr, block), length(static_cast<int32_t>(std::strlen(Name()))) {}

StringConstant::~StringConstant() { std::free(text); }

int32_t StringConstant::Kind() const { return SymStringConstant; }

void StringConstant::EmitValue(CodeGen* gen, Code* out, int32_t wanted) {
    if (!gen || !out) return;
    if (gen->IsC()) {
        if (wanted == DtypeRef)
            out->Printf("VD_STRTBL_ADDR(%u)", tableOffset + 1);
        else
            out->Printf("VD_STRTBL(%u)", tableOffset);
        return;
    }
    if (owner && length > 2) {
        EmitSharedVmLiteral(out);
        return;
    }
    // The reference lets the procedure's code bind this literal to its place there.
    out->AddSymbolRef(this, out->Size() + 1, false);
    EmitVmStringLiteral(text ? text : Name(), out, text ? length : -1);
}

// The one copy in the owner's code serves every later use: PSHA_S names its length
// byte. Until the owner is placed its address is added when the references are applied.
void StringConstant::EmitSharedVmLiteral(Code* out) {
    uint32_t address = static_cast<uint32_t>(ownerOffset);
    if (owner->AddressKnown())
        address += owner->Address();
    else
        out->AddSymbolRef(owner, out->Size() + 1, false);
    out->EmitOpWord(PSHA_S, address);
    // A use from elsewhere keeps the owner in the image even when its own callers go.
    if (out != owner->CodeBuffer())
        owner->SetKept(true);
}

void StringConstant::SetText(const char* bytes, int32_t n) {
    if (n < 0) n = bytes ? static_cast<int32_t>(std::strlen(bytes)) : 0;
    std::free(text);
    text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (n) std::memcpy(text, bytes, static_cast<size_t>(n));
    text[n] = '\0';
    length = n;
}

void StringConstant::SetTableEntry(Procedure* procedure, int32_t offset) {
    if (!procedure || owner) return;
    owner = procedure;
    ownerOffset = offset;
}

// ---- Pin aliases ----

PinAlias::PinAlias(const char* name, Expression* pinCode, Block* block)
    : Constant(name, DtypeUInt, pinCode, block) {}

int32_t PinAlias::Kind() const { return SymPinAlias; }

// The pin code is the front end's: no value checks.
int32_t PinAlias::Check() { return Symbol::Check(); }

void PinAlias::WriteListing(FILE* file) {
    std::fputs("pin ", file);
    Constant::WriteListing(file);
}

// ---- C types ----

CType::CType(const char* name) : Symbol(name, 0, 0), text(new Code(CodeTypeC)) {}

CType::~CType() { delete text; }

bool CType::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t) {
    if (!gen || !out || text->Size() == 0) return false;
    text->CopyIndented(static_cast<uint32_t>(level), out, false);
    return true;
}

void CType::AddText(const char* line) {
    if (line && *line) text->Append(line);
}

// ---- Free helpers ----

void EmitVmStringLiteral(const char* text, Code* out, int32_t length) {
    if (!text) length = 0;
    if (length < 0) length = static_cast<int32_t>(std::strlen(text));
    if (length > MaxVmLiteral) length = MaxVmLiteral;
    out->EmitOpByte(PSHI_S, static_cast<uint32_t>(length));
    if (length) out->AppendBytes(text, static_cast<uint32_t>(length));
}

int32_t ConstBoundValue(BoundCell* bound, int32_t fallback) {
    if (!bound) return fallback;
    if (!bound->isExpression) return bound->number;
    ExprTerm* term = bound->expression ? bound->expression->GetConstValue(DtypeAny) : nullptr;
    if (!term || !TypeHasAttr(term->DataType(), AttrIntegral)) return fallback;
    int32_t number = static_cast<int16_t>(term->Word() & 0xFFFF);
    delete bound->expression;
    bound->isExpression = 0;
    bound->number = number;
    return number;
}

void FixedStrTypeName(char* buffer, int32_t size, int32_t stringKind, uint32_t elementSize) {
    if (!buffer || size <= 0) return;
    buffer[0] = '\0';
    if (stringKind == DtypeStrFixed || stringKind == DtypeStrBounded)
        std::snprintf(buffer, static_cast<size_t>(size), "vdString%u_t", elementSize - 2);
}
