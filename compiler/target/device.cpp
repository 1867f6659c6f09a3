// The target device: selection from the device tables, clock and RTC arithmetic,
// memory limits, interrupts, serial channels and pins.
#include "compiler/target/device.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/driver/predefined.h"
#include "common/util/strings.h"
#include "compiler/front/sourcereader.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/codegen.h"
#include "compiler/core/errlist.h"
#include <cmath>
#include <cstdio>

namespace {
// Chip indexes with a special role in the TQ tables.
constexpr int32_t ChipMega32 = 35;
constexpr int32_t ChipMega1281 = 42;

// After a missing-parameter error: which parameter it is and both ways to set it.
void NoteParameterToSet(Compiler* compiler, const char* name, const char* what,
                        uint32_t example) {
    compiler->Error(MsgNotice,
                    "set %s, %s in Hz (--device-parameter=%s,%u or Option DeviceParameter %s %u)",
                    name, what, name, example, name, example);
}

}  // namespace

// Checks both tables first, so the constructor finds a row in at least one of them. An id in
// neither gives a null pointer, and the caller owns the object otherwise.
Device* Device::Create(uint32_t id) {
    if (!FindTQDeviceRow(id) && !FindChipRow(id)) return nullptr;
    return new Device(id);
}

// The TQ table is tried first and wins when an id is in both tables. The selection must run before
// the code generator is made, because SelectTQDevice sets native from the row's flags. The
// processor may still be null afterwards, and the methods below allow for that.
Device::Device(uint32_t id) : deviceId(id) {
    for (uint8_t port = 0; port < 16; port++) portConfig[port].port = 0;
    isTQDevice = SelectTQDevice(id);
    if (!isTQDevice) SelectChip(id);
    if (native)
        codeGen = std::make_unique<Native_CodeGen>();
    else
        codeGen = std::make_unique<TQVM_CodeGen>();
    if (processor) {
        if (processor->HasSerialChannels()) consoleChannel = 1;
        // The RTC timer is reserved unless the software UART is set to the same timer.
        if (processor->IsAVR() && rtcTimer != swUartTimer) processor->ReserveTimer(rtcTimer);
        // Without a processor all sixteen records keep port number 0. With one, each record
        // carries its own index, which PortConfig::Emit later writes out as the port.
        for (uint8_t port = 0; port < 16; port++) portConfig[port].port = port;
    }
    portConfigGiven = consolePinConfigured = prescalerOptionSeen = clockPrescalerSet = false;
}

Device::~Device() = default;

// Works in layers: table values, then defaults for the processor family, then the changes of
// single models, then the derived RTC values. Later layers overwrite earlier ones, so the order
// matters. Returns false, with nothing changed, when the id has no TQ row.
bool Device::SelectTQDevice(uint32_t id) {
    const TQDeviceInfo* row = FindTQDeviceRow(id);
    if (!row) return false;
    name = row->name;
    processor = CreateProcessor(row->chipIndex, row->variant);
    // A pin table named by the row wins over the processor's table for the package. With neither,
    // pinTable is null and the pin lookups find nothing.
    pinTable = row->pinTable ? row->pinTable
               : processor   ? processor->SelectPackage(row->packageCode)
                             : nullptr;
    native = row->flags & TQNative;
    compactModel = row->flags & TQCompact;
    portPinEncoding = row->flags & TQPortPin;
    if (const ChipInfo* chip = ChipRowForTQ(*row)) {
        processorName = chip->fullName;
        mcuName = chipMcuName = chip->mcuName;
        rtcTimer = chip->rtcTimer;
        ioTimer = chip->ioTimer;
        // Only the low 16 bits of the table entry are kept, so the timer number is never negative
        // here.
        swUartTimer = int32_t(chip->swUartTimer & 0xFFFF);
    }
    uint32_t bootSize;
    // This runs even when no processor was created, so every TQ row's chip needs a boot size
    // entry.
    if (!BootSizeOf(row->chipIndex, bootSize))
        ThrowInternal("missing boot size entry for TQ device");
    bootloaderAddress = processor ? processor->BootAddressForSize(bootSize) : 0;
    stdBootloader = tqRecordUpper = true;
    // Ticks of 512 Hz with a scale of 2 mean 1024 timer periods a second. For the ATmega values
    // below, 14745600 / 230400 is a prescaler of 64, and 230400 / 1024 gives 225 counts per
    // period.
    rtcFrequency = 512;
    rtcScale = 2;
    int32_t family = processor ? processor->family : FamilyNone;
    if (family == FamilyATmega) {
        tickDiv16 = true;
        clockFrequency = 14745600;
        rtcTimerFrequency = 230400;
        timerSpeed1Divisor = 1;
        timerSpeed2Divisor = 8;
    } else if (family == FamilyATxmega) {
        tickDiv16 = false;
        clockFrequency = 29491200;
        rtcTimerFrequency = 230400;
        xoscCtrl = 203;
        oscCtrl = 8;
        pllCtrl = 200;
        psCtrl = 3;
        clkCtrl = 4;
        timerSpeed1Divisor = 2;
        timerSpeed2Divisor = 8;
    } else {
        // Other families get no default clock. Unless a model override sets one, Recalculate is
        // skipped below.
        clockFrequency = rtcTimerFrequency = 0;
    }
    ApplyModelOverrides();
    // Must be set before Recalculate, which clears the derived RTC values while the RTC is
    // disabled.
    rtcEnabled = true;
    if (clockFrequency) Recalculate();
    // These fallbacks fill only what is still zero, so the values from ApplyModelOverrides
    // survive.
    if (!swUartMaxSpeed) swUartMaxSpeed = 19200;
    if (!swUartMinSpeed) swUartMinSpeed = 300;
    if (!swUartDivisor) swUartDivisor = 64;
    return true;
}

