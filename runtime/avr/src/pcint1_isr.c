// The handler of pin-change group 1 for WaitForInterrupt, where the chip has the group.
#include "interrupts.h"

#if defined(VD_PCINT1_NAME) && defined(PCINT1_vect) && defined(VD_PCINT_ENABLES)
VD_WAIT_HANDLER(VD_PCINT1_NAME, PCINT1_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE1),
                VD_WAIT_PIN_CHANGE_STATUS(1))
#endif
