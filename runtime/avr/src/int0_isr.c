// The handler of external interrupt 0 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT0_vect)
VD_WAIT_HANDLER(vd_int0_ISR, INT0_vect, VD_INT_MASK &= (uint8_t)~_BV(INT0), VD_WAIT_INT_STATUS(0))
#endif
