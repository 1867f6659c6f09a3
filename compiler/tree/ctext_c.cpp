// Integral arithmetic in C text: the wrapping type an operation computes in, and the cast
// that cuts its value to the Vandrel type before another operation uses it.
#include "compiler/tree/ctext.h"

#include "compiler/tree/binary.h"
#include "compiler/tree/unary.h"

namespace {

bool IsNarrow(int32_t type) { return type != DtypeLong && type != DtypeULong; }

// The operation an operator node computes in C; false for any other node.
bool CArithOf(Expression* node, CArith& kind) {
    const int32_t op = node->Operator();
    if (node->Kind() == ExprKindBinary && (op == OpAdd || op == OpSub || op == OpMul)) {
        kind = op == OpMul ? CArithMul : CArithAdd;
        return true;
    }
    if (node->Kind() == ExprKindUnary && (op == OpSub || op == OpIncrement || op == OpDecrement)) {
        kind = op == OpSub ? CArithNeg : CArithAdd;
        return true;
    }
    return false;
}

// An operation of the type that writes itself for a modular consumer; kept parentheses
// are looked through.
bool IsCArithNode(Expression* node, int32_t type) {
    while (node->Kind() == ExprKindUnary && node->Operator() == OpParen)
        node = static_cast<ExprUnary*>(node)->Operand();
    CArith kind;
    return node && node->DataType() == type && CArithOf(node, kind);
}

}  // namespace

bool IsCArithType(int32_t type) {
    switch (type) {
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
    case DtypeInt:
    case DtypeUInt:
    case DtypeLong:
    case DtypeULong: return true;
    default: return false;
    }
}

const char* CWrapTypeName(int32_t type) { return IsNarrow(type) ? "unsigned" : "uint32_t"; }

bool CWraps(int32_t type, CArith kind) {
    if (type == DtypeULong) return false;
    if (type == DtypeInt || type == DtypeLong) return kind != CArithCom;
    return kind == CArithMul || kind == CArithShl;
}

bool CLeavesRange(int32_t type, CArith kind) {
    if (type == DtypeULong) return false;
    if (type == DtypeInt || type == DtypeLong) return kind != CArithCom;
    return true;
}

bool OpenCArith(Code* text, int32_t type, CArith kind, uint32_t flags, bool enclose) {
    const bool cut = CLeavesRange(type, kind) && !(flags & (CodeModular | CodeWrapped));
    if (cut)
        text->Printf("(%s)(", DataTypeCName(type));
    else if (enclose)
        text->Append("(");
    return cut || enclose;
}

const char* CShiftName(bool left, int32_t type) {
    const bool narrow = IsNarrow(type);
    if (left) return narrow ? "vdShlW" : "vdShlD";
    if (type == DtypeInt) return "vdShrI";
    if (type == DtypeLong) return "vdShrL";
    return narrow ? "vdShrW" : "vdShrD";
}

const char* CSignedDivisionName(int32_t op, int32_t type) {
    if (type == DtypeInt) return op == OpMod ? "vdModI" : "vdDivI";
    if (type == DtypeLong) return op == OpMod ? "vdModL" : "vdDivL";
    return nullptr;
}

void GenerateCArithOperand(CodeGen* gen, Expression* operand, int32_t type, uint32_t flags,
                           Code* text) {
    operand->SetParenthesise(true);
    if (IsCArithNode(operand, type)) {
        operand->GenerateCode(gen, type, text, flags);
        return;
    }
    if (flags & CodeWrapped) text->Printf("(%s)", CWrapTypeName(type));
    operand->GenerateCode(gen, type, text, 0);
}
