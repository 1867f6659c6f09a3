// Binary operator C text: operators, powers, string comparisons and concatenations,
// and the console output of a concatenation.
#include "compiler/tree/binary.h"

#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/structref.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

// ---- C text ----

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
    if (IsComparisonOp(op) && operand->RawType() == DtypeIntegral && IsIntegralType(type))
        code->Printf("(%s)", DataTypeCName(type == DtypeIntegral ? DtypeULong : type));
    operand->GenerateCode(gen, type, code, 0);
}

// Strings compared by vdStrCmp; Mid(s, i, 1) and a one-character constant by their
// characters.
void ExprBinary::GenerateCStringComparison(CodeGen* gen, Code* code, bool asValue) {
    code->Append(asValue ? "VD_BOOL(" : parenthesise ? "(" : "");
    if (!GenerateCCharComparison(gen, code)) {
        code->Append("vdStrCmp(");
        GenerateCOperand(gen, left, DtypeStr, code);
        code->Append(", ");
        GenerateCOperand(gen, right, DtypeStr, code);
        code->Printf(", VD_FALSE)%s0", CText(op));
    }
    code->Append(asValue || parenthesise ? ")" : "");
}

// The character at i (0 outside s, which orders below every constant but Chr(0)) compared
// with the constant's: no string is made.
bool ExprBinary::GenerateCCharComparison(CodeGen* gen, Code* code) {
    for (Expression* call : {left, right}) {
        Expression* other = call == left ? right : left;
        ExprTerm* constant = other->GetConstValue(DtypeStr);
        if (!constant || constant->TermClass() != TermString || constant->TextLength() != 1 ||
            constant->Text()[0] == 0 || call->Kind() != ExprKindTerm)
            continue;
        auto* term = static_cast<ExprTerm*>(call);
        auto* routine = dynamic_cast<LibFunc*>(term->GetSymbol());
        Code character(code->codeType);
        if (!routine || !routine->EmitCCharOfMid(gen, &character, term->Arguments())) continue;
        const unsigned value = static_cast<uint8_t>(constant->Text()[0]);
        if (call == left) {
            code->AppendCode(&character, 0);
            code->Printf("%s%u", CText(op), value);
        } else {
            code->Printf("%u%s", value, CText(op));
            code->AppendCode(&character, 0);
        }
        code->AddUsedSymbol(routine);
        return true;
    }
    return false;
}

namespace {

// A truth value whose C text is an integer before its zero test (or an Or of such):
// bitwise And and Xor need it as a Boolean.
bool IsRawTruth(Expression* e) {
    while (e->Kind() == ExprKindUnary && e->Operator() == OpParen)
        e = static_cast<ExprUnary*>(e)->Operand();
    if (e->Kind() == ExprKindUnary) return e->Operator() == OpNonZero && !e->IsBoolValue();
    if (e->Kind() != ExprKindBinary || e->Operator() != OpOr) return false;
    auto* node = static_cast<ExprBinary*>(e);
    return IsRawTruth(node->Left()) || IsRawTruth(node->Right());
}

// An operand of a signed type that is the constant with every bit set (-1): Xor with it
// is the complement of the other operand.
bool IsAllOnes(Expression* operand, int32_t type) {
    ExprTerm* k = operand->GetConstValue(DtypeAny);
    const uint32_t ones = type == DtypeInt ? 0xFFFFu : 0xFFFFFFFFu;
    return k && IsIntegralValue(k->TermClass()) && (k->Word() & ones) == ones;
}

}  // namespace

