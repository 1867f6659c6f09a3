// The handler of external interrupt 7 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT7_vect)
VD_WAIT_HANDLER(vd_int7_ISR, INT7_vect, VD_INT_MASK &= (uint8_t)~_BV(INT7), VD_WAIT_INT_STATUS(7))
#endif
