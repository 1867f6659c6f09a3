// The timers' busy flags, one for each timer the chip has, and the I/O timer's two speeds.
#include "vandrel.h"

#if defined(__AVR_XMEGA__)
// TCC0, TCC1, TCD0 ... TCF1.
#define VD_TIMER_COUNT 8
#elif defined(TCCR5A)
#define VD_TIMER_COUNT 6
#elif defined(TCCR4A)
#define VD_TIMER_COUNT 5
#elif defined(TCCR3A)
#define VD_TIMER_COUNT 4
#else
#define VD_TIMER_COUNT 3
#endif

uint8_t vdTimerBusyFlags[VD_TIMER_COUNT] = {0};

uint8_t vdTimerSpeed1;
uint8_t vdTimerSpeed2;

// The speeds start as the build set them (the device parameters TimerSpeed1Divisor and
// TimerSpeed2Divisor), before the program runs.
void VD_NAKED VD_USED VD_INIT8 vdInitTimerSpeeds(void) {
    vdTimerSpeed1 = VD_BYTE_VAL(vd_timerSpeed1_clkSel);
    vdTimerSpeed2 = VD_BYTE_VAL(vd_timerSpeed2_clkSel);
}
