// Pins the software buses work directly through their registers. An open-drain line, as
// the 1-Wire and I2C buses use it: the pin pulls the line low as an output driving low and
// lets it go as an input with its pull-up on (which helps the bus's own). A driven pin, as
// clocks and strobes use it: an output, high or low.
#ifndef VD_LINE_H
#define VD_LINE_H

#include "vandrel.h"

typedef struct {
    volatile uint8_t* in;  // the port's input register; null for no pin
    uint8_t mask;
} vdLine_t;

// The port's direction and output registers follow its input register.
static inline void vdLinePull(vdLine_t l) {
    *(l.in + 2) &= (uint8_t)~l.mask;
    *(l.in + 1) |= l.mask;
}

static inline void vdLineLet(vdLine_t l) {
    *(l.in + 1) &= (uint8_t)~l.mask;
    *(l.in + 2) |= l.mask;
}

static inline uint8_t vdLineLevel(vdLine_t l) { return (*l.in & l.mask) ? 1 : 0; }

// The line of a pin, let go; its register is null when the pin names nothing.
static inline vdLine_t vdLineOpen(uint8_t pin) {
    vdLine_t l;
    l.in = vdPinInput(pin, &l.mask);
    if (l.in) vdLineLet(l);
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
    d.out = in ? in + 2 : 0;
    if (!in) return d;
    vdDrive(d, high);
    *(in + 1) |= d.mask;
    return d;
}

#endif
