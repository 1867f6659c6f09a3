#include "compiler/tree/binary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/module.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/querymemo.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// Operators whose operands may change places.
bool Commutes(int32_t op) {
    return op == OpEq || op == OpNe || IsLogicOp(op) || op == OpAdd || op == OpMul;
}

// Whether an outer node and an inner one of the same operator may be regrouped: logic,
// and integral sums and products, of one type (a comparison of comparisons may not, nor
// may reals, whose rounding depends on the grouping).
bool Associates(int32_t op, const Expression* outer, const Expression* inner) {
    const int32_t type = outer->DataType();
    return type == inner->DataType() &&
           (IsLogicOp(op) || ((op == OpAdd || op == OpMul) && IsIntegralType(type)));
}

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
enum Identity : int32_t {
    IdAllOnes = 8,
    IdEmptyString = 11,
    IdZero = 12,
    IdOne = 14,
    IdMinusOne = 30
};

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

// The smallest value of an integral type.
int64_t MinOf(int32_t type) {
    return type == DtypeInt ? -0x8000 : type == DtypeLong ? -0x80000000LL : 0;
}

// Whether a type holds every value of another integral type.
bool HoldsEvery(int32_t type, int32_t other) {
    if (type == other) return true;
    return MaxOf(type) && MaxOf(other) && MinOf(type) <= MinOf(other) &&
           MaxOf(type) >= MaxOf(other);
}

// A wanted type that names an integral type; an untyped or no wanted type does not.
bool IsWantedIntegral(int32_t wanted) { return wanted != DtypeIntegral && IsIntegralType(wanted); }

}  // namespace

ExprBinary::ExprBinary(int32_t op, Expression* left, Expression* right, Block* block, int32_t type)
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
    : Expression(other),
      op(other.op),
      left(other.left ? other.left->Clone(true) : nullptr),
      right(other.right ? other.right->Clone(true) : nullptr) {}

ExprBinary::~ExprBinary() {
    delete left;
    delete right;
}

bool ExprBinary::HoldsPlaces() const { return true; }

Expression* ExprBinary::TakeLeft() {
    ForgetNode(this);
    Expression* taken = left;
    left = nullptr;
    return taken;
}

Expression* ExprBinary::TakeRight() {
    ForgetNode(this);
    Expression* taken = right;
    right = nullptr;
    return taken;
}

int32_t ExprBinary::Kind() const { return ExprKindBinary; }

