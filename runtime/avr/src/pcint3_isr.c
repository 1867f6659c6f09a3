// The handler of pin-change group 3 for WaitForInterrupt, where the chip has the group.
#include "interrupts.h"

#if defined(VD_PCINT3_NAME) && defined(PCINT3_vect) && defined(VD_PCINT_ENABLES)
VD_WAIT_HANDLER(VD_PCINT3_NAME, PCINT3_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE3),
                VD_WAIT_PIN_CHANGE_STATUS(3))
#endif
