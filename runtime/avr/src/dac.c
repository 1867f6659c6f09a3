// The pin DAC and the sounds played through it. PutDAC takes the steps one after another,
// as fast as the pin can be written; PlaySound spaces them over each sample's time, which
// timer 1 (the pin timing routines' clock) measures. Either holds the processor while it
// drives the pin and leaves the pin an input at the end.
#include "pindac.h"
#include "timing.h"

void vdPutDAC(uint8_t pin, uint8_t value, uint8_t* accumulator, uint8_t count) {
    VD_HOLD_PROCESSOR;
    uint8_t mask;
    volatile uint8_t* port = vdDacPort(pin, &mask);
    if (!port) return;
    if (count) {
        vdDacStep(port, mask, value, accumulator);
        vdDacDrive(port, mask);
        while (--count) vdDacStep(port, mask, value, accumulator);
    }
    vdDacRelease(port, mask);
}

// DACpin: steps of the pin DAC as PutDAC takes them; the accumulator's new value answered.
uint8_t vdPinDACEx(uint8_t* accumulator, uint8_t value, uint8_t pin, uint8_t count) {
    vdPutDAC(pin, value, accumulator, count);
    return *accumulator;
}

// Each sample (a byte of program memory from `samples` on) drives the pin DAC for
// 1/rate seconds; the whole sound plays `plays` times, the accumulator running on.
void vdPlaySound(uint8_t pin, const void* samples, uint16_t length, uint16_t rate,
                 uint16_t plays) {
    VD_HOLD_PROCESSOR;
    uint8_t mask;
    volatile uint8_t* port = vdDacPort(pin, &mask);
    if (!port) return;
    if (rate) {
        // A sample's time in sixteenths of a timer count (the clock divided by eight).
        const uint32_t perSample = VD_DWORD_VAL(vd_cpuFreq) * 2 / rate;
        const uint8_t* p = (const uint8_t*)samples;
        uint8_t accumulator = 0;
        uint32_t end = 0;
        vdSpan_t t;
        vdSpanBegin(&t);
        vdDacDrive(port, mask);
        for (uint16_t play = 0; play < plays; play++)
            for (uint16_t i = 0; i < length; i++) {
                const uint8_t value = pgm_read_byte(p + i);
                end += perSample;
                while (!vdSpanPassed(&t, end)) vdDacStep(port, mask, value, &accumulator);
                // The span and its end move back together, so that neither overflows.
                t.elapsed -= end >> 4;
                end &= 15;
            }
    }
    vdDacRelease(port, mask);
}
