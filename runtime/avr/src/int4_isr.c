// The handler of external interrupt 4 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT4_vect)
VD_WAIT_HANDLER(vd_int4_ISR, INT4_vect, VD_INT_MASK &= (uint8_t)~_BV(INT4), VD_WAIT_INT_STATUS(4))
#endif
