// What the task libraries share with the device library: the clock's interrupt vector
// and the tasks' records.
#ifndef VD_TASKING_H
#define VD_TASKING_H

#include "vandrel.h"
#include <avr/sleep.h>

// The clock's timer, the device table's: timer C1 on an ATxmega.
#if defined(__AVR_XMEGA__)
#define VD_RTC_VECT TCC1_CCA_vect
#else
#include "chip.h"
#define VD_RTC_VECT VD_TIMER(VD_RTC_TIMER, VECT)
#endif

// The clock is linked only into a program that uses it: the task libraries reach it
// through weak references.
extern vdRtc_t vd_rtc __attribute__((weak));
uint8_t vdRtcTick(void) __attribute__((weak));

// Looks at the transmit flow lines of the hardware serial channels; the serial library
// defines it when a program opens one.
void vdComFlowTick(void) __attribute__((weak));

// The clock's count at each of its interrupts: true when the interrupt ends a tick.
static inline VD_INLINE uint8_t vdRtcCount(void) {
    if (++vd_rtc.fastTick < VD_BYTE_VAL(vd_rtcScale)) return 0;
    vd_rtc.fastTick = 0;
    vd_rtc.stopWatch++;
    if (++vd_rtc.tick == VD_DWORD_VAL(vd_ticksPerDay)) {
        vd_rtc.tick = 0;
        vd_rtc.day++;
    }
    return 1;
}

// The room left on the main task's stack below the given stack pointer: down to the
// static data (with a heap limit) or to the heap's end.
uint16_t vdMainStackRoom(const uint8_t* sp);

// Set when the clock's tick ends a task's sleep.
void vdTaskWakeSleepers(uint16_t tick);

// The processor idles until an interrupt has run, interrupts on while it waits; it
// returns with them off.
static inline void vdIdleForInterrupt(void) {
    sleep_enable();
    sei();
    sleep_cpu();
    cli();
    sleep_disable();
}

// The free-running tick count a sleep is measured in.
static inline uint16_t vdSleepClock(void) {
    uint16_t now;
    vdBeginAtomic now = (uint16_t)vd_rtc.stopWatch;
    vdEndAtomic return now;
}

#endif