// The clock and software-UART settings that single TQ models change.
void Device::ApplyModelOverrides() {
    // Half the ATmega default clock with a scale of 1 instead of 2, which keeps the same 225
    // counts: 7372800 / 64 = 115200, and 115200 / 512 = 225.
    auto slowClock = [this] {
        clockFrequency = 7372800;
        rtcTimerFrequency = 115200;
        rtcFrequency = 512;
        rtcScale = 1;
        tickDiv16 = false;
        swUartDivisor = 32;
        swUartMaxSpeed = 9600;
        swUartMinSpeed = 300;
    };
    // The timer frequency is the clock divided by a prescaler: 18432000 / 72000 = 256, 16000000 /
    // 125000 = 128 and 16000000 / 62500 = 256. rtcScale is left as the caller set it.
    auto boardClock = [this](uint32_t clock, uint32_t timerFrequency) {
        clockFrequency = clock;
        rtcTimerFrequency = timerFrequency;
        rtcFrequency = 500;
        tickDiv16 = false;
        swUartDivisor = 8;
        swUartMaxSpeed = 19200;
        swUartMinSpeed = 300;
        swUartBaseSpeed = 2400;
    };
    // The models that set only mcuName leave chipMcuName as it came from the chip table, so the
    // two names differ for them.
    switch (deviceId) {
    case 6:
    case 8:
    case 10:  // TQ24b, TQ40b, TQ44b
        boardClock(18432000, 72000);
        break;
    case 28:  // TQ24t
        cpuPrescale = 1;
        slowClock();
        break;
    case 29:
    case 30:
    case 37:
    case 39:
    case 47:
    case 49: slowClock(); break;
    case 44: mcuName = "tq128ne"; break;
    case 51: mcuName = "tq1281n"; break;
    case 53: mcuName = "tq1281ne"; break;
    case 60: boardClock(16000000, 125000); break;  // TB2560
    case 61: boardClock(16000000, 62500); break;   // TB328
    default: break;
    }
}

// Unlike the TQ path, this sets no boot loader address and does not call Recalculate. For an AVR
// chip the derived RTC values are worked out later, for example by CheckClockSettings.
bool Device::SelectChip(uint32_t id) {
    const ChipInfo* row = FindChipRow(id);
    if (!row) return false;
    processorName = name = row->fullName ? row->fullName : "<unknown>";
    processor = CreateProcessor(row->chipIndex, row->variant);
    pinTable = processor ? processor->SelectFirstPackage() : nullptr;
    mcuName = chipMcuName = row->mcuName;
    // This chip gets a complete set of values and returns early, so the timers of its table row
    // are not used. Recalculate does not derive values for non-AVR processors, so they must agree
    // here: 80000000 / 16 = 5000000 Hz, and 5000000 / 1000 = 5000 counts per tick.
    if (id == 205) {  // esp8266
        clockFrequency = 80000000;
        ioTimer = 1;
        timerSpeed1Divisor = 1;
        rtcTimer = 2;
        rtcPrescaleCode = 4;
        rtcPrescaler = 16;
        rtcTimerFrequency = 5000000;
        rtcFrequency = 1000;
        swUartTimer = 1;
        swUartDivisor = 1;
        swUartMaxSpeed = 19200;
        swUartMinSpeed = 300;
        commChannels = 2;
        return true;
    }
    if (processor && processor->family == FamilyATxmega) clockFrequency = 2000000;
    rtcTimer = row->rtcTimer;
    ioTimer = row->ioTimer;
    swUartTimer = int32_t(row->swUartTimer & 0xFFFF);
    timerSpeed1Divisor = 1;
    timerSpeed2Divisor = 8;
    return true;
}

// A failed read is reported as a notice and not as an error. Without a compiler to report to, the
// failure passes silently.
void Device::LoadDeviceFile(const char* directory, Compiler* compiler) {
    if (!processor || processor->ReadDeviceXml(directory) || !compiler) return;
    compiler->Error(MsgNotice, "%s; the %s has no registers or vectors from it",
                    processor->deviceFileProblem.c_str(), name);
}

// ---- Memory, boot loader and image ----

uint32_t Device::BootStartAddress() const {
    if (!processor) return 0;
    // Without a boot loader the end of flash stands in, so callers can treat the result as the
    // first address after the application.
    return bootloaderAddress ? bootloaderAddress : processor->flashSize;
}

// Native code may reach up to the boot loader. For VM code, flash of up to 0x10000 bytes gives a
// limit of 0x10000, and flash above 0x1FFFF gives its size less 0x11000: 0x20000 becomes 0xF000.
// Sizes in between give 0.
uint32_t Device::DefaultCodeLimit() const {
    if (!processor) return 0;
    if (native) return BootStartAddress();
    uint32_t flash = processor->flashSize;
    if (flash <= 0x10000) return 0x10000;
    return flash > 0x1FFFF ? flash - 0x11000 : 0;
}

