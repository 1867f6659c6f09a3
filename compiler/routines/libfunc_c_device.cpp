// C text of the device, timing and network calls: pin operations and delays written by
// the processor model, analog and PWM channels with their status, capture and pulses with
// times folded by the device's clocks, the real-time clock, tasks and interrupts, and the
// ESP8266 network, flash and file routines.
#include <cstdio>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/routines/isr.h"
#include "compiler/routines/libcall.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// A null value counts as not real, so the result of Const() can be passed straight in without a
// test of its own.
bool IsRealConst(const ExprTerm* value) { return value && IsRealValue(value->TermClass()); }

// The fraction is dropped toward zero, so 2.9 gives 2. Going through int64_t keeps a negative
// value defined: -1.0 becomes 0xFFFFFFFF, where a direct conversion of a negative double to an
// unsigned type is undefined in C++.
uint32_t Truncated(double v) { return uint32_t(int64_t(v)); }

// The processor's hook value of an argument: its constant, or the writer of its text.
HookValue HookOf(const CCall& call, int32_t n) {
    HookValue hook;
    Expression* argument = call.Arg(n);
    ExprTerm* value = argument ? argument->GetConstValue(DtypeAny) : nullptr;
    // The hook counts as real when either the argument's type or its folded constant is real, so
    // the processor model learns of a real argument even when only its text is passed on.
    hook.real = call.IsRealArg(n) || (value && IsRealValue(value->TermClass()));
    if (value) {
        // A whole constant is widened to double, so the processor model reads one numeric field
        // for both kinds and tells them apart by hook.real.
        hook.value = IsRealValue(value->TermClass()) ? value->Real() : double(value->Word());
        return hook;
    }
    // Only the text path clears this flag; the constant path above returns with its default.
    // Whoever reads the hook must look at it before choosing between value and emit.
    hook.constant = false;
    CodeGen* gen = call.gen;
    // The lambda copies the two pointers and not the reference to the call, so it does not depend
    // on the CCall object. The expression and the generator must still exist when the hook is run.
    // An absent argument makes it write nothing.
    hook.emit = [argument, gen](Code* code, int32_t type) {
        if (argument) argument->GenerateCode(gen, type, code, 0);
    };
    return hook;
}

// The procedure a callback argument names, by its C name.
void WriteProcedureName(const CCall& call, int32_t n) {
    // Both casts accept null or a failed match, so anything but a plain term bound to a procedure
    // ends in the NULL text below. CheckCallback looks for the procedure earlier, during the call
    // check.
    auto* term = dynamic_cast<ExprTerm*>(call.Arg(n));
    auto* routine = term ? dynamic_cast<Procedure*>(term->GetSymbol()) : nullptr;
    if (routine)
        routine->EmitCNameShort(call.gen, call.out);
    else
        call.Put("NULL");
}

}  // namespace

// Writes a time as a 16-bit count in one of three ways: a real constant is folded here, a real
// expression is scaled in the C text, and a whole number is taken as a count already and written
// unscaled. The scale text must end with the parenthesis that closes the cast opened here, as " *
// 1000.0)" does.
void LibFunc::EmitCTimeArg(CCall& call, int32_t n, double rate, const char* scale,
                           int32_t countType) {
    ExprTerm* value = call.Const(n);
    if (IsRealConst(value)) {
        // The count wraps at 16 bits rather than saturating: 0.5 at a rate of 1000.0 is written as
        // 500, but 70.0 gives 70000, which is written as 4464.
        call.Printf("%u", Truncated(value->Real() * rate) & 0xFFFF);
    } else if (call.IsRealArg(n)) {
        call.Put("(uint16_t)(");
        // The argument is parenthesised before the scale follows, so for a sum the factor applies
        // to the whole sum and not to its last term.
        call.Paren(n, DtypeSng);
        call.Put(scale);
    } else {
        call.Gen(n, countType);
    }
}

// Takes a call already written into its own buffer and hands it to StoreStatusArg as a terminated
// string, together with the argument at index status that is to receive the result. Termination is
// done on a copy, so the caller's constant text stays unchanged.
void LibFunc::EmitCStored(CCall& call, const Code& text, int32_t status) {
    Code copy(call.out->codeType);
    copy.AppendCode(const_cast<Code*>(&text), 0);
    char* written = copy.Terminate(0);
    StoreStatusArg(call.gen, call.out, call.Arg(status), written);
}

