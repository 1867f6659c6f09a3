// The items of PBasic DATA, READ, WRITE and shift commands (DataExpr) and of its input
// and output commands (FmtExpr), with the TQVM code of an output item's text.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/sysfunc.h"

namespace {

// A String value on the stack at this word and above is the empty string.
constexpr uint32_t EmptyStringValue = 0xE000;

// Appends the text of an operand (when present) to text.
char* AppendOperand(char* text, Expression* operand, uint32_t flags) {
    return operand ? operand->ToString(text, flags) : text;
}

Expression* CloneOf(const Expression* expression, bool keepRefs) {
    return expression ? expression->Clone(keepRefs) : nullptr;
}

}  // namespace

void EmitPBasicByte(CodeGen* gen, Code* out, Expression* value) {
    value->GenerateCode(gen, DtypeByte, out, 0);
}

// ---- DataExpr ----

DataExpr::DataExpr(Block* block, int32_t op, Expression* value, Expression* count, int32_t size)
    : Expression(block, DtypeNull), op(op), value(value), count(count), size(size) {}

DataExpr::DataExpr(const DataExpr& other)
    : Expression(other),
      op(other.op),
      value(CloneOf(other.value, true)),
      count(CloneOf(other.count, true)),
      size(other.size) {}

DataExpr::~DataExpr() {
    delete value;
    delete count;
}

Expression* DataExpr::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

ExprOperands DataExpr::GetOperands() const { return {value, count, nullptr}; }

int32_t DataExpr::InferType(int32_t mode) {
    int32_t errors = 0;
    if (value) errors += value->InferType(mode);
    if (count) errors += count->InferType(mode);
    if (value) dataType = value->DataType();
    return errors;
}

int32_t DataExpr::Check(int32_t mode, uint32_t flags) {
    int32_t errors = Expression::Check(0, flags);
    if (value) errors += value->Check(mode, flags);
    if (count) errors += count->Check(0, flags);
    return errors;
}

char* DataExpr::ToString(char* text, uint32_t flags) {
    if (op == DataOpPointer) text = StrAppendN(text, "@");
    if (size == DtypeUInt) text = StrAppendN(text, "Word ");
    text = AppendOperand(text, value, flags);
    if (count) text = AppendOperand(StrAppendN(text, "\\"), count, flags);
    return text;
}

// ---- Routine lists ----

void SysFuncList::AddUnique(SysFunc* routine) {
    if (!routine) return;
    for (int32_t i = 0; i < Count(); i++)
        if (GetAt(i) == routine) return;
    Add(routine);
}

void SysFuncList::MarkUsed() {
    for (int32_t i = 0; i < Count(); i++) static_cast<SysFunc*>(GetAt(i))->MarkUsed();
}

void SysFuncList::MarkUnused() {
    for (int32_t i = 0; i < Count(); i++) static_cast<SysFunc*>(GetAt(i))->MarkUnused();
}

// ---- FmtExpr ----

FmtExpr::FmtExpr(Block* block, int32_t format, Expression* operand, Expression* second,
                 uint16_t digits)
    : Expression(block, DtypeStr),
      format(format),
      operand(operand),
      second(second),
      digits(digits) {}

FmtExpr::FmtExpr(const FmtExpr& other)
    : Expression(other),
      format(other.format),
      operand(CloneOf(other.operand, true)),
      second(CloneOf(other.second, true)),
      digits(other.digits) {
    for (int32_t i = 0; i < other.routines.Count(); i++) routines.Add(other.routines.GetAt(i));
}

FmtExpr::~FmtExpr() {
    delete operand;
    delete second;
}

Expression* FmtExpr::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

ExprOperands FmtExpr::GetOperands() const { return {operand, second, nullptr}; }

int32_t FmtExpr::InferType(int32_t mode) {
    int32_t errors = 0;
    if (operand) errors += operand->InferType(mode);
    if (second) errors += second->InferType(mode);
    return errors;
}

void FmtExpr::UseRoutine(const char* name) {
    SysFunc* routine = SysFunc::Get(name, GetModule());
    if (!routine) ThrowInternal("missing system routine");
    routine->MarkUsed();
    routines.AddUnique(routine);
}

namespace {

bool IsSigned(int32_t format) {
    return format == FmtSDec || format == FmtSHex || format == FmtISHex || format == FmtSBin ||
           format == FmtISBin;
}

// The format of a signed number's magnitude.
int32_t UnsignedFormat(int32_t format) {
    switch (format) {
    case FmtSDec: return FmtDec;
    case FmtSHex: return FmtHex;
    case FmtISHex: return FmtIHex;
    case FmtSBin: return FmtBin;
    case FmtISBin: return FmtIBin;
    default: return format;
    }
}

bool IsNumberFormat(int32_t format) { return format >= FmtDec && format <= FmtISBin; }

}  // namespace

