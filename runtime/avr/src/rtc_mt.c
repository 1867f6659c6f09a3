// The clock's interrupt in a multitasking program: the switcher's entry, which takes the
// processor from the running task on the tick.
#include "tasking.h"

uint8_t vd_rtcInterrupt;

__asm__(".section .text." VD_STR(VD_RTC_VECT) ",\"ax\",@progbits\n\t"
        ".global " VD_STR(VD_RTC_VECT) "\n"
        VD_STR(VD_RTC_VECT) ":\n\t"
        VD_JUMP "vd_rtcSwitchEntry\n\t"
        ".text");
