// C text of the communication calls: serial channels (hardware or software functions
// chosen by the channel), inline bit-banged bytes, X-10, SPI, I2C and queues passed as
// typed pointers, with the interrupt routines and features each call needs.
#include <cstdio>

#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/routines/libcall.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/pinlayout.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Succeeds only when argument n is a constant of an integral class. On failure, value keeps what
// it held before, so callers either preset it or read it only after a true result.
bool IsConstant(const CCall& call, int32_t n, uint32_t& value) {
    ExprTerm* constant = call.Const(n);
    if (!constant || !IsIntegralValue(constant->TermClass())) return false;
    value = constant->Word();
    return true;
}

// Kind 1 selects the HW function names and kind 2 the SW ones. Kind 3, used when the channel does
// not settle the matter, adds nothing, so the call goes to the plain name such as vdOpenCom.
const char* Suffix(int32_t kind) { return kind == 1 ? "HW" : kind == 2 ? "SW" : ""; }

}  // namespace

// Returns the interrupt routine id for a channel and sets kind for Suffix. The two processor tests
// come first and override the channel number; without a processor the number alone decides. Every
// path sets kind, so callers that need only the name suffix can drop the result.
int32_t LibFunc::SerialChannelKind(Expression* channel, int32_t& kind) const {
    Device* device = GetDevice();
    kind = 3;
    if (!device) return 81;
    Processor* processor = device->processor.get();
    if (processor && !processor->HasSerialList()) {
        kind = 2;
        return 10;
    }
    if (processor && !processor->HasProgMemReadAddr()) {
        kind = 1;
        return 81;
    }
    ExprTerm* constant = channel ? channel->GetConstValue(DtypeAny) : nullptr;
    // A channel that is absent, not constant or not integral becomes 0, which matches none of the
    // ranges below and so ends with kind 3 and id 81.
    const uint32_t n = constant && IsIntegralValue(constant->TermClass()) ? constant->Word() : 0;
    // Hardware channels lie in two separate ranges around the software ones, yet their ids run on
    // without a gap: channels 1 and 2 give 2 and 3, channels 7 to 12 give 4 to 9. The software
    // channels 3 to 6 all share id 10.
    if (n == 1 || n == 2) {
        kind = 1;
        return int32_t(n) + 1;
    }
    if (n >= 3 && n <= 6) {
        kind = 2;
        return 10;
    }
    if (n >= 7 && n <= 12) {
        kind = 1;
        return int32_t(n) - 3;
    }
    return 81;
}

