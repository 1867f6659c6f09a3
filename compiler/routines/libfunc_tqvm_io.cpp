// TQVM code of the library routines that reach memory, time, pins, devices, serial
// channels, queues and tasks: arguments scaled by the device's clocks, newer system calls
// chosen by optional arguments, and VM system routines called in place of system calls.
#include <cmath>
#include <cstdio>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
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

// Unary conversions of a real product: to Long, to UnsignedInteger, to Byte.
constexpr int32_t ToLong = 20;
constexpr int32_t ToUInteger = 21;
constexpr int32_t ToByte = 22;

// Null is accepted here and in the next predicate, so the result of Const(n) can be passed in
// directly. A true answer also means the pointer may be dereferenced.
bool IsRealConst(const ExprTerm* value) { return value && IsRealValue(value->TermClass()); }
bool IsIntegralConst(const ExprTerm* value) { return value && IsIntegralValue(value->TermClass()); }

// The value must not be null here. A TermIntegral constant takes its sign from its own mark, other
// integral classes from the signed attribute of the class: the word 0xFFFFFFFF reads as -1.0 when
// negative and as 4294967295.0 when not.
double NumberOf(const ExprTerm* value) {
    if (IsRealValue(value->TermClass())) return value->Real();
    const bool negative = value->TermClass() == TermIntegral
                              ? value->NegativeMark()
                              : TypeHasAttr(value->TermClass(), AttrSigned);
    return negative ? double(int32_t(value->Word())) : double(value->Word());
}

// The fraction is dropped toward zero. The step through int64_t gives negative numbers a defined
// result, since converting a negative double straight to uint32_t is undefined: -1.7 becomes -1
// and then 0xFFFFFFFF.
uint32_t Truncated(double v) { return uint32_t(int64_t(std::trunc(v))); }

// A real argument times a rate, converted to an integral type.
void EmitRealProduct(const VmCall& call, int32_t n, double rate, int32_t conversion) {
    call.Gen(n, DtypeSng);
    call.out->EmitPushReal(rate);
    call.out->EmitByte(MUL_F);
    // The product is still a Single on the stack at this point. A conversion code other than
    // ToLong or ToUInteger ends in the byte conversion.
    call.out->EmitByte(conversion == ToLong ? CVTL_F : conversion == ToUInteger ? CVTW_F : CVTB_F);
}

// The arguments from the first as Bytes, up to the first missing one.
void EmitBytes(const VmCall& call, int32_t first, int32_t count) {
    for (int32_t n = first; n < first + count && call.Arg(n); n++) call.Gen(n, DtypeByte);
}

}  // namespace

// Real arguments are quantities to be scaled; other arguments are taken as counts already in the
// target unit. With a rate of 512 the constant 0.5 is pushed as 256, while the integer 5 is pushed
// as 5. A real constant is multiplied here and costs no run-time arithmetic.
void LibFunc::EmitVmScaled(VmCall& call, int32_t n, double rate, int32_t conversion) {
    ExprTerm* value = call.Const(n);
    if (IsRealConst(value)) {
        const uint32_t scaled = Truncated(value->Real() * rate);
        if (conversion == ToLong)
            call.out->EmitPushLong(scaled);
        else
            call.PushWord(scaled);
    } else if (call.IsRealArg(n)) {
        EmitRealProduct(call, n, rate, conversion);
    } else {
        call.Gen(n, DtypeUInt);
    }
}

// Pushes a byte with its top bit set. A constant is folded, so 5 goes out as 0x85; other arguments
// get the bit from an OR at run time. The callers use the same system call with and without the
// bit, so the flag travels inside the argument.
void LibFunc::EmitVmFlagged(VmCall& call, int32_t n) {
    if (ExprTerm* value = call.Const(n); IsIntegralConst(value)) {
        call.PushByte(value->Word() | 0x80);
        return;
    }
    call.Gen(n, DtypeByte);
    call.PushByte(128);
    call.out->EmitByte(OR_B);
}

