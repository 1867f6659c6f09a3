// UpdateRTC: time the clock did not count, added to it as if it had run. The time of day
// runs over into the next days, and the free-running count moves on and wakes the tasks
// whose sleep has ended, so intervals and time-outs see the time too. The library's own
// timed routines keep interrupts on and lose no ticks: the build's requests "updateRTC"
// and "updateInterval" need nothing. Without the clock there is nothing to update: its
// record and its day length are referred to weakly, so this routine does not bring it in.
#include "tasking.h"

void vdTaskWakeSleepers(uint16_t tick) __attribute__((weak));
__asm__(".weak vd_ticksPerDay");

void vdUpdateRTC(uint16_t ticks) {
    const uint32_t perDay = VD_DWORD_VAL(vd_ticksPerDay);
    if (!&vd_rtc || !perDay || !ticks) return;
    vdBeginAtomic uint32_t tick = vd_rtc.tick + ticks;
    while (tick >= perDay) {
        tick -= perDay;
        vd_rtc.day++;
    }
    vd_rtc.tick = tick;
    vd_rtc.stopWatch += ticks;
    if (vdTaskWakeSleepers) vdTaskWakeSleepers((uint16_t)vd_rtc.stopWatch);
    vdEndAtomic
}
