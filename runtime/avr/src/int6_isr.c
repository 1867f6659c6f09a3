// The handler of external interrupt 6 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT6_vect)
VD_WAIT_HANDLER(vd_int6_ISR, INT6_vect, VD_INT_MASK &= (uint8_t)~_BV(INT6), VD_WAIT_INT_STATUS(6))
#endif
