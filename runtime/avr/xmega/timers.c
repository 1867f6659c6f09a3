// The busy flags of an ATxmega's eight timers (TCC0, TCC1, TCD0 ... TCF1, numbered 0 to 7 as
// the compiler's device tables number them), which the program reads as the variables
// Register.TimerC0Busy ...: true while the runtime uses the timer.
#include "xmega.h"

uint8_t vdTimerBusyFlags[8];
