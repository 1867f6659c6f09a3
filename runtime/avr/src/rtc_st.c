// The clock's interrupt in a program without multitasking: the tick and the serial
// channels' flow lines. No task sleeps on the tick (a sleep watches the clock itself), and
// the count is written out here rather than called.
#include "tasking.h"

uint8_t vd_rtcInterrupt;

// The flow tick's entry of a program without the serial library: nothing to look at.
__asm__(
    ".section .text.vdFlowTickNone,\"ax\",@progbits\n\t"
    ".weak " VD_FLOW_TICK_SAVED "\n" VD_FLOW_TICK_SAVED ":\n\tret\n\t.text");

// The call saves nothing here: its entry saves what the flow tick changes.
ISR(VD_RTC_VECT) {
    if (vdRtcCount()) __asm__ __volatile__(VD_CALL VD_FLOW_TICK_SAVED ::: "memory");
}
