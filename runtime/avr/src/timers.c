// The timers' busy flags, one for each timer the chip has.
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
