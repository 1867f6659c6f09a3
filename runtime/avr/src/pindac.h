// The pin DAC's step, shared by PutDAC, PlaySound and Com1ToDAC: the value is added to
// the accumulator, and the pin driven high on a carry, low otherwise. Over many steps the
// pin is high for value/256 of them, which a capacitor on the pin averages.
#ifndef VD_PINDAC_H
#define VD_PINDAC_H

#include "vandrel.h"

static inline void vdDacStep(volatile uint8_t* port, uint8_t mask, uint8_t value,
                             uint8_t* accumulator) {
    const uint16_t sum = (uint16_t)(*accumulator + value);
    *accumulator = (uint8_t)sum;
    const uint8_t rest = (uint8_t)(*port & ~mask);
    *port = (uint8_t)(rest | (sum >> 8 ? mask : 0));
}

// The pin's output register, the pin made an output; null for no pin.
static inline volatile uint8_t* vdDacOpen(uint8_t pin, uint8_t* mask) {
    volatile uint8_t* in = vdPinInput(pin, mask);
    if (!in) return 0;
    in[1] |= *mask;
    return in + 2;
}

// The pin made an input without pull-up: a capacitor on it keeps its level.
static inline void vdDacRelease(volatile uint8_t* port, uint8_t mask) {
    *(port - 1) &= (uint8_t)~mask;
    *port &= (uint8_t)~mask;
}

#endif
