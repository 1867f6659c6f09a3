// The Option directives of Vandrel and BasicX modules: each form's value rules, its
// effect on the module, the compiler or the target device, and its messages.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/util/dtype.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/front/parser.h"
#include "compiler/model/progvar.h"
#include "compiler/front/sourcereader.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "compiler/target/pinlayout.h"
#include "compiler/tree/term.h"

namespace {

// Option bits that hold for the whole compilation: Classes/Objects, Overload, Namespaces.
constexpr uint32_t CompilationWideBits = OptObjects | OptOverload | OptNamespaces;
// Used when the directive asks for the default instead of giving a number; it passes through the
// same range check as a given value.
constexpr int32_t DefaultStringSize = 20;
constexpr int32_t MaxStringSize = 255;
constexpr uint32_t MaxUserTasks = 2;
constexpr uint32_t MaxComChannels = 4;
// Applies to sizes from 1 upwards: SetQueueSize refuses 1 to 9 and lets 0 through.
constexpr uint32_t MinQueueSize = 10;
// Shares one integer with the pin number in the device's consolePin, so pin numbers must stay
// below this bit. Inverted pin 12 is stored as 0x800C.
constexpr uint32_t ConsolePinInverted = 0x8000;
// Lies outside the 0 to 31 that SetAtnChar accepts from a directive, so it cannot be confused with
// a character the user gave.
constexpr uint32_t AtnCharNone = 255;

// The register class of the ESP8266, whose ports have 16 pins.
constexpr int32_t WidePortClass = 5;

// SetPinState receives these as plain integers, so the numbers must agree with what its callers
// pass. A number not listed here ends in its message about an invalid pin state.
enum PinState : int32_t {
    StateOutputLow = 0,
    StateOutputHigh = 1,
    StateInputTriState = 2,
    StateInputPullUp = 3,
    StateInputPullDown = 6,
    StateInvert = 7,
    StateNotInverted = 8,
    StateOpenDrain = 9,
};

// Roles count from 1: 2 gives "RedLED". A role outside 1 to 4 falls back to "LED", which keeps the
// array access in range.
const char* LedWord(uint32_t role) {
    static const char* const words[] = {"LED", "RedLED", "GreenLED", "YellowLED"};
    return role >= 1 && role <= 4 ? words[role - 1] : "LED";
}

// Sets or clears bits of a mask.
void Put(uint32_t& mask, uint32_t bits, bool on) {
    // Bits outside the given ones keep their value, so one pin can be changed in a mask that holds
    // the whole port.
    if (on)
        mask |= bits;
    else
        mask &= ~bits;
}

// A pin's direction, level and pull resistors for an output or input state.
void SetDrive(PortConfig& record, uint32_t bit, bool output, bool high, bool pullUp,
              bool pullDown) {
    // Writes all four masks each time, so no trace of the pin's earlier drive is left, such as a
    // pull-up on a pin that becomes an output. Inversion and extraMask are not touched.
    Put(record.direction, bit, output);
    Put(record.outputLevel, bit, high);
    Put(record.pullUp, bit, pullUp);
    Put(record.pullDown, bit, pullDown);
}

}  // namespace

// ---- The first-module rule ----

bool ParserBase::IsFirstModule() const { return compiler && compiler->ModuleCount() == 1; }

// A true result also guarantees that there is a compiler, and many methods below use the pointer
// without a test on the strength of it. Keep this call ahead of any use of compiler in them. With
// report set, a failure has already been reported, so the caller just returns.
bool ParserBase::CheckFirstModule(bool report) {
    if (IsFirstModule()) return true;
    if (report)
        Error(MsgError, "this Option directive may only appear in the first module compiled");
    return false;
}

// ---- Flags of the module and the compilation ----

void ParserBase::SetOptionFlags(uint32_t mask, int32_t value) {
    if (module) module->SetOptimizeBits(mask, value);
}

// A later module may only restate what the first module settled.
void Parser::SetOptionFlags(uint32_t mask, int32_t value) {
    // The mask may mix bits of the module with bits of the whole compilation; only the latter fall
    // under the first-module rule.
    const uint32_t wide = mask & CompilationWideBits;
    if (wide) {
        const uint32_t current = GetOptions() & wide;
        const bool unchanged = (value == 0 && current == wide) || (value == 1 && current == 0);
        if (!IsFirstModule() && !unchanged) {
            Error(MsgError,
                  "this Option directive must appear for the first time in the first module "
                  "compiled");
            return;
        }
        // The compilation-wide bits go to the compiler and, through the base method below, to the
        // module as well; the other bits reach only the module.
        if (compiler) compiler->SetOptionFlags(wide, value);
    }
    ParserBase::SetOptionFlags(mask, value);
}

void ParserBase::SetNameStyle(int32_t style) {
    if (compiler) compiler->SetNameStyle(style);
}

int32_t ParserBase::GetNameStyle() const { return compiler ? compiler->GetNameStyle() : 0; }

void ParserBase::SetSignOn(int32_t value) {
    if (CheckFirstModule(true)) compiler->SetOptionFlags(OptSignOn, value);
}

// ---- Module settings ----

