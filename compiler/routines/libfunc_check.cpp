// Checks of library calls: availability for the language mode, code type and target,
// each routine's own argument rules before and after the ordinary argument check, the
// VM system routine a call needs, and the constant pin, channel, interrupt and pin-mode
// arguments checked against the device when the call's code is written.
#include <cstdarg>
#include <cstdio>

#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The number of the data-range warnings.
constexpr uint32_t DataRangeNumber = WarningNumber(WarnDataRange);

// The format attribute is put on a separate declaration because GCC does not accept it after the
// declarator of a definition. It names argument 3 as the format and 4 as the first value, so the
// compiler checks the values of each call against its literal format.
int32_t Fail(Block* block, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Reports an error and returns 1, so a caller can add the result straight to its error count or
// return it.
int32_t Fail(Block* block, uint32_t line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReportAtBlock(block, line, MsgError, format, args);
    va_end(args);
    return 1;
}

// Warnings on data ranges depend on the module that holds the block. With no block or no module
// they count as off.
bool DataRangeOn(const Block* block) {
    Module* module = block ? block->GetModule() : nullptr;
    return module && (module->WarningWord() & WarnDataRange);
}

// Count and Arg accept a null list, so a call written without arguments needs no special case in
// the rules below.
int32_t Count(ExprList* args) { return args ? args->Count() : 0; }

Expression* Arg(ExprList* args, int32_t n) { return args ? args->GetExpr(n) : nullptr; }

// Binds and checks an argument once ("typed and validated"); its error count.
int32_t Validate(Expression* argument, int32_t mode) {
    // The checked mark makes repeated calls harmless: an argument looked at by a rule here is not
    // reported a second time when another rule asks for it.
    if (!argument || argument->IsChecked()) return 0;
    // The type must be inferred before the check runs, since this binds the names the check then
    // looks at.
    const int32_t errors = argument->InferType(1);
    return errors + argument->Check(mode, 0);
}

// The constant of an argument after its name is bound; null when it has none.
ExprTerm* ConstOf(Expression* argument) {
    if (!argument) return nullptr;
    // This binds names without running the full check, so the argument stays open for the ordinary
    // check later. GetConstValue needs the binding to see through a named constant.
    if (!argument->IsChecked()) argument->InferType(1);
    return argument->GetConstValue(DtypeAny);
}

// Only a whole-number constant of 0 qualifies: 0.0 does not, nor does a variable that happens to
// hold zero. The null-argument replacements below rely on this.
bool IsIntegralZero(Expression* argument) {
    ExprTerm* value = ConstOf(argument);
    return value && IsIntegralValue(value->TermClass()) && value->Word() == 0;
}

ExprTerm* AsTerm(Expression* argument) { return dynamic_cast<ExprTerm*>(argument); }

bool IsReal(int32_t type) { return TypeHasAttr(type, AttrReal); }

// CType judges an enumeration type named as its argument itself (as the type to convert
// to), so the name is not refused as a value.
void AcceptEnumTypeNames(ExprList* args) {
    for (int32_t n = 0; n < Count(args); n++) {
        Expression* argument = Arg(args, n);
        if (argument->IsChecked()) continue;
        argument->InferType(1);
        ExprTerm* term = AsTerm(argument);
        // Marking the term as checked is what makes Validate pass over it later. Other arguments
        // have only their types inferred here and are still checked in the ordinary way.
        if (term && term->TermClass() == TermEnumType) argument->SetChecked(true);
    }
}

// The same-type rule of IIf, Max and Min.
bool SameKind(int32_t a, int32_t b) {
    // Typed numbers must match exactly, so Byte with Integer fails, but an untyped whole constant
    // goes with any of the whole-number types: Byte with 5 passes. Real types mix freely with each
    // other. A type not listed, such as String, matches only itself.
    if (a == b) return true;
    switch (a) {
    case DtypeByte:
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong: return b == DtypeIntegral || b == DtypeUndefined;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal: return IsReal(b) || b == DtypeUndefined;
    case DtypeIntegral: return TypeHasAttr(b, AttrIntegral) || b == DtypeUndefined;
    default: return false;
    }
}

// The device of a message: with the package for the chips that are not TQ devices.
char* DeviceText(const Device* device) {
    // The device must not be null. The text is cut to fit the local buffer, and the returned copy
    // belongs to the caller; the callers here hold it in an OwnedStr so that it is released.
    char text[120];
    if (device->processor && device->processor->IsAVR() && !device->isTQDevice)
        std::snprintf(text, sizeof text, "\"%s\" (%s)", device->name,
                      device->processor->PackageName(false));
    else
        std::snprintf(text, sizeof text, "\"%s\"", device->name);
    return StrDupN(text);
}

// A variable named by a plain term, with the indexes it is used with.
Variable* NamedVariable(Expression* argument, int32_t* indexes = nullptr) {
    ExprTerm* term = AsTerm(argument);
    Variable* variable = term ? AsVariable(term->GetSymbol()) : nullptr;
    // The index count is written only when a variable was found, so callers set their own count to
    // 0 beforehand.
    if (variable && indexes) *indexes = term->ArgCount();
    return variable;
}

// An untyped whole-number constant that a Byte holds: BasicX programs write bit numbers
// and bit values so.
bool IsByteLiteral(Expression* argument) {
    if (!argument || argument->DataType() != DtypeIntegral) return false;
    // The sign is tested apart from the size, because Word() gives an unsigned view of the value.
    // So 255 passes, while 256 and -1 do not.
    ExprTerm* constant = argument->GetConstValue();
    return constant && !constant->IsNegativeConst() && constant->Word() <= 0xFF;
}

}  // namespace

// ---- The call check ----

int32_t LibFunc::CheckCall(Block* where, uint32_t atLine, ExprList* args, int32_t* resultType,
                           Statement* statement) {
    // The result type starts as DtypeNull and is replaced only after a call without errors, so a
    // failed call never leaves an earlier type behind.
    if (resultType) *resultType = DtypeNull;
    if (!where) return 1;
    int32_t errors = CheckAvailability(where, atLine);
    if (errors) return errors;
    bool done = false;
    // This step can finish the whole check by setting done, for the routines whose arguments
    // follow rules of their own. The RTC rule, the ordinary check and the later rules are then
    // skipped.
    errors = CheckBeforeArgs(where, atLine, args, done);
    // An argument that failed there has said so: checked again, how it is passed would
    // only repeat the fault.
    if (!done && !errors) {
        errors += CheckRtcRule(where, atLine, Count(args));
        // The type found by the general procedure check is thrown away, because the library
        // routine works out its own result type from the arguments below.
        int32_t ignored = 0;
        errors += Procedure::CheckCall(where, atLine, args, &ignored, statement);
        // The later rules run only when everything before them passed, so they can count on
        // arguments that are present where required and already typed.
        if (!errors) errors += CheckAfterArgs(where, atLine, args);
    }
    if (!errors && resultType) {
        // This part also runs for calls finished early by done. A routine that gives no value
        // keeps DtypeSub; otherwise the form chosen for these arguments supplies the type.
        const int32_t type = ReturnTypeFor(args);
        *resultType = type == DtypeSub ? type : SelectForm(args)->ResultType(args);
    }
    return errors;
}

