// TQVM code of library calls: the arguments and the row's VM bytes for most routines;
// the conversions, mathematics and string routines with code of their own; the String
// arguments and String-to-number conversions that the routines share.
#include <array>
#include <cmath>
#include <cstdio>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/libcall.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The opcode of a conversion to a target type (Byte, Integer, Long, UInteger, ULong,
// Single) from a source type, as the conversion routines emit it; 0 for none. System
// calls are 0x100 and their number.
int32_t ConversionStep(int32_t from, int32_t to) {
    // Real opcodes fit in one byte, so a value of 0x100 or more marks a system call, with its
    // number in the low byte. An Integer going to Byte yields Sys | SC_CBYTE_W, while an Integer
    // going to Long yields the plain opcode CVTL_I. EmitStep takes the two apart again.
    constexpr int32_t Sys = 0x100;
    // Column of the target in the tables below. A target that is not one of the five integer types
    // falls into the last column, which holds the steps to Single, so callers must turn Double
    // into Single first.
    const int32_t column = to == DtypeByte    ? 0
                           : to == DtypeInt   ? 1
                           : to == DtypeLong  ? 2
                           : to == DtypeUInt  ? 3
                           : to == DtypeULong ? 4
                                              : 5;
    static const int32_t small[6] = {0, CVTI_B, CVTL_B, CVTW_B, CVTD_B, CVTF_B};
    // A 0 means that the stack already holds the right bytes. Integer and UInteger share one
    // 16-bit form, so going between them costs no code, and the same holds for Long and ULong
    // further down.
    static const int32_t integer[6] = {Sys | SC_CBYTE_W, 0, CVTL_I, 0, CVTD_W, CVTF_I};
    static const int32_t word[6] = {Sys | SC_CBYTE_W, 0, CVTD_W, 0, CVTD_W, CVTF_W};
    static const int32_t longs[6] = {
        Sys | SC_CBYTE_D, Sys | SC_CINT_D, 0, Sys | SC_CINT_D, 0, CVTF_L};
    static const int32_t ulongs[6] = {
        Sys | SC_CBYTE_D, Sys | SC_CINT_D, 0, Sys | SC_CINT_D, 0, CVTF_D};
    static const int32_t reals[6] = {Sys | SC_CBYTE_F, Sys | SC_CINT_F,  Sys | SC_CLNG_F,
                                     Sys | SC_CUINT_F, Sys | SC_CULNG_F, 0};
    if (from == DtypeBool) return column == 5 ? 0 : small[column];
    if (IsByteSizedType(from)) return small[column];
    switch (from) {
    case DtypeInt: return integer[column];
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return word[column];
    case DtypeLong: return longs[column];
    case DtypeULong: return ulongs[column];
    default: return IsRealType(from) ? reals[column] : 0;
    }
}

// The op of a type in a family of ops given for Byte (and the other one-byte types),
// Integer, Long, UnsignedInteger, UnsignedLong and Single; 0 for other types.
uint8_t OpOfType(int32_t type, const std::array<uint8_t, 6>& family) {
    if (IsByteSizedType(type)) return family[0];
    switch (type) {
    case DtypeInt: return family[1];
    case DtypeLong: return family[2];
    case DtypeUInt: return family[3];
    case DtypeULong: return family[4];
    case DtypeSng: return family[5];
    default: return 0;
    }
}

// A function of one signed argument (Abs, Signum): the argument in its own type (an
// untyped integer as Long, a real as Single) and the op of that type; the type answered.
int32_t EmitSignedOp(const VmCall& call, uint8_t onInteger, uint8_t onLong, uint8_t onSingle) {
    const int32_t type = call.GenOwn(0, DtypeLong, DtypeSng);
    // At most one of these ops is emitted. An unsigned argument of Abs passes through without an
    // op, since it is its own absolute value.
    if (type == DtypeInt) call.out->EmitByte(onInteger);
    if (type == DtypeLong) call.out->EmitByte(onLong);
    if (type == DtypeSng) call.out->EmitByte(onSingle);
    return type;
}

// Emits what ConversionStep returns: SCALL with the low byte for a system call, a single opcode
// otherwise, and nothing for 0.
void EmitStep(Code* out, int32_t step) {
    if (step > 0xFF)
        out->EmitOpByte(SCALL, uint32_t(step & 0xFF));
    else if (step)
        out->EmitByte(uint8_t(step));
}

