// The device tables and the lookup of a device name.
#include "common/util/strings.h"
#include "compiler/target/devtables.h"
#include "compiler/target/pinlayout.h"
#include "compiler/target/processor.h"

namespace {
// Shorthands for the flags column of TQDeviceTable. They are single bits, so a row can join them:
// N | P is 0x1 | 0x4 = 0x5. C stands alone in the rows that use it.
constexpr uint32_t N = TQNative, C = TQCompact, P = TQPortPin;

// The 24-pin module: the pins of the DIP-24 footprint, then the chip's other port
// pins, reachable by port and bit only.
constexpr DevicePinInfo PinTable24[] = {
    {5, 0x97, "C.7", 0x1, 0},         {6, 0x96, "C.6", 0x1, 0},
    {7, 0x95, "C.5", 0x1, 0},         {8, 0x94, "C.4", 0x1, 0},
    {9, 0x93, "C.3", 0x1, 0},         {10, 0x92, "C.2", 0x1, 0},
    {11, 0x91, "C.1", 0x21, 0},       {12, 0x90, "C.0", 0x841, 158},
    {13, 0x87, "A.7", 0x3, 0},        {14, 0x86, "A.6", 0x3, 0},
    {15, 0x85, "A.5", 0x3, 0},        {16, 0x84, "A.4", 0x3, 0},
    {17, 0x83, "A.3", 0x3, 0},        {18, 0x82, "A.2", 0x3, 0},
    {19, 0x81, "A.1", 0x3, 0},        {20, 0x80, "A.0", 0x3, 0},
    {25, 0x9f, "D.7", 0x20000001, 0}, {26, 0x9d, "D.5", 0x40000001, 0},
    {27, 0x9c, "D.4", 0x1, 0},        {0, 0x9e, "D.6", 0x801, 0},
    {0, 0x9b, "D.3", 0x1, 0},         {0, 0x9a, "D.2", 0x1, 0},
    {0, 0x8f, "B.7", 0x8000101, 0},   {0, 0x8e, "B.6", 0x8000201, 0},
    {0, 0x8d, "B.5", 0x8000401, 0},   {0, 0x8c, "B.4", 0x8000081, 0},
    {0, 0x8b, "B.3", 0x1, 0},         {0, 0x8a, "B.2", 0x1, 0},
    {0, 0x89, "B.1", 0x1, 0},         {0, 0x88, "B.0", 0x1, 0},
    {-1, 0, nullptr, 0, 0},
};

// The "u" modules keep the 24-pin footprint and its pin table.
constexpr const DevicePinInfo* PinTable24u = PinTable24;

// The "e" modules bring the chip's remaining port pins out as numbered pins 28 to 38.
VD_PIN_LAYOUT(PinTable24e,
              "- - - - C.7 C.6 C.5 C.4 C.3 C.2 C.1d C.0c! "
              "A.7* A.6* A.5* A.4* A.3* A.2* A.1* A.0* - - - - D.7R D.5G D.4 "
              "D.6! D.3 D.2 B.7xk B.6xi B.5xo B.4xs B.3 B.2 B.1 B.0");

// The xmega 24-pin modules (ATxmega32A4/128A4U, data sheet pinout of the TQFP-44 ports):
// port C and A on the footprint, the rest by port and bit.
#define VD_XMEGA24_PINS                                                                      \
    "- - - - C.7k C.6i C.5o C.4s C.3 C.2 C.1c C.0d A.7* A.6* A.5* A.4* A.3* A.2* A.1* A.0* " \
    "- - - - E.3R E.2G D.4 ~D.5 ~D.3 ~D.2 ~D.1 ~D.0 ~E.1 ~E.0 ~B.3* ~B.2* ~B.1* ~B.0*"
// The place of an entry in the string is its pin number, and a dash uses up a number without
// naming a pin. Four dashes come first, so C.7 lands on pin 5 and A.0 on pin 20, as in PinTable24,
// and four more dashes leave out 21 to 24 before E.3 on pin 25. Adding or dropping an entry in the
// numbered part therefore shifts the pins after it. The string is shared with PinTable24XmegaU, so
// an edit changes both tables.
VD_PIN_LAYOUT(PinTable24Xmega, VD_XMEGA24_PINS);
// The USB model adds the USB data pins, usable by native code only.
VD_PIN_LAYOUT(PinTable24XmegaU, VD_XMEGA24_PINS " ~D.6n ~D.7n");

// ATmega328 PDIP-28 port pins by package number (data sheet pin configuration), without
// the crystal pins; the TB328 board brings out the same twenty pins.
VD_PIN_LAYOUT(PinTable328u,
              "- D.0 D.1 D.2 D.3 D.4 - - - - D.5 D.6 D.7 B.0! B.1 B.2s B.3o B.4i "
              "B.5k - - - C.0* C.1* C.2* C.3* C.4*d C.5*c");
// This is a second name for the same array, not a copy: an edit to PinTable328u changes the
// TQ328nu and TQ328lu rows and the TB328 row together.
constexpr const DevicePinInfo* PinTableTB328 = PinTable328u.data();

// ATmega128 TQFP-64 (data sheet pin configuration): ports A, C and F and D.0 to D.5 are
// numbered by package pin, the others reachable by port and bit.
VD_PIN_LAYOUT(PinTable128e,
              "- - - - - - - - - - - - - - - - - - - - - - - - D.0c D.1d D.2 D.3 "
              "D.4! D.5 - - - - C.0 C.1 C.2 C.3 C.4 C.5 C.6 C.7 - A.7 A.6 A.5 A.4 "
              "A.3 A.2 A.1 A.0 - - F.7* F.6* F.5* F.4* F.3* F.2* F.1* F.0* "
              "~D.6 ~D.7 ~B.0s ~B.1k ~B.2o ~B.3i ~B.4 ~B.5 ~B.6 ~B.7 ~E.2 ~E.3 "
              "~E.4 ~E.5 ~E.6 ~E.7 ~G.0 ~G.1 ~G.2");

// ATmega2560 TQFP-100 (data sheet pin configuration): the seventy port pins that the
// TB2560 board brings out.
VD_PIN_LAYOUT(PinTableTB2560,
              "G.5 E.0 E.1 - E.3 E.4 E.5 - - - - H.0 H.1 - H.3 H.4 H.5 H.6 B.0s B.1k B.2o "
              "B.3i B.4 B.5 B.6 B.7 - - - - - - - - L.0 L.1 L.2 L.3 L.4 L.5 L.6 L.7 "
              "D.0c D.1d D.2 D.3 - - - D.7 G.0 G.1 C.0 C.1 C.2 C.3 C.4 C.5 C.6 C.7 - - "
              "J.0 J.1 - - - - - G.2 A.7 A.6 A.5 A.4 A.3 A.2 A.1 A.0 - - - K.7* K.6* K.5* "
              "K.4* K.3* K.2* K.1* K.0* F.7* F.6* F.5* F.4* F.3* F.2* F.1* F.0* - - -");
}  // namespace

