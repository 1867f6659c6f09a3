// X-10 commands sent through a power-line interface: the interface gives the mains' zero
// crossings as the edges of a square wave on one pin, and sends a burst on the line while
// the program holds its mode pin high. A 1 is a burst of 1 ms right after a zero crossing,
// a 0 none. A frame is the start code 1110, then the house code's four bits and the key
// code's five bits, each bit followed by its complement: 22 half cycles of the mains. The
// channels of x10chan.c send and receive the same frames.
//
// The house code 0 to 15 stands for the houses A to P. The key code 0 to 15 stands for the
// units 1 to 16; 16 to 31 are the functions, the key code less 16 being the function's
// number: 0 all units off, 1 all lights on, 2 on, 3 off, 4 dim, 5 bright, 6 all lights
// off, 7 extended code, 8 hail request, 9 hail acknowledge, 10 and 11 preset dim, 12
// extended data, 13 status on, 14 status off, 15 status request. A command sends its frame
// the given number of times back to back (two, as modules want them), then lets three
// cycles of the mains pass, so that commands one after another stay apart. With no zero
// crossing for 30 ms (no interface, no mains) the command ends there. The flags of X10cmd
// are taken and not used.
#include "line.h"
#include "x10.h"

// The codes of the houses A to P and the units 1 to 16, in the order the line sends
// their bits.
static const uint8_t codes[16] PROGMEM = {0x6, 0xe, 0x2, 0xa, 0x1, 0x9, 0x5, 0xd,
                                          0x7, 0xf, 0x3, 0xb, 0x0, 0x8, 0x4, 0xc};

typedef struct {
    vdDriven_t mode;
    volatile uint8_t* zc;
    uint8_t zcMask;
    uint8_t level;     // the zero-crossing pin's level since the last crossing
    uint16_t loops10;  // 10 us in loops of four cycles
    uint8_t lost;      // the mains were not found
} vdX10Line_t;

// Waits for the next zero crossing; false after 30 ms without one.
static uint8_t Crossing(vdX10Line_t* x) {
    for (uint16_t n = 3000; !x->lost && n; n--) {
        const uint8_t level = (*x->zc & x->zcMask) ? 1 : 0;
        if (level != x->level) {
            x->level = level;
            return 1;
        }
        vdDelayCycles2(x->loops10);
    }
    x->lost = 1;
    return 0;
}

// One half cycle: a burst of 1 ms after its zero crossing for a 1.
static void HalfCycle(vdX10Line_t* x, uint8_t bit) {
    if (!Crossing(x) || !bit) return;
    vdDrive(x->mode, 1);
    for (uint8_t i = 0; i < 100; i++) vdDelayCycles2(x->loops10);
    vdDrive(x->mode, 0);
}

// The house and key codes as the line sends them, nine bits.
static uint16_t Code(uint8_t house, uint8_t key) {
    const uint8_t keyCode = key & 0x10 ? (uint8_t)(((key & 0x0f) << 1) | 1)
                                       : (uint8_t)(pgm_read_byte(&codes[key & 0x0f]) << 1);
    return (uint16_t)((uint16_t)pgm_read_byte(&codes[house & 0x0f]) << 5 | keyCode);
}

uint32_t vdX10Frame(uint8_t house, uint8_t key) {
    const uint16_t code = Code(house, key);
    uint32_t frame = 0xe;
    for (int8_t bit = 8; bit >= 0; bit--) frame = frame << 2 | ((code >> bit) & 1 ? 2 : 1);
    return frame;
}

// The index of a house or unit code in the table.
static uint8_t Index(uint8_t code) {
    uint8_t i = 0;
    while (i < 15 && pgm_read_byte(&codes[i]) != code) i++;
    return i;
}

int16_t vdX10Command(uint32_t halfCycles) {
    if (((halfCycles >> 18) & 0x0f) != 0xe) return -1;
    uint16_t code = 0;
    for (int8_t pair = 8; pair >= 0; pair--) {
        const uint8_t two = (halfCycles >> (pair * 2)) & 3;
        if (two != 1 && two != 2) return -1;
        code = (uint16_t)(code << 1 | (two == 2));
    }
    const uint8_t keyCode = code & 0x1f;
    const uint8_t key = keyCode & 1 ? (uint8_t)(0x10 | keyCode >> 1) : Index(keyCode >> 1);
    return (int16_t)(Index((uint8_t)(code >> 5)) << 5 | key);
}

void vdX10Cmd(uint8_t modePin, uint8_t zcPin, uint8_t house, uint8_t key, uint8_t cycles,
              uint8_t flags) {
    (void)flags;
    vdX10Line_t x;
    x.mode = vdDrivenOpen(modePin, 0);
    x.zc = vdPinInput(zcPin, &x.zcMask);
    if (!x.mode.out || !x.zc) return;
    *(x.zc + VD_PORT_DIR) &= (uint8_t)~x.zcMask;
    x.level = (*x.zc & x.zcMask) ? 1 : 0;
    x.loops10 = (uint16_t)(VD_DWORD_VAL(vd_cpuFreq) / 400000UL);
    x.lost = 0;
    const uint32_t frame = vdX10Frame(house, key);
    for (uint8_t n = 0; n < cycles && !x.lost; n++)
        for (int8_t i = 21; i >= 0; i--) HalfCycle(&x, (frame >> i) & 1);
    for (uint8_t i = 0; i < 6; i++) HalfCycle(&x, 0);
}

// The stamp language's XOUT: one command of house code, key code and cycles.
void vdX10Out(uint8_t modePin, uint8_t zcPin, uint8_t house, uint8_t key, uint8_t cycles) {
    vdX10Cmd(modePin, zcPin, house, key, cycles, 0);
}