// The size SEL chooses by a value type.
uint32_t SelectorSize(int32_t type) {
    if (IsByteSizedType(type)) return 1;
    if (type == DtypeInt || type == DtypeUInt) return 2;
    return type == DtypeStr ? 0 : 4;
}

}  // namespace

// ---- Shared pieces ----

// The argument in its own type; untyped integers and reals take the types given.
int32_t VmCall::GenOwn(int32_t n, int32_t untyped, int32_t real) const {
    // The type returned is the one generated, which can differ from TypeOf(n): a Double argument
    // comes back as the type given for reals. Callers must pick their op by the returned type,
    // because that is what lies on the stack.
    int32_t type = TypeOf(n);
    if (type == DtypeIntegral) type = untyped;
    if (type == DtypeReal || type == DtypeDoub) type = real;
    Gen(n, type);
    return type;
}

void VmCall::Sys(uint32_t number) const { out->EmitOpByte(SCALL, number); }
void VmCall::PushByte(uint32_t value) const { out->EmitOpByte(PSHI_B, value & 0xFF); }
void VmCall::PushWord(uint32_t value) const { out->EmitOpWord(PSHI_W, value & 0xFFFF); }

void VmCall::CallSystemRoutine() const { routine->EmitSysFuncCall(out); }

// Calls the given routine, or the row's own system function when routine is null. The lines after
// the check dereference the pointer, so they rely on Fault not returning.
void LibFunc::EmitSysFuncCall(Code* out, Symbol* routine) {
    if (!routine) routine = sysFunc;
    if (!routine) Fault("missing system function for %s");
    routine->MarkUsed();
    routine->EmitRef(out, CALL, 2);
}

// Generates a string argument and, where the routine needs it, ties the value to a temporary of
// the calling procedure. Each temporary adds an entry to strTemps, which EmitVmCall hands to
// EmitAfterCall once the call is out, so the same list must be used for all the arguments of one
// call.
void LibFunc::EmitVmStringArg(CodeGen* gen, Expression* argument, int32_t type, Code* out,
                              ValList* strTemps) {
    // 3 lies outside the range tested below, so if generating the argument leaves the mark alone,
    // no temporary is taken. The mark has to be set right before GenerateCode, as a value left
    // from earlier code would be read as this argument's kind.
    out->resultMark = 3;
    argument->GenerateCode(gen, type, out, 0);
    const int32_t kind = out->resultMark;
    if (kind < 0 || kind > 2 || !StrArgsNeedTemps() || !strTemps) return;
    Procedure* caller = argument->GetProcedure();
    if (!caller) return;
    const uint32_t offset = caller->AcquireStrTemp(argument);
    // The entry keeps only whether the kind was 0. TMP_STR must follow the argument's code,
    // because it works on the string that this code has just left on the stack.
    strTemps->Add(kind == 0 ? 1 : 0);
    out->EmitOpWord(TMP_STR, offset);
}

// Leaves the number on the stack in the size of the wanted type. A string known at compile time is
// parsed here and pushed as a constant, with no run-time call; any other string goes through a
// four-byte result slot that is reserved below the call's arguments.
void LibFunc::EmitVmStrToNum(CodeGen* gen, Code* out, Expression* argument, int32_t wanted,
                             ValList* strTemps) {
    const char* text = FoldedStringText(argument);
    const int32_t size = int32_t(DataTypeSize(wanted));
    if (TypeHasAttr(wanted, AttrIntegral)) {
        uint32_t value = 0;
        if (text) {
            ParseIntPrefix(text, value, true, true);
            out->EmitPushInt(value, uint32_t(size));
            return;
        }
        Device* device = GetDevice();
        // Reserves the four-byte slot for the result. It must come before the string is generated,
        // since the call's arguments are stacked above it.
        out->EmitAddConst(int32_t(DataTypeSize(DtypeULong)));
        EmitVmStringArg(gen, argument, DtypeStr, out, strTemps);
        if (!device || device->HasFullVmRoutines()) {
            // Pushes the address of the reserved slot, counted back from the top of the stack: 2
            // bytes of string address plus the 4 bytes of the slot make 6.
            out->EmitOpWord(PSHS_A, uint32_t(-6) & 0xFFFF);
            out->EmitOpWord(PSHI_W, 0);
            out->EmitOpByte(SCALL, SC_VALUE_I);
            RequireVersionNumbers(2, 2, 2);
        } else {
            out->EmitOpWord(PSHI_W, 0);
            EmitSysFuncCall(out);
        }
        // Cuts the four-byte result down to the wanted size by moving the stack top. For Byte this
        // is 1 - 4 = -3, which drops the three upper bytes and keeps the lowest; for Long it is 0.
        out->EmitAddConst(size - 4);
        return;
    }
    if (!TypeHasAttr(wanted, AttrReal)) Fault("unexpected string conversion requested - %s");
    if (text) {
        double value = 0.0;
        ParseNumber(text, value);
        out->EmitPushReal(value);
        return;
    }
    out->EmitAddConst(int32_t(DataTypeSize(DtypeSng)));
    EmitVmStringArg(gen, argument, DtypeStr, out, strTemps);
    out->EmitOpWord(PSHS_A, uint32_t(-6) & 0xFFFF);
    out->EmitOpWord(PSHI_W, 0);
    out->EmitOpByte(SCALL, SC_VALUE_F);
}