int32_t LibFunc::CheckAvailability(Block* where, uint32_t atLine) {
    const bool vmCode = where->CodeGenKind() == CodeTypeVm;
    const bool avr = where->TargetIsAvr();
    const char* format = nullptr;
    // The flags are tested in a fixed order and only the first conflict is reported. A routine
    // that is both outside BasicX and native-only thus gives the language message alone. Any
    // language mode but LangVandrel counts as BasicX here.
    if ((row->flags & LibNotBasicX) && where->LanguageMode() != LangVandrel)
        format = "library routine \"%s\" is not available in BasicX";
    else if ((row->flags & LibNativeOnly) && vmCode)
        format = "library routine \"%s\" is not available for VM devices";
    else if ((row->flags & LibAvrOnly) && !avr)
        format = "library routine \"%s\" is only available for AVR devices";
    else if ((row->flags & LibEsp8266Only) && avr)
        format = "library routine \"%s\" is only available for the ESP8266";
    return format ? ReportAtBlock(where, atLine, MsgError, format, Name()) : 0;
}

// The rules that come before the ordinary argument check; done ends the check.
int32_t LibFunc::CheckBeforeArgs(Block* where, uint32_t atLine, ExprList* args, bool& done) {
    const char* t = ShortName();
    Device* device = GetDevice();
    Processor* processor = device ? device->processor.get() : nullptr;
    const bool vandrel = where->LanguageMode() == LangVandrel;
    const bool vmCode = where->CodeGenKind() == CodeTypeVm;
    const int32_t count = Count(args);
    // Returns 0 when no device is known, so rules that depend on the device stay silent instead of
    // refusing the call. Its message names the routine first and then the device.
    auto deviceError = [&]() {
        return device ? Fail(where, atLine, "\"%s\" is not available for the %s", t, device->name)
                      : 0;
    };
    int32_t errors = 0;
    switch (row->routineId) {
    case LibADCtoCom1:
    case LibCom1toDAC:
        // Both routines need an ATmega processor on a TQ device; any other known device is
        // refused.
        if (device && !(processor && processor->family == FamilyATmega && device->isTQDevice))
            return deviceError();
        return 0;
    case LibBitCopy:
    case LibGetElapsedMicroTime:
    case LibGetMicroTime:
    case LibSearchQueue: return device && !device->HasFullVmRoutines() ? deviceError() : 0;
    case LibSetBoot:
        // The boot setting is the VM's own: a native program has none.
        return device && (!vmCode || !device->HasFullVmRoutines()) ? deviceError() : 0;
    case LibCBit:
    case LibCByte:
    case LibCInt:
    case LibCLng:
    case LibCNibble:
    case LibCSng: {
        Expression* first = Arg(args, 0);
        if (!first) return 0;
        // The type is needed to tell a String from a number, so the argument is validated here
        // ahead of the ordinary check. Anything but a String goes on to that check with the errors
        // found so far.
        errors = Validate(first, 0);
        if (first->DataType() != DtypeStr) return errors;
        // A String's conversion skips the ordinary check: its arguments are counted here.
        if (count != 1) {
            done = true;
            return errors + CheckArgCount(where, atLine, count);
        }
        if (!vandrel)
            errors += Fail(where, atLine,
                           "\"%s\", conversion from String to %s is not supported for BasicX", t,
                           ::DataTypeName(ResolveTypeCode(row->result)));
        UseStrToVal(where);
        done = true;
        return errors;
    }
    case LibCuInt:
    case LibCuLng: {
        Expression* first = Arg(args, 0);
        if (!first) return 0;
        errors = Validate(first, 0);
        const int32_t type = first->DataType();
        // BasicX refuses both Single and String here, and the message names the type it came from.
        // Otherwise a real argument continues to the ordinary check, while a String ends here once
        // its count is right.
        const char* from = IsReal(type) ? "Single" : type == DtypeStr ? "String" : nullptr;
        if (from && !vandrel)
            return errors + Fail(where, atLine,
                                 "\"%s\", conversion from %s to %s is not supported for BasicX", t,
                                 from, ::DataTypeName(ResolveTypeCode(row->result)));
        if (type == DtypeStr) {
            done = true;
            if (count != 1) return errors + CheckArgCount(where, atLine, count);
            UseStrToVal(where);
        }
        return errors;
    }
    case LibCPUsleep:
        // On a VM device the device message alone says why the argument is refused.
        if (count > 0 && vmCode)
            return Fail(where, atLine,
                        "for VM devices the additional parameter for \"%s\" is not supported", t);
        if (count > 0 && !vandrel)
            return Fail(where, atLine,
                        "for BasicX the additional parameter for \"%s\" is not supported", t);
        return 0;
    case LibCType:
    case LibCTypeStr: {
        const bool stringForm = row->routineId == LibCTypeStr;
        ExprTerm* target = ConstOf(Arg(args, 1));
        // The string form is recognised by its own routine id or by a second argument that is a
        // constant string. Anything else is an ordinary type conversion, whose enumeration type
        // names are accepted before the normal check sees them.
        if (!stringForm && !(target && target->TermClass() == TermString)) {
            AcceptEnumTypeNames(args);
            return 0;
        }
        done = true;
        // In native code the string form is accepted with no further check of its arguments; for
        // VM devices it is refused.
        if (!vmCode) return 0;
        // The user-visible name is taken from the row just before this one, so in the routine
        // table the string form must stay directly behind the plain form.
        return Fail(where, atLine, "invoking \"%s\" in this manner is invalid for VM devices",
                    stringForm ? (row - 1)->name : Name());
    }
    // The second and third arguments, at index 1 and 2, may be written as 0 to mean none. Outside
    // the Vandrel language mode a zero is left as it is.
    case LibCloseCom: return vandrel ? FillNullParms(where, args, 1, 2) : 0;
    case LibOpenCom: return vandrel ? FillNullParms(where, args, 2, 2) : 0;
    case LibCloseDAC:
    case LibDAC:
    case LibOpenDAC: return processor && !processor->HasDac() ? deviceError() : 0;
    case LibClosePWM:
    case LibOpenPWM:
    case LibPWM:
    case LibClosePWM8:
    case LibOpenPWM8:
    case LibPWM8: {
        const bool eightBit = row->routineId == LibClosePWM8 || row->routineId == LibOpenPWM8 ||
                              row->routineId == LibPWM8;
        // Only native code is tested here; a VM call passes on without a look at the processor's
        // PWM.
        return !vmCode && processor && !processor->HasPwm(eightBit) ? deviceError() : 0;
    }
    case LibCloseX10:
    case LibDefineX10:
    case LibOpenX10:
    case LibResetX10:
    case LibSetQueueX10:
    case LibStatusX10:
        // Device support is tested before any argument is changed, so an unsupported device gives
        // just the one message.
        if (device && !device->SupportsX10()) return deviceError();
        if ((row->routineId == LibCloseX10 || row->routineId == LibOpenX10) && vandrel)
            return FillNullParms(where, args, 1, 2);
        if (row->routineId == LibSetQueueX10 && vandrel) return FillNullParms(where, args, 3, 1);
        if (row->routineId == LibDefineX10 && vmCode && count >= 5)
            return Fail(where, atLine,
                        "\"%s\" only four parameters are supported for VM mode targets", t);
        return 0;
    case LibVMCmdMode: return CheckCommandMode(where, atLine, args, done);
    case LibConsoleRead:
    case LibConsoleReadLine: return CheckConsoleRead(where, atLine);
    case LibDefineBus:
    case LibBusRead:
    case LibBusWrite: return device && !device->SupportsBusRoutines() ? deviceError() : 0;
    case LibDelay:
    case LibSleep: {
        ExprTerm* value = ConstOf(Arg(args, 0));
        if (!value || !IsRealValue(value->TermClass())) return 0;
        // The rate follows how the delay will be timed: by the RTC for VM code, for an unknown
        // device and for AVR code with the clock enabled, otherwise in milliseconds.
        const bool rtcRate =
            vmCode || !device || (DeviceRtcEnabled(device) && where->TargetIsAvr());
        // Only real constants reach this test. The product must fit in 16 bits: at 1000.0 a delay
        // of 70.0 gives 70000 and is reported, while 65.0 gives 65000 and passes. The warning is
        // not added to the error count.
        const double ticks = value->Real() * (rtcRate ? RtcFrequency() : 1000.0);
        if ((ticks < 0.0 || ticks >= 65536.0) && DataRangeOn(where))
            ReportAtBlock(where, atLine, MsgWarning, "%u|\"%s\", parameter 1 is out of range",
                          DataRangeNumber, t);
        return 0;
    }
    case LibGetADC:
        // The three rules here are independent and their errors add up, so one call can draw
        // several messages. A non-null processor also implies a device, which makes device->name
        // usable.
        if (processor && !processor->HasAdc())
            errors += Fail(where, atLine, "the \"%s\" does not have an ADC", device->name);
        if (where->TargetIsAvr() && count == 0)
            errors +=
                Fail(where, atLine, "for AVR devices the ADC pin must be specified for \"%s\"", t);
        if (!vandrel && count >= 3)
            errors += Fail(where, atLine,
                           "for BasicX the additional parameters for \"%s\" are not supported", t);
        return errors;
    case LibGetDate:
    case LibGetTime:
        return !vandrel && count >= 4
                   ? Fail(where, atLine,
                          "for BasicX the fourth parameter to \"%s\" is not supported", t)
                   : 0;
    case LibGetDayOfWeek:
        return !vandrel && count > 0
                   ? Fail(where, atLine, "for BasicX \"%s\" takes no parameters", t)
                   : 0;
    // Counts and buffers alternate: indexes 2 and 3 form one pair, 4 and 5 the next. SPIcmd starts
    // one earlier, with pairs 1 and 2, then 3 and 4, and does this only in Vandrel mode.
    case LibI2CCmd: ReplaceZeroBuffers(where, args, 2, 5); return 0;
    case LibSPIcmd:
        if (vandrel) ReplaceZeroBuffers(where, args, 1, 4);
        return 0;
    case LibInputCapture:
        return !vandrel && count >= 4
                   ? Fail(where, atLine,
                          "\"%s\", the timeout parameter is not supported for BasicX", t)
                   : 0;
    case LibLBound:
    case LibSpan:
    case LibUBound: return CheckBoundsCall(where, atLine, args, done);
    case LibMemAddress:
    case LibMemAddressU:
    case LibVarPtr:
        // These routines take an address, so the ordinary check is skipped: the count is tested
        // here and the argument is validated in mode 2 instead of being compared with a parameter
        // type.
        done = true;
        if (count != 1)
            return Fail(where, atLine, "\"%s\" requires 1 parameter, %u provided", t, count);
        return Validate(Arg(args, 0), 2);
    case LibNoOp:
    case LibOpenI2CSlave:
    case LibOpenSPISlave:
        if (vmCode)
            return Fail(where, atLine, "\"%s\" is only available for native mode targets", t);
        if (row->routineId == LibOpenI2CSlave && processor && !processor->HasI2C0())
            return deviceError();
        if (row->routineId == LibOpenSPISlave && processor && !processor->HasFeatureBit25())
            return deviceError();
        return 0;
    case LibOpenSPI:
        // Only the fourth parameter has rules here; with fewer arguments the call goes directly to
        // the ordinary check.
        if (count < 4) return 0;
        if (!vandrel)
            return Fail(where, atLine, "the fourth parameter to \"%s\" is not supported for BasicX",
                        t);
        if (device && !device->HasFullVmRoutines())
            return Fail(where, atLine, "the fourth parameter to \"%s\" is not available for the %s",
                        t, device->name);
        return 0;
    case LibOutputCapture:
        // Refuses only the plain form, which has no pin argument, and points the user to
        // OutputCaptureEx(), where the pin is given.
        return processor && !processor->SupportsOutputCapture()
                   ? Fail(where, atLine,
                          "the \"%s\" does not support \"%s\", use OutputCaptureEx()", device->name,
                          t)
                   : 0;
    case LibSizeOf:
    case LibSizeOfU: done = true; return CheckSizeOfCall(where, atLine, args);
    case LibStackCheck:
    case LibSystemHeadRoom:
        // The reverse of most availability rules: these two exist for VM code and are refused in
        // native code.
        return vmCode ? 0
                      : Fail(where, atLine, "\"%s\" is not available for native mode targets", t);
    case LibTargetHas: {
        Expression* first = Arg(args, 0);
        errors = Validate(first, 0);
        // Only a String that is not constant is refused here. An argument of another type is left
        // for the ordinary check to judge.
        if (first && first->DataType() == DtypeStr && !first->GetConstValue(DtypeAny))
            errors += Fail(
                where, atLine,
                "parameter 1 to \"%s\" must be a string whose value is known at compile time", t);
        return errors;
    }
    case LibWifiScan: {
        Parameter* first = FirstParam();
        Compiler* compiler = GetCompiler();
        if (!first || first->DataType() != DtypeUserType || !compiler || !first->TypeName())
            return 0;
        // The record type is looked up by name when the routine is called, and the parameter is
        // given that type so that the ordinary check can compare the argument with it. If the type
        // is not found the parameter stays as it was and no error is raised here.
        auto* type =
            dynamic_cast<UserType*>(compiler->FindSymbol(first->TypeName(), nullptr, 0, 0));
        if (type) {
            first->SetUserType(type);
            first->SetDataType(type->DataType());
        }
        return 0;
    }
    default: return 0;
    }
}