// A true result means the id was dealt with, even where too few arguments led to no code at all;
// an id that is not in the switch gives false. The same convention holds in the other EmitVm
// functions that switch on an id.
bool LibFunc::EmitVmMemory(VmCall& call, int32_t id, int32_t&) {
    Code* out = call.out;
    switch (id) {
    case LibRAMpeek:
    case LibRAMpeekWord:
    case LibRAMpeekDword: {
        // The size is added to the byte form of an opcode to reach the word and double word forms,
        // so the _B, _W and _D opcodes of each group must stay numbered in sequence.
        const int32_t size = id == LibRAMpeek ? 0 : id == LibRAMpeekWord ? 1 : 2;
        if (ExprTerm* address = call.Const(0); IsIntegralConst(address)) {
            out->EmitOpWord(uint8_t(PSHA_B + size), address->Word());
        } else if (call.Arg(0)) {
            // A computed address goes on the stack and the opcode takes it from there, whereas a
            // constant address is part of the instruction.
            call.Gen(0, DtypeInt);
            out->EmitByte(uint8_t(PSHIS_B + size));
        }
        return true;
    }
    case LibRAMpoke:
    case LibRAMpokeWord:
    case LibRAMpokeDword: {
        if (call.Count() < 2) return true;
        const int32_t size = id == LibRAMpoke ? 0 : id == LibRAMpokeWord ? 1 : 2;
        // The value is pushed before the address, so a computed address ends up on top, where the
        // store opcode expects it.
        if (size == 0) call.Gen(0, DtypeByte);
        if (size == 1) call.Gen(0, DtypeUInt);
        // A real value stays a Single, which is also four bytes wide, so its bit pattern is stored
        // instead of a number converted to ULong.
        if (size == 2) call.Gen(0, call.IsRealArg(0) ? DtypeSng : DtypeULong);
        if (ExprTerm* address = call.Const(1); IsIntegralConst(address)) {
            out->EmitOpWord(uint8_t(POPA_B + size), address->Word());
        } else {
            call.Gen(1, DtypeInt);
            out->EmitByte(uint8_t(POPIS_B + size));
        }
        return true;
    }
    case LibPutBit:
    case LibPutNibble:
        if (call.Count() < 3) return false;
        // The push order is third, first, second argument and not the source order. PUTBIT and
        // PUTNIB share it, so the two cases must change together.
        call.Gen(2, DtypeByte);
        call.Gen(0, DtypeRef);
        call.Gen(1, DtypeUInt);
        out->EmitByte(id == LibPutBit ? PUTBIT : PUTNIB);
        return true;
    case LibMemCopy:
        if (call.Count() < 3) return true;
        // The arguments go on the stack in reverse of their source order.
        call.Gen(2, DtypeUInt);
        call.Gen(1, DtypeUInt);
        call.Gen(0, DtypeUInt);
        out->EmitByte(BLKCOPY);
        return true;
    case LibMemFind:
    case LibProgMemFind:
        if (!sysFunc) Fault("unsupported built-in function - %s");
        if (call.Count() < 3) return true;
        // The routine leaves its result in a word reserved below its arguments, as every
        // system routine with a result does.
        out->EmitAddConst(2);
        // The first argument is a four-byte Long for LibProgMemFind and a two-byte UInt for
        // LibMemFind. The other operands are alike, with a zero byte in place of an omitted fourth
        // one.
        call.Gen(0, id == LibMemFind ? DtypeUInt : DtypeLong);
        call.Gen(1, DtypeUInt);
        call.Gen(2, DtypeByte);
        if (call.Arg(3))
            call.Gen(3, DtypeBool);
        else
            call.PushByte(0);
        call.CallSystemRoutine();
        return true;
    case LibCRC16:
    case LibCRC32: {
        if (call.Count() < 5) return true;
        const bool wide = id == LibCRC32;
        // The reserved space matches the width of the result, four bytes for the 32-bit form and
        // two for the other. It has to come before the first argument, and the system call form
        // goes without it.
        if (sysFunc) out->EmitAddConst(wide ? 4 : 2);
        call.Gen(0, DtypeRef);
        call.Gen(1, DtypeUInt);
        call.Gen(2, wide ? DtypeULong : DtypeUInt);
        call.Gen(3, wide ? DtypeULong : DtypeUInt);
        call.Gen(4, DtypeByte);
        if (sysFunc) {
            call.CallSystemRoutine();
        } else {
            call.Sys(wide ? SC_CRC32 : SC_CRC16);
            RequireVersionNumbers(1, 5, 7);
        }
        return true;
    }
    case LibPersistentPeek:
        call.Gen(0, DtypeInt);
        call.PushByte(1);
        call.Sys(SC_PERS_READ);
        return true;
    case LibPersistentPoke:
        call.Gen(0, DtypeByte);
        call.Gen(1, DtypeInt);
        call.PushByte(1);
        call.Sys(SC_PERS_WRITE);
        return true;
    default: return false;
    }
}