// Settles the types of a Min or Max pair. An untyped constant takes the type of its typed partner,
// so a constant 5 with a Byte variable is compared as Byte, and a real first argument makes both
// Single.
void LibFunc::PromoteMinMaxType(int32_t& a, int32_t& b) {
    if (TypeIsOneOf(a, {DtypeByte, DtypeInt, DtypeLong, DtypeUInt, DtypeULong})) {
        if (b == DtypeIntegral) b = a;
    } else if (IsRealType(a)) {
        a = b = DtypeSng;
    } else if (a == DtypeIntegral) {
        a = b;
        // Two untyped arguments get here only when no argument list was there to judge them by
        // their values; MinMaxTypes has otherwise replaced both types already.
        if (b == DtypeIntegral) a = b = DtypeULong;
    }
}

void LibFunc::MinMaxTypes(ExprList* args, int32_t& first, int32_t& second) {
    if (first == DtypeIntegral && second == DtypeIntegral && args)
        first = second = UntypedPairType(args->GetExpr(0), args->GetExpr(1));
    PromoteMinMaxType(first, second);
}

// In eight-bit mode the channel byte is sent with its top bit set. A constant is merged at compile
// time, so channel 5 becomes the single push of 0x85; any other expression is generated as a Byte
// and OR_B sets the bit at run time.
void LibFunc::EmitPwmChannelArg(CodeGen* gen, Code* out, Expression* argument, bool eightBit) {
    ExprTerm* channel = argument->GetConstValue(DtypeAny);
    if (eightBit && channel && IsIntegralValue(channel->TermClass())) {
        out->EmitOpByte(PSHI_B, (channel->Word() | 0x80) & 0xFF);
        return;
    }
    argument->GenerateCode(gen, DtypeByte, out, 0);
    if (!eightBit) return;
    out->EmitOpByte(PSHI_B, 0x80);
    out->EmitByte(OR_B);
}

// Disposes of the status a call returns. In C output the call text is either assigned to the
// variable or appended as it stands. In VM output the status already lies on the stack, so it must
// be written to the variable or dropped, or the stack would be left one byte too high.
void LibFunc::StoreStatusArg(CodeGen* gen, Code* out, Expression* argument, const char* cText) {
    auto* term = dynamic_cast<ExprTerm*>(argument);
    const bool named = term && term->VariableOf();
    if (out->IsC()) {
        if (!named) {
            if (cText) out->Append(cText);
            return;
        }
        term->VariableOf()->EmitStrAssignText(gen, out, DtypeBool, term->Arguments(), nullptr,
                                              cText ? cText : "");
        return;
    }
    // The status is a Boolean.
    if (named)
        term->GenerateWriteCode(gen, DtypeBool, out);
    else
        out->EmitByte(DROP_B);
}

// ---- The call ----