// Offers the routine to the three groups in turn, and the first that knows the id ends the search.
// True means the id was recognised, even if no text was written; false means no group has it. Only
// the first two groups can change result.
bool LibFunc::EmitCDevice(CCall& call, int32_t id, int32_t& result) {
    if (EmitCPinsAndAnalog(call, id, result)) return true;
    if (EmitCTiming(call, id, result)) return true;
    return EmitCNetwork(call, id);
}

bool LibFunc::EmitCPinsAndAnalog(CCall& call, int32_t id, int32_t& result) {
    Device* device = GetDevice();
    switch (id) {
    case LibPinHigh:
    case LibPinLow:
    case LibPinToggle:
    case LibPinRead:
    case LibPinInput:
    case LibPinOutput: {
        ExprTerm* pin = call.Const(0);
        // The port and mask are worked out while compiling, so the pin must be a whole-number
        // constant on a known device. Otherwise the id still counts as handled and no text is
        // written.
        if (!device || !device->processor || !pin || !IsIntegralValue(pin->TermClass()))
            return true;
        // The pin number is first turned into a port and bit code, from which PinInfo gives the
        // mask and, through its second argument, the port. A zero code or a zero mask means there
        // is no pin to operate on.
        const uint32_t code = device->PinPortBit(pin->Word(), true);
        int32_t port = 0;
        const uint32_t mask = device->PinInfo(code, port);
        if (!code || !mask) return true;
        const uint32_t operation = id == LibPinHigh     ? PinOpSet
                                   : id == LibPinLow    ? PinOpClear
                                   : id == LibPinToggle ? PinOpToggle
                                   : id == LibPinRead   ? PinOpRead
                                   : id == LibPinInput  ? PinOpInputPullUp
                                                        : PinOpOutput;
        // HookOf also builds a hook for an absent argument, so the hook alone does not show
        // whether there was one. The null pointer passed below is what tells the processor model
        // that no second operand was given.
        HookValue second = HookOf(call, 1);
        device->processor->EmitPinOp(call.gen, call.out, operation, uint32_t(port), mask, code,
                                     call.Arg(1) ? &second : nullptr);
        return true;
    }
    case LibPortBit:
        // The number of arguments picks the C name: port and bit together use VD_PORT_BIT, a
        // single pin uses vdGetPortBit. Both branches leave the closing parenthesis to the shared
        // line after them.
        if (call.Arg(1)) {
            call.Put("VD_PORT_BIT(");
            call.Gen(0, DtypeByte);
            call.Put(", ");
            call.Gen(1, DtypeByte);
        } else {
            call.Put("vdGetPortBit(");
            call.Gen(0, DtypeByte);
        }
        call.Put(")");
        return true;
    case LibPortMask:
        call.Put("vdGetPortMask(");
        call.Gen(0, DtypeByte);
        call.Put(")");
        return true;
    case LibADCtoCom1:
    case LibCom1toDAC:
        call.isr = 78;
        call.link = "adc";
        call.Printf("%s(", id == LibADCtoCom1 ? "vdADCtoCom1" : "vdCom1ToDAC");
        call.Gen(0, DtypeByte);
        if (id == LibADCtoCom1) {
            call.Put(", ");
            call.Gen(1, DtypeInt);
        }
        call.Put(")");
        return true;
    case LibGetADC: {
        call.link = "adc";
        // A named second argument turns the call into an assignment: the target gets VD_ADC_RES
        // times the reading converted to Single. Without it the call stays a value of type
        // Integer.
        const bool stored = call.NameTerm(1) != nullptr;
        bool owed = false;
        if (stored) {
            WriteTarget(call.gen, call.Arg(1), call.out);
            call.Printf(" = VD_ADC_RES * (%s)", DataTypeCName(DtypeSng));
        }
        // The offset is added before the scale is applied. With both present the text is
        // "((offset) + (int16_t)vdGetADC(pin, VD_TRUE)) * scale"; owed remembers that the outer
        // parenthesis is open, so it is closed before the multiplication or, with no scale, at the
        // end.
        if (call.Arg(3)) {
            call.Put("(");
            call.Paren(3, DtypeInt);
            call.Put(" + (int16_t)");
            owed = true;
        }
        call.Put("vdGetADC(");
        call.GenOr(0, DtypeByte, "0");
        call.Put(", VD_TRUE)");
        if (call.Arg(2)) {
            if (owed) call.Put(")");
            owed = false;
            call.Put(" * ");
            call.Gen(2, DtypeSng);
        }
        if (owed) call.Put(")");
        // DtypeSub tells the caller that the text is a finished assignment that yields no value of
        // its own.
        result = stored ? int32_t{DtypeSub} : int32_t{DtypeInt};
        return true;
    }
    case LibPutDAC: {
        call.Put("vdPutDAC(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        const int32_t type = call.TypeOf(1);
        // Constants are tried before the type tests, so a known value is limited here and needs no
        // run-time limit. A whole constant of 300 is written as 255.
        ExprTerm* value = call.Const(1);
        if (value && IsIntegralValue(value->TermClass())) {
            call.gen->EmitInteger(value->Word() > 255 ? 255 : value->Word(), false, call.out,
                                  false);
        } else if (IsRealConst(value)) {
            // A real value is a fraction of full scale: 0.5 gives 127.5, truncated to 127, and 2.0
            // gives 510, limited to 255. A real expression is scaled by the same 255.0 in the C
            // text below.
            const uint32_t v = Truncated(value->Real() * 255.0);
            call.gen->EmitInteger(v > 255 ? 255 : v, false, call.out, false);
        } else if (type == DtypeByte || type == DtypeBit || type == DtypeNibble) {
            call.Gen(1, DtypeByte);
        } else if (TypeIsOneOf(type, {DtypeInt, DtypeUInt, DtypeLong, DtypeULong})) {
            // These types can hold more than a byte, so the limit is put into the C text; the
            // narrower types above already fit and are written as they are.
            GenerateCByteLimit(call.gen, call.Arg(1), type, call.out);
        } else if (call.IsRealArg(1)) {
            call.Put("vdFloatToByte(");
            call.Paren(1, DtypeSng);
            call.Put(" * 255.0)");
        }
        call.Put(", ");
        call.Gen(2, DtypeRef);
        call.NextOr(3, DtypeByte, "1");
        call.Put(")");
        return true;
    }
    case LibDACpin:
        // The third argument is both the target of the assignment and the value passed by
        // reference, so it must be a named term. The C call takes the arguments in reverse order:
        // accumulator, then argument 1, then argument 0.
        if (!call.NameTerm(2)) return true;
        WriteTarget(call.gen, call.Arg(2), call.out);
        call.Put(" = vdPinDACEx(");
        call.Gen(2, DtypeRef);
        call.Put(", ");
        call.Gen(1, DtypeByte);
        call.Put(", ");
        call.Gen(0, DtypeByte);
        call.Put(", 1)");
        return true;
    case LibOpenDAC:
    case LibDAC:
    case LibCloseDAC:
    case LibOpenPWM:
    case LibOpenPWM8:
    case LibPWM:
    case LibPWM8:
    case LibClosePWM:
    case LibClosePWM8: {
        // All nine routines share one path: check a constant channel, write the C call into a
        // separate buffer, then let EmitCStored attach the status argument. The channel checks
        // only report; the text is written whatever they find.
        if (!call.Arg(0)) return true;
        const bool eightBit = id == LibOpenPWM8 || id == LibPWM8 || id == LibClosePWM8;
        const bool dac = id == LibOpenDAC || id == LibDAC || id == LibCloseDAC;
        if (dac)
            CheckDacChannelArg(1, call.Arg(0));
        else
            CheckPwmChannelArg(1, call.Arg(0), eightBit);
        Code text(call.out->codeType);
        // The inner call has the same arguments and caller but writes into text. Code in this case
        // that writes through call.gen must name &text too, or its output would land outside the
        // call being built.
        CCall inner(this, call.gen, call.args, &text, call.caller);
        // Index of the optional status argument. It follows the routine's own arguments, so
        // closing uses 1, setting a value uses 2, and opening PWM uses 3.
        int32_t status = 1;
        switch (id) {
        case LibOpenDAC:
        case LibDAC:
            inner.Put(id == LibOpenDAC ? "vdOpenDAC(" : "vdSetDAC(");
            inner.Gen(0, DtypeByte);
            inner.Put(", ");
            inner.Gen(1, DtypeUInt);
            status = 2;
            break;
        case LibCloseDAC:
            inner.Put("vdCloseDAC(");
            inner.Gen(0, DtypeByte);
            break;
        case LibOpenPWM:
        case LibOpenPWM8:
            inner.Put(eightBit ? "vdOpenPWM8(" : "vdOpenPWM(");
            inner.Gen(0, DtypeByte);
            inner.Put(", ");
            inner.Gen(1, DtypeSng);
            inner.Put(", ");
            inner.Gen(2, DtypeByte);
            status = 3;
            break;
        case LibPWM:
        case LibPWM8: {
            inner.Put(eightBit ? "vdStartPWM8(" : "vdStartPWM(");
            inner.Gen(0, DtypeByte);
            inner.Put(", ");
            // The duty is passed in hundredths. A real constant is rounded, so 12.5 gives 1250 and
            // 33.337 gives 3334; a whole constant of 50 gives 5000. A real expression is cast at
            // run time, which truncates instead of rounding.
            ExprTerm* duty = inner.Const(1);
            if (IsRealConst(duty))
                call.gen->EmitInteger(Truncated(duty->Real() * 100.0 + 0.5), false, &text, false);
            else if (duty && IsIntegralValue(duty->TermClass()))
                call.gen->EmitInteger(duty->Word() * 100, false, &text, false);
            else if (inner.IsRealArg(1)) {
                inner.Put("(uint16_t)(");
                inner.Paren(1, DtypeSng);
                inner.Put(" * 100.0)");
            } else {
                inner.Paren(1, DtypeUInt);
                inner.Put(" * 100");
            }
            status = 2;
            break;
        }
        default: inner.Put(eightBit ? "vdClosePWM8(" : "vdClosePWM("); inner.Gen(0, DtypeByte);
        }
        inner.Put(")");
        EmitCStored(call, text, status);
        return true;
    }
    case LibInputCapture:
    case LibInputCaptureEx:
    case LibOutputCapture:
    case LibOutputCaptureEx: {
        const bool input = id == LibInputCapture || id == LibInputCaptureEx;
        const bool extended = id == LibInputCaptureEx || id == LibOutputCaptureEx;
        // The extended forms carry the pin as argument 0 and so shift the buffer, count and flag
        // by one. The plain forms write 0 in the pin's place, and the C function gets the same
        // argument layout either way.
        const int32_t first = extended ? 1 : 0;
        call.Printf("vd%sCapture(", input ? "Input" : "Output");
        if (extended)
            call.Gen(0, DtypeByte);
        else
            call.Put("0");
        call.Put(", ");
        WriteTypedPointerArg(call.gen, call.out, call.Arg(first), "(uint16_t *)(void *)", true);
        call.Put(", ");
        call.Gen(first + 1, DtypeInt);
        call.Put(", ");
        call.Gen(first + 2, DtypeByte);
        // The last argument is optional, with a default that depends on the direction: "0" for
        // input capture and "1" for output capture.
        call.NextOr(first + 3, input ? DtypeUInt : DtypeInt, input ? "0" : "1");
        call.Put(")");
        ExprTerm* pin = extended ? call.Const(0) : nullptr;
        // Code 0 stands for a pin that is not constant, a missing device or a pin the device does
        // not map. In those cases the extended forms fall back to the general numbers 82 and 83
        // below.
        const uint32_t code = pin && device ? device->PinPortBit(pin->Word(), true) : 0;
        if (!extended)
            call.isr = device ? int32_t(input ? device->InputCaptureIsrId(0)
                                              : device->OutputCaptureIsrId(0))
                              : (input ? 82 : 83);
        else if (code && input) {
            // Only input capture checks the constant pin at this point; the check reports a
            // warning and does not stop the interrupt number from being chosen.
            CheckCapturePinArg(1, call.Arg(0));
            call.isr = int32_t(device->InputCaptureIsrId(code));
        } else if (code) {
            call.isr = int32_t(device->OutputCaptureIsrId(code));
        } else {
            call.isr = input ? 82 : 83;
        }
        return true;
    }
    default: return false;
    }
}

bool LibFunc::EmitCTiming(CCall& call, int32_t id, int32_t& result) {
    Device* device = GetDevice();
    Processor* processor = device ? device->processor.get() : nullptr;
    // Task calls are written only for an AVR processor whose real-time clock is enabled. In other
    // cases the delay routines below are left to the processor model, and with no processor they
    // write nothing.
    const bool tasking = processor && processor->IsAVR() && DeviceRtcEnabled(device);
    switch (id) {
    case LibDelay:
        if (tasking && call.Arg(0)) {
            if (ExprTerm* value = call.Const(0)) {
                // For Delay a whole number is scaled just like a real one, unlike Sleep, where it
                // is already a tick count.
                const double n =
                    RtcFrequency() *
                    (IsRealValue(value->TermClass()) ? value->Real() : double(value->Word()));
                // A duration below one tick becomes 0; a longer one is truncated and gets one
                // extra tick. At 500 ticks a second, 0.5 gives 250 and is written as
                // vdTaskSleep(251). A count of 65535 is not raised, since 65536 does not fit in 16
                // bits.
                uint32_t count = n < 1.0 ? 0 : Truncated(n) & 0xFFFF;
                if (n >= 1.0 && count != 0xFFFF) count++;
                call.Printf("vdTaskSleep(%u)", count);
            } else {
                call.Put("vdTaskDelay(");
                call.Gen(0, DtypeSng);
                call.Put(")");
            }
            return true;
        }
        // Delay gets here only when tasking is off or its argument is absent, and is then written
        // exactly as Sleep would be.
        [[fallthrough]];
    case LibSleep:
        if (tasking) {
            call.Put("vdTaskSleep(");
            // A real argument is multiplied by the clock's tick rate, while a whole number is
            // taken as ticks. The constant form uses the rate known to the compiler, the run-time
            // form the C variable vd_rtcFreqFloat.
            EmitCTimeArg(call, 0, RtcFrequency(), " * VD_FLOAT_VAL(vd_rtcFreqFloat))", DtypeUInt);
            call.Put(")");
        } else if (processor) {
            HookValue value = HookOf(call, 0);
            processor->EmitDelay(call.gen, call.out, ClockHz(), &value, DelayMillisecondLoop);
        }
        return true;
    case LibPause:
        if (tasking) {
            call.Put("vdTaskPause(");
            // Pause differs from Sleep in its clock: it counts at the RTC timer's rate instead of
            // the tick rate, and its fallback uses the microsecond loop instead of the millisecond
            // loop.
            EmitCTimeArg(call, 0, double(RtcTimerFrequency()),
                         " * VD_FLOAT_VAL(vd_rtcTimerFreqFloat))", DtypeUInt);
            call.Put(")");
        } else if (processor) {
            HookValue value = HookOf(call, 0);
            processor->EmitDelay(call.gen, call.out, ClockHz(), &value, DelayMicrosecondLoop);
        }
        return true;
    case LibDelayCycles:
    case LibDelayNanoseconds:
    case LibDelayMicroseconds:
    case LibDelayMilliseconds:
        // These delays go to the processor model even when tasking is on, so they are never turned
        // into task calls. The clock rate is passed along with the unit and the value.
        if (processor) {
            HookValue value = HookOf(call, 0);
            const uint32_t kind = id == LibDelayCycles         ? DelayCycles
                                  : id == LibDelayNanoseconds  ? DelayNanoseconds
                                  : id == LibDelayMicroseconds ? DelayMicroseconds
                                                               : DelayMilliseconds;
            processor->EmitDelay(call.gen, call.out, ClockHz(), &value, kind);
        }
        return true;
    case LibDelayUntilClockTick: call.Put("vdTaskDelayUntilTick()"); return true;
    case LibPulseIn:
    case LibRCtime:
        // With a named third argument the count is multiplied by the pulse unit and assigned as a
        // Single; otherwise the raw count is the Integer value of the call. The unit is written
        // with four decimals, as in 1.0000e-06.
        if (call.NameTerm(2)) {
            WriteTarget(call.gen, call.Arg(2), call.out);
            call.Printf(" = %.4e * (%s)", PulseUnit(), DataTypeCName(DtypeSng));
        }
        call.Printf("%s(", id == LibPulseIn ? "vdPulseIn" : "vdRCTime");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeByte);
        call.Put(")");
        result = call.NameTerm(2) ? int32_t{DtypeSub} : int32_t{DtypeInt};
        return true;
    case LibPulseOut: {
        call.Put("vdPulseOut(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        // The level is written before the width, so argument 2 comes ahead of argument 1.
        call.Gen(2, DtypeByte);
        call.Put(", ");
        ExprTerm* width = call.Const(1);
        if (IsRealConst(width)) {
            // A real width is divided by the pulse unit, truncated and cut to 16 bits: a quotient
            // of 65537.2 is written as 1. A whole number is passed on as a count of units.
            call.gen->EmitInteger(Truncated(width->Real() / PulseUnit()) & 0xFFFF, false, call.out,
                                  false);
        } else if (call.IsRealArg(1)) {
            call.Put("(uint16_t)(");
            call.Paren(1, DtypeSng);
            call.Printf(" / %.4e)", PulseUnit());
        } else {
            call.Gen(1, DtypeUInt);
        }
        call.Put(")");
        return true;
    }
    case LibCountTransitions: {
        call.Put("vdCountTrans(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        ExprTerm* duration = call.Const(1);
        if (IsRealConst(duration)) {
            // The duration is a 32-bit count, so no 16-bit mask is applied here, unlike the pulse
            // width above. The cast to long matches the %ld format.
            call.Printf("%ld", long(int64_t(CountRate() * duration->Real())));
        } else if (call.IsRealArg(1)) {
            call.Put("(uint32_t)(");
            call.Paren(1, DtypeSng);
            call.Put(" * ");
            call.gen->EmitReal(CountRate(), call.out);
            call.Put(")");
        } else {
            call.Gen(1, DtypeLong);
        }
        call.Put(")");
        return true;
    }
    case LibFreqOut:
        call.link = "rtcUpdate";
        call.Put("vdFreqOut(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeInt);
        call.Put(", ");
        call.Gen(2, DtypeInt);
        call.Put(", ");
        // A real duration is given in thousandths, so 0.25 is written as 250; a whole number is
        // already such a count and is passed on as an Integer.
        EmitCTimeArg(call, 3, 1000.0, " * 1000.0)", DtypeInt);
        call.Put(")");
        return true;
    case LibPlaySound:
        call.Put("vdPlaySound(");
        call.Gen(0, DtypeByte);
        call.Put(", (void *)");
        call.Gen(1, DtypeUInt);
        for (int32_t n = 2; n < 5; n++) {
            call.Put(", ");
            call.Gen(n, DtypeUInt);
        }
        call.Put(")");
        return true;
    case LibShiftIn:
    case LibShiftInEx:
    case LibShiftOut:
        call.Put(id == LibShiftIn     ? "vdShiftIn("
                 : id == LibShiftInEx ? "vdShiftInEx("
                                      : "vdShiftOut(");
        // ShiftIn has three Byte arguments and the other two have four. ShiftInEx then adds an
        // optional UnsignedInteger that defaults to 0.
        for (int32_t n = 0; n < (id == LibShiftIn ? 3 : 4); n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        if (id == LibShiftInEx) call.NextOr(4, DtypeUInt, "0");
        call.Put(")");
        return true;
    case LibShiftOutEx:
        call.Put("vdShiftOutEx(");
        // The C function wants argument 3 last, so it is left out of this loop and written after
        // the optional argument 5. The separator test works because the list starts with 0.
        for (int32_t n : {0, 1, 2, 4}) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        call.NextOr(5, DtypeUInt, "0");
        call.Put(", ");
        call.Gen(3, DtypeUInt);
        call.Put(")");
        return true;
    case LibGetDate:
    case LibGetTime: {
        const bool date = id == LibGetDate;
        call.Printf("vdGet%s(", date ? "Date" : "Time");
        // Each output argument is followed by a comma because a day or tick value comes next in
        // any case: the fourth argument or, by default, the clock's current reading. The loop
        // stops at the first absent argument.
        for (int32_t n = 0; n < 3 && call.Arg(n); n++) {
            if (date && n == 0)
                WritePointerArg(call.gen, call.out, call.Arg(0), DtypeUInt, true);
            else
                call.Gen(n, DtypeRef);
            call.Put(", ");
        }
        call.GenOr(3, date ? DtypeUInt : DtypeULong,
                   date ? "vdGetWordRTC(VD_DAY_OFST)" : "vdGetDwordRTC(VD_TICK_OFST)");
        call.Put(")");
        return true;
    }
    case LibGetDateValue:
    case LibGetTimeValue: {
        const bool date = id == LibGetDateValue;
        call.Printf("vdGet%sVal(", date ? "Date" : "Time");
        call.GenOr(0, date ? DtypeUInt : DtypeULong,
                   date ? "vdGetWordRTC(VD_DAY_OFST)" : "vdGetDwordRTC(VD_TICK_OFST)");
        call.Put(")");
        return true;
    }
    case LibGetDayNumber:
        // The same routine has two forms: two arguments go to vdGetDayNumber, while three are
        // encoded by vdDateEncode with the last two written as Bytes.
        if (call.Count() < 3) {
            call.Put("vdGetDayNumber(");
            call.Gen(0, DtypeUInt);
            call.Put(", ");
            call.Gen(1, DtypeUInt);
        } else {
            call.Put("vdDateEncode(");
            call.Gen(0, DtypeUInt);
            call.Put(", ");
            call.Gen(1, DtypeByte);
            call.Put(", ");
            call.Gen(2, DtypeByte);
        }
        call.Put(")");
        return true;
    case LibGetDayOfWeek:
        call.Put("vdGetDayOfWeek(");
        call.GenOr(0, DtypeUInt, "vdGetWordRTC(VD_DAY_OFST)");
        call.Put(")");
        return true;
    case LibGetDayOfYear:
        call.Put("vdGetDayOfYear(");
        call.Gen(0, DtypeUInt);
        call.Put(", ");
        if (call.Arg(1))
            WritePointerArg(call.gen, call.out, call.Arg(1), DtypeUInt, true);
        else
            call.Put("NULL");
        call.Put(")");
        return true;
    case LibGetTimestamp:
        call.Put("vdGetTimestamp(");
        // The comma goes before each argument here, unlike GetDate, because nothing follows the
        // last one. The first output is written as an UnsignedInteger pointer, the rest as plain
        // references.
        for (int32_t n = 0; n < 6 && call.Arg(n); n++) {
            if (n) call.Put(", ");
            if (n == 0)
                WritePointerArg(call.gen, call.out, call.Arg(0), DtypeUInt, true);
            else
                call.Gen(n, DtypeRef);
        }
        call.Put(")");
        return true;
    case LibGetMicroTime:
        // A call made from inside an ISR uses a different C name and passes the reference without
        // the pointer cast.
        call.Put(dynamic_cast<ISR*>(call.caller) ? "VD_GET_MICRO_TIME("
                                                 : "vdGetMicroTime((vdMicroTime_t *)");
        call.Gen(0, DtypeRef);
        call.Put(")");
        return true;
    case LibGetElapsedMicroTime:
        call.Printf("vdGetElapsedMicroTime%s((vdMicroTime_t *)", call.Count() > 1 ? "Ex" : "");
        call.Gen(0, DtypeRef);
        if (call.Count() > 1) {
            call.Put(", (vdMicroTime_t *)");
            call.Gen(1, DtypeRef);
        }
        call.Put(")");
        return true;
    case LibSetInterval:
        call.Put("vdSetInterval(");
        EmitCTimeArg(call, 0, RtcFrequency(), " * VD_FLOAT_VAL(vd_rtcFreqFloat))", DtypeUInt);
        call.Put(")");
        return true;
    case LibUpdateRTC:
        call.Put("vdUpdateRTC(");
        call.Gen(0, DtypeUInt);
        call.Put(")");
        return true;
    case LibRunTask:
    case LibExitTask:
    case LibResumeTask:
    case LibStatusTask:
    case LibLockTask:
    case LibUnlockTask:
    case LibTaskIsLocked:
    case LibTaskIsValid:
    case LibSystemTaskHeadRoom: {
        const char* name = id == LibRunTask        ? "vdTaskRun"
                           : id == LibExitTask     ? "vdTaskExit"
                           : id == LibResumeTask   ? "vdTaskResume"
                           : id == LibStatusTask   ? "vdTaskStatus"
                           : id == LibLockTask     ? "vdTaskLock"
                           : id == LibUnlockTask   ? "vdTaskUnlock"
                           : id == LibTaskIsLocked ? "vdTaskIsLocked"
                           : id == LibTaskIsValid  ? "vdTaskIsValid"
                                                   : "vdTaskHeadRoom";
        call.Printf("%s(", name);
        // A missing task becomes NULL. An argument that can be used as a value and is no array
        // reference is taken as an address held in a number and cast to a pointer; otherwise the
        // argument is passed by reference.
        Expression* task = call.Arg(0);
        if (!task) {
            call.Put("NULL");
        } else if (task->QueryCapability(0, 0) && task->DataType() != DtypeArrayRef) {
            call.Put("(void *)");
            call.Paren(0, DtypeUInt);
        } else {
            call.Gen(0, DtypeRef);
        }
        call.Put(")");
        return true;
    }
    case LibWaitForInterrupt: {
        // AVR processors without this capability use the Ex form, whose first argument is written
        // as an UnsignedInteger instead of a Byte.
        const bool extended = processor && processor->IsAVR() && !processor->AvrCapability3();
        call.Printf("vdWaitForInterrupt%s(", extended ? "Ex" : "");
        call.Gen(0, extended ? DtypeUInt : DtypeByte);
        call.Put(", ");
        call.GenOr(1, DtypeByte, "VD_EXT_INT_1");
        call.Put(")");
        ExprTerm* number = call.Const(1);
        // With no interrupt argument the number 13 goes with the VD_EXT_INT_1 default written
        // above. A constant argument lets the device choose the number; a value known only at run
        // time gets the general number 80.
        call.isr = !call.Arg(1)       ? 13
                   : number && device ? int32_t(device->WaitInterruptIsrId(number->Word()))
                                      : 80;
        return true;
    }
    default: return false;
    }
}

// The last group tried by EmitCDevice. It has no result parameter, so these routines leave the
// result type as the caller set it.
bool LibFunc::EmitCNetwork(CCall& call, int32_t id) {
    switch (id) {
    case LibWifiGetConfig:
        call.Put("vdWifiGetConfig(");
        WritePointerArg(call.gen, call.out, call.Arg(0), 0, false);
        call.Put(", ");
        WritePointerArg(call.gen, call.out, call.Arg(1), 0, false);
        call.Put(", ");
        WritePointerArg(call.gen, call.out, call.Arg(2), DtypeByte, true);
        call.Put(")");
        return true;
    case LibWifiSetConfig:
        call.Put("vdWifiSetConfig(");
        call.Gen(0, DtypeStr);
        // Absent optional arguments still get a placeholder, vdStrNull() or NULL, so the C
        // function is called with three arguments whichever were given.
        call.NextOr(1, DtypeStr, "vdStrNull()");
        call.Put(", ");
        if (call.Arg(2))
            WritePointerArg(call.gen, call.out, call.Arg(2), 0, false);
        else
            call.Put("NULL");
        call.Put(")");
        return true;
    case LibWifiGetIP:
        call.Put("vdWifiGetIP(");
        call.GenOr(0, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibWifiSetIP:
        call.Put("vdWifiSetIP(");
        call.Gen(0, DtypeByte);
        for (int32_t n = 1; n < 4; n++) {
            call.Put(",");
            call.Gen(n, DtypeULong);
        }
        call.Put(")");
        return true;
    case LibWifiScan:
        call.Put("vdWifiScan(");
        WriteTypedPointerArg(call.gen, call.out, call.Arg(0), "vdWifiScanNode_t", true);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(")");
        return true;
    case LibNetGetHostByName:
        call.Put("vdGetHostByName(");
        call.Gen(0, DtypeStr);
        call.Put(")");
        return true;
    case LibNetRemoteHost:
        call.Put("vdNetRemoteHost(");
        call.Gen(0, DtypeInt);
        call.Put(",");
        call.Gen(1, DtypeRef);
        call.NextOr(2, DtypeRef, "NULL");
        call.Put(")");
        return true;
    case LibNetSendData:
    case LibNetSendProgData: {
        auto* term = dynamic_cast<ExprTerm*>(call.Arg(1));
        // A plain term is judged by its own symbol, not by the routine called: a program-memory
        // name passed to NetSendData is written with vdNetSendProgData, and a variable passed to
        // NetSendProgData with vdNetSendData. Only for other expressions does the routine id
        // decide.
        const bool prog = term ? term->GetSymbol() && term->GetSymbol()->Kind() == SymProgMem
                               : id == LibNetSendProgData;
        call.Printf("vdNetSend%sData(", prog ? "Prog" : "");
        call.Gen(0, DtypeInt);
        call.Put(", (uint8_t *)");
        call.Gen(1, TargetAddrType);
        call.Put(", ");
        call.Gen(2, DtypeUInt);
        call.Put(")");
        return true;
    }
    case LibNetSetCallback:
        call.Put("vdNetSetCallback(");
        call.Gen(0, DtypeInt);
        call.Put(", (vdNetCallback_t)");
        // The name is cast to the callback type, and an argument that names no procedure is
        // written as NULL.
        WriteProcedureName(call, 1);
        call.Put(")");
        return true;
    case LibFlashRead:
    case LibFlashWrite:
        call.Printf("vdFlash%s(", id == LibFlashRead ? "Read" : "Write");
        call.Gen(0, DtypeULong);
        call.Put(", ");
        WritePointerArg(call.gen, call.out, call.Arg(1), 0, false);
        call.Put(", ");
        call.Gen(2, DtypeUInt);
        call.Put(")");
        return true;
    case LibFlashErase:
        call.Put("vdFlashErase(");
        call.Gen(0, DtypeULong);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(")");
        return true;
    case LibFileInfo:
        call.Put("vdFlashInfo(");
        WritePointerArg(call.gen, call.out, call.Arg(0), 0, false);
        call.Put(", ");
        if (call.Arg(1))
            WritePointerArg(call.gen, call.out, call.Arg(1), 0, false);
        else
            call.Put("NULL");
        call.Put(")");
        return true;
    case LibPinChangeHandler:
        call.Put("vdPinChangeHandler((vdPinChangeHandler_t)");
        WriteProcedureName(call, 0);
        call.Put(")");
        return true;
    default: return false;
    }
}
