// The PBasic operators and functions that compute on words alone: their constant values
// and their TQVM code. Loops keep their counters on the stack beside the value.
#include <cmath>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/unary.h"

namespace {

constexpr uint32_t WordMask = 0xFFFF;
// DIG counts decimal digits from 0; a word has five.
constexpr uint32_t WordDigits = 5;
// SIN and COS take a circle of 256 steps and answer -127 to 127.
constexpr double CircleStep = 6.283185307179586 / 256.0;
constexpr double SineScale = 127.0;

// Separates the functions, which take one operand and are written before it, from the operators
// that stand between two. For an operator a missing second operand stops folding and code
// generation.
bool IsFunction(int32_t token) {
    switch (token) {
    case PbAbs:
    case PbCos:
    case PbDcd:
    case PbNcd:
    case PbSin:
    case PbSqr: return true;
    default: return false;
    }
}

const char* OperatorText(int32_t token) {
    switch (token) {
    case PbStarStar: return "**";
    case PbStarSlash: return "*/";
    case PbShl: return "<<";
    case PbShr: return ">>";
    default: return PBasicTokenName(token);
    }
}

// The callers keep n below WordDigits, so the largest result is 10000, which still fits the word
// EmitDigit pushes.
uint32_t Power10(uint32_t n) {
    uint32_t value = 1;
    while (n--) value *= 10;
    return value;
}

// The value of an operator of two words, as the TQVM code computes it; a count is a byte.
uint32_t Operate(int32_t token, uint32_t a, uint32_t b) {
    // A count of 256 becomes 0 and leaves a shifted value unchanged, as the narrowing to a byte
    // does in the emitted code.
    const uint32_t count = b & 0xFF;
    switch (token) {
    // The product of two words fits 32 bits, 65535 * 65535 being 4294836225, so nothing is lost
    // before the shift.
    case PbStarStar: return (a * b) >> 16;
    case PbStarSlash: return ((a * b) >> 8) & WordMask;
    // The test for 16 also keeps the C++ shift defined, since a count can be as high as 255.
    case PbShl: return count >= 16 ? 0 : (a << count) & WordMask;
    case PbShr: return count >= 16 ? 0 : a >> count;
    // 12345 DIG 2 is 12345 / 100 % 10 = 3.
    case PbDig: return count >= WordDigits ? 0 : a / Power10(count) % 10;
    // MAX sets an upper limit and so picks the smaller operand: 300 MAX 255 is 255. MIN is the
    // mirror image.
    case PbMax: return a < b ? a : b;
    case PbMin: return a > b ? a : b;
    // %1011 REV 3 takes the bits 1, 1, 0 from the low end and builds %110. Counts above 16 go on
    // shifting in zeros until the result is pushed out of the word.
    case PbRev: {
        uint32_t reversed = 0;
        for (uint32_t i = 0; i < count; i++, a >>= 1)
            reversed = ((reversed << 1) | (a & 1)) & WordMask;
        return reversed;
    }
    // 0xFFFB gives 5, while 0x8000 has no positive counterpart in a word and comes out as itself.
    case PbAbs: return a & 0x8000 ? (0x10000 - a) & WordMask : a;
    case PbDcd: return 1u << (a & 15);
    // The position of the highest set bit, counted from 1: 12 gives 4, and 0 gives 0.
    case PbNcd: {
        uint32_t bits = 0;
        for (; a; a >>= 1) bits++;
        return bits;
    }
    default: return 0;
    }
}

// The functions of real numbers are left to the device.
bool Folds(int32_t token) { return token != PbSin && token != PbCos && token != PbSqr; }

}  // namespace

// The node takes ownership of both operands; second is null for a function.
ExprPBasicOp::ExprPBasicOp(Block* block, int32_t token, Expression* first, Expression* second)
    : Expression(block, DtypeUInt), token(token), first(first), second(second) {}

// The operands are cloned because each node deletes its own; sharing them would free them twice.
ExprPBasicOp::ExprPBasicOp(const ExprPBasicOp& other)
    : Expression(other),
      token(other.token),
      first(other.first ? other.first->Clone(true) : nullptr),
      second(other.second ? other.second->Clone(true) : nullptr) {}

ExprPBasicOp::~ExprPBasicOp() {
    delete first;
    delete second;
}

Expression* ExprPBasicOp::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

ExprOperands ExprPBasicOp::GetOperands() const { return {first, second, nullptr}; }

int32_t ExprPBasicOp::InferType(int32_t mode) {
    int32_t errors = first ? first->InferType(mode) : 0;
    if (second) errors += second->InferType(mode);
    dataType = DtypeUInt;
    return errors;
}

int32_t ExprPBasicOp::Check(int32_t mode, uint32_t flags) {
    int32_t errors = Expression::Check(mode, flags);
    if (first) errors += first->Check(0, flags);
    if (second) errors += second->Check(0, flags);
    return errors;
}