int32_t LibFunc::EmitVmCall(CodeGen* gen, int32_t wanted, Procedure*, ExprList* args, Code* out,
                            bool plain) {
    const int32_t id = ResolveRoutineId(row->routineId);
    int32_t result = ResolveTypeCode(row->result);
    ValList strTemps;
    // The handlers below are asked in turn and the first that returns true ends the search. True
    // means only that the id belongs to the handler, which may have emitted nothing because an
    // argument is absent. A handler changes result when the type left on the stack differs from
    // the row's.
    VmCall call(this, gen, args, out);
    bool handled = EmitVmConversion(call, id, result, &strTemps);
    if (!handled) handled = EmitVmArithmetic(call, id, wanted, result);
    if (!handled) handled = EmitVmStrings(call, id, result, &strTemps);
    if (!handled) handled = EmitVmMemory(call, id, result);
    if (!handled) handled = EmitVmTiming(call, id, result);
    if (!handled) handled = EmitVmDevices(call, id, result);
    if (!handled) handled = EmitVmComms(call, id, result);
    if (!handled) handled = EmitVmSystem(call, id, result);
    if (!handled) {
        // Routines without code of their own take this path: the arguments as the row describes
        // them, then up to two opcode bytes from the row, where 0 stands for no byte. With plain
        // set the bytes are left out, but the firmware requirement still applies.
        result = WriteArguments(gen, out, row->result, args);
        if (row->minimumFirmware) RequireVersion(row->minimumFirmware);
        if (!plain) {
            if (row->vmBytes[0]) out->EmitByte(row->vmBytes[0]);
            if (row->vmBytes[1]) out->EmitByte(row->vmBytes[1]);
        }
    }
    if (result == 0) return 0;
    // The result type is passed on only when a system function is attached to the routine;
    // otherwise 0 is passed, while the string temporaries are handed over either way.
    EmitAfterCall(gen, sysFunc ? result : 0, args, out, &strTemps, true);
    return result;
}

// The numeric conversions and CBit, CNibble: to the routine's own type, so that a context
// that wants another type converts the converted value (LoByte(CLng(x)) takes the Long's
// low byte, not CByte of x); Bit and Nibble by masking.
bool LibFunc::EmitVmConversion(VmCall& call, int32_t id, int32_t& result, ValList* strTemps) {
    const bool bits = TypeIsOneOf(id, {LibCBit, LibCBitStr, LibCNibble, LibCNibbleStr});
    const bool numeric =
        TypeIsOneOf(id, {LibCByte, LibCByteStr, LibCInt, LibCIntStr, LibCLng, LibCLngStr, LibCSng,
                         LibCSngStr, LibCuInt, LibCuIntStr, LibCuLng, LibCuLngStr});
    if (!bits && !numeric) return false;
    // The id is claimed even without an argument, so that neither the later handlers nor the row's
    // bytes are tried for it. The other handlers follow the same habit.
    if (!call.Arg(0)) return true;
    if (bits) {
        EmitVmMask(call, id == LibCBit || id == LibCBitStr, result, strTemps);
        return true;
    }
    int32_t target = ResolveTypeCode(row->result);
    if (target == DtypeDoub) target = DtypeSng;
    const int32_t from = call.TypeOf(0);
    result = target;
    if (from == DtypeStr) {
        EmitVmStrToNum(call.gen, call.out, call.Arg(0), target, strTemps);
        return true;
    }
    if (from == DtypeIntegral) {
        // An untyped integer is generated wide enough for the conversion to see its whole value.
        // CByte(300) hands 300 to SC_CBYTE_D; generated as a Byte it would already have been cut
        // to 300 - 256 = 44. For Single it goes through Long and CVTF_L.
        const int32_t generated = target == DtypeByte  ? DtypeULong
                                  : target == DtypeSng ? DtypeLong
                                                       : target;
        call.Gen(0, generated);
        if (target == DtypeByte) call.Sys(SC_CBYTE_D);
        if (target == DtypeSng) call.out->EmitByte(CVTF_L);
        return true;
    }
    call.GenOwn(0, DtypeLong, DtypeSng);
    // The step is looked up by the declared source type. This agrees with what GenOwn generated,
    // because ConversionStep treats all real types as the Single that is on the stack.
    EmitStep(call.out, ConversionStep(from, target));
    return true;
}

// Brings the argument down to one byte and then masks it to one bit or four bits. For types it
// can't handle, reals among them, it emits nothing and sets result to 0, which makes EmitVmCall
// return at once.
void LibFunc::EmitVmMask(VmCall& call, bool bit, int32_t& result, ValList* strTemps) {
    result = bit ? DtypeBit : DtypeNibble;
    const int32_t from = call.TypeOf(0);
    if (from == DtypeStr) {
        EmitVmStrToNum(call.gen, call.out, call.Arg(0), DtypeByte, strTemps);
    } else if (from == DtypeIntegral) {
        call.Gen(0, DtypeByte);
    } else if (IsByteSizedType(from)) {
        call.Gen(0, from);
    } else if (TypeIsOneOf(from, {DtypeInt, DtypeUInt, DtypeEnumMbr, DtypeEnum})) {
        call.Gen(0, from == DtypeInt ? DtypeInt : DtypeUInt);
        call.out->EmitByte(CVTB_W);
    } else if (from == DtypeLong || from == DtypeULong) {
        call.Gen(0, from);
        call.out->EmitByte(CVTB_D);
    } else {
        result = 0;
        return;
    }
    // The mask op is skipped when the source type can't hold more bits than wanted: a type whose
    // mask is already 15 needs no MASK_N. Strings and untyped integers keep the all-ones mask and
    // are therefore masked each time.
    uint32_t mask = 0xFFFFFFFF;
    if (from != DtypeStr && from != DtypeIntegral) DataTypeMask(from, mask);
    if (mask != (bit ? 1u : 15u)) call.out->EmitByte(bit ? MASK_T : MASK_N);
}