bool LibFunc::EmitVmTiming(VmCall& call, int32_t id, int32_t& result) {
    Code* out = call.out;
    const int32_t count = call.Count();
    switch (id) {
    case LibDelay:
        // Unlike the cases that use EmitVmScaled, an integer is scaled here too. With an RTC
        // frequency of 512 the constant 2 becomes 1024 ticks in LibDelay, but stays 2 ticks in
        // LibSleep. The count is a Long, so it can exceed 65535.
        if (ExprTerm* value = call.Const(0)) {
            out->EmitPushLong(Truncated(NumberOf(value) * RtcFrequency()));
        } else if (call.Arg(0)) {
            EmitRealProduct(call, 0, RtcFrequency(), ToLong);
        }
        call.Sys(SC_DELAY);
        return true;
    case LibSleep:
    case LibSetInterval:
    case LibPause:
        // The pause is measured against the RTC timer frequency and the other two against the RTC
        // frequency. The scaled count is 16 bits wide, and an integral argument counts as ticks
        // already.
        if (call.Arg(0))
            EmitVmScaled(call, 0, id == LibPause ? double(RtcTimerFrequency()) : RtcFrequency(),
                         ToUInteger);
        call.Sys(id == LibSleep ? SC_SLEEP : id == LibSetInterval ? SC_INTERVAL : SC_PAUSE);
        return true;
    case LibWaitForInterval:
        call.Gen(0, DtypeByte);
        // This shares SC_WAIT_INT with the next case. The fixed 255 sits where that case passes
        // its second argument, or 1 when there is none.
        call.PushByte(255);
        call.Sys(SC_WAIT_INT);
        return true;
    case LibWaitForInterrupt:
        call.Gen(0, DtypeByte);
        if (call.Arg(1))
            call.Gen(1, DtypeByte);
        else
            call.PushByte(1);
        call.Sys(SC_WAIT_INT);
        return true;
    case LibGetDate:
    case LibGetTime: {
        const bool date = id == LibGetDate;
        for (int32_t n = 0; n < 3; n++) call.Gen(n, DtypeRef);
        // A fourth argument selects the extended call, which needs a newer VM. Without it the
        // older call is kept, so plain programs gain no version requirement. The three references
        // come first in both layouts.
        if (call.Arg(3)) {
            if (date)
                RequireVersionNumbers(1, 1, 8);
            else
                RequireVersionNumbers(1, 5, 0);
            call.Gen(3, date ? DtypeUInt : DtypeULong);
            call.Sys(date ? SC_DATE_EX : SC_TIME_EX);
        } else {
            call.Sys(date ? SC_DATE : SC_TIME);
        }
        return true;
    }
    case LibGetDayNumber:
        call.Gen(0, DtypeUInt);
        // The two bytes of the longer form fill the same space as the UInt of the shorter one, so
        // SC_DAY_NUM serves both. The top bit set by EmitVmFlagged marks the longer form.
        if (count > 2) {
            call.Gen(1, DtypeByte);
            EmitVmFlagged(call, 2);
            RequireVersionNumbers(2, 6, 4);
        } else {
            if (call.Arg(1)) call.Gen(1, DtypeUInt);
            RequireVersionNumbers(1, 1, 8);
        }
        call.Sys(SC_DAY_NUM);
        return true;
    case LibGetDayOfWeek:
        if (call.Arg(0)) {
            call.Gen(0, DtypeUInt);
            RequireVersionNumbers(1, 1, 8);
            call.Sys(SC_DAYOFWEEK_EX);
        } else {
            call.Sys(SC_DAYOFWEEK);
        }
        return true;
    case LibGetDayOfYear:
        call.Gen(0, DtypeUInt);
        if (call.Arg(1))
            call.Gen(1, DtypeRef);
        else
            out->EmitByte(CVTD_W);
        call.Sys(SC_DAY_OF_YEAR);
        RequireVersionNumbers(1, 1, 8);
        return true;
    case LibGetElapsedMicroTime:
        call.Gen(0, DtypeRef);
        if (call.Arg(1)) {
            call.Gen(1, DtypeRef);
            call.Sys(SC_MICRO_DELTA_EX);
            RequireVersionNumbers(2, 6, 2);
        } else {
            call.Sys(SC_MICRO_DELTA);
            RequireVersionNumbers(2, 6, 1);
        }
        return true;
    case LibCountTransitions:
        if (count < 2) return true;
        call.Gen(0, DtypeByte);
        // A real argument is scaled by the count rate into a Long, folded when constant. An
        // integral argument is passed on as a count without scaling.
        if (ExprTerm* value = call.Const(1); IsRealConst(value))
            out->EmitPushLong(Truncated(value->Real() * CountRate()));
        else if (call.IsRealArg(1))
            EmitRealProduct(call, 1, CountRate(), ToLong);
        else
            call.Gen(1, DtypeLong);
        call.Sys(SC_CNT_TRNS);
        return true;
    case LibPulseIn:
    case LibRCtime:
        if (count < 2) return true;
        call.Gen(0, DtypeByte);
        call.Gen(1, DtypeByte);
        call.Sys(id == LibPulseIn ? SC_PULSE_IN : SC_RCTIME);
        // With no variable to write to, the raw count stays on the stack as an Int result.
        // Otherwise the count is turned into a Single, multiplied by the pulse unit and stored,
        // and DtypeSub reports that no value is left behind.
        if (!call.NameTerm(2)) {
            result = DtypeInt;
            return true;
        }
        out->EmitByte(CVTF_W);
        out->EmitPushReal(PulseUnit());
        out->EmitByte(MUL_F);
        call.NameTerm(2)->GenerateWriteCode(call.gen, DtypeSng, out);
        result = DtypeSub;
        return true;
    case LibPulseOut:
        if (count < 3) return true;
        call.Gen(0, DtypeByte);
        // This is the inverse of the scaling in the previous case: a real width is divided by the
        // pulse unit. With a unit of 0.5, a width of 3.0 would become 6 counts. Integral widths
        // are already counts.
        if (ExprTerm* value = call.Const(1); IsRealConst(value))
            call.PushWord(Truncated(value->Real() / PulseUnit()));
        else if (call.IsRealArg(1))
            EmitRealProduct(call, 1, 1.0 / PulseUnit(), ToUInteger);
        else
            call.Gen(1, DtypeUInt);
        call.Gen(2, DtypeByte);
        call.Sys(SC_PULSE_OUT);
        return true;
    case LibFreqOut:
        if (count < 4) return true;
        call.Gen(0, DtypeByte);
        call.Gen(1, DtypeInt);
        call.Gen(2, DtypeInt);
        // A real fourth argument is multiplied by 1000, so 0.25 is passed as 250; an integral one
        // is passed unscaled.
        if (ExprTerm* value = call.Const(3); IsRealConst(value))
            call.PushWord(Truncated(value->Real() * 1000.0));
        else if (call.IsRealArg(3))
            EmitRealProduct(call, 3, 1000.0, ToUInteger);
        else
            call.Gen(3, DtypeInt);
        call.Sys(SC_FREQOUT);
        return true;
    default: return false;
    }
}