int32_t FmtExpr::Check(int32_t mode, uint32_t flags) {
    int32_t errors = Expression::Check(0, flags);
    if (operand) errors += operand->Check(format == FmtStr ? 6 : mode, flags);
    if (second) errors += second->Check(0, flags);
    if (errors) return errors;
    // A text of two or more characters is no number (one character is its code).
    if ((IsNumberFormat(format) || format == FmtRep) && operand && operand->DataType() == DtypeStr) {
        ReportExprError(this, MsgError, "a text of two or more characters is not a number");
        return 1;
    }
    switch (UnsignedFormat(format)) {
    case FmtDec: UseRoutine("$CStrDec"); break;
    case FmtHex: UseRoutine("$CStrHex2"); break;
    case FmtIHex:
        UseRoutine("$CStrHex2");
        UseRoutine("$CStrPrefix");
        break;
    case FmtBin: UseRoutine("$CStrBin"); break;
    case FmtIBin:
        UseRoutine("$CStrBin");
        UseRoutine("$CStrPrefix");
        break;
    case FmtRep: UseRoutine("$StrNew"); break;
    default: break;
    }
    if (IsSigned(format)) UseRoutine("$CStrPrefix");
    if (digits && IsNumberFormat(format)) UseRoutine("$CStrDigits");
    if (format == FmtQuery && digits) {
        auto* inner = dynamic_cast<FmtExpr*>(operand);
        if (inner) inner->digits = digits;
        digits = 0;
        if (inner) errors += inner->Check(mode, flags);
    }
    return errors;
}

// An item is a value wherever the statement takes one.
bool FmtExpr::QueryCapability(int32_t query, int32_t flag) {
    return query == 0 || Expression::QueryCapability(query, flag);
}

void FmtExpr::ReleaseRefs() {
    Expression::ReleaseRefs();
    routines.MarkUnused();
}

char* FmtExpr::ToString(char* text, uint32_t flags) {
    static const char* const prefixes[] = {"",      "Asc ",   "Dec ", "SDec ", "Hex ",  "SHex ",
                                           "IHex ", "ISHex ", "Bin ", "SBin ", "IBin ", "ISBin ",
                                           "Rep ",  "? ",     "Str ", "",      "Wait ", "WaitStr ",
                                           "Skip ", "Num ",   "SNum "};
    if (format == FmtWait) return WaitListText(StrAppendN(text, "Wait ("), flags);
    if (format >= 0 && format <= FmtSNum) text = StrAppendN(text, prefixes[format]);
    text = AppendOperand(text, operand, flags);
    if (second) text = AppendOperand(StrAppendN(text, "\\"), second, flags);
    return text;
}

// WAIT's literals, each item's own and then those of the rest of the list.
char* FmtExpr::WaitListText(char* text, uint32_t flags) {
    for (FmtExpr* item = this; item; item = dynamic_cast<FmtExpr*>(item->second)) {
        if (item != this) text = StrAppendN(text, ", ");
        text = AppendOperand(text, item->operand, flags);
    }
    return StrAppendN(text, ")");
}

void FmtExpr::EmitRoutineCall(Code* code, const char* name) {
    SysFunc* routine = SysFunc::Get(name, GetModule());
    if (!routine) ThrowInternal("missing system routine");
    routine->EmitRef(code, CALL, 2);
}

// The number's text through the conversion routine: a result descriptor, the value as a
// word, their addresses and the size; then the digit count and the prefix act on the
// descriptor, which becomes a String value. A signed number keeps its value beside the
// descriptor: its magnitude is converted, and a minus sign leads a negative one.
void FmtExpr::EmitNumberText(CodeGen* gen, Code* code, int32_t format, Expression* value) {
    const bool sign = IsSigned(format);
    const int32_t kind = UnsignedFormat(format);
    const char* routine = kind == FmtDec                      ? "$CStrDec"
                          : kind == FmtHex || kind == FmtIHex ? "$CStrHex2"
                                                              : "$CStrBin";
    // Where the descriptor lies below the top of the stack.
    const int32_t descriptor = sign ? -6 : -4;
    auto emitPrefix = [&](uint32_t character) {
        code->EmitOpWord(PSHS_A, static_cast<uint16_t>(descriptor));
        code->EmitOpByte(PSHI_B, character);
        EmitRoutineCall(code, "$CStrPrefix");
    };
    code->EmitPushLongE000();
    value->GenerateCode(gen, DtypeUInt, code, 0);
    if (sign) {
        code->EmitByte(DUP_W);
        code->EmitByte(ABS_I);
    }
    code->EmitOpWord(PSHS_A, static_cast<uint16_t>(descriptor - 2));
    code->EmitOpWord(PSHS_A, static_cast<uint16_t>(-4));
    code->EmitOpByte(PSHI_B, 2);
    EmitRoutineCall(code, routine);
    code->EmitOpByte(ADDSP_B, static_cast<uint8_t>(-2));
    if (digits) {
        code->EmitOpWord(PSHS_A, static_cast<uint16_t>(descriptor));
        code->EmitOpByte(PSHI_B, digits);
        EmitRoutineCall(code, "$CStrDigits");
    }
    if (kind == FmtIHex || kind == FmtIBin) emitPrefix(kind == FmtIHex ? '$' : '%');
    if (sign) {
        EmitStackAccess(code, -2, PSHIS_W);
        code->EmitOpWord(PSHI_W, 0x8000);
        code->EmitByte(AND_W);
        code->EmitByte(CVTX_W);
        const uint32_t positive = EmitForwardBranch(code, BRA_F);
        emitPrefix('-');
        PlaceForwardBranch(code, positive);
        code->EmitByte(DROP_W);
    }
    code->EmitByte(STK_STR);
}