// "to use ... the RTC must be enabled": native code on a device without a ticking RTC.
int32_t LibFunc::CheckRtcRule(Block* where, uint32_t atLine, int32_t count) {
    Device* device = GetDevice();
    // The rule concerns native code alone. VM code, an unknown device and a device with its clock
    // enabled all pass.
    if (where->CodeGenKind() == CodeTypeVm || !device || DeviceRtcEnabled(device)) return 0;
    // Null means there is nothing to report. An empty text means the routine always needs the
    // clock. "in this manner " means only this shorter form does, and its trailing space separates
    // it from the next word of the message.
    const char* manner = nullptr;
    switch (row->routineId) {
    case LibCloseX10:
    case LibDefineX10:
    case LibDelayUntilClockTick:
    case LibGetTimestamp:
    case LibGetElapsedMicroTime:
    case LibGetMicroTime:
    case LibOpenX10:
    case LibPutDate:
    case LibPutTime:
    case LibPutTimestamp:
    case LibResetX10:
    case LibSetInterval:
    case LibSetQueueX10:
    case LibStatusX10:
    case LibTimer:
    case LibWaitForInterval: manner = ""; break;
    case LibGetDate:
    case LibGetTime:
        // With fewer than four arguments the generated C fills in the current day or tick from the
        // clock, so only that form needs the RTC. A day or tick given by the caller avoids it, and
        // the same goes for GetDateValue and GetTimeValue with one argument.
        if (count < 4) manner = "in this manner ";
        break;
    case LibGetDateValue:
    case LibGetDayOfWeek:
    case LibGetTimeValue:
        if (count == 0) manner = "in this manner ";
        break;
    case LibGetDayOfYear:
        if (count < 2) manner = "in this manner ";
        break;
    default: break;
    }
    return manner
               ? Fail(where, atLine, "to use \"%s\" %sthe RTC must be enabled", ShortName(), manner)
               : 0;
}

