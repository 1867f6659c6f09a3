#include "compiler/tree/binary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {
bool IsComparisonOp(int32_t op) { return op >= OpEq && op <= OpGt; }
bool IsLogicOp(int32_t op) { return op == OpAnd || op == OpOr || op == OpXor; }
// Operators whose operands may change places.
bool Commutes(int32_t op) { return op == OpEq || op == OpNe || IsLogicOp(op) || op == OpAdd || op == OpMul; }
bool IsUserValue(int32_t type) { return type == DtypeStruct || type == DtypeClass; }
bool IsIntegral(int32_t type) { return TypeHasAttr(type, AttrIntegral); }
bool IsReal(int32_t type) { return TypeHasAttr(type, AttrReal); }
bool IsNumeric(int32_t type) { return IsIntegral(type) || IsReal(type); }
bool IsUnsigned(int32_t type) { return IsIntegral(type) && TypeHasAttr(type, AttrUnsigned); }
bool IsSigned(int32_t type) { return type == DtypeInt || type == DtypeLong; }
bool IsVm(const Code* code) { return code->codeType == CodeTypeVm; }

// The opposite comparison: = and <>, >= and <, <= and >.
int32_t Opposite(int32_t op) {
    static const int32_t opposite[] = {0, OpNe, OpEq, OpLt, OpGt, OpGe, OpLe};
    return opposite[op];
}

// The comparison that holds with the operands crossed.
int32_t Crossed(int32_t op) {
    static const int32_t crossed[] = {0, OpEq, OpNe, OpLe, OpGe, OpGt, OpLt};
    return crossed[op];
}

// Constant tests of the identity rules.
enum Identity : int32_t { IdAllOnes = 8, IdEmptyString = 11, IdZero = 12, IdOne = 14, IdMinusOne = 30 };

// The largest value of an integral type.
uint32_t MaxOf(int32_t type) {
    switch (type) {
    case DtypeByte: return 0xFF;
    case DtypeInt: return 0x7FFF;
    case DtypeLong: return 0x7FFFFFFF;
    case DtypeUInt: return 0xFFFF;
    case DtypeULong: return 0xFFFFFFFF;
    case DtypeBit: return 1;
    case DtypeNibble: return 15;
    default: return 0;
    }
}
}  // namespace

ExprBinary::ExprBinary(int32_t op, Expression* left, Expression* right, Block* block,
                       int32_t type)
    : Expression(block, type), op(op), left(left), right(right) {
    if (!left || !right) {
        // A half-built node keeps nothing: the one operand given goes with it.
        delete left;
        delete right;
        this->op = 0;
        this->left = this->right = nullptr;
        return;
    }
    if (left->DataType() != DtypeNull && right->DataType() != DtypeNull) CheckOperands(false);
}

ExprBinary::ExprBinary(const ExprBinary& other)
    : Expression(other), op(other.op), left(other.left ? other.left->Clone(true) : nullptr),
      right(other.right ? other.right->Clone(true) : nullptr) {}

ExprBinary::~ExprBinary() {
    delete left;
    delete right;
}

Expression* ExprBinary::TakeLeft() {
    Expression* taken = left;
    left = nullptr;
    return taken;
}

Expression* ExprBinary::TakeRight() {
    Expression* taken = right;
    right = nullptr;
    return taken;
}

int32_t ExprBinary::Kind() const { return ExprKindBinary; }

Expression* ExprBinary::Clone(bool keepRefs) const {
    ExprBinary* copy = new ExprBinary(*this);
    if (!keepRefs) copy->DropRefRecord();
    return copy;
}

// An untyped integer takes the other operand's type in comparisons; elsewhere the wanted
// integral type, else the other operand's integral type, else UnsignedLong.
void ExprBinary::OperandTypes(int32_t wanted, int32_t& leftType, int32_t& rightType) const {
    leftType = left ? left->RawType() : DtypeNull;
    rightType = right ? right->RawType() : DtypeNull;
    if (leftType == DtypeReal) leftType = DtypeSng;
    if (rightType == DtypeReal) rightType = DtypeSng;
    bool leftUntyped = leftType == DtypeIntegral, rightUntyped = rightType == DtypeIntegral;
    if (IsComparisonOp(op)) {
        if (leftUntyped && rightUntyped)
            leftType = rightType = DtypeULong;
        else if (leftUntyped)
            leftType = rightType;
        else if (rightUntyped)
            rightType = leftType;
        return;
    }
    auto settle = [wanted](int32_t other) {
        if (wanted != DtypeAny && IsIntegral(wanted)) return wanted;
        return IsIntegral(other) && other != DtypeIntegral ? other : int32_t{DtypeULong};
    };
    if (leftUntyped) leftType = settle(rightType);
    if (rightUntyped) rightType = settle(leftType);
}

int32_t ExprBinary::GetType(int32_t wanted, bool fixOperands) {
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    if (fixOperands && left && right) {
        if (left->RawType() != leftType) left->SetType(leftType);
        if (right->RawType() != rightType) right->SetType(rightType);
    }
    if (IsComparisonOp(op)) return DtypeBool;
    if (op == OpPow) return leftType;
    return WordMode() ? int32_t{DtypeUInt} : rightType;
}

void ExprBinary::DropConstCache() {
    Expression::DropConstCache();
    foldedFlag = false;
    if (left) left->DropConstCache();
    if (right) right->DropConstCache();
}

int32_t ExprBinary::Operator() const { return op; }

bool ExprBinary::Invert() {
    if (IsComparisonOp(op)) {
        op = Opposite(op);
    } else if (op == OpSub || op == OpIntDiv || op == OpDiv) {
        std::swap(left, right);
    } else {
        return false;
    }
    DropConstCache();
    return true;
}

bool ExprBinary::SameAs(Expression* other) {
    if (!other || other->Kind() != ExprKindBinary || !left || !right) return false;
    auto* node = static_cast<ExprBinary*>(other);
    if (!node->left || !node->right) return false;
    if (node->op == op && left->SameAs(node->left) && right->SameAs(node->right)) return true;
    bool crossedMatch = IsComparisonOp(op) ? node->op == Crossed(op) : node->op == op && Commutes(op);
    return crossedMatch && left->SameAs(node->right) && right->SameAs(node->left);
}

bool ExprBinary::HasCall() const { return (left && left->HasCall()) || (right && right->HasCall()); }

bool ExprBinary::IsIncrementOf(Symbol* variable) {
    if (op == OpAdd)
        return (NamesVariable(left, variable) && right->IsUnitConst(false)) ||
               (NamesVariable(right, variable) && left->IsUnitConst(false));
    return op == OpSub && NamesVariable(left, variable) && right->IsUnitConst(true);
}

bool ExprBinary::IsDecrementOf(Symbol* variable) {
    if (op == OpSub) return NamesVariable(left, variable) && right->IsUnitConst(false);
    return op == OpAdd && ((NamesVariable(left, variable) && right->IsUnitConst(true)) ||
                           (NamesVariable(right, variable) && left->IsUnitConst(true)));
}

bool ExprBinary::UsesSymbol(Symbol* symbol) {
    return (left && left->UsesSymbol(symbol)) || (right && right->UsesSymbol(symbol));
}

bool ExprBinary::HasTermClass(int32_t termClass) {
    return (left && left->HasTermClass(termClass)) || (right && right->HasTermClass(termClass));
}

// Logical operators and comparisons of Booleans hand the use on to their operands; other
// comparisons produce the Boolean value themselves.
void ExprBinary::SetBoolValue(bool flag) {
    bool passes = IsLogicOp(op) || ((op == OpEq || op == OpNe) && left && left->DataType() == DtypeBool);
    if (passes) {
        left->SetBoolValue(flag);
        right->SetBoolValue(flag);
    } else if (IsComparisonOp(op)) {
        Expression::SetBoolValue(flag);
    }
}

// ---- Passes that reach both operands ----

template <typename F>
static void ForBoth(Expression* left, Expression* right, F f) {
    if (left) f(left);
    if (right) f(right);
}