// Each row ties a module name to a device id, to the chipIndex and variant that select its chip,
// and to its pins. A row has either a pin table and packageCode 0, or a null pin table and a
// nonzero packageCode, so code that walks pinTable must test for null first. The ids run from 1 to
// 61 without repeats and lie below those of ChipTable, which lets one number name a device in
// either table. Rows are not sorted by id, so a search has to be linear.
const TQDeviceInfo TQDeviceTable[] = {
    {"TQ24", 1, 35, 0, C, PinTable24, 0},
    {"TQ24a", 5, 38, 0, C, PinTable24, 0},
    {"TQ24b", 6, 38, 0, C, PinTable24, 0},
    {"TQ24p", 12, 38, 2, C, PinTable24, 0},
    {"TQ24n", 15, 38, 2, N, PinTable24, 0},
    {"TQ24r", 22, 39, 2, P, PinTable24, 0},
    {"TQ24s", 25, 39, 2, N, PinTable24, 0},
    {"TQ24t", 28, 39, 2, N, PinTable24, 0},
    {"TQ40", 2, 35, 0, C, nullptr, 6},
    {"TQ40a", 7, 38, 0, C, nullptr, 6},
    {"TQ40b", 8, 38, 0, C, nullptr, 6},
    {"TQ40p", 13, 38, 2, C, nullptr, 6},
    {"TQ40n", 16, 38, 2, N, nullptr, 6},
    {"TQ40r", 23, 39, 2, P, nullptr, 6},
    {"TQ40s", 26, 39, 2, N, nullptr, 6},
    {"TQ40t", 29, 39, 2, N, nullptr, 6},
    {"TQ44", 3, 35, 0, C, nullptr, 9},
    {"TQ44a", 9, 38, 0, C, nullptr, 9},
    {"TQ44b", 10, 38, 0, C, nullptr, 9},
    {"TQ44p", 14, 38, 2, C, nullptr, 9},
    {"TQ44n", 17, 38, 2, N, nullptr, 9},
    {"TQ44r", 24, 39, 2, P, nullptr, 9},
    {"TQ44s", 27, 39, 2, N, nullptr, 9},
    {"TQ44t", 30, 39, 2, N, nullptr, 9},
    {"TQ168n", 35, 23, 2, N | P, nullptr, 5},
    {"TQ328n", 36, 24, 2, N | P, nullptr, 5},
    {"TQ328l", 37, 24, 2, N | P, nullptr, 5},
    {"TQ32n", 38, 24, 2, N | P, nullptr, 8},
    {"TQ32l", 39, 24, 2, N | P, nullptr, 8},
    {"TQ128", 42, 41, 0, P, nullptr, 10},
    {"TQ1281", 50, 42, 4, P, nullptr, 10},
    {"TQ1281n", 51, 42, 4, N | P, nullptr, 10},
    {"TQ1280", 45, 45, 0, P, nullptr, 11},
    {"TQ1280n", 46, 45, 0, N | P, nullptr, 11},
    {"TQ1280l", 47, 45, 0, N | P, nullptr, 11},
    {"TQ2560n", 48, 46, 0, N | P, nullptr, 11},
    {"TQ2560l", 49, 46, 0, N | P, nullptr, 11},
    {"TQ24x", 54, 72, 0, N | P, PinTable24Xmega.data(), 0},
    {"TQ24u", 57, 96, 0, N | P, PinTable24Xmega.data(), 0},
    {"TQ32a4", 55, 72, 0, N | P, nullptr, 9},
    {"TQ128a4u", 58, 96, 0, N | P, nullptr, 9},
    {"TQ128a1", 59, 81, 0, N | P, nullptr, 11},
    {"TB328", 61, 24, 0, N | P, PinTableTB328, 0},
    {"TB2560", 60, 46, 0, N | P, PinTableTB2560.data(), 0},
    {"TQ24e", 4, 35, 0, C, PinTable24e.data(), 0},
    {"TQ24ae", 11, 38, 0, C, PinTable24e.data(), 0},
    {"TQ24pe", 18, 38, 2, C, PinTable24e.data(), 0},
    {"TQ24ne", 20, 38, 2, N, PinTable24e.data(), 0},
    {"TQ24re", 31, 39, 2, P, PinTable24e.data(), 0},
    {"TQ24se", 33, 39, 2, N, PinTable24e.data(), 0},
    {"TQ24pu", 19, 38, 2, C, PinTable24u, 0},
    {"TQ24nu", 21, 38, 2, N, PinTable24u, 0},
    {"TQ24ru", 32, 39, 2, P, PinTable24u, 0},
    {"TQ24su", 34, 39, 2, N, PinTable24u, 0},
    {"TQ328nu", 40, 24, 2, N, PinTable328u.data(), 0},
    {"TQ328lu", 41, 24, 2, N, PinTable328u.data(), 0},
    {"TQ128e", 43, 41, 0, P, PinTable128e.data(), 0},
    {"TQ1281e", 52, 42, 0, P, PinTable128e.data(), 0},
    {"TQ128ne", 44, 41, 0, N | P, PinTable128e.data(), 0},
    {"TQ1281ne", 53, 42, 0, N | P, PinTable128e.data(), 0},
    {"TQ24xu", 56, 72, 0, N | P, PinTable24XmegaU.data(), 0},
    {nullptr, 0, 0, 0, 0, nullptr, 0},
};

