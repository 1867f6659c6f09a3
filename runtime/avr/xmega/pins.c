// Pins of an ATxmega named by a pin code (the package pin number goes through the
// program's pin table first): the port's registers (PORT_t) by its number in the pin code,
// A = 0 to K = 10 and Q = 15, as the compiler's pin tables number them.
#include "xmega.h"

// The registers of port n; null for a port the device does not have.
static PORT_t* PortOf(uint8_t port) {
    // A table in Flash: the one gcc would make of a switch lies in RAM.
    static PORT_t* const ports[16] PROGMEM = {
#ifdef PORTA
        [0] = &PORTA,
#endif
#ifdef PORTB
        [1] = &PORTB,
#endif
#ifdef PORTC
        [2] = &PORTC,
#endif
#ifdef PORTD
        [3] = &PORTD,
#endif
#ifdef PORTE
        [4] = &PORTE,
#endif
#ifdef PORTF
        [5] = &PORTF,
#endif
#ifdef PORTH
        [7] = &PORTH,
#endif
#ifdef PORTJ
        [9] = &PORTJ,
#endif
#ifdef PORTK
        [10] = &PORTK,
#endif
#ifdef PORTQ
        [15] = &PORTQ,
#endif
    };
    return port < 16 ? (PORT_t*)pgm_read_ptr(&ports[port]) : 0;
}

// The port of a pin, its mask and its control register's index.
static PORT_t* PinPort(uint8_t pin, uint8_t* mask, uint8_t* bit) {
    const uint8_t code = vdGetPortBit(pin);
    *bit = code & 7;
    *mask = (uint8_t)(1 << *bit);
    return code ? PortOf((code >> 3) & 0x0F) : 0;
}

volatile uint8_t* vdPinInput(uint8_t pin, uint8_t* mask) {
    uint8_t bit;
    PORT_t* port = PinPort(pin, mask, &bit);
    return port ? &port->IN : 0;
}

// Register.Port, DDR and Pin of a pin the program computes: the OUT (0), DIR (1) or IN (2)
// register of the pin's port. The pull-ups (3) are set through each pin's control register,
// which names no single register of the port: such a pin reaches no port register.
volatile uint8_t* vdGetPortAddress(uint8_t pin, uint8_t kind) {
    uint8_t mask, bit;
    PORT_t* port = PinPort(pin, &mask, &bit);
    if (!port) return &vdNoPortRegister;
    switch (kind) {
    case 0: return &port->OUT;
    case 1: return &port->DIR;
    case 2: return &port->IN;
    default: return &vdNoPortRegister;
    }
}

// Modes: 0 output low, 1 output high, 2 input, 3 input with pull-up, 4 the output toggled,
// 5 the output pulsed (toggled twice), 6 input with pull-down, 7 the pin's levels
// inverted, 8 the pin's levels as they are. The set, clear and toggle registers change
// the pin alone, so no interrupt can undo another pin's change. The modes are told apart
// by comparisons, not a jump table, which the stack analysis of the build cannot follow.
void vdPutPin(uint8_t pin, uint8_t mode) {
    uint8_t mask, bit;
    PORT_t* port = PinPort(pin, &mask, &bit);
    if (!port || mode > 8) return;
    volatile uint8_t* control = &port->PIN0CTRL + bit;
    if (mode == 7 || mode == 8) {
        *control =
            mode == 7 ? (uint8_t)(*control | PORT_INVEN_bm) : (uint8_t)(*control & ~PORT_INVEN_bm);
    } else if (mode == 2 || mode == 3 || mode == 6) {
        port->DIRCLR = mask;
        port->OUTCLR = mask;
        *control = (uint8_t)((*control & ~PORT_OPC_gm) | (mode == 3   ? PORT_OPC_PULLUP_gc
                                                          : mode == 6 ? PORT_OPC_PULLDOWN_gc
                                                                      : PORT_OPC_TOTEM_gc));
    } else if (mode <= 1) {
        if (mode)
            port->OUTSET = mask;
        else
            port->OUTCLR = mask;
        port->DIRSET = mask;
    } else {
        port->DIRSET = mask;
        port->OUTTGL = mask;
        if (mode == 5) port->OUTTGL = mask;
    }
}

uint8_t vdGetPin(uint8_t pin) {
    uint8_t mask, bit;
    PORT_t* port = PinPort(pin, &mask, &bit);
    return port && (port->IN & mask) ? 1 : 0;
}

// The stamp language's OUTPUT (the pin drives the level its output register holds) and
// REVERSE (an input becomes an output and an output an input).
void vdPinOutput(uint8_t pin) {
    uint8_t mask, bit;
    PORT_t* port = PinPort(pin, &mask, &bit);
    if (port) port->DIRSET = mask;
}

void vdPinReverse(uint8_t pin) {
    uint8_t mask, bit;
    PORT_t* port = PinPort(pin, &mask, &bit);
    if (port) port->DIRTGL = mask;
}

// A port's configuration as the program's port options give it, read from program memory:
// the directions and output levels of all eight pins, then for each pin its pull-up or
// pull-down (an input with neither floats) and whether its levels are inverted.
void vdPortConfigEx_P(uint8_t portNumber, const vdPortConfigData_t* data) {
    PORT_t* port = PortOf(portNumber);
    if (!port) return;
    const uint8_t pullUp = pgm_read_byte(&data->pullUp), pullDown = pgm_read_byte(&data->pullDown);
    const uint8_t inverted = pgm_read_byte(&data->inversion);
    for (uint8_t bit = 0; bit < 8; bit++) {
        const uint8_t mask = (uint8_t)(1 << bit);
        (&port->PIN0CTRL)[bit] = (uint8_t)((pullUp & mask     ? PORT_OPC_PULLUP_gc
                                            : pullDown & mask ? PORT_OPC_PULLDOWN_gc
                                                              : PORT_OPC_TOTEM_gc) |
                                           (inverted & mask ? PORT_INVEN_bm : 0));
    }
    port->OUT = pgm_read_byte(&data->output);
    port->DIR = pgm_read_byte(&data->direction);
}
