// The device's part of a native build's system definitions: the value-setting lines
// that configure the runtime library, the linker symbols of the console and serial
// routines, and the rows of the pin, baud-rate, PWM and 1-Wire tables.
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/device.h"
#include "compiler/target/pinlayout.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// x + 0.5 cut to an integer.
uint32_t Round(double x) { return uint32_t(x + 0.5); }

// The quotients that a zero divisor would fault on write 0 instead.
uint32_t Quotient(uint32_t dividend, uint32_t divisor) { return divisor ? dividend / divisor : 0; }

uint32_t RoundedQuotient(double dividend, uint32_t divisor) {
    return divisor ? Round(dividend / divisor) : 0;
}

// False for a device without a processor, so code behind this test may dereference the processor
// pointer.
bool IsAvr(const Device& device) { return device.processor && device.processor->IsAVR(); }

bool IsXmega(const Device& device) {
    return device.processor && device.processor->family == FamilyATxmega;
}

// A speed of 0 becomes the default here, which keeps the divisions by the console speed away from
// zero. SelectConsoleRoutines instead reads a speed of 0 as no console at all.
uint32_t ConsoleSpeed(const Device& device) {
    return uint32_t(device.consoleSpeed ? device.consoleSpeed : DefaultConsoleSpeed);
}

// The boot loader's entry points and the pair of Flash-write routines.
void EmitBootLoader(const Device& device, Code* code, const StringList* usedFeatures) {
    uint32_t base = device.bootloaderAddress;
    uint32_t writeWord = 0, writePage = 0;
    // The standard boot loader has its entry points two apart from its base: with a base of 0xFC00
    // the word routine is at 0xFC04 and the page routine at 0xFC06. Without that loader or its
    // base, the device's own pair of addresses counts, and only when both are set.
    if (device.stdBootloader && base) {
        EmitSetValue(code, "vd_bootLoader", 1);
        if (!device.isTQDevice) {
            EmitSetValue(code, "vd_getBootVersion", base + 2, "0x%08x");
            EmitSetValue(code, "vd_execMonitor", base + 8, "0x%08x");
        }
        writeWord = base + 4;
        writePage = base + 6;
    } else if (device.writeWordAddress && device.writePageAddress) {
        EmitSetValue(code, "vd_bootLoader", 1);
        writeWord = device.writeWordAddress;
        writePage = device.writePageAddress;
    }
    // A zero word address means that neither branch above found a boot loader, so no Flash-write
    // addresses are written.
    if (writeWord && UsesFeature(usedFeatures, "pmWrite")) {
        EmitSetValue(code, "vd_writeFlashWord", writeWord, "0x%08x");
        EmitSetValue(code, "vd_writeFlashPage", writePage, "0x%08x");
    }
}

// The pins of the SPI and I2C peripherals: each row's first role.
void EmitPeripheralPins(const Device& device, Code* code) {
    static const struct {
        uint32_t flag;
        const char* name;
    } roles[] = {
        {PinSS, "vd_pinSS"},     {PinSCK, "vd_pinSCK"}, {PinMOSI, "vd_pinMOSI"},
        {PinMISO, "vd_pinMISO"}, {PinSDA, "vd_pinSDA"}, {PinSCL, "vd_pinSCL"},
    };
    // A negative pin number ends this walk, and a null table skips it. EmitPinTable stops at 0
    // already, so a row numbered 0 is seen here but not there.
    for (const DevicePinInfo* row = device.pinTable; row && row->pinNumber >= 0; row++) {
        for (const auto& role : roles) {
            // The order of the roles decides for a row with several flags: the first match is
            // written and the break below drops the others.
            if (!(row->flags & role.flag)) continue;
            int32_t port;
            // DecodePin fills in the port index, and the processor's bit mask cuts the bit number
            // out of the same code: port 1 and bit 5 become VD_PORT(B, 5).
            device.processor->DecodePin(row->pinCode, port);
            char text[32];
            snprintf(text, sizeof text, "VD_PORT(%c, %u)", char('A' + port),
                     row->pinCode & device.processor->bitMask);
            EmitSetValueText(code, role.name, text);
            break;
        }
    }
}