// The ids start at 62, above those of the TQ modules. The pair of chipIndex and variant is unique
// here, and ChipRowForTQ relies on that. The device id is not: 87, 110, 136, 141 and 142 each
// stand on two rows, such as atmega48P and atmega48PA for 87, and a search by id stops at the
// upper one, so the order of such rows matters. Several rows may also share an mcuName, as
// attiny24 and attiny24A share tiny24, so that column cannot identify a chip.
const ChipInfo ChipTable[] = {
    {"attiny2313", "tiny2313", 78, 15, 0, 0, 1, 0},
    {"attiny2313A", "tiny2313a", 79, 15, 1, 0, 1, 0},
    {"attiny4313", "tiny4313", 80, 16, 0, 0, 1, 0},
    {"attiny24", "tiny24", 62, 1, 0, 0, 1, 0},
    {"attiny24A", "tiny24", 63, 1, 1, 0, 1, 0},
    {"attiny44", "tiny44", 64, 2, 0, 0, 1, 0},
    {"attiny44A", "tiny44", 65, 2, 1, 0, 1, 0},
    {"attiny84", "tiny84", 66, 5, 0, 0, 1, 0},
    {"attiny84A", "tiny84", 67, 5, 1, 0, 1, 0},
    {"attiny441", "tiny441", 68, 3, 0, 0, 1, 0},
    {"attiny841", "tiny841", 69, 6, 0, 0, 1, 0},
    {"attiny87", "tiny87", 81, 11, 0, 0, 1, 0},
    {"attiny167", "tiny167", 82, 12, 0, 0, 1, 0},
    {"attiny828", "tiny828", 84, 14, 0, 0, 1, 0},
    {"attiny1634", "tiny1634", 83, 13, 0, 0, 1, 0},
    {"attiny48", "tiny48", 70, 4, 0, 0, 1, 0},
    {"attiny88", "tiny88", 71, 7, 0, 0, 1, 0},
    {"attiny261", "tiny261", 72, 8, 0, 1, 0, 1},
    {"attiny261A", "tiny261", 73, 8, 1, 1, 0, 1},
    {"attiny461", "tiny461", 74, 9, 0, 1, 0, 1},
    {"attiny461A", "tiny461", 75, 9, 1, 1, 0, 1},
    {"attiny861", "tiny861", 76, 10, 0, 1, 0, 1},
    {"attiny861A", "tiny861", 77, 10, 1, 1, 0, 1},
    {"atmega48", "mega48p", 85, 17, 0, 0, 1, 2},
    {"atmega48A", "mega48p", 86, 17, 1, 0, 1, 2},
    {"atmega48P", "mega48p", 87, 17, 2, 0, 1, 2},
    {"atmega48PA", "mega48p", 87, 17, 3, 0, 1, 2},
    {"atmega48PB", "mega48pb", 88, 19, 0, 0, 1, 2},
    {"atmega88", "mega88p", 89, 20, 0, 0, 1, 2},
    {"atmega88A", "mega88p", 90, 20, 1, 0, 1, 2},
    {"atmega88P", "mega88p", 91, 20, 2, 0, 1, 2},
    {"atmega88PA", "mega88p", 92, 20, 3, 0, 1, 2},
    {"atmega88PB", "mega88pb", 93, 22, 0, 0, 1, 2},
    {"atmega168", "mega168p", 94, 23, 0, 0, 1, 2},
    {"atmega168A", "mega168p", 95, 23, 1, 0, 1, 2},
    {"atmega168P", "mega168p", 96, 23, 2, 0, 1, 2},
    {"atmega168PA", "mega168p", 97, 23, 3, 0, 1, 2},
    {"atmega168PB", "mega168pb", 98, 25, 0, 0, 1, 2},
    {"atmega328", "mega328p", 99, 24, 0, 0, 1, 2},
    {"atmega328P", "mega328p", 100, 24, 2, 0, 1, 2},
    {"atmega328PB", "mega328pb", 101, 26, 0, 0, 1, 2},
    {"atmega8", "mega8", 136, 33, 0, 2, 1, 2},
    {"atmega8A", "mega8", 136, 33, 1, 2, 1, 2},
    {"atmega16", "mega16", 137, 34, 0, 0, 1, 2},
    {"atmega16A", "mega16", 138, 34, 1, 0, 1, 2},
    {"atmega32", "mega32", 139, 35, 0, 0, 1, 2},
    {"atmega32A", "mega32", 140, 35, 1, 0, 1, 2},
    {"atmega64", "mega64", 141, 40, 0, 0, 1, 2},
    {"atmega64A", "mega64", 141, 40, 1, 0, 1, 2},
    {"atmega128", "mega128", 142, 41, 0, 0, 1, 2},
    {"atmega128A", "mega128", 142, 41, 1, 0, 1, 2},
    {"atmega164A", "mega164p", 157, 36, 1, 0, 1, 2},
    {"atmega164P", "mega164p", 158, 36, 2, 0, 1, 2},
    {"atmega164PA", "mega164p", 159, 36, 3, 0, 1, 2},
    {"atmega324P", "mega324p", 162, 37, 2, 0, 1, 2},
    {"atmega324PA", "mega324p", 163, 37, 1, 0, 1, 2},
    {"atmega644", "mega644", 164, 38, 0, 0, 1, 2},
    {"atmega644A", "mega644", 165, 38, 1, 0, 1, 2},
    {"atmega644P", "mega644p", 166, 38, 2, 0, 1, 2},
    {"atmega644PA", "mega644p", 167, 38, 3, 0, 1, 2},
    {"atmega1284P", "mega1284p", 168, 39, 2, 0, 3, 2},
    {"atmega1281", "mega1281", 169, 42, 0, 2, 4, 0},
    {"atmega2561", "mega2561", 170, 43, 0, 2, 4, 0},
    {"atmega640", "mega640", 171, 44, 0, 2, 4, 0},
    {"atmega1280", "mega1280", 172, 45, 0, 2, 4, 0},
    {"atmega2560", "mega2560", 173, 46, 0, 2, 4, 0},
    {"atmega8515", "mega8515", 102, 27, 0, 0, 1, 0},
    {"atmega8535", "mega8535", 103, 28, 0, 0, 1, 2},
    {"atmega161", "mega161", 104, 29, 0, 0, 1, 2},
    {"atmega162", "mega162", 105, 30, 0, 0, 1, 2},
    {"atmega163", "mega163", 106, 31, 0, 2, 1, 2},
    {"atmega323", "mega323", 107, 32, 0, 0, 1, 2},
    {"atmega165", "mega165p", 108, 47, 0, 0, 1, 2},
    {"atmega165A", "mega165p", 109, 47, 1, 0, 1, 2},
    {"atmega165P", "mega165p", 110, 47, 2, 0, 1, 2},
    {"atmega165PA", "mega165p", 110, 47, 3, 0, 1, 2},
    {"atmega325", "mega325p", 111, 48, 0, 0, 1, 2},
    {"atmega325P", "mega325p", 112, 48, 2, 0, 1, 2},
    {"atmega645", "mega645p", 113, 49, 0, 0, 1, 2},
    {"atmega645A", "mega645p", 114, 49, 1, 0, 1, 2},
    {"atmega645P", "mega645p", 115, 49, 2, 0, 1, 2},
    {"atmega3250", "mega3250p", 116, 50, 0, 0, 1, 2},
    {"atmega3250P", "mega3250p", 117, 50, 2, 0, 1, 2},
    {"atmega6450", "mega6450p", 118, 51, 0, 0, 1, 2},
    {"atmega6450A", "mega6450p", 119, 51, 1, 0, 1, 2},
    {"atmega6450P", "mega6450p", 120, 51, 2, 0, 1, 2},
    {"atmega169", "mega169p", 121, 52, 0, 0, 1, 2},
    {"atmega169A", "mega169p", 122, 52, 1, 0, 1, 2},
    {"atmega169P", "mega169p", 123, 52, 2, 0, 1, 2},
    {"atmega169PA", "mega169p", 124, 52, 3, 0, 1, 2},
    {"atmega329", "mega329p", 125, 53, 0, 0, 1, 2},
    {"atmega329P", "mega329p", 126, 53, 2, 0, 1, 2},
    {"atmega329PA", "mega329p", 127, 53, 3, 0, 1, 2},
    {"atmega649", "mega649p", 128, 54, 0, 0, 1, 2},
    {"atmega649A", "mega649p", 129, 54, 1, 0, 1, 2},
    {"atmega649P", "mega649p", 130, 54, 2, 0, 1, 2},
    {"atmega3290", "mega3290p", 131, 55, 0, 0, 1, 2},
    {"atmega3290P", "mega3290p", 132, 55, 2, 0, 1, 2},
    {"atmega6490", "mega6490p", 133, 56, 0, 0, 1, 2},
    {"atmega6490A", "mega6490p", 134, 56, 1, 0, 1, 2},
    {"atmega6490P", "mega6490p", 135, 56, 2, 0, 1, 2},
    {"atmega8u2", "mega8u2", 143, 57, 0, 0, 1, 0},
    {"atmega16u2", "mega16u2", 144, 58, 0, 0, 1, 0},
    {"atmega32u2", "mega32u2", 145, 59, 0, 0, 1, 0},
    {"atmega16u4", "mega16u4", 146, 60, 0, 0, 3, 4},
    {"atmega32u4", "mega32u4", 147, 61, 0, 0, 3, 4},
    {"at90usb82", "90usb82", 148, 62, 0, 0, 1, 0},
    {"at90usb162", "90usb162", 149, 63, 0, 0, 1, 0},
    {"at90usb646", "90usb646", 150, 64, 0, 2, 3, 0},
    {"at90usb647", "90usb647", 151, 65, 0, 2, 3, 0},
    {"at90usb1286", "90usb1286", 152, 66, 0, 2, 3, 0},
    {"at90usb1287", "90usb1287", 153, 67, 0, 2, 3, 0},
    {"at90can32", "90can32", 154, 68, 0, 2, 3, 0},
    {"at90can64", "90can64", 155, 69, 0, 2, 3, 0},
    {"at90can128", "90can128", 156, 70, 0, 2, 3, 0},
    {"atxmega64a1", "xmega64a1", 174, 80, 0, 1, 7, 3},
    {"atxmega128a1", "xmega128a1", 175, 81, 0, 1, 7, 3},
    {"atxmega64a1u", "xmega64a1u", 176, 102, 0, 1, 7, 3},
    {"atxmega128a1u", "xmega128a1u", 177, 103, 0, 1, 7, 3},
    {"atxmega64a3", "xmega64a3", 178, 75, 0, 1, 5, 3},
    {"atxmega128a3", "xmega128a3", 179, 76, 0, 1, 5, 3},
    {"atxmega192a3", "xmega192a3", 180, 77, 0, 1, 5, 3},
    {"atxmega256a3", "xmega256a3", 181, 78, 0, 1, 5, 3},
    {"atxmega256a3b", "xmega256a3b", 182, 79, 0, 1, 5, 3},
    {"atxmega64a3u", "xmega64a3u", 183, 97, 0, 1, 5, 3},
    {"atxmega128a3u", "xmega128a3u", 184, 98, 0, 1, 5, 3},
    {"atxmega192a3u", "xmega192a3u", 185, 99, 0, 1, 5, 3},
    {"atxmega256a3u", "xmega256a3u", 186, 100, 0, 1, 5, 3},
    {"atxmega256a3bu", "xmega256a3bu", 187, 101, 0, 1, 5, 3},
    {"atxmega16a4", "xmega16a4", 188, 71, 0, 1, 4, 3},
    {"atxmega32a4", "xmega32a4", 189, 72, 0, 1, 4, 3},
    {"atxmega16a4u", "xmega16a4u", 192, 93, 0, 1, 4, 3},
    {"atxmega32a4u", "xmega32a4u", 193, 94, 0, 1, 4, 3},
    {"atxmega64a4u", "xmega64a4u", 194, 95, 0, 1, 4, 3},
    {"atxmega128a4u", "xmega128a4u", 195, 96, 0, 1, 4, 3},
    {"atxmega64d3", "xmega64d3", 200, 88, 0, 1, 6, 2},
    {"atxmega128d3", "xmega128d3", 201, 89, 0, 1, 6, 2},
    {"atxmega192d3", "xmega192d3", 202, 90, 0, 1, 6, 2},
    {"atxmega256d3", "xmega256d3", 203, 91, 0, 1, 6, 2},
    {"atxmega384d3", "xmega384d3", 204, 92, 0, 1, 6, 2},
    {"atxmega16d4", "xmega16d4", 196, 84, 0, 1, 4, 2},
    {"atxmega32d4", "xmega32d4", 197, 85, 0, 1, 4, 2},
    {"atxmega64d4", "xmega64d4", 198, 86, 0, 1, 4, 2},
    {"atxmega128d4", "xmega128d4", 199, 87, 0, 1, 4, 2},
    {"esp8266", "esp8266", 205, 104, 0, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0},
};