Expression* ExprBinary::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// An untyped integer takes the other operand's type in comparisons; elsewhere the wanted
// integral type, else the other operand's integral type. Two untyped integers compute in
// their own type (UntypedPairType). A division or remainder is never narrowed: its
// operands take the wanted type only where that holds every value of their own.
void ExprBinary::OperandTypes(int32_t wanted, int32_t& leftType, int32_t& rightType) const {
    leftType = left ? left->RawType() : DtypeNull;
    rightType = right ? right->RawType() : DtypeNull;
    if (leftType == DtypeReal) leftType = DtypeSng;
    if (rightType == DtypeReal) rightType = DtypeSng;
    if (WordMode() && WordModeOperand(leftType) && WordModeOperand(rightType)) {
        // Word mode computes and compares every integral operand as a word; a truth value
        // takes part as the number 1 or 0, except in logic between two truth values.
        if (!BooleanLogic()) leftType = rightType = DtypeUInt;
        return;
    }
    bool leftUntyped = leftType == DtypeIntegral, rightUntyped = rightType == DtypeIntegral;
    const bool division = op == OpIntDiv || op == OpMod;
    if (leftUntyped && rightUntyped &&
        (IsComparisonOp(op) || division || !IsWantedIntegral(wanted))) {
        leftType = rightType = UntypedPairType(left, right);
        return;
    }
    if (IsComparisonOp(op)) {
        if (leftUntyped) leftType = rightType;
        if (rightUntyped) rightType = leftType;
        return;
    }
    auto settle = [wanted, division](int32_t other) {
        const bool typed = IsIntegralType(other) && other != DtypeIntegral;
        if (IsWantedIntegral(wanted) && (!division || !typed || HoldsEvery(wanted, other)))
            return wanted;
        return typed ? other : int32_t{DtypeLong};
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
    const bool wordMode = WordMode();
    if (wordMode && BooleanLogic()) return DtypeBool;
    if (op == OpPow) return leftType;
    if (wordMode) return DtypeUInt;
    // Both operands compute in the type an untyped one takes, the wanted type included.
    const bool untypedLeft = left && right && left->RawType() == DtypeIntegral &&
                             right->RawType() != DtypeIntegral;
    return untypedLeft ? leftType : rightType;
}

bool ExprBinary::UntypedPair() const {
    return left && right && left->RawType() == DtypeIntegral && right->RawType() == DtypeIntegral;
}

// In word mode: a value that computes as a word, or a truth value.
bool ExprBinary::WordModeOperand(int32_t type) { return IsIntegralType(type) || type == DtypeBool; }

// And, Or or Xor of two truth values stays a truth value.
bool ExprBinary::BooleanLogic() const {
    return IsLogicOp(op) && left && right && left->RawType() == DtypeBool &&
           right->RawType() == DtypeBool;
}

// The node folds through its operands: a dropped cache drops that answer too.
void ExprBinary::DropConstCache() {
    Expression::DropConstCache();
    foldedFlag = false;
}

int32_t ExprBinary::Operator() const { return op; }

bool ExprBinary::Invert() {
    ForgetNode(this);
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
    bool crossedMatch =
        IsComparisonOp(op) ? node->op == Crossed(op) : node->op == op && Commutes(op);
    return crossedMatch && left->SameAs(node->right) && right->SameAs(node->left);
}

// A comparison and its crossed form share a key, and the operands' keys are summed, as
// SameAs matches swapped operands.
uint64_t ExprBinary::SameAsKey() const {
    const int32_t shared = IsComparisonOp(op) ? std::min(op, Crossed(op)) : op;
    uint64_t operands = 0;
    if (left && right) operands = left->SameAsKey() + right->SameAsKey();
    return MixKey(MixKey(ExprKindBinary, static_cast<uint64_t>(shared)), operands);
}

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

// Logical operators hand the use on to their operands; a comparison (of Booleans too)
// produces the Boolean value itself.
void ExprBinary::SetBoolValue(bool flag) {
    if (IsLogicOp(op)) {
        left->SetBoolValue(flag);
        right->SetBoolValue(flag);
    } else if (IsComparisonOp(op)) {
        Expression::SetBoolValue(flag);
    }
}

// ---- Passes that reach both operands ----

ExprOperands ExprBinary::GetOperands() const { return {left, right}; }

bool ExprBinary::HasCall() const {
    if (QueryMemo::Known(this, QueryMemo::CallsKnown))
        return QueryMemo::Known(this, QueryMemo::Calls);
    const bool calls = Expression::HasCall();
    QueryMemo::Record(this, calls ? QueryMemo::CallsKnown | QueryMemo::Calls
                                  : QueryMemo::CallsKnown);
    return calls;
}
bool ExprBinary::IsStringValue() { return dataType == DtypeStr; }

bool ExprBinary::QueryCapability(int32_t query, int32_t flag) {
    return query == 0 && left && right && left->QueryCapability(query, flag) &&
           right->QueryCapability(query, flag);
}

// Each operand takes part in the data-flow pass in the type it is produced in; two
// untyped integers that no wanted type gives a type stay untyped, so that the operation
// keeps giving the Long of an untyped one.
bool ExprBinary::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    if (referencesReleased || (pass == 2 && flowSettled)) return true;
    int32_t leftType, rightType;
    OperandTypes(type, leftType, rightType);
    if (UntypedPair() && !IsWantedIntegral(type)) leftType = rightType = DtypeIntegral;
    bool result = true;
    if (left) result = left->MarkVarAccess(pass, leftType, flag, from) && result;
    if (right) result = right->MarkVarAccess(pass, rightType, flag, from) && result;
    if (pass == 1)
        flowSettled = (!left || left->FlowSettled()) && (!right || right->FlowSettled());
    return result;
}

// ---- Constant values ----

