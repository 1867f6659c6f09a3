// The clock's interrupt in a program without multitasking: the tick and nothing more.
#include "tasking.h"

uint8_t vd_rtcInterrupt;

ISR(VD_RTC_VECT) { vdRtcTick(); }
