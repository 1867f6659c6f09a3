// The handler of external interrupt 3 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT3_vect)
VD_WAIT_HANDLER(vd_int3_ISR, INT3_vect, VD_INT_MASK &= (uint8_t)~_BV(INT3), VD_WAIT_INT_STATUS(3))
#endif