void ParserBase::SetArrayBase(int32_t value) {
    // Refused before anything is stored, so after the message the module keeps its earlier base
    // and no listing event is issued.
    if (value != 0 && value != 1) {
        Error(MsgError, "the array base must be either 0 or 1");
        return;
    }
    if (module) module->SetArrayBase(static_cast<int16_t>(value));
    TraceEvent(EventOption, nullptr, 0);
}

void ParserBase::SetStringSize(int32_t value, bool isDefault) {
    // The default replaces whatever value came along, before the range check, so callers asking
    // for the default may pass any number.
    if (isDefault) value = DefaultStringSize;
    if (value < 1 || value > MaxStringSize) {
        Error(MsgError, "the StringSize value must be in the range 1 to %u",
              static_cast<unsigned>(MaxStringSize));
        return;
    }
    if (module) module->SetStringSize(value);
}

void ParserBase::SetTaskStackMargin(int32_t value) {
    if (CheckFirstModule(true) && module) module->SetTaskStackMargin(value);
}

// ---- Target, code type and limits ----

// Pin configurations and peripheral structures belong to the device they were made for.
void ParserBase::SetTargetDevice(uint32_t deviceId) {
    // A zero id is reported as an internal error, not as a user's mistake: it means that the
    // caller had no device to name.
    if (!deviceId) {
        Error(MsgInternal, "unexpected target designator");
        return;
    }
    if (!CheckFirstModule(true)) return;
    const Device* device = compiler->GetDevice();
    // Naming the current device again does nothing, and it is accepted even after pin options or
    // an Option Include. The order rules below concern only a real change of device.
    if (device && device->deviceId == deviceId) return;
    // Tested before the switch, so an unsupported id leaves the current device in place.
    if (!HasProcessorModel(deviceId)) {
        Error(MsgError, "unsupported target device");
        return;
    }
    if (pinConfigGiven)
        Error(MsgError, "this Option directive must occur before pin configuration options");
    else if (optionIncludeGiven)
        Error(MsgError, "this Option directive must occur before any 'Option Include' directives");
    else
        compiler->SetTargetDevice(deviceId, module, reader);
}

void ParserBase::SetCodeLimit(uint32_t value, char* units) {
    OwnedStr word(units);
    // Without a units word the number stands as given; K multiplies by 1024 and M by 1048576, so
    // 16 K becomes 16384. Case does not matter.
    if (word) {
        if (CompareNoCase(word.get(), "K") == 0)
            value *= 1024;
        else if (CompareNoCase(word.get(), "M") == 0)
            value *= 1048576;
        else
            Error(MsgError, "unrecognized units indicator - \"%s\"", word.get());
    }
    if (CheckFirstModule(true)) compiler->SetCodeLimit(value);
}

void ParserBase::SetCodeType(int32_t type) {
    if (CheckFirstModule(true)) compiler->SetCodeType(type);
}

void ParserBase::SetPortPinEncoding(bool on) {
    if (CheckFirstModule(true)) compiler->SetPortPinEncoding(on);
}

// Option OrigStrTblFmt: String tables in program memory get four-byte entries.
void ParserBase::SetOrigStringTableFormat() { ProgVar::SetStringTableMode(0); }

// ---- Messages about the device ----

const char* ParserBase::DeviceName() const {
    // Gives an empty string rather than null when there is no device, so the result can go
    // straight to a %s in a message.
    const Device* device = compiler ? compiler->GetDevice() : nullptr;
    return device ? device->name : "";
}

// The device name in quotes, followed for some devices by the package in parentheses. The package
// is added only for an AVR processor whose device is not a TQ one; otherwise the name stands
// alone.
std::string ParserBase::DeviceText() const {
    const Device* device = compiler ? compiler->GetDevice() : nullptr;
    std::string text = std::string("\"") + DeviceName() + "\"";
    if (device && !device->isTQDevice && device->processor && device->processor->IsAVR())
        text += std::string(" (") + device->processor->PackageName(false) + ")";
    return text;
}

// ---- Pins and ports ----