void EmitSerialSettings(const Device& device, Code* code, const StringList* usedFeatures) {
    // A program that opens ports itself needs the UART code even when the device has no console
    // channel.
    bool used = device.consoleChannel != 0 || UsesFeature(usedFeatures, "openCom");
    EmitSetValue(code, "vd_uartUsed", used ? 1 : 0);
    // This tests the configured speed, not the default from ConsoleSpeed, so a console speed of 0
    // leaves the flag at 0.
    bool alwaysOpen = device.isTQDevice && device.consoleSpeed != 0 && device.consoleChannel == 1;
    EmitSetValue(code, "vd_com1AlwaysOpen", alwaysOpen ? 1 : 0);
    uint32_t baud = ConsoleSpeed(device);
    EmitSetValue(code, "vd_defBaud", baud);
    EmitSetValue(code, "vd_defBaudDiv", device.BaudDivisor(baud, true));
    if (!IsAvr(device)) return;
    EmitSetValue(code, "vd_defBaudDivFast", device.BaudDivisor(115200, true));
    if (IsXmega(device)) {
        // The count bounds the runtime's walk of the table, which has no row for a
        // rate without a divisor.
        uint32_t rows = device.EmitXmegaBaudTable(nullptr);
        // The null code buffer makes EmitXmegaBaudTable count its rows without writing them. It
        // answers 0 when the clock is a multiple of 115200, and then the number of known speeds is
        // written instead.
        EmitSetValue(code, "vd_uartBaudTableCnt", rows ? rows : device.HwUartSpeedCount());
    }
}

// Either frequency may be 0: the ratio and the tick lengths then come out as 0, because they go
// through the quotient helpers.
void EmitRtcSettings(const Device& device, Code* code) {
    uint32_t f = device.rtcFrequency, t = device.rtcTimerFrequency, scale = device.rtcScale;
    EmitSetValue(code, "vd_rtcTimerFreq", t);
    EmitSetValueReal(code, "vd_rtcTimerFreqFloat", t);
    EmitSetValue(code, "vd_rtcFreq", f);
    EmitSetValueReal(code, "vd_rtcFreqFloat", f);
    EmitSetValue(code, "vd_rtcTimerRatio", Quotient(t, f));
    EmitSetValue(code, "vd_rtcScale", scale);
    EmitSetValue(code, "vd_rtcTickUS", RoundedQuotient(1000000.0, f));
    EmitSetValue(code, "vd_rtcTickMS", RoundedQuotient(1000.0, f));
    EmitSetValue(code, "vd_rtcTimerTickNS", RoundedQuotient(1000000000.0, t));
    EmitSetValue(code, "vd_rtcTimerTickUS", RoundedQuotient(1000000.0, t));
    EmitSetValue(code, "vd_rtcClkSel", uint32_t(device.rtcPrescaleCode));
    if (device.processor)
        EmitSetValue(code, "vd_rtcDivisor",
                     device.processor->PrescalerDivisor(uint32_t(device.rtcTimer),
                                                        uint32_t(device.rtcPrescaleCode)));
    if (IsAvr(device)) {
        EmitSetValue(code, "vd_rtcOCR", uint32_t(device.rtcCompare));
        // A timer that counts from 0 up to the compare value passes through one more state than
        // that value.
        EmitSetValue(code, "vd_rtcModulus", uint32_t(device.rtcCompare) + 1);
    }
    // The fraction 1000 / f in lowest terms turns ticks into milliseconds with small factors: for
    // 512 ticks a second g is 8, so the multiplier is 125 and the divisor 64. The divisor g cannot
    // be 0, since the second argument is 1000; a frequency of 0 gives g = 1000.
    uint32_t g = GreatestCommonDivisor(f, 1000);
    EmitSetValue(code, "vd_msMul", 1000 / g);
    EmitSetValue(code, "vd_msDiv", f / g);
    EmitSetValue(code, "vd_ticksPerMin", f * 60);
    EmitSetValue(code, "vd_ticksPerHour", f * 3600);
    EmitSetValue(code, "vd_ticksPerDay", f * 86400);
    EmitSetValue(code, "vd_fastTicksPerSec", f * scale);
    EmitSetValue(code, "vd_fastTicksPerDay", f * scale * 86400);
}

// Clears a timer's bit in an availability mask; no bit for an absent timer.
uint32_t WithoutTimer(uint32_t mask, int32_t timer) {
    // Numbers outside 0 to 31 are turned away before the shift, whose result C++ leaves undefined
    // for them. Timer 1 taken from the mask 0x000f leaves 0x000d.
    return timer >= 0 && timer < 32 ? mask & ~(1u << timer) : mask;
}

