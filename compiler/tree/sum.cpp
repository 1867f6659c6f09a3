/*
 * Holds additions and concatenations as one flat list of operands and turns it into VM code or C
 * text. AddSigned does the flattening, splitting nested operators and turning subtraction into
 * negated operands, so that later passes only have a list to join. The data type decides how:
 * DtypeStr concatenates, other types add. GenerateCode sets a constant form against a computed
 * one; the routines behind it gather constants on the way, and the C string routine walks the list
 * backwards while the others go forwards. Operands added without cloning belong to the sum from
 * then on.
 */
#include "compiler/tree/sum.h"

#include <string>

#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {
// The longest string constant a sum builds by joining constants.
constexpr uint32_t MaxLiteral = 255;
// The system call that joins the two strings on top of the stack.
constexpr uint32_t ScallConcat = 22;

bool IsOperator(Expression* e, int32_t kind, int32_t op) {
    return e && e->Kind() == kind && e->Operator() == op;
}

ExprRefAddr* AsRefAddr(Expression* e) {
    return e && e->Kind() == ExprKindRefAddr ? static_cast<ExprRefAddr*>(e) : nullptr;
}

// The base address a DataAddress term of a Based variable stands for, else null.
Expression* BaseOfDataAddress(Expression* e) {
    if (!e || e->Kind() != ExprKindTerm) return nullptr;
    auto* term = static_cast<ExprTerm*>(e);
    Variable* variable = term->VariableOf();
    if (term->TermClass() != TermDataAddress || term->Arguments() ||
        !variable || !variable->IsBased())
        return nullptr;
    return variable->BaseExpression();
}

// A variable named by a DataAddress term without indexes or members, else null.
Variable* PlainDataAddress(Expression* e) {
    if (!e || e->Kind() != ExprKindTerm) return nullptr;
    auto* term = static_cast<ExprTerm*>(e);
    if (term->TermClass() != TermDataAddress || term->Arguments())
        return nullptr;
    Variable* variable = term->VariableOf();
    return variable && !variable->IsIndirect() && !(variable->Flags() & VarByRef) ? variable
                                                                                  : nullptr;
}

// The stack width of an integral sum's type; 0 for a type without an integral sum.
uint32_t IntegralWidth(int32_t type) {
    switch (type) {
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return 2;
    case DtypeLong:
    case DtypeULong:
    case DtypeIntegral: return 4;
    default: return 0;
    }
}

// Width 4 is treated apart because shifting a 32-bit value by 32 is undefined. Width 2 gives (1 <<
// 16) - 1, which is 0xFFFF.
uint32_t WidthMask(uint32_t width) { return width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1; }

uint8_t BySize(uint32_t width, uint8_t byteForm, uint8_t wordForm, uint8_t longForm) {
    return width == 1 ? byteForm : width == 2 ? wordForm : longForm;
}

void PushConstant(Code* code, uint32_t width, uint32_t value) {
    code->EmitByte(BySize(width, PSHI_B, PSHI_W, PSHI_D));
    code->EmitValue(value, width);
}

// Adds a constant to the value on the stack: small steps by increments and decrements,
// others by a push and an addition.
void AddToTop(Code* code, uint32_t width, uint32_t value) {
    const uint32_t ones = WidthMask(width);
    // Masking brings negative constants into the range compared with ones. For width 2, -2 becomes
    // 0xFFFE, so steps is -(0xFFFF - 0xFFFE + 1) = -2 and two DEC_W are written.
    value &= ones;
    const uint8_t inc = BySize(width, INC_B, INC_W, INC_D);
    const uint8_t dec = BySize(width, DEC_B, DEC_W, DEC_D);
    int32_t steps = 0;
    // A third step is allowed for width 4 only, where three one-byte instructions still replace a
    // push with four value bytes and an addition.
    if (value <= 2 || (width == 4 && value == 3))
        steps = static_cast<int32_t>(value);
    else if (value == ones || value == ones - 1 || (width == 4 && value == ones - 2))
        steps = -static_cast<int32_t>(ones - value + 1);
    if (steps || !value) {
        for (int32_t i = 0; i < steps; i++) code->EmitByte(inc);
        for (int32_t i = 0; i > steps; i--) code->EmitByte(dec);
        return;
    }
    PushConstant(code, width, value);
    code->EmitByte(BySize(width, ADD_B, ADD_W, ADD_D));
}

