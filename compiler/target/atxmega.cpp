// The ATxmega chip groups. Chip facts follow the Atmel ATxmega A1/A3/A4/D3/D4 data
// sheets.
#include "compiler/target/atxmega.h"
#include "compiler/core/code.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/pinlayout.h"
#include <cmath>
#include <cstdio>

namespace {
// One chip of the family. The group is not stored here: it follows from which derived class is
// constructed, while RAM and EEPROM sizes are derived from flashKB in SelectChip.
struct XmegaChip {
    int32_t chipIndex;
    const char* name;
    const char* signature;
    uint32_t flashKB;
    bool usb;
};

// Rows are looked up by chipIndex, so that number must stay unique. The signature cannot serve as
// a key because plain and U chips share it: xmega64A1 and xmega64A1U both have 1e964e. The row
// with a null name ends the search, so it must stay last.
const XmegaChip XmegaChips[] = {
    {80, "xmega64A1", "1e964e", 64, false},     {81, "xmega128A1", "1e974c", 128, false},
    {82, "xmega192A1", "1e974e", 192, false},   {83, "xmega256A1", "1e9846", 256, false},
    {75, "xmega64A3", "1e9642", 64, false},     {76, "xmega128A3", "1e9742", 128, false},
    {77, "xmega192A3", "1e9744", 192, false},   {78, "xmega256A3", "1e9842", 256, false},
    {79, "xmega256A3B", "1e9843", 256, false},  {71, "xmega16A4", "1e9441", 16, false},
    {72, "xmega32A4", "1e9541", 32, false},     {73, "xmega64A4", "1e9646", 64, false},
    {74, "xmega128A4", "1e9746", 128, false},   {88, "xmega64D3", "1e964a", 64, false},
    {89, "xmega128D3", "1e9748", 128, false},   {90, "xmega192D3", "1e9749", 192, false},
    {91, "xmega256D3", "1e9844", 256, false},   {92, "xmega384D3", "1e9847", 384, false},
    {84, "xmega16D4", "1e9442", 16, false},     {85, "xmega32D4", "1e9542", 32, false},
    {86, "xmega64D4", "1e9647", 64, false},     {87, "xmega128D4", "1e9747", 128, false},
    {102, "xmega64A1U", "1e964e", 64, true},    {103, "xmega128A1U", "1e974c", 128, true},
    {97, "xmega64A3U", "1e9642", 64, true},     {98, "xmega128A3U", "1e9742", 128, true},
    {99, "xmega192A3U", "1e9744", 192, true},   {100, "xmega256A3U", "1e9842", 256, true},
    {101, "xmega256A3BU", "1e9843", 256, true}, {93, "xmega16A4U", "1e9441", 16, true},
    {94, "xmega32A4U", "1e9541", 32, true},     {95, "xmega64A4U", "1e9646", 64, true},
    {96, "xmega128A4U", "1e9746", 128, true},   {0, nullptr, nullptr, 0, false},
};

// Every port pin of an ATxmega can start a capture through the event system.
// A4 and D4 groups, TQFP-44 (port R is not addressable by a pin code).
VD_PIN_LAYOUT_ALL(Xmega44Pins, PinInputCapture,
                  "A.5* A.6* A.7* B.0* B.1* B.2* B.3* - - C.0d C.1c C.2 C.3 C.4s C.5o C.6i C.7k "
                  "- - D.0 D.1 D.2 D.3 D.4 D.5 D.6 D.7 E.0 E.1 - - E.2 E.3 - - - - - - A.0* A.1* "
                  "A.2* A.3* A.4*");
// A3, A3B and D3 groups, TQFP-64 and QFN-64 (ATxmega A3 and D3 data sheets, "Pinout"):
// PA3 at pin 1, supply pairs between the ports and inside port F, PDI, RESET, port R and
// the analog supply before PA0 to PA2 at pins 62 to 64.
VD_PIN_LAYOUT_ALL(Xmega64Pins, PinInputCapture,
                  "A.3* A.4* A.5* A.6* A.7* B.0* B.1* B.2* B.3* B.4* B.5* B.6* B.7* - - C.0d C.1c "
                  "C.2 C.3 C.4s C.5o C.6i C.7k - - D.0 D.1 D.2 D.3 D.4 D.5 D.6 D.7 - - E.0 E.1 "
                  "E.2 E.3 E.4 E.5 E.6 E.7 - - F.0 F.1 F.2 F.3 F.4 F.5 - - F.6 F.7 - - - - - - "
                  "A.0* A.1* A.2*");
// A1 group, TQFP-100 and BGA-100 (ATxmega A1 data sheet, "Pinout"): PA5 at pin 1, a supply
// pair after every port, port Q at pins 86 to 89, PDI, RESET, port R and the analog supply
// before PA0 to PA4 at pins 96 to 100.
VD_PIN_LAYOUT_ALL(Xmega100Pins, PinInputCapture,
                  "A.5* A.6* A.7* - - B.0* B.1* B.2* B.3* B.4* B.5* B.6* B.7* - - C.0d C.1c "
                  "C.2 C.3 C.4s C.5o C.6i C.7k - - D.0 D.1 D.2 D.3 D.4 D.5 D.6 D.7 - - E.0 E.1 "
                  "E.2 E.3 E.4 E.5 E.6 E.7 - - F.0 F.1 F.2 F.3 F.4 F.5 F.6 F.7 - - H.0 H.1 H.2 "
                  "H.3 H.4 H.5 H.6 H.7 - - J.0 J.1 J.2 J.3 J.4 J.5 J.6 J.7 - - K.0 K.1 K.2 K.3 "
                  "K.4 K.5 K.6 K.7 - - Q.0 Q.1 Q.2 Q.3 - - - - - - A.0* A.1* A.2* A.3* A.4*");

// Both package ids of a group point at the same pin table, so a change to the layout string
// affects both. The null row closes the list.
const PackageInfo Xmega44Packages[] = {
    {9, Xmega44Pins.data(), 0}, {24, Xmega44Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo Xmega64Packages[] = {
    {10, Xmega64Pins.data(), 0}, {25, Xmega64Pins.data(), 0}, {0, nullptr, 0}};
const PackageInfo Xmega100Packages[] = {
    {11, Xmega100Pins.data(), 0}, {28, Xmega100Pins.data(), 0}, {0, nullptr, 0}};

// Interrupt rows {ISR id, vector}: the two interrupts of each port (ids 24 + 2 × port
// position in A, B, C, D, E, F, H, J, K, Q) and the comparators ACA and ACB (ids 45 to 50),
// with the vector numbers of the ATxmega data sheets' interrupt vector tables (the same in
// every group, as the tool chain's device headers number them). The groups take a
// prefix: ports A to E and ACA on every chip; port F on the 64- and 100-pin chips; ACB on the
// A1, A3 and A3B groups; ports H, J, K and Q on the A1 group.
constexpr PeripheralPinInfo Irq(uint32_t isrId, uint32_t vector) { return {isrId, vector, 0, 0}; }
// Row order matters because a group sees only the first peripheralPinCount rows. A new row for a
// small chip has to go into the early part, and the prefix lengths below must then grow with it.
const PeripheralPinInfo XmegaIntRows[] = {
    Irq(24, 66),  Irq(25, 67),  Irq(26, 34),  Irq(27, 35), Irq(28, 2),  Irq(29, 3),  Irq(30, 64),
    Irq(31, 65),  Irq(32, 43),  Irq(33, 44),  Irq(45, 68), Irq(46, 69), Irq(47, 70), Irq(34, 104),
    Irq(35, 105), Irq(48, 36),  Irq(49, 37),  Irq(50, 38), Irq(36, 96), Irq(37, 97), Irq(38, 98),
    Irq(39, 99),  Irq(40, 100), Irq(41, 101), Irq(42, 94), Irq(43, 95),
};
// Each length adds to the one before: 10 port rows for A to E plus 3 for ACA make 13, the 2 rows
// of port F make 15, the 3 of ACB make 18, and the 8 of ports H, J, K and Q make 26.
constexpr uint32_t XmegaIntRowsSmall = 13, XmegaIntRowsD3 = 15, XmegaIntRowsA3 = 18,
                   XmegaIntRowsA1 = 26;

// Output compare: timer n (C0, C1, D0 ... F1) drives pins 0 to 3 (unit 0) or 4 and 5
// (unit 1) of its port; its ISR id is 57 + n. The rows of the timers in the group's mask.
constexpr std::array<IsrKeyInfo, 25> XmegaOutCapt(uint32_t timers) {
    // The full mask 0xFF fills 4 × 4 + 4 × 2 = 24 rows. The array has 25 and starts zeroed, so at
    // least one zero row always remains behind the filled ones, and smaller masks leave more.
    std::array<IsrKeyInfo, 25> rows{};
    size_t row = 0;
    for (uint32_t n = 0; n < 8; n++) {
        if (!(timers & (1u << n))) continue;
        // Two timers share a port, so n >> 1 picks the letter and the low bit picks the unit.
        // Timer 5, for example, gives port E with bits 4 and 5, which is timer E1.
        char port = char('C' + (n >> 1));
        int first = n & 1 ? 4 : 0, count = n & 1 ? 2 : 4;
        for (int bit = first; bit < first + count; bit++)
            rows[row++] = IsrAt(IsrOutCaptC0 + n, port, bit);
    }
    return rows;
}
// The mask passed here must equal the timer mask the group's constructor gives to SetGroup. Bit n
// stands for timer n: 0x1F is C0, C1, D0, D1 and E0, while 0x57 is C0, C1, D0, E0 and F0.
constexpr auto A1OutCapt = XmegaOutCapt(0xFF);
constexpr auto A3OutCapt = XmegaOutCapt(0x7F);
constexpr auto A4OutCapt = XmegaOutCapt(0x1F);
constexpr auto D3OutCapt = XmegaOutCapt(0x57);
constexpr auto D4OutCapt = XmegaOutCapt(0x17);
// Input capture: any pin reaches timer C0 through the event system.
const IsrKeyInfo XmegaInCapt[] = {{IsrInCaptC0, 0xFFFF, 0}, IsrEnd};

// Both constants have the same value and only help the reader tell byte from word registers. What
// really differs between such rows is the second field, 2 for a byte register and 5 for a 16-bit
// one.
constexpr uint32_t B = 0x1000, W = 0x1000;
// The rows follow the register order of the hardware port block, so none may be dropped or moved.
// The three unused bytes after IntFlags bring Pin0Ctrl to offset 16, and Out lies at offset 4, the
// distance PortRegisterName relies on.
const PeripheralMember XPortMembers[] = {
    {"Dir", 2, B, 0},      {"DirSet", 2, B, 0},   {"DirClr", 2, B, 0},   {"DirTgl", 2, B, 0},
    {"Out", 2, B, 0},      {"OutSet", 2, B, 0},   {"OutClr", 2, B, 0},   {"OutTgl", 2, B, 0},
    {"In", 2, B, 0},       {"IntCtrl", 2, B, 0},  {"Int0Mask", 2, B, 0}, {"Int1Mask", 2, B, 0},
    {"IntFlags", 2, B, 0}, {"unused1", 2, B, 0},  {"unused2", 2, B, 0},  {"unused3", 2, B, 0},
    {"Pin0Ctrl", 2, B, 0}, {"Pin1Ctrl", 2, B, 0}, {"Pin2Ctrl", 2, B, 0}, {"Pin3Ctrl", 2, B, 0},
    {"Pin4Ctrl", 2, B, 0}, {"Pin5Ctrl", 2, B, 0}, {"Pin6Ctrl", 2, B, 0}, {"Pin7Ctrl", 2, B, 0},
    {nullptr, 0, 0, 0},
};
// Eight one-byte registers in hardware order; unused1 holds the reserved byte between Status and
// CtrlA so that the later offsets stay right.
const PeripheralMember XUsartMembers[] = {
    {"Data", 2, B, 0},      {"Status", 2, B, 0},    {"unused1", 2, B, 0},
    {"CtrlA", 2, B, 0},     {"CtrlB", 2, B, 0},     {"CtrlC", 2, B, 0},
    {"BaudCtrlA", 2, B, 0}, {"BaudCtrlB", 2, B, 0}, {nullptr, 0, 0, 0},
};
// The registers that both timer types share, up to CCB. The unused arrays are padding: after Temp
// at offset 15, sixteen bytes put Cnt at 32, and four more after Cnt put Per at 38. The macro ends
// without a comma, so the tables add it themselves.
#define VD_TC_HEAD                                                                                \
    {"CtrlA", 2, B, 0}, {"CtrlB", 2, B, 0}, {"CtrlC", 2, B, 0}, {"CtrlD", 2, B, 0},               \
        {"CtrlE", 2, B, 0}, {"unused1", 2, B, 0}, {"IntCtrlA", 2, B, 0}, {"IntCtrlB", 2, B, 0},   \
        {"CtrlFClr", 2, B, 0}, {"CtrlFSet", 2, B, 0}, {"CtrlGClr", 2, B, 0},                      \
        {"CtrlGSet", 2, B, 0}, {"IntFlags", 2, B, 0}, {"unused2[2]", 2, B, 0}, {"Temp", 2, B, 0}, \
        {"unused3[16]", 2, B, 0}, {"Cnt", 5, W, 0}, {"unused4[4]", 2, B, 0}, {"Per", 5, W, 0},    \
        {"CCA", 5, W, 0}, {                                                                       \
        "CCB", 5, W, 0                                                                            \
    }
const PeripheralMember XTc0Members[] = {
    VD_TC_HEAD,          {"CCC", 5, W, 0},    {"CCD", 5, W, 0},    {"unused5[6]", 2, B, 0},
    {"PerBuf", 5, W, 0}, {"CCABuf", 5, W, 0}, {"CCBBuf", 5, W, 0}, {"CCCBuf", 5, W, 0},
    {"CCDBuf", 5, W, 0}, {nullptr, 0, 0, 0},
};
// This timer type has no CCC and CCD, so the gap is 10 bytes instead of 6: the 4 bytes of the two
// missing registers are added. PerBuf therefore sits at offset 54 in both tables.
const PeripheralMember XTc1Members[] = {
    VD_TC_HEAD,          {"unused5[10]", 2, B, 0}, {"PerBuf", 5, W, 0},
    {"CCABuf", 5, W, 0}, {"CCBBuf", 5, W, 0},      {nullptr, 0, 0, 0},
};
const PeripheralMember XMicrotimeMembers[] = {
    {"timerTicks", 5, B, 0},
    {"fastTicks", 6, B, 0},
    {nullptr, 0, 0, 0},
};
// Timer16_t is a second name for the TC0_t layout. The third field is the feature mask belonging
// to the type, and it is 0 for Microtime_t, which is not a hardware register block.
const PeripheralStruct XmegaStructs[] = {
    {"Port_t", XPortMembers, ATTR_STD_PORT},
    {"USART_t", XUsartMembers, ATTR_STD_USART},
    {"TC0_t", XTc0Members, ATTR_STD_TIMER16},
    {"Timer16_t", XTc0Members, ATTR_STD_TIMER16},
    {"TC1_t", XTc1Members, ATTR_STD_TIMER16},
    {"Microtime_t", XMicrotimeMembers, 0},
    {nullptr, nullptr, 0},
};
}  // namespace

// Sets what all groups have in common, then loads the chip row. Because this runs before the body
// of the derived constructor, the group classes can already rely on flashSize and hasUsb when they
// choose the architecture name and the description file, and they may overwrite any default set
// here.
ATxmega::ATxmega(int32_t chipIndex) : AVR8(chipIndex, 0, 0, 0, 0) {
    features |= ATTR_CAN_BOOTLOAD | ATTR_HAS_SPI | ATTR_HAS_I2C | ATTR_HAS_ANACOMP_INT |
                ATTR_STD_TIMER16 | ATTR_STD_USART | ATTR_STD_PORT;
    family = FamilyATxmega;
    ramStart = 8192;
    modelWord1 = modelWord2 = 2;
    firstPort = 0;
    adcMaxClock = 800000;
    firstIntSource = 16;
    toolName = "avr-gcc";
    toolPrefix = "";
    SelectChip(chipIndex);
}

void ATxmega::SetFlash(uint32_t kb, uint32_t pageSize) {
    flashSize = kb * 1024;
    // A page size of 0 asks for the default: 512 bytes from 128 KB of flash upwards, 256 below.
    // SelectChip always passes 0, so a group with other pages corrects the field afterwards.
    flashPageSize = pageSize ? pageSize : kb >= 128 ? 512 : 256;
    // From 128 KB upwards the program counter takes three bytes. Smaller chips keep the values
    // that the AVR8 constructor left.
    if (kb >= 128) {
        pcBytes = 3;
        pcExtra = 60;
    }
}

// Copies one table row into the object. An index that matches no row returns without changing
// anything, so name, signature and sizes stay as they were.
void ATxmega::SelectChip(int32_t index) {
    for (const XmegaChip* row = XmegaChips; row->name; row++) {
        if (row->chipIndex != index) continue;
        SetDevice(row->name, row->signature);
        SetFlash(row->flashKB, 0);
        // RAM and EEPROM depend on the flash size alone, not on the group: xmega128A1 and
        // xmega128D3 both get 8192 and 2048 bytes.
        static const struct {
            uint32_t kb, ram, eeprom;
        } sizes[] = {
            {16, 2048, 1024},  {32, 4096, 1024},   {64, 4096, 2048},
            {128, 8192, 2048}, {192, 16384, 4096}, {256, 16384, 4096},
        };
        for (const auto& size : sizes)
            if (size.kb == row->flashKB) {
                ramSize = size.ram;
                eepromSize = size.eeprom;
            }
        hasUsb = row->usb;
        return;
    }
}

// Takes the facts that differ between groups, and is called from the body of each group
// constructor. It needs hasUsb from SelectChip, so the chip row has to be loaded first.
void ATxmega::SetGroup(const char* serial, int32_t last, uint32_t freeTimers, uint32_t timers,
                       uint32_t mask, uint32_t adcLast, uint32_t lastSource, const char* xml,
                       const char* xmlU) {
    serialChannels = serial;
    lastPort = last;
    free16BitTimers = freeTimers;
    timerCount = timers;
    timerMask = mask;
    // An adcLast of 0, as the D groups pass, makes both channel limits 0; otherwise the channels
    // start at 1.
    adcFirstChannel = adcLast ? 1 : 0;
    adcLastChannel = adcLast;
    lastIntSource = lastSource;
    // The second file name is used only for chips with USB. Groups without such chips pass null
    // and fall back to the plain name.
    xmlFileName = hasUsb && xmlU ? xmlU : xml;
    inputCaptureIsrs = XmegaInCapt;
}

// Only the pointers are kept, so the tables must outlive the object, as the static ones in this
// file do. The row count selects how much of the shared interrupt table the group sees.
void ATxmega::SetInterrupts(uint32_t rows, const IsrKeyInfo* outputCompare) {
    peripheralPins = XmegaIntRows;
    peripheralPinCount = rows;
    outputCompareIsrs = outputCompare;
}

bool ATxmega::IsValidLargePort(int32_t n) const {
    // Ports 6 and 8 and the numbers above 10 are gaps in the numbering, except 15, which is port
    // Q. The qualified call below goes straight to this class's own port check, bypassing any
    // override in a derived class.
    if (n == 6 || n == 8 || (n > 10 && n != 15)) return false;
    return ATxmega::IsValidPort(n);
}

// Searches all scale exponents for the setting nearest to the wanted rate and packs it as a signed
// 4-bit scale above a 12-bit selector. At 32 MHz, 115200 baud and k = 16, scale 0 misses by about
// 2 percent, but scale -6 with selector 1047 gives about 115212 baud, packed as 0xA417 before
// baudMask is applied. A return of 0 means that no setting was found, or that baud was 0.
uint32_t ATxmega::BaudDivisor(uint32_t baud, uint32_t clock, bool doubleSpeed) const {
    if (baud == 0) return 0;
    uint64_t k = doubleSpeed ? 8 : 16;
    if (clock % 115200 == 0) {
        uint32_t plain = AVR8::BaudDivisor(baud, clock, doubleSpeed);
        if (plain && (plain & 0xFFF) == 0) return plain;
    }
    double bestError = 2.0;
    int32_t bestScale = 0;
    int64_t bestSel = -1;
    // With s >= 0 the rate is clock / (k * t * (sel + 1)); with s < 0 it is clock / (k * (sel / t
    // + 1)), which gives fractional divisors. Here t is always 2 to the power of the absolute
    // value of s.
    for (int32_t s = 7; s >= -7; s--) {
        uint64_t t = uint64_t(1) << (s >= 0 ? s : -s);
        // 64 bits: t * clock exceeds 32 bits at the negative scales.
        int64_t b0 = s >= 0 ? int64_t(clock / (t * k * baud)) - 1
                            : int64_t(t * clock / (k * baud)) - int64_t(t);
        // Besides keeping the first guess within 12 bits, this caps t at 5 * k. With k = 16 the
        // scales 7 and -7 drop out (128 > 80); with k = 8 the scales 6 and -6 go as well (64 >
        // 40).
        if (b0 < 0 || b0 >= 4096 || t > 5 * k) continue;
        double scaleError = 2.0;
        int64_t scaleSel = -1;
        // The integer division truncates, so b0 may lie just beside the best value. Two neighbours
        // on either side are tried, limited to the selector range 0 to 4095.
        for (int64_t sel = b0 - 2; sel <= b0 + 2; sel++) {
            if (sel < 0 || sel + 1 > 4096) continue;
            double rate = s >= 0 ? double(clock) / double(k) / double(t) / double(sel + 1)
                                 : (double(clock) / double(k)) / (double(sel) / double(t) + 1);
            double error = std::fabs(rate - baud) / baud;
            if (error < scaleError) {
                scaleError = error;
                scaleSel = sel;
            }
        }
        // The loop runs from high to low scales, so on equal errors the smallest non-negative
        // scale wins, and a negative one must be strictly better. A scale whose best selector is 0
        // is passed over as a whole.
        if (scaleSel > 0 && (scaleError < bestError || (scaleError == bestError && s >= 0))) {
            bestError = scaleError;
            bestScale = s;
            bestSel = scaleSel;
        }
    }
    if (bestSel < 0) return 0;
    // Masking with 0xF turns the signed scale into its 4-bit two's complement form: -6 becomes 0xA
    // in bits 12 to 15.
    return baudMask & ((uint32_t(bestScale) & 0xF) << 12 | uint32_t(bestSel));
}

uint32_t ATxmega::TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const {
    // The test comes before the subtraction because the values are unsigned: a clock below 800 kHz
    // would otherwise wrap to a huge number. At 32 MHz this gives 160 - 4 = 156.
    a = clock / 200000 >= 4 ? clock / 200000 - 4 : 0;
    // Works in tenths and adds 9, so it rounds clock / 200000 up to the next whole number, whereas
    // the result below adds 5 and rounds clock / 400000 to the nearest. At 14745600 Hz, b is 74
    // and the result is 37.
    b = (clock / 20000 + 9) / 10;
    return (clock / 40000 + 5) / 10;
}

bool ATxmega::IsValidTimer(uint32_t n, uint32_t mask) const { return (n & mask) < timerCount; }

const int32_t* ATxmega::TimerPrescalers(uint32_t timer, uint32_t& maxTop) const {
    // An unknown timer yields null together with a top of 0, so callers have to test the pointer
    // before walking the prescalers. All valid timers share one prescaler list and count to
    // 0xFFFF.
    if (timer >= timerCount) {
        maxTop = 0;
        return nullptr;
    }
    maxTop = 0xFFFF;
    return XmegaTimerPrescalers;
}

uint32_t ATxmega::AdcPrescaler(uint32_t clock, uint32_t& divisor) const {
    return AdcPrescalerOf(XmegaAdcPrescalers, clock, divisor);
}

// Accepts the powers of two from 1 to 512 and numbers them 0, 1, 3, 5 and so on up to 17; 8 is 1
// << 3 and becomes 2 * 3 - 1 = 5. A rejected value also leaves code at 0, which is the code of 1,
// so only the return value tells the two apart.
bool ATxmega::PrescalerCode(uint32_t value, uint32_t& code) const {
    for (uint32_t i = 0; i <= 9; i++)
        if (value == 1u << i) {
            code = i == 0 ? 0 : 2 * i - 1;
            return true;
        }
    code = 0;
    return false;
}

// Translates a source number into the ISR ids used in XmegaIntRows: 16 to 21 are the comparators
// with ids 45 to 50, and 32 to 51 are the port interrupts with ids 24 to 43. Source 42, for
// instance, becomes id 34, the first interrupt of port F. Any other source gives 80.
uint32_t ATxmega::WaitInterruptIsrId(uint32_t n) const {
    if (n >= 16 && n <= 21) return 45 + (n - 16);
    if (n >= 32 && n <= 51) return 24 + (n - 32);
    return 80;
}

// Sources 32 to 51 are the two interrupts of the ports A to F, H, J, K and Q.
bool ATxmega::HasInterruptSource(uint32_t n) const {
    // Two neighbouring sources share an entry: source 46 gives index 7 and thus port 9, which is
    // J. The range test stands first in the condition, so the index cannot leave the array.
    static const int32_t ports[10] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 15};
    return n >= 32 && n <= 51 && IsValidPort(ports[(n - 32) / 2]);
}

// Kinds 0 to 2 name the OUT, DIR and IN registers. Kind 255 is also spelled with the OUT name but
// is passed on unchanged, so that PortRegisterOf can go back from OUT to the start of the block.
// Other kinds return null with address set to -1.
char* ATxmega::PortRegisterName(int32_t port, uint32_t kind, int32_t& address) const {
    static const char* const suffixes[] = {"OUT", "DIR", "IN"};
    address = -1;
    if (kind > 2 && kind != 255) return nullptr;
    char name[24];
    snprintf(name, sizeof name, "PORT%c_%s", PortLetter(uint32_t(port)),
             suffixes[kind == 255 ? 0 : kind]);
    // The port block starts four registers below OUT.
    return PortRegisterOf(name, kind, 4, address);
}

const PeripheralStruct* ATxmega::FindPeripheralStruct(const char* name, uint32_t& mask) const {
    return FindNamedRow(name, XmegaStructs, mask);
}

uint32_t ATxmega::EmitPwm16Table(Code* code, uint32_t clock) const {
    return EmitPwm16Rows(code, clock, XmegaTimerPrescalers);
}

bool ATxmega::EmitTimerDefines(Code* code, uint32_t timer) const {
    char name[8];
    // Timer 3 becomes "D1" and yields TCD1_CNT and TCD1_INTFLAGS. The flag bit uses only the type
    // digit, as in TC1_CCAIF_bp, because the device headers define bit positions per timer type
    // and not per port.
    snprintf(name, sizeof name, "%c%u", char('C' + ((timer >> 1) & 3)), timer & 1);
    code->Printf(
        "\n"
        "#define VD_RTC_TCNT    TC%s_CNT\n"
        "#define VD_RTC_TIFR    TC%s_INTFLAGS\n"
        "#define VD_RTC_OCF_BIT TC%u_CCAIF_bp\n"
        "\n",
        name, name, timer & 1);
    return true;
}

// Builds the C text in a local buffer and appends it only if a case produced something, so an
// unknown kind returns false and leaves code untouched. The value may be absent, a constant of
// which only bit 0 counts, or an expression that is tested at run time.
bool ATxmega::EmitPinOp(CodeGen*, Code* code, uint32_t kind, uint32_t port, uint32_t mask,
                        uint32_t pinIndex, const HookValue* value) const {
    if (!mask || !code) return false;
    Code text(CodeTypeC);
    char letter = PortLetter(port);
    uint32_t pin = pinIndex & bitMask;
    bool level = value && value->constant && (uint32_t(value->value) & 1);
    bool expression = value && !value->constant && value->emit;
    switch (kind) {
    case PinOpInputPullUp:
        // The pull field is cleared first, so the pin has no pull-up unless the value asks for
        // one. The eight PINnCTRL registers are adjacent, which allows indexing from PIN0CTRL.
        // That register covers one pin only, so pinIndex must name the same pin as mask.
        text.Printf("{ PORT%c_DIRCLR = 0x%02x; (&PORT%c_PIN0CTRL)[%u] &= ~PORT_OPC_gm;", letter,
                    mask, letter, pin);
        if (expression) {
            text.Append(" ");
            EmitValueTest(&text, *value);
        }
        if (expression || level)
            text.Printf(" (&PORT%c_PIN0CTRL)[%u] |= PORT_OPC_PULLUP_gc;", letter, pin);
        text.Append(" }");
        break;
    case PinOpOutput:
        text.Append("{ ");
        // The level is written before DIRSET, so the pin already carries its intended value when
        // it starts to drive. A constant 1 on port D pin 3 gives "{ PORTD_OUTSET = 0x08;
        // PORTD_DIRSET = 0x08; }".
        if (expression) {
            EmitValueTest(&text, *value);
            text.Printf(" PORT%c_OUTSET = 0x%02x; else PORT%c_OUTCLR = 0x%02x;", letter, mask,
                        letter, mask);
        } else {
            text.Printf(level ? "PORT%c_OUTSET = 0x%02x;" : "PORT%c_OUTCLR = 0x%02x;", letter,
                        mask);
        }
        text.Printf(" PORT%c_DIRSET = 0x%02x; }", letter, mask);
        break;
    // From here on the text is a bare expression without a semicolon, unlike the braced blocks
    // above. The SET, CLR and TGL registers change only the bits written as 1, so the other pins
    // of the port need no read and write back.
    case PinOpSet: text.Printf("PORT%c_OUTSET = 0x%02x", letter, mask); break;
    case PinOpClear: text.Printf("PORT%c_OUTCLR = 0x%02x", letter, mask); break;
    case PinOpToggle: text.Printf("PORT%c_OUTTGL = 0x%02x", letter, mask); break;
    // The expression yields the masked bit in its place, so a high pin 3 reads as 0x08 and not as
    // 1.
    case PinOpRead: text.Printf("(PORT%c_IN & 0x%02x)", letter, mask); break;
    default: break;
    }
    if (!text.Size()) return false;
    code->AppendCode(&text, 0);
    return true;
}

bool ATxmega::EmitTimerBusyFlag(Code* code, uint32_t timer) const {
    code->Printf("vdTimerBusyFlags[%u]", timer);
    return true;
}

void ATxmega::EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                             const PortConfig& masks) const {
    // A port with all masks at zero produces no code, so its registers are left alone at run time.
    if (!masks.direction && !masks.outputLevel && !masks.pullUp && !masks.pullDown &&
        !masks.inversion)
        return;
    codeGen->EmitIndent(1, code);
    // The braces give each port its own scope, which lets the constant be called pd every time.
    // The five bytes are positional and must keep the member order of vdPortConfigData_t.
    code->Append("{\n");
    codeGen->EmitIndent(2, code);
    code->Printf(
        "static const vdPortConfigData_t pd VD_PROGMEM = { 0x%02x, 0x%02x, 0x%02x, "
        "0x%02x, 0x%02x };\n",
        masks.direction & 0xFF, masks.outputLevel & 0xFF, masks.pullUp & 0xFF,
        masks.pullDown & 0xFF, masks.inversion & 0xFF);
    codeGen->EmitIndent(2, code);
    code->Append("vdPortConfigEx_P(");
    codeGen->EmitTypedConstant(port, 2, code);
    code->Append(", &pd);\n");
    codeGen->EmitIndent(1, code);
    code->Append("}\n");
}

