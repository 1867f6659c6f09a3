// Input capture on an ATxmega: the pin's edges reach timer C0's capture channel A through
// event channel 0 (capture.h). The timer, the channel and the pin's sensing are put back
// as they were when the capture ends, so a PWM on timer C0 goes on afterwards.
#include "capture.h"
#include "../src/timing.h"
#include "xmega.h"
#include <stddef.h>

// The ports whose pins are event sources: A to F, eight sources a port from port A's pin 0.
#define VD_EVENT_PORTS 6

// What the capture changes, to be put back: the timer's control, period and channel A, the
// event channel's source, and the pin's control register with its address.
static struct {
    uint8_t ctrlA, ctrlB, ctrlD, mux, pinCtrl;
    uint16_t per, cca;
    volatile uint8_t* control;
} saved;

uint8_t vdCaptureOpen(uint8_t pin, uint8_t rising) {
    const uint8_t code = vdGetPortBit(pin);
    const uint8_t port = (code >> 3) & 0x0f, bit = code & 7;
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pin, &mask);
    if (!in || port >= VD_EVENT_PORTS) return 0;
    saved.control = in + (offsetof(PORT_t, PIN0CTRL) - offsetof(PORT_t, IN)) + bit;
    saved.pinCtrl = *saved.control;
    saved.ctrlA = TCC0.CTRLA;
    saved.ctrlB = TCC0.CTRLB;
    saved.ctrlD = TCC0.CTRLD;
    saved.per = VD_RD_WORD_ATOMIC(&TCC0.PER);
    saved.cca = VD_RD_WORD_ATOMIC(&TCC0.CCA);
    saved.mux = EVSYS.CH0MUX;
    TCC0.CTRLA = 0;
    TCC0.CTRLB = TC0_CCAEN_bm;
    TCC0.CTRLD = TC_EVACT_CAPT_gc | TC_EVSEL_CH0_gc;
    TCC0.PER = 0xffff;
    *saved.control = (uint8_t)((saved.pinCtrl & ~PORT_ISC_gm) |
                               (rising ? PORT_ISC_RISING_gc : PORT_ISC_FALLING_gc));
    EVSYS.CH0MUX = (uint8_t)(EVSYS_CHMUX_PORTA_PIN0_gc + (port << 3) + bit);
    // What the switch of the pin's source may have captured is dropped.
    TCC0.CTRLGCLR = TC0_CCABV_bm;
    TCC0.INTFLAGS = TC0_CCAIF_bm;
    TCC0.CTRLA = vdPinTimerSelect();
    return 1;
}

uint16_t vdCaptureNow(void) { return VD_RD_WORD_ATOMIC(&TCC0.CNT); }

// The pin is turned to the other edge as soon as a capture is seen. The channel's flag
// stands while a capture waits in its buffer, and reading the capture takes it from there:
// one of the other edge taken before the read stays flagged.
uint8_t vdCaptureEdge(uint16_t start, uint16_t limit, uint16_t* at) {
    while (!(TCC0.INTFLAGS & TC0_CCAIF_bm))
        if (limit && (uint16_t)(vdCaptureNow() - start) >= limit) return 0;
    *saved.control ^= PORT_ISC_RISING_gc ^ PORT_ISC_FALLING_gc;
    *at = VD_RD_WORD_ATOMIC(&TCC0.CCA);
    return 1;
}

void vdCaptureClose(void) {
    TCC0.CTRLA = 0;
    EVSYS.CH0MUX = saved.mux;
    *saved.control = saved.pinCtrl;
    TCC0.CTRLD = saved.ctrlD;
    TCC0.CTRLB = saved.ctrlB;
    TCC0.PER = saved.per;
    TCC0.CCA = saved.cca;
    TCC0.INTFLAGS = TC0_CCAIF_bm;
    TCC0.CTRLA = saved.ctrlA;
}