// The timers of the runtime and the delay-loop counts of the clock (AVR only).
void EmitTimerSettings(const Device& device, Code* code, const StringList* usedFeatures) {
    uint32_t c = device.clockFrequency;
    EmitSetValue(code, "vd_timerRTC", uint32_t(device.rtcTimer));
    EmitSetValue(code, "vd_timerIO", uint32_t(device.ioTimer));
    EmitSetValue(code, "vd_timerUART", uint32_t(device.swUartTimer));
    // Starts from all timers the processor reports and takes out those the runtime occupies: the
    // RTC timer if the RTC is on, and the software UART timer if that feature is used. The I/O
    // timer stays in the mask.
    uint32_t available = device.processor->TimerMask();
    if (device.rtcEnabled) available = WithoutTimer(available, device.rtcTimer);
    if (UsesFeature(usedFeatures, "swUART"))
        available = WithoutTimer(available, device.swUartTimer);
    EmitSetValue(code, "vd_timerAvail", available, "0x%04x");
    if (UsesFeature(usedFeatures, "Arduino"))
        device.processor->EmitClockSelects(code, c < 8000000 ? 8 : 64);
    EmitSetValue(code, "vd_delay2_sec", c / 10);
    uint32_t hundreds = c / 100;
    // Tenths of a nanosecond per clock cycle. The clock is divided by 100 first because the full
    // dividend would not fit in 32 bits. At 16 MHz, 1000000000 / 160000 is 6250, which rounds to
    // 625, or 62.5 ns. A clock below 100 Hz writes 0.
    EmitSetValue(code, "vd_deci_ns_per_cycle", hundreds ? (1000000000 / hundreds + 5) / 10 : 0);
    // The quotient carries one extra decimal digit, and adding 5 before dividing by 10 rounds it:
    // at 16 MHz it is 8, and (8 + 5) / 10 gives 1. The next line rounds in the same way.
    EmitSetValue(code, "vd_usDelay_min", (Quotient(140000000, c) + 5) / 10);
    EmitSetValue(code, "vd_1us_adjust", (Quotient(100000000, c) + 5) / 10);
    // The clock cycles in a microsecond divided by three, at 16 MHz 5. Clocks under 3 MHz would
    // give 0, so the count is held at 1 or more.
    EmitSetValue(code, "vd_1us_loopCount", std::max(c / 3000000, 1u));
    EmitSetValue(code, "vd_10us_loopCount", c * 10 / 3000000);
    // This count divides the cycles by four, where the two above divide by three: 100 us at 16 MHz
    // are 1600 cycles and give 400. The 32-bit product holds for clocks up to about 42.9 MHz.
    EmitSetValue(code, "vd_100us_loopCount", c * 100 / 4000000);
    EmitSetValue(code, "vd_deci_us_rtc_tick",
                 RoundedQuotient(10000000.0, device.rtcTimerFrequency));
}

// Runs for non-AVR devices too, which get the channel count and the speed limits and stop there.
void EmitSwUartSettings(const Device& device, Code* code) {
    EmitSetValue(code, "vd_swUartChanCnt", device.commChannels);
    EmitSetValue(code, "vd_swUartMinSpeed", uint32_t(device.swUartMinSpeed));
    EmitSetValue(code, "vd_swUartMaxSpeed", device.swUartMaxSpeed);
    if (!IsAvr(device)) return;
    uint32_t divisor = uint32_t(device.swUartDivisor);
    EmitSetValue(code, "vd_swUartClkSel",
                 device.processor->DivisorCode(uint32_t(device.swUartTimer), divisor));
    EmitSetValue(code, "vd_swUartDivisor", divisor);
    EmitSetValue(code, "vd_swUartBaseSpeed", uint32_t(device.swUartBaseSpeed));
    // Counting and writing share one function, so this number matches the rows that
    // EmitSwUartBaudTable later writes for the same settings.
    EmitSetValue(code, "vd_swUartBaudTableCnt", device.EmitSwUartBaudTable(nullptr));
}