ATxmegaA1::ATxmegaA1(int32_t chipIndex) : ATxmega(chipIndex) {
    SetGroup("1,2,7,8,9,10,11,12", 15, 20, 8, 0xFF, 4, 21, "xmegaA1", "xmegaA1U");
    // The limit is exclusive, so the 64 and 128 KB chips get avr105 and the 192 and 256 KB chips
    // get avr107.
    archName = flashSize > 128 * 1024 ? "avr107" : "avr105";
    extRamDefault = 333;
    features |= ATTR_HAS_EXT_MEM;
    packages = Xmega100Packages;
    SetInterrupts(XmegaIntRowsA1, A1OutCapt.data());
}

ATxmegaA3::ATxmegaA3(int32_t chipIndex) : ATxmega(chipIndex) {
    SetGroup("1,2,7,8,9,10,11", 5, 18, 7, 0x7F, 2, 21, "xmegaA3", "xmegaA3U");
    archName = flashSize > 128 * 1024 ? "avr106" : "avr104";
    modelWord1 = 3;
    modelWord2 = 2;
    spiSettingCount = 3;
    packages = Xmega64Packages;
    SetInterrupts(XmegaIntRowsA3, A3OutCapt.data());
}

ATxmegaA3B::ATxmegaA3B(int32_t chipIndex) : ATxmega(chipIndex) {
    SetGroup("1,2,7,8,9,10", 5, 18, 7, 0x7F, 2, 21, "xmegaA3B", "xmegaA3BU");
    archName = flashSize > 128 * 1024 ? "avr106" : "avr104";
    packages = Xmega64Packages;
    SetInterrupts(XmegaIntRowsA3, A3OutCapt.data());
}

