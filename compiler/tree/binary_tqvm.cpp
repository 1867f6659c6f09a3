// Binary operator code: the choice among the constant, the strength-reduced and the
// computed form, and the TQVM forms of every operator.
#include "compiler/tree/binary.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/structref.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/querymemo.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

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
    int32_t row = IsComparisonOp(op)           ? op - OpEq
                  : IsLogicOp(op)              ? op - OpAnd + 6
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

// Whether an operand is 1 and whether it is -1, its constant value asked once.
struct UnitTests {
    bool plus;
    bool minus;
};

UnitTests UnitsOf(Expression* e) {
    if (e->Kind() != ExprKindTerm) {
        ExprTerm* value = e->GetConstValue(DtypeAny);
        return {value && value->IsUnitConst(false), value && value->IsUnitConst(true)};
    }
    // A literal answers for itself, as it does when asked (asking could cache a copy of
    // it); another term asks its value once, which is a unit only as a literal.
    auto* term = static_cast<ExprTerm*>(e);
    ExprTerm* value = IsLiteralClass(term->TermClass()) ? term : term->GetConstValue(DtypeAny);
    if (!value || !IsLiteralClass(value->TermClass())) return {false, false};
    return {value->IsUnitConst(false), value->IsUnitConst(true)};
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

// Whether an operand's code is all its writing does: it reads variables, constants and
// elements at indexes of the same kind. A call is written again for each form, since an
// inline one takes room in the frame each time.
bool WritesOnlyCode(Expression* operand) {
    std::vector<Expression*> pending{operand};
    auto addList = [&](ExprList* list) {
        for (; list; list = list->Next()) pending.push_back(list->GetExpression());
    };
    while (!pending.empty()) {
        Expression* e = pending.back();
        pending.pop_back();
        if (!e) continue;
        switch (e->Kind()) {
        case ExprKindBinary:
            pending.push_back(static_cast<ExprBinary*>(e)->Left());
            pending.push_back(static_cast<ExprBinary*>(e)->Right());
            break;
        case ExprKindUnary: pending.push_back(static_cast<ExprUnary*>(e)->Operand()); break;
        case ExprKindSum: addList(static_cast<ExprSum*>(e)->Operands()); break;
        case ExprKindTerm: {
            auto* term = static_cast<ExprTerm*>(e);
            const int32_t termClass = term->TermClass();
            const bool read = termClass == TermVarRef || termClass == TermArrayRef ||
                              termClass == TermParmRef ||
                              termClass == TermRetValRef || termClass == TermConstRef ||
                              termClass == TermEnumMember ||
                              (IsLiteralClass(termClass) && termClass != TermString);
            if (!read) return false;
            addList(term->Arguments());
            break;
        }
        default: return false;
        }
    }
    return true;
}

// The code of the operands while their operator node writes its forms: the reduced and
// the computed form mostly start from the same operand in the same type, which is written
// once and copied. Written again for each form, an operand that is itself such a node
// over an indexed read made a nest of n of them cost 2^n.
class OperandCodes {
public:
    explicit OperandCodes(const ExprBinary* node) : node(node), outer(open) { open = this; }
    ~OperandCodes() { Close(); }
    // A node that writes in place writes its operands straight into the buffer too.
    void Close() {
        if (open == this) open = outer;
    }
    OperandCodes(const OperandCodes&) = delete;
    OperandCodes& operator=(const OperandCodes&) = delete;

    // The operand's code in the type, appended to code; written afresh when no node keeps
    // its operands or the kept code cannot be appended twice.
    static void Append(const ExprBinary* owner, Expression* operand, CodeGen* gen, int32_t type,
                       Code* code) {
        if (!open || open->node != owner) {
            operand->GenerateCode(gen, type, code, 0);
            return;
        }
        open->AppendKept(operand, gen, type, code);
    }

private:
    struct Kept {
        Expression* operand;
        int32_t type;
        std::unique_ptr<Code> code;
    };

    void AppendKept(Expression* operand, CodeGen* gen, int32_t type, Code* code) {
        if (!WritesOnlyCode(operand)) {
            operand->GenerateCode(gen, type, code, 0);
            return;
        }
        auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
            return k.operand == operand && k.type == type;
        });
        if (found == kept.end()) {
            auto written = std::make_unique<Code>(code->codeType);
            operand->GenerateCode(gen, type, written.get(), 0);
            kept.push_back({operand, type, std::move(written)});
            found = kept.end() - 1;
        }
        code->AppendCode(found->code.get(), 0);
        code->resultMark = found->code->resultMark;
        if (!found->code->AppendsAgain()) kept.erase(found);
    }

    const ExprBinary* node;
    OperandCodes* outer;
    std::vector<Kept> kept;
    static inline OperandCodes* open = nullptr;
};

}  // namespace