// Covers routines whose op depends on the argument type. Where the answer's type follows the
// arguments, as for Abs, Max, shifts and IIf, result is overwritten; HiByte, LoWord and their like
// leave the row's type in place.
bool LibFunc::EmitVmArithmetic(VmCall& call, int32_t id, int32_t wanted, int32_t& result) {
    Code* out = call.out;
    switch (id) {
    case LibAbs: {
        if (!call.Arg(0)) return true;
        ExprTerm* constant = call.Const(0);
        if (call.TypeOf(0) == DtypeIntegral && constant) {
            const bool negative = constant->IntegralNumber() < 0;
            // The subtraction is unsigned, so it wraps instead of overflowing: -5 is 0xFFFFFFFB
            // and gives 5, while -2147483648 gives 0x80000000.
            out->EmitPushLong(negative ? 0u - constant->Word() : constant->Word());
            result = DtypeLong;
            return true;
        }
        result = EmitSignedOp(call, ABS_I, ABS_L, ABS_F);
        return true;
    }
    case LibSignum:
        if (!call.Arg(0)) return true;
        result = EmitSignedOp(call, SIG_I, SIG_L, SIG_F);
        return true;
    case LibMax:
    case LibMin: {
        if (call.Count() < 2) return true;
        int32_t first = call.TypeOf(0), second = call.TypeOf(1);
        MinMaxTypes(call.args, first, second);
        // OpOfType knows Single as its only real type. With Double left here it would answer 0,
        // and both values would stay on the stack without an op to combine them.
        if (first == DtypeDoub || first == DtypeReal) first = DtypeSng;
        call.Gen(0, first);
        call.Gen(1, second);
        const uint8_t op = id == LibMax
                               ? OpOfType(first, {MAX_B, MAX_I, MAX_L, MAX_W, MAX_D, MAX_F})
                               : OpOfType(first, {MIN_B, MIN_I, MIN_L, MIN_W, MIN_D, MIN_F});
        if (op) out->EmitByte(op);
        result = first;
        return true;
    }
    case LibShl:
    case LibShr: {
        if (!call.Arg(0)) return true;
        const int32_t type = call.GenOwn(0, UntypedComputeType(call.Arg(0)), DtypeSng);
        result = type;
        const bool left = id == LibShl;
        ExprTerm* count = call.Const(1);
        // Shifting left by a constant 1 is done by adding the value to itself, which needs no
        // count on the stack. For the Byte 0x81 the sum is 0x102, cut to 0x02, the same as the
        // shift gives.
        if (left && count && IsIntegralValue(count->TermClass()) && count->Word() == 1) {
            if (IsByteSizedType(type)) out->EmitByte(DUP_B), out->EmitByte(ADD_B);
            if (type == DtypeInt || type == DtypeUInt) out->EmitByte(DUP_W), out->EmitByte(ADD_W);
            if (type == DtypeLong || type == DtypeULong) out->EmitByte(DUP_D), out->EmitByte(ADD_D);
            return true;
        }
        const uint8_t op = left ? OpOfType(type, {SHL_B, SHL_I, SHL_L, SHL_W, SHL_D, 0})
                                : OpOfType(type, {SHR_B, SHR_I, SHR_L, SHR_W, SHR_D, 0});
        // Types without a shift op, such as Single, stop here with the value unchanged. The test
        // has to come before the count is generated, or the count would remain on the stack.
        if (!op) return true;
        call.Gen(1, DtypeByte);
        out->EmitByte(op);
        return true;
    }
    case LibHiByte:
    case LibHiWord: {
        Expression* argument = call.Arg(0);
        if (!argument) return true;
        int32_t type = call.TypeOf(0);
        if (type == DtypeIntegral) type = DtypeULong;
        if (IsRealType(type)) type = DtypeSng;
        const bool word = id == LibHiWord;
        // Set when the type is too narrow to have the part asked for, as with HiWord of an Integer
        // or HiByte of a Byte. The answer is then a constant 0.
        const bool small =
            IsByteSizedType(type) ||
            (word && TypeIsOneOf(type, {DtypeInt, DtypeUInt, DtypeEnum, DtypeEnumMbr}));
        // For a narrow type the argument's value is not needed, so its code is left out unless it
        // contains a call. In that case it still runs for its effects, and the value is dropped
        // before the 0 is pushed.
        const bool generate = !small || argument->HasCall();
        if (generate) call.Gen(0, type);
        if (small) {
            if (generate) out->EmitByte(IsByteSizedType(type) ? DROP_B : DROP_W);
            if (word)
                call.PushWord(0);
            else
                call.PushByte(0);
        } else if (!word && TypeIsOneOf(type, {DtypeInt, DtypeUInt, DtypeEnum, DtypeEnumMbr})) {
            out->EmitByte(HIB_W);
        } else {
            // Four-byte values, Single included, are treated as raw bytes: the upper part of a
            // Single is part of its stored form, not of a number converted from it.
            out->EmitByte(word ? HIW_D : HIB_D);
        }
        return true;
    }
    case LibLoByte: {
        if (!call.Arg(0)) return true;
        const int32_t type = call.TypeOf(0);
        if (IsRealType(type)) {
            call.Gen(0, DtypeSng);
            // A real gives the lowest byte of its four-byte stored form; no numeric conversion
            // takes place. Integer types are instead generated directly as Byte.
            out->EmitByte(CVTB_D);
        } else if (TypeHasAttr(type, AttrIntegral)) {
            call.Gen(0, DtypeByte);
        } else {
            call.Gen(0, type);
        }
        return true;
    }
    case LibLoWord: {
        if (!call.Arg(0)) return true;
        const int32_t type = call.TypeOf(0);
        if (TypeIsOneOf(type, {DtypeLong, DtypeULong, DtypeIntegral})) {
            call.Gen(0, DtypeUInt);
        } else if (TypeIsOneOf(type, {DtypeByte, DtypeBit, DtypeNibble})) {
            call.Gen(0, type);
            out->EmitByte(CVTW_B);
        } else if (IsRealType(type)) {
            call.Gen(0, DtypeSng);
            // Dropping the upper word leaves the lower half of the Single's stored form on the
            // stack.
            out->EmitByte(DROP_W);
        } else {
            call.Gen(0, type);
        }
        return true;
    }
    case LibMidWord: {
        if (!call.Arg(0)) return true;
        // MIDW_D works on four bytes, so one-byte and two-byte integers are widened first. A
        // Single already has that size and goes in as it is.
        const int32_t type = call.GenOwn(0, DtypeULong, DtypeSng);
        if (TypeIsOneOf(type, {DtypeByte, DtypeBit, DtypeNibble})) out->EmitByte(CVTD_B);
        if (type == DtypeInt || type == DtypeUInt) out->EmitByte(CVTD_W);
        out->EmitByte(MIDW_D);
        return true;
    }
    case LibIIf: {
        if (call.Count() < 3) return true;
        int32_t type = wanted;
        // The type the context wants is used when it is a definite value type. Otherwise the
        // arguments decide, and two untyped constants get a type that UntypedPairType chooses for
        // the pair.
        if (!TypeHasAttr(type, AttrValue) || type == DtypeAny) type = ResultType(call.args);
        if (type == DtypeIntegral) type = UntypedPairType(call.Arg(1), call.Arg(2));
        if (IsRealType(type)) type = DtypeSng;
        call.Gen(0, DtypeBool);
        // Both alternatives are evaluated, whatever the condition, and SEL then keeps one of them.
        // Calls in either alternative therefore run each time. Both must have the same type, as
        // SEL is given a single size for the two.
        call.Gen(1, type);
        call.Gen(2, type);
        out->EmitOpByte(SEL, SelectorSize(type));
        result = type;
        return true;
    }
    case LibCBool:
        if (!call.Arg(0)) return true;
        if (call.TypeOf(0) == DtypeBool) {
            call.Gen(0, DtypeBool);
        } else {
            call.Gen(0, DtypeByte);
            out->EmitByte(CVTX_B);
        }
        return true;
    case LibCType: call.Gen(0, DtypeUInt); return true;
    case LibCByteArray: call.Gen(0, TargetAddrType); return true;
    case LibSizeOf:
    case LibSizeOfU:
    case LibLBound:
    case LibUBound:
    case LibSpan: {
        // These are worked out at compile time: a temporary constant term is built and pushed in
        // the wanted type, or as Integer if the context names none. The argument itself is never
        // generated. The term belongs to this code, so it is deleted after use.
        auto* term = dynamic_cast<ExprTerm*>(call.Arg(0));
        ExprTerm* value;
        if (id == LibSizeOf || id == LibSizeOfU)
            value = ExprTerm::NewInteger(block, term ? int32_t(SizeOfArgument(term)) : 0);
        else if (term)
            value = BoundTerm(id, term, call.Arg(1));
        else
            return true;
        const int32_t type =
            wanted == DtypeAny || !TypeHasAttr(wanted, AttrValue) ? DtypeInt : wanted;
        value->GenerateCode(call.gen, type, out, 0);
        delete value;
        result = type;
        return true;
    }
    case LibDegToRad:
    case LibRadToDeg:
        if (!call.Arg(0)) return true;
        call.Gen(0, DtypeSng);
        // The factor is computed here, which leaves one multiplication at run time: 180 degrees
        // times Pi / 180 gives 3.14159.
        out->EmitPushReal(id == LibDegToRad ? Pi * (1.0 / 180.0) : 180.0 / Pi);
        out->EmitByte(MUL_F);
        result = DtypeSng;
        return true;
    default: return false;
    }
}

