// The ATmega, AT90USB and AT90CAN chip groups. Chip facts, timers, output-compare and
// interrupt pins and package pinouts follow the Atmel data sheets of the chips named.
// The rows and the bytecode keep their hand-made columns.
// clang-format off
#include "compiler/target/atmega.h"
#include "compiler/target/pinlayout.h"

namespace {
// These flag sets go into the TimerInfo rows below. T8 describes the newer 8-bit timer with a
// TCCRnB register and a second compare unit; T8Plain leaves both out, so a chip whose timer has no
// OCnB must use T8Plain.
constexpr int32_t T8 = TimerStd | Timer8Bit | TimerHasTCCRB | TimerHasOCRB;
constexpr int32_t T8Plain = Timer8Bit; // one compare unit, no TCCRnB
// A 16-bit timer is marked by the absence of Timer8Bit. T16 has the compare units A and B, T16C
// has a third unit C.
constexpr int32_t T16 = TimerStd | TimerHasOCRB;
constexpr int32_t T16C = TimerStd | TimerHasOCRB | TimerHasOCRC;
// Closes each timer list. A null prescaler list alone does not mark the end, because MegaXU4Timers
// has such a row for its absent timer 2; the -1 in the second field is what sets this row apart.
constexpr TimerInfo End = {nullptr, -1, 0};
// Closes each output-compare list. The row for channel A of timer 0 also has zeros in its other
// fields, so the pin is all that tells it from the end: no entry may have pin 0.
constexpr OcPinInfo OcEnd = {0, 0, 0, 0, 0};

// Builds a row that holds for every chip using the list. Rows that need a feature bit, such as
// those with ATTR_ENH in MegaPBOcPins, are written out in full because this helper leaves the last
// two fields at 0.
constexpr OcPinInfo Oc(char port, int bit, int timer, char channel)
{
    // The channel letter becomes an index from 0: Oc('B', 7, 1, 'C') gives timer 1 and channel 2,
    // as 'C' - 'A' is 2.
    return {PinOf(port, bit), uint8_t(timer), uint8_t(channel - 'A'), 0, 0};
}

// The first column is the chipIndex that the constructors below compare with. It is not the row's
// position: 18 and 21 are absent, and 62 and 63 stand before 60. A new row therefore needs its own
// index, and every constructor test on that index must be checked with it. The row with index 0
// and null names closes the table.
const ClassicChip MegaChips[] = {
    // ATmega48/88/168/328 and their PB versions
    {17, "mega48", "1e9205", nullptr, 2, "1e920a", nullptr, "avr4", 4, 0, 512, 256},
    {19, "mega48PB", "1e9210", nullptr, 0, nullptr, nullptr, "avr4", 4, 0, 512, 256},
    {20, "mega88", "1e930a", nullptr, 2, "1e930f", nullptr, "avr4", 8, 0, 1024, 512},
    {22, "mega88PB", "1e9316", nullptr, 0, nullptr, nullptr, "avr4", 8, 0, 1024, 512},
    {23, "mega168", "1e9406", nullptr, 2, "1e940b", nullptr, "avr5", 16, 0, 1024, 512},
    {24, "mega328", "1e950f", nullptr, 0, nullptr, nullptr, "avr5", 32, 0, 2048, 1024},
    {25, "mega168PB", "1e9415", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {26, "mega328PB", "1e9516", nullptr, 0, nullptr, nullptr, "avr5", 32, 0, 2048, 1024},
    {27, "mega8515", "1e9306", nullptr, 0, nullptr, nullptr, "avr4", 8, 0, 512, 512},
    {28, "mega8535", "1e9308", nullptr, 0, nullptr, nullptr, "avr4", 8, 0, 512, 512},
    {29, "mega161", "1e9401", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {30, "mega162", "1e9404", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {31, "mega163", "1e9402", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {32, "mega323", "1e9501", nullptr, 0, nullptr, nullptr, "avr5", 32, 0, 2048, 1024},
    {33, "mega8", "1e9307", nullptr, 0, nullptr, nullptr, "avr4", 8, 0, 1024, 512},
    {34, "mega16", "1e9403", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {35, "mega32", "1e9502", nullptr, 0, nullptr, nullptr, "avr5", 32, 0, 2048, 1024},
    {36, "mega164", "1e940a", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1024, 512},
    {37, "mega324", "1e9508", nullptr, 3, "1e9511", nullptr, "avr5", 32, 0, 2048, 1024},
    {38, "mega644", "1e9609", nullptr, 2, "1e960a", "mega644P", "avr5", 64, 0, 4096, 2048},
    {39, "mega1284", "1e9705", "mega1284P", 0, nullptr, nullptr, "avr51", 128, 0, 16384, 4096},
    {40, "mega64", "1e9602", nullptr, 0, nullptr, nullptr, "avr5", 64, 0, 4096, 2048},
    {41, "mega128", "1e9702", nullptr, 0, nullptr, nullptr, "avr51", 128, 0, 4096, 4096},
    {42, "mega1281", "1e9704", nullptr, 0, nullptr, nullptr, "avr51", 128, 0, 8192, 4096},
    {43, "mega2561", "1e9802", nullptr, 0, nullptr, nullptr, "avr6", 256, 0, 8192, 4096},
    {44, "mega640", "1e9608", nullptr, 0, nullptr, nullptr, "avr5", 64, 0, 8192, 4096},
    {45, "mega1280", "1e9703", nullptr, 0, nullptr, nullptr, "avr51", 128, 0, 8192, 4096},
    {46, "mega2560", "1e9801", nullptr, 0, nullptr, nullptr, "avr6", 256, 0, 8192, 4096},
    {57, "mega8U2", "1e93a9", nullptr, 0, nullptr, nullptr, "avr35", 8, 0, 512, 512},
    {58, "mega16U2", "1e9489", nullptr, 0, nullptr, nullptr, "avr35", 16, 0, 512, 512},
    {59, "mega32U2", "1e958a", nullptr, 0, nullptr, nullptr, "avr35", 32, 0, 1024, 1024},
    {62, "90usb82", "1e9382", "USB82", 0, nullptr, nullptr, "avr35", 8, 0, 512, 512},
    {63, "90usb162", "1e9482", "USB162", 0, nullptr, nullptr, "avr35", 16, 0, 512, 512},
    {60, "mega16U4", "1e9488", nullptr, 0, nullptr, nullptr, "avr5", 16, 0, 1280, 512},
    {61, "mega32U4", "1e9587", nullptr, 0, nullptr, nullptr, "avr5", 32, 0, 1536, 1024},
    {64, "90usb646", "1e9682", "USB646", 0, nullptr, nullptr, "avr5", 64, 0, 4096, 2048},
    {65, "90usb647", "1e9682", "USB647", 0, nullptr, nullptr, "avr5", 64, 0, 4096, 2048},
    {66, "90usb1286", "1e9782", "USB1286", 0, nullptr, nullptr, "avr51", 128, 0, 8192, 4096},
    {67, "90usb1287", "1e9782", "USB1287", 0, nullptr, nullptr, "avr51", 128, 0, 8192, 4096},
    {68, "90can32", "1e9581", "CAN32", 0, nullptr, nullptr, "avr5", 32, 256, 2048, 1024},
    {69, "90can64", "1e9681", "CAN64", 0, nullptr, nullptr, "avr5", 64, 0, 4096, 2048},
    {70, "90can128", "1e9781", "CAN128", 0, nullptr, nullptr, "avr51", 128, 0, 4096, 4096},
    {0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0},
};

// ---- Packages ----

// ATmega48/88/168/328 (and ATmega8) PDIP-28, TQFP-32 and MLF-32.
VD_PIN_LAYOUT(Mega28Pins, "- D.0 D.1 D.2 D.3 D.4 - - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o "
                          "B.4i B.5k - - - C.0* C.1* C.2* C.3* C.4*d C.5*c");
// ATmega48/88/168/328 MLF-28 (data sheet, 28 MLF top view): the PDIP-28 ring starting at
// PD3, so PC6/RESET is pin 25.
VD_PIN_LAYOUT(Mega28MlfPins, "D.3 D.4 - - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i B.5k - - "
                             "- C.0* C.1* C.2* C.3* C.4*d C.5*c - D.0 D.1 D.2");
// The 32-pin ring, one item for each pin from pin 1 (PD3) to pin 32 (PD2). A dash holds the place
// of a pin without a port bit, such as supply, AREF or ADC6; dropping one would shift all the pins
// after it. The marks follow the pin functions: s, o, i and k are SS, MOSI, MISO and SCK, c and d
// are SCL and SDA, * is an analog input and ! an input capture pin.
VD_PIN_LAYOUT(Mega32Pins, "D.3 D.4 - - - - B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i B.5k - "
                          "- - - - C.0* C.1* C.2* C.3* C.4*d C.5*c - D.0 D.1 D.2");
// ATmega48PB/88PB/168PB/328PB TQFP-32 and MLF-32: port E takes four of the supply and
// analog-only pins.
VD_PIN_LAYOUT(MegaPB32Pins, "D.3 D.4 E.0 - - E.1 B.6 B.7 D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i "
                            "B.5k - E.2* - - E.3* C.0* C.1* C.2* C.3* C.4*d C.5*c - D.0 D.1 D.2");
// ATmega16/32/164/324/644/1284/8535/163/323 PDIP-40 and TQFP-44.
VD_PIN_LAYOUT(Mega40Pins, "B.0 B.1 B.2 B.3 B.4s B.5o B.6i B.7k - - - - - D.0 D.1 D.2 D.3 D.4 "
                          "D.5 D.6! D.7 C.0c C.1d C.2 C.3 C.4 C.5 C.6 C.7 - - - A.7* A.6* A.5* "
                          "A.4* A.3* A.2* A.1* A.0*");
// The same ports as the 40-pin string, but the ring starts at PB5 and ends at PB4, with more
// supply pins between: 44 items in all.
VD_PIN_LAYOUT(Mega44Pins, "B.5o B.6i B.7k - - - - - D.0 D.1 D.2 D.3 D.4 D.5 D.6! D.7 - - C.0c "
                          "C.1d C.2 C.3 C.4 C.5 C.6 C.7 - - - A.7* A.6* A.5* A.4* A.3* A.2* "
                          "A.1* A.0* - - B.0 B.1 B.2 B.3 B.4s");
// ATmega8515/161/162 PDIP-40 (external memory interface on ports A and C).
VD_PIN_LAYOUT(Mega8515Pins, "B.0 B.1 B.2 B.3 B.4s B.5o B.6i B.7k - D.0 D.1 D.2 D.3 D.4 D.5 D.6 "
                            "D.7 - - - C.0 C.1 C.2 C.3 C.4 C.5 C.6 C.7 E.2 E.1 E.0! A.7 A.6 "
                            "A.5 A.4 A.3 A.2 A.1 A.0 -");
// ATmega64/128 and AT90CAN32/64/128 TQFP-64 (pin 1 selects the programming mode).
#define VD_MEGA64_TAIL                                                                      \
    "E.0 E.1 E.2 E.3 E.4 E.5 E.6 E.7! B.0s B.1k B.2o B.3i B.4 B.5 B.6 B.7 G.3 G.4 - - - - - " \
    "D.0c D.1d D.2 D.3 D.4! D.5 D.6 D.7 G.0 G.1 C.0 C.1 C.2 C.3 C.4 C.5 C.6 C.7 G.2 A.7 A.6 " \
    "A.5 A.4 A.3 A.2 A.1 A.0 - - F.7* F.6* F.5* F.4* F.3* F.2* F.1* F.0* - - -"
// The first item needs its trailing space, since the compiler joins adjacent literals with nothing
// between them. VD_MEGA64_TAIL has to stay a macro for the same reason: a variable could not be
// joined this way.
VD_PIN_LAYOUT(Mega128Pins, "- " VD_MEGA64_TAIL);
// ATmega1281/2561 TQFP-64.
VD_PIN_LAYOUT(MegaX1Pins, "G.5 " VD_MEGA64_TAIL);
// ATmega640/1280/2560 TQFP-100.
VD_PIN_LAYOUT(MegaX0Pins,
              "G.5 E.0 E.1 E.2 E.3 E.4 E.5 E.6 E.7! - - H.0 H.1 H.2 H.3 H.4 H.5 H.6 B.0s B.1k "
              "B.2o B.3i B.4 B.5 B.6 B.7 H.7 G.3 G.4 - - - - - L.0! L.1! L.2 L.3 L.4 L.5 L.6 "
              "L.7 D.0c D.1d D.2 D.3 D.4! D.5 D.6 D.7 G.0 G.1 C.0 C.1 C.2 C.3 C.4 C.5 C.6 C.7 "
              "- - J.0 J.1 J.2 J.3 J.4 J.5 J.6 G.2 A.7 A.6 A.5 A.4 A.3 A.2 A.1 A.0 J.7 - - K.7* "
              "K.6* K.5* K.4* K.3* K.2* K.1* K.0* F.7* F.6* F.5* F.4* F.3* F.2* F.1* F.0* - - -");
// ATmega8U2/16U2/32U2 and AT90USB82/162 TQFP-32.
VD_PIN_LAYOUT(MegaXU2Pins, "- C.0 - - C.2 D.0 D.1 D.2 D.3 D.4 D.5 D.6 D.7 B.0s B.1k B.2o B.3i "
                           "B.4 B.5 B.6 B.7 C.7! C.6 - C.5 C.4 - - - - - -");
// ATmega16U4/32U4 TQFP-44.
VD_PIN_LAYOUT(MegaXU4Pins, "E.6 - - - - - - B.0s B.1k B.2o B.3i B.7 - - - - - D.0c D.1d D.2 "
                           "D.3 D.5 - - D.4*! D.6* D.7* B.4* B.5* B.6* C.6 C.7! E.2 - - F.7* F.6* "
                           "F.5* F.4* F.1* F.0* - - -");
// AT90USB646/647/1286/1287 TQFP-64.
VD_PIN_LAYOUT(At90UsbPins, "E.6 - - - - - - E.3 B.0s B.1k B.2o B.3i B.4 B.5 B.6 B.7 E.4 E.5 - - "
                           "- - - D.0c D.1d D.2 D.3 D.4! D.5 D.6 D.7 E.0 E.1 C.0 C.1 C.2 C.3 "
                           "C.4 C.5 C.6 C.7! E.2 A.7 A.6 A.5 A.4 A.3 A.2 A.1 A.0 - - F.7* F.6* "
                           "F.5* F.4* F.3* F.2* F.1* F.0* - - - E.7");

// Each row pairs a package number with its pin string, and a null string closes the list. The two
// 32-pin packages share one string because their pins run in the same order; the 28-pin packages
// need two, as the MLF ring starts at another pin.
const PackageInfo MegaX8Packages[] = {{5, Mega28Pins.data(), 0},  {22, Mega28MlfPins.data(), 0},
                                       {8, Mega32Pins.data(), 0},  {23, Mega32Pins.data(), 0},
                                       {0, nullptr, 0}};
// The ATmega8 has no MLF-28 package.
const PackageInfo Mega8Packages[] = {
    {5, Mega28Pins.data(), 0}, {8, Mega32Pins.data(), 0}, {23, Mega32Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo MegaPBPackages[] = {{8, MegaPB32Pins.data(), 0}, {23, MegaPB32Pins.data(), 0}, {0, nullptr, 0}};
// Shared by the ATmega8535, 163, 323, 16, 32 and the whole X4 group, so a change for one of these
// chips reaches the others.
const PackageInfo Mega40Packages[] = {
    {6, Mega40Pins.data(), 0}, {9, Mega44Pins.data(), 0}, {24, Mega44Pins.data(), 0}, {0, nullptr, 0}};
// Used by the ATmega8515 and also by the ATmega161 and 162, which have the same 40-pin layout.
const PackageInfo Mega8515Packages[] = {{6, Mega8515Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo Mega128Packages[] = {{10, Mega128Pins.data(), 0}, {25, Mega128Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo MegaX1Packages[] = {{10, MegaX1Pins.data(), 0}, {25, MegaX1Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo MegaX0Packages[] = {{11, MegaX0Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo MegaXU2Packages[] = {{8, MegaXU2Pins.data(), 0}, {17, MegaXU2Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo MegaXU4Packages[] = {{9, MegaXU4Pins.data(), 0}, {18, MegaXU4Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo At90UsbPackages[] = {{10, At90UsbPins.data(), 0}, {19, At90UsbPins.data(), 0}, {0, nullptr, 0}};

// ---- Timers ----

const TimerInfo MegaX8Timers[] = {
    {StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, 0}, {AsyncTimerPrescalers, T8, 0}, End};
// ATmega48PB to 328PB: timers 3 and 4 exist on the ATmega328PB only (its ATTR_ENH).
const TimerInfo MegaPBTimers[] = {{StdTimerPrescalers, T8, 0},   {StdTimerPrescalers, T16, 0},
                                  {AsyncTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, ATTR_ENH},
                                  {StdTimerPrescalers, T16, ATTR_ENH}, End};
// A row's position is the timer's number, the one the Oc rows name. Here timer 0 is the 8-bit
// timer and timer 1 the 16-bit one; there is no timer 2.
const TimerInfo Mega8515Timers[] = {{StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16, 0}, End};
// Serves the older chips whose 8-bit timers have a single compare unit. Timer 2 takes the
// asynchronous prescaler list, which has more steps than that of the other timers.
const TimerInfo MegaClassicTimers[] = {
    {StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16, 0}, {AsyncTimerPrescalers, T8Plain, 0}, End};
const TimerInfo Mega161Timers[] = {
    {StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16, 0}, {StdTimerPrescalers, T8Plain, 0}, End};
const TimerInfo Mega162Timers[] = {{StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16, 0},
                                   {AsyncTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16, 0}, End};
// The three timers of MegaX8Timers and a second 16-bit timer as timer 3, whose outputs are on PB6
// and PB7.
const TimerInfo Mega1284Timers[] = {{StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, 0},
                                    {AsyncTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16, 0}, End};
// On the ATmega64 and 128 it is timer 0, not timer 2, that can run from the watch crystal, so the
// asynchronous prescalers stand in the first row. Do not put these rows in the order of the other
// lists.
const TimerInfo Mega128Timers[] = {{AsyncTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16C, 0},
                                   {StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16C, 0}, End};
// Also used for the ATmega1281 and 2561. They contain all six timers too, though fewer of the
// outputs reach a pin; that difference is kept in MegaX1OcPins.
const TimerInfo MegaX0Timers[] = {{StdTimerPrescalers, T8, 0},   {StdTimerPrescalers, T16C, 0},
                                  {AsyncTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16C, 0},
                                  {StdTimerPrescalers, T16C, 0}, {StdTimerPrescalers, T16C, 0}, End};
const TimerInfo MegaXU2Timers[] = {{StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16C, 0}, End};
// Timer 2 does not exist; timer 4 is the 10-bit high-speed timer (TCCR4A to E, OCR4A to D).
const TimerInfo MegaXU4Timers[] = {
    {StdTimerPrescalers, T8, 0},      {StdTimerPrescalers, T16C, 0},
    {nullptr, Timer8Bit, 0},          {StdTimerPrescalers, T16C, 0},
    {HighSpeedTimerPrescalers, Timer8Bit | TimerHasTCCRB | TimerHasOCRB | TimerHasOCRC, 0}, End};
const TimerInfo At90UsbTimers[] = {{StdTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16C, 0},
                                   {AsyncTimerPrescalers, T8, 0}, {StdTimerPrescalers, T16C, 0}, End};
// Unlike the AT90USB, these chips have 8-bit timers with one compare unit, so At90CanOcPins has no
// channel B for timers 0 and 2.
const TimerInfo At90CanTimers[] = {{StdTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16C, 0},
                                   {AsyncTimerPrescalers, T8Plain, 0}, {StdTimerPrescalers, T16C, 0}, End};

// ---- Output-compare pins ----

const OcPinInfo MegaX8OcPins[] = {Oc('D', 6, 0, 'A'), Oc('D', 5, 0, 'B'), Oc('B', 1, 1, 'A'),
                                  Oc('B', 2, 1, 'B'), Oc('B', 3, 2, 'A'), Oc('D', 3, 2, 'B'), OcEnd};
// ATmega48PB to 328PB: OC3A, OC3B, OC4A and OC4B of the ATmega328PB (ATTR_ENH).
const OcPinInfo MegaPBOcPins[] = {
    Oc('D', 6, 0, 'A'), Oc('D', 5, 0, 'B'), Oc('B', 1, 1, 'A'), Oc('B', 2, 1, 'B'),
    Oc('B', 3, 2, 'A'), Oc('D', 3, 2, 'B'), {PinOf('D', 0), 3, 0, ATTR_ENH, 0},
    {PinOf('D', 2), 3, 1, ATTR_ENH, 0}, {PinOf('D', 1), 4, 0, ATTR_ENH, 0},
    {PinOf('D', 2), 4, 1, ATTR_ENH, 0}, OcEnd};
// The ATmega8 has no compare output on timer 0, so its list begins with timer 1.
const OcPinInfo Mega8OcPins[] = {Oc('B', 1, 1, 'A'), Oc('B', 2, 1, 'B'), Oc('B', 3, 2, 'A'), OcEnd};
// OC0 and OC2 of these chips have no channel letter in the data sheet; as the sole unit of their
// timers they are entered as channel A.
const OcPinInfo Mega40OcPins[] = {Oc('B', 3, 0, 'A'), Oc('D', 5, 1, 'A'), Oc('D', 4, 1, 'B'),
                                  Oc('D', 7, 2, 'A'), OcEnd};
// ATmega8515 (OC0 on PB0, OC1B on PE2) and ATmega161/162 (also OC2 on PB1).
const OcPinInfo Mega8515OcPins[] = {Oc('B', 0, 0, 'A'), Oc('D', 5, 1, 'A'), Oc('E', 2, 1, 'B'), OcEnd};
const OcPinInfo Mega161OcPins[] = {Oc('B', 0, 0, 'A'), Oc('D', 5, 1, 'A'), Oc('E', 2, 1, 'B'),
                                   Oc('B', 1, 2, 'A'), OcEnd};
// The X4 chips keep the pins of Mega40OcPins and add a channel B for the 8-bit timers: OC0B on PB4
// and OC2B on PD6.
const OcPinInfo MegaX4OcPins[] = {Oc('B', 3, 0, 'A'), Oc('B', 4, 0, 'B'), Oc('D', 5, 1, 'A'),
                                  Oc('D', 4, 1, 'B'), Oc('D', 7, 2, 'A'), Oc('D', 6, 2, 'B'), OcEnd};
const OcPinInfo Mega1284OcPins[] = {Oc('B', 3, 0, 'A'), Oc('B', 4, 0, 'B'), Oc('D', 5, 1, 'A'),
                                    Oc('D', 4, 1, 'B'), Oc('D', 7, 2, 'A'), Oc('D', 6, 2, 'B'),
                                    Oc('B', 6, 3, 'A'), Oc('B', 7, 3, 'B'), OcEnd};
// PB7 is listed twice, as OC1C and as OC2. A pin therefore does not identify one timer, and a
// search by pin has to allow for a second match.
const OcPinInfo Mega128OcPins[] = {Oc('B', 4, 0, 'A'), Oc('B', 5, 1, 'A'), Oc('B', 6, 1, 'B'),
                                   Oc('B', 7, 1, 'C'), Oc('B', 7, 2, 'A'), Oc('E', 3, 3, 'A'),
                                   Oc('E', 4, 3, 'B'), Oc('E', 5, 3, 'C'), OcEnd};
// PB7 is shared here as well, by OC0A and OC1C.
const OcPinInfo MegaX0OcPins[] = {
    Oc('B', 7, 0, 'A'), Oc('G', 5, 0, 'B'), Oc('B', 5, 1, 'A'), Oc('B', 6, 1, 'B'),
    Oc('B', 7, 1, 'C'), Oc('B', 4, 2, 'A'), Oc('H', 6, 2, 'B'), Oc('E', 3, 3, 'A'),
    Oc('E', 4, 3, 'B'), Oc('E', 5, 3, 'C'), Oc('H', 3, 4, 'A'), Oc('H', 4, 4, 'B'),
    Oc('H', 5, 4, 'C'), Oc('L', 3, 5, 'A'), Oc('L', 4, 5, 'B'), Oc('L', 5, 5, 'C'), OcEnd};
// ATmega1281/2561: the outputs on ports H and L are not bonded out in 64 pins.
const OcPinInfo MegaX1OcPins[] = {Oc('B', 7, 0, 'A'), Oc('G', 5, 0, 'B'), Oc('B', 5, 1, 'A'),
                                  Oc('B', 6, 1, 'B'), Oc('B', 7, 1, 'C'), Oc('B', 4, 2, 'A'),
                                  Oc('E', 3, 3, 'A'), Oc('E', 4, 3, 'B'), Oc('E', 5, 3, 'C'), OcEnd};
const OcPinInfo MegaXU2OcPins[] = {Oc('B', 7, 0, 'A'), Oc('D', 0, 0, 'B'), Oc('C', 6, 1, 'A'),
                                   Oc('C', 5, 1, 'B'), Oc('B', 7, 1, 'C'), OcEnd};
// PD7 is channel D of timer 4, which the helper turns into index 3. Timer 4 has more compare units
// than the A to C of the 16-bit timers.
const OcPinInfo MegaXU4OcPins[] = {Oc('B', 7, 0, 'A'), Oc('D', 0, 0, 'B'), Oc('B', 5, 1, 'A'),
                                   Oc('B', 6, 1, 'B'), Oc('B', 7, 1, 'C'), Oc('C', 6, 3, 'A'),
                                   Oc('C', 7, 4, 'A'), Oc('D', 7, 4, 'D'), OcEnd};
const OcPinInfo At90UsbOcPins[] = {Oc('B', 7, 0, 'A'), Oc('D', 0, 0, 'B'), Oc('B', 5, 1, 'A'),
                                   Oc('B', 6, 1, 'B'), Oc('B', 7, 1, 'C'), Oc('B', 4, 2, 'A'),
                                   Oc('D', 1, 2, 'B'), Oc('C', 6, 3, 'A'), Oc('C', 5, 3, 'B'),
                                   Oc('C', 4, 3, 'C'), OcEnd};
const OcPinInfo At90CanOcPins[] = {Oc('B', 7, 0, 'A'), Oc('B', 5, 1, 'A'), Oc('B', 6, 1, 'B'),
                                   Oc('B', 7, 1, 'C'), Oc('B', 4, 2, 'A'), Oc('E', 3, 3, 'A'),
                                   Oc('E', 4, 3, 'B'), Oc('E', 5, 3, 'C'), OcEnd};

// ---- Pin-change groups ----

const IntSourceInfo MegaX8PcInts[] = {PcInt('B', 0, 0xFF), PcInt('C', 1, 0x7F), PcInt('D', 2, 0xFF), PcEnd};
// Each port forms one pin-change group, in the order A to D, and a mask of 0xFF admits all eight
// pins.
const IntSourceInfo MegaX4PcInts[] = {PcInt('A', 0, 0xFF), PcInt('B', 1, 0xFF), PcInt('C', 2, 0xFF),
                                      PcInt('D', 3, 0xFF), PcEnd};
// Group 1 is port C here, not port B as on the X4 chips.
const IntSourceInfo Mega162PcInts[] = {PcInt('A', 0, 0xFF), PcInt('C', 1, 0xFF), PcEnd};
// The mask 0x7F admits bits 0 to 6, since PJ7 is not a pin-change input. The same mask serves port
// C in MegaX8PcInts, where there is no PC7.
const IntSourceInfo MegaX0PcInts[] = {PcInt('B', 0, 0xFF), PcInt('J', 1, 0x7F), PcInt('K', 2, 0xFF), PcEnd};
const IntSourceInfo MegaPortBPcInts[] = {PcInt('B', 0, 0xFF), PcEnd};

// ---- External interrupts ----

const PeripheralPinInfo MegaX8IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3)};
const PeripheralPinInfo MegaX4IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3), IntAt(2, 3, 'B', 2)};
// The second number of an entry is the interrupt vector counted from 0 for reset, so INT0 is 1.
// INT2 comes late in the ATmega8515's vector table, at 13.
const PeripheralPinInfo Mega8515IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3), IntAt(2, 13, 'E', 0)};
// The pins equal those of the ATmega8515, but INT2 has vector 3, directly after INT1, so the two
// lists cannot be merged.
const PeripheralPinInfo Mega161IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3), IntAt(2, 3, 'E', 0)};
// Same pins as Mega32IntPins, but another vector for INT2: 18 on the ATmega16 and 8535 against 3
// on the ATmega32 and 323. Using the wrong list would tie the handler to another interrupt.
const PeripheralPinInfo Mega16IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3), IntAt(2, 18, 'B', 2)};
const PeripheralPinInfo Mega32IntPins[] = {IntAt(0, 1, 'D', 2), IntAt(1, 2, 'D', 3), IntAt(2, 3, 'B', 2)};
const PeripheralPinInfo Mega128IntPins[] = {IntAt(0, 1, 'D', 0), IntAt(1, 2, 'D', 1), IntAt(2, 3, 'D', 2),
                                            IntAt(3, 4, 'D', 3), IntAt(4, 5, 'E', 4), IntAt(5, 6, 'E', 5),
                                            IntAt(6, 7, 'E', 6), IntAt(7, 8, 'E', 7)};
// INT4 is on PC7 and INT5 to INT7 are on port D, as these chips have no PE4 to PE7.
const PeripheralPinInfo MegaXU2IntPins[] = {IntAt(0, 1, 'D', 0), IntAt(1, 2, 'D', 1), IntAt(2, 3, 'D', 2),
                                            IntAt(3, 4, 'D', 3), IntAt(4, 5, 'C', 7), IntAt(5, 6, 'D', 4),
                                            IntAt(6, 7, 'D', 6), IntAt(7, 8, 'D', 7)};
// INT4 and INT5 do not exist on these chips. INT6 keeps its number and its vector 7, so the
// position in this list is not the interrupt number.
const PeripheralPinInfo MegaXU4IntPins[] = {IntAt(0, 1, 'D', 0), IntAt(1, 2, 'D', 1), IntAt(2, 3, 'D', 2),
                                            IntAt(3, 4, 'D', 3), IntAt(6, 7, 'E', 6)};

// The zero-cross input of the X-10 interface: the pins of INT0, INT1 ...
const uint8_t MegaX8X10Ints[] = {PinOf('D', 2), PinOf('D', 3)};
const uint8_t MegaX4X10Ints[] = {PinOf('D', 2), PinOf('D', 3), PinOf('B', 2)};
const uint8_t Mega8515X10Ints[] = {PinOf('D', 2), PinOf('D', 3), PinOf('E', 0)};
// The order is that of the INT numbers, which is why PC7 (INT4) stands between PD3 and PD4.
const uint8_t MegaXU2X10Ints[] = {PinOf('D', 0), PinOf('D', 1), PinOf('D', 2), PinOf('D', 3),
                                  PinOf('C', 7), PinOf('D', 4), PinOf('D', 6), PinOf('D', 7)};
const uint8_t Mega128X10Ints[] = {PinOf('D', 0), PinOf('D', 1), PinOf('D', 2), PinOf('D', 3),
                                  PinOf('E', 4), PinOf('E', 5), PinOf('E', 6), PinOf('E', 7)};

// ---- Input capture (keyed by the ICPn pin) and output compare (by the OCnx pin) ----
// Pins from the "Alternate Port Functions" tables of each chip's data sheet.

const IsrKeyInfo MegaX8InCapt[] = {IsrAt(IsrInCapt1, 'B', 0), IsrAt(IsrInCapt3, 'E', 2, ATTR_ENH),
                                   IsrAt(IsrInCapt4, 'E', 0, ATTR_ENH), IsrEnd};
// PD2 carries both OC3B and OC4B on the ATmega328PB. It is entered for timer 3, and timer 4 is
// represented by PD1. The rows with ATTR_ENH can share the list with the smaller chips because
// ATmegaX8 sets that bit for the ATmega328PB alone.
const IsrKeyInfo MegaX8OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 1), IsrAt(IsrOutCapt1, 'B', 2),
                                    IsrAt(IsrOutCapt3, 'D', 0, ATTR_ENH),
                                    IsrAt(IsrOutCapt3, 'D', 2, ATTR_ENH),
                                    IsrAt(IsrOutCapt4, 'D', 1, ATTR_ENH), IsrEnd};
const IsrKeyInfo Mega40InCapt[] = {IsrAt(IsrInCapt1, 'D', 6), IsrEnd};
// Both compare pins lead to the same interrupt key, IsrOutCapt1.
const IsrKeyInfo Mega40OutCapt[] = {IsrAt(IsrOutCapt1, 'D', 5), IsrAt(IsrOutCapt1, 'D', 4), IsrEnd};
const IsrKeyInfo Mega8515InCapt[] = {IsrAt(IsrInCapt1, 'E', 0), IsrEnd};
const IsrKeyInfo Mega8515OutCapt[] = {IsrAt(IsrOutCapt1, 'D', 5), IsrAt(IsrOutCapt1, 'E', 2), IsrEnd};
// The timer 1 pins of the newer 28-pin chips without the ATmega328PB rows.
const IsrKeyInfo Mega8InCapt[] = {IsrAt(IsrInCapt1, 'B', 0), IsrEnd};
const IsrKeyInfo Mega8OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 1), IsrAt(IsrOutCapt1, 'B', 2), IsrEnd};
const IsrKeyInfo Mega1284InCapt[] = {IsrAt(IsrInCapt1, 'D', 6), IsrAt(IsrInCapt3, 'B', 5), IsrEnd};
const IsrKeyInfo Mega1284OutCapt[] = {IsrAt(IsrOutCapt1, 'D', 5), IsrAt(IsrOutCapt1, 'D', 4),
                                      IsrAt(IsrOutCapt3, 'B', 6), IsrAt(IsrOutCapt3, 'B', 7), IsrEnd};
// ATmega64/128/1281/2561 and AT90CAN: ICP1 on PD4, ICP3 on PE7.
const IsrKeyInfo Mega128InCapt[] = {IsrAt(IsrInCapt1, 'D', 4), IsrAt(IsrInCapt3, 'E', 7), IsrEnd};
// Channel C of timer 1 has a key of its own, IsrOutCapt1C, while the three channels of timer 3
// share IsrOutCapt3.
const IsrKeyInfo Mega128OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 5), IsrAt(IsrOutCapt1, 'B', 6),
                                     IsrAt(IsrOutCapt1C, 'B', 7), IsrAt(IsrOutCapt3, 'E', 3),
                                     IsrAt(IsrOutCapt3, 'E', 4), IsrAt(IsrOutCapt3, 'E', 5), IsrEnd};
const IsrKeyInfo MegaX0InCapt[] = {IsrAt(IsrInCapt1, 'D', 4), IsrAt(IsrInCapt3, 'E', 7),
                                   IsrAt(IsrInCapt4, 'L', 0), IsrAt(IsrInCapt5, 'L', 1), IsrEnd};
const IsrKeyInfo MegaX0OutCapt[] = {
    IsrAt(IsrOutCapt1, 'B', 5), IsrAt(IsrOutCapt1, 'B', 6), IsrAt(IsrOutCapt1C, 'B', 7),
    IsrAt(IsrOutCapt3, 'E', 3), IsrAt(IsrOutCapt3, 'E', 4), IsrAt(IsrOutCapt3, 'E', 5),
    IsrAt(IsrOutCapt4, 'H', 3), IsrAt(IsrOutCapt4, 'H', 4), IsrAt(IsrOutCapt4, 'H', 5),
    IsrAt(IsrOutCapt5, 'L', 3), IsrAt(IsrOutCapt5, 'L', 4), IsrAt(IsrOutCapt5, 'L', 5), IsrEnd};
const IsrKeyInfo MegaXU2InCapt[] = {IsrAt(IsrInCapt1, 'C', 7), IsrEnd};
const IsrKeyInfo MegaXU2OutCapt[] = {IsrAt(IsrOutCapt1, 'C', 6), IsrAt(IsrOutCapt1, 'C', 5),
                                     IsrAt(IsrOutCapt1C, 'B', 7), IsrEnd};
// ATmega16U4/32U4 and AT90USB: ICP1 on PD4, ICP3 on PC7.
const IsrKeyInfo MegaXU4InCapt[] = {IsrAt(IsrInCapt1, 'D', 4), IsrAt(IsrInCapt3, 'C', 7), IsrEnd};
const IsrKeyInfo MegaXU4OutCapt[] = {IsrAt(IsrOutCapt1, 'B', 5), IsrAt(IsrOutCapt1, 'B', 6),
                                     IsrAt(IsrOutCapt1C, 'B', 7), IsrAt(IsrOutCapt3, 'C', 6), IsrEnd};
// The AT90USB brings out all three channels of timer 3, on PC6, PC5 and PC4; MegaXU4OutCapt has
// PC6 alone.
const IsrKeyInfo At90UsbOutCapt[] = {IsrAt(IsrOutCapt1, 'B', 5), IsrAt(IsrOutCapt1, 'B', 6),
                                     IsrAt(IsrOutCapt1C, 'B', 7), IsrAt(IsrOutCapt3, 'C', 6),
                                     IsrAt(IsrOutCapt3, 'C', 5), IsrAt(IsrOutCapt3, 'C', 4), IsrEnd};

} // namespace

// Sets the defaults for all groups. A group's constructor runs after this one, calls SelectChip
// first and then overrides what differs, so a value changed here reaches every group that does not
// set it again.
ATmega::ATmega(int32_t chipIndex, int32_t variant) : AVR8(chipIndex, variant, 0, 0, 0)
{
    family = FamilyATmega;
    // This is the highest INT number, not a count: 2 stands for INT0 to INT2.
    maxExtInterrupt = 2;
    firstIntSource = lastIntSource = 16;
    archName = "avr5";
    features |= ATTR_HAS_EXT_INT | ATTR_HAS_ANACOMP_INT | ATTR_HAS_I2C | ATTR_HAS_SPI |
                ATTR_CAN_BOOTLOAD;
    firstPort = 0;
    lastPort = 3;
    // The first USART of every ATmega and AT90 is Com1 (USART1 on the parts that have no
    // USART0); groups with more list them.
    serialChannels = "1";
    // In hertz: the data sheets give 200 kHz as the highest ADC clock for the full 10-bit result.
    adcMaxClock = 200000;
    toolName = "avr-gcc";
    toolPrefix = "";
}

// Derives the Flash layout from the size in KB. A pageSize of 0 means the usual page for that
// size. For 32 KB and 0 this gives 32768 bytes, 128-byte pages, four boot sizes and start index 1.
void ATmega::SetFlash(uint32_t kb, uint32_t pageSize)
{
    flashSize = kb * 1024;
    // Up to 15 KB the page is 64 bytes, from 64 KB on it is 256, and between them 128. A chip that
    // breaks this rule needs an explicit size: the AT90CAN32 has 256-byte pages, where its 32 KB
    // would give 128.
    flashPageSize = pageSize ? pageSize : kb <= 15 ? 64 : kb >= 64 ? 256 : 128;
    // Flash is addressed in 16-bit words, so 128 KB is 65536 words and still fits a two-byte
    // program counter. At 256 KB the counter needs 17 bits, and each return address on the stack
    // takes three bytes.
    if (kb > 128) {
        pcBytes = 3;
        pcExtra = 60;
    }
    // Four boot sizes, starting at 256, 512 or 1024 bytes by the Flash size.
    bootSizeCount = kb >= 8 ? 4 : 0;
    // Index 0, 1 or 2 selects 256, 512 or 1024 bytes as the smallest boot size. Chips that do not
    // follow their Flash size set the index again in their constructors, after SelectChip.
    bootSizeIndex = kb >= 64 ? 2 : kb >= 32 ? 1 : 0;
}

// One table serves all the groups. The group constructors call this before their own assignments,
// so that those have the last word.
void ATmega::SelectChip() { SelectClassicChip(MegaChips); }

// Settings shared by the 64-pin and 100-pin chips. The argument is the number of the last port: 5
// for F, 6 for G, 11 for L. It replaces the lastPort and maxExtInterrupt of the base constructor,
// so a group that needs other values must set them after this call.
void ATmega::SetLargeChip(int32_t last)
{
    lastPort = last;
    extRamDefault = 128;
    // These chips have the eight interrupts INT0 to INT7.
    maxExtInterrupt = 7;
    ocModulateSupported = true;
    features |= ATTR_HAS_EXT_MEM;
}

// Covers the ATmega48 to 328 and their PB versions. The PB chips differ in packages, in port E and
// in the timer lists.
ATmegaX8::ATmegaX8(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaX8";
    // SRAM begins at 0x100 here, because the extended I/O registers fill the data addresses from
    // 0x60 to 0xFF.
    ramStart = 256;
    // There is no port A, so the range starts at port B.
    firstPort = 1;
    maxExtInterrupt = 1;
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    // The ATmega48 and 48PB have no separate boot section, so the bit given by the base
    // constructor is taken back.
    if (chipIndex == 17 || chipIndex == 19)
        features &= ~ATTR_CAN_BOOTLOAD;
    // ATTR_ENH marks the ATmega328PB, whose timers 3 and 4 appear in the PB lists under this bit.
    // The other PB chips use the same lists without it.
    if (chipIndex == 26) {
        features |= ATTR_ENH;
        modelWord1 = modelWord2 = 2;
        buildDefine = "__AVR_ATmega328PB__";
    }
    // The PB chips come in 32-pin packages only, with a port E.
    bool pb = chipIndex == 19 || chipIndex == 22 || chipIndex == 25 || chipIndex == 26;
    packages = pb ? MegaPBPackages : MegaX8Packages;
    // Raises the last port from D to E, to match the PE0 to PE3 in the PB layout.
    if (pb)
        lastPort = 4;
    intSources = MegaX8PcInts;
    VD_INT_PINS(MegaX8IntPins, MegaX8X10Ints);
    VD_CAPTURES(MegaX8InCapt, MegaX8OutCapt);
    if (pb)
        SetTimers(MegaPBTimers, MegaPBOcPins);
    else
        SetTimers(MegaX8Timers, MegaX8OcPins);
}

ATmega85x5::ATmega85x5(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "mega85X5";
    // SRAM begins at 0x60, after the 32 registers and 64 I/O addresses; these chips have no
    // extended I/O.
    ramStart = 96;
    features |= ATTR_STD_USART;
    // INT2 on these chips reacts to an edge alone, not to a low level as INT0 and INT1 can.
    int2EdgeOnly = true;
    // On these older chips writing a 1 to a PINx bit does not toggle the output, so a toggle has
    // to go through PORTx.
    pinToggle = false;
    if (chipIndex == 27) {
        features &= ~(ATTR_HAS_I2C | ATTR_HAS_SPI);
        hasAdc = false;
        // Port E is included for PE0 to PE2, which carry INT2 and the capture input (both PE0) and
        // OC1B (PE2).
        lastPort = 4;
        packages = Mega8515Packages;
        VD_INT_PINS(Mega8515IntPins, Mega8515X10Ints);
        VD_CAPTURES(Mega8515InCapt, Mega8515OutCapt);
        SetTimers(Mega8515Timers, Mega8515OcPins);
    } else {
        packages = Mega40Packages;
        VD_INT_PINS(Mega16IntPins, MegaX4X10Ints);
        VD_CAPTURES(Mega40InCapt, Mega40OutCapt);
        SetTimers(MegaClassicTimers, Mega40OcPins);
    }
}

ATmega16X::ATmega16X(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = chipIndex <= 30 ? "mega16X" : "megaX3";
    // The ATmega162 has extended I/O registers, which push its SRAM up to 0x100; the other chips
    // of this group start at 0x60.
    ramStart = chipIndex == 30 ? 256 : 96;
    int2EdgeOnly = true;
    pinToggle = false;
    features |= ATTR_STD_USART;
    if (chipIndex == 29 || chipIndex == 30) {
        serialChannels = "1,2";
        hasAdc = false;
        features &= chipIndex == 29 ? ~(ATTR_HAS_I2C | ATTR_HAS_SPI) : ~uint32_t(ATTR_HAS_I2C);
        lastPort = 4;
        packages = Mega8515Packages;
        VD_INT_PINS(Mega161IntPins, Mega8515X10Ints);
        VD_CAPTURES(Mega8515InCapt, Mega8515OutCapt);
        SetTimers(chipIndex == 29 ? Mega161Timers : Mega162Timers, Mega161OcPins);
    } else {
        packages = Mega40Packages;
        // The ATmega163 has no INT2. Its INT0 and INT1 are on PD2 and PD3 as on the X8 chips, so
        // it borrows their lists, and maxExtInterrupt is lowered to 1 below.
        if (chipIndex == 31)
            VD_INT_PINS(MegaX8IntPins, MegaX8X10Ints);
        else
            VD_INT_PINS(Mega32IntPins, MegaX4X10Ints);
        VD_CAPTURES(Mega40InCapt, Mega40OutCapt);
        SetTimers(MegaClassicTimers, Mega40OcPins);
    }
    if (chipIndex == 31)
        maxExtInterrupt = 1;
    // The ATmega162 is the one chip of this group with pin-change interrupts.
    if (chipIndex == 30)
        intSources = Mega162PcInts;
}

ATmegaX::ATmegaX(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaX";
    ramStart = 96;
    int2EdgeOnly = true;
    pinToggle = false;
    // The ATmega8 comes in 28 and 32 pins: no port A and no INT2. The ATmega16 and 32 take the
    // 40-pin branch.
    if (chipIndex == 33) {
        maxExtInterrupt = 1;
        firstPort = 1;
        packages = Mega8Packages;
        VD_INT_PINS(MegaX8IntPins, MegaX8X10Ints);
        VD_CAPTURES(Mega8InCapt, Mega8OutCapt);
        SetTimers(MegaClassicTimers, Mega8OcPins);
    } else {
        packages = Mega40Packages;
        // The two chips have the same pins and differ in the vector of INT2. VD_INT_PINS is the
        // whole branch of an if without braces, so the macro must remain a single statement.
        if (chipIndex == 34)
            VD_INT_PINS(Mega16IntPins, MegaX4X10Ints);
        else
            VD_INT_PINS(Mega32IntPins, MegaX4X10Ints);
        VD_CAPTURES(Mega40InCapt, Mega40OutCapt);
        SetTimers(MegaClassicTimers, Mega40OcPins);
    }
    // The area starts 64 bytes above the start of SRAM (96 + 64 = 160) and ends at 160 + 1536 =
    // 1696. SRAM ends at 96 + 2048 = 2144, so 448 bytes stay free above it. Change these numbers
    // together.
    if (chipIndex == 35) {
        vmRamBase = 96;
        vmRamStart = 160;
        vmRamSize = 1536;
    }
}

ATmegaX4::ATmegaX4(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaX4";
    ramStart = 256;
    // The ATmega644 and 644A have USART0 alone.
    serialChannels = chipIndex == 38 && variant < 2 ? "1" : "1,2";
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    if (chipIndex == 38) {
        vmRamBase = 256;
        vmRamStart = 320;
        // From 320 the larger size reaches 3904 and leaves 448 bytes below the end of SRAM at
        // 4352. Variants from 2 on, which have a second serial channel, get 128 bytes less and
        // leave 576.
        vmRamSize = variant < 2 ? 3584 : 3456;
    }
    if (chipIndex == 39) {
        features |= ATTR_ENH;
        vmRamBase = 256;
        vmRamStart = 320;
        // 320 + 15744 = 16064, which leaves 576 bytes below the end of SRAM at 16640.
        vmRamSize = 15744;
        // The 40-pin and 44-pin strings are shared with chips that have one capture input, so they
        // mark PD6 alone. The ATmega1284's second input, ICP3 on PB5, is recorded here for
        // PinHasCapability.
        altInputCapturePin = PinOf('B', 5);
    }
    packages = Mega40Packages;
    intSources = MegaX4PcInts;
    VD_INT_PINS(MegaX4IntPins, MegaX4X10Ints);
    if (chipIndex == 39) {
        VD_CAPTURES(Mega1284InCapt, Mega1284OutCapt);
        SetTimers(Mega1284Timers, Mega1284OcPins);
    } else {
        VD_CAPTURES(Mega40InCapt, Mega40OutCapt);
        // Timers 0 to 2 are of the same kinds as on the X8 chips, so that list is reused; the
        // output pins differ and have their own list.
        SetTimers(MegaX8Timers, MegaX4OcPins);
    }
}

// Answers for the extra capture pin alone. Other bits in the mask are ignored, so a mask that
// includes PinInputCapture among others still gives true for that pin. A value of 0 means there is
// no such pin; without that test, pin 0 would match it.
bool ATmegaX4::PinHasCapability(uint32_t pin, uint32_t mask) const
{
    return (mask & PinInputCapture) && altInputCapturePin && pin == altInputCapturePin;
}

ATmega64_128::ATmega64_128(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "mega128";
    // Here the space is kept below the area instead of above it: 768 lies 512 bytes after the
    // start of SRAM, and 768 + 3584 = 4352 is exactly its end. The ATmega64 gets no values here.
    if (chipIndex == 41) {
        vmRamBase = 256;
        vmRamStart = 768;
        vmRamSize = 3584;
    }
    ramStart = 256;
    SetLargeChip(6);
    serialChannels = "1,2";
    pinToggle = false;
    packages = Mega128Packages;
    VD_INT_PINS(Mega128IntPins, Mega128X10Ints);
    VD_CAPTURES(Mega128InCapt, Mega128OutCapt);
    SetTimers(Mega128Timers, Mega128OcPins);
}

ATmegaX1::ATmegaX1(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaX1";
    // As on the ATmega128, 512 bytes are kept below the area, and 1024 + 7680 = 8704 is the end of
    // the 8 KB SRAM that starts at 512.
    if (chipIndex == 42) {
        vmRamBase = 512;
        vmRamStart = 1024;
        vmRamSize = 7680;
    }
    ramStart = 512;
    serialChannels = "1,2";
    SetLargeChip(6);
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    features |= variant == 4 ? 0x80 : 0x40;
    packages = MegaX1Packages;
    // Ports J and K have no pins in the 64-pin package, so their pin-change groups are left out.
    intSources = MegaPortBPcInts;
    VD_INT_PINS(Mega128IntPins, Mega128X10Ints);
    VD_CAPTURES(Mega128InCapt, Mega128OutCapt);
    SetTimers(MegaX0Timers, MegaX1OcPins);
}

ATmegaX0::ATmegaX0(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaX0";
    ramStart = 512;
    // 11 is port L, the last port of the 100-pin package.
    SetLargeChip(11);
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    vmRamBase = 512;
    // 640 bytes are kept below the area, and 1152 + 7552 = 8704 is again the end of SRAM. The
    // values are set for all three chips, as each has 8 KB.
    vmRamStart = 1152;
    vmRamSize = 7552;
    // The third and fourth USART are channels 7 and 8, so a channel number cannot be turned into a
    // USART number by subtracting 1.
    serialChannels = "1,2,7,8";
    packages = MegaX0Packages;
    intSources = MegaX0PcInts;
    VD_INT_PINS(Mega128IntPins, Mega128X10Ints);
    VD_CAPTURES(MegaX0InCapt, MegaX0OutCapt);
    SetTimers(MegaX0Timers, MegaX0OcPins);
}

ATmegaXU2::ATmegaXU2(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaXU2";
    ramStart = 256;
    // The one USART (USART1) is Com1.
    serialChannels = "1";
    if (chipIndex != 57)
        features |= ATTR_ENH;
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    firstPort = 1;
    // The AT90USB162 has 16 KB, for which SetFlash gives index 0; its smallest boot section is 512
    // bytes, hence 1.
    if (chipIndex == 63)
        bootSizeIndex = 1;
    packages = MegaXU2Packages;
    intSources = MegaPortBPcInts;
    maxExtInterrupt = 7;
    VD_INT_PINS(MegaXU2IntPins, MegaXU2X10Ints);
    VD_CAPTURES(MegaXU2InCapt, MegaXU2OutCapt);
    SetTimers(MegaXU2Timers, MegaXU2OcPins);
}

ATmegaXU4::ATmegaXU4(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "megaXU4";
    ramStart = 256;
    // The one USART (USART1) is Com1.
    serialChannels = "1";
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    firstPort = 1;
    lastPort = 5;
    // The ATmega16U4 also starts at 512 bytes, where the rule for 16 KB would give 256.
    if (chipIndex == 60)
        bootSizeIndex = 1;
    packages = MegaXU4Packages;
    intSources = MegaPortBPcInts;
    maxExtInterrupt = 3;
    VD_INT_PINS(MegaXU4IntPins, Mega128X10Ints);
    // The list is borrowed from the ATmega128 and goes on with PE4 to PE7, which are not INT4 to
    // INT7 here. Its first four pins, PD0 to PD3, do fit, so the count is cut to 4 once the list
    // has been set.
    x10IntCount = 4;
    VD_CAPTURES(MegaXU4InCapt, MegaXU4OutCapt);
    SetTimers(MegaXU4Timers, MegaXU4OcPins);
}

AT90USB::AT90USB(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "AT90USB";
    family = FamilyAT90USB;
    ramStart = 256;
    // Port F is the last port. The call also brings external memory and INT0 to INT7; the single
    // serial channel remains from the base constructor.
    SetLargeChip(5);
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    packages = At90UsbPackages;
    intSources = MegaPortBPcInts;
    VD_INT_PINS(Mega128IntPins, Mega128X10Ints);
    // ICP1 and ICP3 are on the same pins as on the ATmega32U4, so the capture list is shared, but
    // the compare list is not.
    VD_CAPTURES(MegaXU4InCapt, At90UsbOutCapt);
    SetTimers(At90UsbTimers, At90UsbOcPins);
}

AT90CAN::AT90CAN(int32_t chipIndex, int32_t variant) : ATmega(chipIndex, variant)
{
    SelectChip();
    xmlFileName = "AT90CAN";
    family = FamilyAT90CAN;
    ramStart = 256;
    SetLargeChip(6);
    serialChannels = "1,2";
    features |= ATTR_STD_PORT | ATTR_STD_USART;
    // For 32 KB SetFlash gives index 1, but the AT90CAN32 has the 1024-byte smallest boot section
    // of its larger relatives.
    if (chipIndex == 68)
        bootSizeIndex = 2;
    // The 64-pin package matches that of the ATmega128, so pins, interrupts and captures are
    // shared; the timers and compare outputs have lists of their own.
    packages = Mega128Packages;
    VD_INT_PINS(Mega128IntPins, Mega128X10Ints);
    VD_CAPTURES(Mega128InCapt, Mega128OutCapt);
    SetTimers(At90CanTimers, At90CanOcPins);
}