// The key is the chipIndex of TQDeviceTable, not a device id, and each index used there has a row
// here. A new module on another chip needs its own row, or BootSizeOf returns false for it. A size
// of 0, as for 72, 96 and 81, is a valid entry and differs from a missing one. Index 0 ends the
// table, so no chip may use it.
const BootSizeInfo BootSizeTable[] = {
    {35, 2048},
    {24, 2048},
    {38, 2048},
    {39, 4096},
    {41, 4096},
    {42, 4096},
    {45, 4096},
    {46, 4096},
    {72, 0},
    {96, 0},
    {81, 0},
    // The TQ168n is built on the ATmega168, whose boot section takes the same
    // 2048 bytes as the ATmega328's.
    {23, 2048},
    {0, 0},
};

// Rows go from the fastest clock down, each clock half the one before, and swUartMaxSpeed halves
// with it. Clock, divisor and top speed belong together: 14745600 / 64 / 19200 is 12, and in the
// other rows the same quotient is 24, for example 7372800 / 32 / 9600. Changing one of the three
// alone breaks that ratio. The row with clock 0 ends the table.
const PrescalerInfo MegaPrescalerTable[] = {
    {14745600, 512, 2, 64, 19200}, {7372800, 512, 1, 32, 9600},
    {3686400, 400, 1, 32, 4800},   {1843200, 400, 1, 32, 2400},
    {921600, 512, 1, 32, 1200},    {460800, 400, 1, 32, 600},
    {230400, 400, 1, 32, 300},     {0, 0, 0, 0, 0},
};

