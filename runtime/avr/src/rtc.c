// The real-time clock: a timer of the device (VD_RTC_TIMER, the one the compiler's
// device table gives the clock) counts in clear-on-compare mode with the prescaler code
// and compare value the program's link-time values give, and interrupts vd_rtcScale
// times a tick; its timer is busy. The interrupt routine is the task library's: it calls
// vdRtcTick.
#include "tasking.h"

vdRtc_t vd_rtc;

// The ATxmega's timer is set up in avr/xmega/rtc_timer.c.
#if !defined(__AVR_XMEGA__)
// Requested by a program that uses the clock; runs before main(). Interrupts are
// enabled when the program's tasks start.
void rtc(void) __attribute__((naked, used, section(".init7")));
void rtc(void) {
    VD_TIMER(VD_RTC_TIMER, START)(VD_BYTE_VAL(vd_rtcClkSel), VD_BYTE_VAL(vd_rtcOCR));
    // No earlier start-up step enables a timer's interrupt: a plain write.
    VD_TIMER(VD_RTC_TIMER, MASK) = _BV(VD_TIMER(VD_RTC_TIMER, ENABLE));
    vdTimerBusyFlags[VD_RTC_TIMER] = VD_TRUE;
    // Names the interrupt routine of the task library in use, which links it.
    VD_REQUEST_ENTRY(vd_rtcInterrupt);
}
#endif

uint32_t vdGetTick(void) {
    uint32_t tick;
    vdBeginAtomic tick = vd_rtc.tick;
    vdEndAtomic return tick;
}

// Wakes a sleeping task whose tick has come; the task library defines it.
void vdTaskWakeSleepers(uint16_t tick) __attribute__((weak));
void vdTaskWakeSleepers(uint16_t tick) { (void)tick; }

uint8_t vdRtcTick(void) {
    if (!vdRtcCount()) return 0;
    vdTaskWakeSleepers((uint16_t)vd_rtc.stopWatch);
    if (vdComFlowTick) vdComFlowTick();
    return 1;
}

static uint16_t SecondsToTicks(float seconds) {
    if (!(seconds > 0)) return 0;
    const float ticks = seconds * VD_FLOAT_VAL(vd_rtcFreqFloat);
    return ticks >= 65535.0f ? 0xffff : ticks < 1.0f ? 1 : (uint16_t)(ticks + 0.5f);
}

void vdTaskDelay(float seconds) { vdTaskSleep(SecondsToTicks(seconds)); }

// Timer: the seconds since midnight, to the clock's interrupt.
float vdGetTimer(void) {
    uint32_t tick;
    uint8_t fast;
    vdBeginAtomic tick = vd_rtc.tick;
    fast = vd_rtc.fastTick;
    vdEndAtomic return ((float)tick + (float)fast / (float)VD_BYTE_VAL(vd_rtcScale)) /
        VD_FLOAT_VAL(vd_rtcFreqFloat);
}

// A field of the clock's record, read or written whole: the interrupt never sees half of it.
uint8_t vdGetByteRTC(uint8_t offset) { return ((volatile uint8_t*)&vd_rtc)[offset]; }

uint16_t vdGetWordRTC(uint8_t offset) {
    uint16_t value;
    vdBeginAtomic value = *(volatile uint16_t*)((uint8_t*)&vd_rtc + offset);
    vdEndAtomic return value;
}

uint32_t vdGetDwordRTC(uint8_t offset) {
    uint32_t value;
    vdBeginAtomic value = *(volatile uint32_t*)((uint8_t*)&vd_rtc + offset);
    vdEndAtomic return value;
}

void vdPutByteRTC(uint8_t value, uint8_t offset) { ((volatile uint8_t*)&vd_rtc)[offset] = value; }

void vdPutWordRTC(uint16_t value, uint8_t offset) {
    vdBeginAtomic*(volatile uint16_t*)((uint8_t*)&vd_rtc + offset) = value;
    vdEndAtomic
}

void vdPutDwordRTC(uint32_t value, uint8_t offset) {
    vdBeginAtomic*(volatile uint32_t*)((uint8_t*)&vd_rtc + offset) = value;
    vdEndAtomic
}