// The console output pin of a software serial console (AVR only).
void EmitConsolePin(const Device& device, Code* code) {
    uint32_t mask;
    bool inverted;
    int32_t address = device.ConsolePinInfo(mask, inverted);
    // An empty mask means that the console pin gives no output bit, and then none of the three
    // values is written.
    if (!mask) return;
    uint32_t c = device.clockFrequency;
    EmitSetValue(code, "vd_serOutPort", uint32_t(address), "0x%04x");
    EmitSetValue(code, "vd_serOutMask", mask, "0x%02x");
    // Clock cycles per bit, rounded by computing twice the quotient, adding 1 and halving. At 16
    // MHz and 19200 baud, 1666 becomes 833 cycles, and the delay count below is (1666 - 30) / 8 =
    // 204.
    uint32_t cycles = (2 * c / ConsoleSpeed(device) + 1) >> 1;
    EmitSetValue(code, "vd_serOutDelayCnt", (2 * cycles - 30) >> 3);
}

// The pin that a serial read toggles, through the port's toggle register (AVR only).
void EmitReadStrobe(const Device& device, Code* code) {
    int32_t port;
    uint32_t mask = device.PinInfo(device.serialReadStrobe, port);
    char name[32];
    // The register is found by name, and the name depends on the family: on the classic families,
    // port 1 gives PINB, where writing a one bit toggles the output. Other families leave without
    // writing anything.
    switch (device.processor->family) {
    case FamilyATtiny:
    case FamilyATmega:
    case FamilyAT90CAN:
    case FamilyAT90USB: snprintf(name, sizeof name, "PIN%c", char('A' + port)); break;
    case FamilyATxmega:
        snprintf(name, sizeof name, "PORT%c_OUTTGL", PortLetter(uint32_t(port)));
        break;
    default: return;
    }
    if (!mask) return;
    EmitSetValue(code, "vd_serInStrobePort",
                 uint32_t(device.processor->RegisterAddress(name)) & 0xFFFF, "0x%04x");
    EmitSetValue(code, "vd_serInStrobeMask", mask, "0x%02x");
}

void EmitIoTimerSettings(const Device& device, Code* code) {
    uint32_t c = device.clockFrequency;
    uint32_t timer = uint32_t(device.ioTimer);
    EmitSetValue(code, "vd_timerSpeed1_divisor", device.timerSpeed1Divisor);
    if (device.processor)
        EmitSetValue(code, "vd_timerSpeed1_clkSel",
                     device.processor->DivisorCode(timer, device.timerSpeed1Divisor));
    if (!IsAvr(device)) return;
    uint32_t divisor2 = uint32_t(device.timerSpeed2Divisor);
    EmitSetValue(code, "vd_timerSpeed2_divisor", divisor2);
    EmitSetValue(code, "vd_timerSpeed2_clkSel", device.processor->DivisorCode(timer, divisor2));
    // Nonzero only for a TQ device at exactly 14.7456 MHz; any other clock or device writes 0.
    EmitSetValue(code, "vd_ioScaling", device.isTQDevice && c == 14745600 ? 2 : 0);
    // Thousandths of the clock, rounded: 14745600 / 100 is 147456, and adding 5 and dividing by 10
    // gives 14746.
    EmitSetValue(code, "vd_ioTicksPerMS", (c / 100 + 5) / 10);
}

