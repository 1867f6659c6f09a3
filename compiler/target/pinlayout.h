// Chip-table building blocks: pin tables written as package layouts, capture and compare
// ISR rows, external interrupt rows.
//
// Pin tables written as package layouts: the pins in package order, each either "-"
// (no port pin: supply, crystal, reset ...) or a port pin "C.7" with capability marks.
// A pin written with a leading "~" has no package number and does not advance the
// count. Marks: '*' analog input, '!' input capture, 's' SS, 'k' SCK, 'o' MOSI,
// 'i' MISO, 'd' SDA, 'c' SCL, 'n' native mode only, 'x' not on compact models,
// 'R', 'G' red and green LED.
// The tables are built at compile time, so they are plain static data.
#pragma once
#include "compiler/target/processor.h"
#include <array>
#include <cstddef>

namespace pinlayout {

// "A.0" to "Q.15": one five-character slot per port and bit (port 15 is 'Q').
struct NameTable {
    char text[16 * 16 * 5];
    constexpr NameTable() : text{} {
        for (int port = 0; port < 16; port++)
            for (int bit = 0; bit < 16; bit++) {
                char* slot = text + (port * 16 + bit) * 5;
                slot[0] = port == 15 ? 'Q' : char('A' + port);
                slot[1] = '.';
                if (bit < 10) {
                    slot[2] = char('0' + bit);
                } else {
                    slot[2] = '1';
                    slot[3] = char('0' + bit - 10);
                }
            }
    }
};
inline constexpr NameTable Names;

constexpr bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t'; }

constexpr uint32_t MarkFlag(char c) {
    switch (c) {
    case '*': return PinAnalog;
    case '!': return PinInputCapture;
    case 's': return PinSS;
    case 'k': return PinSCK;
    case 'o': return PinMOSI;
    case 'i': return PinMISO;
    case 'd': return PinSDA;
    case 'c': return PinSCL;
    case 'n': return PinNativeOnly;
    case 'x': return PinNotCompact;
    case 'R': return PinRedLed;
    case 'G': return PinGreenLed;
    default: return 0;
    }
}

// Number of port pins in a layout.
constexpr size_t CountPins(const char* layout) {
    size_t n = 0;
    for (const char* p = layout; *p; p++)
        if (*p == '.') n++;
    return n;
}

// The rows of a layout and the end row; pinShift 3 for AVR codes, 4 for 16-bit ports;
// portFlags are given to every port pin.
template <size_t N>
constexpr std::array<DevicePinInfo, N + 1> Build(const char* layout, int pinShift = 3,
                                                 uint32_t portFlags = 0) {
    std::array<DevicePinInfo, N + 1> rows{};
    size_t row = 0;
    int16_t number = 0;
    const char* p = layout;
    while (*p) {
        while (IsSpace(*p)) p++;
        if (!*p) break;
        bool numbered = *p != '~';
        if (!numbered) p++;
        if (numbered) number++;
        if (*p == '-') {
            p++;
            continue;
        }
        int port = *p == 'Q' ? 15 : *p - 'A';
        p += 2;  // letter and point
        int bit = 0;
        while (*p >= '0' && *p <= '9') bit = bit * 10 + (*p++ - '0');
        uint32_t flags = PinIO | portFlags;
        while (*p && !IsSpace(*p)) flags |= MarkFlag(*p++);
        rows[row++] = {numbered ? number : int16_t(0), uint8_t(128 + (port << pinShift) + bit),
                       Names.text + (port * 16 + bit) * 5, flags, 0};
    }
    rows[row] = {-1, 0, nullptr, 0, 0};
    return rows;
}

}  // namespace pinlayout

// Defines the static row array NAME from a layout text (AVR pin codes).
#define VD_PIN_LAYOUT(NAME, TEXT) \
    constexpr auto NAME = pinlayout::Build<pinlayout::CountPins(TEXT)>(TEXT)
// The same with capability flags that every port pin has.
#define VD_PIN_LAYOUT_ALL(NAME, FLAGS, TEXT) \
    constexpr auto NAME = pinlayout::Build<pinlayout::CountPins(TEXT)>(TEXT, 3, FLAGS)
// The same for chips with 16 pins per port.
#define VD_PIN_LAYOUT16(NAME, TEXT) \
    constexpr auto NAME = pinlayout::Build<pinlayout::CountPins(TEXT)>(TEXT, 4)

// The letter of a port by its number (port 15 is 'Q').
constexpr char PortLetter(uint32_t port) { return port == 15 ? 'Q' : char('A' + port); }

// The AVR pin code of a port letter and bit ('Q' is port 15).
constexpr uint8_t PinOf(char port, int bit) {
    return uint8_t(128 + (port == 'Q' ? 15 : port - 'A') * 8 + bit);
}

// System ISR ids of the capture and compare routines, as the runtime numbers them.
enum CaptureIsr : uint32_t {
    IsrOutCapt1 = 51,   // timer 1, channels A and B
    IsrOutCapt1C = 52,  // timer 1, channel C
    IsrOutCapt2 = 53,
    IsrOutCapt3 = 54,
    IsrOutCapt4 = 55,
    IsrOutCapt5 = 56,
    IsrOutCaptC0 = 57,  // ATxmega timers C0, C1, D0 ... F1 follow
    IsrInCapt1 = 65,
    IsrInCapt2 = 66,
    IsrInCapt3 = 67,
    IsrInCapt4 = 68,
    IsrInCapt5 = 69,
    IsrInCaptC0 = 70,
};

// A capture or compare row keyed by the pin code of its input or output pin.
constexpr IsrKeyInfo IsrAt(uint32_t isrId, char port, int bit, uint32_t attrMask = 0) {
    return {isrId, PinOf(port, bit), attrMask};
}
inline constexpr IsrKeyInfo IsrEnd = {0, 0, 0};

// A pin-change group: ISR id 24 + port, source number 32 + port, the register PCMSKn and
// the port bits it covers.
constexpr IntSourceInfo PcInt(char port, int reg, uint8_t mask, uint32_t attrMask = 0) {
    return {uint32_t(24 + port - 'A'), uint32_t(32 + port - 'A'), reg, mask, attrMask};
}
inline constexpr IntSourceInfo PcEnd = {0, 0, 0, 0, 0};

// External interrupt n: ISR id 12 + n, its vector and its pin.
constexpr PeripheralPinInfo IntAt(int n, int vector, char port, int bit) {
    return {uint32_t(12 + n), uint32_t(vector), PinOf(port, bit), 0};
}

template <size_t N>
constexpr uint32_t CountOf(const PeripheralPinInfo (&)[N]) {
    return N;
}

// In a processor constructor: installs a group's external interrupt rows and the X-10
// inputs they give.
#define VD_INT_PINS(ROWS, X10)                                                 \
    (peripheralPins = ROWS, peripheralPinCount = CountOf(ROWS), x10Ints = X10, \
     x10IntCount = sizeof X10)
// In a processor constructor: installs a group's input-capture and output-compare tables.
#define VD_CAPTURES(IN, OUT) (inputCaptureIsrs = IN, outputCompareIsrs = OUT)
