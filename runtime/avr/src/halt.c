// The end of a program: interrupts off and the processor asleep, after the console has
// sent its last byte.
#include "vandrel.h"
#include <avr/sleep.h>

// Weak: a program without a console has nothing to drain.
void vdConsoleDrain(void) __attribute__((weak));
void vdConsoleDrain(void) {}

void vdHalt(void) {
    vdConsoleDrain();
    cli();
    sleep_enable();
    for (;;) sleep_cpu();
}