// The constant string of an operand, or null.
ExprTerm* ConstantText(Expression* e) {
    // With folding off no operand counts as constant text, which also stops the joining of
    // literals in both string generators. The expression must not be null.
    if (!(e->GetOptionFlags() & OptConstantFolding)) return nullptr;
    ExprTerm* value = e->GetConstValue(DtypeStr);
    return value && value->TermClass() == TermString ? value : nullptr;
}
}  // namespace

ExprSum::ExprSum(Expression* first, Block* block, int32_t type) : Expression(block, type) {
    if (!first) return;
    // The first operand is taken over, not copied. While the type is DtypeNull an addition,
    // subtraction or concatenation is split whatever its own type, and the sum then takes the type
    // of the first operand in its list.
    AddOperand(first, false);
    if (type == DtypeNull && operands && operands->GetExpression())
        dataType = operands->GetExpression()->DataType();
}

ExprSum::ExprSum(const ExprSum& other)
    : Expression(other),
      operands(other.operands ? new ExprList(*other.operands) : nullptr),
      convertToString(other.convertToString) {}

ExprSum::~ExprSum() { delete operands; }

int32_t ExprSum::Kind() const { return ExprKindSum; }

Expression* ExprSum::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

int32_t ExprSum::GetType(int32_t wanted, bool fixOperands) {
    Expression* first = operands ? operands->GetExpression() : nullptr;
    return first ? first->GetType(wanted, fixOperands) : Expression::GetType(wanted, fixOperands);
}

// The sum folds through its operands: a dropped cache drops that answer too.
void ExprSum::DropConstCache() {
    Expression::DropConstCache();
    foldedFlag = false;
}

// ---- Building ----

void ExprSum::AppendOperand(Expression* expression, bool clone) {
    if (!expression) return;
    Expression* operand = clone ? expression->Clone(true) : expression;
    if (operands)
        operands->Append(operand, false);
    else
        operands = new ExprList(operand);
}

// An operator node joins the sum only when it is of the sum's kind: a numeric addition
// inside a concatenation stays one operand, so that "a" & (1 + 2) gives "a3".
bool ExprSum::Flattens(Expression* expression) const {
    const bool joins = IsOperator(expression, ExprKindBinary, OpConcat) ||
                       IsOperator(expression, ExprKindBinary, OpAdd) ||
                       IsOperator(expression, ExprKindBinary, OpSub);
    if (!joins || dataType == DtypeNull) return joins;
    if (expression->Operator() == OpConcat) return dataType == DtypeStr;
    const int32_t type = expression->DataType();
    // String and non-string nodes do not mix, but numeric types do: a DtypeLong sum takes in a
    // DtypeInt addition, since only being DtypeStr or not is compared.
    return type == DtypeNull || (type == DtypeStr) == (dataType == DtypeStr);
}

void ExprSum::AddOperand(Expression* expression, bool clone) {
    AddSigned(expression, clone, false);
}

