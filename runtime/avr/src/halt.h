// The end of a program: interrupts off and the processor asleep for good. The end is a
// chain of steps in the first sections the linker runs through after main() returns
// (.fini9 on): vdHalt opens it (halt.c), the console's sender drains its port in
// VD_END_DRAIN_SECTION when the program links it (console.c), and the sleep closes it
// before .fini6, where the destructors of C++ objects would run.
#ifndef VD_HALT_H
#define VD_HALT_H

#include "vandrel.h"
#include <avr/sleep.h>

#define VD_END_DRAIN_SECTION ".fini8"
#define VD_END_SLEEP_SECTION ".fini7"

static inline VD_INLINE VD_NORETURN void vdSleepForGood(void) {
    cli();
#if defined(SMCR)
    // Nothing else lives in the register: a plain write.
    SMCR = _BV(SE);
#else
    sleep_enable();
#endif
    for (;;) sleep_cpu();
}

#endif
