// Requested by a program that uses the watchdog (a program that never starts it cannot
// have been reset by it): a watchdog that a reset left running is turned off before it
// strikes again. .init4 runs after the start-up code has cleared the reset flags, which
// the chip needs before it lets the watchdog go.
#include "vandrel.h"
#include <avr/wdt.h>

void vdWatchDogOff(void) __attribute__((naked, used, section(".init4")));
void vdWatchDogOff(void) { wdt_disable(); }
