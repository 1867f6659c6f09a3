// Pins named by a package pin number, through the program's pin table, or by a pin code
// (128 + port * 8 + bit): driven, toggled, made inputs and read. A port's input, direction
// and output registers lie at three consecutive addresses.
#include "vandrel.h"

// The pin table and its extent, written by the compiler only for a program that names
// pins by number: without them no number maps to a pin.
extern const uint8_t vd_pinTable[] __attribute__((weak));
__asm__(".weak vd_firstPin\n\t.weak vd_pinCnt");

// Requested by a program that names pins by number.
void getPortBit(void) __attribute__((naked, used, section(".init8")));
void getPortBit(void) {}

uint8_t vdGetPortBit(uint8_t pin) {
    if (pin & 0x80) return pin;
    const uint8_t first = VD_BYTE_VAL(vd_firstPin);
    const uint16_t count = VD_WORD_VAL(vd_pinCnt);
    if (!vd_pinTable || pin < first || (uint16_t)(pin - first) >= count) return 0;
    return vd_pinTable[pin - first];
}

// The ATxmega's port registers are reached in avr/xmega/pins.c.
#if !defined(__AVR_XMEGA__)
// The input register of port n (A is 0); null for a port the device does not have.
static volatile uint8_t* InputRegister(uint8_t port) {
    // A table in Flash: the one gcc would make of a switch lies in RAM.
    static volatile uint8_t* const inputs[12] PROGMEM = {
#ifdef PINA
        [0] = &PINA,
#endif
#ifdef PINB
        [1] = &PINB,
#endif
#ifdef PINC
        [2] = &PINC,
#endif
#ifdef PIND
        [3] = &PIND,
#endif
#ifdef PINE
        [4] = &PINE,
#endif
#ifdef PINF
        [5] = &PINF,
#endif
#ifdef PING
        [6] = &PING,
#endif
#ifdef PINH
        [7] = &PINH,
#endif
#ifdef PINJ
        [9] = &PINJ,
#endif
#ifdef PINK
        [10] = &PINK,
#endif
#ifdef PINL
        [11] = &PINL,
#endif
    };
    return port < 12 ? (volatile uint8_t*)pgm_read_ptr(&inputs[port]) : 0;
}

volatile uint8_t* vdPinInput(uint8_t pin, uint8_t* mask) {
    const uint8_t code = vdGetPortBit(pin);
    *mask = (uint8_t)(1 << (code & 7));
    return code ? InputRegister((code >> 3) & 0x0F) : 0;
}

// Register.Port, DDR and Pin of a pin the program computes: the output (0), direction (1)
// or input (2) register of the pin's port. The chips this library serves have no pull-up
// registers of their own (3).
volatile uint8_t* vdGetPortAddress(uint8_t pin, uint8_t kind) {
    uint8_t mask;
    volatile uint8_t* input = vdPinInput(pin, &mask);
    // The port's registers lie in the order input, direction, output.
    return input && kind < 3 ? input + (2 - kind) : &vdNoPortRegister;
}
#endif

uint8_t vdGetPortMask(uint8_t pin) {
    const uint8_t code = vdGetPortBit(pin);
    return code ? (uint8_t)(1 << (code & 7)) : 0;
}

// Where a register access through a pin of no port lands: a byte of its own, so that such
// a pin reads what was last written to it and a write reaches no other register.
volatile uint8_t vdNoPortRegister;

#if !defined(__AVR_XMEGA__)
// Modes: 0 output low, 1 output high, 2 input, 3 input with pull-up, 4 the output toggled,
// 5 the output pulsed (toggled twice).
void vdPutPin(uint8_t pin, uint8_t mode) {
    const uint8_t code = vdGetPortBit(pin);
    volatile uint8_t* input = code ? InputRegister((code >> 3) & 0x0F) : 0;
    if (!input) return;
    volatile uint8_t *direction = input + 1, *output = input + 2;
    const uint8_t mask = (uint8_t)(1 << (code & 7));
    const uint8_t saved = SREG;
    cli();
    switch (mode) {
    case 0:
        *output &= (uint8_t)~mask;
        *direction |= mask;
        break;
    case 1:
        *output |= mask;
        *direction |= mask;
        break;
    case 2:
        *direction &= (uint8_t)~mask;
        *output &= (uint8_t)~mask;
        break;
    case 3:
        *direction &= (uint8_t)~mask;
        *output |= mask;
        break;
    case 4:
        *direction |= mask;
        *output ^= mask;
        break;
    case 5:
        *direction |= mask;
        *output ^= mask;
        *output ^= mask;
        break;
    default: break;
    }
    SREG = saved;
}

uint8_t vdGetPin(uint8_t pin) {
    const uint8_t code = vdGetPortBit(pin);
    volatile uint8_t* input = code ? InputRegister((code >> 3) & 0x0F) : 0;
    return input && (*input & (uint8_t)(1 << (code & 7))) ? 1 : 0;
}

// The stamp language's OUTPUT (the pin drives the level its output register holds) and
// REVERSE (an input becomes an output and an output an input).
void vdPinOutput(uint8_t pin) {
    uint8_t mask;
    volatile uint8_t* input = vdPinInput(pin, &mask);
    if (input) *(input + 1) |= mask;
}

void vdPinReverse(uint8_t pin) {
    uint8_t mask;
    volatile uint8_t* input = vdPinInput(pin, &mask);
    if (input) *(input + 1) ^= mask;
}

// Option Port: the output register (levels and pull-ups) first, so that a pin made an
// output starts at its level.
void vdPortConfig(uint8_t port, uint8_t direction, uint8_t output) {
    volatile uint8_t* const in = InputRegister(port);
    if (!in) return;
    in[2] = output;
    in[1] = direction;
}
#endif