int32_t LibFunc::CheckCommandMode(Block* where, uint32_t atLine, ExprList* args, bool& done) {
    Device* device = GetDevice();
    const char* t = ShortName();
    // The bootloader rule comes first and refuses the call whatever its arguments are.
    if (device && !device->UsesStdBootloader()) {
        done = true;
        return Fail(where, atLine,
                    "\"%s\" is not available unless a standard bootloader is present", t);
    }
    // On other devices done stays false, so the declared parameters are checked in the ordinary
    // way. Only TQ devices use the looser rule below: no argument, or one that is Boolean or Byte.
    if (!device || !device->isTQDevice) return 0;
    done = true;
    const int32_t count = Count(args);
    if (count == 0) return 0;
    if (count > 1)
        return Fail(where, atLine, "\"%s\" requires 1 Boolean or Byte parameter, %u provided", t,
                    count);
    Expression* first = Arg(args, 0);
    if (const int32_t errors = Validate(first, 0)) return errors;
    const int32_t type = first->DataType();
    // An untyped whole constant is accepted along with Boolean and Byte, and so is an undefined
    // type.
    if (type == DtypeBool || type == DtypeByte || type == DtypeIntegral || type == DtypeUndefined)
        return 0;
    return Fail(where, atLine,
                "subroutine \"%s\", type conflict parameter 1, formal:Boolean or Byte, actual:%s",
                t, first->TypeName(0));
}

int32_t LibFunc::CheckConsoleRead(Block* where, uint32_t atLine) {
    Device* device = GetDevice();
    if (!device) return 0;
    const char* t = ShortName();
    const uint32_t channel = device->consoleChannel;
    // Channel 0 means the console is not on a serial channel. The message then depends on whether
    // a console pin is set instead.
    if (channel == 0) {
        if (device->consolePin)
            return Fail(where, atLine, "\"%s\" is not supported when using a console pin", t);
        return Fail(where, atLine, "the \"%s\" does not support \"%s\"", device->name, t);
    }
    // Channel 1 can be used by any device, other channels only by native ones, and in both cases
    // the device must accept the channel. Only then is the speed looked at, since a speed of zero
    // rules out console input on an otherwise valid channel.
    if ((channel == 1 || device->native) && device->CheckSerialChannel(channel, SerialAny))
        return device->consoleSpeed == 0
                   ? Fail(where, atLine,
                          "console input is not supported when ConsoleSpeed is set to zero")
                   : 0;
    return Fail(where, atLine, "the \"%s\" does not support \"%s\" from Com%u", device->name, t,
                channel);
}

int32_t LibFunc::CheckBoundsCall(Block* where, uint32_t atLine, ExprList* args, bool& done) {
    const char* t = ShortName();
    const int32_t count = Count(args);
    // Only a wrong count ends the whole check through done. After the other rules, a call without
    // errors still goes through the ordinary check.
    if (count < 1 || count > 2) {
        done = true;
        return Fail(where, atLine, "\"%s\" requires 1 or 2 parameters, %u provided", t, count);
    }
    Expression* first = Arg(args, 0);
    int32_t errors = Validate(first, 6);
    int32_t indexes = 0;
    Variable* array = NamedVariable(first, &indexes);
    // -1 stands for an argument that is no variable and matches none of the kinds compared below.
    const int32_t kind = array ? array->Kind() : -1;
    // Only UBound refuses a parameter outright; LBound and Span accept one as long as it has
    // dimensions. The method goes on after this error, so a bad second argument is reported as
    // well.
    if (kind == SymParameter && row->routineId == LibUBound) {
        errors += Fail(where, atLine, "\"%s\", parameter 1 cannot refer to a parameter", t);
    } else if (!array || array->DimensionCount() == 0 || indexes != 0) {
        errors += Fail(where, atLine, "\"%s\", parameter 1 must be an array name", t);
        return errors;
    }
    Expression* second = Arg(args, 1);
    if (!second) return errors;
    errors += Validate(second, 0);
    ExprTerm* dimension = second->GetConstValue(DtypeAny);
    // A second argument that is not a whole constant becomes 0, which the range test below
    // refuses. Dimensions count from 1: an array with two of them accepts 1 and 2, but not 0 or 3.
    const uint32_t n = dimension && IsIntegralValue(dimension->TermClass()) ? dimension->Word() : 0;
    if (n < 1 || n > array->DimensionCount())
        errors +=
            Fail(where, atLine,
                 "\"%s\", parameter 2 must be a constant referring to a dimension of the array", t);
    return errors;
}

int32_t LibFunc::CheckSizeOfCall(Block* where, uint32_t atLine, ExprList* args) {
    const char* t = ShortName();
    const int32_t count = Count(args);
    int32_t errors = 0;
    // A wrong count is added to the errors without stopping, so a first argument that is unusable
    // is reported in the same run.
    if (count != 1)
        errors += Fail(where, atLine, "\"%s\" requires 1 parameter, %u provided", t, count);
    ExprTerm* term = AsTerm(Arg(args, 0));
    if (!term || (term->TermClass() != TermName && !term->GetSymbol()))
        return errors + Fail(where, atLine,
                             "\"%s\", parameter 1 must be a variable, array or data type name", t);
    // A name not yet bound is resolved here, because the tests below depend on what kind of symbol
    // it is.
    if (!term->GetSymbol()) term->InferType(1);
    Symbol* symbol = term->GetSymbol();
    const int32_t kind = symbol ? symbol->Kind() : -1;
    auto* parameter = dynamic_cast<Parameter*>(symbol);
    // Such a parameter does not know how large the caller's array is, so the whole array has no
    // size at compile time. With indexes the argument is an element and passes this test.
    if (parameter && parameter->IsArrayParam() && term->ArgCount() == 0)
        return errors + Fail(where, atLine,
                             "\"%s\", array \"%s\" passed by reference has an unknown size", t,
                             symbol->Name());
    // A type name is accepted here and returns before Validate, which from this point on treats
    // the term as an expression.
    if (kind == SymEnum || kind == SymStruct || kind == SymClass) return errors;
    errors += Validate(term, 6);
    auto* variable = AsVariable(symbol);
    // Either the whole variable or one single element has a size. For an array with two
    // dimensions, no index or two indexes pass, and one index is refused.
    if (variable && (term->ArgCount() == 0 ||
                     term->ArgCount() == static_cast<int32_t>(variable->DimensionCount())))
        return errors;
    if (variable)
        return errors +
               Fail(
                   where, atLine,
                   "\"%s\", parameter 1, array reference must have no dimensions or all dimensions",
                   t);
    // A named constant is the only other kind of symbol accepted here; anything else gets the
    // general message below.
    if (kind == SymConstant) return errors;
    return errors + Fail(where, atLine,
                         "\"%s\", parameter 1 must be a variable, array or data type name", t);
}