// Subtracting a difference adds its right side back, and a negation loses its sign.
void ExprSum::AddSigned(Expression* expression, bool clone, bool negated) {
    if (!expression) return;
    // A concatenation under a minus cannot be split, since the sign belongs to the joined value;
    // it falls through to the branch that wraps it whole.
    if (Flattens(expression) && !(negated && expression->Operator() == OpConcat)) {
        auto* node = static_cast<ExprBinary*>(expression);
        const bool subtract = node->Operator() == OpSub;
        Expression* left = clone ? node->Left() : node->TakeLeft();
        Expression* right = clone ? node->Right() : node->TakeRight();
        AddSigned(left, clone, negated);
        AddSigned(right, clone, negated != subtract);
        if (!clone) delete node;
    } else if (negated && IsOperator(expression, ExprKindUnary, OpSub)) {
        auto* negation = static_cast<ExprUnary*>(expression);
        AddSigned(clone ? negation->Operand() : negation->TakeOperand(), clone, false);
        if (!clone) delete negation;
    } else if (negated) {
        Expression* inner = clone ? expression->Clone(true) : expression;
        auto* negation = new ExprUnary(OpSub, inner, block, expression->DataType());
        negation->SetLine(expression->Line());
        negation->SetClass(expression->GetClass());
        AppendOperand(negation, false);
    } else if (expression->Kind() == ExprKindSum) {
        auto* sum = static_cast<ExprSum*>(expression);
        for (ExprList* node = sum->operands; node; node = node->Next()) {
            AddSigned(node->GetExpression(), clone, false);
            // The moved operand is cleared from the nested list, or deleting that sum would delete
            // it as well.
            if (!clone) node->Replace(nullptr, false, 0);
        }
        if (!clone) delete sum;
    } else if (Expression* base = BaseOfDataAddress(expression)) {
        // The base belongs to the variable, so it is copied even when the expression itself is
        // taken over.
        AppendOperand(base, true);
        if (!clone) delete expression;
    } else {
        AppendOperand(expression, clone);
    }
}

void ExprSum::AddConstant(int32_t type, double value) {
    AppendOperand(ExprTerm::NewConstant(block, type, value), false);
}

void ExprSum::AddVariable(Variable* variable) {
    AppendOperand(new ExprRefAddr(variable, block), false);
}

void ExprSum::AddRefAddr(ExprRefAddr* reference) { AppendOperand(reference, false); }

// ---- Constant values ----

bool ExprSum::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    if (ExprTerm* cached = mode ? nullptr : CachedConstant()) {
        stack->PushCopy(cached, false);
        return true;
    }
    if (!operands) {
        if (dataType == DtypeStr)
            stack->PushString("", true);
        else if (dataType == DtypeSng)
            stack->Push(ExprTerm::NewConstant(block, DtypeSng, 0.0));
        else
            stack->Push(NewIntegralTerm(
                block, TypeHasAttr(dataType, AttrIntegral) ? dataType : int32_t{TermIntegral}, 0));
        return true;
    }
    const int32_t start = stack->Depth();
    const int32_t op = dataType == DtypeStr ? OpConcat : OpAdd;
    // Works as a left fold that keeps one result above start: for 1, 2, 3 the stack holds 1, then
    // 1 and 2 become 3, then 3 and 3 become 6. The right operand is popped first because it was
    // pushed last. ApplyBinary leaves both operands to this loop, which deletes them whether or
    // not it succeeds.
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        bool ok = operand && operand->Evaluate(stack, mode, wanted);
        if (ok && node != operands) {
            ExprTerm* right = stack->Pop();
            ExprTerm* left = stack->Pop();
            ExprTerm* result = left && right ? ApplyBinary(op, left, right, block) : nullptr;
            delete left;
            delete right;
            ok = result != nullptr;
            if (ok) stack->Push(result);
        }
        if (!ok) {
            // On failure the stack goes back to its height at entry, so the caller does not find
            // half a sum on it.
            stack->DropTop(stack->Depth() - start);
            return false;
        }
    }
    return true;
}

bool ExprSum::Fold(int32_t wanted, int32_t mode) {
    // Only a success in mode 0 is remembered. A failure is tried again at the next call, and other
    // modes neither use nor set the flag.
    if (foldedFlag && !mode) return true;
    if (!(GetOptionFlags() & OptConstantFolding) || !operands) return false;
    const bool folds = operands->AllFold(wanted, mode);
    if (folds && !mode) foldedFlag = true;
    return folds;
}