// The answer depends on neither the wanted type nor the buffer, which the operands only
// pass on: one answer serves every node above that asks again.
bool ExprBinary::PrepareCode(CodeGen* gen, Code* code, int32_t wanted) {
    if (!left || !right) return false;
    if (QueryMemo::Known(this, QueryMemo::Prepared)) return true;
    bool leftAgrees = left->PrepareCode(gen, code, wanted) || left->IsFolded();
    bool rightAgrees = right->PrepareCode(gen, code, wanted) || right->IsFolded();
    if (leftAgrees && rightAgrees) QueryMemo::Record(this, QueryMemo::Prepared);
    return leftAgrees && rightAgrees;
}

void ExprBinary::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    if (!left || !right) ThrowInternal("missing operand", line, GetModule());
    QueryMemo memo;
    CodeType type = code->codeType;
    Code constant(type), reduced(type), probe(type);
    bool folded = GenerateConstantCode(this, gen, wanted, &constant);
    bool vm = !code->IsC();
    // Powers, concatenations and string comparisons in C are written as their constant.
    bool constantText = !vm && folded &&
                        (op == OpPow || op == OpConcat || IsStringValue() ||
                         (IsComparisonOp(op) && left->DataType() == DtypeStr));
    const bool computable = !constantText && PrepareCode(gen, &probe, wanted);
    // A step by one is the computed form's own short form too: the operand's code is made
    // once, not once for each form (twice at every level of a chain of "+ 1" is 2^n).
    const bool stepForm = vm && computable && (GetOptionFlags() & OptStrengthReduction) &&
                          UnitStepIsShortForm(wanted);
    OperandCodes operands(this);
    if (vm && !stepForm && (GetOptionFlags() & OptStrengthReduction))
        GenerateReduced(gen, wanted, &reduced);
    if (vm && computable && !constant.length && !reduced.length && !stepForm &&
        WritesInPlace()) {
        operands.Close();
        GenerateInPlace(this, code, &constant, [&] { GenerateVm(gen, wanted, code); });
        return;
    }
    if (!vm && computable && CTakesComputed(this, wanted, &constant)) {
        GenerateInPlace(this, code, &constant, [&] { GenerateC(gen, wanted, flags, code); });
        return;
    }
    Code computed(type);
    if (computable) {
        if (vm)
            GenerateVm(gen, wanted, &computed);
        else
            GenerateC(gen, wanted, flags, &computed);
    }
    // The computed step stands for the reduced one, which it equals byte for byte, so the
    // choice falls as it would between the two.
    ChooseCode(this, wanted, code, &computed, &constant, stepForm ? &computed : &reduced);
}

// An operator node on plain operands, or on operator nodes that decide the same for
// theirs, writes the same bytes wherever it is written.
bool ExprBinary::WritesInPlace() const {
    return DataType() != DtypeStr && IsPlainOperand(left) && IsPlainOperand(right);
}