void ParserBase::ConfigurePort(int32_t target, uint32_t number, const char* text, bool release) {
    // With release set the method takes over the text and frees it on every return; otherwise the
    // text stays the caller's. The cast is needed only for the case where it is owned.
    OwnedStr owned(release ? const_cast<char*>(text) : nullptr);
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    Processor* processor = device ? device->processor.get() : nullptr;
    if (!processor) return;
    const std::string deviceText = DeviceText();
    // A later module gets the message but the string is still checked, so its other mistakes show
    // in the same run. The flag then keeps the record from being read or stored.
    const bool first = CheckFirstModule(true);
    const bool wide = processor->PortValueType() == WidePortClass;
    uint32_t width = wide ? 16 : 8;
    // The string runs from the highest pin to the lowest, so the first character belongs to bit 7,
    // or to bit 15 on a wide port. In an 8-bit string the third character has mask 0x20, which is
    // bit 5.
    uint32_t bit = wide ? 0x8000 : 0x80;
    uint32_t usable = 0;
    int32_t port = static_cast<int32_t>(number);
    if (target == PinTargetPort) {
        if (!device->IsValidPort(port)) {
            Error(MsgError, "%s%c is not valid for target device %s", "Port", PortLetter(number),
                  deviceText.c_str());
            return;
        }
        usable = device->PortPinMask(port);
    } else {
        // Both lookups return the mask of the one pin and put its port into port; a mask of 0
        // means that the device has no such pin or LED.
        bit = target == PinTargetPin ? device->PinInfo(number, port)
                                     : device->LedPinInfo(number, port);
        if (!bit) {
            if (target == PinTargetPin)
                Error(MsgError, "pin %u is not valid for target device %s", number,
                      deviceText.c_str());
            else
                Error(MsgError, "%s is invalid for target device %s", LedWord(number),
                      deviceText.c_str());
            return;
        }
        // A single pin or LED takes exactly one character, applied to the mask found above.
        width = 1;
    }
    PortConfig record;
    // Starts from the port's present settings, so pins not named, and properties a character does
    // not mention, keep what earlier directives gave them.
    if (first) compiler->GetPortConfig(static_cast<uint32_t>(port), record);
    const char* designators = text ? text : "";
    uint32_t count = 0;
    bool valid = true;
    for (const char* p = designators; *p && valid; p++, count++, bit >>= 1) {
        // One character too many makes the string invalid before a shifted-out mask can be used.
        if (count >= width) {
            valid = false;
            break;
        }
        // The cast keeps a character above 127 from reaching toupper as a negative number, for
        // which its behaviour is undefined. Lower-case designators are accepted.
        const int c = std::toupper(static_cast<unsigned char>(*p));
        switch (c) {
        case '0': SetDrive(record, bit, true, false, false, false); break;
        case '1': SetDrive(record, bit, true, true, false, false); break;
        case 'P':
        case 'U': SetDrive(record, bit, false, false, true, false); break;
        case 'D':
            // When the port has no pull-down, the message is given, this pin's drive stays as it
            // was and the scan goes on to the next character.
            if (processor->SupportsPullDown(static_cast<uint32_t>(port)))
                SetDrive(record, bit, false, false, false, true);
            else
                Error(MsgError, "input with pulldown is not supported on the %s",
                      deviceText.c_str());
            break;
        case 'T': SetDrive(record, bit, false, false, false, false); break;
        case 'I':
        case 'N':
            if (processor->SupportsPinInversion(static_cast<uint32_t>(port)))
                Put(record.inversion, bit, c == 'I');
            else
                Error(MsgError, "I/O pin inversion is not supported on the %s", deviceText.c_str());
            break;
        // X changes nothing; in a port string it is the placeholder for a pin that the device
        // lacks.
        case 'X': break;
        // The continue skips the check for existing pins, and the loop then ends because valid is
        // false.
        default: valid = false; continue;
        }
        // For whole ports only, where usable was filled in. The warning comes in both mismatches:
        // X on a pin that exists, and any other designator on a pin that does not. With 8 pins,
        // count 2 is reported as bit 5.
        const bool exists = (usable & bit) != 0;
        if (target == PinTargetPort && exists == (c == 'X'))
            Error(MsgWarning, "invalid pin configuration designator for bit %u", width - 1 - count);
    }
    // Covers both an unknown character and a string of the wrong length; a string that is too
    // short shows only here, by its count. The record is then dropped as a whole, and none of its
    // pins is changed.
    if (!valid || count != width) {
        Error(MsgError, "invalid configuration string - \"%s\"", designators);
        return;
    }
    if (first) compiler->SetPortConfig(static_cast<uint32_t>(port), record);
    TraceEvent(EventOption, nullptr, 0);
}

// Turns a pin number or a port designator into a checked pin number. It returns 0 after its own
// message, so callers just stop on 0; without a device it returns 0 silently.
uint32_t ParserBase::ResolvePin(uint32_t pin, bool designator) {
    const Device* device = compiler ? compiler->GetDevice() : nullptr;
    if (!device) return 0;
    int32_t port = 0;
    if (!designator) {
        if (device->PinInfo(pin, port)) return pin;
        Error(MsgError, "pin %u is invalid for target device %s", pin, DeviceText().c_str());
        return 0;
    }
    // The designator holds the port letter above the low byte and the bit number in it: 0x4305
    // becomes "C.5". At most one letter, a dot and three digits are written, which fits the
    // buffer.
    char name[16];
    std::snprintf(name, sizeof name, "%c.%u", std::toupper(static_cast<int>(pin >> 8)), pin & 0xFF);
    const uint32_t number = device->PinByName(name, false);
    if (!number) {
        Error(MsgError, "invalid port pin designator \"%s\"", name);
        return 0;
    }
    // The name was known, so a failure at this point is reported as an internal error and not as
    // the user's.
    if (!device->PinInfo(number, port)) {
        Error(MsgInternal, "unable to resolve \"%s\" to a port and pin number", name);
        return 0;
    }
    return number;
}