namespace {

bool IsUntyped(int32_t c) { return c == TermIntegral || c == TermReal; }

// Signedness of a constant for comparisons: an untyped integer counts as both unless
// its sign mark makes it negative.
bool CountsUnsigned(const ExprTerm* v) {
    return IsUnsignedType(v->TermClass()) && !(v->TermClass() == TermIntegral && v->NegativeMark());
}

bool CountsSigned(const ExprTerm* v) {
    return IsSignedType(v->TermClass()) || v->TermClass() == TermIntegral;
}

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
int32_t Order(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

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
    int32_t a = l->TextLength(),
            b = std::min<int32_t>(r->TextLength(), 255 - std::min<int32_t>(a, 255));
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
    bool marked = (c == TermULong || c == TermIntegral) && v->NegativeMark() &&
                  (exponent || c == TermIntegral);
    if (IsSignedType(c) || marked) return static_cast<int32_t>(v->Word());
    return v->Word();
}

// BasicX takes the absolute value of a signed remainder, at run time and so in folding.
bool AbsoluteRemainder(Block* block) { return block && block->LanguageMode() == LangBasicX; }

// An integral division or remainder; null for a zero divisor.
ExprTerm* Divide(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    uint32_t divisor = r->Word();
    if (divisor == 0) return nullptr;
    uint32_t word;
    if (IsSignedType(l->TermClass())) {
        int64_t a = static_cast<int32_t>(l->Word()), b = static_cast<int32_t>(divisor);
        int64_t result = op == OpMod ? a % b : a / b;
        if (op == OpMod && result < 0 && AbsoluteRemainder(block)) result = -result;
        word = static_cast<uint32_t>(result);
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
        if (!real) return nullptr;
        return ExprTerm::NewConstant(block, p,
                                     AbsoluteRemainder(block) ? std::fabs(std::fmod(x, y))
                                                              : std::fmod(x, y));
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
    return p == TermBoolean ? ExprTerm::NewBoolean(block, word != 0)
                            : NewIntegralTerm(block, p, word);
}

}  // namespace

ExprTerm* ApplyBinary(int32_t op, const ExprTerm* l, const ExprTerm* r, Block* block) {
    if (IsComparisonOp(op)) return Compare(op, l, r, block);
    if (IsLogicOp(op)) return Logic(op, l, r, block);
    if (op == OpConcat)
        return l->TermClass() == TermString && r->TermClass() == TermString
                   ? Concatenate(l, r, block)
                   : nullptr;
    if (op == OpPow) return Power(l, r, block);
    return Arithmetic(op, l, r, block);
}

// A folded value given the type of the node: integral and real values change class.
static ExprTerm* Retyped(ExprTerm* value, int32_t type, Block* block) {
    int32_t c = value->TermClass();
    ExprTerm* result = nullptr;
    if (IsIntegralValue(c) && IsIntegralType(type) && type != c)
        result = NewIntegralTerm(block, type, value->Word());
    else if (IsRealValue(c) && IsRealType(type) && type != c)
        result = ExprTerm::NewConstant(block, type, value->Real());
    if (!result) return value;
    delete value;
    return result;
}

// An integer operand's value in the integral type it computes in: an untyped one, or an
// untyped subtree's Long converted as its code converts it.
static ExprTerm* InType(ExprTerm* value, int32_t type, Block* block) {
    if (!value || !IsIntegralValue(value->TermClass()) || !IsWantedIntegral(type)) return value;
    return Retyped(value, type, block);
}

// The value of an operation on two untyped integers: in the wanted integral type, else
// a Long that stays untyped.
static ExprTerm* UntypedResult(ExprTerm* value, int32_t wanted, Block* block) {
    if (IsWantedIntegral(wanted)) return Retyped(value, wanted, block);
    ExprTerm* result = NewUntypedResult(block, value->Word());
    delete value;
    return result;
}

namespace {

enum class EvalProbe { Quiet, Fails, MayCall };

// What evaluating e comes to, told without evaluating it, in the order Evaluate goes:
// a failure at an unknown variable before any call runs, no call at all, or maybe one.
EvalProbe ProbeEvaluation(const Expression* e, int32_t mode) {
    const int32_t kind = e->Kind();
    if (kind == ExprKindTerm) {
        if (IsUnknownVariable(e, mode)) return EvalProbe::Fails;
        const auto* term = static_cast<const ExprTerm*>(e);
        return term->TermClass() == TermProcRef || term->Arguments() ? EvalProbe::MayCall
                                                                     : EvalProbe::Quiet;
    }
    if (kind == ExprKindUnary) {
        // A unary node evaluates its operand before anything else.
        const auto* unary = static_cast<const ExprUnary*>(e);
        if (!mode && unary->CachedConstant()) return EvalProbe::Quiet;
        return unary->Operand() ? ProbeEvaluation(unary->Operand(), mode) : EvalProbe::Fails;
    }
    if (kind != ExprKindBinary) return EvalProbe::MayCall;
    const auto* node = static_cast<const ExprBinary*>(e);
    if (!mode && node->CachedConstant()) return EvalProbe::Quiet;
    if (!mode && QueryMemo::Known(node, QueryMemo::FailsAtOnce)) return EvalProbe::Fails;
    Expression* left = node->Left();
    Expression* right = node->Right();
    EvalProbe probe = EvalProbe::Fails;
    // The operands are first asked as Evaluate asks them, before either is evaluated.
    if (left && right && !IsUnknownVariable(left, mode) && !IsUnknownVariable(right, mode)) {
        probe = ProbeEvaluation(left, mode);
        if (probe == EvalProbe::Quiet) probe = ProbeEvaluation(right, mode);
    }
    if (!mode && probe == EvalProbe::Fails) QueryMemo::Record(node, QueryMemo::FailsAtOnce);
    return probe;
}

}  // namespace

bool EvaluationFailsAtOnce(const Expression* e, int32_t mode) {
    return ProbeEvaluation(e, mode) == EvalProbe::Fails;
}

bool ExprBinary::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    if (ExprTerm* cached = mode ? nullptr : CachedConstant()) {
        stack->PushCopy(cached, false);
        return true;
    }
    if (!left || !right || IsUnknownVariable(left, mode) || IsUnknownVariable(right, mode))
        return false;
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    const bool untypedPair = UntypedPair();
    int32_t depth = stack->Depth();
    if (!left->Evaluate(stack, mode, leftType) || !right->Evaluate(stack, mode, rightType)) {
        stack->DropTop(stack->Depth() - depth);
        return false;
    }
    // An operand's cached value may be untyped: each computes in its operand type.
    ExprTerm* r = InType(stack->Pop(), rightType, block);
    ExprTerm* l = InType(stack->Pop(), leftType, block);
    ExprTerm* result = l && r ? ApplyBinary(op, l, r, block) : nullptr;
    bool untyped = l && r && IsUntyped(l->TermClass()) && IsUntyped(r->TermClass());
    delete l;
    delete r;
    if (!result) return false;
    if (untypedPair && IsIntegralValue(result->TermClass()))
        result = UntypedResult(result, wanted, block);
    else if (!untyped)
        result = Retyped(result, GetType(wanted, false), block);
    else if (wanted != DtypeAny && wanted != DtypeNull)
        result = Retyped(result, wanted, block);
    result->NormalizeConst();
    stack->Push(result);
    return true;
}