// It has the same clocks and top speeds as MegaPrescalerTable, but other divisors: below the first
// row the divisor is 8, so 7372800 / 8 / 9600 gives 96 instead of 24. The rtcFrequency is 512 and
// the rtcScale 1 in each row before the end row.
const PrescalerInfo XmegaPrescalerTable[] = {
    {14745600, 512, 1, 64, 19200}, {7372800, 512, 1, 8, 9600},
    {3686400, 512, 1, 8, 4800},    {1843200, 512, 1, 8, 2400},
    {921600, 512, 1, 8, 1200},     {460800, 512, 1, 8, 600},
    {230400, 512, 1, 8, 300},      {0, 0, 0, 0, 0},
};

// Unlike the tables around it, this list has no end row; its length of 7 is part of the declared
// type. The values are the swUartMaxSpeed column of the prescaler tables in rising order.
const uint32_t SwUartSpeedList[7] = {300, 600, 1200, 2400, 4800, 9600, 19200};

// The codes 1 to 9 number nine of the speeds in rising order, from 1200 to 230400. The other
// speeds are listed with code 0, so 14400 is found but has no code of its own. Only a baud of 0
// ends the table: a loop that stopped at code 0 would end on the first row.
const ConsoleBaudInfo ConsoleBaudTable[] = {
    {300, 0},    {600, 0},    {1200, 1},   {2400, 2},  {4800, 3},  {9600, 4},
    {14400, 0},  {19200, 5},  {28800, 0},  {38400, 6}, {57600, 7}, {76800, 0},
    {115200, 8}, {230400, 9}, {460800, 0}, {0, 0},
};

