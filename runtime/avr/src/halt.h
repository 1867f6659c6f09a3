// The end of a program: interrupts off and the processor asleep for good. The console's
// library ends a program that has one with its drain first (console.c), halt.c any other.
#ifndef VD_HALT_H
#define VD_HALT_H

#include "vandrel.h"
#include <avr/sleep.h>

static inline VD_INLINE VD_NORETURN void vdSleepForGood(void) {
    cli();
    sleep_enable();
    for (;;) sleep_cpu();
}

#endif