// Takes half the RAM, or a quarter below 1024 bytes, capped at 512. Flash writing raises this to
// at least two pages, or one and a half on small chips. With 512 bytes of RAM and 128-byte pages,
// 128 is raised to 192. The compact model returns 256 before the page size is considered.
uint32_t Device::DefaultHeapSize(bool flashWriting) const {
    if (!processor) return 512;
    if (compactModel) return 256;
    uint32_t ram = processor->ramSize;
    bool small = ram < 1024;
    uint32_t size = std::min<uint32_t>(512, small ? ram / 4 : ram / 2);
    if (flashWriting) {
        uint32_t page = processor->flashPageSize;
        size = std::max(size, small ? page * 3 / 2 : page * 2);
    }
    return size;
}

bool Device::UsesStdBootloader() const {
    return processor && processor->HasBootSection() && stdBootloader;
}

// True only for a plain chip with neither a standard boot loader nor a boot loader address. An
// unknown processor counts as having a boot section.
bool Device::NeedsBootBlock() const {
    if (isTQDevice || stdBootloader || bootloaderAddress) return false;
    return !processor || processor->HasBootSection();
}

uint32_t Device::BootBlockAddress() const {
    if (bootloaderAddress || !processor) return 0;
    return processor->BootBlockAddress();
}

// Returns 0 when flash writing already has a home: a standard boot loader with a known address, or
// both write routine addresses given. One of the two addresses alone is not enough. Chips without
// a boot section also give 0.
uint32_t Device::FlashWriteCodeAddress() const {
    if ((stdBootloader && bootloaderAddress) || (writeWordAddress && writePageAddress)) return 0;
    if (!processor || !processor->HasBootSection()) return 0;
    return processor->BootBlockAddress();
}

// Besides counting errors, this fills in the boot loader address and the queue sizes.
// BootStartAddress, NeedsBootBlock and the console tests read those fields, so their answers can
// change after this call.
int32_t Device::CheckFlashWriteParams(Compiler* compiler) {
    int32_t errors = 0;
    // The negations reduce both addresses to zero or nonzero, so this is true when exactly one of
    // them is given.
    if (!writeWordAddress != !writePageAddress) {
        compiler->Error(MsgError,
                        "neither or both Flash writing device parameters must be specified");
        errors++;
    }
    if (UsesStdBootloader()) {
        if (writeWordAddress || writePageAddress) {
            compiler->Error(MsgError,
                            "the Flash writing device parameters cannot be specified "
                            "for a standard bootloader");
            errors++;
        }
        // An address that is already set is kept. Otherwise it is derived from the chip's default
        // boot size, if that is not zero.
        if (!bootloaderAddress && processor->DefaultBootSize())
            bootloaderAddress = processor->BootAddressForSize(processor->DefaultBootSize());
    }
    bool smallRam = processor && processor->ramSize < 1024;
    // Chips with less than 1024 bytes of RAM get 25 and 15, others and unknown processors 50 and
    // 25. Marking both sizes as set afterwards makes a second call leave them alone.
    if (!rxQueueSizeSet) rxQueueSize = smallRam ? 25 : 50;
    if (!txQueueSizeSet) txQueueSize = smallRam ? 15 : 25;
    rxQueueSizeSet = txQueueSizeSet = true;
    return errors;
}

const char* Device::ImageExtension() const {
    if (!processor) return ".hex";
    if (processor->IsAVR() && UsesStdBootloader()) return ".tqb";
    return processor->ImageExtension();
}

// The three addresses are fixed offsets from the boot start. With a start of 0x1E000, 0x1E00C
// gives 4, while 0x1E010 and 0x1E014 give 2. Any other address gives 0.
uint32_t Device::BootCallStackUse(uint32_t address) const {
    uint32_t start = BootStartAddress();
    if (address == start + 12) return 4;
    if (address == start + 16 || address == start + 20) return 2;
    return 0;
}

uint32_t Device::JumpBufSize() const {
    if (!processor) return 0;
    if (processor->IsAVR() && !native) return 6;
    return processor->JumpBufSize();
}

// ---- Clock and timers ----