void ExprBinary::SetStatement(Statement* value) {
    Expression::SetStatement(value);
    ForBoth(left, right, [&](Expression* e) { e->SetStatement(value); });
}

void ExprBinary::SetLine(uint32_t value) {
    Expression::SetLine(value);
    ForBoth(left, right, [&](Expression* e) { e->SetLine(value); });
}

void ExprBinary::SetClass(Class* value) {
    Expression::SetClass(value);
    ForBoth(left, right, [&](Expression* e) { e->SetClass(value); });
}

void ExprBinary::SetObjectContext(Expression* value) {
    Expression::SetObjectContext(value);
    ForBoth(left, right, [&](Expression* e) { e->SetObjectContext(value); });
}

Procedure* ExprBinary::SetContext(Block* value, Procedure* proc) {
    proc = Expression::SetContext(value, proc);
    ForBoth(left, right, [&](Expression* e) { e->SetContext(value, proc); });
    return proc;
}

void ExprBinary::AddRefs(bool flag, Block* from) {
    ForBoth(left, right, [&](Expression* e) { e->AddRefs(flag, from); });
}

void ExprBinary::ReleaseRefs() {
    if (referencesReleased) return;
    referencesReleased = true;
    ForBoth(left, right, [](Expression* e) { e->ReleaseRefs(); });
}

void ExprBinary::DropRefRecord() {
    ForBoth(left, right, [](Expression* e) { e->DropRefRecord(); });
}

void ExprBinary::CheckInitialized(int32_t mode) {
    ForBoth(left, right, [&](Expression* e) { e->CheckInitialized(mode); });
}

int32_t ExprBinary::MarkUsage(int32_t mode) {
    int32_t count = 0;
    ForBoth(left, right, [&](Expression* e) { count += e->MarkUsage(mode); });
    return count;
}

bool ExprBinary::IsStringValue() { return dataType == DtypeStr; }

bool ExprBinary::QueryCapability(int32_t query, int32_t flag) {
    return query == 0 && left && right && left->QueryCapability(query, flag) &&
           right->QueryCapability(query, flag);
}

int32_t ExprBinary::TempDepth(int32_t mode) {
    int32_t depth = 0;
    ForBoth(left, right, [&](Expression* e) { depth = std::max(depth, e->TempDepth(mode)); });
    return depth;
}

bool ExprBinary::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    int32_t leftType, rightType;
    OperandTypes(type, leftType, rightType);
    bool result = true;
    if (left) result = left->MarkVarAccess(pass, leftType, flag, from) && result;
    if (right) result = right->MarkVarAccess(pass, rightType, flag, from) && result;
    return result;
}

void ExprBinary::NoteCallIn(Procedure* proc) {
    ForBoth(left, right, [&](Expression* e) { e->NoteCallIn(proc); });
}

void ExprBinary::WriteExternDecls(int32_t mode, CodeGen* gen, Code* code) {
    ForBoth(left, right, [&](Expression* e) { e->WriteExternDecls(mode, gen, code); });
}

// ---- Types ----

namespace {
// The text of a type for messages.
const char* NameOf(Expression* e) { return e->TypeName(0); }

// Symbol kinds whose structures can be compared: RAM variables, program-memory and
// persistent data.
bool ComparableKind(Symbol* symbol) {
    return symbol && (symbol->Kind() == SymVariable || symbol->Kind() == SymProgMem ||
                      symbol->Kind() == SymPersistent);
}
}  // namespace

// The check of a structure or class comparison ("=", "<>"); answers the errors.
static int32_t CheckUserComparison(ExprBinary* node, int32_t type, bool report) {
    const char* name = OperatorName(node->Operator());
    Expression* left = node->Left();
    Expression* right = node->Right();
    if (left->Kind() != ExprKindTerm || right->Kind() != ExprKindTerm) {
        if (report)
            ReportExprError(node, MsgError, "operator %s type mismatch; left:%s, right:%s", name,
                            NameOf(left), NameOf(right));
        return 1;
    }
    Symbol* mine = left->GetSymbol();
    Symbol* theirs = right->GetSymbol();
    if (ComparableKind(mine) && ComparableKind(theirs) && !left->SameVariable(type, right)) {
        Symbol* leftType = left->UserType();
        Symbol* rightType = right->UserType();
        if (report)
            ReportExprError(node, MsgError, "operator %s type mismatch; left: %s, right: %s", name,
                            leftType ? leftType->Name() : NameOf(left),
                            rightType ? rightType->Name() : NameOf(right));
        return 1;
    }
    if (!ComparableKind(mine) || !ComparableKind(theirs)) {
        if (report)
            ReportExprError(node, MsgError, "this %s comparison is not supported",
                            type == DtypeStruct ? "structure" : "object");
        return 1;
    }
    return 0;
}

int32_t ExprBinary::CheckOperands(bool report) {
    if (!left || !right) return 0;
    if (WordMode()) {
        dataType = DtypeUInt;
        return 0;
    }
    int32_t leftType = left->DataType(), rightType = right->DataType();
    int32_t type = TypeResult(leftType, rightType, false);
    const char* name = OperatorName(op);
    const char* leftName = NameOf(left);
    const char* rightName = NameOf(right);
    auto fail = [&](const char* format, auto... args) {
        dataType = DtypeNull;
        if (report) ReportExprError(this, MsgError, format, args...);
        return 1;
    };
    if (IsUserValue(leftType) && leftType == rightType && op != OpEq && op != OpNe)
        return fail("operator %s cannot be used with structures", name);
    if (leftType == DtypeNull && rightType == DtypeNull) return 0;
    if (op == OpAdd && type == DtypeStr) op = OpConcat;
    // An untyped constant compared with a typed value takes the value's type.
    auto settleConstants = [&]() {
        if (leftType == DtypeIntegral || leftType == DtypeReal) left->SetType(rightType);
        if (rightType == DtypeIntegral || rightType == DtypeReal) right->SetType(leftType);
    };
    bool basicxLimit = LanguageMode() == LangBasicX && !(GetOptionFlags() & OptExtendedArithmetic) &&
                       leftType == DtypeULong && rightType == DtypeULong;
    bool unsignedLogic = GetOptionFlags() & OptUnsignedLogic;
    switch (op) {
    case OpEq:
    case OpNe:
        if (type == DtypeEnum) {
            if (!left->SameVariable(DtypeEnum, right))
                return fail("operator %s type mismatch; left:%s, right:%s", name, leftName, rightName);
            left->SetType(DtypeEnum);
            right->SetType(DtypeEnum);
        } else if (IsUserValue(type)) {
            int32_t errors = CheckUserComparison(this, type, report);
            if (errors) dataType = DtypeNull;
            if (errors) return errors;
        } else if (type == DtypeNull) {
            return fail("operator %s type mismatch; left: %s, right: %s", name, leftName, rightName);
        } else {
            settleConstants();
        }
        dataType = DtypeBool;
        return 0;
    case OpGe:
    case OpLe:
    case OpLt:
    case OpGt:
        if (type == DtypeNull || type == DtypeBool)
            return fail("operator %s requires non-Boolean operands of the same type; left: %s, right: %s",
                        name, leftName, rightName);
        if (type == DtypeEnum) {
            left->SetType(DtypeEnum);
            right->SetType(DtypeEnum);
        } else {
            settleConstants();
        }
        dataType = DtypeBool;
        return 0;
    case OpAnd:
    case OpOr:
    case OpXor: {
        bool accepted = type == DtypeBool || type == DtypeUndefined ||
                        (unsignedLogic ? IsUnsigned(type) : IsIntegral(type));
        if (!accepted)
            return fail("operator %s requires %s or boolean operands", name,
                        unsignedLogic ? "unsigned" : "integral");
        dataType = type;
        return 0;
    }
    case OpConcat: {
        auto text = [](int32_t t) { return t == DtypeStr || t == DtypeUndefined || t == DtypeNull; };
        if (!text(leftType) || !text(rightType)) return fail("operator %s requires two string operands", name);
        dataType = DtypeStr;
        return 0;
    }
    case OpMul:
    case OpMod:
        if (basicxLimit) return fail("operator %s is invalid for UnsignedLong operands", name);
        [[fallthrough]];
    case OpAdd:
    case OpSub:
        // Strings have no arithmetic: only "+" of them, a concatenation, passes.
        if (!IsNumeric(type) && type != DtypeUndefined && !(type == DtypeStr && op == OpConcat))
            return fail("operator %s type conflict;  left: %s, right: %s", name, leftName, rightName);
        dataType = type;
        return 0;
    case OpIntDiv:
        if (basicxLimit) return fail("operator %s is invalid for UnsignedLong operands", name);
        if (!IsIntegral(type) && type != DtypeUndefined) {
            if (IsIntegral(leftType) && IsIntegral(rightType))
                return fail("operator %s type conflict;  left: %s, right: %s", name, leftName, rightName);
            return fail("operator %s requires two integral operands of the same type", name);
        }
        dataType = type;
        return 0;
    case OpDiv:
        if (!IsReal(type) && type != DtypeUndefined) return fail("operator %s requires two Single operands", name);
        dataType = DtypeSng;
        return 0;
    case OpPow: {
        auto open = [](int32_t t) { return t == DtypeUndefined || t == DtypeNull; };
        if (LanguageMode() == LangVandrel) {
            if (!IsNumeric(leftType) && !open(leftType))
                return fail("operator %s requires the left operand to be either integral or Single", name);
            dataType = leftType;
            return 0;
        }
        if (!IsReal(leftType) && !open(leftType))
            return fail("operator %s requires the left operand to be Single", name);
        if (!IsNumeric(rightType) && !open(rightType))
            return fail("%s requires the right operand to be numeric", name);
        dataType = DtypeSng;
        return 0;
    }
    default:
        dataType = DtypeNull;
        if (report) ReportExprError(this, MsgInternal, "typecheck failed, binary operator \"%s\"", name);
        return 1;
    }
}