bool LibFunc::EmitVmDevices(VmCall& call, int32_t id, int32_t& result) {
    Code* out = call.out;
    const int32_t count = call.Count();
    Device* device = GetDevice();
    switch (id) {
    case LibPortBit: {
        if (count == 1) {
            call.Gen(0, DtypeByte);
            call.Sys(SC_PORT_BIT);
            RequireVersionNumbers(1, 5, 2);
            return true;
        }
        if (count < 2) return true;
        ExprTerm* port = call.Const(0);
        ExprTerm* bit = call.Const(1);
        // The result is a byte with the top bit set, the port in bits 3 to 6 and the bit number in
        // bits 0 to 2. Constant parts collect here, and parts known only at run time are ORed in.
        // Constant port 2 and bit 5 give 128 + 16 + 5 = 149.
        uint32_t constant = 128;
        bool pushed = false;
        if (IsIntegralConst(port)) {
            // The mask keeps the low four bits of the port number and stops larger values from
            // reaching the top bit: port 17 shifts to 136 and is masked to 8, the same as port 1.
            constant += (port->Word() << 3) & 0x78;
        } else {
            call.Gen(0, DtypeByte);
            call.PushByte(3);
            out->EmitByte(SHL_B);
            call.PushByte(120);
            out->EmitByte(AND_B);
            pushed = true;
        }
        if (IsIntegralConst(bit)) {
            constant += bit->Word() & 7;
        } else {
            call.Gen(1, DtypeByte);
            call.PushByte(7);
            out->EmitByte(AND_B);
            // When both parts are computed they are merged first, so that one byte is left for the
            // final OR with the constant.
            if (pushed) out->EmitByte(OR_B);
            pushed = true;
        }
        // This push is needed even if neither part was constant, because the constant still holds
        // the top bit. If both were constant, it is the whole result.
        call.PushByte(constant);
        if (pushed) out->EmitByte(OR_B);
        return true;
    }
    case LibPortMask:
        if (sysFunc) out->EmitAddConst(1);
        call.Gen(0, DtypeByte);
        if (sysFunc) {
            call.CallSystemRoutine();
        } else {
            RequireVersionNumbers(2, 5, 5);
            call.Sys(SC_PORT_MASK);
        }
        return true;
    case LibGetADC: {
        if (!call.Arg(0) || !device) return true;
        call.Gen(0, DtypeByte);
        out->EmitByte(STARTADC);
        out->EmitByte(GETADC);
        if (!call.NameTerm(1)) {
            result = DtypeInt;
            return true;
        }
        // The offset is added to the integer reading before the change to Single. The sum may be
        // negative, so it takes the signed conversion, while a bare reading takes the unsigned
        // one.
        if (call.Arg(3)) {
            call.Gen(3, DtypeInt);
            out->EmitByte(ADD_W);
            out->EmitByte(CVTF_I);
        } else {
            out->EmitByte(CVTF_W);
        }
        // On an AVR with an ADC the reading becomes a fraction of 1024, so 512 gives 0.5, and a
        // third argument of 5.0 then makes it 2.5. On other processors the factor is 0.0.
        const bool adc =
            device->processor && device->processor->IsAVR() && device->processor->HasAdc();
        out->EmitPushReal(adc ? 1.0 / 1024.0 : 0.0);
        out->EmitByte(MUL_F);
        if (call.Arg(2)) {
            call.Gen(2, DtypeSng);
            out->EmitByte(MUL_F);
        }
        call.NameTerm(1)->GenerateWriteCode(call.gen, DtypeSng, out);
        result = DtypeSub;
        return true;
    }
    case LibPutDAC: {
        if (count < 3) return true;
        call.Gen(0, DtypeByte);
        const int32_t type = call.TypeOf(1);
        ExprTerm* value = call.Const(1);
        // Integral values are DAC steps and real values are fractions of full scale. A constant
        // 300 is limited to 255, while a constant 0.5 gives 127.5 and is truncated to 127. Wider
        // integers known only at run time are brought down to a byte by a system call of their own
        // width.
        if (IsIntegralConst(value)) {
            call.PushByte(value->Word() >= 256 ? 255 : value->Word());
        } else if (IsRealConst(value)) {
            call.PushByte(Truncated(value->Real() * 255.0));
        } else if (type == DtypeByte || type == DtypeBit || type == DtypeNibble) {
            call.Gen(1, DtypeByte);
        } else if (type == DtypeInt || type == DtypeUInt) {
            call.Gen(1, DtypeInt);
            call.Sys(SC_CBYTE_W);
        } else if (type == DtypeLong || type == DtypeULong) {
            call.Gen(1, DtypeLong);
            call.Sys(SC_CBYTE_D);
        } else {
            EmitRealProduct(call, 1, 255.0, ToByte);
        }
        call.Gen(2, DtypeRef);
        if (call.Arg(3))
            call.Gen(3, DtypeByte);
        else
            call.PushByte(1);
        call.Sys(SC_PUTDAC);
        return true;
    }
    case LibInputCapture:
    case LibInputCaptureEx: {
        // The extended form has the pin as its first argument, which moves the shared arguments up
        // by one. The index lets one body serve both forms.
        const int32_t first = id == LibInputCapture ? 0 : 1;
        if (count < first + 3) return true;
        call.Gen(first, DtypeRef);
        call.Gen(first + 1, DtypeInt);
        call.Gen(first + 2, DtypeByte);
        if (call.Arg(first + 3)) {
            call.Gen(first + 3, DtypeUInt);
        } else if (id == LibInputCapture) {
            call.Sys(SC_CAPT_IN);
            return true;
        } else {
            call.PushWord(0);
        }
        // The pin is the last operand of the extended call. The plain form has no pin argument and
        // sends zero in that place.
        if (id == LibInputCapture) {
            call.PushByte(0);
        } else {
            CheckCapturePinArg(1, call.Arg(0));
            call.Gen(0, DtypeByte);
        }
        RequireVersionNumbers(1, 5, 3);
        call.Sys(SC_CAPT_IN_EX);
        return true;
    }
    case LibOutputCapture:
    case LibOutputCaptureEx: {
        const int32_t first = id == LibOutputCapture ? 0 : 1;
        if (count < first + 3) return true;
        // The operands peculiar to the extended form go on the stack first, so the three shared
        // ones lie on top in both calls. An omitted fifth argument counts as 1.
        if (id == LibOutputCaptureEx) {
            if (call.Arg(4))
                call.Gen(4, DtypeInt);
            else
                call.PushWord(1);
            call.Gen(0, DtypeByte);
        }
        call.Gen(first, DtypeRef);
        call.Gen(first + 1, DtypeInt);
        call.Gen(first + 2, DtypeByte);
        call.Sys(id == LibOutputCapture ? SC_CAPT_OUT : SC_CAPT_OUT_EX);
        return true;
    }
    case LibOpenPWM:
    case LibOpenPWM8:
    case LibPWM:
    case LibPWM8:
    case LibClosePWM:
    case LibClosePWM8: {
        if (!call.Arg(0)) return true;
        const bool eightBit = id == LibOpenPWM8 || id == LibPWM8 || id == LibClosePWM8;
        if (sysFunc) out->EmitAddConst(1);
        CheckPwmChannelArg(1, call.Arg(0), eightBit);
        // Both channel widths use the same system calls, so there the channel argument has to
        // carry the eight-bit mark. The system routine form is emitted without it.
        EmitPwmChannelArg(call.gen, out, call.Arg(0), eightBit && !sysFunc);
        // This is the index of the optional status argument, which follows the last input: 1 for
        // closing, 3 for opening, 2 for setting the duty. It also picks the system call below, so
        // the two uses must stay in step.
        int32_t status = 1;
        if (id == LibOpenPWM || id == LibOpenPWM8) {
            call.Gen(1, DtypeSng);
            call.Gen(2, DtypeByte);
            status = 3;
        } else if (id == LibPWM || id == LibPWM8) {
            // The duty is sent in hundredths, so 12.5 becomes 1250 and an integer 50 becomes 5000.
            // Rounding a real constant matters because a product such as 0.57 * 100 falls just
            // short of 57 in binary and would truncate to 56. Values computed at run time are not
            // rounded.
            if (ExprTerm* value = call.Const(1)) {
                const double v = NumberOf(value) * 100.0;
                call.PushWord(IsRealConst(value) ? Truncated(v + 0.5) : Truncated(v));
            } else if (call.IsRealArg(1)) {
                EmitRealProduct(call, 1, 100.0, ToUInteger);
            } else {
                call.Gen(1, DtypeUInt);
                call.PushWord(100);
                out->EmitByte(MUL_W);
            }
            status = 2;
        }
        if (sysFunc) {
            call.CallSystemRoutine();
        } else {
            call.Sys(status == 3 ? SC_PWM_OPEN : status == 2 ? SC_PWM : SC_PWM_CLOSE);
            if (eightBit)
                RequireVersionNumbers(2, 5, 3);
            else
                RequireVersionNumbers(1, 5, 2);
        }
        StoreStatusArg(call.gen, out, call.Arg(status), nullptr);
        return true;
    }
    case LibShiftInEx:
        if (count < 4) return true;
        EmitBytes(call, 0, 4);
        // An omitted argument is replaced by zero because the opcode takes the same operands in
        // either case. LibShiftOutEx does likewise.
        if (call.Arg(4))
            call.Gen(4, DtypeUInt);
        else
            call.PushWord(0);
        out->EmitByte(SHFTIN_EX);
        return true;
    case LibShiftOutEx:
        if (count < 5) return true;
        EmitBytes(call, 0, 3);
        call.Gen(3, DtypeUInt);
        call.Gen(4, DtypeByte);
        if (call.Arg(5))
            call.Gen(5, DtypeUInt);
        else
            call.PushWord(0);
        out->EmitByte(SHFTOUT_EX);
        return true;
    case LibDefineX10:
        if (count < 4) return true;
        EmitBytes(call, 0, 3);
        // The flag in the last byte is used when the processor's X10 interrupt index is 2, and it
        // brings a higher version requirement. Without a device or processor the plain byte is
        // sent.
        if (device && device->processor && device->processor->x10IntIndex == 2) {
            RequireVersionNumbers(3, 0, 5);
            EmitVmFlagged(call, 3);
        } else {
            call.Gen(3, DtypeByte);
        }
        call.Sys(SC_X10_DEF);
        return true;
    case LibX10cmd:
        EmitBytes(call, 0, count);
        // Exactly five arguments select the older call; another count selects the extended one.
        call.Sys(count == 5 ? SC_X10_CMD : SC_X10_CMD_EX);
        return true;
    default: return false;
    }
}