void ExprSum::MergeStringConstants() {
    // After a join node stays in place, so the joined text meets the next neighbour too: "a", "b",
    // "c" become "ab", "c" and then "abc". Lengths of 200 and 55 still join; 200 and 56 do not,
    // and the walk moves on.
    for (ExprList* node = operands; node && node->Next();) {
        ExprTerm* left = ConstantText(node->GetExpression());
        ExprTerm* right = left ? ConstantText(node->Next()->GetExpression()) : nullptr;
        const uint32_t length =
            right ? static_cast<uint32_t>(left->TextLength() + right->TextLength()) : 0;
        if (!right || length > MaxLiteral) {
            node = node->Next();
            continue;
        }
        std::string text(left->Text(), static_cast<size_t>(left->TextLength()));
        text.append(right->Text(), static_cast<size_t>(right->TextLength()));
        ExprTerm* joined = ExprTerm::NewStringN(block, text.data(), static_cast<int32_t>(length));
        joined->CopyAttributes(node->GetExpression());
        joined->SetType(DtypeStr);
        node->Replace(joined, true, 0);
        node->RemoveAt(1);
    }
}

Expression* ExprSum::Simplify(ExprSum* sum, int32_t wanted) {
    if (!sum->operands) return sum;
    sum->operands->SimplifyAll(wanted, false);
    // Numeric constants stay separate operands here; the integral generators add them up. Joining
    // strings changes the list, so an answer cached for the old one has to go.
    if ((sum->GetOptionFlags() & OptConstantFolding) && sum->dataType == DtypeStr) {
        sum->MergeStringConstants();
        sum->DropConstCache();
    }
    return sum;
}

// Compares by position, so a + b and b + a count as different. Two sums without a list are the
// same, but a null operand on either side makes the answer false.
bool ExprSum::SameAs(Expression* other) {
    if (!other || other->Kind() != ExprKindSum) return false;
    ExprList* theirs = static_cast<ExprSum*>(other)->operands;
    if (!operands || !theirs) return operands == theirs;
    if (operands->Count() != theirs->Count()) return false;
    for (ExprList *a = operands, *b = theirs; a && b; a = a->Next(), b = b->Next()) {
        Expression* mine = a->GetExpression();
        if (!mine || !b->GetExpression() || !mine->SameAs(b->GetExpression())) return false;
    }
    return true;
}

// ---- Passes that reach every operand ----

ExprOperands ExprSum::GetOperands() const { return {nullptr, nullptr, operands}; }

void ExprSum::AttachNote(Symbol* dependent, uint32_t offset) {
    if (operands) operands->AttachNote(dependent, offset);
}

int32_t ExprSum::InferType(int32_t mode) {
    if (!operands) return 0;
    const int32_t errors = operands->InferTypes(mode);
    if (dataType == DtypeNull && operands->GetExpression())
        dataType = operands->GetExpression()->DataType();
    return errors;
}

bool ExprSum::IsStringValue() { return dataType == DtypeStr; }

bool ExprSum::QueryCapability(int32_t query, int32_t) {
    return query == 0 && operands && operands->AllQuery(query);
}

bool ExprSum::PrepareCode(CodeGen* gen, Code* code, int32_t wanted) {
    if (!operands) return true;
    bool agree = true, folded = true;
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) continue;
        // The call stands before the && so that the remaining operands are prepared even after one
        // has refused.
        agree = operand->PrepareCode(gen, code, wanted) && agree;
        folded = folded && operand->IsFolded();
    }
    return agree || folded;
}

void ExprSum::Reorder(int32_t wanted) {
    if (operands) operands->Reorder(wanted);
}

// ---- Check ----

int32_t ExprSum::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    int32_t errors = Expression::Check(mode, flags);
    if (!operands) ThrowInternal("missing expression list for sum", line, GetModule());
    const bool concatenation = dataType == DtypeStr;
    bool typed = dataType != DtypeNull;
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) ThrowInternal("missing expression for sum", line, GetModule());
        int32_t found = operand->Check(0, flags);
        // WrapInCStr may put a conversion in the operand's place, therefore the operand is read
        // from the node again before its type is looked at.
        if (concatenation && convertToString) found += node->WrapInCStr(DtypeStr, 0, flags);
        errors += found;
        operand = node->GetExpression();
        const int32_t type = operand->DataType();
        if (!typed) {
            dataType = type;
            typed = true;
            continue;
        }
        const bool allowed = type == DtypeStr || type == DtypeUndefined ||
                             TypeHasAttr(type, AttrIntegral | AttrReal);
        if (found || (allowed && TypeMatches(dataType, type))) continue;
        errors += ReportExprError(
            operand, MsgError, "%s operator type conflict - expected type %s, actual type %s",
            concatenation ? "concatenation" : "sum", DataTypeName(dataType), operand->TypeName(0));
    }
    return errors;
}