// Serial and queue calls are offered to their own emitters first, and the switch handles the rest.
// True means the id was recognised, even where a case writes no text; false means that none of the
// three knows it.
bool LibFunc::EmitCComm(CCall& call, int32_t id, int32_t&) {
    if (EmitCSerial(call, id)) return true;
    if (EmitCQueues(call, id)) return true;
    switch (id) {
    case LibDefineX10: {
        // The longer form is chosen by argument count alone: more than four arguments give
        // vdDefineX10Ex with six bytes, otherwise four bytes are written.
        const bool extended = call.Count() > 4;
        call.Printf("vdDefineX10%s(", extended ? "Ex" : "");
        for (int32_t n = 0; n < (extended ? 6 : 4); n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        call.Put(")");
        return true;
    }
    case LibOpenX10:
    case LibCloseX10: {
        call.Printf("vd%sX10(", id == LibOpenX10 ? "Open" : "Close");
        call.Gen(0, DtypeByte);
        for (int32_t n : {1, 2}) {
            call.Put(", ");
            WriteTypedPointerArg(call.gen, call.out, call.Arg(n), "vdQueue_t", true);
        }
        call.Put(")");
        // Closing ends here. Only opening records the interrupt routine and link feature, and
        // registers the processor's X-10 interrupt with the calling code.
        if (id != LibOpenX10) return true;
        call.isr = 11;
        call.link = "X10 ISR";
        Device* device = GetDevice();
        if (call.caller && device)
            call.caller->AddSystemIsrs(device->processor ? int32_t(device->processor->X10IsrId())
                                                         : 0);
        return true;
    }
    case LibResetX10:
        call.Put("vdResetX10(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeByte);
        call.Put(")");
        return true;
    case LibX10cmd:
        call.Put("vdX10Cmd(");
        for (int32_t n = 0; n < 5; n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        // The sixth argument is optional and falls back to 0, so the C function always receives
        // the same number of arguments.
        call.NextOr(5, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibSetQueueX10:
        call.Put("vdSetQueueX10(");
        call.Gen(0, DtypeByte);
        // Packs a flag and a number into one byte in the generated C: the flag becomes bit 7 and
        // the number keeps its low seven bits. True with 5 gives 0x85; false with 200 (0xc8) gives
        // 0x48.
        call.Put(", (");
        call.Gen(1, DtypeBool);
        call.Put(" ? 0x80 : 0x00) | (");
        call.Paren(2, DtypeByte);
        call.Put(" & 0x7f), ");
        WriteTypedPointerArg(call.gen, call.out, call.Arg(3), "vdQueue_t", true);
        call.Put(")");
        return true;
    case LibDefineSPI: {
        call.Put("vdDefineSPI(");
        // Stops at the first absent argument, so the C call has as many arguments as the source
        // gave, up to three.
        for (int32_t n = 0; n < 3 && call.Arg(n); n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        call.Put(")");
        uint32_t v = 0;
        const bool constant = IsConstant(call, 0, v);
        // The first argument gives the starting choice: constant 0 means hardware, another
        // constant means software, and a value known only at run time needs both sets of routines
        // linked.
        bool software = !constant || v != 0;
        bool hardware = !constant || v == 0;
        // A constant 0 in either later argument overrides that choice and leaves hardware only.
        // With 1, 0, 4 the first argument picks software, then the 0 switches it to hardware.
        // Because && tests IsConstant first, a v left from an earlier argument is never compared.
        for (int32_t n : {1, 2})
            if (IsConstant(call, n, v) && v == 0) {
                hardware = true;
                software = false;
            }
        if (call.caller && software) call.caller->AddLinkSyms("rtcUpdate", "swSPI");
        if (call.caller && hardware) call.caller->AddLinkSyms("hwSPI");
        return true;
    }
    case LibOpenSPI: {
        // A chip with several SPI settings takes the speed as a word.
        Device* device = GetDevice();
        const bool wide = device && device->processor && device->processor->spiSettingCount >= 2;
        // A fourth argument selects the Ex function and is passed on as one more byte.
        call.Printf("vdOpenSPI%s(", call.Arg(3) ? "Ex" : "");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, wide ? DtypeUInt : DtypeByte);
        call.Put(", ");
        call.Gen(2, DtypeByte);
        if (call.Arg(3)) {
            call.Put(", ");
            call.Gen(3, DtypeByte);
        }
        call.Put(")");
        return true;
    }
    case LibCloseSPI:
        call.Put("vdCloseSPI(");
        call.GenOr(0, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibOpenSPISlave: {
        Device* device = GetDevice();
        // The ATxmega family takes this argument as a word, other processors as a byte.
        const bool xmega =
            device && device->processor && device->processor->family == FamilyATxmega;
        call.Put("vdOpenSPISlave(");
        call.Gen(0, xmega ? DtypeUInt : DtypeByte);
        call.Put(")");
        return true;
    }
    case LibSPIcmd:
    case LibI2CCmd: {
        const bool i2c = id == LibI2CCmd;
        call.Printf("%s(", i2c ? "vdCmdI2C" : "vdCmdSPI");
        // A running index lets both commands share the code. I2C has one more leading byte, so its
        // two pairs of word and reference come from arguments 2 to 5, while SPI takes them from 1
        // to 4.
        int32_t n = 0;
        call.Gen(n++, DtypeByte);
        if (i2c) {
            call.Put(", ");
            call.Gen(n++, DtypeByte);
        }
        for (int32_t k = 0; k < 2; k++) {
            call.Put(", ");
            call.Gen(n++, DtypeUInt);
            call.Put(", ");
            call.Gen(n++, DtypeRef);
        }
        call.Put(")");
        return true;
    }
    case LibSPIGetByte:
        call.Put("vdSendByteSPI(");
        call.Gen(0, DtypeByte);
        call.NextOr(1, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibSPIGetData:
    case LibSPIPutData:
        call.Printf("vd%sDataSPI(", id == LibSPIGetData ? "Get" : "Put");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(", ");
        call.Gen(2, DtypeRef);
        // Only the reading form has a fourth argument, which defaults to 0; the writing call ends
        // after the data reference.
        if (id == LibSPIGetData) call.NextOr(3, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibOpenI2C: {
        call.Put("vdOpenI2C(");
        bool software = false, hardware = false;
        // Unlike the SPI definition, needs add up here and no argument cancels another. Constants
        // 0, 5, 4 link both the hardware and software routines, and a single value known only at
        // run time does the same.
        for (int32_t n = 0; n < 3; n++) {
            if (!call.Arg(n)) continue;
            call.Gen(n, DtypeByte);
            // Each argument present brings its own trailing comma, so absent ones leave no gap and
            // the last argument, 0 by default, can always follow.
            call.Put(", ");
            uint32_t v = 0;
            const bool constant = IsConstant(call, n, v);
            software = software || !constant || v != 0;
            hardware = hardware || !constant || v == 0;
        }
        call.GenOr(3, DtypeUInt, "0");
        call.Put(")");
        if (call.caller && software) call.caller->AddLinkSyms("rtcUpdate", "swI2C");
        if (call.caller && hardware) call.caller->AddLinkSyms("hwI2C");
        return true;
    }
    case LibOpenI2CSlave:
        call.Printf("vdOpenI2CSlave%s(", call.Arg(1) ? "Ex" : "");
        call.Gen(0, DtypeByte);
        if (call.Arg(1)) {
            call.Put(", ");
            call.Gen(1, DtypeByte);
        }
        call.Put(")");
        return true;
    default: return false;
    }
}

// Writes the serial channel calls and the single byte transfers on a pin. Cases that need an
// interrupt routine or library feature record it in call.isr and call.link; the others write text
// only.
bool LibFunc::EmitCSerial(CCall& call, int32_t id) {
    int32_t kind = 3;
    switch (id) {
    case LibDefineCom:
        call.isr = SerialChannelKind(call.Arg(0), kind);
        call.link = "defineCom";
        call.Printf("vdDefineCom%s(", Suffix(kind));
        call.Gen(0, DtypeByte);
        // The hardware form leaves out arguments 1 and 2. Constant channel 1, where the processor
        // tests leave the choice to the number, gives vdDefineComHW with arguments 0, 3 and 4;
        // channel 3 gives vdDefineComSW with all five.
        if (kind != 1) {
            call.Put(", ");
            call.Gen(1, DtypeByte);
            call.Put(", ");
            call.Gen(2, DtypeByte);
        }
        call.Put(", ");
        call.Gen(3, DtypeByte);
        call.NextOr(4, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibDefineCom3:
        call.isr = 10;
        call.link = "defineCom";
        // The channel is fixed at 3, so the source arguments start one place earlier than in
        // LibDefineCom. The id 10 is the one SerialChannelKind returns for software channels.
        call.Put("vdDefineComSW(3");
        for (int32_t n = 0; n < 3; n++) {
            call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        call.Put(", 0)");
        return true;
    case LibCloseCom:
        // Only kind is wanted here, for the function name; the interrupt id is dropped, as in the
        // status and control calls below.
        SerialChannelKind(call.Arg(0), kind);
        call.Printf("vdCloseCom%s(", Suffix(kind));
        call.Gen(0, DtypeByte);
        for (int32_t n : {1, 2}) {
            call.Put(", ");
            if (call.Arg(n))
                WriteTypedPointerArg(call.gen, call.out, call.Arg(n), "vdQueue_t", true);
            else
                call.Put("(vdQueue_t *)0");
        }
        call.Put(")");
        return true;
    case LibStatusCom:
        SerialChannelKind(call.Arg(0), kind);
        call.Printf("vdStatusCom%s(", Suffix(kind));
        call.Gen(0, DtypeByte);
        call.Put(")");
        return true;
    case LibControlCom:
        SerialChannelKind(call.Arg(0), kind);
        call.Printf("vdCtrlCom%s(", Suffix(kind));
        for (int32_t n = 0; n < 3; n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeByte);
        }
        call.NextOr(3, DtypeByte, "0");
        call.Put(")");
        return true;
    case LibComChannels:
        call.isr = 10;
        call.Put("vdSetComParm(");
        call.Gen(0, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(")");
        return true;
    case LibOpenCom: {
        call.isr = SerialChannelKind(call.Arg(0), kind);
        call.Printf("vdOpenCom%s(", Suffix(kind));
        call.Gen(0, DtypeByte);
        call.Put(", ");
        Device* device = GetDevice();
        uint32_t speed = 0;
        // The divisor is worked out at compile time only for a channel known to be hardware with a
        // constant speed. The conditional runs IsConstant first, so speed is filled in before
        // BaudDivisor reads it.
        const uint32_t divisor = kind == 1 && device && IsConstant(call, 1, speed)
                                     ? device->BaudDivisor(speed, true)
                                     : 0;
        // A divisor of 0 means there is no precomputed value, and the speed itself is passed as a
        // 32-bit number instead. That path links baudDiv unless the channel is software, so kind 3
        // gets it as well.
        if (divisor) {
            call.Printf("VD_BAUD_DIV_DIRECT | %u", divisor);
            call.link = "baudDivDirect";
        } else {
            call.Gen(1, DtypeULong);
            if (kind != 2) call.link = "baudDiv";
        }
        for (int32_t n : {2, 3}) {
            call.Put(", ");
            WriteTypedPointerArg(call.gen, call.out, call.Arg(n), "vdQueue_t", true);
        }
        call.Put(")");
        return true;
    }
    case LibSerialIn:
    case LibSerialOut: {
        const bool in = id == LibSerialIn;
        // Output has the data in argument 0, so its pin and speed are arguments 1 and 2; for input
        // they are 0 and 1.
        const int32_t pinArg = in ? 0 : 1;
        Device* device = GetDevice();
        uint32_t pin = 0, speed = 0;
        int32_t port = 0;
        const bool avr = device && device->processor && device->processor->IsAVR();
        // The inline form needs the pin and speed as constants, because the port letter, mask and
        // loop count are written into the text. Output also requires an AVR and a value that is
        // not a string; anything else calls a function at run time.
        const bool inline_ = device && IsConstant(call, pinArg, pin) &&
                             IsConstant(call, pinArg + 1, speed) &&
                             (in || (avr && call.TypeOf(0) != DtypeStr));
        // PinInfo returns the bit mask and fills in port. It is asked only for the inline form,
        // since pin holds a real value only then.
        const uint32_t mask = inline_ ? device->PinInfo(pin, port) : 0;
        if (inline_ && in) {
            call.Printf("vdSerInByte(&VD_PORT_IN_REG(%c), 0x%02x, VD_SER_IN_LOOP_CNT(%uUL, %uUL))",
                        PortLetter(uint32_t(port)), mask, ClockHz(), speed);
        } else if (inline_) {
            call.Put("vdSerOutByte(");
            call.Own(0, DtypeByte);
            call.Printf(", &VD_PORT_OUT_REG(%c), 0x%02x, VD_SER_OUT_LOOP_CNT(%uUL, %uUL))",
                        PortLetter(uint32_t(port)), mask, ClockHz(), speed);
        } else if (in) {
            call.Put("vdSerIn(");
            call.Gen(0, DtypeByte);
            call.Put(", ");
            call.Gen(1, DtypeUInt);
            call.Put(")");
        } else {
            // Strings always come this way, whatever the pin and speed, and go to vdSerOutStr;
            // other values use vdSerOut.
            call.Printf("vdSerOut%s(", call.TypeOf(0) == DtypeStr ? "Str" : "");
            call.Own(0, DtypeByte);
            call.Put(", ");
            call.Gen(1, DtypeByte);
            call.Put(", ");
            call.Gen(2, DtypeUInt);
            call.Put(")");
        }
        return true;
    }
    case LibSerialGetByte:
        call.Put("vdSerInRead((uint8_t *)");
        call.Gen(0, TargetAddrType);
        call.Put(", ");
        call.Gen(1, DtypeByte);
        call.NextOr(2, DtypeUInt, "0");
        call.Put(", ");
        // Arguments 3 and 4 go together: without the fourth argument both are written as 0, and
        // with it the fifth may still default to 0. The C call therefore always has five
        // arguments.
        if (call.Arg(3)) {
            call.Gen(3, DtypeByte);
            call.NextOr(4, DtypeUInt, "0");
        } else {
            call.Put("0, 0");
        }
        call.Put(")");
        return true;
    default: return false;
    }
}

// Writes the queue calls. Each one passes its queue as a vdQueue_t pointer through the small
// helper below, so the pointer form is set in one place.
bool LibFunc::EmitCQueues(CCall& call, int32_t id) {
    auto queue = [&](int32_t n) {
        WriteTypedPointerArg(call.gen, call.out, call.Arg(n), "vdQueue_t", true);
    };
    switch (id) {
    case LibOpenQueue: {
        // With no queue given, the call counts as handled but produces no text.
        if (!call.Arg(0)) return true;
        call.Put("vdInitQueue(");
        queue(0);
        call.Put(", ");
        if (call.Arg(1)) {
            call.Gen(1, DtypeUInt);
        } else {
            // Without an explicit size, the size of the named variable is used. That works only
            // for a plain variable, alias, structure or class reference with a nonzero total size;
            // an expression with no variable behind it raises the error.
            Variable* variable = call.NameTerm(0) ? call.NameTerm(0)->VariableOf() : nullptr;
            const int32_t kind = variable ? variable->Kind() : -1;
            if (!variable ||
                !(kind == SymVariable || kind == SymAlias || kind == SymStructRef ||
                  kind == SymClassRef) ||
                !variable->TotalSize())
                Fault("missing queue size parameter - %s");
            call.Printf("%u", variable->TotalSize());
        }
        call.Put(")");
        return true;
    }
    case LibGetQueue:
        // Fewer than three arguments produce no text, yet the call still counts as handled.
        if (call.Count() < 3) return true;
        call.Printf("vdGetQueue%s(", call.Arg(3) ? "Ex" : "");
        queue(0);
        call.Put(", ");
        call.Gen(1, DtypeRef);
        call.Put(", ");
        call.Gen(2, DtypeInt);
        if (call.Arg(3)) {
            call.Put(", ");
            // The time goes through EmitCTimeArg with the RTC frequency instead of being written
            // as it stands. The reference after it is optional and becomes NULL.
            EmitCTimeArg(call, 3, RtcFrequency(), " * VD_FLOAT_VAL(vd_rtcFreqFloat))", DtypeUInt);
            call.NextOr(4, DtypeRef, "NULL");
        }
        call.Put(")");
        return true;
    case LibGetQueueBufferSize:
    case LibGetQueueCount:
        call.Printf("vdGetQueue%s(", id == LibGetQueueBufferSize ? "Size" : "Count");
        queue(0);
        call.Put(")");
        return true;
    case LibGetQueueStr:
        call.Put("vdGetQueueString(");
        queue(0);
        // Without a length from the source, the limit is VD_STR_MAX.
        call.NextOr(1, DtypeUInt, "VD_STR_MAX");
        call.Put(")");
        return true;
    case LibPutQueue:
        call.Put("vdPutQueue(");
        queue(0);
        call.Put(", ");
        call.Gen(1, DtypeRef);
        call.Put(", ");
        call.Gen(2, DtypeInt);
        call.Put(")");
        return true;
    case LibSearchQueue:
        // Exactly two arguments mean a search for one byte.
        if (call.Count() == 2) {
            call.Put("vdFindInQueue(");
            queue(0);
            call.Put(", ");
            call.Gen(1, DtypeByte);
        } else {
            call.Put("vdFindPatternInQueue(");
            queue(0);
            call.Put(", ");
            // The pattern form swaps the source order: argument 2, the pointer, is written before
            // argument 1, the word.
            WritePointerArg(call.gen, call.out, call.Arg(2), DtypeByte, true);
            call.Put(", ");
            call.Gen(1, DtypeUInt);
        }
        call.Put(")");
        return true;
    case LibStatusQueue:
        // There is no separate status function: the queue count is turned into a boolean, so an
        // empty queue gives false and any content gives true.
        call.Put("VD_BOOL(vdGetQueueCount(");
        queue(0);
        call.Put("))");
        return true;
    default: return false;
    }
}