// The result parameter is unnamed because no routine here changes it; the row's type set in
// EmitVmCall stands. Arguments the program leaves out are replaced by constants of the same size,
// since the calls expect a fixed stack layout.
bool LibFunc::EmitVmStrings(VmCall& call, int32_t id, int32_t&, ValList* strTemps) {
    Code* out = call.out;
    switch (id) {
    case LibAsc:
        call.Gen(0, DtypeRef);
        if (call.Arg(1))
            call.Gen(1, DtypeUInt);
        else
            call.PushWord(1);
        call.Sys(SC_STRASC);
        return true;
    case LibCStr: {
        if (!call.Arg(0)) return true;
        // The system call is chosen by the type actually generated, so a Double arrives as Single
        // and uses SC_CVTS_F, the only one of these calls that takes an extra byte on top of the
        // value.
        const int32_t type = call.GenOwn(0, UntypedComputeType(call.Arg(0)), DtypeSng);
        if (type == DtypeBool) call.Sys(SC_CVTS_X);
        if (TypeIsOneOf(type, {DtypeByte, DtypeBit, DtypeNibble})) call.Sys(SC_CVTS_B);
        if (type == DtypeInt) call.Sys(SC_CVTS_I);
        if (type == DtypeLong) call.Sys(SC_CVTS_L);
        if (TypeIsOneOf(type, {DtypeUInt, DtypeEnumMbr, DtypeEnum})) call.Sys(SC_CVTS_W);
        if (type == DtypeULong) call.Sys(SC_CVTS_D);
        if (type == DtypeSng) {
            call.PushByte(255);
            call.Sys(SC_CVTS_F);
        }
        return true;
    }
    case LibCStrHex: {
        if (!call.Arg(0)) return true;
        out->EmitPushLongE000();
        const int32_t type = call.GenOwn(0, DtypeLong, DtypeSng);
        int32_t n;
        if (IsByteSizedType(type))
            n = 1;
        else if (TypeIsOneOf(type, {DtypeInt, DtypeUInt, DtypeEnumMbr, DtypeEnum}))
            n = 2;
        else if (TypeIsOneOf(type, {DtypeLong, DtypeULong, DtypeSng}))
            n = 4;
        else
            Fault("unexpected built-in parameter type - %s");
        // Pushes the addresses of the long pushed first and of the value above it. For a two-byte
        // value the long starts 6 bytes below the top. That push raises the top by 2, so the
        // value, which was 2 bytes below, is now 4 below, hence -n - 2.
        out->EmitOpWord(PSHS_A, uint32_t(-n - 4) & 0xFFFF);
        out->EmitOpWord(PSHS_A, uint32_t(-n - 2) & 0xFFFF);
        call.PushByte(uint32_t(n));
        call.CallSystemRoutine();
        // The value was passed by address, so its n bytes are still on the stack after the call.
        // Dropping them leaves the long on top.
        out->EmitAddConst(-n);
        return true;
    }
    case LibConsoleReadLine:
        call.PushWord(0xE100);
        call.Sys(SC_GETSTR);
        return true;
    case LibMid:
    case LibMidAssign:
        call.Gen(0, id == LibMid ? DtypeStr : DtypeRef);
        call.Gen(1, DtypeUInt);
        if (call.Arg(2))
            call.Gen(2, DtypeUInt);
        else
            call.PushWord(255);
        call.Sys(id == LibMid ? SC_STRMID : SC_STRSET);
        return true;
    case LibRight:
        if (call.Count() < 2) return true;
        out->EmitPushLongE000();
        EmitVmStringArg(call.gen, call.Arg(0), DtypeStr, out, strTemps);
        call.Gen(1, DtypeUInt);
        call.CallSystemRoutine();
        return true;
    case LibStrCompare:
        call.Gen(0, DtypeStr);
        call.Gen(1, DtypeStr);
        if (call.Arg(2))
            call.Gen(2, DtypeBool);
        else
            call.PushByte(0);
        call.Sys(SC_STRCMP_EX);
        RequireVersionNumbers(1, 1, 7);
        return true;
    case LibStrFind:
        call.Gen(0, DtypeStr);
        call.Gen(1, DtypeStr);
        if (call.Arg(2)) {
            call.Gen(2, DtypeByte);
            if (call.Arg(3))
                call.Gen(3, DtypeBool);
            else
                out->EmitByte(CVTW_B);
        } else {
            call.PushWord(1);
        }
        call.Sys(SC_STRSTR);
        RequireVersionNumbers(1, 1, 7);
        return true;
    case LibStrReplace:
        if (call.Count() < 3) return true;
        out->EmitPushLongE000();
        for (int32_t n = 0; n < 3; n++)
            EmitVmStringArg(call.gen, call.Arg(n), DtypeStr, out, strTemps);
        // The three optional arguments default to the word 1, the word 0xFFFF and the byte 0. Each
        // has the size of the argument it replaces, so the system routine finds the same layout in
        // all cases.
        if (call.Arg(3))
            call.Gen(3, DtypeUInt);
        else
            call.PushWord(1);
        if (call.Arg(4))
            call.Gen(4, DtypeUInt);
        else
            call.PushWord(0xFFFF);
        if (call.Arg(5))
            call.Gen(5, DtypeBool);
        else
            call.PushByte(0);
        call.CallSystemRoutine();
        return true;
    case LibTargetHas:
        call.Gen(0, DtypeStr);
        // The answer is 0 whatever the string says. The string is generated all the same, so it
        // has to be taken off the stack before the answer is pushed.
        out->EmitByte(DROP_S);
        call.PushByte(0);
        return true;
    case LibValueI:
    case LibValueL:
        if (call.Count() < 3) return true;
        // Room for the four-byte number, reserved below the arguments as in EmitVmStrToNum. The
        // direct system call gets the slot's address, again 6 bytes back, right after the string.
        out->EmitAddConst(4);
        if (sysFunc) {
            call.Gen(0, DtypeRef);
            call.Gen(2, DtypeRef);
            call.CallSystemRoutine();
        } else {
            EmitVmStringArg(call.gen, call.Arg(0), DtypeStr, out, strTemps);
            out->EmitOpWord(PSHS_A, uint32_t(-6) & 0xFFFF);
            call.Gen(2, DtypeRef);
            call.Sys(SC_VALUE_I);
            RequireVersionNumbers(2, 2, 2);
        }
        // The conversion leaves four bytes; the Integer form drops the upper word. Only then is
        // the address of the second argument pushed, because the store op expects the address on
        // top with the value beneath it.
        if (id == LibValueI) out->EmitByte(DROP_W);
        call.Gen(1, DtypeRef);
        out->EmitByte(id == LibValueI ? POPIS_W : POPIS_D);
        return true;
    case LibMakeString:
        if (call.Count() < 2) return true;
        // This word and the address given as first argument are joined by STK_STR into a string in
        // RAM. The routine then amounts to a Mid of that string from character 1, with the second
        // argument as the length.
        call.PushWord(uint32_t(StrRamType) << 8 | 0xFF);
        call.Gen(0, DtypeUInt);
        out->EmitByte(STK_STR);
        call.PushWord(1);
        call.Gen(1, DtypeUInt);
        call.Sys(SC_STRMID);
        return true;
    default: return false;
    }
}