// A zero buffer right behind a zero count becomes the null argument.
void LibFunc::ReplaceZeroBuffers(Block* where, ExprList* args, int32_t firstCount, int32_t last) {
    // All counts and buffers are validated first, in mode 6, so that the constant test in the
    // second loop sees bound names.
    for (int32_t n = firstCount; n <= last && n < Count(args); n++) Validate(Arg(args, n), 6);
    // Steps over count and buffer pairs. With firstCount 2 and last 5 it looks at 2 with 3 and at
    // 4 with 5. A count whose buffer argument was left out is not looked at.
    for (int32_t n = firstCount; n + 1 <= last && n + 1 < Count(args); n += 2) {
        // Both must be the constant 0. A zero buffer behind a non-zero count, or behind a count
        // known only at run time, is left in place.
        if (!IsIntegralZero(Arg(args, n)) || !IsIntegralZero(Arg(args, n + 1))) continue;
        Symbol* null = FindBuiltInSymbol(where, "!!NullParm", where->LanguageMode(), nullptr);
        ExprTerm* term = ExprTerm::NewSymbolRef(where, null, "!!NullParm", true);
        // The line is copied from the old argument before it is replaced, so later messages about
        // the new term still point to the right source line.
        term->SetLine(Arg(args, n + 1)->Line());
        args->Replace(term, true, n + 1);
    }
}

// Replaces constant zeros by the null argument in count places from the zero-based index first.
// Unlike ReplaceZeroBuffers it needs no zero count in front, and it returns the errors of the
// arguments it validates. A call too short to reach first is left alone.
int32_t LibFunc::FillNullParms(Block* where, ExprList* args, int32_t first, int32_t count) {
    if (!where || !args || count <= 0 || first >= args->Count()) return 0;
    int32_t errors = 0;
    for (int32_t n = first; n < first + count && n < args->Count(); n++) {
        Expression* argument = args->GetExpr(n);
        errors += Validate(argument, 4);
        // Any other value, including a variable or a real 0.0, stays as the user wrote it.
        if (!IsIntegralZero(argument)) continue;
        Symbol* null = FindBuiltInSymbol(where, "!!NullParm", where->LanguageMode(), nullptr);
        ExprTerm* term = ExprTerm::NewSymbolRef(where, null, "!!NullParm", true);
        term->SetLine(argument->Line());
        args->Replace(term, true, n);
    }
    return errors;
}

void LibFunc::UseStrToVal(Block* where) {
    Device* device = GetDevice();
    // A device with the full VM routines needs no separate $StrToVal, so nothing is bound for it.
    if (device && device->HasFullVmRoutines()) return;
    if (!sysFunc) sysFunc = SysFunc::Get("$StrToVal", where);
    // The string form has a routine record of its own, so the system routine is copied there too
    // unless that record already has one.
    if (stringForm && !stringForm->sysFunc) stringForm->sysFunc = sysFunc;
}

void LibFunc::BindSystemRoutine(const char* name, Block* where) {
    // The first binding stays, so repeated calls do not look the routine up again, and native code
    // gets none. UseStrToVal differs in that it does not test the code type.
    if (!sysFunc && where->CodeGenKind() == CodeTypeVm) sysFunc = SysFunc::Get(name, where);
}

// The rules after the ordinary argument check.
int32_t LibFunc::CheckAfterArgs(Block* where, uint32_t atLine, ExprList* args) {
    const char* t = ShortName();
    const bool vandrel = where->LanguageMode() == LangVandrel;
    const int32_t count = Count(args);
    Device* device = GetDevice();
    // An unknown device counts as complete, so the system routines bound below on the strength of
    // this flag are left out for it.
    const bool fullVm = !device || device->HasFullVmRoutines();
    int32_t errors = 0;
    // These counts lie between the valid ones, which a simple range of optional parameters cannot
    // express. DefineX10 takes 4 or 6 arguments and so refuses 3 and 5; GetQueue takes 3 or 5 and
    // so refuses 4.
    if ((row->routineId == LibDefineX10 && (count == 3 || count == 5)) ||
        (row->routineId == LibGetQueue && count == 4)) {
        const bool x10 = row->routineId == LibDefineX10;
        errors += Fail(where, atLine, "\"%s\" requires %u or %u parameters, %u provided", t,
                       x10 ? 4u : 3u, x10 ? 6u : 5u, count);
    }
    switch (row->routineId) {
    case LibAsc:
    case LibWaitForInterrupt:
        if (!vandrel && count >= 2)
            errors +=
                Fail(where, atLine, "for BasicX a second parameter to \"%s\" is not supported", t);
        break;
    case LibCRC16:
    case LibCRC32:
    case LibClosePWM:
    case LibClosePWM8:
    case LibOpenPWM:
    case LibOpenPWM8:
    case LibPortMask:
    case LibPWM:
    case LibPWM8: {
        char name[24];
        // The system routine has the library routine's name with a $ in front. The buffer holds 23
        // characters besides the terminator, so a routine added to this list needs a name of at
        // most 22 characters, or a cut name would be looked up.
        std::snprintf(name, sizeof name, "$%s", Name());
        if (!fullVm) BindSystemRoutine(name, where);
        break;
    }
    case LibCStrHex: {
        const int32_t type = Arg(args, 0) ? Arg(args, 0)->DataType() : DtypeUndefined;
        // Enumeration members are tested by their type code, next to the attribute test that
        // covers numbers, enumerations and Booleans. An undefined type also passes.
        if (!TypeHasAttr(type, AttrIntegral | AttrReal | AttrEnum | AttrBoolean | AttrUndefined) &&
            type != DtypeEnumMbr)
            errors +=
                Fail(where, atLine, "the parameter to \"%s\" must be numeric, Enum or Boolean", t);
        BindSystemRoutine("$CStrHex", where);
        break;
    }
    case LibDACpin:
        // The routine adds to the value it finds there: it starts from 0.
        if (Variable* accumulator = NamedVariable(Arg(args, 2))) accumulator->SetZeroInit();
        break;
    case LibMemFind: BindSystemRoutine("$MemIdx", where); break;
    case LibProgMemFind: BindSystemRoutine("$ProgMemIdx", where); break;
    case LibRight: BindSystemRoutine("$Right", where); break;
    case LibStrReplace: BindSystemRoutine("$StrReplace", where); break;
    case LibSystemDeviceID:
    case LibLongJmp:
    case LibGetMicroTime:
    case LibOpenQueue:
    case LibSerialNumber:
    case LibSetJmp: errors += CheckBufferSize(where, atLine, args); break;
    case LibGetBit:
    case LibPutBit:
        // GetBit has one argument to test, at index 1, and PutBit has two, at 1 and 2. The
        // language test in the loop condition keeps the loop from running at all in Vandrel mode.
        // An untyped constant from 0 to 255 is accepted as a Byte.
        for (int32_t n = 1; n <= (row->routineId == LibPutBit ? 2 : 1) && !vandrel; n++) {
            Expression* argument = Arg(args, n);
            const int32_t type = argument ? argument->DataType() : DtypeUndefined;
            if (type != DtypeByte && type != DtypeUndefined && !IsByteLiteral(argument))
                errors += Fail(where, atLine,
                               "for BasicX the %s parameter to \"%s\" must be of type Byte",
                               n == 1 ? "second" : "third", t);
        }
        break;
    case LibIIf:
    case LibMax:
    case LibMin: errors += CheckSameTypes(where, atLine, args); break;
    case LibMid:
    case LibMidAssign: {
        // In BasicX a literal as the first argument is refused for Mid only, while the missing
        // length is refused for the assignment form as well.
        if (vandrel || count == 0) break;
        ExprTerm* first = AsTerm(Arg(args, 0));
        if (row->routineId == LibMid && first && first->TermClass() == TermString)
            errors +=
                Fail(where, atLine,
                     "for BasicX the first parameter to \"%s\" cannot be a literal string", t);
        if (count < 3)
            errors +=
                Fail(where, atLine, "for BasicX the third parameter to \"%s\" must be supplied", t);
        break;
    }
    case LibPutDAC:
        // The BasicX rules apply from three arguments on, which also guarantees that the argument
        // at index 1 read below exists.
        if (vandrel || count <= 2) break;
        if (!IsReal(Arg(args, 1)->DataType()) && Arg(args, 1)->DataType() != DtypeUndefined)
            errors += Fail(where, atLine,
                           "for BasicX the second parameter to \"%s\" must be of type Single", t);
        if (count >= 4)
            errors +=
                Fail(where, atLine, "for BasicX the fourth parameter to \"%s\" is not allowed", t);
        break;
    case LibValueI:
    case LibValueL: UseStrToVal(where); break;
    case LibX10cmd:
        if (!vandrel && count > 5)
            errors +=
                Fail(where, atLine,
                     "in BasicX mode the optional flags parameter to \"%s\" is not supported", t);
        break;
    case LibNetSetCallback:
    case LibPinChangeHandler: errors += CheckCallback(where, atLine, args); break;
    default: break;
    }
    return errors;
}