void Device::Recalculate() {
    // If any input is zero or the RTC is off, the derived values are cleared, so that no stale
    // prescaler or compare value is left behind.
    if (!clockFrequency || !rtcEnabled || !rtcFrequency || !rtcScale || !processor) {
        rtcPrescaleCode = rtcCompare = 0;
        rtcPrescaler = rtcTimerFrequency = 0;
        return;
    }
    if (!processor->IsAVR()) return;  // the derived values are the model's own
    rtcPrescaleCode = rtcCompare = 0;
    rtcPrescaler = rtcTimerFrequency = 0;
    uint32_t timer = uint32_t(rtcTimer);
    uint32_t code = 0;
    // With a fixed scale only the one timer rate, scale times tick rate, is tried. Otherwise the
    // timer is tried at the tick rate and at twice that rate, and the closer result decides the
    // scale.
    if (rtcScaleFixed) {
        code = processor->ChooseDivider(timer, clockFrequency, rtcScale * rtcFrequency, rtcCompare);
    } else {
        int32_t t1, t2;
        uint32_t c1 = processor->ChooseDivider(timer, clockFrequency, rtcFrequency, t1);
        uint32_t c2 = processor->ChooseDivider(timer, clockFrequency, 2 * rtcFrequency, t2);
        uint32_t d1 = processor->PrescalerDivisor(timer, c1);
        uint32_t d2 = processor->PrescalerDivisor(timer, c2);
        // The rate really attained is clock / divisor / (compare + 1). At 16000000 Hz, a divisor
        // of 64 and a compare value of 249 give exactly 1000 Hz. The value -1 marks that no
        // divider was found.
        double x1 = d1 ? double(clockFrequency) / d1 / (t1 + 1) : -1;
        if (d2) {
            // Halving brings the doubled rate back to ticks, so x1 and x2 can be compared
            // directly. A divisor of 64 with a compare value of 124 also gives 1000 Hz.
            double x2 = double(clockFrequency) / d2 / (t2 + 1) / 2;
            // The comparison is strict, so a tie keeps a scale of 1. A scale of 2 is also taken
            // when only the doubled rate has a divider.
            bool takeTwo = x1 < 0 || std::fabs(rtcFrequency - x1) > std::fabs(rtcFrequency - x2);
            rtcScale = takeTwo ? 2 : 1;
            code = takeTwo ? c2 : c1;
            rtcCompare = takeTwo ? t2 : t1;
        } else if (x1 > 0) {
            rtcScale = 1;
            code = c1;
            rtcCompare = t1;
        }
    }
    rtcPrescaleCode = int32_t(code);
    rtcPrescaler = processor->PrescalerDivisor(timer, code);
    // A prescaler of 0 means no usable divider. The compare value is then cleared too, and
    // rtcTimerFrequency stays at the 0 set above.
    if (rtcPrescaler)
        rtcTimerFrequency = clockFrequency / rtcPrescaler;
    else
        rtcCompare = 0;
}

// Switching off makes Recalculate clear the derived values, and on an AVR switching on derives
// them again from the clock.
void Device::SetRtcEnabled(bool on) {
    rtcEnabled = on;
    Recalculate();
}

// Derives the RTC values anew before testing them. Returns 1 for an unset clock or tick rate, but
// 0 for an inexact tick rate, which is only a warning. Processors other than AVR are not checked.
int32_t Device::CheckClockSettings(Compiler* compiler) {
    if (!processor || !processor->IsAVR()) return 0;
    Recalculate();
    // The attained tick rate: the timer frequency divided by the counts per period and by the
    // periods per tick. It is -1 when the RTC has no usable setting.
    double x = rtcTimerFrequency && rtcScale
                   ? double(rtcTimerFrequency) / (rtcCompare + 1) / rtcScale
                   : -1;
    if (!clockFrequency) {
        compiler->Error(MsgError, "the main clock frequency parameter has not been specified");
        NoteParameterToSet(compiler, "clockFreq", "the chip's clock", 16000000);
        return 1;
    }
    if (rtcEnabled && !rtcFrequency) {
        compiler->Error(MsgError, "the RTC frequency has been not specified");
        NoteParameterToSet(compiler, "rtcFreq", "the clock's tick rate", 1000);
        return 1;
    }
    // A zero tick rate makes Recalculate clear the timer frequency, which gives x = -1, so the
    // division below does not see a zero divisor.
    if (x >= 0) {
        // With 1000 Hz specified and 1001.6 Hz attained, the sum is 1600.5, which the cast cuts to
        // 1600 PPM.
        double ppm = std::fabs((x - rtcFrequency) / rtcFrequency * 1000000 + 0.5);
        if (uint32_t(ppm) > rtcError)
            compiler->Error(MsgWarning,
                            "%u|the attainable RTC frequency (%.4f Hz) is more than %u PPM from "
                            "the specified RTC frequency (%u Hz)",
                            WarningNumber(WarnDataRange), x, rtcError, rtcFrequency);
    }
    return 0;
}

// Every path returns a StrDupN copy, even for "unknown", so the caller handles all results alike
// and owns the text.
char* Device::TimerName(uint32_t kind) const {
    int32_t timer = kind == 1 ? ioTimer : kind == 2 ? rtcTimer : kind == 3 ? swUartTimer : -1;
    int32_t family = processor ? processor->family : FamilyNone;
    char text[32];
    if (timer < 0) return StrDupN("unknown");
    if (family == FamilyATtiny || family == FamilyATmega || family == FamilyAT90CAN ||
        family == FamilyAT90USB)
        snprintf(text, sizeof text, "Timer%d", timer);
    else if (family == FamilyATxmega)
        snprintf(text, sizeof text, "Timer%c%d", 'C' + ((timer >> 1) & 3), timer & 1);
    else
        return StrDupN("unknown");
    return StrDupN(text);
}

uint32_t Device::BaudDivisor(uint32_t baud, bool doubleSpeed) const {
    return processor ? processor->BaudDivisor(baud, clockFrequency, doubleSpeed) : 0;
}

bool Device::IsValidTimer(uint32_t n, uint32_t width) const {
    return processor && processor->IsValidTimer(n, width);
}