void ParserBase::SetPinState(uint32_t pin, int32_t state, bool designator) {
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    Processor* processor = device ? device->processor.get() : nullptr;
    // Comes before the pin is resolved, so a directive in a later module gives only the message
    // about the first module.
    if (!processor || !CheckFirstModule(true)) return;
    const uint32_t number = ResolvePin(pin, designator);
    if (!number) return;
    // Messages show the pin in the form the user wrote, "C.5" or a plain number, and not the
    // number it resolved to.
    char pinText[16];
    if (designator)
        std::snprintf(pinText, sizeof pinText, "%c.%u", std::toupper(static_cast<int>(pin >> 8)),
                      pin & 0xFF);
    else
        std::snprintf(pinText, sizeof pinText, "%u", pin);
    int32_t port = 0;
    const uint32_t bit = device->PinInfo(number, port);
    const uint32_t portNumber = static_cast<uint32_t>(port);
    PortConfig record;
    // The record covers the whole port, so it is read, changed in one pin's bit and written back;
    // starting from an empty record would reset the other pins. Cases that return early leave the
    // stored configuration as it was.
    compiler->GetPortConfig(portNumber, record);
    const std::string deviceText = DeviceText();
    switch (state) {
    case StateOutputLow: SetDrive(record, bit, true, false, false, false); break;
    case StateOutputHigh: SetDrive(record, bit, true, true, false, false); break;
    case StateInputTriState: SetDrive(record, bit, false, false, false, false); break;
    case StateInputPullUp: SetDrive(record, bit, false, false, true, false); break;
    case StateInputPullDown:
        if (!processor->SupportsPullDown(portNumber)) {
            Error(MsgError, "the %s does not support input with pulldown on pin %s",
                  deviceText.c_str(), pinText);
            return;
        }
        SetDrive(record, bit, false, false, false, true);
        break;
    case StateInvert:
    case StateNotInverted:
        if (!processor->SupportsPinInversion(portNumber)) {
            Error(MsgError, "the %s does not support I/O pin inversion on pin %s",
                  deviceText.c_str(), pinText);
            return;
        }
        // Inversion is separate from the drive, so a pin can be given an input or output state and
        // an inversion by two states in a row.
        Put(record.inversion, bit, state == StateInvert);
        break;
    case StateOpenDrain:
        if (!processor->SupportsOpenDrain(portNumber)) {
            Error(MsgError, "the %s does not support open drain output on pin %s",
                  deviceText.c_str(), pinText);
            return;
        }
        // Adds open drain to what the pin already has: direction, level and pulls stay as earlier
        // states left them.
        record.extraMask |= bit;
        break;
    default:
        Error(MsgError, "invalid pin state specified (%u) for pin %s", static_cast<unsigned>(state),
              pinText);
        return;
    }
    compiler->SetPortConfig(portNumber, record);
    // From here on SetTargetDevice refuses to change to another device.
    pinConfigGiven = true;
    TraceEvent(EventOption, nullptr, 0);
}

void ParserBase::SetPinStates(uint32_t pin, ValList* states, bool designator) {
    // The list is freed here. Its states are applied in order, each on top of the stored result of
    // the one before, so of two drive states for the pin the last one wins. A refused state does
    // not stop the rest.
    std::unique_ptr<ValList> owned(states);
    if (!states) return;
    for (int i = 0; i < states->Count(); i++) SetPinState(pin, states->GetAt(i), designator);
}

// ---- Tasks, start-up routines and run-time features ----

void ParserBase::SetRtc(bool on) {
    // Not bound to the first module: whichever module speaks last decides.
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    if (device) device->SetRtcEnabled(on);
}

void ParserBase::SetUserInit(char* name, bool post) {
    OwnedStr owned(name);
    if (!compiler) return;
    if (compiler->UserInit(post))
        Error(MsgError, "a user %s routine has already been specified",
              post ? "post-init" : "init");
    compiler->SetUserInit(name, post);
}

void ParserBase::AddUserTask(char* name) {
    OwnedStr owned(name);
    if (!compiler || !name || !*name) return;
    // The order of the tests matters for the message: a name already in a full list is reported as
    // a duplicate, not as one task too many. A third different name exceeds the maximum of 2.
    StringList& tasks = compiler->UserTasks();
    if (tasks.Find(name) >= 0)
        Error(MsgError, "the user task \"%s\" has already been specified", name);
    else if (static_cast<uint32_t>(tasks.Count()) >= MaxUserTasks)
        Error(MsgError, "the maximum number of user tasks that can be specified is %u",
              MaxUserTasks);
    else
        tasks.Add(owned.release(), false);
}

void ParserBase::SetMultiTask(bool on) {
    if (compiler) compiler->SetMultiTask(on);
}

void ParserBase::SetUartDelay(uint32_t value) {
    if (CheckFirstModule(true) && compiler->GetDevice()) compiler->GetDevice()->uartDelay = value;
}

void ParserBase::SetDefaultIsr(bool on) {
    if (CheckFirstModule(true)) compiler->SetDefaultIsr(on);
}

// ---- Constant values ----

// 1 with the value; 0 when the expression is not a constant integral value; -1 when
// its type check already reported why.
int32_t ParserBase::ConstIntegral(Expression* value, uint32_t& result) {
    // Takes over the expression, so a caller must not delete it or use it after the call, whatever
    // the result.
    std::unique_ptr<Expression> owned(value);
    // Cleared first, so the result is 0 unless the status is 1.
    result = 0;
    if (!value) return 0;
    // Types are inferred and checked before the value is asked for. A failure here has already
    // given its message, and the separate status -1 keeps callers from adding a second one.
    if (value->InferType(0) != 0 || value->Check(0, 0) != 0) return -1;
    std::unique_ptr<ExprTerm> constant(value->GetConstValue(DtypeAny, 1));
    if (!constant || !TypeHasAttr(constant->DataType(), AttrIntegral | AttrUndefined)) return 0;
    result = constant->Word();
    return 1;
}