bool ExprPBasicOp::MarkVarAccess(int32_t pass, int32_t, int32_t flag, Block* from) {
    return Expression::MarkVarAccess(pass, DtypeUInt, flag, from);
}

// Folds the operation on the value stack. On success exactly one value has been added; on failure
// the stack is back at the depth it had.
bool ExprPBasicOp::Evaluate(ValueStack* stack, int32_t mode, int32_t) {
    if (ExprTerm* cached = mode ? nullptr : CachedConstant()) {
        stack->PushCopy(cached, false);
        return true;
    }
    if (!first || !Folds(token) || (!IsFunction(token) && !second)) return false;
    const int32_t depth = stack->Depth();
    if (!first->Evaluate(stack, mode, DtypeUInt) ||
        (second && !second->Evaluate(stack, mode, DtypeUInt))) {
        // The first operand may have left its value before the second failed, so whatever was
        // added is dropped.
        stack->DropTop(stack->Depth() - depth);
        return false;
    }
    ExprTerm* right = second ? stack->Pop() : nullptr;
    ExprTerm* left = stack->Pop();
    // Operate expects operands of 16 bits: higher bits would spoil its right shifts, comparisons
    // and bit counts.
    const uint32_t value =
        Operate(token, left->Word() & WordMask, right ? right->Word() & WordMask : 0);
    delete left;
    delete right;
    stack->Push(ExprTerm::NewUnsignedInteger(block, value));
    return true;
}

bool ExprPBasicOp::IsFunctionToken() const { return IsFunction(token); }

// A constant is tried first, then C, then TQVM code. GenerateVm leaves a word on the stack, which
// is why the conversion starts from DtypeUInt.
void ExprPBasicOp::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) {
    if (GenerateConstantCode(this, gen, wanted, code)) return;
    if (code->IsC()) return GenerateC(gen, code);
    GenerateVm(gen, code);
    if (wanted != DtypeAny) ConvertCode(this, gen, code, DtypeUInt, wanted, nullptr);
}

void ExprPBasicOp::GenerateVm(CodeGen* gen, Code* code) {
    if (!first || (!IsFunction(token) && !second))
        ThrowInternal("missing operand", line, GetModule());
    // The 1 to be shifted must lie below the count, so it is pushed before the operand.
    if (token == PbDcd) code->EmitOpWord(PSHI_W, 1);
    first->GenerateCode(gen, DtypeUInt, code, 0);
    // DIG and REV leave here before the second operand is generated, because they load it
    // themselves as a byte count.
    switch (token) {
    case PbDig: return EmitDigit(gen, code);
    case PbRev: return EmitReverse(gen, code);
    case PbNcd: return EmitHighestBit(code);
    case PbSin: return EmitCircle(code, SC_SIN);
    case PbCos: return EmitCircle(code, SC_COS);
    case PbAbs: return code->EmitByte(ABS_I);
    case PbDcd:
        code->EmitByte(CVTB_W);
        code->EmitOpByte(PSHI_B, 15);
        code->EmitByte(AND_B);
        return code->EmitByte(SHL_W);
    case PbSqr:
        code->EmitByte(CVTF_W);
        code->EmitOpByte(SCALL, SC_SQRT);
        return code->EmitByte(CVTW_F);
    default: break;
    }
    second->GenerateCode(gen, DtypeUInt, code, 0);
    switch (token) {
    case PbStarStar: code->EmitByte(MUL_WD); return code->EmitByte(HIW_D);
    case PbStarSlash: code->EmitByte(MUL_WD); return code->EmitByte(MIDW_D);
    case PbShl:
    case PbShr: code->EmitByte(CVTB_W); return code->EmitByte(token == PbShl ? SHL_W : SHR_W);
    case PbMax: return code->EmitByte(MIN_W);
    case PbMin: return code->EmitByte(MAX_W);
    default: ThrowInternal("unexpected PBasic operator", line, GetModule());
    }
}

