// The handler of external interrupt 5 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT5_vect)
VD_WAIT_HANDLER(vd_int5_ISR, INT5_vect, VD_INT_MASK &= (uint8_t)~_BV(INT5), VD_WAIT_INT_STATUS(5))
#endif