// I2C, ADC, tone, PWM, X-10 and clock-system settings.
void EmitPeripheralSettings(const Device& device, Code* code, const StringList* usedFeatures,
                            StringList* linkerOptions) {
    // The caller must have checked that the device has a processor, since it is dereferenced at
    // once.
    const Processor& processor = *device.processor;
    uint32_t c = device.clockFrequency;
    uint32_t hw, sw;
    // This call fills hw and sw as well as returning the bit time, so it must come before the
    // lines that write them. Processors other than AVR receive only the software rate.
    uint32_t bitTime = processor.TwiParameters(c, hw, sw);
    EmitSetValue(code, "vd_i2cStdRateSW", sw);
    if (!processor.IsAVR()) return;
    EmitSetValue(code, "vd_i2cStdRateHW", hw);
    EmitSetValue(code, "vd_sioStdBitTime", bitTime);
    EmitSetValue(code, "vd_adcChanCnt", device.AnalogPinCount());
    uint32_t adcDivisor;
    // AdcPrescaler returns the select code and also sets adcDivisor, which the ATxmega settling
    // time at the end of the function needs.
    EmitSetValue(code, "vd_adcClkSel", processor.AdcPrescaler(c, adcDivisor));
    if (UsesFeature(usedFeatures, "freqOut"))
        EmitSetValue(code, "vd_sineCyclesPerMS", processor.SineCyclesPerMs(c));
    if (device.ocModulateSet) EmitSetValue(code, "vd_ocModTimerEnbl", device.ocModulate & 0xFF);
    if (UsesFeature(usedFeatures, "pwm16")) {
        EmitSetValueReal(code, "vd_pwm16_maxFreqPFC", c / 3.0);
        EmitSetValueReal(code, "vd_pwm16_maxFreqFast", c / 4.0);
    }
    if (UsesFeature(usedFeatures, "pwm8")) {
        // One PWM period takes 510 clock cycles in the first mode and 256 in the second: 16 MHz
        // gives about 31372.5 Hz and 62500 Hz.
        EmitSetValueReal(code, "vd_pwm8_baseFreqPFC", c / 510.0);
        EmitSetValueReal(code, "vd_pwm8_baseFreqFast", c / 256.0);
    }
    // The timer's modulus, compare value plus one, is handed over just as vd_rtcModulus is
    // written. A timer frequency of 0 skips the X-10 constants.
    if (device.rtcTimerFrequency && UsesFeature(usedFeatures, "X-10"))
        processor.EmitX10Constants(code, device.x10Channels, device.rtcTimerFrequency,
                                   uint32_t(device.rtcCompare) + 1, usedFeatures, linkerOptions);
    if (processor.family != FamilyATxmega) return;
    EmitSetValue(code, "vd_xoscCtrl", device.xoscCtrl & 0xFF, "0x%02x");
    EmitSetValue(code, "vd_oscCtrl", device.oscCtrl & 0xFF, "0x%02x");
    EmitSetValue(code, "vd_pllCtrl", device.pllCtrl & 0xFF, "0x%02x");
    EmitSetValue(code, "vd_psCtrl", device.psCtrl & 0xFF, "0x%02x");
    EmitSetValue(code, "vd_clkCtrl", device.clkCtrl & 0xFF, "0x%02x");
    EmitSetValue(code, "vd_adcSettleTime", processor.AdcSettleTime(c, adcDivisor));
}

// The symbol-fix table entries and linker options of the runtime routines the build
// selects by name.
class SymbolFixes {
public:
    // Neither pointer is owned, and either may be null: Select still adds linker options without a
    // code buffer, and still collects entries without an option list.
    SymbolFixes(Code* code, StringList* linkerOptions) : code(code), linkerOptions(linkerOptions) {}

    // "--defsym,<alias>=<name>", with a fix entry for the name when fixed is set.
    void Select(const char* alias, const char* name, bool fixed = true) {
        // An entry takes the address of the routine, so the generated program itself refers to it
        // and the linker has to resolve the name.
        if (fixed) entries.Printf("\t(vdAddress_t)&%s,\n", name);
        char option[128];
        snprintf(option, sizeof option, "--defsym,%s=%s", alias, name);
        if (linkerOptions) linkerOptions->AddUnique(option);
    }

    void Finish(bool avr) {
        // Runs once, after the last Select. With no entries it writes nothing, so no empty array
        // is generated.
        if (!code || !entries.Size()) return;
        code->Append("const vdAddress_t vd_mapSymFix[] =\n{\n");
        code->AppendCode(&entries, 0);
        code->Append("};\n");
        // AVR builds get a macro used as a statement; the others get a define that later text can
        // test.
        code->Append(avr ? "VD_MAP_SYM_FIX;\n" : "#define VD_USE_MAP_SYM_FIX\n");
    }

private:
    Code* code;
    StringList* linkerOptions;
    // Entries are gathered apart from the output because the array's opening lines are written
    // only when at least one entry exists.
    Code entries{CodeTypeC};
};

// The kind of the console's routines: hardware or software UART, or an output pin.
const char* ConsoleKind(uint32_t channel) {
    if (!channel) return "Pin";
    // Channels 3 to 6 are software UARTs, and every other nonzero channel counts as hardware.
    return channel >= 3 && channel <= 6 ? "SW" : "HW";
}