int32_t ExprBinary::InferType(int32_t mode) {
    if (!left || !right) return 0;
    int32_t errors = left->InferType(mode) + right->InferType(mode);
    int32_t leftType = left->DataType(), rightType = right->DataType();
    dataType = DtypeUndefined;
    bool open = leftType == DtypeNull || leftType == DtypeUndefined || rightType == DtypeNull ||
                rightType == DtypeUndefined;
    if ((IsUserValue(leftType) && leftType == rightType && op != OpEq && op != OpNe) || open)
        return errors;
    int32_t type = TypeResult(leftType, rightType, true);
    bool numeric = IsNumeric(type) || type == DtypeUndefined;
    switch (op) {
    case OpEq:
    case OpNe:
    case OpGe:
    case OpLe:
    case OpLt:
    case OpGt: dataType = DtypeBool; break;
    case OpAnd:
    case OpOr:
    case OpXor:
        if (type == DtypeBool || IsIntegral(type) || type == DtypeUndefined) dataType = type;
        break;
    case OpAdd:
        if (numeric || type == DtypeStr) dataType = type;
        break;
    case OpSub:
    case OpMul:
    case OpMod:
        if (numeric) dataType = type;
        break;
    case OpConcat:
        if (leftType == DtypeStr && rightType == DtypeStr) dataType = DtypeStr;
        break;
    case OpIntDiv:
        if (IsIntegral(type) || type == DtypeUndefined) dataType = type;
        break;
    case OpDiv: dataType = IsReal(type) ? int32_t{DtypeSng} : type; break;
    case OpPow:
        if (IsNumeric(leftType) && IsNumeric(rightType)) dataType = leftType;
        break;
    default: break;
    }
    return errors;
}

int32_t ExprBinary::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    int32_t errors = Expression::Check(mode, flags);
    ForBoth(left, right, [&](Expression* e) { errors += e->Check(0, flags); });
    errors += CheckOperands(true);
    if (mode == 2 && errors == 0) {
        ReportExprError(this, MsgError, "cannot take the address of an expression");
        errors = 1;
    }
    return errors;
}

// ---- Constant values ----

namespace {
bool IsUntyped(int32_t c) { return c == TermIntegral || c == TermReal; }

// Signedness of a constant for comparisons: an untyped integer counts as both unless
// its sign mark makes it negative.
bool CountsUnsigned(const ExprTerm* v) {
    return IsUnsigned(v->TermClass()) && !(v->TermClass() == TermIntegral && v->NegativeMark());
}
bool CountsSigned(const ExprTerm* v) { return IsSigned(v->TermClass()) || v->TermClass() == TermIntegral; }

// The comparison of two strings byte by byte, the shorter lesser when one begins the other.
int32_t CompareText(const ExprTerm* a, const ExprTerm* b) {
    int32_t common = std::min(a->TextLength(), b->TextLength());
    int32_t order = common ? std::memcmp(a->Text(), b->Text(), static_cast<size_t>(common)) : 0;
    if (order) return order;
    return a->TextLength() - b->TextLength();
}

bool Holds(int32_t op, int32_t order) {
    switch (op) {
    case OpEq: return order == 0;
    case OpNe: return order != 0;
    case OpGe: return order >= 0;
    case OpLe: return order <= 0;
    case OpLt: return order < 0;
    default: return order > 0;
    }
}

template <typename T>
int32_t Order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

ExprTerm* Compare(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    int32_t p = l->TermClass(), q = r->TermClass();
    int32_t order;
    if (IsRealValue(p) && IsRealValue(q)) {
        order = Order(l->Real(), r->Real());
    } else if (p == TermString && q == TermString) {
        order = CompareText(l, r);
    } else if (p == TermBoolean && q == TermBoolean && (op == OpEq || op == OpNe)) {
        order = (l->Word() != 0) != (r->Word() != 0);
    } else if (IsIntegralValue(p) && IsIntegralValue(q) && (op == OpEq || op == OpNe)) {
        order = l->Word() != r->Word();
    } else if (IsIntegralValue(p) && IsIntegralValue(q) && CountsUnsigned(l) && CountsUnsigned(r)) {
        order = Order(l->Word(), r->Word());
    } else if (IsIntegralValue(p) && IsIntegralValue(q) && CountsSigned(l) && CountsSigned(r)) {
        order = Order(static_cast<int32_t>(l->Word()), static_cast<int32_t>(r->Word()));
    } else {
        return nullptr;
    }
    return ExprTerm::NewBoolean(block, Holds(op, order));
}

ExprTerm* Concatenate(const ExprTerm* l, const ExprTerm* r, Block* block) {
    int32_t a = l->TextLength(), b = std::min<int32_t>(r->TextLength(), 255 - std::min<int32_t>(a, 255));
    a = std::min<int32_t>(a, 255);
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(a + b) + 1));
    std::memcpy(text, l->Text(), static_cast<size_t>(a));
    std::memcpy(text + a, r->Text(), static_cast<size_t>(b));
    text[a + b] = 0;
    ExprTerm* result = ExprTerm::NewStringN(block, text, a + b);
    std::free(text);
    return result;
}

// A constant as the double a power takes: signed when its type is, or when an
// UnsignedLong or untyped integer carries the sign mark.
double PowerOperand(const ExprTerm* v, bool exponent) {
    int32_t c = v->TermClass();
    if (IsRealValue(c)) return v->Real();
    bool marked = (c == TermULong || c == TermIntegral) && v->NegativeMark() && (exponent || c == TermIntegral);
    if (IsSigned(c) || marked) return static_cast<int32_t>(v->Word());
    return v->Word();
}

// An integral division or remainder; null for a zero divisor.
ExprTerm* Divide(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    uint32_t divisor = r->Word();
    if (divisor == 0) return nullptr;
    uint32_t word;
    if (IsSigned(l->TermClass())) {
        int64_t a = static_cast<int32_t>(l->Word()), b = static_cast<int32_t>(divisor);
        word = static_cast<uint32_t>(op == OpMod ? a % b : a / b);
    } else {
        word = op == OpMod ? l->Word() % divisor : l->Word() / divisor;
    }
    return NewIntegralTerm(block, l->TermClass(), word);
}

