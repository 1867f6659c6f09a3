// Fine times of the real-time clock: its timer's count within an interrupt period (the
// timer counts vd_rtcModulus times a period, vd_rtcTimerTickNS nanoseconds a count), the
// pause that counts them, the micro-time stamps, and the periodic interval.
#include "tasking.h"

#if defined(__AVR_XMEGA__)
#define VD_RTC_COUNT TCC1_CNT
#define VD_RTC_FLAGS TCC1_INTFLAGS
#define VD_RTC_MATCH TC1_CCAIF_bp
#else
#define VD_RTC_COUNT VD_TIMER(VD_RTC_TIMER, COUNT)
#define VD_RTC_FLAGS VD_TIMER(VD_RTC_TIMER, FLAGS)
#define VD_RTC_MATCH VD_TIMER(VD_RTC_TIMER, FLAG)
#endif

// The timer interrupts since the start: whole ticks and the interrupts within the tick.
static uint32_t Interrupts(void) {
    return vd_rtc.stopWatch * VD_BYTE_VAL(vd_rtcScale) + vd_rtc.fastTick;
}

// A stamp of the clock: its timer's count and the interrupts so far, read together. An
// interrupt that is due but not yet served counts already.
void vdGetMicroTime(void* stamp) {
    vdMicroTime_t* s = (vdMicroTime_t*)stamp;
    vdBeginAtomic vdRtcCount_t count = VD_RTC_COUNT;
    uint32_t interrupts = Interrupts();
    if (VD_RTC_FLAGS & _BV(VD_RTC_MATCH)) {
        count = VD_RTC_COUNT;
        interrupts++;
    }
    s->timerTicks = count;
    s->fastTicks = interrupts;
    vdEndAtomic
}

// The microseconds from one stamp to another.
uint32_t vdGetElapsedMicroTimeEx(void* from, void* to) {
    const vdMicroTime_t* a = (const vdMicroTime_t*)from;
    const vdMicroTime_t* b = (const vdMicroTime_t*)to;
    const uint32_t counts =
        (b->fastTicks - a->fastTicks) * VD_WORD_VAL(vd_rtcModulus) + b->timerTicks - a->timerTicks;
    const uint16_t ns = VD_WORD_VAL(vd_rtcTimerTickNS);
    return counts / 1000 * ns + counts % 1000 * ns / 1000;
}

// The microseconds since a stamp.
uint32_t vdGetElapsedMicroTime(void* from) {
    vdMicroTime_t now;
    vdGetMicroTime(&now);
    return vdGetElapsedMicroTimeEx(from, &now);
}

// Pause: waits for a number of the clock timer's counts, watching the count alone so that
// the wait ends within a count or two.
void vdTaskPause(uint16_t counts) {
    const uint16_t modulus = VD_WORD_VAL(vd_rtcModulus);
    vdRtcCount_t last = VD_RTC_COUNT;
    uint32_t elapsed = 0;
    while (elapsed < counts) {
        const vdRtcCount_t now = VD_RTC_COUNT;
        elapsed += now >= last ? (uint16_t)(now - last) : (uint16_t)(now + modulus - last);
        last = now;
    }
}

// The periodic interval: SetInterval starts it, WaitForInterval waits for the end of the
// period under way (other tasks run meanwhile); periods missed are not made up.
static uint16_t period, next;

void vdSetInterval(uint16_t ticks) {
    period = ticks;
    next = (uint16_t)(vdSleepClock() + ticks);
}

void vdWaitInterval(uint8_t unused) {
    (void)unused;
    const uint16_t left = (uint16_t)(next - vdSleepClock());
    if (left && left <= period) vdTaskSleep(left);
    const uint16_t now = vdSleepClock();
    while ((int16_t)(now - next) >= 0) next = (uint16_t)(next + (period ? period : 1));
}