void SelectConsoleRoutines(const Device& device, SymbolFixes& fixes,
                           const StringList* usedFeatures) {
    // A console needs a speed and either a channel or an output pin; otherwise no console routine
    // is chosen.
    if ((!device.consoleChannel && !device.consolePin) || !device.consoleSpeed) return;
    const char* kind = ConsoleKind(device.consoleChannel);
    char name[64];
    // An AVR program signs on only where its start-up opens the console for output.
    const bool signsOn = UsesFeature(usedFeatures, "signOn") &&
                         (!IsAvr(device) || device.consolePin || device.ConsoleSendsAtStart());
    if (signsOn || Device::SendsToConsole(usedFeatures)) {
        // Off AVR, a debug channel of 0 or more sends console output to vdDbgChar. Otherwise the
        // kind completes the name: channel 1 gives vdSendByteHW and the option
        // "--defsym,vdSendByte=vdSendByteHW".
        if (device.debugChannel < 0 || IsAvr(device))
            snprintf(name, sizeof name, "vdSendByte%s", kind);
        else
            snprintf(name, sizeof name, "vdDbgChar");
        fixes.Select("vdSendByte", name);
    }
    // Input needs a real channel, since a console on a bare pin only sends.
    if (Device::ReadsConsole(usedFeatures) && device.consoleChannel) {
        snprintf(name, sizeof name, "vdGetChar%s", kind);
        fixes.Select("vdGetChar", name);
    }
}

// The baud divisor routine: simple arithmetic, a table or a full computation.
void SelectBaudDivisor(const Device& device, SymbolFixes& fixes, const StringList* usedFeatures) {
    // The features are tested from the strongest need down: baudDiv or Arduino wins over
    // baudDivDirect, and openCom alone gets the Null routine. If none is used, no alias is made.
    const char* kind = nullptr;
    if (UsesFeature(usedFeatures, "baudDiv") || UsesFeature(usedFeatures, "Arduino")) {
        // Simple arithmetic serves when the clock is a multiple of 115200, as 14745600 is with
        // 128; 16000000 is not. The table is chosen under the same clock test as
        // EmitXmegaBaudTable uses for writing rows, so the two conditions must change together.
        kind = "Simple";
        if (IsAvr(device) && device.clockFrequency % 115200 != 0)
            kind = IsXmega(device) ? "Table" : "Complex";
    } else if (UsesFeature(usedFeatures, "baudDivDirect")) {
        kind = "Direct";
    } else if (UsesFeature(usedFeatures, "openCom")) {
        kind = "Null";
    }
    if (!kind) return;
    char name[64];
    snprintf(name, sizeof name, "vdBaudDiv%s", kind);
    // The Null routine gets the linker alias but no entry in the fix table.
    fixes.Select("vdBaudDivisor", name, strcmp(kind, "Null") != 0);
}

// Writes the 1-Wire delays three to a line.
void EmitDelayRows(Code* code, const uint32_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        if (i % 3 == 0) code->Append("\t");
        code->Printf("%6u", values[i] & 0xFFFF);
        // The last value takes no comma, and a comma after each third value also ends the line, so
        // 18 values fill six lines.
        if (i + 1 < count) code->Append(i % 3 == 2 ? ",\n" : ",");
    }
    code->Append("\n");
}

}  // namespace

// Euclid's method: 1000 and 512 leave 488, then 24, 8 and 0, so the answer is 8. If one argument
// is 0 the other is returned, and two zeros give 0.
uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b) {
    uint32_t larger = std::max(a, b), smaller = std::min(a, b);
    while (smaller) {
        uint32_t rest = larger % smaller;
        larger = smaller;
        smaller = rest;
    }
    return larger;
}

void Device::EmitConstants(Code* code, const StringList* usedFeatures, StringList* linkerOptions) {
    if (!code) return;
    // Implies a processor, so the steps guarded by this flag pass the device on without testing
    // the pointer again.
    bool avr = IsAvr(*this);
    if (avr) EmitBootLoader(*this, code, usedFeatures);
    if (processor) {
        processor->EmitDeviceDefines(code, usedFeatures);
        EmitPeripheralPins(*this, code);
    }
    if (avr && clockPrescalerSet) EmitSetValue(code, "vd_cpuPrescale", uint32_t(cpuPrescale));
    EmitSetValue(code, "vd_cpuFreq", clockFrequency);
    EmitSetValueReal(code, "vd_cpuFreqFloat", clockFrequency);
    EmitSetValue(code, "vd_consoleChan", consoleChannel);
    if (processor && processor->HasSerialChannels()) EmitSerialSettings(*this, code, usedFeatures);
    if (rtcEnabled) EmitRtcSettings(*this, code);
    if (avr) EmitTimerSettings(*this, code, usedFeatures);
    if (UsesFeature(usedFeatures, "swUART")) EmitSwUartSettings(*this, code);
    if (avr && consolePin) EmitConsolePin(*this, code);
    if (avr && serialReadStrobe && processor->HasPinToggle()) EmitReadStrobe(*this, code);
    EmitIoTimerSettings(*this, code);
    if (processor) EmitPeripheralSettings(*this, code, usedFeatures, linkerOptions);
}