ExprTerm* Arithmetic(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    int32_t p = l->TermClass(), q = r->TermClass();
    bool integral = IsIntegralValue(p) && IsIntegralValue(q);
    bool real = IsRealValue(p) && IsRealValue(q);
    uint32_t a = l->Word(), b = r->Word();
    double x = l->Real(), y = r->Real();
    switch (op) {
    case OpAdd:
        if (integral) return NewIntegralTerm(block, p, a + b);
        return real ? ExprTerm::NewConstant(block, p, x + y) : nullptr;
    case OpSub:
        if (integral) return NewIntegralTerm(block, p, a - b);
        return real ? ExprTerm::NewConstant(block, p, x - y) : nullptr;
    case OpMul:
        if (integral) return NewIntegralTerm(block, p, a * b);
        return real ? ExprTerm::NewConstant(block, p, x * y) : nullptr;
    case OpIntDiv: return integral ? Divide(op, l, r, block) : nullptr;
    case OpDiv: return real ? ExprTerm::NewConstant(block, p, x / y) : nullptr;
    case OpMod:
        if (integral) return Divide(op, l, r, block);
        return real ? ExprTerm::NewConstant(block, p, std::fmod(x, y)) : nullptr;
    default: return nullptr;
    }
}

ExprTerm* Power(const ExprTerm* l, const ExprTerm* r, Block* block) {
    int32_t p = l->TermClass();
    bool numeric = (IsIntegralValue(p) || IsRealValue(p)) &&
                   (IsIntegralValue(r->TermClass()) || IsRealValue(r->TermClass()));
    if (!numeric) return nullptr;
    double value = std::pow(PowerOperand(l, false), PowerOperand(r, true));
    if (IsRealValue(p)) return ExprTerm::NewConstant(block, p, value);
    bool fits = value > -4.3e9 && value < 4.3e9;
    return NewIntegralTerm(block, p, fits ? static_cast<uint32_t>(static_cast<int64_t>(value)) : 0);
}

ExprTerm* Logic(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    int32_t p = l->TermClass(), q = r->TermClass();
    uint32_t a = l->Word(), b = r->Word();
    if (p == TermBoolean && q == TermBoolean) {
        a = a != 0;
        b = b != 0;
    } else if (!IsIntegralValue(p) || !IsIntegralValue(q)) {
        return nullptr;
    }
    uint32_t word = op == OpAnd ? a & b : op == OpOr ? a | b : a ^ b;
    return p == TermBoolean ? ExprTerm::NewBoolean(block, word != 0) : NewIntegralTerm(block, p, word);
}
}  // namespace

ExprTerm* ApplyBinary(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    if (IsComparisonOp(op)) return Compare(op, l, r, block);
    if (IsLogicOp(op)) return Logic(op, l, r, block);
    if (op == OpConcat)
        return l->TermClass() == TermString && r->TermClass() == TermString ? Concatenate(l, r, block) : nullptr;
    if (op == OpPow) return Power(l, r, block);
    return Arithmetic(op, l, r, block);
}

// A folded value given the type of the node: integral and real values change class.
static ExprTerm* Retyped(ExprTerm* value, int32_t type, Block* block) {
    int32_t c = value->TermClass();
    ExprTerm* result = nullptr;
    if (IsIntegralValue(c) && IsIntegral(type) && type != c)
        result = NewIntegralTerm(block, type, value->Word());
    else if (IsRealValue(c) && IsReal(type) && type != c)
        result = ExprTerm::NewConstant(block, type, value->Real());
    if (!result) return value;
    delete value;
    return result;
}

bool ExprBinary::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    if (cachedConstant && !mode) {
        stack->PushCopy(cachedConstant, false);
        return true;
    }
    if (!left || !right) return false;
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    // Two untyped constants compare with their signs.
    if (IsComparisonOp(op) && left->RawType() == DtypeIntegral && right->RawType() == DtypeIntegral)
        leftType = rightType = DtypeIntegral;
    int32_t depth = stack->Depth();
    if (!left->Evaluate(stack, mode, leftType) || !right->Evaluate(stack, mode, rightType)) {
        stack->DropTop(stack->Depth() - depth);
        return false;
    }
    ExprTerm* r = stack->Pop();
    ExprTerm* l = stack->Pop();
    ExprTerm* result = l && r ? ApplyBinary(op, l, r, block) : nullptr;
    bool untyped = l && r && IsUntyped(l->TermClass()) && IsUntyped(r->TermClass());
    delete l;
    delete r;
    if (!result) return false;
    if (!untyped)
        result = Retyped(result, GetType(wanted, false), block);
    else if (wanted != DtypeAny && wanted != DtypeNull)
        result = Retyped(result, wanted, block);
    result->NormalizeConst();
    stack->Push(result);
    return true;
}

namespace {
// Whether a constant is at or below the smallest value of a signed type.
bool AtMinimum(Expression* e, int32_t type) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    if (!value || !IsIntegralValue(value->TermClass())) return false;
    if (type == DtypeInt) return static_cast<int32_t>(DataTypeTruncate(DtypeInt, value->Word())) <= -32768;
    return type == DtypeLong && value->Word() == 0x80000000;
}

// Whether a constant is at or above the largest value of an integral type.
bool AtMaximum(Expression* e, int32_t type) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    if (!value || !IsIntegralValue(value->TermClass()) || !MaxOf(type)) return false;
    if (IsSigned(value->TermClass()) && static_cast<int32_t>(value->Word()) < 0) return false;
    return value->Word() >= MaxOf(type);
}

bool IsNotNode(Expression* e) {
    return e->Kind() == ExprKindUnary && e->Operator() == OpNot && static_cast<ExprUnary*>(e)->Operand();
}

bool IsNotOf(Expression* e, Expression* x) {
    return IsNotNode(e) && static_cast<ExprUnary*>(e)->Operand()->SameAs(x);
}

// x with Not x, in either order.
bool Complementary(Expression* a, Expression* b) { return IsNotOf(a, b) || IsNotOf(b, a); }
}  // namespace

bool ExprBinary::Fold(int32_t wanted, int32_t mode) {
    if (foldedFlag && !mode) return true;
    if (!left || !right) return false;
    uint32_t options = GetOptionFlags();
    bool folds = (options & OptConstantFolding) && left->Fold(wanted, mode) && right->Fold(wanted, mode);
    if (!folds && (options & OptUseIdentities) && !mode) {
        int32_t leftType, rightType;
        OperandTypes(wanted, leftType, rightType);
        bool same = left->SameAs(right);
        bool zeroLeft = left->IsIdentityConst(IdZero, leftType);
        bool zeroRight = right->IsIdentityConst(IdZero, rightType);
        switch (op) {
        case OpEq:
        case OpNe:
        case OpSub: folds = same; break;
        case OpGe: folds = same || (IsUnsigned(leftType) && zeroRight); break;
        case OpLe: folds = same || (zeroLeft && IsUnsigned(rightType)); break;
        case OpLt:
            folds = same || (IsUnsigned(leftType) && zeroRight) || AtMinimum(right, leftType) ||
                    (IsIntegral(rightType) && AtMaximum(left, rightType));
            break;
        case OpGt:
            folds = same || (zeroLeft && IsUnsigned(rightType)) ||
                    (IsIntegral(leftType) && AtMaximum(right, leftType)) || AtMinimum(left, rightType);
            break;
        case OpAnd: folds = zeroLeft || zeroRight || Complementary(left, right); break;
        case OpOr:
            folds = left->IsIdentityConst(IdAllOnes, wanted) || right->IsIdentityConst(IdAllOnes, wanted) ||
                    Complementary(left, right);
            break;
        case OpXor: folds = same || Complementary(left, right); break;
        case OpMul: folds = zeroLeft || zeroRight; break;
        case OpIntDiv:
        case OpDiv: folds = zeroLeft || same; break;
        case OpMod:
            folds = zeroLeft || same || (IsIntegral(leftType) && right->IsIdentityConst(IdOne, rightType)) ||
                    left->IsIdentityConst(IdOne, leftType);
            break;
        case OpPow:
            folds = zeroLeft || left->IsIdentityConst(IdOne, leftType) || zeroRight;
            break;
        default: break;
        }
    }
    if (folds && !mode) foldedFlag = true;
    return folds;
}

