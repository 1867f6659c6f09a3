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

// The call and jump words of the chip, for the library's assembler text.
#if defined(__AVR_HAVE_JMP_CALL__)
#define VD_CALL "call "
#define VD_JUMP "jmp "
#else
#define VD_CALL "rcall "
#define VD_JUMP "rjmp "
#endif

// The clock's interrupt (single-tasking) calls the flow tick through this entry, which
// saves what a C routine may change: the interrupt itself then saves only what its count
// uses. The serial library defines it beside the flow tick (VD_FLOW_TICK_ENTRY); without
// that library it does nothing.
#define VD_FLOW_TICK_SAVED "vdComFlowTickSaved"
#define VD_FLOW_TICK_ENTRY                                                                  \
    __asm__(".section .text." VD_FLOW_TICK_SAVED                                            \
            ",\"ax\",@progbits\n\t"                                                         \
            ".global " VD_FLOW_TICK_SAVED "\n" VD_FLOW_TICK_SAVED                           \
            ":\n\t"                                                                         \
            "push r0\n\tpush r18\n\tpush r19\n\tpush r20\n\tpush r21\n\tpush r22\n\t"       \
            "push r23\n\tpush r24\n\tpush r25\n\tpush r26\n\tpush r27\n\tpush r30\n\t"      \
            "push r31\n\t" VD_CALL                                                          \
            "vdComFlowTick\n\t"                                                             \
            "pop r31\n\tpop r30\n\tpop r27\n\tpop r26\n\tpop r25\n\tpop r24\n\tpop r23\n\t" \
            "pop r22\n\tpop r21\n\tpop r20\n\tpop r19\n\tpop r18\n\tpop r0\n\tret\n\t"      \
            ".text")

// The clock's count at each of its interrupts: true when the interrupt ends a tick.
static inline VD_INLINE uint8_t vdRtcCount(void) {
    // The record through a pointer register: each field is then one word away.
    vdRtc_t* rtc = &vd_rtc;
    __asm__("" : "+b"(rtc));
    if (++rtc->fastTick < VD_BYTE_VAL(vd_rtcScale)) return 0;
    rtc->fastTick = 0;
    rtc->stopWatch++;
    const uint32_t tick = ++rtc->tick;
    // The day's end compared byte by byte with the link-time value: no registers for it.
    __asm__ goto(
        "cpi %A0, lo8(vd_ticksPerDay)\n\tbrne %l1\n\t"
        "cpi %B0, hi8(vd_ticksPerDay)\n\tbrne %l1\n\t"
        "cpi %C0, hlo8(vd_ticksPerDay)\n\tbrne %l1\n\t"
        "cpi %D0, hhi8(vd_ticksPerDay)\n\tbrne %l1" ::"d"(tick)
        : "cc"
        : sameDay);
    rtc->tick = 0;
    rtc->day++;
sameDay:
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