bool Device::SupportsX10() const {
    if (!processor) return false;
    switch (processor->family) {
    case FamilyATtiny:
    case FamilyATmega:
    case FamilyAT90CAN:
    // These families need an RTC timer that is assigned and for which the processor reports
    // nonzero flags.
    case FamilyAT90USB: return rtcTimer >= 0 && processor->TimerFlags(uint32_t(rtcTimer));
    case FamilyATxmega: return true;
    default: return false;
    }
}

bool Device::IsValidX10Interrupt(uint32_t n) const {
    if (!processor || !processor->IsX10Interrupt(n)) return false;
    // VM code is limited to interrupts 0 and 2, while native code may use any that the processor
    // accepts.
    return native || n == 0 || n == 2;
}

bool Device::HasFullVmRoutines() const {
    return !(isTQDevice && processor && processor->chipIndex == ChipMega32);
}

bool Device::SupportsBusRoutines() const {
    if (!processor) return true;
    if (isTQDevice && processor->chipIndex == ChipMega32) return false;
    return processor->family != FamilyATxmega && processor->family != FamilyATtiny;
}

// Returns 0 for a usable interrupt, 1 for a number outside the known ranges, 2 for a known number
// this device does not have, and 3 for a mode that does not fit. The mode is checked only if
// modeGiven is set.
int32_t Device::CheckInterruptNumber(uint32_t n, uint32_t mode, bool modeGiven) const {
    // Only the low byte counts, so 261 is treated as 5.
    n %= 256;
    // Without a processor no interrupt can be confirmed, so known numbers give 2 and others 1.
    if (!processor) return n <= 7 || (n >= 16 && n <= 21) || (n >= 32 && n <= 51) ? 2 : 1;
    if (n <= 7) {
        if (!processor->HasExtInterrupt(n)) return 2;
        return modeGiven && !processor->IsValidExtInterruptMode(n, mode) ? 3 : 0;
    }
    if (n >= 16 && n <= 21) {
        if (!processor->HasPinChangeInterrupt(n)) return 2;
        return modeGiven && !processor->IsValidPinChangeMode(mode) ? 3 : 0;
    }
    // This one device refuses source 36 without asking the processor, so the test must come before
    // the general range check.
    if (n == 36 && deviceId == 52 && processor->chipIndex == ChipMega1281) return 2;
    if (n >= 32 && n <= 51) {
        if (!processor->HasInterruptSource(n)) return 2;
        // In this range any mode but 0 is accepted.
        return modeGiven && mode == 0 ? 3 : 0;
    }
    return 1;
}

uint32_t Device::InputCaptureIsrId(uint32_t pin) const {
    if (!processor) return 82;
    const DevicePinInfo* row = FindPin(pin);
    // A capture id in the pin table takes precedence over the pin code. A pin without a row is
    // passed on as given.
    if (row && row->inputCaptureId) return processor->InputCaptureIsrId(row->inputCaptureId);
    return processor->InputCaptureIsrId(row ? row->pinCode : pin);
}

uint32_t Device::OutputCaptureIsrId(uint32_t pin) const {
    return processor ? processor->OutputCaptureIsrId(pin) : 83;
}

uint32_t Device::WaitInterruptIsrId(uint32_t n) const {
    return processor ? processor->WaitInterruptIsrId(n) : 80;
}

const PeripheralStruct* Device::FindPeripheralStruct(const char* structName,
                                                     uint32_t& variantMask) const {
    // Cleared first, so the caller reads a defined mask even without a processor.
    variantMask = 0;
    return processor ? processor->FindPeripheralStruct(structName, variantMask) : nullptr;
}

// ---- Console and serial ----

bool Device::SetConsoleSpeed(int32_t baud) {
    uint32_t code = 0;
    // With a console pin set, any speed is accepted and the code stays 0. Otherwise the speed must
    // be in the table, which ends with a zero baud, or be 0 on a native device. A refused speed
    // leaves the earlier settings unchanged.
    if (!consolePin) {
        const ConsoleBaudInfo* row = ConsoleBaudTable;
        while (row->baud && int32_t(row->baud) != baud) row++;
        if (row->baud)
            code = row->code;
        else if (baud != 0 || !native)
            return false;
    }
    consoleSpeedSet = true;
    consoleSpeed = baud;
    if (isTQDevice && !native) consoleSpeedCode = code;
    return true;
}

bool Device::IsValidSwUartSpeed(uint32_t baud) {
    for (uint32_t speed : SwUartSpeedList)
        if (speed == baud) return true;
    return false;
}

bool Device::CheckSerialChannel(uint32_t channel, uint32_t use) const {
    // Channels 3 to 6 are the software ones and need a nonzero commChannels. For the others the
    // processor decides.
    bool software = channel >= 3 && channel <= 6;
    bool exists = software ? commChannels != 0 : processor && processor->IsSerialChannel(channel);
    if (!exists) return false;
    return use == SerialAny || (use == SerialSoftware && software) ||
           (use == SerialHardware && !software);
}

bool Device::ConsoleOnSerialPort() const { return ConsoleOnSerialPortAt(consoleSpeedSet); }

bool Device::ConsoleOnSerialPortWhenUsed() const {
    return ConsoleOnSerialPortAt(consoleSpeedSet || OpensConsoleWhenUsed());
}

