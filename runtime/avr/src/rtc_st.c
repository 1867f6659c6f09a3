// The clock's interrupt in a program without multitasking: the tick and the serial
// channels' flow lines. No task sleeps on the tick (a sleep watches the clock itself), and
// the count is written out here rather than called.
#include "tasking.h"

uint8_t vd_rtcInterrupt;

ISR(VD_RTC_VECT) {
    if (vdRtcCount() && vdComFlowTick) vdComFlowTick();
}