// ---- Rewriting ----

namespace {
// What an identity rule gives: a constant for the node to cache, or a replacement.
struct Outcome {
    ExprTerm* constant = nullptr;
    Expression* replacement = nullptr;
    explicit operator bool() const { return constant || replacement; }
};

Outcome Constant(ExprTerm* term) { return Outcome{term, nullptr}; }
Outcome Replace(Expression* e) { return Outcome{nullptr, e}; }

ExprTerm* NewValue(Block* block, int32_t type, int32_t value) {
    if (type == DtypeBool) return ExprTerm::NewBoolean(block, value != 0);
    if (IsReal(type)) return ExprTerm::NewConstant(block, type, value);
    return NewIntegralTerm(block, IsIntegral(type) ? type : int32_t{DtypeIntegral}, static_cast<uint32_t>(value));
}
}  // namespace

// The identity rules for the node's operator; pieces of the node that a replacement
// keeps are taken out of it.
static Outcome ApplyIdentities(ExprBinary* node, Expression*& left, Expression*& right, int32_t wanted) {
    Block* block = node->GetBlock();
    int32_t op = node->Operator();
    int32_t leftType, rightType;
    node->OperandTypes(wanted, leftType, rightType);
    int32_t type = node->DataType();
    bool same = left->SameAs(right);
    auto is = [](Expression* e, int32_t kind, int32_t t) { return e->IsIdentityConst(kind, t); };
    bool zeroLeft = is(left, IdZero, leftType), zeroRight = is(right, IdZero, rightType);
    bool oneLeft = is(left, IdOne, leftType), oneRight = is(right, IdOne, rightType);
    auto take = [](Expression*& e) {
        Expression* taken = e;
        e = nullptr;
        return taken;
    };
    auto unary = [&](int32_t unaryOp, Expression* operand) {
        return static_cast<Expression*>(new ExprUnary(unaryOp, operand, block, 0));
    };
    auto inner = [](Expression* e) { return static_cast<ExprUnary*>(e)->TakeOperand(); };
    auto boolean = [&](bool flag) { return Constant(ExprTerm::NewBoolean(block, flag)); };
    auto value = [&](int32_t n) { return Constant(NewValue(block, type, n)); };
    bool unsignedLeft = IsUnsigned(leftType), unsignedRight = IsUnsigned(rightType);
    // The lowest value of an integral type: the minimum of a signed one, else zero.
    auto atLowest = [&](Expression* e, int32_t t, bool zero) {
        return IsSigned(t) ? AtMinimum(e, t) : IsIntegral(t) && zero;
    };
    switch (op) {
    case OpEq:
    case OpNe: {
        if (same) return boolean(op == OpEq);
        for (int side = 0; side < 2; side++) {
            Expression*& c = side ? left : right;
            Expression*& x = side ? right : left;
            ExprTerm* k = c->DataType() == DtypeBool ? c->GetConstValue(DtypeAny) : nullptr;
            if (k) {
                bool keeps = (op == OpEq) == (k->Word() != 0);
                return Replace(keeps ? take(x) : unary(OpNot, take(x)));
            }
            if (IsIntegral(c->DataType()) && is(c, IdZero, c->DataType()) && IsIntegral(x->DataType())) {
                Expression* test = unary(OpNonZero, take(x));
                return Replace(op == OpNe ? test : unary(OpNot, test));
            }
        }
        return {};
    }
    case OpGe:
    case OpLe: {
        // a <= b is b >= a.
        bool ge = op == OpGe;
        Expression* big = ge ? left : right;
        Expression* small = ge ? right : left;
        int32_t bigType = ge ? leftType : rightType, smallType = ge ? rightType : leftType;
        bool smallZero = ge ? zeroRight : zeroLeft;
        if (same || (IsUnsigned(bigType) && smallZero) ||
            (IsIntegral(smallType) && MaxOf(smallType) && AtMaximum(big, smallType)) ||
            atLowest(small, bigType, smallZero))
            return boolean(true);
        return {};
    }
    case OpLt:
        if (same || (unsignedLeft && zeroRight) || atLowest(right, leftType, zeroRight) ||
            (IsIntegral(rightType) && AtMaximum(left, rightType)))
            return boolean(false);
        if (zeroLeft && unsignedRight) return Replace(unary(OpNonZero, take(right)));
        return {};
    case OpGt:
        if (same || (zeroLeft && unsignedRight) || (IsIntegral(leftType) && AtMaximum(right, leftType)) ||
            (leftType == DtypeNibble && right->GetConstValue(DtypeAny) && right->GetConstValue()->Word() > 14) ||
            (leftType == DtypeBit && right->GetConstValue(DtypeAny) && right->GetConstValue()->Word() != 0) ||
            atLowest(left, rightType, zeroLeft))
            return boolean(false);
        if (unsignedLeft && zeroRight) return Replace(unary(OpNonZero, take(left)));
        return {};
    case OpAnd:
        if (is(left, IdAllOnes, leftType)) return Replace(take(right));
        if (is(right, IdAllOnes, rightType)) return Replace(take(left));
        if (same) return Replace(take(left));
        if (Complementary(left, right) || zeroLeft || zeroRight) return value(0);
        if (IsNotNode(left) && IsNotNode(right))
            return Replace(unary(OpNot, new ExprBinary(OpOr, inner(left), inner(right), block, 0)));
        return {};
    case OpOr:
    case OpXor: {
        bool isOr = op == OpOr;
        if (zeroLeft) return Replace(take(right));
        if (zeroRight) return Replace(take(left));
        if (same) return isOr ? Replace(take(left)) : value(0);
        if (Complementary(left, right)) return value(-1);
        bool notBoth = IsNotNode(left) && IsNotNode(right);
        if (notBoth && isOr)
            return Replace(unary(OpNot, new ExprBinary(OpAnd, inner(left), inner(right), block, 0)));
        if (notBoth) return Replace(new ExprBinary(OpXor, inner(left), inner(right), block, 0));
        if (isOr && (is(left, IdAllOnes, leftType) || is(right, IdAllOnes, rightType)))
            return Constant(NewValue(block, IsIntegral(wanted) ? wanted : type, -1));
        if (!isOr && is(left, IdAllOnes, leftType)) return Replace(unary(OpNot, take(right)));
        if (!isOr && is(right, IdAllOnes, rightType)) return Replace(unary(OpNot, take(left)));
        return {};
    }
    case OpConcat:
        if (is(left, IdEmptyString, DtypeStr)) return Replace(take(right));
        if (is(right, IdEmptyString, DtypeStr)) return Replace(take(left));
        return {};
    case OpAdd:
        if (zeroLeft) return Replace(take(right));
        if (IsIntegral(leftType) && oneLeft) return Replace(unary(OpIncrement, take(right)));
        if (IsIntegral(leftType) && is(left, IdAllOnes, leftType)) return Replace(unary(OpDecrement, take(right)));
        if (IsIntegral(rightType) && oneRight) return Replace(unary(OpIncrement, take(left)));
        if (IsIntegral(rightType) && is(right, IdAllOnes, rightType))
            return Replace(unary(OpDecrement, take(left)));
        [[fallthrough]];
    case OpSub: {
        if (zeroRight) return Replace(take(left));
        if (op == OpSub) {
            if (same) return value(0);
            if (zeroLeft) return Replace(unary(OpSub, take(right)));
            if (IsIntegral(rightType) && oneRight) return Replace(unary(OpDecrement, take(left)));
            if (IsIntegral(rightType) && is(right, IdAllOnes, rightType))
                return Replace(unary(OpIncrement, take(left)));
        }
        int32_t sign = right->Kind() == ExprKindUnary ? right->Operator() : 0;
        if (sign != OpAdd && sign != OpSub) return {};
        int32_t result = (sign == OpSub) == (op == OpSub) ? OpAdd : OpSub;
        return Replace(new ExprBinary(result, take(left), inner(right), block, 0));
    }
    case OpMul:
        if (zeroLeft || zeroRight) return value(0);
        if (oneLeft) return Replace(take(right));
        if (is(left, IdMinusOne, leftType)) return Replace(unary(OpSub, take(right)));
        if (is(right, IdMinusOne, rightType)) return Replace(unary(OpSub, take(left)));
        if (oneRight) return Replace(take(left));
        return {};
    case OpIntDiv:
    case OpDiv:
        if (oneRight) return Replace(take(left));
        if (zeroLeft) return value(0);
        if (oneLeft && right->Kind() == ExprKindBinary && right->Operator() == op) {
            right->Invert();
            return Replace(take(right));
        }
        if (same) return value(1);
        if (is(right, IdMinusOne, rightType)) return Replace(unary(OpSub, take(left)));
        return {};
    case OpMod:
        if (zeroLeft || (IsIntegral(leftType) && oneRight) || same) return value(0);
        if (oneLeft) return value(1);
        return {};
    case OpPow:
        if (zeroLeft) return value(0);
        if (oneLeft || zeroRight) return value(1);
        if (oneRight) return Replace(take(left));
        return {};
    default: return {};
    }
}