// Each selection adds its linker option at once but only collects its table entry, so Finish has
// to come after all of them.
void Device::EmitLinkerSymbols(Code* code, const StringList* usedFeatures,
                               StringList* linkerOptions) const {
    SymbolFixes fixes(code, linkerOptions);
    SelectConsoleRoutines(*this, fixes, usedFeatures);
    SelectBaudDivisor(*this, fixes, usedFeatures);
    char name[64];
    // The data block's name carries the channel count: four channels select vdUartData4.
    if (commChannels &&
        (UsesFeature(usedFeatures, "swUART") || UsesFeature(usedFeatures, "comChan"))) {
        snprintf(name, sizeof name, "vdUartData%u", commChannels);
        fixes.Select("vdUartData", name);
    }
    if (IsAvr(*this) && UsesFeature(usedFeatures, "X-10")) {
        snprintf(name, sizeof name, "vd_x10_Data%u", x10Channels);
        fixes.Select("vd_x10_Data", name);
    }
    fixes.Finish(IsAvr(*this));
}

// False also tells the caller that nothing was written because the RTC is off or the processor or
// buffer is absent.
bool Device::EmitRtcDefines(Code* code) const {
    if (!rtcEnabled || !processor || !code) return false;
    return processor->EmitTimerDefines(code, uint32_t(rtcTimer));
}

// Writes one pin code per consecutive pin number, so that pin n sits at index n - firstPin.
// Returns the number of entries, fillers included; with no usable row both results are 0.
uint32_t Device::EmitPinTable(Code* code, uint32_t& firstPin) const {
    firstPin = 0;
    if (!pinTable || !code) return 0;
    // A TQ module's table may begin with rows of pins the module does not bring out.
    const DevicePinInfo* row = pinTable;
    // Only the leading rows are dropped, which moves firstPin up. Such a row further down keeps
    // its place.
    if (isTQDevice && (row->flags & PinNotOnTQ))
        while (row->pinNumber > 0 && (row->flags & PinNotOnTQ)) row++;
    if (row->pinNumber <= 0) {
        code->Append("\n");
        return 0;
    }
    firstPin = uint32_t(row->pinNumber);
    uint32_t count = 0;
    // The number advances by one each turn, but the row only when its number is reached. Rows 5, 6
    // and 8 therefore write four entries, with 0 standing in for pin 7.
    for (uint32_t number = firstPin; row->pinNumber > 0; number++) {
        uint32_t pinCode = 0;
        // Pin numbers must rise strictly. After a duplicate or a step back, the running number has
        // passed the row and would never meet it again.
        if (number > uint32_t(row->pinNumber)) ThrowInternal("unexpected pin table entry");
        if (number == uint32_t(row->pinNumber)) {
            // A pin that the module does not bring out is written as 0, so that the pins after it
            // keep their index.
            if (!(isTQDevice && (row->flags & PinNotOnTQ))) pinCode = row->pinCode;
            row++;
        }
        if (count == 0)
            code->Append("\t");
        else
            code->Append(count % 8 == 0 ? ",\n\t" : ", ");
        code->Printf("0x%02x", pinCode);
        count++;
    }
    code->Append("\n");
    return count;
}

// Speeds configured for the device replace the default table, which ends at a row with baud 0.
uint32_t Device::HwUartSpeedCount() const {
    if (hwUartSpeeds.Count()) return uint32_t(hwUartSpeeds.Count());
    uint32_t count = 0;
    while (ConsoleBaudTable[count].baud) count++;
    return count;
}