// ---- Code ----

// The constant integral value of an operand, when it has one.
bool ExprSum::IsConstantOperand(Expression* operand) {
    ExprTerm* value = operand->GetConstValue(DtypeAny);
    return value && IsIntegralValue(value->TermClass());
}

void ExprSum::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) {
    const bool concatenation = dataType == DtypeStr;
    // A routine that reads a String through its reference (Asc) takes a concatenation's
    // value: the new String is where it reads.
    if (concatenation && wanted == DtypeRef) wanted = DtypeStr;
    const int32_t type = wanted == DtypeAny ? dataType : wanted;
    if (type != DtypeStr && !TypeHasAttr(type, AttrIntegral | AttrReal))
        ThrowInternal("unexpected type for sum operation", line, GetModule());
    const bool vm = !code->IsC();
    // Both forms are built in buffers of their own, and ChooseCode decides between them. The
    // computed one stays empty when PrepareCode refuses or C text already has its constant. What
    // PrepareCode writes goes to probe and is thrown away.
    Code constant(code->codeType);
    Code computed(code->codeType);
    GenerateConstantCode(this, gen, wanted, &constant);
    Code probe(code->codeType);
    // C text takes the constant whenever there is one.
    if ((vm || !constant.Size()) && PrepareCode(gen, &probe, wanted)) {
        if (concatenation) {
            if (vm)
                GenerateVmString(gen, &computed);
            else
                GenerateCString(gen, &computed);
            if (type != DtypeStr) {
                Code value(code->codeType);
                value.AppendCode(&computed, 0);
                computed.Reset();
                ConvertCode(this, gen, &computed, DtypeStr, type, &value);
            }
        } else if (vm) {
            GenerateVmIntegral(gen, type, &computed);
        } else {
            GenerateCIntegral(gen, type, &computed);
        }
    }
    ChooseCode(this, wanted, code, &computed, &constant, nullptr);
}

void ExprSum::GenerateVmString(CodeGen* gen, Code* code) {
    // Keeps at most one string on the stack between operands. Neighbouring constants collect in
    // pending, and pushed emits the join as soon as a second string is there. For "a" & "b" & x &
    // "c" the code pushes "ab", pushes x, joins, pushes "c" and joins.
    std::string pending;
    bool havePending = false;
    int32_t values = 0;
    bool joined = false;
    auto pushed = [&]() {
        if (++values < 2) return;
        code->EmitOpByte(SCALL, ScallConcat);
        values--;
        joined = true;
    };
    auto flush = [&]() {
        if (!havePending) return;
        // Empty constants push nothing, so x & "" is x alone without a system call.
        if (!pending.empty()) {
            EmitStringLiteral(gen, code, pending.data(), static_cast<uint32_t>(pending.size()));
            pushed();
        }
        pending.clear();
        havePending = false;
    };
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) ThrowInternal("missing operand", line, GetModule());
        if (ExprTerm* value = ConstantText(operand)) {
            const auto length = static_cast<size_t>(value->TextLength());
            // The limit concerns joining only: a single constant longer than MaxLiteral still goes
            // out whole as one literal.
            if (pending.size() + length > MaxLiteral) flush();
            pending.append(value->Text(), length);
            havePending = true;
            continue;
        }
        flush();
        operand->GenerateCode(gen, DtypeStr, code, 0);
        pushed();
    }
    flush();
    if (!values) EmitStringLiteral(gen, code, "", 0);
    code->resultMark = joined ? 0 : 1;
}