// Two linear searches, where the first match wins: "TQ24n" gives 15 from the TQ table, and
// "atmega328P" gives 100 from the chip table. The result 0 can mean "unknown" because no row of
// either table has that id.
uint32_t LookupDeviceName(const char* name) {
    // A null pointer must be caught before it is read, and an empty name counts as unknown without
    // a search.
    if (!name || !*name) return 0;
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++)
        if (CompareNoCase(row->name, name) == 0) return row->deviceId;
    // Only the full names count: an mcu name is the tool chain's, not ours.
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        if (CompareNoCase(row->fullName, name) == 0) return row->deviceId;
    return 0;
}

// The id is looked up in the TQ table and then in the chip table, and the answer is whether
// CreateProcessor returns something for that row's chipIndex and variant. Being listed is
// therefore not enough: a row without a model gives false, and so does an id that is in neither
// table.
bool HasProcessorModel(uint32_t deviceId) {
    // A TQ row settles the answer, and the chip table is not tried after it. The variant goes on
    // as stored, so TQ1281 passes 4 here, whereas ChipRowForTQ turns it into 0.
    if (const TQDeviceInfo* row = FindTQDeviceRow(deviceId))
        return CreateProcessor(row->chipIndex, row->variant) != nullptr;
    const ChipInfo* chip = FindChipRow(deviceId);
    // The test of chip comes first because FindChipRow returns null for an unknown id.
    return chip && CreateProcessor(chip->chipIndex, chip->variant) != nullptr;
}