// A sum, difference or product of an integral type, computed in the type's width; a Bit
// or Nibble computes as a Byte and keeps its bits.
void ExprBinary::GenerateCArith(CodeGen* gen, int32_t type, uint32_t flags, Code* text) {
    if (const char* keep = CSubByteValueName(type)) {
        // The operands as their own type: the bits they hold, as TQVM code reads them.
        text->Append(keep);
        GenerateCOperand(gen, left, type, text);
        text->Append(CText(op));
        GenerateCOperand(gen, right, type, text);
        text->Append(")");
        return;
    }
    const CArith kind = op == OpMul ? CArithMul : CArithAdd;
    const bool wrap = CWraps(type, kind) || (flags & CodeWrapped);
    const bool closing = OpenCArith(text, type, kind, flags, parenthesise);
    GenerateCArithOperand(gen, left, type, wrap ? CodeWrapped : CodeModular, text);
    text->Append(CText(op));
    GenerateCArithOperand(gen, right, type, CodeModular, text);
    if (closing) text->Append(")");
}

// Operands and results take the types that TQVM code computes in: the node's type for
// the wanted one, comparisons their operands' own types.
void ExprBinary::GenerateC(CodeGen* gen, int32_t wanted, uint32_t flags, Code* code) {
    int32_t leftType, rightType;
    OperandTypes(wanted, leftType, rightType);
    leftType = VmType(leftType);
    rightType = VmType(rightType);
    const bool comparison = IsComparisonOp(op);
    const int32_t type = VmType(GetType(wanted, false));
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
    int32_t result = comparison ? int32_t{DtypeBool} : type;
    if (!comparison && op != OpPow && wanted != DtypeAny) leftType = rightType = type;
    const bool comparisonValue = comparison && booleanValueFlag;
    // Booleans compared or combined bit by bit must hold the same true value: a
    // comparison among them is made a Boolean value (VD_TRUE, not C's 1). An And takes
    // an integer before its zero test as a Boolean too.
    if (leftType == DtypeBool && (comparison || op == OpXor)) {
        left->SetBoolValue(true);
        right->SetBoolValue(true);
    } else if (op == OpAnd && type == DtypeBool) {
        if (IsRawTruth(left)) left->SetBoolValue(true);
        if (IsRawTruth(right)) right->SetBoolValue(true);
    }
    // Structures and objects compare where they lie; other operands are computed left
    // first, as TQVM code computes them.
    const bool blockCompare = comparison && IsUserValueType(left->DataType());
    CSequence order(blockCompare ? std::vector<CSequence::Slot>{}
                                 : std::vector<CSequence::Slot>{{&left}, {&right}});
    if (op == OpPow) result = leftType;
    // Text that needs no enclosing, wrapping or conversion goes straight into the buffer:
    // a chain of n operators is then written once, not copied n times.
    const bool direct = !order.HoldsAny() && !BasicXRemainderAbsolute(leftType) &&
                        (wanted == DtypeAny || wanted == result);
    Code* out = direct ? code : &text;
    if (op == OpPow) {
        const char* name = IsRealType(leftType)       ? "pow"
                           : IsUnsignedType(leftType) ? "vdPowUI"
                                                      : "vdPowI";
        bool negativeExponent =
            IsRealType(leftType) && right->Kind() == ExprKindTerm && right->IsNegativeConst();
        out->Printf("%s(", name);
        GenerateCOperand(gen, left, leftType, out);
        out->Append(", ");
        GenerateCOperand(gen, right, negativeExponent ? int32_t{DtypeInt} : rightType, out);
        out->Append(")");
    } else if (blockCompare) {
        GenerateCBlockCompare(gen, out);
    } else if (comparison && leftType == DtypeStr) {
        GenerateCStringComparison(gen, out, comparisonValue);
    } else if (op == OpMod && IsRealType(leftType)) {
        out->Append("fmod(");
        GenerateCOperand(gen, left, leftType, out);
        out->Append(", ");
        GenerateCOperand(gen, right, rightType, out);
        out->Append(")");
    } else if ((op == OpAdd || op == OpSub || op == OpMul) && IsCArithType(type)) {
        GenerateCArith(gen, type, flags, out);
    } else if (const char* division = CSignedDivisionName(op, leftType);
               division && (op == OpIntDiv || op == OpMod)) {
        out->Printf("%s(", division);
        GenerateCOperand(gen, left, leftType, out);
        out->Append(", ");
        GenerateCOperand(gen, right, rightType, out);
        out->Append(")");
    } else if (const char* complement = op == OpXor ? CSignedNotName(type) : nullptr;
               complement && (IsAllOnes(left, type) || IsAllOnes(right, type))) {
        // C's ^ -1 is a complement to the C compiler, with the faults of its own ~.
        out->Printf("%s(", complement);
        if (IsAllOnes(right, type))
            GenerateCOperand(gen, left, leftType, out);
        else
            GenerateCOperand(gen, right, rightType, out);
        out->Append(")");
    } else {
        bool enclose = parenthesise && !booleanValueFlag;
        out->Append(comparisonValue ? "VD_BOOL(" : enclose ? "(" : "");
        GenerateCOperand(gen, left, leftType, out);
        out->Append(CText(op));
        GenerateCOperand(gen, right, rightType, out);
        out->Append(comparisonValue ? ")" : enclose ? ")" : "");
    }
    if (direct) return;
    WrapBasicXRemainder(leftType, &text);
    Code ordered(code->codeType);
    order.Write(&text, &ordered);
    if (wanted == DtypeAny || wanted == result)
        code->AppendCode(&ordered, 0);
    else
        ConvertCode(this, gen, code, result, wanted, &ordered);
}

