// The handler of pin-change group 2 for WaitForInterrupt, where the chip has the group.
#include "interrupts.h"

#if defined(VD_PCINT2_NAME) && defined(PCINT2_vect) && defined(VD_PCINT_ENABLES)
VD_WAIT_HANDLER(VD_PCINT2_NAME, PCINT2_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE2),
                VD_WAIT_PIN_CHANGE_STATUS(2))
#endif