// Marks the speed as set once the program uses the console, after which ConsoleOnSerialPort gives
// the same answer as ConsoleOnSerialPortWhenUsed. consoleSpeed itself keeps its value.
void Device::NoteConsoleUse(const StringList* usedFeatures) {
    if (!consoleSpeedSet && OpensConsoleWhenUsed() &&
        (SendsToConsole(usedFeatures) || ReadsConsole(usedFeatures)))
        consoleSpeedSet = true;
}

bool Device::SendsToConsole(const StringList* usedFeatures) {
    return UsesFeature(usedFeatures, "dbgPrint") || UsesFeature(usedFeatures, "Arduino");
}

bool Device::ReadsConsole(const StringList* usedFeatures) {
    return UsesFeature(usedFeatures, "getChar");
}

// A non-TQ AVR chip's console speed counts only once set; before that, only the console
// on a hardware serial port opens at the default speed, and only for a program that uses it.
bool Device::ConsoleOnSerialPortAt(bool speedSet) const {
    if (consolePin) return false;
    if (!isTQDevice && processor && processor->IsAVR() && !speedSet) return false;
    if (!consoleSpeed) return false;
    // One queue with a nonzero size is enough, so a console that only sends or only receives still
    // counts.
    return rxQueueSize || txQueueSize;
}

bool Device::OpensConsoleWhenUsed() const {
    return !isTQDevice && processor && processor->IsAVR() &&
           CheckSerialChannel(consoleChannel, SerialHardware);
}

// Stricter than ConsoleOnSerialPort: the channel must be a hardware one, and at least one queue
// must reach MinConsoleQueue.
bool Device::ConsoleOpensAtStart() const {
    return ConsoleOnSerialPort() && CheckSerialChannel(consoleChannel, SerialHardware) &&
           (rxQueueSize >= MinConsoleQueue || txQueueSize >= MinConsoleQueue);
}

// A console opened only because of its receive queue does not count here.
bool Device::ConsoleSendsAtStart() const {
    return ConsoleOpensAtStart() && txQueueSize >= MinConsoleQueue;
}

// ---- Pins ----

bool Device::IsPinUsable(const DevicePinInfo* row) const {
    if (!row) return false;
    if ((row->flags & PinNativeOnly) && !native) return false;
    return !((row->flags & PinNotCompact) && compactModel);
}

const DevicePinInfo* Device::FindPin(uint32_t pin) const {
    // Pin 0 means no pin. Bit 0x80 tells the two notations apart: 0x85 is compared with the pin
    // codes, 5 with the pin numbers. The table ends at a row with a negative number, and the first
    // match is returned whether usable or not.
    if (!pin || !pinTable) return nullptr;
    for (const DevicePinInfo* row = pinTable; row->pinNumber >= 0; row++)
        if ((pin & 0x80) ? row->pinCode == pin : uint32_t(row->pinNumber) == pin) return row;
    return nullptr;
}

// Goes on past rows that this device cannot use, so a later row with the same code can still be
// found.
const DevicePinInfo* Device::UsableRowOfCode(uint32_t code) const {
    for (const DevicePinInfo* row = pinTable; row && row->pinNumber >= 0; row++)
        if (row->pinCode == code && IsPinUsable(row)) return row;
    return nullptr;
}

const DevicePinInfo* Device::UsableRow(uint32_t pin) const {
    if (pin & 0x80) return UsableRowOfCode(pin);
    return FindPin(pin);
}

uint32_t Device::PinInfo(uint32_t pin, int32_t& port) const {
    // The port stays 9999 when the pin has no row or there is no processor. Callers test the
    // returned mask for 0 before they use the port.
    port = 9999;
    const DevicePinInfo* row = UsableRow(pin);
    if (!row || !processor) return 0;
    return processor->DecodePin(row->pinCode, port);
}

// Translates between pin numbers and pin codes in the direction asked for. For a row with number
// 14 and code 0x85, 0x85 becomes 14 and, with numberToCode, 14 becomes 0x85. A pin already in the
// wanted form, or not in the table, comes back as its low byte.
uint32_t Device::PinPortBit(uint32_t pin, bool numberToCode) const {
    if ((pin & 0x80) && !numberToCode) {
        if (const DevicePinInfo* row = UsableRowOfCode(pin)) return uint32_t(row->pinNumber);
    } else if (!(pin & 0x80) && numberToCode) {
        if (const DevicePinInfo* row = FindPin(pin)) return row->pinCode;
    }
    return pin & 0xFF;
}

uint32_t Device::PinByName(const char* pinName, bool codeOnly) const {
    if (!processor) return 0;
    uint32_t code = processor->ParsePinName(pinName);
    const DevicePinInfo* row = code ? UsableRowOfCode(code) : nullptr;
    if (!row) return 0;
    if (codeOnly) return code;
    // A row with pin number 0 has no number to give, so the code is returned instead. The result 0
    // thus means that the name was not found.
    return row->pinNumber ? uint32_t(row->pinNumber) : code;
}

// The text belongs to the pin table, unlike the result of PortRegisterName, which the caller owns.
const char* Device::PortPinName(uint32_t pin) const {
    const DevicePinInfo* row = UsableRow(pin);
    if (!row || (!(pin & 0x80) && row->pinNumber <= 0)) return nullptr;
    return row->portPinName;
}