int32_t LibFunc::CheckSameTypes(Block* where, uint32_t atLine, ExprList* args) {
    const char* t = ShortName();
    // Both helpers accept an absent argument, giving an undefined type or an empty text, so the
    // comparisons need no null tests.
    auto type = [&](int32_t n) { return Arg(args, n) ? Arg(args, n)->DataType() : DtypeUndefined; };
    auto text = [&](int32_t n) { return Arg(args, n) ? Arg(args, n)->TypeName(0) : ""; };
    // Max and Min compare their first two arguments. IIf has its condition first, so it compares
    // the second and third and tests the condition by itself, which can give two errors.
    if (row->routineId != LibIIf) {
        return SameKind(type(0), type(1)) ? 0
                                          : Fail(where, atLine,
                                                 "the parameters to \"%s\" must be of the same "
                                                 "type, parameter 1: %s, parameter 2: %s",
                                                 t, text(0), text(1));
    }
    int32_t errors = 0;
    if (type(0) != DtypeBool && type(0) != DtypeUndefined)
        errors += Fail(where, atLine,
                       "the first to \"%s\" must be of type Boolean, actual type: %s", t, text(0));
    if (!SameKind(type(1), type(2)))
        errors += Fail(
            where, atLine,
            "the second and third parameters to \"%s\" must be of the same type, parameter 2: %s, "
            "parameter 3: %s",
            t, text(1), text(2));
    return errors;
}

// A buffer of known size must hold what the routine writes into it; a queue needs its
// size unless its declaration gives it.
int32_t LibFunc::CheckBufferSize(Block* where, uint32_t atLine, ExprList* args) {
    const char* t = ShortName();
    int32_t indexes = 0;
    Variable* buffer = NamedVariable(Arg(args, 0), &indexes);
    // The size is known only for a whole array declared here: an indexed element or an array
    // received as a parameter does not count.
    const bool explicitDims =
        buffer && buffer->DimensionCount() > 0 && indexes == 0 && buffer->Kind() != SymParameter;
    // The size test gives a warning at most and runs only when data-range warnings are on. The
    // rule for OpenQueue further down is an error and does not depend on them.
    if (explicitDims && DataRangeOn(where)) {
        const char* what = "the supplied buffer";
        uint32_t needed = 0;
        switch (row->routineId) {
        case LibOpenQueue:
            what = "a queue";
            needed = 10;
            break;
        case LibGetMicroTime: needed = 5; break;
        case LibSerialNumber: needed = 6; break;
        case LibSystemDeviceID: needed = 10; break;
        default: {
            Device* device = GetDevice();
            what = "a jump buffer";
            // SetJmp and LongJmp take their size from the device. With no device the need is 0,
            // which no buffer falls short of, so nothing is reported.
            needed = device ? device->JumpBufSize() : 0;
        }
        }
        // A buffer of exactly the needed size passes: a queue of 10 bytes is accepted and one of 9
        // draws the warning.
        if (buffer->TotalSize() < needed)
            ReportAtBlock(where, atLine, MsgWarning,
                          "%u|\"%s\", the size of %s must be at least %u bytes", DataRangeNumber, t,
                          what, needed);
    }
    // With one argument the queue's size has to come from the declaration. BasicX refuses this
    // form in any case; otherwise only an array with explicit dimensions will do.
    if (row->routineId != LibOpenQueue || Count(args) != 1) return 0;
    if (where->LanguageMode() == LangBasicX)
        return Fail(where, atLine, "\"%s\", the second parameter must be specified in BasicX mode",
                    t);
    if (!explicitDims)
        return Fail(where, atLine,
                    "\"%s\", the second parameter must be specified unless the first parameter has "
                    "explicit dimensions",
                    t);
    return 0;
}

// The subroutine whose address a callback argument gives, checked against what the
// routine calls it with; a valid one is bound to the argument.
int32_t LibFunc::CheckCallback(Block* where, uint32_t atLine, ExprList* args) {
    const char* t = ShortName();
    const bool network = row->routineId == LibNetSetCallback;
    ExprTerm* term = AsTerm(Arg(args, network ? 1 : 0));
    // The signature helps to pick the procedure, and its letters run parallel to the parameter
    // tests below: one letter for the pin-change handler, and Byte, Integer, Byte array and
    // UnsignedInteger for the network callback.
    Symbol* found = term ? term->FindProcedureBySignature(network ? "bib(u" : "u") : nullptr;
    auto* routine = dynamic_cast<Procedure*>(found);
    if (!network) {
        Parameter* p = routine ? routine->FirstParam() : nullptr;
        // Requires exactly one parameter, passed ByVal as UnsignedInteger, on a subroutine rather
        // than a function. The ISR attribute is tested only afterwards and has its own message.
        if (!routine || routine->DataType() != DtypeSub || !p || p->Next() ||
            p->DeclaredPassing() != PassByVal || p->DataType() != DtypeUInt)
            return Fail(
                where, atLine,
                "the parameter to \"%s\" must be the address of a subroutine taking a ByVal "
                "UnsignedInteger parameter",
                t);
        if (!(routine->Flags() & ProcInterruptAttr))
            return Fail(where, atLine,
                        "the parameter to \"%s\" must be the address of a subroutine having the "
                        "ISR attribute",
                        t);
        return 0;
    }
    int32_t params = 0;
    for (Parameter* p = routine ? routine->FirstParam() : nullptr; p; p = p->Next()) params++;
    // The count must be exactly four before the loop below runs, because that loop uses the
    // parameter's position as an index into a table of four rows.
    if (!routine || routine->DataType() != DtypeSub || params != 4)
        return Fail(
            where, atLine,
            "the second parameter to \"%s\" must be the address of a subroutine taking a four "
            "parameters",
            t);
    struct Expected {
        int32_t type;
        int32_t passing;
        bool array;
        const char* text;
    };
    // One row for each callback parameter, in order. The text is used as a format, so each must
    // hold exactly one %s, for the routine's name. Since it is not a literal at the call, the
    // compiler cannot check it there.
    static const Expected expected[] = {
        {DtypeByte, PassByVal, false,
         "parameter 1 of the callback procedure for \"%s\" must be ByVal Byte"},
        {DtypeInt, PassByVal, false,
         "parameter 2 of the callback procedure for \"%s\" must be ByVal Integer"},
        {DtypeByte, PassByRef, true,
         "parameter 3 of the callback procedure for \"%s\" must be a ByRef Byte array"},
        {DtypeUInt, PassByVal, false,
         "parameter 4 of the callback procedure for \"%s\" must be ByVal UnsignedInteger"},
    };
    int32_t errors = 0;
    int32_t n = 0;
    for (Parameter* p = routine->FirstParam(); p; p = p->Next(), n++) {
        const Expected& e = expected[n];
        // Type, passing and array form must all match. Each parameter that differs gives its own
        // message, so a callback can collect up to four errors.
        if (p->DataType() != e.type || p->DeclaredPassing() != e.passing ||
            p->IsArrayParam() != e.array)
            errors += Fail(where, atLine, e.text, t);
    }
    return errors;
}

