// The I/O timer's two speeds, apart from the timers' busy flags: a program that reads
// neither sets neither up.
#include "vandrel.h"

uint8_t vdTimerSpeed1;
uint8_t vdTimerSpeed2;

// The speeds start as the build set them (the device parameters TimerSpeed1Divisor and
// TimerSpeed2Divisor), before the program runs.
void VD_NAKED VD_USED VD_INIT8 vdInitTimerSpeeds(void) {
    vdTimerSpeed1 = VD_BYTE_VAL(vd_timerSpeed1_clkSel);
    vdTimerSpeed2 = VD_BYTE_VAL(vd_timerSpeed2_clkSel);
}