// DIG: the value divided by 10 once per digit counted, then its last digit.
void ExprPBasicOp::EmitDigit(CodeGen* gen, Code* code) {
    // A count known now replaces the loop by a single division.
    ExprTerm* constant = second->GetConstValue(DtypeUInt);
    if (constant) {
        const uint32_t count = constant->Word() & 0xFF;
        // The value is exchanged for 0, so the stack still holds one word. The power of ten for
        // such a count would not fit a word either.
        if (count >= WordDigits) {
            code->EmitByte(DROP_W);
            return code->EmitOpWord(PSHI_W, 0);
        }
        if (count > 0) {
            code->EmitOpWord(PSHI_W, Power10(count));
            code->EmitByte(DIV_W);
        }
    } else {
        EmitPBasicByte(gen, code, second);
        const uint32_t loop = code->Size();
        // The branch uses up the byte it tests, so a copy is tested and the count stays for the
        // decrement.
        code->EmitByte(DUP_B);
        const uint32_t done = EmitForwardBranch(code, BRA_F);
        // Offsets are in bytes back from the stack top. The value lies under the one-byte count,
        // at -3; once the two-byte quotient is on top, the same value is at -5.
        EmitStackAccess(code, -3, PSHIS_W);
        code->EmitOpWord(PSHI_W, 10);
        code->EmitByte(DIV_W);
        EmitStackAccess(code, -5, POPIS_W);
        code->EmitByte(DEC_B);
        EmitBackwardBranch(code, BRA, loop);
        PlaceForwardBranch(code, done);
        code->EmitByte(DROP_B);
    }
    code->EmitOpWord(PSHI_W, 10);
    code->EmitByte(MOD_W);
}

// REV: the count's low bits of the value, taken from its low end, build the result from
// its high end. The stack holds the value, the count and the result.
void ExprPBasicOp::EmitReverse(CodeGen* gen, Code* code) {
    EmitPBasicByte(gen, code, second);
    code->EmitOpWord(PSHI_W, 0);
    const uint32_t loop = code->Size();
    // With the result on top, the count is at -3 and the value at -5. Each temporary pushed moves
    // these further away by its size, hence -7 and -4 for the stores below.
    EmitStackAccess(code, -3, PSHIS_B);
    const uint32_t done = EmitForwardBranch(code, BRA_F);
    code->EmitOpByte(PSHI_B, 1);
    code->EmitByte(SHL_W);
    EmitStackAccess(code, -5, PSHIS_W);
    code->EmitOpWord(PSHI_W, 1);
    code->EmitByte(AND_W);
    code->EmitByte(OR_W);
    EmitStackAccess(code, -5, PSHIS_W);
    code->EmitOpByte(PSHI_B, 1);
    code->EmitByte(SHR_W);
    EmitStackAccess(code, -7, POPIS_W);
    EmitStackAccess(code, -3, PSHIS_B);
    code->EmitByte(DEC_B);
    EmitStackAccess(code, -4, POPIS_B);
    EmitBackwardBranch(code, BRA, loop);
    PlaceForwardBranch(code, done);
    // The result overwrites the value, and dropping the count then leaves a single word.
    EmitStackAccess(code, -5, POPIS_W);
    code->EmitByte(DROP_B);
}

// NCD: the value is shifted right until it is 0, counting the shifts.
void ExprPBasicOp::EmitHighestBit(Code* code) {
    code->EmitOpByte(PSHI_B, 0);
    const uint32_t loop = code->Size();
    EmitStackAccess(code, -3, PSHIS_W);
    // The whole word is converted for the test, so that a value such as 0x0100 does not end the
    // loop early.
    code->EmitByte(CVTX_W);
    const uint32_t done = EmitForwardBranch(code, BRA_F);
    EmitStackAccess(code, -3, PSHIS_W);
    code->EmitOpByte(PSHI_B, 1);
    code->EmitByte(SHR_W);
    EmitStackAccess(code, -5, POPIS_W);
    code->EmitByte(INC_B);
    EmitBackwardBranch(code, BRA, loop);
    PlaceForwardBranch(code, done);
    // The count is widened to a word so that it can replace the value beneath it, now at -4.
    code->EmitByte(CVTW_B);
    EmitStackAccess(code, -4, POPIS_W);
}

// SIN and COS: the low byte of the value is the angle.
void ExprPBasicOp::EmitCircle(Code* code, uint8_t call) {
    // The mask wraps the angle: 320 becomes 64, a quarter of the circle, whose sine of 1 is scaled
    // to 127.
    code->EmitOpWord(PSHI_W, 0xFF);
    code->EmitByte(AND_W);
    code->EmitByte(CVTF_W);
    code->EmitOpReal(PSHI_D, CircleStep);
    code->EmitByte(MUL_F);
    code->EmitOpByte(SCALL, call);
    code->EmitOpReal(PSHI_D, SineScale);
    code->EmitByte(MUL_F);
    code->EmitOpByte(SCALL, SC_CINT_F);
}

char* ExprPBasicOp::ToString(char* text, uint32_t flags) {
    if (IsFunction(token)) {
        text = StrAppendN(StrAppendN(text, OperatorText(token)), " ");
        return first ? first->ToString(text, flags) : StrAppendN(text, "<null>");
    }
    text = first ? first->ToString(text, flags) : StrAppendN(text, "<null>");
    text = StrAppendN(StrAppendN(StrAppendN(text, " "), OperatorText(token)), " ");
    return second ? second->ToString(text, flags) : StrAppendN(text, "<null>");
}