// STR: the bytes of the variable from its address on, each a character; as many as the
// count says, else up to the variable's size or a byte 0. The stack holds the address
// and the text; each byte is tested before it is added.
void FmtExpr::EmitBytesText(CodeGen* gen, Code* code) {
    ExprTerm* constant = second ? second->GetConstValue(DtypeUInt) : nullptr;
    Variable* variable = static_cast<ExprTerm*>(operand)->VariableOf();
    const uint32_t size = variable ? variable->ElementCount() : 1;
    const uint32_t count = constant ? constant->Word() & 0xFFFF : size;
    std::vector<uint32_t> ends;
    operand->GenerateCode(gen, DtypeRef, code, 0);
    code->EmitOpWord(PSHI_W, EmptyStringValue);
    for (uint32_t i = 0; i < count; i++) {
        EmitStackAccess(code, -4, PSHIS_W);
        if (i) {
            code->EmitOpWord(PSHI_W, i);
            code->EmitByte(ADD_W);
        }
        code->EmitByte(PSHIS_B);
        if (!second) {
            code->EmitByte(DUP_B);
            ends.push_back(EmitForwardBranch(code, BRA_F));
        } else if (!constant) {
            second->GenerateCode(gen, DtypeUInt, code, 0);
            code->EmitOpWord(PSHI_W, i);
            code->EmitByte(CMPGT_W);
            ends.push_back(EmitForwardBranch(code, BRA_F));
        }
        code->EmitOpByte(SCALL, SC_STRCHR);
        code->EmitOpByte(SCALL, SC_STRCAT);
    }
    code->EmitOpByte(PSHI_B, 0);
    for (uint32_t end : ends) PlaceForwardBranch(code, end);
    code->EmitByte(DROP_B);
    EmitStackAccess(code, -4, POPIS_W);
}

// The "?" item's text before the value: the value's name as written and " = ".
std::string FmtExpr::QueryLabel() const {
    auto* inner = dynamic_cast<FmtExpr*>(operand);
    Expression* shown = inner && inner->operand ? inner->operand : operand;
    OwnedStr name(shown->ToString(StrDupN(""), 0));
    return std::string(name.get()) + " = ";
}

void FmtExpr::GenerateCode(CodeGen* gen, int32_t, Code* code, uint32_t) {
    if (!code || !operand) return;
    switch (format) {
    case FmtStr: EmitBytesText(gen, code); break;
    case FmtRep:
        code->EmitPushLongE000();
        EmitPBasicByte(gen, code, operand);
        if (second)
            EmitPBasicByte(gen, code, second);
        else
            code->EmitOpByte(PSHI_B, 1);
        EmitRoutineCall(code, "$StrNew");
        code->EmitByte(STK_STR);
        break;
    case FmtQuery: {
        // "name = value" and a carriage return.
        const std::string label = QueryLabel();
        EmitStringLiteral(gen, code, label.c_str(), static_cast<uint32_t>(label.size()));
        operand->GenerateCode(gen, DtypeStr, code, 0);
        code->EmitOpByte(SCALL, SC_STRCAT);
        code->EmitOpByte(PSHI_B, 13);
        code->EmitOpByte(SCALL, SC_STRCHR);
        code->EmitOpByte(SCALL, SC_STRCAT);
        break;
    }
    default:
        // A string is its text; any other value is the character of its low byte.
        if (IsNumberFormat(format)) {
            EmitNumberText(gen, code, format, operand);
        } else if (operand->DataType() == DtypeStr) {
            operand->GenerateCode(gen, DtypeStr, code, 0);
        } else {
            EmitPBasicByte(gen, code, operand);
            code->EmitOpByte(SCALL, SC_STRCHR);
        }
        break;
    }
}
