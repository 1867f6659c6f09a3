// The handler of the analog comparator for WaitForInterrupt.
#include "interrupts.h"

#if defined(ANALOG_COMP_vect)
#define VD_COMPARATOR_VECT ANALOG_COMP_vect
#elif defined(ANA_COMP_vect)
#define VD_COMPARATOR_VECT ANA_COMP_vect
#endif

#if defined(VD_COMPARATOR_VECT) && defined(ACSR)
VD_WAIT_HANDLER(vd_anaComp_ISR, VD_COMPARATOR_VECT, ACSR &= (uint8_t)~_BV(ACIE),
                VD_WAIT_ANA_COMP_STATUS)
#endif