bool LibFunc::EmitVmComms(VmCall& call, int32_t id, int32_t&) {
    Code* out = call.out;
    const int32_t count = call.Count();
    switch (id) {
    case LibCloseCom:
        call.Gen(0, DtypeByte);
        call.PushWord(0);
        call.PushWord(0);
        call.Sys(SC_COM_CLOSE);
        return true;
    case LibDefineCom:
    case LibDefineCom3: {
        // LibDefineCom3 has no channel argument, so channel 3 is pushed for it and its remaining
        // arguments start at index 0 instead of 1.
        const int32_t first = id == LibDefineCom ? 1 : 0;
        if (count < first + 3) return true;
        if (id == LibDefineCom)
            call.Gen(0, DtypeByte);
        else
            call.PushByte(3);
        EmitBytes(call, first, 3);
        if (call.Arg(first + 3)) {
            call.Gen(first + 3, DtypeByte);
            RequireVersionNumbers(1, 1, 9);
            call.Sys(SC_COM_DEF_EX);
        } else {
            call.Sys(SC_COM_DEF);
        }
        return true;
    }
    case LibOpenQueue: {
        if (!call.Arg(0)) return true;
        call.Gen(0, DtypeRef);
        if (call.Arg(1)) {
            call.Gen(1, DtypeUInt);
        } else {
            // With no size given, the size comes from the declared array behind the first
            // argument. A scalar, or an expression with no variable, offers no size and is
            // reported as an error.
            auto* term = dynamic_cast<ExprTerm*>(call.Arg(0));
            Variable* queue = term ? term->VariableOf() : nullptr;
            if (!queue || queue->DimensionCount() == 0) Fault("missing queue size parameter - %s");
            call.PushWord(queue->TotalSize());
        }
        call.Sys(SC_Q_OPEN);
        return true;
    }
    case LibGetQueue:
        if (count < 3) return true;
        call.Gen(0, DtypeRef);
        call.Gen(1, DtypeRef);
        call.Gen(2, DtypeInt);
        if (call.Arg(3)) {
            // The time limit is scaled even when it is an integer, as in LibDelay: with an RTC
            // frequency of 512, a constant 2 becomes 1024 ticks. The reference in the fifth
            // argument belongs to this form.
            if (ExprTerm* value = call.Const(3))
                call.PushWord(Truncated(NumberOf(value) * RtcFrequency()));
            else
                EmitRealProduct(call, 3, RtcFrequency(), ToUInteger);
            call.Gen(4, DtypeRef);
        } else {
            // No time limit and no flag: the call waits for the bytes. One layout for
            // both forms keeps the stack figures of the call fixed.
            call.PushWord(0);
            call.PushWord(0);
        }
        call.Sys(SC_Q_GET);
        return true;
    case LibGetQueueStr:
        call.Gen(0, DtypeRef);
        if (call.Arg(1))
            call.Gen(1, DtypeUInt);
        else
            call.PushWord(255);
        call.Sys(SC_Q_GETSTR);
        RequireVersionNumbers(1, 1, 9);
        return true;
    case LibPutQueueByte:
        if (count < 2) return true;
        // SC_Q_PUT wants the address of the data, so the byte is put on the stack to have one.
        // Offset -3 steps back over the two-byte queue reference and the byte itself to reach it.
        // The word 1 is the length, and the byte is still there after the call, hence the DROP_B.
        call.Gen(1, DtypeByte);
        call.Gen(0, DtypeRef);
        out->EmitOpWord(PSHS_A, uint32_t(-3) & 0xFFFF);
        call.PushWord(1);
        call.Sys(SC_Q_PUT);
        out->EmitByte(DROP_B);
        return true;
    case LibSearchQueue:
        if (count < 2) return true;
        call.Gen(0, DtypeRef);
        if (count == 2) {
            RequireVersionNumbers(2, 6, 7);
            call.Gen(1, DtypeByte);
            call.Sys(SC_Q_FIND);
        } else {
            RequireVersionNumbers(2, 6, 8);
            // The third argument goes before the second here, so the reference lies below its UInt
            // companion.
            call.Gen(2, DtypeRef);
            call.Gen(1, DtypeUInt);
            call.Sys(SC_Q_FIND_PAT);
        }
        return true;
    case LibOpenI2C:
        EmitBytes(call, 0, 3);
        if (call.Arg(3))
            call.Gen(3, DtypeUInt);
        else
            call.PushWord(0);
        call.Sys(SC_I2C_OPEN);
        return true;
    case LibI2CCmd:
    case LibSPIcmd: {
        // The I2C command has two leading byte arguments and the SPI command one. After them come
        // two pairs, each a size followed by a reference.
        const int32_t first = id == LibI2CCmd ? 2 : 1;
        if (count < first + 4) return true;
        EmitBytes(call, 0, first);
        // One width applies to both sizes, because each call has a single layout. Constant sizes
        // of 10 and 300 are therefore both sent as words. Sizes that fit in bytes keep the older
        // call, which adds no version requirement.
        bool wide = false;
        for (int32_t n : {first, first + 2}) {
            Expression* size = call.Arg(n);
            if (!size || size->LanguageMode() != LangVandrel) continue;
            ExprTerm* value = size->GetConstValue(DtypeAny);
            // A constant is judged by its value, and a computed size by its type, since its value
            // is not known yet.
            wide = wide || (value ? value->Word() > 255 : !TypeHasAttr(size->DataType(), Attr8Bit));
        }
        for (int32_t n : {first, first + 2}) {
            call.Gen(n, wide ? DtypeUInt : DtypeByte);
            call.Gen(n + 1, DtypeRef);
        }
        if (wide) {
            call.Sys(id == LibI2CCmd ? SC_I2C_CMD_EX : SC_SPI_CMD_EX);
            RequireVersionNumbers(1, 1, 9);
        } else {
            call.Sys(id == LibI2CCmd ? SC_I2C_CMD : SC_SPI_CMD);
        }
        return true;
    }
    case LibOpenSPI:
        EmitBytes(call, 0, 3);
        if (call.Arg(3)) {
            call.Gen(3, DtypeByte);
            RequireVersionNumbers(2, 4, 11);
            call.Sys(SC_SPI_OPEN_EX);
        } else {
            call.Sys(SC_SPI_OPEN);
        }
        return true;
    case LibCloseSPI:
        // Closing needs no system call. An argument that is not constant is still evaluated, since
        // it may have side effects, and its byte is dropped to leave the stack balanced.
        if (call.Arg(0) && !call.Const(0)) {
            call.Gen(0, DtypeByte);
            out->EmitByte(DROP_B);
        }
        return true;
    default: return false;
    }
}