namespace {

// Whether a constant, taken in a signed type as the comparison takes it, is that type's
// smallest value.
bool AtMinimum(Expression* e, int32_t type) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    if (!value || !IsIntegralValue(value->TermClass()) || !MinOf(type)) return false;
    return static_cast<int32_t>(DataTypeTruncate(type, value->Word())) == MinOf(type);
}

// Whether a constant, taken in an integral type as the comparison takes it, is that
// type's largest value.
bool AtMaximum(Expression* e, int32_t type) {
    ExprTerm* value = e->GetConstValue(DtypeAny);
    if (!value || !IsIntegralValue(value->TermClass()) || !MaxOf(type)) return false;
    const uint32_t word = DataTypeTruncate(type, value->Word());
    return IsSignedType(type) ? static_cast<int32_t>(word) >= static_cast<int32_t>(MaxOf(type))
                              : word >= MaxOf(type);
}

bool IsNotNode(Expression* e) {
    return e->Kind() == ExprKindUnary && e->Operator() == OpNot &&
           static_cast<ExprUnary*>(e)->Operand();
}

bool IsNotOf(Expression* e, Expression* x) {
    return IsNotNode(e) && static_cast<ExprUnary*>(e)->Operand()->SameAs(x);
}

// x with Not x, in either order.
bool Complementary(Expression* a, Expression* b) { return IsNotOf(a, b) || IsNotOf(b, a); }

// Whether an operand may be an identity constant: a literal always, anything else only
// when it folds. A fold that fails is not cached, so the rules ask this once per node.
bool MayBeConstant(Expression* e) {
    if (e->Kind() == ExprKindTerm && IsLiteralClass(static_cast<ExprTerm*>(e)->TermClass()))
        return true;
    return e->GetConstValue(DtypeAny) != nullptr;
}