// The return value tells a pin without flags from a pin that is not in the table, since both set
// flags to 0.
bool Device::PinFlags(uint32_t pin, uint32_t& flags) const {
    const DevicePinInfo* row = FindPin(pin);
    flags = row ? row->flags : 0;
    return row != nullptr;
}

// The processor is asked first and its yes is final. Otherwise the row's flags decide, except for
// rows marked PinNotOnTQ on a TQ device. A mask of 0 accepts any remaining row.
bool Device::PinHasCapability(uint32_t pin, uint32_t mask) const {
    const DevicePinInfo* row = FindPin(pin);
    uint32_t code = row ? row->pinCode : pin;
    if (processor && processor->PinHasCapability(code, mask)) return true;
    if (!row || ((row->flags & PinNotOnTQ) && isTQDevice)) return false;
    return mask == 0 || (row->flags & mask);
}

const DevicePinInfo* Device::LedPinRow(uint32_t role) const {
    static const uint32_t roleFlags[] = {0, PinLed, PinRedLed, PinGreenLed, PinYellowLed};
    // The role indexes roleFlags, where slot 0 is only a filler, so values outside 1 to 4 must be
    // turned away first.
    if (role < 1 || role > 4) return nullptr;
    for (const DevicePinInfo* row = pinTable; row && row->pinNumber >= 0; row++)
        if (row->pinNumber > 0 && (row->flags & roleFlags[role])) return row;
    return nullptr;
}

const char* Device::LedPinName(uint32_t role) const {
    const DevicePinInfo* row = LedPinRow(role);
    return row ? row->portPinName : nullptr;
}

uint32_t Device::LedPinInfo(uint32_t role, int32_t& port) const {
    port = 9999;
    const DevicePinInfo* row = LedPinRow(role);
    return row && processor ? processor->DecodePin(row->pinCode, port) : 0;
}

uint32_t Device::AnalogPinCount() const {
    uint32_t count = 0;
    for (const DevicePinInfo* row = pinTable; row && row->pinNumber >= 0; row++)
        if (row->flags & PinAnalog) count++;
    return count;
}

uint32_t Device::PortPinMask(int32_t port) const {
    return processor ? processor->PortPinMask(port, pinTable) : 0;
}

bool Device::PortRegisterAddress(uint32_t pin, uint32_t kind, int32_t& address) const {
    address = 0;
    int32_t port;
    if (!PinInfo(pin, port)) return false;
    // The name is needed only to learn whether the register exists, and OwnedStr releases it. The
    // address comes back through the last argument and is reset to 0 if there is no name.
    OwnedStr text(processor->PortRegisterName(port, kind, address));
    if (!text) address = 0;
    return text != nullptr;
}

char* Device::PortRegisterName(uint32_t pin, uint32_t kind) const {
    int32_t port, address;
    // A nonzero mask from PinInfo also proves that processor is not null, so the call below needs
    // no test of its own.
    if (!PinInfo(pin, port)) return nullptr;
    return processor->PortRegisterName(port, kind, address);
}

void Device::DefinePinSymbols(SourceReader* reader, Block* block) const {
    if (!reader || !block || !pinTable) return;
    for (const DevicePinInfo* row = pinTable; row->pinNumber >= 0; row++)
        if (IsPinUsable(row) && row->portPinName && *row->portPinName)
            reader->DefineSymbol(new PinConstant(row->portPinName, block));
}

// Applies the same usability test as DefinePinSymbols, so native and compactModel must not change
// between the two calls, or some symbols would stay defined.
void Device::UndefinePinSymbols(SourceReader* reader) const {
    if (!reader || !pinTable) return;
    for (const DevicePinInfo* row = pinTable; row->pinNumber >= 0; row++)
        if (IsPinUsable(row) && row->portPinName) reader->UndefineSymbol(row->portPinName);
}

namespace {
// The six masks of a port record; the port number stays.
void CopyMasks(PortConfig& to, const PortConfig& from) {
    to.direction = from.direction;
    to.outputLevel = from.outputLevel;
    to.pullUp = from.pullUp;
    to.pullDown = from.pullDown;
    to.extraMask = from.extraMask;
    to.inversion = from.inversion;
}
}  // namespace

// A port above 15 yields a default record instead of an error. The port field of the caller's
// record is left as it was.
void Device::GetPortConfig(uint32_t port, PortConfig& record) const {
    CopyMasks(record, port < 16 ? portConfig[port] : PortConfig{});
}

void Device::SetPortConfig(uint32_t port, const PortConfig& record) {
    if (port >= 16) return;
    CopyMasks(portConfig[port], record);
    // EmitConsolePinConfig reads this flag to decide whether the console pin is merged into the
    // port records.
    portConfigGiven = true;
}