bool LibFunc::EmitVmSystem(VmCall& call, int32_t id, int32_t&) {
    Code* out = call.out;
    switch (id) {
    case LibSystemDeviceID:
        call.Gen(0, DtypeRef);
        call.Sys(SC_SYSDATA);
        // The selector is a byte in the instruction stream directly after the system call, not a
        // stack operand, so nothing may be emitted between the two.
        out->EmitByte(7);
        RequireVersionNumbers(1, 2, 4);
        return true;
    case LibSystemHeadRoom:
    case LibSystemHeapSize:
    case LibSystemHeapLimit:
    case LibSystemHeapHeadRoom: {
        struct Item {
            int32_t id;
            uint8_t selector;
            uint32_t version[3];
        };
        // Each row ties an id to its selector and to the VM version that it requires. A new id
        // needs both a case label above and a row here; with the label alone, the function would
        // return true without emitting code.
        static const Item items[] = {{LibSystemHeadRoom, 8, {1, 5, 5}},
                                     {LibSystemHeapSize, 9, {2, 4, 0}},
                                     {LibSystemHeapLimit, 10, {2, 4, 12}},
                                     {LibSystemHeapHeadRoom, 11, {2, 5, 9}}};
        for (const Item& item : items) {
            if (item.id != id) continue;
            call.Sys(SC_SYSDATA);
            out->EmitByte(item.selector);
            RequireVersionNumbers(item.version[0], item.version[1], item.version[2]);
        }
        return true;
    }
    case LibExitTask:
    case LibResumeTask:
    case LibRunTask:
    case LibStatusTask:
    case LibSystemTaskHeadRoom: {
        Expression* task = call.Arg(0);
        Compiler* compiler = GetCompiler();
        if (task) {
            // An argument that passes the capability test and is not an array reference is sent by
            // its value, as a UInt. Otherwise its reference is sent.
            call.Gen(0, task->QueryCapability(0, 0) && task->DataType() != DtypeArrayRef
                            ? DtypeUInt
                            : DtypeRef);
        } else if (id == LibSystemTaskHeadRoom) {
            // For the head room query an omitted task is read from a RAM word at run time, whereas
            // the other ids push the main task's address as a constant.
            out->EmitOpWord(PSHA_W, (compiler ? compiler->InternalRamBase() : 0) + 18);
        } else {
            call.PushWord(compiler ? compiler->MainTaskAddress() : 0);
        }
        switch (id) {
        case LibExitTask: call.Sys(SC_TASK_EXIT); break;
        case LibResumeTask: call.Sys(SC_TASK_RESUME); break;
        case LibRunTask: call.Sys(SC_TASK_RUN); break;
        case LibStatusTask: call.Sys(SC_TASK_STATUS); break;
        // LibSystemTaskHeadRoom is the one id that reaches this branch, and the only one of the
        // five that adds a version requirement.
        default: call.Sys(SC_TASK_HEADROOM); RequireVersionNumbers(2, 4, 0);
        }
        return true;
    }
    case LibVMCmdMode:
        // The operand is one byte in all three forms and the system call is the same. What differs
        // is the version: an omitted or Boolean argument needs 2.0.2, while a general byte value
        // needs 3.0.4.
        if (!call.Arg(0)) {
            call.PushByte(0);
            RequireVersion("2.0.2");
        } else if (call.TypeOf(0) == DtypeBool) {
            call.Gen(0, DtypeBool);
            RequireVersion("2.0.2");
        } else {
            call.Gen(0, DtypeByte);
            RequireVersion("3.0.4");
        }
        call.Sys(SC_CMD_MODE);
        return true;
    default: return false;
    }
}
