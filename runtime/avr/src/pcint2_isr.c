// The handler of pin-change group 2 for WaitForInterrupt.
#include "interrupts.h"

#if defined(PCINT2_vect)
VD_WAIT_HANDLER(VD_PCINT2_NAME, PCINT2_vect, PCICR &= (uint8_t)~_BV(PCIE2),
                VD_WAIT_PIN_CHANGE_STATUS(2))
#endif
