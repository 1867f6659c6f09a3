// Integral arithmetic in C text: the wrapping type an operation computes in, and the cast
// that cuts its value to the Vandrel type before another operation uses it; values that
// other text places beside an operator; operands computed in the order of TQVM code.
#include "compiler/tree/ctext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compiler/model/alias.h"
#include "compiler/model/strings.h"
#include "compiler/model/variable.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/libids.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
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

const char* CSubByteValueName(int32_t type) {
    if (type == DtypeBit) return "VD_BIT_VAL(";
    return type == DtypeNibble ? "VD_NIB_VAL(" : nullptr;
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

const char* CSignedNotName(int32_t type) {
    if (type == DtypeInt) return "vdNotI";
    return type == DtypeLong ? "vdNotL" : nullptr;
}

void GenerateCArithOperand(CodeGen* gen, Expression* operand, int32_t type, uint32_t flags,
                           Code* text) {
    operand->SetParenthesise(true);
    if (IsCArithNode(operand, type)) {
        operand->GenerateCode(gen, type, text, flags);
        return;
    }
    // A held operand takes the wrapping type where it is computed: converted at its use,
    // after the calls that follow it, it would keep the C compiler from turning a
    // recursion's last call into a loop.
    if ((flags & CodeWrapped) && dynamic_cast<ExprCHeld*>(operand)) {
        operand->GenerateCode(gen, type, text, CodeWrapped);
        return;
    }
    if (flags & CodeWrapped) text->Printf("(%s)", CWrapTypeName(type));
    operand->GenerateCode(gen, type, text, 0);
}

// ---- Bounds of integral values ----

namespace {

// The range of an integral type; false for any other type.
bool TypeBounds(int32_t type, int64_t& low, int64_t& high) {
    low = 0;
    switch (type) {
    case DtypeBit: high = 1; return true;
    case DtypeNibble: high = 15; return true;
    case DtypeByte: high = 255; return true;
    case DtypeUInt: high = 65535; return true;
    case DtypeULong: high = 4294967295; return true;
    case DtypeInt:
        low = -32768;
        high = 32767;
        return true;
    case DtypeLong:
        low = -2147483648;
        high = 2147483647;
        return true;
    default: return false;
    }
}

// A library call whose value C text computes within known bounds: the length of a String
// (never above 255 characters), or a shift to the right by a constant count below the
// width, which C computes with its own operator: the operand's bounds shifted (a signed
// operand arithmetically).
bool CallBounds(ExprTerm* call, int32_t type, int64_t& low, int64_t& high) {
    auto* routine = dynamic_cast<LibFunc*>(call->GetSymbol());
    if (!routine || (call->TermClass() != TermProcRef && call->TermClass() != TermStrRoutine))
        return false;
    if (routine->Id() == LibLen) {
        low = 0;
        high = 255;
        return true;
    }
    Expression* operand = call->GetArg(0);
    ExprTerm* count = call->GetArg(1) ? call->GetArg(1)->GetConstValue(DtypeAny) : nullptr;
    if (routine->Id() != LibShr || !operand || !count || !IsIntegralValue(count->TermClass()) ||
        count->Word() >= 8 * DataTypeSize(type) || !CValueBounds(operand, type, low, high))
        return false;
    low >>= count->Word();
    high >>= count->Word();
    return true;
}

// A mask: an operand that is never negative bounds the result from 0 to its greatest value.
bool MaskBounds(ExprBinary* mask, int32_t type, int64_t& low, int64_t& high) {
    int64_t leftLow, leftHigh, rightLow, rightHigh;
    if (!mask->Left() || !mask->Right() || !CValueBounds(mask->Left(), type, leftLow, leftHigh) ||
        !CValueBounds(mask->Right(), type, rightLow, rightHigh))
        return false;
    if (leftLow < 0 && rightLow < 0) return false;
    low = 0;
    high = leftLow < 0 ? rightHigh : rightLow < 0 ? leftHigh : std::min(leftHigh, rightHigh);
    return true;
}

// The bounds of a value in its own type, by what it computes; false when only the type
// bounds it.
bool ComputedBounds(Expression* value, int32_t type, int64_t& low, int64_t& high) {
    while (value->Kind() == ExprKindUnary && value->Operator() == OpParen)
        value = static_cast<ExprUnary*>(value)->Operand();
    if (!value) return false;
    if (ExprTerm* constant = value->GetConstValue(DtypeAny)) {
        if (!IsIntegralValue(constant->TermClass())) return false;
        low = high = constant->IntegralNumber();
        return true;
    }
    if (value->Kind() == ExprKindBinary && value->Operator() == OpAnd)
        return MaskBounds(static_cast<ExprBinary*>(value), type, low, high);
    if (value->Kind() == ExprKindTerm)
        return CallBounds(static_cast<ExprTerm*>(value), type, low, high);
    return false;
}

// Statement expressions that limit a value, around the one being written: the depth
// names the temporary of each apart from those of the ones inside its value.
uint32_t limitDepth = 0;

}  // namespace

bool CValueBounds(Expression* value, int32_t type, int64_t& low, int64_t& high) {
    int64_t typeLow, typeHigh;
    if (!TypeBounds(type, typeLow, typeHigh)) return false;
    const int32_t own = value->DataType();
    // A value of another type keeps its bounds where the type holds them all.
    if (!ComputedBounds(value, own, low, high) && !TypeBounds(own, low, high)) low = typeLow - 1;
    if (low < typeLow || high > typeHigh) {
        low = typeLow;
        high = typeHigh;
    }
    return true;
}

void GenerateCByteLimit(CodeGen* gen, Expression* value, int32_t type, Code* out) {
    int64_t low, high;
    if (CValueBounds(value, type, low, high) && low >= 0 && high <= 255) {
        out->Append("VD_TYPECAST(uint8_t, ");
        value->GenerateCode(gen, type, out, 0);
        out->Append(")");
        return;
    }
    const char* wide = IsNarrow(type) ? "uint16_t" : "uint32_t";
    const std::string name = "vd_b" + std::to_string(++limitDepth);
    out->Printf("({ %s %s = VD_TYPECAST(%s, ", wide, name.c_str(), wide);
    value->GenerateCode(gen, type, out, 0);
    out->Printf("); %s > 255 ? 255 : (uint8_t)%s; })", name.c_str(), name.c_str());
    limitDepth--;
}

bool CTextNeedsEnclosing(const char* text) {
    int depth = 0;
    char quote = 0;
    bool operand = false;
    for (const char* c = text; *c; c++) {
        if (quote) {
            if (*c == '\\' && c[1])
                c++;
            else if (*c == quote)
                quote = 0;
            continue;
        }
        if (*c == '"' || *c == '\'') quote = *c;
        if (*c == '(' || *c == '[') depth++;
        if (*c == ')' || *c == ']') depth--;
        if (depth || *c == ' ') continue;
        // Beside an operand, an operator that binds less tightly than + and - (a shift, a
        // comparison, a bit or logical operator, a choice); "->" names a member. Before
        // any operand a sign, "!" or "~" is part of it.
        const bool arrow = *c == '-' && c[1] == '>';
        if (operand && !arrow && std::strchr("<>=!&^|?:,", *c)) return true;
        if (arrow) c++;
        if (!std::strchr("+-*/%!~&", *c)) operand = true;
    }
    return false;
}

void GenerateCEnclosed(CodeGen* gen, Expression* value, int32_t type, Code* out,
                       bool operatorFollows) {
    if (!operatorFollows) {
        value->GenerateCode(gen, type, out, 0);
        return;
    }
    Code text(out->codeType);
    value->GenerateCode(gen, type, &text, 0);
    const bool enclose = CTextNeedsEnclosing(text.Terminate(0));
    if (enclose) out->Append("(");
    out->AppendCode(&text, 0);
    if (enclose) out->Append(")");
}

// ---- Strings ----

Variable* CNamedRamString(Expression* value) {
    auto* term = value && value->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(value) : nullptr;
    if (!term || term->DataType() != DtypeStr || term->Arguments()) return nullptr;
    if (term->TermClass() != TermVarRef && term->TermClass() != TermParmRef) return nullptr;
    Variable* variable = term->VariableOf();
    if (!variable || !variable->IsDirectlyNamed() || dynamic_cast<Alias*>(variable)) return nullptr;
    return variable;
}

bool CHeapString(Variable* variable) {
    return dynamic_cast<AllocStr*>(variable) && !(variable->Flags() & VarByRef) &&
           !variable->IsIndirect() && !variable->DimensionCount();
}

namespace {

// The constant text of a String value, constants folded; null for any other.
ExprTerm* ConstantText(Expression* value) {
    if (!(value->GetOptionFlags() & OptConstantFolding)) return nullptr;
    ExprTerm* text = value->GetConstValue(DtypeStr);
    return text && text->TermClass() == TermString ? text : nullptr;
}

}  // namespace

ExprTerm* CKnownText(Expression* value) {
    ExprTerm* text = ConstantText(value);
    return text && text->TextLength() >= 1 && text->TextLength() <= 255 ? text : nullptr;
}

bool CEmptyText(Expression* value) {
    ExprTerm* text = ConstantText(value);
    return text && text->TextLength() == 0;
}

// ---- Operands computed in the order of TQVM code ----

namespace {

// Sequences that hold operands, around the one being written: the depth names the
// temporaries of a sequence apart from those of the sequences inside its operands.
uint32_t heldDepth = 0;

std::vector<CSequence::Slot> ListSlots(ExprList* list) {
    std::vector<CSequence::Slot> slots;
    for (ExprList* node = list; node; node = node->Next()) slots.push_back({nullptr, node, true});
    return slots;
}

}  // namespace

bool CUnchangedByCalls(Expression* e, const std::vector<Expression*>& operands) {
    if (e->GetConstValue(DtypeAny)) return true;
    auto* term = e->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(e) : nullptr;
    if (!term || term->Arguments() || term->LinkCount() > 1) return false;
    if (term->TermClass() != TermVarRef && term->TermClass() != TermParmRef) return false;
    Variable* variable = term->VariableOf();
    if (!variable || variable->StorageClass() != StorageFrame || (variable->Flags() & VarByRef) ||
        variable->AddressTaken())
        return false;
    for (Expression* other : operands)
        if (other && other->HasCall() && other->UsesSymbol(variable)) return false;
    return true;
}

std::vector<bool> CSequence::HeldOperands(const std::vector<Expression*>& operands) {
    const size_t count = operands.size();
    std::vector<bool> hold(count, false);
    size_t last = count;
    for (size_t i = 0; i < count; i++)
        if (operands[i] && operands[i]->HasCall()) last = i;
    if (last == count) return hold;
    auto matters = [&](size_t i) {
        return operands[i] && !CUnchangedByCalls(operands[i], operands);
    };
    // Those before the last call are computed ahead; the call itself when anything that
    // matters follows it (that is then computed in the node, after it).
    for (size_t i = 0; i < last; i++) hold[i] = matters(i);
    for (size_t i = last + 1; i < count && !hold[last]; i++) hold[last] = matters(i);
    return hold;
}

CSequence::CSequence(ExprList* list) : CSequence(ListSlots(list)) {}

CSequence::CSequence(std::vector<Slot> given) : slots(std::move(given)) {
    for (const Slot& slot : slots)
        originals.push_back(slot.field  ? *slot.field
                            : slot.node ? slot.node->GetExpression()
                                        : nullptr);
    const std::vector<bool> hold = HeldOperands(originals);
    for (size_t i = 0; i < slots.size(); i++) {
        if (!hold[i] || !slots[i].holdable) {
            held.emplace_back();
            standIns.emplace_back();
            continue;
        }
        if (!active) heldDepth++;
        active = true;
        auto record = std::make_unique<Held>();
        record->operand = originals[i];
        record->name = "vd_o" + std::to_string(heldDepth) + "_" + std::to_string(i);
        auto standIn = std::make_unique<ExprCHeld>(record.get());
        if (slots[i].field)
            *slots[i].field = standIn.get();
        else
            slots[i].node->Replace(standIn.get(), false, 0);
        held.push_back(std::move(record));
        standIns.push_back(std::move(standIn));
    }
}

CSequence::~CSequence() {
    for (size_t i = 0; i < slots.size(); i++) {
        if (!standIns[i]) continue;
        if (slots[i].field)
            *slots[i].field = originals[i];
        else
            slots[i].node->Replace(originals[i], false, 0);
    }
    if (active) heldDepth--;
}

void CSequence::Write(Code* text, Code* code) { Enclose(text, code, "({ ", "; })"); }

void CSequence::WriteStatement(Code* text, Code* code) { Enclose(text, code, "{ ", " }"); }

void CSequence::Enclose(Code* text, Code* code, const char* open, const char* close) {
    bool opened = false;
    for (const std::unique_ptr<Held>& record : held) {
        if (!record || !record->declaration) continue;
        code->Append(opened ? " " : open);
        code->AppendCode(record->declaration.get(), 0);
        opened = true;
    }
    if (opened) code->Append(" ");
    code->AppendCode(text, 0);
    if (opened) code->Append(close);
}

ExprCHeld::ExprCHeld(CSequence::Held* held)
    : Expression(held->operand->GetBlock(), held->operand->DataType()), held(held) {
    line = held->operand->Line();
    statement = held->operand->GetStatement();
}

char* ExprCHeld::ToString(char* out, uint32_t flags) { return held->operand->ToString(out, flags); }
int32_t ExprCHeld::RawType() const { return held->operand->RawType(); }
int32_t ExprCHeld::GetType(int32_t wanted, bool fixOperands) {
    return held->operand->GetType(wanted, fixOperands);
}
bool ExprCHeld::HasCall() const { return held->operand->HasCall(); }
void ExprCHeld::SetBoolValue(bool flag) { held->operand->SetBoolValue(flag); }
bool ExprCHeld::IsBoolValue() const { return held->operand->IsBoolValue(); }
bool ExprCHeld::IsStringValue() { return held->operand->IsStringValue(); }

void ExprCHeld::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    Expression* operand = held->operand;
    const int32_t type = wanted == DtypeAny ? int32_t{operand->DataType()} : wanted;
    // An address (a method's object) keeps the pointer type its text has.
    const char* addressType = code->codeType == CodeTypeCpp ? "auto" : "__auto_type";
    const bool wrapped = (flags & CodeWrapped) && IsCArithType(type);
    flags &= ~CodeWrapped;
    const char* cType = type == DtypeRef                  ? addressType
                        : wrapped                      ? CWrapTypeName(type)
                        : TypeHasAttr(type, AttrValue) ? DataTypeCName(type)
                                                       : nullptr;
    if (!cType) {
        operand->GenerateCode(gen, wanted, code, flags);
        return;
    }
    if (!held->declaration) {
        held->wrapped = wrapped;
        held->declaration = std::make_unique<Code>(code->codeType);
        held->declaration->Printf("%s %s = ", cType, held->name.c_str());
        operand->GenerateCode(gen, wanted, held->declaration.get(), flags);
        held->declaration->Append(";");
    }
    // A use that wants the other form of a temporary already declared converts it.
    if (held->wrapped != wrapped)
        code->Printf("(%s)", wrapped ? CWrapTypeName(type) : DataTypeCName(type));
    code->Append(held->name.c_str());
}