// ---- Argument hooks of the ordinary check ----

bool LibFunc::AcceptsArgType(Parameter* parameter, int32_t argType) const {
    if (!parameter || !TargetIsAvr()) return false;
    const int32_t n = parameter->Position();
    switch (row->routineId) {
    case LibSystemFree:
    case LibRAMpeek:
    case LibRAMpeekDword:
    case LibRAMpeekWord: return n == 1 && TypeHasAttr(argType, Attr16Bit);
    case LibGetEEPROM: return n == 1 && TypeHasAttr(argType, AttrIntegral);
    // The poke routines take their address as the second parameter, while the peek routines and
    // SystemFree above have it first. Positions count from 1.
    case LibRAMpoke:
    case LibRAMpokeDword:
    case LibRAMpokeWord: return n == 2 && TypeHasAttr(argType, Attr16Bit);
    default: return false;
    }
}

// True means the argument has been settled here, either accepted or already reported; false leaves
// it to the ordinary comparison with the parameter's type. The position n counts from 1.
bool LibFunc::CheckArgType(Parameter* parameter, Expression* argument, int32_t n, int32_t* errors) {
    const char* name = Name();
    const int32_t type = argument->DataType();
    const bool enumeration = type == DtypeEnum || type == DtypeEnumMbr || type == DtypeEnumType;
    // Reports and then answers true, so a conflict described here is not followed by a second
    // message about the same argument.
    auto conflict = [&](const char* format, auto... values) {
        *errors += ReportExprError(argument, MsgError, format, values...);
        return true;
    };
    switch (row->routineId) {
    case LibCBit:
    case LibCNibble:
        if (n != 1) return false;
        if (type == DtypeBool) return true;
        if (enumeration)
            return conflict("\"%s\", type conflict parameter 1, formal:numeric, actual:%s", name,
                            argument->TypeName(0));
        return false;
    case LibCByte:
    case LibCInt:
    case LibCLng:
    case LibCuInt:
    // Besides what the ordinary comparison allows, these conversions take a Boolean as their first
    // argument.
    case LibCuLng: return n == 1 && type == DtypeBool;
    case LibCType:
        // The value to convert may be an enumeration member or type; any other first argument goes
        // to the ordinary comparison.
        if (n == 1) return type == DtypeEnumMbr || type == DtypeEnumType;
        if (n != 2) return false;
        // The second argument names the target type. An enumeration or a term without a type is
        // accepted, and everything else is reported as a conflict.
        if (type == DtypeNull || enumeration) return true;
        return conflict("\"%s\", type conflict parameter 2, formal:%s, actual:%s", name,
                        ::DataTypeName(parameter->DataType()), argument->TypeName(0));
    case LibMemAddress:
    case LibMemAddressU:
    case LibVarPtr: return argument->QueryCapability(3, 0);
    case LibGetElapsedMicroTime:
    case LibGetMicroTime: {
        Variable* buffer = NamedVariable(argument);
        Device* device = GetDevice();
        // The size comes from the processor's own layout of the structure. Without a processor it
        // is 0, and a Byte array of any length passes.
        const uint32_t needed = device && device->processor
                                    ? device->processor->PeripheralStructSize("Microtime_t")
                                    : 0;
        // A Byte array is tried first and judged by its size. Only if the argument is not one is
        // its record type compared by name, ignoring case.
        const bool byteArray =
            buffer && buffer->DimensionCount() > 0 && buffer->DataType() == DtypeByte;
        if (byteArray && buffer->TotalSize() < needed)
            return conflict("\"%s\" parameter %u, array must be at least %u bytes", name, n,
                            needed);
        if (byteArray) return true;
        UserType* record = buffer ? buffer->GetUserType(true) : nullptr;
        if (record && record->Name() && CompareNoCase(record->Name(), "Microtime_t") == 0)
            return true;
        return conflict(
            "\"%s\", type conflict parameter %u, formal:Microtime_t or array of Byte, actual:%s%s",
            name, n, buffer && buffer->DimensionCount() ? "array of " : "", argument->TypeName(0));
    }
    case LibInputCapture:
    case LibOutputCapture:
    case LibInputCaptureEx:
    case LibOutputCaptureEx: {
        // The extended forms have the pin in front, which moves the buffer from position 1 to 2.
        const int32_t position =
            row->routineId == LibInputCapture || row->routineId == LibOutputCapture ? 1 : 2;
        if (n != position) return false;
        Variable* buffer = NamedVariable(argument);
        // For a named variable the type of its elements counts, otherwise the type of the
        // expression. A 16-bit type goes on to the ordinary comparison without a message.
        const int32_t element = buffer ? buffer->DataType() : type;
        if (TypeHasAttr(element, Attr16Bit) || element == DtypeNull) return false;
        *errors += ReportExprError(
            argument, MsgError,
            "\"%s\", type conflict parameter %u, formal:array of %s, actual:%s%s", name, n,
            argument->TypeName(0), buffer && buffer->DimensionCount() ? "array of " : "",
            ::DataTypeName(element));
        return false;
    }
    default: return false;
    }
}

// ---- Constant arguments, checked when the code is written ----

const char* LibFunc::PinText(uint32_t pin) {
    Device* device = GetDevice();
    // A port name is looked up only for a value with bit 0x80 set; a plain pin number is shown in
    // decimal and hexadecimal, so 5 reads "5 (&H05)".
    const char* name = (pin & 0x80) && device ? device->PortPinName(pin) : nullptr;
    if (name)
        std::snprintf(pinText, sizeof pinText, "%s", name);
    else
        std::snprintf(pinText, sizeof pinText, "%u (&H%02x)", pin, pin);
    // The text lives in a member that the next call overwrites, so one message can show only one
    // pin and the pointer must not be kept.
    return pinText;
}

// Walks the parameter signature and the arguments side by side, and stops at the end of whichever
// is shorter. The returned count covers arguments that had to be constant and were not; what
// CheckConstArg reports is not added to it.
int32_t LibFunc::CheckConstArgs(ExprList* args) {
    int32_t errors = 0;
    int32_t n = 0;
    for (const char* p = row->parameterSignature; p && *p && n < Count(args); p++) {
        // These characters qualify a parameter and stand for no argument of their own. In a
        // signature such as "pb(u" the letters p, b and u belong to arguments 1, 2 and 3.
        if (*p == '&' || *p == '(' || *p == '*') continue;
        // The index is raised right after the argument is read, so from here on n is the position
        // counted from 1 that the messages show.
        Expression* argument = Arg(args, n++);
        if (!argument) continue;
        if ((*p == 'q' || *p == 'j') && !argument->GetConstValue(DtypeAny)) {
            errors += ReportExprError(
                argument, MsgError,
                "parameter %u of %s, expression must have a known value at compile time", n,
                ShortName());
            continue;
        }
        CheckConstArg(*p, n, argument);
    }
    return errors;
}