// The short forms of strength reduction; nothing when none applies.
void ExprBinary::GenerateReduced(CodeGen* gen, int32_t wanted, Code* code) {
    // Each form asks for the types it reads, once its constant operand is found: most
    // operations have no short form, and comparisons and logic none at all.
    int32_t type = DtypeNull;
    int32_t leftType = DtypeNull, rightType = DtypeNull;
    switch (op) {
    case OpAdd:
    case OpSub: {
        type = VmType(GetType(wanted, false));
        bool up = false;
        Expression* other = UnitStep(type, up);
        if (!other) return;
        OperandCodes::Append(this, other, gen, type, code);
        code->EmitByte(StepOpcode(type, up));
        EmitKeepBits(type, code);
        break;
    }
    case OpMul: {
        const int32_t rightLog = right->Log2();
        bool rightConstant = rightLog != 0;
        Expression* other = rightConstant ? left : right;
        int32_t k = rightConstant ? rightLog : left->Log2();
        if (k < 1) return;
        type = VmType(GetType(wanted, false));
        if (k == 1 && IsRealType(type)) {
            OperandCodes::Append(this, other, gen, type, code);
            code->EmitByte(DUP_D);
            code->EmitByte(ADD_F);
        } else if (k == 1 && IsPlainIntegral(type)) {
            OperandCodes::Append(this, other, gen, type, code);
            code->EmitByte(DupOpcode(type));
            code->EmitByte(OpcodeOf(OpAdd, ColumnOf(type)));
        } else if (k > 1 && IsPlainIntegral(type)) {
            OperandCodes::Append(this, other, gen, type, code);
            code->EmitOpByte(PSHI_B, static_cast<uint32_t>(k));
            code->EmitByte(ShiftLeft(type));
        } else {
            return;
        }
        break;
    }
    case OpIntDiv: {
        // A shift rounds a negative value down where the division truncates it: only
        // unsigned values are divided by shifting.
        int32_t k = right->Log2();
        if (k < 1) return;
        OperandTypes(wanted, leftType, rightType);
        if (!ShiftRight(leftType) || !IsUnsignedType(leftType)) return;
        OperandCodes::Append(this, left, gen, leftType, code);
        code->EmitOpByte(PSHI_B, static_cast<uint32_t>(k));
        code->EmitByte(ShiftRight(leftType));
        type = leftType;
        break;
    }
    case OpDiv:
        if (right->Log2() != -1) return;
        OperandCodes::Append(this, left, gen, DtypeSng, code);
        code->EmitByte(DUP_D);
        code->EmitByte(ADD_F);
        type = DtypeSng;
        break;
    case OpPow:
        type = VmType(GetType(wanted, false));
        OperandTypes(wanted, leftType, rightType);
        if (IsIntegralType(type) && IsIntegralType(rightType) && IntegralConst(left) &&
            IsConstTwo(left)) {
            // 2 ^ n is 1 shifted left n times.
            uint32_t width = std::min<uint32_t>(VmWidth(type), 4);
            int32_t sized = width == 1 ? DtypeByte : width == 2 ? DtypeUInt : DtypeULong;
            code->EmitPushInt(1, width);
            OperandCodes::Append(this, right, gen, rightType, code);
            ConvertCode(this, gen, code, rightType, DtypeByte, nullptr);
            code->EmitByte(ShiftLeft(sized));
            ConvertCode(this, gen, code, sized, type, nullptr);
        } else if (IsConstTwo(right) && (BySize(type, 1, 1, 1) || IsRealType(type))) {
            OperandCodes::Append(this, left, gen, type, code);
            code->EmitByte(IsRealType(type) ? uint8_t{DUP_D} : DupOpcode(type));
            code->EmitByte(IsRealType(type) ? uint8_t{MUL_F} : BySize(type, MUL_B, MUL_W, MUL_D));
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
        bool negative = IsSignedType(value->TermClass()) || value->NegativeMark();
        code->EmitPushReal(negative ? static_cast<double>(static_cast<int32_t>(value->Word()))
                                    : static_cast<double>(value->Word()));
    } else if (IsIntegralType(type)) {
        OperandCodes::Append(this, operand, gen, type, code);
        ConvertCode(this, gen, code, type, DtypeSng, nullptr);
    } else {
        OperandCodes::Append(this, operand, gen, DtypeSng, code);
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
            OperandCodes::Append(this, constant == right ? left : right, gen, DtypeByte, code);
            code->EmitByte(low == 1 ? MASK_T : MASK_N);
            return true;
        }
        return false;
    }
    int32_t steps = 0;
    Expression* operand = SmallStep(type, steps);
    if (!operand) return false;
    OperandCodes::Append(this, operand, gen, type, code);
    bool up = (steps > 0) == (op == OpAdd);
    for (int32_t i = std::abs(steps); i > 0; i--) code->EmitByte(StepOpcode(type, up));
    EmitKeepBits(type, code);
    return true;
}

// A Bit's or a Nibble's sum, difference or product computes in its byte and keeps only its
// own bits, as its folded value does.
void ExprBinary::EmitKeepBits(int32_t type, Code* code) const {
    const uint8_t mask = SubByteMaskOpcode(type);
    if (mask && (op == OpAdd || op == OpSub || op == OpMul)) code->EmitByte(mask);
}

// The operand that + or - with a small integral constant (1 to 3, or their negatives)
// steps by INC or DEC, with the signed number of steps; null when the general form applies.
Expression* ExprBinary::SmallStep(int32_t type, int32_t& steps) {
    steps = 0;
    if ((op != OpAdd && op != OpSub) || !IsIntegralType(type) || !StepOpcode(type, true))
        return nullptr;
    for (Expression* constant : {right, left}) {
        if (constant == left && op == OpSub) break;
        ExprTerm* value = IntegralConst(constant);
        steps = value ? StepCount(value, type) : 0;
        if (steps) return constant == right ? left : right;
    }
    return nullptr;
}

