// The pin DAC's step, shared by PutDAC, PlaySound and Com1ToDAC: the value is added to
// the accumulator, and the pin driven high on a carry, low otherwise. Over many steps the
// pin is high for value/256 of them, which a capacitor on the pin averages.
#ifndef VD_PINDAC_H
#define VD_PINDAC_H

#include "line.h"

// The step takes as long with a carry as without (no branch), so that the pin's high
// steps last as long as its low ones.
static inline void vdDacStep(volatile uint8_t* port, uint8_t mask, uint8_t value,
                             uint8_t* accumulator) {
    const uint16_t sum = (uint16_t)(*accumulator + value);
    *accumulator = (uint8_t)sum;
    const uint8_t carry = (uint8_t)-(uint8_t)(sum >> 8);
    *port = (uint8_t)((*port & ~mask) | (carry & mask));
}

// The pin's output register; null for no pin. An ATxmega's pin keeps its pull-up in its
// own control register, not in the output register: it is switched off here, so that the
// pin let go holds no pull-up.
static inline volatile uint8_t* vdDacPort(uint8_t pin, uint8_t* mask) {
    volatile uint8_t* in = vdPinInput(pin, mask);
#if defined(__AVR_XMEGA__)
    if (in) vdPutPin(pin, 2);
#endif
    return in ? in + VD_PORT_OUT : 0;
}

// The pin driven: after a first step has set its level, so that it drives no other.
static inline void vdDacDrive(volatile uint8_t* port, uint8_t mask) {
    *(port + VD_PORT_DIR - VD_PORT_OUT) |= mask;
}

// The pin made an input without pull-up: a capacitor on it keeps its level.
static inline void vdDacRelease(volatile uint8_t* port, uint8_t mask) {
    *(port + VD_PORT_DIR - VD_PORT_OUT) &= (uint8_t)~mask;
    *port &= (uint8_t)~mask;
}

#endif