// Whether the identities that answer a constant for x op x, 0 op x or x op 0 hold: not
// on reals, where x may be infinite or NaN (x / x, x - x and 0 * x are then NaN).
bool ExactOperands(int32_t leftType, int32_t rightType) {
    return !IsRealType(leftType) && !IsRealType(rightType);
}

// The operator nodes found not to fold while one tree is reordered. The reordering asks
// each node whether its operand folds, and a fold that fails is not cached: along a chain
// of n operators that walked the chain again at every node. While the tree is reordered
// nothing that a fold reads changes but the nodes it rearranges, which leave the record.
// The outermost reordering keeps the record; the nested ones share it.
class FailedFolds : public NodeMemo<FailedFolds> {
public:
    static constexpr uint8_t Failed = 1;
    // Only the question the reordering asks is kept: in no mode, for no wanted type.
    static bool Kept(int32_t wanted, int32_t mode) {
        return IsOpen() && !mode && wanted == DtypeAny;
    }
};

}  // namespace

bool ExprBinary::Fold(int32_t wanted, int32_t mode) {
    if (foldedFlag && !mode) return true;
    if (!left || !right) return false;
    QueryMemo memo;
    const bool kept = FailedFolds::Kept(wanted, mode);
    if (kept && FailedFolds::Known(this, FailedFolds::Failed)) return false;
    SimplifiedAnswer* simplified =
        !mode && wanted == DtypeAny ? SimplifiedNodes::Find(this) : nullptr;
    if (simplified && simplified->foldFails) return false;
    uint32_t options = GetOptionFlags();
    bool folds =
        (options & OptConstantFolding) && left->Fold(wanted, mode) && right->Fold(wanted, mode);
    const bool identities = !folds && (options & OptUseIdentities) && !mode;
    if (identities) {
        int32_t leftType, rightType;
        OperandTypes(wanted, leftType, rightType);
        const bool exact = ExactOperands(leftType, rightType);
        bool same = exact && left->SameAs(right);
        const bool leftMay = MayBeConstant(left), rightMay = MayBeConstant(right);
        bool zeroLeft = leftMay && left->IsIdentityConst(IdZero, leftType);
        bool zeroRight = rightMay && right->IsIdentityConst(IdZero, rightType);
        switch (op) {
        case OpEq:
        case OpNe:
        case OpSub: folds = same; break;
        case OpGe: folds = same || (IsUnsignedType(leftType) && zeroRight); break;
        case OpLe: folds = same || (zeroLeft && IsUnsignedType(rightType)); break;
        case OpLt:
            folds = same || (IsUnsignedType(leftType) && zeroRight) ||
                    (rightMay && AtMinimum(right, leftType)) ||
                    (leftMay && IsIntegralType(rightType) && AtMaximum(left, rightType));
            break;
        case OpGt:
            folds = same || (zeroLeft && IsUnsignedType(rightType)) ||
                    (rightMay && IsIntegralType(leftType) && AtMaximum(right, leftType)) ||
                    (leftMay && AtMinimum(left, rightType));
            break;
        case OpAnd: folds = zeroLeft || zeroRight || Complementary(left, right); break;
        case OpOr:
            folds = (leftMay && left->IsIdentityConst(IdAllOnes, wanted)) ||
                    (rightMay && right->IsIdentityConst(IdAllOnes, wanted)) ||
                    Complementary(left, right);
            break;
        case OpXor: folds = same || Complementary(left, right); break;
        case OpMul: folds = exact && (zeroLeft || zeroRight); break;
        case OpIntDiv:
        case OpDiv: folds = (exact && zeroLeft) || same; break;
        case OpMod:
            folds =
                (exact && zeroLeft) || same ||
                (rightMay && IsIntegralType(leftType) && right->IsIdentityConst(IdOne, rightType));
            break;
        // 0 ^ x is 1 for x = 0 and no number for a negative x.
        case OpPow: folds = (leftMay && left->IsIdentityConst(IdOne, leftType)) || zeroRight; break;
        default: break;
        }
        // An identity's constant leaves its operands out: an operand that calls a routine
        // with side effects must still run, so the node is no constant then.
        folds = folds && !left->HasCall() && !right->HasCall();
    }
    if (folds && !mode) foldedFlag = true;
    if (!folds && kept) FailedFolds::Record(this, FailedFolds::Failed);
    if (!folds && simplified) simplified->foldFails = true;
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
    if (IsRealType(type)) return ExprTerm::NewConstant(block, type, value);
    return NewIntegralTerm(block, IsIntegralType(type) ? type : int32_t{DtypeIntegral},
                           static_cast<uint32_t>(value));
}

}  // namespace