void LibFunc::CheckConstArg(char letter, int32_t n, Expression* argument) {
    ExprTerm* value = argument->GetConstValue(DtypeAny);
    Device* device = GetDevice();
    // Values known only at run time, real constants and an unknown device are passed over without
    // a message.
    if (!value || !device || !IsIntegralValue(value->TermClass())) return;
    // The setting saved with the argument is used because this check runs while code is being
    // written, not while the source line is being read.
    const bool warn = (argument->SavedWarningFlags() & WarnDataRange) != 0;
    const uint32_t v = value->Word();
    const char* t = ShortName();
    OwnedStr deviceText(DeviceText(device));
    switch (letter) {
    case 'C':
    case 'c':
        if (!warn) return;
        // Ports 3 to 6 get a message about Option ComChannels when that is zero, since the setting
        // and not the device is then the cause. Other ports are checked against the device, with a
        // different kind of channel for C than for c.
        if (v >= 3 && v <= 6 && device->commChannels == 0)
            ReportExprError(
                argument, MsgWarning,
                "%u|parameter %u of %s, Comm port %u is not valid when Option ComChannels is zero",
                DataRangeNumber, n, t, v);
        else if (!device->CheckSerialChannel(v, letter == 'C' ? SerialSoftware : SerialAny))
            ReportExprError(
                argument, MsgWarning,
                "%u|parameter %u of %s, Comm port %u is not valid for target device \"%s\"",
                DataRangeNumber, n, t, v, device->name);
        return;
    case 'P':
    case 'p':
    case 'q': {
        // For P a value of 0 passes untested, while p and q check it like any other pin.
        if (letter == 'P' && v == 0) return;
        const bool adc = row->routineId == LibADCtoCom1 || row->routineId == LibGetADC;
        // The two ADC routines ask for capability 2 and all others for capability 1. An unsuitable
        // pin is an error for q, whatever the warning setting, and for the other letters a warning
        // that can be turned off.
        if (!device->PinHasCapability(v, adc ? 2 : 1)) {
            if (letter == 'q')
                ReportExprError(
                    argument, MsgError,
                    "parameter %u of %s, pin %s is not a valid %s pin for target device %s", n, t,
                    PinText(v), adc ? "ADC" : "I/O", deviceText.get());
            else if (warn)
                ReportExprError(
                    argument, MsgWarning,
                    "%u|parameter %u of %s, pin %s is not a valid %s pin for target device %s",
                    DataRangeNumber, n, t, PinText(v), adc ? "ADC" : "I/O", deviceText.get());
            return;
        }
        // Reached only when the pin itself is acceptable. A zero in the third argument of
        // ControlCom draws no warning about the clock.
        if (row->routineId == LibControlCom && n == 3 && v != 0 && !DeviceRtcEnabled(device) &&
            warn)
            ReportExprError(argument, MsgWarning,
                            "%u|\"%s\": transmit flow control requires the RTC being enabled",
                            DataRangeNumber, t);
        return;
    }
    case 'b':
        if (!warn) return;
        // The letter is shared by many Byte parameters, so the routine and the position are tested
        // to find the two that have a rule.
        if (row->routineId == LibOpenI2C && n == 1 && v == 0 && device->processor &&
            !device->processor->HasI2C0())
            ReportExprError(argument, MsgWarning,
                            "%u|\"%s\": the %s does not support I2C channel 0", DataRangeNumber, t,
                            device->name);
        if (row->routineId == LibWaitForInterrupt && n == 2) {
            const uint32_t number = v & 0xFF;
            // The full value is checked, while the messages show only its low byte. Result 1 means
            // the number is invalid in itself, and 2 that this device does not support it.
            const int32_t result = device->CheckInterruptNumber(v, 0, false);
            if (result == 1)
                ReportExprError(argument, MsgWarning,
                                "%u|invalid interrupt number (%u, &H%02x) for %s", DataRangeNumber,
                                number, number, t);
            else if (result == 2)
                ReportExprError(
                    argument, MsgWarning,
                    "%u|the specified interrupt number (%u, &H%02x) for %s is not supported for "
                    "target device \"%s\"",
                    DataRangeNumber, number, number, t, device->name);
        }
        return;
    case 't': {
        if (row->routineId != LibPutPin || !warn) return;
        const int32_t family = device->processor ? device->processor->family : FamilyNone;
        // Modes 0 to 5 pass on every device, 6 to 8 only on the ATxmega family, and 9 and 10 only
        // on Xtensa. Anything above 10 is invalid everywhere and gets a message that does not name
        // the device.
        if (v > 10)
            ReportExprError(argument, MsgWarning,
                            "%u|parameter %u of %s, pin mode value is invalid", DataRangeNumber, n,
                            t);
        else if ((v >= 6 && v <= 8 && family != FamilyATxmega) ||
                 (v >= 9 && family != FamilyXtensa))
            ReportExprError(
                argument, MsgWarning,
                "%u|parameter %u of %s, pin mode value is invalid for target device \"%s\"",
                DataRangeNumber, n, t, device->name);
        return;
    }
    default: return;
    }
}

// ---- Channel and pin arguments of the code generators ----

// The constant value of a channel or pin argument of a call inside a procedure whose
// data-range warnings are on; null for any other argument.
ExprTerm* LibFunc::CheckedConstArg(Expression* argument) const {
    ExprTerm* value = argument ? argument->GetConstValue(DtypeAny) : nullptr;
    // Returning null without a device is a promise the callers use: once they hold a value, they
    // read from GetDevice() without testing it.
    if (!value || !GetDevice() || !IsIntegralValue(value->TermClass())) return nullptr;
    if (!(argument->SavedWarningFlags() & WarnDataRange) || !argument->GetProcedure())
        return nullptr;
    return value;
}

void LibFunc::ReportInvalidChannel(int32_t n, Expression* argument, uint32_t channel) {
    // Call this only after CheckedConstArg has returned a value, because the device is used here
    // without a test.
    OwnedStr deviceText(DeviceText(GetDevice()));
    ReportExprError(argument, MsgWarning,
                    "%u|parameter %u of %s, channel %u is not valid for target device %s",
                    DataRangeNumber, n, ShortName(), channel, deviceText.get());
}

void LibFunc::CheckPwmChannelArg(int32_t n, Expression* argument, bool eightBit) {
    ExprTerm* value = CheckedConstArg(argument);
    // The processor is fetched only when there is a constant to check. A null processor ends the
    // check without a message, since there is nothing to compare the channel with.
    Processor* processor = value ? GetDevice()->processor.get() : nullptr;
    if (processor && !processor->IsValidPwmChannel(value->Word(), eightBit))
        ReportInvalidChannel(n, argument, value->Word());
}

void LibFunc::CheckDacChannelArg(int32_t n, Expression* argument) {
    ExprTerm* value = CheckedConstArg(argument);
    Processor* processor = value ? GetDevice()->processor.get() : nullptr;
    // The same steps as for PWM, but DAC channels have no separate eight-bit numbering to pass
    // along.
    if (processor && !processor->IsValidDacChannel(value->Word()))
        ReportInvalidChannel(n, argument, value->Word());
}

void LibFunc::CheckCapturePinArg(int32_t n, Expression* argument) {
    ExprTerm* value = CheckedConstArg(argument);
    Device* device = GetDevice();
    // The order of the two tests matters: a non-null value proves there is a device, so the
    // capability test may use it.
    if (!value || device->PinHasCapability(value->Word(), PinInputCapture)) return;
    OwnedStr deviceText(DeviceText(device));
    ReportExprError(argument, MsgWarning,
                    "%u|parameter %u of %s, pin %s is not valid for input capture on the %s",
                    DataRangeNumber, n, ShortName(), PinText(value->Word()), deviceText.get());
}