ATxmegaA4::ATxmegaA4(int32_t chipIndex) : ATxmega(chipIndex) {
    SetGroup("1,2,7,8,9", 4, 12, 5, 0x1F, 2, 18, "xmegaA4", "xmegaA4U");
    // Unlike in the A3 groups, the upper limit includes 128 KB: xmega128A4 gets avr107, whereas
    // xmega128A3 gets avr104.
    archName = flashSize >= 128 * 1024 ? "avr107" : flashSize > 64 * 1024 ? "avr104" : "avr102";
    modelWord1 = modelWord2 = 4;
    // Replaces the 512 bytes that SetFlash chose for the 128 KB chip; the smaller chips of the
    // group already have 256.
    flashPageSize = 256;
    packages = Xmega44Packages;
    SetInterrupts(XmegaIntRowsSmall, A4OutCapt.data());
}

ATxmegaD3::ATxmegaD3(int32_t chipIndex) : ATxmega(chipIndex) {
    // Passing null for the second description file is fine here because no D3 row in the chip
    // table has USB. The timer count of 5 matches the five bits set in 0x57.
    SetGroup("1,2,7", 5, 11, 5, 0x57, 0, 18, "xmegaD3", nullptr);
    archName = flashSize > 128 * 1024 ? "avr106" : "avr104";
    packages = Xmega64Packages;
    SetInterrupts(XmegaIntRowsD3, D3OutCapt.data());
}

ATxmegaD4::ATxmegaD4(int32_t chipIndex) : ATxmega(chipIndex) {
    SetGroup("1,2", 4, 9, 4, 0x17, 0, 18, "xmegaD4", nullptr);
    archName = flashSize >= 128 * 1024 ? "avr106" : flashSize > 64 * 1024 ? "avr104" : "avr102";
    // As in the A4 group, this must come after the base constructor, which gave the 128 KB chip
    // 512-byte pages.
    flashPageSize = 256;
    packages = Xmega44Packages;
    SetInterrupts(XmegaIntRowsSmall, D4OutCapt.data());
}

void ATxmega::AddRuntimeSymbols(Code* code) const { EmitRequestMacro(code, "vd_xmegaInit", false); }
