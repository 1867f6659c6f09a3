// The timer of the pin timing routines (the device table's I/O timer) as their clock: it
// runs free at the clock divided by eight (the program's second timer speed) once the
// first of them asks for the time, and keeps counting through interrupts.
#ifndef VD_TIMING_H
#define VD_TIMING_H

#include "vandrel.h"
#if defined(__AVR_XMEGA__)
#include "../xmega/xmega.h"
#endif

#if !defined(__AVR_XMEGA__)
// A register of the device table's I/O timer: a 16-bit timer (1, 3 or 4), or the 8-bit timer
// 0 of the ATtiny261 to 861, which counts 16 bits once TCW0 is set.
#define VD_IO_REGISTER_(stem, n, suffix) stem##n##suffix
#define VD_IO_REGISTER__(stem, n, suffix) VD_IO_REGISTER_(stem, n, suffix)
#define VD_IO_REGISTER(stem, suffix) VD_IO_REGISTER__(stem, VD_IO_TIMER, suffix)
#endif

#if defined(__AVR_XMEGA__)
// The clock select of the pin timing's speed, for the I/O timer and the timers that count
// beside it. The D groups' device tables give their I/O timer no prescaler code (0): the
// clock divided by eight then.
static inline uint8_t vdPinTimerSelect(void) {
    const uint8_t select = vdTimerSpeed2 & TC0_CLKSEL_gm;
    return select ? select : TC_CLKSEL_DIV8_gc;
}
#endif

static inline uint16_t vdPinTimeNow(void) {
#if defined(__AVR_XMEGA__)
    if (!(VD_IO_TC.CTRLA & TC0_CLKSEL_gm)) {
        VD_IO_TC.CTRLB = 0;
        VD_IO_TC.PER = 0xffff;
        VD_IO_TC.CTRLA = vdPinTimerSelect();
    }
    return VD_RD_WORD_ATOMIC(&VD_IO_TC.CNT);
#else
    if (!(VD_IO_REGISTER(TCCR, B) & 7)) {
#if VD_IO_TIMER == 0
        VD_IO_REGISTER(TCCR, A) = _BV(TCW0);
#else
        VD_IO_REGISTER(TCCR, A) = 0;
#endif
        VD_IO_REGISTER(TCCR, B) = vdTimerSpeed2 & 7;
    }
#if VD_IO_TIMER == 0
    uint16_t now;
    vdBeginAtomic now = TCNT0L;
    now |= (uint16_t)TCNT0H << 8;
    vdEndAtomic return now;
#else
    return VD_RD_WORD_ATOMIC(&VD_IO_REGISTER(TCNT, ));
#endif
#endif
}

// A timed routine keeps the processor: a task switch on the clock's tick in the middle of
// it would break its times. The hold ends wherever the routine returns.
static inline uint8_t vdHold(void) {
    const uint8_t held = vdTaskIsLocked(0);
    if (!held) vdTaskLock(0);
    return held;
}

static inline void vdRelease(const uint8_t* held) {
    if (!*held) vdTaskUnlock(0);
}

#define VD_HOLD_PROCESSOR const uint8_t vd_held_ __attribute__((cleanup(vdRelease))) = vdHold()

// Time kept in sixteenths of a timer count past a start, over any span: the serial bits
// are placed by it, so interrupts between them shift one edge but never the rest.
typedef struct {
    uint16_t last;
    uint32_t elapsed;
} vdSpan_t;

static inline void vdSpanBegin(vdSpan_t* t) {
    t->last = vdPinTimeNow();
    t->elapsed = 0;
}

// Whether the time has come, the span brought up to date.
static inline uint8_t vdSpanPassed(vdSpan_t* t, uint32_t sixteenths) {
    const uint16_t now = vdPinTimeNow();
    t->elapsed += (uint16_t)(now - t->last);
    t->last = now;
    return (t->elapsed << 4) >= sixteenths;
}

static inline void vdSpanWait(vdSpan_t* t, uint32_t sixteenths) {
    while ((t->elapsed << 4) < sixteenths) vdSpanPassed(t, sixteenths);
}

// The length of a serial bit at a speed, in sixteenths of a timer count.
static inline uint32_t vdBitTime(uint16_t speed) {
    return speed ? VD_DWORD_VAL(vd_cpuFreq) * 2 / speed : 0xffff;
}

#endif
