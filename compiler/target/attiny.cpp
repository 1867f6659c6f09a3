// The ATtiny chip groups. Chip facts, timers, pins and packages follow the Atmel data
// sheets of the chips named at each table.
#include "compiler/target/attiny.h"
#include "compiler/core/code.h"
#include "compiler/target/pinlayout.h"

namespace {
constexpr int32_t T8 = TimerStd | Timer8Bit | TimerHasTCCRB | TimerHasOCRB;
constexpr int32_t T16 = TimerStd | TimerHasOCRB;
constexpr TimerInfo End = {nullptr, -1, 0};

const ClassicChip TinyChips[] = {
    {1, "tiny24", "1e910b", nullptr, 0, nullptr, nullptr, "avr25", 2, 0, 128, 128},
    {2, "tiny44", "1e9207", nullptr, 0, nullptr, nullptr, "avr25", 4, 0, 256, 256},
    {5, "tiny84", "1e930c", nullptr, 0, nullptr, nullptr, "avr25", 8, 0, 512, 512},
    {3, "tiny441", "1e9215", nullptr, 0, nullptr, nullptr, "avr25", 4, 16, 256, 256},
    {6, "tiny841", "1e9315", nullptr, 0, nullptr, nullptr, "avr25", 8, 16, 512, 512},
    {4, "tiny48", "1e9209", nullptr, 0, nullptr, nullptr, "avr25", 4, 0, 256, 64},
    {7, "tiny88", "1e9311", nullptr, 0, nullptr, nullptr, "avr25", 8, 0, 512, 64},
    {8, "tiny261", "1e910c", nullptr, 0, nullptr, nullptr, "avr25", 2, 0, 128, 128},
    {9, "tiny461", "1e9208", nullptr, 0, nullptr, nullptr, "avr25", 4, 0, 256, 256},
    {10, "tiny861", "1e930d", nullptr, 0, nullptr, nullptr, "avr25", 8, 0, 512, 512},
    {11, "tiny87", "1e9387", nullptr, 0, nullptr, nullptr, "avr25", 8, 128, 512, 512},
    {12, "tiny167", "1e9487", nullptr, 0, nullptr, nullptr, "avr35", 16, 0, 512, 512},
    {13, "tiny1634", "1e9412", nullptr, 0, nullptr, nullptr, "avr35", 16, 32, 1024, 256},
    {14, "tiny828", "1e9314", nullptr, 0, nullptr, nullptr, "avr25", 8, 0, 512, 256},
    {15, "tiny2313", "1e910a", nullptr, 0, nullptr, nullptr, "avr25", 2, 0, 128, 128},
    {16, "tiny4313", "1e920d", nullptr, 0, nullptr, nullptr, "avr25", 4, 0, 256, 256},
    {0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0},
};

// ATtiny24/44/84 and 441/841, PDIP-14 and SOIC-14.
VD_PIN_LAYOUT(Tiny14Pins, "- B.0 B.1 - B.2 A.7*! A.6*d A.5* A.4*c A.3* A.2* A.1* A.0* -");
// ATtiny261/461/861, PDIP-20 and SOIC-20.
VD_PIN_LAYOUT(TinyX61Pins,
              "B.0d B.1 B.2c B.3 - - B.4* B.5* B.6* - A.7* A.6* A.5* A.4* - - "
              "A.3 A.2* A.1* A.0*");
// ATtiny2313/4313, PDIP-20 and SOIC-20.
VD_PIN_LAYOUT(TinyX13Pins,
              "- D.0 D.1 A.1 A.0 D.2 D.3 D.4 D.5 - D.6! B.0 B.1 B.2 B.3 B.4 "
              "B.5d B.6 B.7c -");
// ATtiny87/167, SOIC-20.
// SPI: MISO PA2, MOSI PA4, SCK PA5, SS PA6; ICP1 on PA4; PB4 (XTAL1) has no ADC input.
VD_PIN_LAYOUT(TinyX7Pins,
              "A.0* A.1* A.2*i A.3* - - A.4*!o A.5*k A.6*s A.7* - B.6* B.5* B.4 - - "
              "B.3 B.2 B.1 B.0");
// ATtiny1634, SOIC-20 (ICP1 on PC1).
VD_PIN_LAYOUT(Tiny1634Pins,
              "B.0* A.7* A.6* A.5* A.4* A.3* A.2* A.1* A.0* - - C.5* C.4* - C.2* "
              "C.1! C.0* B.3* B.2* B.1*");
// ATtiny48/88, PDIP-28 and TQFP-32 (the ATmega48 footprints; PA0-PA3 and PC7 of the
// 32-pin package are reached by port and bit).
VD_PIN_LAYOUT(TinyX8Pins28,
              "- D.0 D.1 D.2 D.3 D.4 - - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o "
              "B.4i B.5k - - - C.0* C.1* C.2* C.3* C.4*d C.5*c");
// ATtiny48/88 MLF-28 (data sheet, 28 MLF top view): the PDIP-28 ring starting at PD3.
VD_PIN_LAYOUT(TinyX8Pins28Mlf,
              "D.3 D.4 - - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i B.5k - "
              "- - C.0* C.1* C.2* C.3* C.4*d C.5*c - D.0 D.1 D.2");
VD_PIN_LAYOUT(TinyX8Pins32,
              "D.3 D.4 A.0 - A.1 - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i "
              "B.5k - A.2* - - A.3* C.0* C.1* C.2* C.3* C.4*d C.5*c - D.0 D.1 D.2 "
              "~C.7");
// ATtiny828, TQFP-32: the 28 port pins in port order around the supply pins.
VD_PIN_LAYOUT(Tiny828Pins,
              "A.0* A.1* A.2* A.3* A.4* A.5* A.6* A.7* B.0* B.1* B.2* B.3* B.4* "
              "B.5* B.6* B.7* - - C.0 C.1d C.2 C.3c C.4 C.5 C.6 C.7 - - D.0 D.1 "
              "D.2 D.3");

const PackageInfo Tiny14Packages[] = {
    {3, Tiny14Pins.data(), 0}, {12, Tiny14Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo TinyX41Packages[] = {{12, Tiny14Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo TinyX61Packages[] = {
    {4, TinyX61Pins.data(), 0}, {13, TinyX61Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo TinyX13Packages[] = {
    {4, TinyX13Pins.data(), 0}, {13, TinyX13Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo TinyX7Packages[] = {{13, TinyX7Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo Tiny1634Packages[] = {{13, Tiny1634Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo TinyX8Packages[] = {{5, TinyX8Pins28.data(), 0},
                                      {22, TinyX8Pins28Mlf.data(), 0},
                                      {8, TinyX8Pins32.data(), 0},
                                      {23, TinyX8Pins32.data(), 0},
                                      {0, nullptr, 0}};
const PackageInfo Tiny828Packages[] = {
    {8, Tiny828Pins.data(), 0}, {23, Tiny828Pins.data(), 0}, {0, nullptr, 0}};

const TimerInfo TinyTimers[] = {{StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, 0}, End};
// ATtiny48/88: Timer0 has no TCCR0B and no output pins.
const TimerInfo TinyX8Timers[] = {{StdTimerPrescalers, TimerStd | Timer8Bit | TimerHasOCRB, 0},
                                  {StdTimerPrescalers, T16, 0},
                                  End};
const TimerInfo TinyX41Timers[] = {
    {StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, 0}, {StdTimerPrescalers, T16, 0}, End};
// ATtiny261/461/861: Timer0 is 8/16-bit (TCCR0A/B, OCR0A/B), Timer1 the 10-bit high-speed
// timer (TCCR1A to E, OCR1A to D).
const TimerInfo TinyX61Timers[] = {
    {StdTimerPrescalers, Timer8Bit | TimerHasTCCRB | TimerHasOCRB, 0},
    {HighSpeedTimerPrescalers, Timer8Bit | TimerHasTCCRB | TimerHasOCRB | TimerHasOCRC, 0},
    End};
// ATtiny87/167: Timer0 is the asynchronous 8-bit timer with the one compare unit OCR0A.
const TimerInfo TinyX7Timers[] = {{AsyncTimerPrescalers, TimerStd | Timer8Bit | TimerHasTCCRB, 0},
                                  {StdTimerPrescalers, T16, 0},
                                  End};

// ATtiny441/841: the timer outputs are routed to TOCC0-TOCC7 (PA1-PA7, PB2).
const OcPinInfo TinyX41OcPins[] = {
    {0x81, 0, 0, 0, 0}, {0x82, 0, 1, 0, 1}, {0x83, 1, 0, 0, 2}, {0x84, 1, 1, 0, 3},
    {0x85, 2, 0, 0, 4}, {0x86, 2, 1, 0, 5}, {0, 0, 0, 0, 0},
};
// ATtiny828: the timer outputs are routed to TOCC0-TOCC7 (PC0-PC7).
const OcPinInfo Tiny828OcPins[] = {
    {0x90, 0, 0, 0, 0}, {0x91, 0, 1, 0, 1}, {0x92, 1, 0, 0, 2}, {0x93, 1, 1, 0, 3}, {0, 0, 0, 0, 0},
};
// Fixed outputs: ATtiny48/88 (OC1A PB1, OC1B PB2), ATtiny87/167 (OC0A PA2; OC1A and OC1B
// on their U outputs PB0 and PB1), ATtiny1634, ATtiny2313/4313.
const OcPinInfo TinyX8OcPins[] = {{0x89, 1, 0, 0, 0}, {0x8a, 1, 1, 0, 0}, {0, 0, 0, 0, 0}};
const OcPinInfo TinyX7OcPins[] = {
    {0x82, 0, 0, 0, 0}, {0x88, 1, 0, 0, 0}, {0x89, 1, 1, 0, 0}, {0, 0, 0, 0, 0}};
const OcPinInfo Tiny1634OcPins[] = {{0x90, 0, 0, 0, 0},
                                    {0x85, 0, 1, 0, 0},
                                    {0x8b, 1, 0, 0, 0},
                                    {0x86, 1, 1, 0, 0},
                                    {0, 0, 0, 0, 0}};
const OcPinInfo TinyX13OcPins[] = {{0x8a, 0, 0, 0, 0},
                                   {0x9d, 0, 1, 0, 0},
                                   {0x8b, 1, 0, 0, 0},
                                   {0x8c, 1, 1, 0, 0},
                                   {0, 0, 0, 0, 0}};
const OcPinInfo TinyX4OcPins[] = {
    {0x8a, 0, 0, 0, 0}, {0x87, 0, 1, 0, 0}, {0x86, 1, 0, 0, 0}, {0x85, 1, 1, 0, 0}, {0, 0, 0, 0, 0},
};

// ATtiny24/44/84 and 441/841: PB0 to PB3 on PCMSK1.
const IntSourceInfo TinyAB_PcInts[] = {PcInt('A', 0, 0xFF), PcInt('B', 1, 0x0F), PcEnd};
// ATtiny261/461/861 and 87/167: all of ports A and B.
const IntSourceInfo TinyAB8_PcInts[] = {PcInt('A', 0, 0xFF), PcInt('B', 1, 0xFF), PcEnd};
// ATtiny48/88: port B on PCMSK0, C on 1, D on 2, PA0 to PA3 on 3.
const IntSourceInfo TinyX8PcInts[] = {PcInt('A', 3, 0x0F), PcInt('B', 0, 0xFF), PcInt('C', 1, 0xFF),
                                      PcInt('D', 2, 0xFF), PcEnd};
// ATtiny1634: PB0 to PB3 and PC0 to PC5.
const IntSourceInfo Tiny1634PcInts[] = {PcInt('A', 0, 0xFF), PcInt('B', 1, 0x0F),
                                        PcInt('C', 2, 0x3F), PcEnd};
// ATtiny828: ports A to C and PD0 to PD3.
const IntSourceInfo Tiny828PcInts[] = {PcInt('A', 0, 0xFF), PcInt('B', 1, 0xFF),
                                       PcInt('C', 2, 0xFF), PcInt('D', 3, 0x0F), PcEnd};
// ATtiny2313: port B; the 2313A and 4313 add PA0 to PA2 and PD0 to PD6.
const IntSourceInfo TinyX13PcInts[] = {PcInt('B', 0, 0xFF), PcInt('A', 1, 0x07, ATTR_ENH),
                                       PcInt('D', 2, 0x7F, ATTR_ENH), PcEnd};

// External interrupts: ISR id 12 + n, the vector and the pin of INTn.
const PeripheralPinInfo TinyX4IntPins[] = {IntAt(0, 1, 'B', 2)};
// ATtiny48/88 and 2313/4313: INT0 and INT1 on PD2 and PD3.
const PeripheralPinInfo TinyPortDIntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3)};
const PeripheralPinInfo TinyX7IntPins[] = {IntAt(0, 1, 'B', 6), IntAt(1, 2, 'A', 3)};
const PeripheralPinInfo Tiny1634IntPins[] = {IntAt(0, 1, 'C', 2)};
const uint8_t TinyX4X10Ints[] = {PinOf('B', 2)};
const uint8_t TinyPortDX10Ints[] = {PinOf('D', 2), PinOf('D', 3)};
const uint8_t TinyX7X10Ints[] = {PinOf('B', 6), PinOf('A', 3)};
const uint8_t Tiny1634X10Ints[] = {PinOf('C', 2)};

// Input capture (keyed by the ICP1 pin) and output compare of timer 1 (by its OC1x pins),
// from the "Alternate Port Functions" tables of the data sheets.
const IsrKeyInfo TinyX4InCapt[] = {IsrAt(IsrInCapt1, 'A', 7), IsrEnd};
const IsrKeyInfo TinyX4OutCapt[] = {IsrAt(IsrOutCapt1, 'A', 6), IsrAt(IsrOutCapt1, 'A', 5), IsrEnd};
const IsrKeyInfo TinyX8InCapt[] = {IsrAt(IsrInCapt1, 'B', 0), IsrEnd};
const IsrKeyInfo TinyX8OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 1), IsrAt(IsrOutCapt1, 'B', 2), IsrEnd};
const IsrKeyInfo TinyX7InCapt[] = {IsrAt(IsrInCapt1, 'A', 4), IsrEnd};
const IsrKeyInfo TinyX7OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 0), IsrAt(IsrOutCapt1, 'B', 1), IsrEnd};
const IsrKeyInfo Tiny1634InCapt[] = {IsrAt(IsrInCapt1, 'C', 1), IsrEnd};
const IsrKeyInfo Tiny1634OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 3), IsrAt(IsrOutCapt1, 'A', 6),
                                      IsrEnd};
const IsrKeyInfo TinyX13InCapt[] = {IsrAt(IsrInCapt1, 'D', 6), IsrEnd};
const IsrKeyInfo TinyX13OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 3), IsrAt(IsrOutCapt1, 'B', 4),
                                     IsrEnd};
// ATtiny828: timer 1 reaches every TOCC pin of port C through the output mapping.
const IsrKeyInfo Tiny828OutCapt[] = {{IsrOutCapt1, 0xFFFF, 0}, IsrEnd};
}  // namespace

ATtiny::ATtiny(int32_t chipIndex, int32_t variant) : AVR8(chipIndex, variant, 0, 0, 0) {
    family = FamilyATtiny;
    maxExtInterrupt = 1;
    firstIntSource = lastIntSource = 16;
    archName = "avr2";
    // The groups with a USART list their channels.
    serialChannels = "";
    features |= ATTR_STD_PORT | ATTR_HAS_EXT_INT | ATTR_HAS_ANACOMP_INT;
    adcMaxClock = 200000;
    toolName = "avr-gcc";
    toolPrefix = "";
    modelWord1 = modelWord2 = 0;
}

void ATtiny::SetGroup(const char* xml, uint32_t ram, int32_t first, int32_t last) {
    SelectClassicChip(TinyChips);
    xmlFileName = xml;
    ramStart = ram;
    firstPort = first;
    lastPort = last;
}

void ATtiny::SetFlash(uint32_t kb, uint32_t pageSize) {
    flashSize = kb * 1024;
    flashPageSize = pageSize ? pageSize : kb <= 3 ? 32 : kb > 15 ? 128 : 64;
}

ATtinyX4::ATtinyX4(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX4", 96, 0, 1);
    maxExtInterrupt = 0;
    packages = Tiny14Packages;
    intSources = TinyAB_PcInts;
    VD_INT_PINS(TinyX4IntPins, TinyX4X10Ints);
    VD_CAPTURES(TinyX4InCapt, TinyX4OutCapt);
    SetTimers(TinyTimers, TinyX4OcPins);
}

ATtinyX41::ATtinyX41(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX41", 256, 0, 1);
    serialChannels = "1,2";
    maxExtInterrupt = 0;
    modelWord1 = 1;
    features |= ATTR_STD_USART;
    ocMapKind = 2;
    packages = TinyX41Packages;
    intSources = TinyAB_PcInts;
    VD_INT_PINS(TinyX4IntPins, TinyX4X10Ints);
    inputCaptureIsrs = TinyX4InCapt;
    SetTimers(TinyX41Timers, TinyX41OcPins);
}

int32_t ATtinyX41::SetOcMapping(uint32_t timer, uint32_t channel, uint32_t port, uint32_t bit) {
    uint32_t enable;
    if (port == 0 && bit >= 1 && bit <= 7)
        enable = bit - 1;
    else if (port == 1 && bit == 2)
        enable = 7;
    else
        return 4;
    bool timerSeen = false;
    for (OcPinInfo& row : ocPins) {
        if (row.timer != timer || !Applies(row.attrMask)) continue;
        timerSeen = true;
        if (row.channel != channel) continue;
        // Even outputs carry channel A, odd ones channel B.
        if ((enable & 1) != (channel & 1)) return 4;
        row.pinCode = uint8_t(PinCode(port, bit));
        row.enableBit = uint8_t(enable);
        return 0;
    }
    return timerSeen ? 3 : 2;
}

uint32_t ATtinyX41::OcMapValue() const {
    uint32_t value = 0;
    for (const OcPinInfo& row : ocPins) {
        if (!Applies(row.attrMask)) continue;
        int32_t port;
        uint32_t mask = DecodePin(row.pinCode, port);
        uint32_t bit = 0;
        while (mask > 1u << bit) bit++;
        uint32_t position = port == 1 ? 7 : bit - 1;
        value |= uint32_t(row.timer) << (2 * position);
    }
    return value;
}

uint32_t ATtinyX41::OutputCaptureIsrId(uint32_t pin) const {
    for (const OcPinInfo& row : ocPins)
        if (row.timer == 2 && row.channel == 1 && row.pinCode == pin) return 53;
    return 51;
}

ATtinyX8::ATtinyX8(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX8", 256, 1, 3);
    features |= ATTR_HAS_I2C | ATTR_HAS_SPI;
    modelWord1 = modelWord2 = 1;
    packages = TinyX8Packages;
    intSources = TinyX8PcInts;
    VD_INT_PINS(TinyPortDIntPins, TinyPortDX10Ints);
    VD_CAPTURES(TinyX8InCapt, TinyX8OutCapt);
    SetTimers(TinyX8Timers, TinyX8OcPins);
}

const DevicePinInfo* ATtinyX8::SelectPackage(uint32_t id) {
    const DevicePinInfo* table = ATtiny::SelectPackage(id);
    if (!table) return nullptr;
    // Port A exists only on the 32-pin packages.
    features &= ~(ATTR_28_PIN | ATTR_32_PIN);
    if (packageId == 5 || packageId == 22) {
        features |= ATTR_28_PIN;
        firstPort = 1;
    } else if (packageId == 8 || packageId == 23) {
        features |= ATTR_32_PIN;
        firstPort = 0;
    }
    return table;
}

ATtinyX61::ATtinyX61(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX61", 96, 0, 1);
    packages = TinyX61Packages;
    intSources = TinyAB8_PcInts;
    SetTimers(TinyX61Timers);
}

// Both ports share the two pin-change registers of the chip.
void ATtinyX61::EmitPinChangeTable(Code* code) const {
    code->Append(
        "const vdPinChangeIntData_t vdPinChangeIntTable[] =\n"
        "{\n"
        "\t{ &PCMSK0,\t_BV(PCIE0),\t 0xff },\n"
        "\t{ &PCMSK1,\t_BV(PCIE1),\t 0xff },\n"
        "};\n\n");
}

ATtinyX7::ATtinyX7(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX7", 256, 0, 1);
    features |= ATTR_HAS_SPI;
    modelWord1 = 1;
    packages = TinyX7Packages;
    intSources = TinyAB8_PcInts;
    VD_INT_PINS(TinyX7IntPins, TinyX7X10Ints);
    VD_CAPTURES(TinyX7InCapt, TinyX7OutCapt);
    SetTimers(TinyX7Timers, TinyX7OcPins);
}

ATtiny1634::ATtiny1634(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tiny1634", 256, 0, 2);
    serialChannels = "1,2";
    features |= ATTR_EXT_PORT | ATTR_STD_PORT;
    packages = Tiny1634Packages;
    intSources = Tiny1634PcInts;
    VD_INT_PINS(Tiny1634IntPins, Tiny1634X10Ints);
    VD_CAPTURES(Tiny1634InCapt, Tiny1634OutCapt);
    SetTimers(TinyTimers, Tiny1634OcPins);
}

ATtiny828::ATtiny828(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tiny828", 256, 0, 3);
    serialChannels = "1";
    features |= ATTR_CAN_BOOTLOAD | ATTR_STD_PORT | ATTR_EXT_PORT;
    modelWord1 = 1;
    bootSizeIndex = 0;
    bootSizeCount = 4;
    ocMapKind = 1;
    packages = Tiny828Packages;
    intSources = Tiny828PcInts;
    outputCompareIsrs = Tiny828OutCapt;
    SetTimers(TinyTimers, Tiny828OcPins);
}

int32_t ATtiny828::SetOcMapping(uint32_t timer, uint32_t channel, uint32_t port, uint32_t bit) {
    if (port != 2 || bit > 7) return 4;
    bool timerSeen = false;
    for (OcPinInfo& row : ocPins) {
        if (row.timer != timer || !Applies(row.attrMask)) continue;
        timerSeen = true;
        if (row.channel == channel) {
            row.pinCode = uint8_t(PinCode(2, bit));
            row.enableBit = uint8_t(bit);
            return 0;
        }
    }
    return timerSeen ? 3 : 2;
}

uint32_t ATtiny828::OcMapValue() const {
    uint32_t value = 0;
    for (const OcPinInfo& row : ocPins)
        if (Applies(row.attrMask))
            value |= uint32_t(row.channel + 2 * row.timer) << (2 * row.enableBit);
    return value;
}

ATtinyX13::ATtinyX13(int32_t chipIndex, int32_t variant) : ATtiny(chipIndex, variant) {
    SetGroup("tinyX13", 96, 0, 3);
    serialChannels = "1";
    hasAdc = false;
    if (chipIndex == 16 || variant == 1) features |= ATTR_ENH;
    packages = TinyX13Packages;
    intSources = TinyX13PcInts;
    VD_INT_PINS(TinyPortDIntPins, TinyPortDX10Ints);
    VD_CAPTURES(TinyX13InCapt, TinyX13OutCapt);
    SetTimers(TinyTimers, TinyX13OcPins);
}