void PortConfig::Emit(CodeGen* codeGen, Code* code, Processor* processor) const {
    if (!codeGen || !code) return;
    // For C output the processor writes the configuration itself, and without one nothing is
    // emitted.
    if (codeGen->IsC()) {
        if (processor) processor->EmitPortConfig(codeGen, code, port, *this);
        return;
    }
    // In the VM form a port without direction, level or pull-up bits emits nothing. Levels and
    // pull-ups share one byte: direction 0x0F, level 0x01 and pull-up 0x30 give the bytes 0x0F and
    // 0x31. The other masks are not part of this form.
    if (!direction && !outputLevel && !pullUp) return;
    code->EmitOpByte(208, port);
    code->EmitOpByte(uint8_t(direction), uint8_t(outputLevel | pullUp));
}

// ---- Console pin and pin-change output ----

int32_t Device::ConsolePinInfo(uint32_t& mask, bool& inverted) const {
    mask = 0;
    inverted = false;
    if (!consolePin) return 0;
    int32_t port, address = -1;
    mask = PinInfo(uint32_t(consolePin) & 0xFF, port);
    // The low byte of consolePin holds the pin and bit 0x8000 the inversion, so 0x8085 is pin
    // 0x85, inverted.
    inverted = consolePin & 0x8000;
    if (mask) processor->PortRegisterName(port, 255, address);
    return address;
}

// Sets up the console pin in one of two ways: merged into the port records, or through the
// VD_CONSOLE_PIN_CFG macro that EmitConsolePinDefine writes. The port records are emitted in both
// cases.
void Device::EmitConsolePinConfig(Code* code) {
    if (!codeGen || !code) return;
    int32_t port;
    // port is set only when there is a console pin, so it may be used only after mask has been
    // tested.
    uint32_t mask = consolePin ? PinInfo(uint32_t(consolePin) & 0xFF, port) : 0;
    bool xmega = processor && processor->family == FamilyATxmega;
    if (mask && (portConfigGiven || xmega)) {
        // The console pin becomes an output at its idle level.
        PortConfig& record = portConfig[port];
        record.direction |= mask;
        // A pull-up bit left here would be combined with the level in PortConfig::Emit and drive
        // an inverted pin high instead of low.
        record.pullUp &= ~mask;
        record.pullDown &= ~mask;
        if (consolePin & 0x8000)
            record.outputLevel &= ~mask;
        else
            record.outputLevel |= mask;
        consolePinConfigured = true;
    }
    // Runs after the merge above, so the port's output already includes the console pin.
    for (int32_t p = 0; p < 16; p++)
        if (IsValidPort(p)) portConfig[p].Emit(codeGen.get(), code, processor.get());
    // Used when the pin was not merged. The #if lets the generated code compile when the macro is
    // not defined.
    if (consolePin && !consolePinConfigured) {
        code->Append("#if defined(VD_CONSOLE_PIN_CFG)\n");
        codeGen->EmitIndent(1, code);
        code->Append("VD_CONSOLE_PIN_CFG;\n#endif\n");
    }
}

void Device::EmitConsolePinDefine(Code* code, const StringList* usedFeatures) {
    // The define is written at most once per device, and only for native code with a console pin.
    if (!code || !native || !consolePin || consolePinDefined) return;
    consolePinDefined = true;
    uint32_t mask;
    bool inverted;
    int32_t address = ConsolePinInfo(mask, inverted);
    code->Append("#define VD_CONSOLE_PIN_CFG\t\t");
    // If the program already uses putPin, the macro calls vdPutPin with the pin and its idle
    // level, so 0x8085 gives vdPutPin(0x85, 0x00). Otherwise it works on the register address and
    // mask directly.
    if (UsesFeature(usedFeatures, "putPin"))
        code->Printf("vdPutPin(0x%02x, 0x%02x)\n", uint32_t(consolePin) & 0xFF, inverted ? 0u : 1u);
    else
        code->Printf(inverted ? "VD_SET_CONSOLE_PIN_INV(0x%04x, 0x%02x)\n"
                              : "VD_SET_CONSOLE_PIN(0x%04x, 0x%02x)\n",
                     uint32_t(address), mask);
}

void Device::EmitPinChangeTable(Code* code, const StringList* usedFeatures) const {
    if (processor && code && UsesFeature(usedFeatures, "Arduino"))
        processor->EmitPinChangeTable(code);
}

// Requests the runtime parts that the settings and used features call for. Interval support
// depends on the RTC, and updateInterval is requested only when both interval and rtcUpdate are in
// use.
void Device::AddRuntimeSymbols(Code* code, const StringList* usedFeatures) const {
    if (!code) return;
    if (processor) processor->AddRuntimeSymbols(code);
    bool interval = UsesFeature(usedFeatures, "interval");
    if (rtcEnabled) {
        EmitRequestMacro(code, "rtc", true);
        if (interval) EmitRequestMacro(code, "intervalTick", true);
        if (UsesFeature(usedFeatures, "rtcUpdate")) {
            EmitRequestMacro(code, "updateRTC", true);
            if (interval) EmitRequestMacro(code, "updateInterval", true);
        }
    }
    // Applies to AVR chips without a standard boot loader, where flashWrite is requested only for
    // programs that use pmWrite.
    if (!UsesStdBootloader() && processor && processor->IsAVR()) {
        EmitRequestMacro(code, "vdGetResetFlags", false);
        if (UsesFeature(usedFeatures, "pmWrite")) EmitRequestMacro(code, "flashWrite", true);
    }
    if (clockPrescalerSet) EmitRequestMacro(code, "vdInitClockPrescaler", false);
}