// The first-module rule and the value of an Option that takes a constant expression:
// true with the value; false after a message (nonConstant when the value is not one).
bool ParserBase::OptionValue(Expression* value, const char* nonConstant, uint32_t& result) {
    // The expression is consumed on both paths: deleted here, or handed to ConstIntegral, which
    // frees it. A true result also means that the compiler exists, since the rule was checked.
    if (!CheckFirstModule(true)) {
        delete value;
        return false;
    }
    const int32_t status = ConstIntegral(value, result);
    // Only status 0 needs the caller's text; it is passed through %s so that a percent sign in it
    // cannot act as a format.
    if (status == 0) Error(MsgError, "%s", nonConstant);
    return status > 0;
}

// ---- Memory sizes ----

void ParserBase::SetPersistentSize(Expression* value) {
    // Tested here and not through OptionValue, because the AVR test below needs the compiler
    // before the value is evaluated. Until ConstIntegral takes the expression, each early return
    // has to delete it.
    if (!CheckFirstModule(true)) {
        delete value;
        return;
    }
    // Only a warning: the directive is ignored and its value not even checked, so a module shared
    // between targets still compiles.
    if (compiler->TargetIsAVR()) {
        delete value;
        Error(MsgWarning, "this Option directive has no effect for the target device %s",
              DeviceName());
        return;
    }
    uint32_t size = 0;
    const int32_t status = ConstIntegral(value, size);
    if (status < 0) return;
    Processor* processor = compiler->GetDevice() ? compiler->GetDevice()->processor.get() : nullptr;
    // Zero is refused like a value that is not constant. A negative maxPersistentSize means that
    // no maximum is enforced, and a size equal to the maximum is accepted.
    if (status == 0 || size == 0)
        Error(MsgError,
              "the value for PersistentSize must be a constant, non-zero integral expression");
    else if (processor && processor->maxPersistentSize >= 0 &&
             size > static_cast<uint32_t>(processor->maxPersistentSize))
        Error(MsgError, "the maximum PersistentSize for the target device %s is %u", DeviceName(),
              static_cast<unsigned>(processor->maxPersistentSize));
    else if (processor)
        processor->eepromSize = size;
}

// RAM sizes and limits cannot pass the end of the address space.
bool ParserBase::FitsInRam(const char* setting, uint32_t value) {
    // Uses the compiler without a test, so it may be called only once the first-module rule has
    // passed, as OptionValue ensures. The maximum itself still fits.
    if (value <= compiler->MaxRamSize()) return true;
    Error(MsgError, "the maximum %s for the target device %s is %u", setting, DeviceName(),
          compiler->MaxRamSize());
    return false;
}

void ParserBase::SetRamSize(Expression* value) {
    // Checked ahead of OptionValue, which checks it again, because the test for external RAM
    // already needs the compiler. The second check cannot fail, so there is no doubled message.
    if (!CheckFirstModule(true)) {
        delete value;
        return;
    }
    // A warning, as for SetPersistentSize on an AVR; the expression is dropped without being
    // evaluated.
    if (!compiler->ExtRamAble()) {
        delete value;
        Error(MsgWarning, "this Option directive has no effect for the target device %s",
              DeviceName());
        return;
    }
    uint32_t size = 0;
    if (!OptionValue(value, "the value for RamSize must be a constant integral expression", size))
        return;
    if (FitsInRam("RamSize", size)) compiler->SetRamSize(size);
}

void ParserBase::SetRamStart(uint32_t value) {
    if (CheckFirstModule(true)) compiler->SetRamStart(value);
}

void ParserBase::SetHeapSize(Expression* value, bool reserve) {
    // Kept in a variable because OptionValue gets only a pointer into it. With reserve set the
    // text speaks of MinimumHeapSize.
    const std::string nonConstant = std::string("the value for ") + (reserve ? "Minimum" : "") +
                                    "HeapSize must be a constant integral expression";
    uint32_t size = 0;
    if (!OptionValue(value, nonConstant.c_str(), size)) return;
    // The limit is fixed and does not come from the device's RAM: 65535 is the largest size
    // accepted and 65536 the first refused.
    if (size >= 0x10000)
        Error(MsgError, "the maximum HeapSize for the target device %s is %u", DeviceName(),
              65535u);
    else if (reserve)
        compiler->SetHeapReserve(size);
    else
        compiler->SetHeapSize(size);
}

void ParserBase::SetHeapLimit(Expression* value) {
    uint32_t limit = 0;
    if (!OptionValue(value, "the value for HeapLimit must be a constant integral expression",
                     limit))
        return;
    // The range is tested on the unsigned value, before it is converted to the signed type of the
    // setter.
    if (FitsInRam("HeapLimit", limit)) compiler->SetHeapLimit(static_cast<int32_t>(limit));
}