// With a null buffer the rows are only counted, by the same rules as when they are written;
// EmitSerialSettings relies on that for the table's length.
uint32_t Device::EmitXmegaBaudTable(Code* code) const {
    if (!IsXmega(*this) || clockFrequency % 115200 == 0) return 0;
    std::vector<uint32_t> speeds;
    for (int i = 0; i < hwUartSpeeds.Count(); i++)
        speeds.push_back(uint32_t(hwUartSpeeds.GetAt(i)));
    // Configured speeds are put in ascending order. The default rates, used when none are
    // configured, keep the order of their table.
    std::sort(speeds.begin(), speeds.end());
    if (speeds.empty())
        for (const ConsoleBaudInfo* row = ConsoleBaudTable; row->baud; row++)
            speeds.push_back(row->baud);
    uint32_t rows = 0;
    for (uint32_t baud : speeds) {
        uint32_t divisor = processor->BaudDivisor(baud, clockFrequency, true);
        if (!divisor) continue;
        if (code) {
            // The separator goes before a row rather than after it, so a skipped rate leaves no
            // stray comma.
            if (rows) code->Append(",\n");
            code->Printf("\t{ %6u,", baud);
            code->TabTo(17);
            code->Printf("0x%04x }", divisor & 0xFFFF);
        }
        rows++;
    }
    if (code && rows) code->Append("\n");
    return rows;
}

uint32_t Device::EmitSwUartBaudTable(Code* code) const {
    // The 64-bit type lets the doubling below pass a limit near the top of the 32-bit range
    // without wrapping back under it.
    uint64_t speed = uint32_t(swUartBaseSpeed ? swUartBaseSpeed : swUartMinSpeed);
    uint32_t divisor = uint32_t(swUartDivisor);
    // A speed of 0 would double forever, so it is refused here, as are a missing divisor and a
    // start above the maximum.
    if (!speed || !divisor || speed > swUartMaxSpeed) return 0;
    uint32_t rows = 0;
    // Speeds double from the start up to and including the maximum: 300 to 9600 gives six rows. A
    // null buffer only counts them.
    for (; speed <= swUartMaxSpeed; speed *= 2, rows++) {
        if (!code) continue;
        uint32_t product = 4 * uint32_t(speed) * divisor;
        // Timer counts for a quarter of a bit, less one: at 16 MHz, divisor 8 and 1200 baud,
        // 16000000 / 38400 rounds to 417 and 416 is written.
        uint32_t count = RoundedQuotient(clockFrequency, product) - 1;
        code->Printf("\t{ %u,%s\t%u },\n", uint32_t(speed), speed < 10000 ? "\t" : "", count);
    }
    return rows;
}

// The rows come from the processor, which gets only the buffer and the clock; without either
// pointer the count is 0.
uint32_t Device::EmitPwm16Table(Code* code) const {
    return processor && code ? processor->EmitPwm16Table(code, clockFrequency) : 0;
}

uint32_t Device::EmitOneWireDelays(Code* code) {
    static const uint32_t wholeSteps[9] = {6, 15, 70, 6, 60, 70, 480, 550, 960};
    static const double fineSteps[9] = {1.5, 2.25, 10, 1.5, 7.5, 10, 70, 78.5, 118.5};
    // The delays are computed once and kept, so the clock must be settled before the first call; a
    // later change would not reach them. Even a call with a null buffer fills them in.
    if (!oneWireDelaysKnown) {
        // ATxmega delays are counted at half the clock.
        uint32_t f = IsXmega(*this) ? clockFrequency / 2 : clockFrequency;
        for (uint32_t i = 0; i < 9; i++) {
            // Microseconds to clock counts, rounded: 6 us at 16 MHz is 1600000 * 6 / 10000 = 960,
            // then (960 + 5) / 10 = 96. Dividing by 10 first keeps the longest delay, 960 us,
            // within 32 bits at such clocks.
            oneWireDelays[i] = (((f / 10) * wholeSteps[i]) / 10000 + 5) / 10;
            // The second set of nine has fractions of a microsecond and is computed in floating
            // point: 2.25 us at 16 MHz gives 36.
            oneWireDelays[9 + i] = Round(f * fineSteps[i] * 0.000001);
        }
        oneWireDelaysKnown = true;
    }
    if (!processor || !code) return 0;
    EmitDelayRows(code, oneWireDelays, 18);
    return 18;
}