// The identity rules for the node's operator; pieces of the node that a replacement
// keeps are taken out of it.
static Outcome ApplyIdentities(ExprBinary* node, Expression*& left, Expression*& right,
                               int32_t wanted) {
    Block* block = node->GetBlock();
    int32_t op = node->Operator();
    int32_t leftType, rightType;
    node->OperandTypes(wanted, leftType, rightType);
    int32_t type = node->DataType();
    const bool exact = ExactOperands(leftType, rightType);
    bool same = exact && left->SameAs(right);
    const bool leftMay = MayBeConstant(left), rightMay = MayBeConstant(right);
    auto may = [&](Expression* e) { return e == left ? leftMay : rightMay; };
    auto is = [&](Expression* e, int32_t kind, int32_t t) {
        return may(e) && e->IsIdentityConst(kind, t);
    };
    auto atMinimum = [&](Expression* e, int32_t t) { return may(e) && AtMinimum(e, t); };
    auto atMaximum = [&](Expression* e, int32_t t) { return may(e) && AtMaximum(e, t); };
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
    // A constant answer drops both operands: not when one calls a routine with side effects.
    auto typedValue = [&](int32_t t, int32_t n) {
        return left->HasCall() || right->HasCall() ? Outcome{}
                                                   : Constant(NewValue(block, t, n));
    };
    auto boolean = [&](bool flag) { return typedValue(DtypeBool, flag ? 1 : 0); };
    auto value = [&](int32_t n) { return typedValue(type, n); };
    bool unsignedLeft = IsUnsignedType(leftType), unsignedRight = IsUnsignedType(rightType);
    // The lowest value of an integral type: the minimum of a signed one, else zero.
    auto atLowest = [&](Expression* e, int32_t t, bool zero) {
        return IsSignedType(t) ? atMinimum(e, t) : IsIntegralType(t) && zero;
    };
    switch (op) {
    case OpEq:
    case OpNe: {
        if (same) return boolean(op == OpEq);
        for (int side = 0; side < 2; side++) {
            Expression*& c = side ? left : right;
            Expression*& x = side ? right : left;
            ExprTerm* k =
                c->DataType() == DtypeBool && may(c) ? c->GetConstValue(DtypeAny) : nullptr;
            if (k) {
                bool keeps = (op == OpEq) == (k->Word() != 0);
                return Replace(keeps ? take(x) : unary(OpNot, take(x)));
            }
            if (IsIntegralType(c->DataType()) && is(c, IdZero, c->DataType()) &&
                IsIntegralType(x->DataType())) {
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
        if (same || (IsUnsignedType(bigType) && smallZero) ||
            (IsIntegralType(smallType) && MaxOf(smallType) && atMaximum(big, smallType)) ||
            atLowest(small, bigType, smallZero))
            return boolean(true);
        return {};
    }
    case OpLt:
        if (same || (unsignedLeft && zeroRight) || atLowest(right, leftType, zeroRight) ||
            (IsIntegralType(rightType) && atMaximum(left, rightType)))
            return boolean(false);
        if (zeroLeft && unsignedRight) return Replace(unary(OpNonZero, take(right)));
        return {};
    case OpGt:
        if (same || (zeroLeft && unsignedRight) ||
            (IsIntegralType(leftType) && atMaximum(right, leftType)) ||
            (leftType == DtypeNibble && rightMay && right->GetConstValue(DtypeAny) &&
             right->GetConstValue()->Word() > 14) ||
            (leftType == DtypeBit && rightMay && right->GetConstValue(DtypeAny) &&
             right->GetConstValue()->Word() != 0) ||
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
            return Replace(
                unary(OpNot, new ExprBinary(OpAnd, inner(left), inner(right), block, 0)));
        if (notBoth) return Replace(new ExprBinary(OpXor, inner(left), inner(right), block, 0));
        if (isOr && (is(left, IdAllOnes, leftType) || is(right, IdAllOnes, rightType)))
            return typedValue(IsIntegralType(wanted) ? wanted : type, -1);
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
        if (IsIntegralType(leftType) && oneLeft) return Replace(unary(OpIncrement, take(right)));
        if (IsIntegralType(leftType) && is(left, IdAllOnes, leftType))
            return Replace(unary(OpDecrement, take(right)));
        if (IsIntegralType(rightType) && oneRight) return Replace(unary(OpIncrement, take(left)));
        if (IsIntegralType(rightType) && is(right, IdAllOnes, rightType))
            return Replace(unary(OpDecrement, take(left)));
        [[fallthrough]];
    case OpSub: {
        if (zeroRight) return Replace(take(left));
        if (op == OpSub) {
            if (same) return value(0);
            if (zeroLeft) return Replace(unary(OpSub, take(right)));
            if (IsIntegralType(rightType) && oneRight)
                return Replace(unary(OpDecrement, take(left)));
            if (IsIntegralType(rightType) && is(right, IdAllOnes, rightType))
                return Replace(unary(OpIncrement, take(left)));
        }
        int32_t sign = right->Kind() == ExprKindUnary ? right->Operator() : 0;
        if (sign != OpAdd && sign != OpSub) return {};
        int32_t result = (sign == OpSub) == (op == OpSub) ? OpAdd : OpSub;
        return Replace(new ExprBinary(result, take(left), inner(right), block, 0));
    }
    case OpMul:
        if (exact && (zeroLeft || zeroRight)) return value(0);
        if (oneLeft) return Replace(take(right));
        if (is(left, IdMinusOne, leftType)) return Replace(unary(OpSub, take(right)));
        if (is(right, IdMinusOne, rightType)) return Replace(unary(OpSub, take(left)));
        if (oneRight) return Replace(take(left));
        return {};
    case OpIntDiv:
    case OpDiv:
        if (oneRight) return Replace(take(left));
        if (zeroLeft && exact) return value(0);
        if (same) return value(1);
        if (is(right, IdMinusOne, rightType)) return Replace(unary(OpSub, take(left)));
        return {};
    case OpMod:
        if ((zeroLeft && exact) || (IsIntegralType(leftType) && oneRight) || same) return value(0);
        return {};
    case OpPow:
        if (oneLeft || zeroRight) return value(1);
        if (oneRight) return Replace(take(left));
        return {};
    default: return {};
    }
}

namespace {

// The operator node whose subtree its parent's simplification has just reordered: it
// need not reorder again when its own mark says that nothing would change.
const Expression* reorderedByParent = nullptr;

}  // namespace

void ExprBinary::HandOverReordered(const Expression* operand) { reorderedByParent = operand; }

bool ExprBinary::TakeReordered(const Expression* node) {
    const bool trusted = reorderedByParent == node && ReorderedStable(node);
    reorderedByParent = nullptr;
    return trusted;
}

Expression* ExprBinary::Simplify(ExprBinary* node, int32_t wanted) {
    const bool trusted = TakeReordered(node);
    if (!node->left || !node->right) return node;
    // Concatenations become one sum of strings, with nested ones flattened into it.
    if (node->op == OpConcat || (node->op == OpAdd && wanted == DtypeStr)) {
        auto* sum = new ExprSum(nullptr, node->block, DtypeStr);
        sum->AddOperand(node->TakeLeft(), false);
        sum->AddOperand(node->TakeRight(), false);
        return ReplaceNode(node, sum, wanted);
    }
    uint32_t options = node->GetOptionFlags();
    const bool ordered = (options & OptExpressionOrder) != 0;
    if (ordered && !trusted) node->Reorder(wanted);
    if ((options & OptConstantFolding) && node->GetConstValue(wanted)) {
        node->ReleaseRefs();
        return node;
    }
    int32_t leftType, rightType;
    node->OperandTypes(wanted, leftType, rightType);
    Expression* const left = node->left;
    Expression* const right = node->right;
    HandOverReordered(ordered ? node->left : nullptr);
    node->left = SimplifyExpr(node->left, leftType);
    HandOverReordered(ordered ? node->right : nullptr);
    node->right = SimplifyExpr(node->right, rightType);
    HandOverReordered(nullptr);
    // Nothing changed below or here: simplifying the node again would change nothing.
    const bool settled = ordered && node->reorderedFlag && node->left == left &&
                         node->right == right && StaysSimplified(left, leftType) &&
                         StaysSimplified(right, rightType);
    Outcome outcome;
    if (options & OptUseIdentities) outcome = ApplyIdentities(node, node->left, node->right, wanted);
    if (outcome.constant) {
        ExprTerm* constant = outcome.constant;
        constant->CopyAttributes(node);
        node->SetConstTerm(constant);
        node->ReleaseRefs();
        return node;
    }
    if (outcome.replacement) return ReplaceNode(node, outcome.replacement, wanted);
    if (settled) SimplifiedNodes::KeepSimplified(node, wanted);
    return node;
}

namespace {

bool IsConstant(Expression* e) { return e->Fold(DtypeAny, 0); }
bool IsTermOrUnary(Expression* e) {
    return e->Kind() == ExprKindTerm || e->Kind() == ExprKindUnary;
}

// One operand's answer to IsConstant, asked once while the operand stays in place.
class ConstAnswer {
public:
    bool Of(Expression* e) {
        if (known < 0) known = IsConstant(e) ? 1 : 0;
        return known == 1;
    }
    void Forget() { known = -1; }
    void Swap(ConstAnswer& other) { std::swap(known, other.known); }

private:
    int8_t known = -1;
};

}  // namespace

// Whether reordering the operand again would change nothing: an operator node knows it
// from its last reordering; a unary node reorders only its operand; sums are not tracked;
// other nodes have nothing to reorder.
bool ExprBinary::ReorderedStable(const Expression* e) {
    const int32_t kind = e->Kind();
    if (kind == ExprKindBinary) return static_cast<const ExprBinary*>(e)->reorderedFlag;
    if (kind == ExprKindUnary) {
        const Expression* operand = static_cast<const ExprUnary*>(e)->Operand();
        return !operand || ReorderedStable(operand);
    }
    return kind != ExprKindSum;
}

// Constants go to the left and compound operands to the right, so that constant parts
// meet and fold.
void ExprBinary::Reorder(int32_t wanted) {
    // A node kept as simplified was reordered with nothing to change, and is as it was.
    if (SimplifiedNodes::Find(this)) return;
    FailedFolds failedFolds;
    reorderedFlag = false;
    if (!left || !right) return;
    left->Reorder(wanted);
    right->Reorder(wanted);
    bool changed = false;
    ConstAnswer leftConst, rightConst;
    if ((IsLogicOp(op) || op == OpAdd || op == OpMul) && rightConst.Of(right) &&
        !leftConst.Of(left)) {
        std::swap(left, right);
        leftConst.Swap(rightConst);
        changed = true;
    }
    if (left->Kind() == ExprKindBinary && IsTermOrUnary(right)) {
        auto* inner = static_cast<ExprBinary*>(left);
        if (inner->op != op && !leftConst.Of(left) && Commutes(op)) {
            std::swap(left, right);
            leftConst.Swap(rightConst);
            changed = true;
        } else if (inner->op == op && Associates(op, this, inner) && inner->right &&
                   inner->right->Kind() == ExprKindBinary) {
            std::swap(inner->right, right);
            inner->ForgetOwnFold();
            FailedFolds::Forget(inner);
            ForgetNode(inner);
            inner->reorderedFlag = false;
            leftConst.Forget();
            rightConst.Forget();
            changed = true;
        }
    }
    if (leftConst.Of(left) && !rightConst.Of(right) && right->Kind() == ExprKindBinary) {
        auto* inner = static_cast<ExprBinary*>(right);
        if (inner->op == op && Associates(op, this, inner) && inner->left &&
            IsConstant(inner->left)) {
            // k1 op (k2 op x) becomes (k1 op k2) op x.
            Expression* x = inner->right;
            inner->right = inner->left;
            inner->left = left;
            left = inner;
            right = x;
            inner->ForgetOwnFold();
            FailedFolds::Forget(inner);
            ForgetNode(inner);
            inner->reorderedFlag = false;
            changed = true;
        }
    }
    // Only the rearranged nodes change value: the operands that moved keep their answers,
    // so that a long chain is not walked again at every node.
    if (changed) {
        ForgetOwnFold();
        FailedFolds::Forget(this);
        ForgetNode(this);
        QueryMemo::ForgetAll();
    }
    reorderedFlag = !changed && ReorderedStable(left) && ReorderedStable(right);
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