namespace {

// The runtime's name of the memory a compared variable lies in.
const char* MemoryKindText(Variable* variable) {
    switch (DataMemory(variable)) {
    case SymProgMem: return "VD_MEM_PROGRAM";
    case SymPersistent: return "VD_MEM_PERSIST";
    default: return "VD_MEM_RAM";
    }
}

}  // namespace

// Two structures or objects compared byte by byte, each read in its own memory.
void ExprBinary::GenerateCBlockCompare(CodeGen* gen, Code* text) {
    Variable* mine = ComparedVariable(left);
    Variable* theirs = ComparedVariable(right);
    const bool comparisonValue = booleanValueFlag;
    text->Append(comparisonValue ? "VD_BOOL(" : parenthesise ? "(" : "");
    text->Append("vdBlockCompare(");
    GenerateCOperand(gen, left, DtypeRef, text);
    text->Printf(", %s, ", MemoryKindText(mine));
    GenerateCOperand(gen, right, DtypeRef, text);
    text->Printf(", %s, %u)%s0", MemoryKindText(theirs), AggregateElementSize(mine), CText(op));
    text->Append(comparisonValue || parenthesise ? ")" : "");
}

// BasicX takes the absolute value of a signed remainder, as the VM code does: the C
// routine that takes it, or null.
const char* ExprBinary::BasicXRemainderAbsolute(int32_t type) const {
    if (op != OpMod || LanguageMode() != LangBasicX) return nullptr;
    return type == DtypeInt    ? "abs("
           : type == DtypeLong ? "labs("
           : IsRealType(type)  ? "fabs("
                               : nullptr;
}

void ExprBinary::WrapBasicXRemainder(int32_t type, Code* text) {
    const char* absolute = BasicXRemainderAbsolute(type);
    if (!absolute) return;
    Code wrapped(text->codeType);
    wrapped.Append(absolute);
    wrapped.AppendCode(text, 0);
    wrapped.Append(")");
    text->Reset();
    text->AppendCode(&wrapped, 0);
}

// In C a concatenation sent to the console sends each of its operands.
bool ExprBinary::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) {
    if (!code->IsC() || op != OpConcat || dataType != DtypeStr) return false;
    Code text(code->codeType);
    if (!left->GenerateOutputCode(gen, &text, flags) ||
        !right->GenerateOutputCode(gen, &text, flags))
        return false;
    code->AppendCode(&text, 0);
    return true;
}
