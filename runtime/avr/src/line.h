// Pins the software buses work directly through their registers. An open-drain line, as
// the 1-Wire and I2C buses use it: the pin pulls the line low as an output driving low and
// lets it go as an input with its pull-up on (which helps the bus's own). A driven pin, as
// clocks and strobes use it: an output, high or low.
#ifndef VD_LINE_H
#define VD_LINE_H

#include "vandrel.h"

// A pin's direction and output registers, counted from its port's input register (the one
// vdPinInput gives): just above it on the classic chips, below it in an ATxmega's port
// (PORT_t), whose pull-ups are the pins' own control registers instead of the output.
#if defined(__AVR_XMEGA__)
#include <stddef.h>
#define VD_PORT_DIR ((int)offsetof(PORT_t, DIR) - (int)offsetof(PORT_t, IN))
#define VD_PORT_OUT ((int)offsetof(PORT_t, OUT) - (int)offsetof(PORT_t, IN))
#else
#define VD_PORT_DIR 1
#define VD_PORT_OUT 2
#endif

typedef struct {
    volatile uint8_t* in;  // the port's input register; null for no pin
    uint8_t mask;
} vdLine_t;

// The port's direction and output registers follow its input register.
static inline void vdLinePull(vdLine_t l) {
    *(l.in + VD_PORT_OUT) &= (uint8_t)~l.mask;
    *(l.in + VD_PORT_DIR) |= l.mask;
}

static inline void vdLineLet(vdLine_t l) {
    *(l.in + VD_PORT_DIR) &= (uint8_t)~l.mask;
    *(l.in + VD_PORT_OUT) |= l.mask;
}

static inline uint8_t vdLineLevel(vdLine_t l) { return (*l.in & l.mask) ? 1 : 0; }

// The line of a pin, let go; its register is null when the pin names nothing.
static inline vdLine_t vdLineOpen(uint8_t pin) {
    vdLine_t l;
    l.in = vdPinInput(pin, &l.mask);
    if (!l.in) return l;
#if defined(__AVR_XMEGA__)
    vdPutPin(pin, 3);  // an input with its pull-up, kept while the pin drives low
#endif
    vdLineLet(l);
    return l;
}

typedef struct {
    volatile uint8_t* out;  // the port's output register; null for no pin
    uint8_t mask;
} vdDriven_t;

static inline void vdDrive(vdDriven_t d, uint8_t high) {
    if (high)
        *d.out |= d.mask;
    else
        *d.out &= (uint8_t)~d.mask;
}

// A pin made an output at a level; its register is null when the pin names nothing.
static inline vdDriven_t vdDrivenOpen(uint8_t pin, uint8_t high) {
    vdDriven_t d;
    volatile uint8_t* in = vdPinInput(pin, &d.mask);
    d.out = in ? in + VD_PORT_OUT : 0;
    if (!in) return d;
    vdDrive(d, high);
    *(in + VD_PORT_DIR) |= d.mask;
    return d;
}

#endif