// Candidates are collected from both tables, TQ modules first, NearestNames picks among them, and
// the picks are joined into one line of text. CreateProcessor is called for each listed device on
// every call, so this suits an error message rather than a frequent lookup.
std::string DeviceNameHint(std::string_view name) {
    // Suggestions a user can take: the rows of devices with a processor model.
    std::vector<const char*> names;
    // The vector holds the pointers of the static tables, not copies of the names, and those stay
    // valid for the whole run.
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++)
        if (HasProcessorModel(row->deviceId)) names.push_back(row->name);
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        if (HasProcessorModel(row->deviceId)) names.push_back(row->fullName);
    std::string text;
    // The empty text marks the first pick: it gets the introduction, and later ones get a comma.
    // Picks TQ24 and TQ24a give "nearest device names: TQ24, TQ24a".
    for (const char* near : NearestNames(name, names, 5))
        text += (text.empty() ? "nearest device names: " : ", ") + std::string(near);
    // Still empty means that NearestNames returned nothing, so the user is told where the names
    // are listed. The result is thus never an empty string.
    if (text.empty())
        text = "the device names are listed in the README's device table (section \"Which "
               "devices\")";
    return text;
}

// The result points into the static table, so the caller must not free it. The loop stops before
// the end row, whose id is 0, so asking for id 0 gives null and not that row.
const TQDeviceInfo* FindTQDeviceRow(uint32_t deviceId) {
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++)
        if (row->deviceId == deviceId) return row;
    return nullptr;
}