void ExprSum::GenerateVmIntegral(CodeGen* gen, int32_t type, Code* code) {
    const uint32_t width = IntegralWidth(type);
    if (!width) ThrowInternal("unexpected type for sum operation", line, GetModule());
    const uint32_t mask = WidthMask(width);
    const uint8_t add = BySize(width, ADD_B, ADD_W, ADD_D);
    // With the constants at the front, their sum is known before the first address is pushed and
    // can go into that instruction. The head of the list may change, so operands takes the new
    // one.
    if (operands) operands = ExprList::ConstantsFirst(operands);
    // The constant holds what has been gathered but not yet written; an operand that writes code
    // uses it up, and it starts again from 0. The count in values only tells whether a running sum
    // is on the stack; it is not the stack's depth.
    uint32_t constant = 0;
    int32_t values = 0;
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) ThrowInternal("missing operand", line, GetModule());
        if (IsConstantOperand(operand)) {
            // The addition wraps at the width: for width 2, 4 and 0xFFFF give 0x10003, which the
            // mask cuts to 3.
            constant = (constant + operand->GetConstValue(DtypeAny)->Word()) & mask;
            continue;
        }
        ExprRefAddr* reference = AsRefAddr(operand);
        Variable* variable = PlainDataAddress(operand);
        if (reference && reference->IsDereference()) {
            // The pointer stored at the running sum plus the constant.
            if (!values) {
                // With nothing on the stack the constant is itself the address to read. Otherwise
                // the constant is added to the running sum, and PSHIS_W puts the word stored there
                // in its place.
                code->EmitOpWord(PSHA_W, constant);
                values = 1;
            } else {
                if (constant) AddToTop(code, width, constant);
                code->EmitByte(PSHIS_W);
            }
        } else if (reference) {
            reference->GenerateCode(gen, DtypeUInt, code, constant);
            if (values++) code->EmitByte(add);
        } else if (!values && width == 2 && variable) {
            // The address of the variable and the constant in one push.
            const bool frame = variable->StorageClass() != StorageStatic;
            variable->EmitVmAddressOp(code, frame ? PSHR_A : PSHI_W, constant, 2);
            values = 1;
        } else if (!values && width == 2 && operand->HasTermClass(TermCodeAddress) &&
                   operand->Kind() == ExprKindTerm && operand->GetSymbol()) {
            // The symbol reference is noted before the push is written and names the place one
            // byte on, past the opcode, where the address word begins.
            code->AddSymbolRef(operand->GetSymbol(), code->Size() + 1, true);
            code->EmitOpWord(PSHI_W, constant);
            values = 1;
        } else {
            operand->GenerateCode(gen, type, code, 0);
            if (values++) code->EmitByte(add);
            // The constant is added after the operand, as it is not passed into the operand's own
            // code. A constant of 5 at width 2 becomes a push of 5 and ADD_W.
            AddToTop(code, width, constant);
        }
        constant = 0;
    }
    // What is left over is added at the end; a sum of constants alone is pushed as one value, even
    // when it is 0.
    if (values)
        AddToTop(code, width, constant);
    else
        PushConstant(code, width, constant);
}

// Right-nested joins: a & b & c is vdStrCat(a, vdStrCat(b, c)); neighbouring constants
// are joined into one literal.
void ExprSum::GenerateCString(CodeGen* gen, Code* code) {
    // The list is walked from its last operand to its first, and text holds the finished tail,
    // which join puts behind each new piece. For a & "b" & "c" the constants collect as "bc", and
    // a then gives vdStrCat(a, "bc").
    std::string pending;
    bool havePending = false;
    Code text(code->codeType);
    auto join = [&](Code* piece) {
        if (text.Size()) {
            Code joined(code->codeType);
            joined.Append("vdStrCat(");
            joined.AppendCode(piece, 0);
            joined.Append(", ");
            joined.AppendCode(&text, 0);
            joined.Append(")");
            text.Reset();
            piece = &joined;
            text.AppendCode(piece, 0);
            return;
        }
        text.AppendCode(piece, 0);
    };
    auto literal = [&](Code* out) {
        EmitStringLiteral(gen, out, pending.data(), static_cast<uint32_t>(pending.size()));
        pending.clear();
        havePending = false;
    };
    auto joinPending = [&]() {
        Code piece(code->codeType);
        literal(&piece);
        join(&piece);
    };
    // The operands are computed in the order of the TQVM's concatenation.
    CSequence order(operands);
    const int32_t count = operands ? operands->Count() : 0;
    for (int32_t i = count - 1; i >= 0; i--) {
        Expression* operand = operands->GetExpr(i);
        if (!operand) ThrowInternal("missing operand", line, GetModule());
        if (ExprTerm* value = ConstantText(operand)) {
            const auto length = static_cast<size_t>(value->TextLength());
            if (pending.size() + length > MaxLiteral) joinPending();
            pending.insert(0, value->Text(), length);
            havePending = true;
            continue;
        }
        Code piece(code->codeType);
        // Constants waiting in pending follow this operand directly, so they are joined to it
        // first and the pair is then put before the tail.
        if (havePending) piece.Append("vdStrCat(");
        operand->GenerateCode(gen, DtypeStr, &piece, 0);
        if (havePending) {
            piece.Append(", ");
            literal(&piece);
            piece.Append(")");
        }
        join(&piece);
    }
    if (havePending || !text.Size()) joinPending();
    order.Write(&text, code);
}