void ParserBase::SetHeapLimitValue(int32_t value) {
    // For a limit that is already a number; unlike SetHeapLimit it makes no comparison with the
    // device's RAM.
    if (CheckFirstModule(true)) compiler->SetHeapLimit(value);
}

void ParserBase::SetMainTaskStackSize(Expression* value) {
    uint32_t size = 0;
    if (!OptionValue(
            value, "the value for MainTaskStackSize must be a constant integral expression", size))
        return;
    if (FitsInRam("MainTaskStackSize", size)) compiler->SetMainTaskStackSize(size);
}

// ---- Persistent memory ----

void ParserBase::SetUserPersistentInit(Expression* value) {
    // No expression is a valid form of the directive and not a mistake: it passes false as the
    // second argument, where a fill value passes true.
    if (!value) {
        if (CheckFirstModule(true)) compiler->SetUserPersistentInit(0, false);
        return;
    }
    if (!CheckFirstModule(true)) {
        delete value;
        return;
    }
    // A value of 0 to 255 is accepted, so that it fits one byte: 255 is stored and 256 gives the
    // range message.
    uint32_t fill = 0;
    const int32_t status = ConstIntegral(value, fill);
    if (status < 0) return;
    if (status == 0) {
        Error(MsgError,
              "the value for initializing the User Persistent memory must be a constant integral "
              "expression");
        compiler->SetUserPersistentInit(0, true);
    } else if (fill > 255) {
        Error(MsgError,
              "the value for initializing the User Persistent memory must be in the range 0-255");
    } else {
        compiler->SetUserPersistentInit(fill, true);
    }
}

void ParserBase::SetSystemPersistentEmit(bool on) {
    if (CheckFirstModule(true)) compiler->SetSystemPersistentEmit(on);
}

// ---- Serial channels and the console ----

void ParserBase::SetQueueSize(Expression* value, bool transmit) {
    if (!IsCCodeType(CodeType()))
        Error(MsgError, "the Com1 queue sizes may only be specified for native mode targets");
    uint32_t size = 0;
    if (!OptionValue(value, "the value for the queue size must be a constant integral expression",
                     size))
        return;
    // A size of 0 passes this test, 1 to 9 are refused and 10 is the smallest queue otherwise.
    if (size >= 1 && size < MinQueueSize) {
        Error(MsgError, "the value for the queue size must be at least %u", MinQueueSize);
        return;
    }
    Device* device = compiler->GetDevice();
    if (!device) return;
    (transmit ? device->txQueueSize : device->rxQueueSize) = size;
    (transmit ? device->txQueueSizeSet : device->rxQueueSizeSet) = true;
}

void ParserBase::SetConsoleSpeed(Expression* value) {
    // Used when the directive gives no speed. OptionValue makes the first-module check only when
    // there is an expression, so the other branch has to make it itself.
    uint32_t speed = DefaultConsoleSpeed;
    if (value) {
        if (!OptionValue(value,
                         "the value for the default Com1 speed must be a constant integral "
                         "expression",
                         speed))
            return;
    } else if (!CheckFirstModule(true)) {
        return;
    }
    Device* device = compiler->GetDevice();
    if (!device) return;
    const int32_t baud = static_cast<int32_t>(speed);
    // With a console pin set, no serial channel is needed and the tests for Com1 are passed over.
    // The result thus depends on order: an Option Console naming a pin has to come before the
    // speed on a device without serial channels.
    if (device->consolePin) {
        device->SetConsoleSpeed(baud);
    } else if (!device->processor || !device->processor->HasSerialChannels()) {
        Error(MsgError, "the \"%s\" does not support Com1 and no console pin is specified",
              DeviceName());
    } else if (!device->SetConsoleSpeed(baud)) {
        Error(MsgError, "invalid Com1 speed value for a target processor \"%s\"", DeviceName());
    }
}

// Console, read strobe and pin redirections need a native device.
static bool IsVmDevice(const Device* device) { return !device || !device->native; }

// Sends the console to a serial channel, which only native devices allow. The device is known to
// exist after the VM test, because a missing one counts as a VM device.
void ParserBase::SetConsoleChannel(int32_t channel, bool isDefault) {
    if (!CheckFirstModule(true)) return;
    Device* device = compiler->GetDevice();
    if (IsVmDevice(device)) {
        Error(MsgError, "the console channel cannot be redirected for VM devices like the \"%s\"",
              DeviceName());
        return;
    }
    // Set before the support check, so the default is verified like a named channel; the message
    // then adds that it was the default.
    if (isDefault) channel = 1;
    // Channel 0 is let through without asking the device, since it names no Com channel.
    if (channel != 0 && !device->CheckSerialChannel(static_cast<uint32_t>(channel), SerialAny)) {
        Error(MsgError, "the \"%s\" does not support Com%u%s", DeviceName(),
              static_cast<unsigned>(channel), isDefault ? " (the default)" : "");
        return;
    }
    // The console has one destination: choosing a channel clears the pin, and SetConsolePin clears
    // the channel.
    device->consoleChannel = static_cast<uint32_t>(channel);
    device->consolePin = 0;
}