// Where two rows share an id, the upper one is returned: 136 gives atmega8, not atmega8A. A caller
// that needs the exact variant cannot get it from such an id. Id 0 and the ids of TQ modules give
// null.
const ChipInfo* FindChipRow(uint32_t deviceId) {
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        if (row->deviceId == deviceId) return row;
    return nullptr;
}

// A module and its chip have different device ids, so the match is made on chipIndex and variant
// together. TQ24n has 38 and 2, which leads to atmega644P, while TQ24a with 38 and 0 leads to
// atmega644.
const ChipInfo* ChipRowForTQ(const TQDeviceInfo& tq) {
    // No chip row has variant 4, so without this step TQ1281, with 42 and 4, would find nothing;
    // with it the match is atmega1281.
    uint32_t variant = tq.variant == 4 ? 0 : tq.variant;
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        if (row->chipIndex == tq.chipIndex && row->variant == variant) return row;
    // Reached when the pair has no chip row. Each present module has one, but a new module row
    // with a wrong index or variant would end here.
    return nullptr;
}

// The result tells whether the chip is listed, and size carries the value. Index 72 gives true
// with size 0, while an index without a row gives false with size 0, so a caller must look at the
// result and not only at the size.
bool BootSizeOf(uint32_t chipIndex, uint32_t& size) {
    for (const BootSizeInfo* row = BootSizeTable; row->chipIndex; row++)
        if (row->chipIndex == chipIndex) {
            size = row->bootSize;
            return true;
        }
    // The output is set on this path too, so a caller that ignores the result does not read an old
    // or uninitialized value.
    size = 0;
    return false;
}
