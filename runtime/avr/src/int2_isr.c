// The handler of external interrupt 2 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT2_vect)
VD_WAIT_HANDLER(vd_int2_ISR, INT2_vect, VD_INT_MASK &= (uint8_t)~_BV(INT2), VD_WAIT_INT_STATUS(2))
#endif