Expression* ExprBinary::Simplify(ExprBinary* node, int32_t wanted) {
    if (!node->left || !node->right) return node;
    // Concatenations become one sum of strings, with nested ones flattened into it.
    if (node->op == OpConcat || (node->op == OpAdd && wanted == DtypeStr)) {
        auto* sum = new ExprSum(nullptr, node->block, DtypeStr);
        sum->AddOperand(node->TakeLeft(), false);
        sum->AddOperand(node->TakeRight(), false);
        return ReplaceNode(node, sum, wanted);
    }
    uint32_t options = node->GetOptionFlags();
    if (options & OptExpressionOrder) node->Reorder(wanted);
    if ((options & OptConstantFolding) && node->GetConstValue(wanted)) {
        node->ReleaseRefs();
        return node;
    }
    int32_t leftType, rightType;
    node->OperandTypes(wanted, leftType, rightType);
    node->left = SimplifyExpr(node->left, leftType);
    node->right = SimplifyExpr(node->right, rightType);
    if (!(options & OptUseIdentities)) return node;
    Outcome outcome = ApplyIdentities(node, node->left, node->right, wanted);
    if (outcome.constant) {
        ExprTerm* constant = outcome.constant;
        constant->CopyAttributes(node);
        node->SetConstTerm(constant);
        node->ReleaseRefs();
        return node;
    }
    return outcome.replacement ? ReplaceNode(node, outcome.replacement, wanted) : node;
}

namespace {
bool IsConstant(Expression* e) { return e->Fold(DtypeAny, 0); }
bool IsTermOrUnary(Expression* e) { return e->Kind() == ExprKindTerm || e->Kind() == ExprKindUnary; }
}  // namespace

// Constants go to the left and compound operands to the right, so that constant parts
// meet and fold.
void ExprBinary::Reorder(int32_t wanted) {
    if (!left || !right) return;
    left->Reorder(wanted);
    right->Reorder(wanted);
    bool changed = false;
    if ((IsLogicOp(op) || op == OpAdd || op == OpMul) && IsConstant(right) && !IsConstant(left)) {
        std::swap(left, right);
        changed = true;
    }
    if (left->Kind() == ExprKindBinary && IsTermOrUnary(right)) {
        auto* inner = static_cast<ExprBinary*>(left);
        if (inner->op != op && !IsConstant(left) && Commutes(op)) {
            std::swap(left, right);
            changed = true;
        } else if (inner->op == op && Commutes(op) && inner->right && inner->right->Kind() == ExprKindBinary) {
            std::swap(inner->right, right);
            inner->DropConstCache();
            changed = true;
        }
    }
    if (IsConstant(left) && !IsConstant(right) && right->Kind() == ExprKindBinary && Commutes(op)) {
        auto* inner = static_cast<ExprBinary*>(right);
        if (inner->op == op && inner->left && IsConstant(inner->left)) {
            // k1 op (k2 op x) becomes (k1 op k2) op x.
            Expression* x = inner->right;
            inner->right = inner->left;
            inner->left = left;
            left = inner;
            right = x;
            inner->DropConstCache();
            changed = true;
        }
    }
    if (changed) DropConstCache();
}

// ---- Dump text ----

char* ExprBinary::ToString(char* text, uint32_t flags) {
    bool brackets = flags & DumpBrackets;
    if (brackets) text = StrAppendN(text, "[");
    text = left ? left->ToString(text, flags) : StrAppendN(text, "<null>");
    text = StrAppendN(text, brackets ? "] " : " ");
    text = StrAppendN(text, OperatorName(op));
    text = StrAppendN(text, brackets ? " [" : " ");
    text = right ? right->ToString(text, flags) : StrAppendN(text, "<null>");
    return brackets ? StrAppendN(text, "]") : text;
}

// ---- Code ----

namespace {
// Columns of the opcode table.
enum Column { ColByte, ColInt, ColLong, ColUInt, ColULong, ColReal, ColNone };

Column ColumnOf(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return ColByte;
    case DtypeInt: return ColInt;
    case DtypeLong: return ColLong;
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return ColUInt;
    case DtypeULong:
    case DtypeIntegral: return ColULong;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal: return ColReal;
    default: return ColNone;
    }
}

// The opcode of an operator for a column; 0 where the table has no entry.
uint8_t OpcodeOf(int32_t op, Column column) {
    static const uint8_t table[][6] = {
        {CMPEQ_B, CMPEQ_I, CMPEQ_L, CMPEQ_W, CMPEQ_D, CMPEQ_F},
        {CMPNE_B, CMPNE_I, CMPNE_L, CMPNE_W, CMPNE_D, CMPNE_F},
        {CMPGE_B, CMPGE_I, CMPGE_L, CMPGE_W, CMPGE_D, CMPGE_F},
        {CMPLE_B, CMPLE_I, CMPLE_L, CMPLE_W, CMPLE_D, CMPLE_F},
        {CMPLT_B, CMPLT_I, CMPLT_L, CMPLT_W, CMPLT_D, CMPLT_F},
        {CMPGT_B, CMPGT_I, CMPGT_L, CMPGT_W, CMPGT_D, CMPGT_F},
        {AND_B, AND_W, AND_D, AND_W, AND_D, 0},
        {OR_B, OR_W, OR_D, OR_W, OR_D, 0},
        {XOR_B, XOR_W, XOR_D, XOR_W, XOR_D, 0},
        {ADD_B, ADD_W, ADD_D, ADD_W, ADD_D, ADD_F},
        {SUB_B, SUB_W, SUB_D, SUB_W, SUB_D, SUB_F},
        {MUL_B, MUL_I, MUL_L, MUL_W, MUL_D, MUL_F},
        {DIV_B, DIV_I, DIV_L, DIV_W, DIV_D, 0},
        {0, 0, 0, 0, 0, DIV_F},
        {MOD_B, MOD_I, MOD_L, MOD_W, MOD_D, MOD_F},
    };
    int32_t row = IsComparisonOp(op) ? op - OpEq
                  : IsLogicOp(op)    ? op - OpAnd + 6
                  : op >= OpAdd && op <= OpMod ? op - OpAdd + 9
                                               : -1;
    return row < 0 || column == ColNone ? 0 : table[row][column];
}

// The one-byte, word or double-word form by the width of the type.
uint8_t BySize(int32_t type, uint8_t byteForm, uint8_t wordForm, uint8_t longForm) {
    switch (VmWidth(type)) {
    case 1: return byteForm;
    case 2: return wordForm;
    case 4: return longForm;
    default: return 0;
    }
}