void ParserBase::SetConsolePin(uint32_t pin, bool designator, bool inverted) {
    if (!CheckFirstModule(true)) return;
    Device* device = compiler->GetDevice();
    if (IsVmDevice(device)) {
        Error(MsgError,
              "the console channel cannot be redirected to a pin for VM devices like the \"%s\"",
              DeviceName());
        return;
    }
    // A pin that cannot be resolved has been reported already, and the console stays where it was.
    const uint32_t number = ResolvePin(pin, designator);
    if (!number) return;
    device->consolePin = static_cast<int32_t>(number | (inverted ? ConsolePinInverted : 0));
    device->consoleChannel = 0;
}

void ParserBase::SetDebugChannel(int32_t channel) {
    // Stored counting from zero, so Com1 becomes 0.
    if (CheckFirstModule(true) && compiler->GetDevice())
        compiler->GetDevice()->debugChannel = channel - 1;
}

void ParserBase::SetSerialReadStrobe(uint32_t pin, bool designator) {
    if (!CheckFirstModule(true)) return;
    Device* device = compiler->GetDevice();
    if (IsVmDevice(device)) {
        Error(MsgError, "the serial read function is only available for native mode devices");
        return;
    }
    // A native device is not enough; the processor must have this capability as well. The test on
    // processor comes first because the capability is asked of it.
    if (!device->processor || !device->processor->AvrCapability2()) {
        Error(MsgError, "the serial read strobe is not supported on the \"%s\"", DeviceName());
        return;
    }
    // The earlier strobe pin is kept when the new one cannot be resolved.
    if (const uint32_t number = ResolvePin(pin, designator)) device->serialReadStrobe = number;
}

void ParserBase::SetComChannels(Expression* value) {
    uint32_t count = 0;
    if (!OptionValue(value, "the number of Comm channels must be a constant integral expression",
                     count))
        return;
    // Zero is allowed and 4 is the largest count; the value is unsigned, so no lower bound is
    // tested.
    if (count > MaxComChannels)
        Error(MsgError, "the number of Comm channels must be in the range 0-%u", MaxComChannels);
    else if (compiler->GetDevice())
        compiler->GetDevice()->commChannels = count;
}

void ParserBase::SetAtnChar(Expression* value) {
    // Without an expression the directive stores this value, which is not a control character.
    // With one, only 0 to 31 is accepted, so 32 is refused and the earlier setting stays.
    uint32_t code = AtnCharNone;
    if (value) {
        if (!OptionValue(value,
                         "the value for the ATN character must be a constant integral expression",
                         code))
            return;
        if (code > 31) {
            Error(MsgError, "the value for the ATN character must be 0 to 31 (&H00-&H1f)");
            return;
        }
    } else if (!CheckFirstModule(true)) {
        return;
    }
    compiler->SetAtnChar(code);
}

// ---- Processor features ----

void ParserBase::SetOCModulateEnable(uint32_t value) {
    if (!CheckFirstModule(true)) return;
    Device* device = compiler->GetDevice();
    if (!device || !device->processor || !device->processor->SupportsOcModulate()) {
        Error(MsgError, "OCModulateEnable is not supported for the target processor \"%s\"",
              DeviceName());
        return;
    }
    device->ocModulate = value;
    // Records that a value was given, so that a given 0 can be told from no directive at all.
    device->ocModulateSet = true;
}

void ParserBase::SetX10Interrupt(uint32_t interrupt) {
    if (!CheckFirstModule(true)) return;
    Device* device = compiler->GetDevice();
    if (!device || !device->IsValidX10Interrupt(interrupt)) {
        Error(MsgError, "INT%u is not a valid X-10 interrupt for the target processor \"%s\"",
              interrupt, DeviceName());
        return;
    }
    Processor* processor = device->processor.get();
    // The index is stored only when it lies inside the processor's list of x10IntCount interrupts,
    // which keeps it usable as an index there.
    if (interrupt < processor->x10IntCount) processor->x10IntIndex = interrupt;
}

// Frees name but not value, because its two callers pass text that they own themselves. An error
// in the parameter comes back as text, and no text means that it was accepted.
void ParserBase::SetDeviceParameter(char* name, const char* value) {
    OwnedStr owned(name);
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    if (!CheckFirstModule(true) || !device) return;
    OwnedStr messages(ParseDeviceParameter(device, name, value));
    if (!messages) return;
    // One error per line of the parameter parser's answer.
    for (char* line = messages.get(); line && *line;) {
        // Cuts the text in place at each newline: "a\nb" is reported as "a" and then "b". Empty
        // lines give no message, and a last line without a newline ends the loop.
        char* end = std::strchr(line, '\n');
        if (end) *end = 0;
        if (*line) Error(MsgError, "%s", line);
        line = end ? end + 1 : nullptr;
    }
}

void ParserBase::SetDeviceParameterText(char* name, char* value) {
    // Keeps the value alive until the call below has returned and then frees it; the name is freed
    // by the callee.
    OwnedStr owned(value);
    SetDeviceParameter(name, value ? value : "");
}

void ParserBase::SetDeviceParameterNumber(char* name, uint32_t value) {
    // The largest 32-bit number has 10 digits, so it fits together with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    SetDeviceParameter(name, text);
}

