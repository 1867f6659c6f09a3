// The real-time clock's timer on an ATxmega: the clock's timer (VD_RTC_TC) counts from 0 to
// the program's compare value vd_rtcOCR, at the prescaler code vd_rtcClkSel, and its
// compare A interrupt comes when the count reaches that value, vd_rtcScale times a tick.
// The interrupt routine is the task library's: it calls vdRtcTick.
#include "xmega.h"

// The interrupt routine of the task library in use.
extern uint8_t vd_rtcInterrupt;

// Requested by a program that uses the clock; runs before main(). Interrupts are
// enabled when the program's tasks start.
void rtc(void) __attribute__((naked, used, section(".init7")));
void rtc(void) {
    VD_RTC_TC.CTRLA = 0;
    VD_RTC_TC.CTRLB = TC_WGMODE_NORMAL_gc;
    VD_RTC_TC.CNT = 0;
    VD_RTC_TC.PER = VD_WORD_VAL(vd_rtcOCR);
    VD_RTC_TC.CCA = VD_WORD_VAL(vd_rtcOCR);
    VD_RTC_TC.INTCTRLB = VD_INT_LEVEL;
    VD_RTC_TC.CTRLA = VD_BYTE_VAL(vd_rtcClkSel);
    vdTimerBusyFlags[VD_RTC_TIMER] = VD_TRUE;
    // The interrupt routine and the clock's record (with the tick it counts) come along.
    __asm__ __volatile__("" ::"r"(&vd_rtcInterrupt), "r"(&vd_rtc));
}
