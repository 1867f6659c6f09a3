// The clock's prescaler, set at start in a program built with one: requested by name, its
// code the build's value vd_cpuPrescale.
#include "vandrel.h"
#include <avr/power.h>

void vdInitClockPrescaler(void) __attribute__((naked, used, section(".init3")));
void vdInitClockPrescaler(void) {
#if defined(CLKPR)
    clock_prescale_set((clock_div_t)VD_BYTE_VAL(vd_cpuPrescale));
#endif
}