void ExprSum::GenerateCIntegral(CodeGen* gen, int32_t type, Code* code) {
    const uint32_t width = IntegralWidth(type) ? IntegralWidth(type) : 4;
    if (operands) operands = ExprList::ConstantsFirst(operands);
    ExprList* node = operands;
    uint32_t constant = 0;
    // Only constants at the front are gathered; the loop stops at the first other operand and
    // leaves node on it. For 4, 3, x the constant is 7 and the text becomes x + 7.
    for (; node && node->GetExpression() && !AsRefAddr(node->GetExpression()) &&
           IsConstantOperand(node->GetExpression());
         node = node->Next())
        constant =
            (constant + node->GetExpression()->GetConstValue(DtypeAny)->Word()) & WidthMask(width);
    // The operands are computed in the order of the TQVM's sum.
    CSequence order(node);
    Code text(code->codeType);
    for (; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) ThrowInternal("missing operand", line, GetModule());
        if (text.Size()) text.Append(" + ");
        GenerateCEnclosed(gen, operand, type, &text);
    }
    if (text.Size() && constant) text.Append(" + ");
    // A constant of 0 is written only when there is no other text, so the sum still yields a
    // value.
    if (!text.Size() || constant) {
        ExprTerm* value = NewIntegralTerm(block, type, constant);
        value->GenerateCode(gen, type, &text, 0);
        delete value;
    }
    Code ordered(code->codeType);
    order.Write(&text, &ordered);
    const char* written = ordered.Terminate(0);
    // Parentheses are set only when asked for and when the text contains a plus, so a plain single
    // operand stays bare. A plus inside an operand's own text counts too and merely adds a pair.
    const bool enclose = parenthesise && std::string(written).find(" + ") != std::string::npos;
    if (enclose) code->Append("(");
    code->AppendCode(&ordered, 0);
    if (enclose) code->Append(")");
}

bool ExprSum::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) {
    if (!code->IsC() || dataType != DtypeStr) return false;
    // Operands write to a scratch buffer, so that when one refuses after others have written, the
    // caller's code has received nothing from this sum.
    Code scratch(code->codeType);
    for (ExprList* node = operands; node; node = node->Next()) {
        Expression* operand = node->GetExpression();
        if (!operand) ThrowInternal("missing operand", line, GetModule());
        if (!operand->GenerateOutputCode(gen, &scratch, flags)) return false;
    }
    code->AppendCode(&scratch, 0);
    return true;
}

char* ExprSum::ToString(char* text, uint32_t flags) {
    // With DumpBrackets two operands read [a] + [b], without it a + b; a null operand still takes
    // its place in the text.
    const bool brackets = flags & DumpBrackets;
    if (!operands) return StrAppendN(text, "<null>");
    for (ExprList* node = operands; node; node = node->Next()) {
        if (node != operands) text = StrAppendN(text, " + ");
        if (brackets) text = StrAppendN(text, "[");
        Expression* operand = node->GetExpression();
        text = operand ? operand->ToString(text, flags) : StrAppendN(text, "<null>");
        if (brackets) text = StrAppendN(text, "]");
    }
    return text;
}