// The operand that + or - with a constant 1 or -1 steps once (strength reduction), and
// the direction; null when there is none.
Expression* ExprBinary::UnitStep(int32_t type, bool& up) {
    if (!IsIntegralType(type)) return nullptr;
    Expression* other = nullptr;
    const UnitTests rightUnit = UnitsOf(right);
    if (rightUnit.plus || rightUnit.minus) {
        other = left;
        up = rightUnit.plus == (op == OpAdd);
    } else if (op == OpAdd) {
        const UnitTests leftUnit = UnitsOf(left);
        if (leftUnit.plus || leftUnit.minus) {
            other = right;
            up = leftUnit.plus;
        }
    }
    return other && StepOpcode(type, up) ? other : nullptr;
}

// Whether the reduced step by one and the computed short form are the same code: the
// same operand, one step, the same way.
bool ExprBinary::UnitStepIsShortForm(int32_t wanted) {
    if (op != OpAdd && op != OpSub) return false;
    const int32_t type = VmType(GetType(wanted, false));
    bool up = false;
    int32_t steps = 0;
    Expression* unit = UnitStep(type, up);
    return unit && SmallStep(type, steps) == unit && (steps == 1 || steps == -1) &&
           ((steps > 0) == (op == OpAdd)) == up;
}

void ExprBinary::GenerateVm(CodeGen* gen, int32_t wanted, Code* code) {
    int32_t type = VmType(GetType(wanted, false));
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    leftType = VmType(leftType);
    rightType = VmType(rightType);
    int32_t result = type;
    if (IsComparisonOp(op) && IsUserValueType(left->DataType())) {
        GenerateVmBlockCompare(gen, code);
        result = DtypeBool;
    } else if (GenerateShortForm(gen, type, code)) {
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
        OperandCodes::Append(this, left, gen, leftAs, code);
        if (left->SameAs(right) && leftType != DtypeStr && DupOpcode(leftAs))
            code->EmitByte(DupOpcode(leftAs));
        else
            OperandCodes::Append(this, right, gen, rightAs, code);
        EmitOperator(comparison ? leftAs : type, code);
        EmitKeepBits(type, code);
        if (op == OpConcat) code->resultMark = 0;
    }
    if (wanted != DtypeAny) ConvertCode(this, gen, code, result, wanted, nullptr);
}

// The variables of a structure or object comparison; none is an internal error.
Variable* ExprBinary::ComparedVariable(Expression* operand) const {
    Variable* variable =
        operand->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(operand)->VariableOf() : nullptr;
    if (!variable) ThrowInternal("no means to generate comparison code", line, GetModule());
    return variable;
}

// Two structures or objects compared byte by byte (the block comparison leaves a Word,
// not 0 when they differ). A side outside RAM is first copied onto the stack: the
// comparison reads RAM alone; the Boolean then takes the bottom of the copies' area.
void ExprBinary::GenerateVmBlockCompare(CodeGen* gen, Code* code) {
    Variable* mine = ComparedVariable(left);
    Variable* theirs = ComparedVariable(right);
    const bool leftInRam = DataMemory(mine) == SymVariable;
    const bool rightInRam = DataMemory(theirs) == SymVariable;
    const auto size = static_cast<int32_t>(AggregateElementSize(mine));
    const int32_t reserved = (leftInRam ? 0 : size) + (rightInRam ? 0 : size);
    auto stackAddress = [&](int32_t offset) {
        code->EmitOpWord(PSHS_A, static_cast<uint32_t>(offset) & 0xFFFF);
    };
    if (reserved) code->EmitAddConst(reserved);
    if (!leftInRam) DataHolder(mine)->EmitVmBlockReadStack(gen, code, left, -size, size);
    if (!rightInRam)
        DataHolder(theirs)->EmitVmBlockReadStack(gen, code, right, -reserved, size);
    if (leftInRam)
        left->GenerateCode(gen, DtypeRef, code, 0);
    else
        stackAddress(-size);
    if (rightInRam)
        right->GenerateCode(gen, DtypeRef, code, 0);
    else
        stackAddress(-reserved - 2);
    code->EmitOpWord(PSHI_W, static_cast<uint32_t>(size));
    code->EmitOpByte(SCALL, SC_MEMCMP);
    RequireVersion(1, 5, 4);
    code->EmitByte(CVTX_W);
    if (op == OpEq) code->EmitByte(COM_B);
    if (!reserved) return;
    stackAddress(-reserved - 1);
    code->EmitByte(POPIS_B);
    code->EmitAddConst(-(reserved - 1));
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
    if (!opcode) ThrowInternal("unexpected binary operator", line, GetModule());
    code->EmitByte(opcode);
    if (op == OpMod && LanguageMode() == LangBasicX) {
        uint8_t absolute = type == DtypeInt    ? ABS_I
                           : type == DtypeLong ? ABS_L
                           : IsRealType(type)  ? ABS_F
                                               : 0;
        if (absolute) code->EmitByte(absolute);
    }
}
