// The handler of the analog comparator for WaitForInterrupt.
#include "interrupts.h"

#if defined(ANALOG_COMP_vect)
VD_WAIT_HANDLER(vd_anaComp_ISR, ANALOG_COMP_vect, ACSR &= (uint8_t)~_BV(ACIE),
                VD_WAIT_ANA_COMP_STATUS)
#endif