void ParserBase::SetExtRamConfigOnOff(bool on) {
    const Device* device = compiler ? compiler->GetDevice() : nullptr;
    // On means the processor's own default configuration, off means 0. Both go through
    // SetExtRamConfigValue, so its tests for the first module and for external RAM apply here too.
    const uint32_t standard = device && device->processor ? device->processor->extRamDefault : 0;
    SetExtRamConfigValue(on ? standard : 0);
}

void ParserBase::SetExtRamConfig(Expression* value) {
    uint32_t config = 0;
    const int32_t status = ConstIntegral(value, config);
    // Status -1 has given its message during the type check, so nothing is added for it, and only
    // a status above 0 goes on to the setter.
    if (status == 0)
        Error(MsgError,
              "the value for ExtRam configuration must be a constant integral expression");
    if (status > 0) SetExtRamConfigValue(config);
}

void ParserBase::SetExtRamConfigValue(uint32_t value) {
    if (!CheckFirstModule(true)) return;
    // Asked only after the first-module rule, which guarantees the compiler. Here a device without
    // external RAM is an error, while SetRamSize only warns.
    if (!compiler->ExtRamAble()) {
        Error(MsgError, "the target device \"%s\" does not support external RAM configuration",
              DeviceName());
        return;
    }
    compiler->SetExtRamConfig(value);
}

// ---- Native builds ----

void ParserBase::AddLibrary(char* name) {
    OwnedStr owned(name);
    if (!IsCCodeType(CodeType())) {
        Error(MsgError,
              "the Option Library directive may only be specified for native mode targets");
        return;
    }
    // Both are needed below: the module's path takes part in resolving the library's name, and the
    // compiler receives the result.
    if (!compiler || !module || !name || !*name) return;
    OwnedStr path(ResolveModulePath(name, module->GetFilePath(), false));
    if (path) compiler->AddExtFile(path.get(), nullptr);
}

void ParserBase::SetArduino(char* directory) {
    OwnedStr owned(directory);
    if (!IsCCodeType(CodeType())) {
        Error(MsgError, "this Option directive may only be specified for native mode targets");
        return;
    }
    // Calls IsFirstModule directly to give a message of its own. Passing it also guarantees the
    // compiler used below.
    if (!IsFirstModule()) {
        Error(MsgError, "this Option directive must appear only in the first module compiled");
        return;
    }
    // An "Arduino" entry among the link symbols is taken as the sign that the directive was given
    // before.
    if (compiler->LinkSymbols().Find("Arduino") >= 0) {
        Error(MsgError, "this Option directive was already specified");
        return;
    }
    compiler->SetArduinoMode(module, directory);
}

// ---- Pragmas ----

// Without a name the pragma speaks of the procedure it stands in, and the parser is not
// inside one while it reads module-level lines.
// Without a name the pragma speaks of the procedure it stands in.
void ParserBase::SetStackUse(char* name, uint32_t size) {
    OwnedStr owned(name);
    if (!compiler) return;
    if ((!name || !*name) && procedure) owned.reset(name = StrDupN(procedure->Name()));
    if (!name || !*name) {
        Error(MsgError,
              "the stack use pragma with no name specified must be used within a procedure");
        return;
    }
    bool created = false;
    // created tells a new entry from one already there. In the second case the returned entry is
    // the earlier one, and it supplies the place for the message.
    Symbol* entry = compiler->AddStackUsePragma(module, name, size, created);
    if (!entry) return;
    if (created) {
        entry->SetLine(CurrentLine());
        return;
    }
    const Module* first = entry->GetModule();
    Error(MsgError,
          "stack use for procedure \"%s\" has already been specified in module %s at line %lu",
          name, first ? first->Name() : "", static_cast<unsigned long>(entry->Line()));
}

// ---- Symbols ----

void ParserBase::MapSymbol(char* name, char* linkName) {
    // Both names are taken over and freed on return, including when one is empty and the directive
    // is dropped.
    OwnedStr ownedName(name);
    OwnedStr ownedLink(linkName);
    if (!compiler || !module || !name || !*name || !linkName || !*linkName) return;
    // The new symbol is handed to the compiler at the end and not deleted here. Its line is the
    // directive's, so that the mapping can be traced to the source.
    Symbol* symbol = new Symbol(name, 0, module, 0);
    symbol->SetLine(CurrentLine());
    symbol->SetLinkName(linkName);
    compiler->AddSymbolMapping(symbol);
}

// Each name must be a peripheral structure of the target's processor.
void ParserBase::IncludePeripherals(int32_t access, StringList* names) {
    // Takes over the list, so it is freed also when there is no device and nothing is declared.
    std::unique_ptr<StringList> owned(names);
    const Device* device = compiler ? compiler->GetDevice() : nullptr;
    if (!names || !device) return;
    for (int i = 0; i < names->Count(); i++) {
        // Filled by the lookup and passed on with the description, hence reset for each name so
        // that nothing carries over from the one before.
        uint32_t variants = 0;
        const PeripheralStruct* description =
            device->FindPeripheralStruct(names->GetAt(i), variants);
        // An unknown name is reported and passed over; the names after it are still declared.
        if (!description) {
            Error(MsgError, "\"%s\" is not recognized for the device %s", names->GetAt(i),
                  DeviceText().c_str());
            continue;
        }
        DeclarePeripheralStruct(names->GetAt(i), description, access, variants);
    }
}