uint8_t StepOpcode(int32_t type, bool up) {
    return up ? BySize(type, INC_B, INC_W, INC_D) : BySize(type, DEC_B, DEC_W, DEC_D);
}

uint8_t DupOpcode(int32_t type) { return BySize(type, DUP_B, DUP_W, DUP_D); }

// The integral types that shifts and duplications serve.
bool IsPlainIntegral(int32_t type) {
    return type == DtypeByte || type == DtypeInt || type == DtypeLong || type == DtypeUInt ||
           type == DtypeULong;
}

uint8_t ShiftLeft(int32_t type) { return BySize(type, SHL_B, SHL_W, SHL_D); }

uint8_t ShiftRight(int32_t type) {
    switch (type) {
    case DtypeByte: return SHR_B;
    case DtypeInt: return SHR_I;
    case DtypeLong: return SHR_L;
    case DtypeUInt: return SHR_W;
    case DtypeULong: return SHR_D;
    default: return 0;
    }
}

// The integral constant value of an operand, or null.
ExprTerm* IntegralConst(Expression* e) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    return value && IsIntegralValue(value->TermClass()) ? value : nullptr;
}

bool IsConstTwo(Expression* e) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    if (!value) return false;
    if (IsRealValue(value->TermClass())) return value->Real() == 2.0;
    return IsIntegralValue(value->TermClass()) && value->Word() == 2;
}

// The type in which TQVM code computes a value of the type.
int32_t VmType(int32_t type) {
    if (type == DtypeIntegral) return DtypeULong;
    return type == DtypeReal ? int32_t{DtypeSng} : type;
}

// The number of INC or DEC steps that add a constant of the type: positive to
// increment, negative to decrement, 0 when the general form is used.
int32_t StepCount(ExprTerm* value, int32_t type) {
    uint32_t width = VmWidth(type);
    uint32_t mask = width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
    uint32_t word = value->Word() & mask;
    uint32_t most = width == 4 ? 3 : 2;
    if (word >= 1 && word <= most) return static_cast<int32_t>(word);
    uint32_t negated = (0u - word) & mask;
    if (negated >= 1 && negated <= most) return -static_cast<int32_t>(negated);
    return 0;
}
}  // namespace

bool ExprBinary::PrepareCode(CodeGen* gen, Code* code, int32_t wanted) {
    if (!left || !right) return false;
    bool leftAgrees = left->PrepareCode(gen, code, wanted) || left->IsFolded();
    bool rightAgrees = right->PrepareCode(gen, code, wanted) || right->IsFolded();
    return leftAgrees && rightAgrees;
}

void ExprBinary::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) {
    if (!left || !right) Throw(__LINE__, "missing operand");
    CodeType type = code->codeType;
    Code constant(type), reduced(type), computed(type), probe(type);
    bool folded = GenerateConstantCode(this, gen, wanted, &constant);
    bool vm = IsVm(code);
    if (vm && (GetOptionFlags() & OptStrengthReduction)) GenerateReduced(gen, wanted, &reduced);
    // Powers, concatenations and string comparisons in C are written as their constant.
    bool constantText = !vm && folded && (op == OpPow || op == OpConcat || IsStringValue() ||
                                         (IsComparisonOp(op) && left->DataType() == DtypeStr));
    if (!constantText && PrepareCode(gen, &probe, wanted)) {
        if (vm)
            GenerateVm(gen, wanted, &computed);
        else
            GenerateC(gen, wanted, &computed);
    }
    ChooseCode(this, wanted, code, &computed, &constant, &reduced);
}

// The short forms of strength reduction; nothing when none applies.
void ExprBinary::GenerateReduced(CodeGen* gen, int32_t wanted, Code* code) {
    int32_t type = VmType(GetType(wanted, false));
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    switch (op) {
    case OpAdd:
    case OpSub: {
        if (!IsIntegral(type)) return;
        Expression* other = nullptr;
        bool up = false;
        if (right->IsUnitConst(false) || right->IsUnitConst(true)) {
            other = left;
            up = right->IsUnitConst(false) == (op == OpAdd);
        } else if (op == OpAdd && (left->IsUnitConst(false) || left->IsUnitConst(true))) {
            other = right;
            up = left->IsUnitConst(false);
        }
        if (!other || !StepOpcode(type, up)) return;
        other->GenerateCode(gen, type, code, 0);
        code->EmitByte(StepOpcode(type, up));
        break;
    }
    case OpMul: {
        bool rightConstant = right->Log2() != 0;
        Expression* other = rightConstant ? left : right;
        int32_t k = rightConstant ? right->Log2() : left->Log2();
        if (k == 1 && IsReal(type)) {
            other->GenerateCode(gen, type, code, 0);
            code->EmitByte(DUP_D);
            code->EmitByte(ADD_F);
        } else if (k == 1 && IsPlainIntegral(type)) {
            other->GenerateCode(gen, type, code, 0);
            code->EmitByte(DupOpcode(type));
            code->EmitByte(OpcodeOf(OpAdd, ColumnOf(type)));
        } else if (k > 1 && IsPlainIntegral(type)) {
            other->GenerateCode(gen, type, code, 0);
            code->EmitOpByte(PSHI_B, static_cast<uint32_t>(k));
            code->EmitByte(ShiftLeft(type));
        } else {
            return;
        }
        break;
    }
    case OpIntDiv: {
        int32_t k = right->Log2();
        if (k < 1 || !ShiftRight(leftType)) return;
        left->GenerateCode(gen, leftType, code, 0);
        code->EmitOpByte(PSHI_B, static_cast<uint32_t>(k));
        code->EmitByte(ShiftRight(leftType));
        type = leftType;
        break;
    }
    case OpDiv:
        if (right->Log2() != -1) return;
        left->GenerateCode(gen, DtypeSng, code, 0);
        code->EmitByte(DUP_D);
        code->EmitByte(ADD_F);
        type = DtypeSng;
        break;
    case OpPow:
        if (IsIntegral(type) && IsIntegral(rightType) && IntegralConst(left) && IsConstTwo(left)) {
            // 2 ^ n is 1 shifted left n times.
            uint32_t width = std::min<uint32_t>(VmWidth(type), 4);
            int32_t sized = width == 1 ? DtypeByte : width == 2 ? DtypeUInt : DtypeULong;
            code->EmitPushInt(1, width);
            right->GenerateCode(gen, rightType, code, 0);
            ConvertCode(this, gen, code, rightType, DtypeByte, nullptr);
            code->EmitByte(ShiftLeft(sized));
            ConvertCode(this, gen, code, sized, type, nullptr);
        } else if (IsConstTwo(right) && (BySize(type, 1, 1, 1) || IsReal(type))) {
            left->GenerateCode(gen, type, code, 0);
            code->EmitByte(IsReal(type) ? uint8_t{DUP_D} : DupOpcode(type));
            code->EmitByte(IsReal(type) ? uint8_t{MUL_F} : BySize(type, MUL_B, MUL_W, MUL_D));
        } else {
            return;
        }
        break;
    default: return;
    }
    if (wanted != DtypeAny) ConvertCode(this, gen, code, type, wanted, nullptr);
}

// An operand of "^" as Single: integral constants as real constants, other integral
// values converted.
void ExprBinary::GenerateRealOperand(CodeGen* gen, Expression* operand, int32_t type, Code* code) {
    ExprTerm* value = IntegralConst(operand);
    if (value) {
        bool negative = IsSigned(value->TermClass()) || value->NegativeMark();
        code->EmitPushReal(negative ? static_cast<double>(static_cast<int32_t>(value->Word()))
                                    : static_cast<double>(value->Word()));
    } else if (IsIntegral(type)) {
        operand->GenerateCode(gen, type, code, 0);
        ConvertCode(this, gen, code, type, DtypeSng, nullptr);
    } else {
        operand->GenerateCode(gen, DtypeSng, code, 0);
    }
}

