// The handler of external interrupt 1 for WaitForInterrupt.
#include "interrupts.h"

#if defined(INT1_vect)
VD_WAIT_HANDLER(vd_int1_ISR, INT1_vect, VD_INT_MASK &= (uint8_t)~_BV(INT1), VD_WAIT_INT_STATUS(1))
#endif