// The forms that add a small constant by INC and DEC steps, and mask by MASK_T and
// MASK_N; false when the general form applies.
bool ExprBinary::GenerateShortForm(CodeGen* gen, int32_t type, Code* code) {
    if (op == OpAnd && (type == DtypeByte || type == DtypeBit || type == DtypeNibble)) {
        for (Expression* constant : {right, left}) {
            ExprTerm* value = IntegralConst(constant);
            uint32_t low = value ? value->Word() & 0xFF : 0;
            if (low != 1 && low != 15) continue;
            (constant == right ? left : right)->GenerateCode(gen, DtypeByte, code, 0);
            code->EmitByte(low == 1 ? MASK_T : MASK_N);
            return true;
        }
        return false;
    }
    if ((op != OpAdd && op != OpSub) || !IsIntegral(type) || !StepOpcode(type, true)) return false;
    for (Expression* constant : {right, left}) {
        if (constant == left && op == OpSub) break;
        ExprTerm* value = IntegralConst(constant);
        int32_t steps = value ? StepCount(value, type) : 0;
        if (!steps) continue;
        (constant == right ? left : right)->GenerateCode(gen, type, code, 0);
        bool up = (steps > 0) == (op == OpAdd);
        for (int32_t i = std::abs(steps); i > 0; i--) code->EmitByte(StepOpcode(type, up));
        return true;
    }
    return false;
}

void ExprBinary::GenerateVm(CodeGen* gen, int32_t wanted, Code* code) {
    int32_t type = VmType(GetType(wanted, false));
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    leftType = VmType(leftType);
    rightType = VmType(rightType);
    if (IsComparisonOp(op) && IsUserValue(left->DataType()))
        Throw(__LINE__, "no means to generate comparison code");
    int32_t result = type;
    if (GenerateShortForm(gen, type, code)) {
        // The value is complete.
    } else if (op == OpPow) {
        GenerateRealOperand(gen, left, leftType, code);
        GenerateRealOperand(gen, right, rightType, code);
        code->EmitOpByte(SCALL, 19);
        result = DtypeSng;
    } else {
        bool comparison = IsComparisonOp(op);
        int32_t leftAs = comparison || wanted == DtypeAny ? leftType : type;
        int32_t rightAs = comparison || wanted == DtypeAny ? rightType : type;
        left->GenerateCode(gen, leftAs, code, 0);
        if (left->SameAs(right) && leftType != DtypeStr && DupOpcode(leftAs))
            code->EmitByte(DupOpcode(leftAs));
        else
            right->GenerateCode(gen, rightAs, code, 0);
        EmitOperator(comparison ? leftAs : type, code);
        if (op == OpConcat) code->resultMark = 0;
    }
    if (wanted != DtypeAny) ConvertCode(this, gen, code, result, wanted, nullptr);
}

// The opcode of the operator after both operands.
void ExprBinary::EmitOperator(int32_t type, Code* code) {
    if (op == OpConcat && type == DtypeStr) {
        code->EmitOpByte(SCALL, 22);
        return;
    }
    if (IsComparisonOp(op) && type == DtypeStr) {
        // The string comparison leaves an Integer that is compared with 0.
        code->EmitOpByte(SCALL, 23);
        code->EmitOpWord(PSHI_W, 0);
        code->EmitByte(OpcodeOf(op, ColInt));
        return;
    }
    uint8_t opcode = OpcodeOf(op, ColumnOf(type));
    if (op == OpDiv && type != DtypeSng) opcode = 0;
    if (!opcode) Throw(__LINE__, "unexpected binary operator");
    code->EmitByte(opcode);
    if (op == OpMod && LanguageMode() == LangBasicX) {
        uint8_t absolute = type == DtypeInt ? ABS_I : type == DtypeLong ? ABS_L : IsReal(type) ? ABS_F : 0;
        if (absolute) code->EmitByte(absolute);
    }
}

namespace {
// The C text of an operator.
const char* CText(int32_t op) {
    switch (op) {
    case OpEq: return " == ";
    case OpNe: return " != ";
    case OpGe: return " >= ";
    case OpLe: return " <= ";
    case OpLt: return " < ";
    case OpGt: return " > ";
    case OpAnd: return " & ";
    case OpOr: return " | ";
    case OpXor: return " ^ ";
    case OpAdd: return " + ";
    case OpSub: return " - ";
    case OpMul: return " * ";
    case OpIntDiv:
    case OpDiv: return " / ";
    case OpMod: return " % ";
    default: return " ??? ";
    }
}
}  // namespace

// An operand's C text; in comparisons of integral values an untyped constant is cast to
// the type it takes.
void ExprBinary::GenerateCOperand(CodeGen* gen, Expression* operand, int32_t type, Code* code) {
    operand->SetParenthesise(true);
    if (IsComparisonOp(op) && operand->RawType() == DtypeIntegral && IsIntegral(type))
        code->Printf("(%s)", DataTypeCName(type == DtypeIntegral ? DtypeULong : type));
    operand->GenerateCode(gen, type, code, 0);
}

void ExprBinary::GenerateC(CodeGen* gen, int32_t wanted, Code* code) {
    int32_t leftType, rightType;
    OperandTypes(DtypeAny, leftType, rightType);
    if (IsComparisonOp(op) && IsUserValue(left->DataType()))
        Throw(__LINE__, "no means to generate comparison code");
    Code text(code->codeType);
    // Concatenations are joined by sums of strings.
    if (op == OpConcat) {
        ExprSum sum(nullptr, block, DtypeStr);
        sum.CopyAttributes(this);
        sum.AddOperand(left, true);
        sum.AddOperand(right, true);
        sum.GenerateCode(gen, DtypeStr, &text, 0);
        ConvertCode(this, gen, code, DtypeStr, wanted == DtypeAny ? DtypeStr : wanted, &text);
        return;
    }
    int32_t result = IsComparisonOp(op) ? int32_t{DtypeBool} : leftType;
    if (op == OpPow) {
        const char* name = IsReal(leftType) ? "pow" : IsUnsigned(leftType) ? "vdPowUI" : "vdPowI";
        bool negativeExponent = IsReal(leftType) && right->Kind() == ExprKindTerm && right->IsNegativeConst();
        text.Printf("%s(", name);
        GenerateCOperand(gen, left, leftType, &text);
        text.Append(", ");
        GenerateCOperand(gen, right, negativeExponent ? int32_t{DtypeInt} : rightType, &text);
        text.Append(")");
    } else if (IsComparisonOp(op) && leftType == DtypeStr) {
        text.Append("vdStrCmp(");
        GenerateCOperand(gen, left, leftType, &text);
        text.Append(", ");
        GenerateCOperand(gen, right, rightType, &text);
        text.Printf(", VD_FALSE)%s0", CText(op));
    } else if (op == OpMod && IsReal(leftType)) {
        text.Append("fmod(");
        GenerateCOperand(gen, left, leftType, &text);
        text.Append(", ");
        GenerateCOperand(gen, right, rightType, &text);
        text.Append(")");
    } else {
        bool comparisonValue = IsComparisonOp(op) && booleanValueFlag;
        bool enclose = parenthesise && !booleanValueFlag;
        text.Append(comparisonValue ? "VD_BOOL(" : enclose ? "(" : "");
        GenerateCOperand(gen, left, leftType, &text);
        text.Append(CText(op));
        GenerateCOperand(gen, right, rightType, &text);
        text.Append(comparisonValue ? ")" : enclose ? ")" : "");
    }
    if (wanted == DtypeAny || wanted == result)
        code->AppendCode(&text, 0);
    else
        ConvertCode(this, gen, code, result, wanted, &text);
}

// In C a concatenation sent to the console sends each of its operands.
bool ExprBinary::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) {
    if (IsVm(code) || op != OpConcat || dataType != DtypeStr) return false;
    Code text(code->codeType);
    if (!left->GenerateOutputCode(gen, &text, flags) || !right->GenerateOutputCode(gen, &text, flags))
        return false;
    code->AppendCode(&text, 0);
    return true;
}
