// The handler of pin-change group 0 for WaitForInterrupt.
#include "interrupts.h"

#if defined(PCINT0_vect)
VD_WAIT_HANDLER(VD_PCINT0_NAME, PCINT0_vect, PCICR &= (uint8_t)~_BV(PCIE0),
                VD_WAIT_PIN_CHANGE_STATUS(0))
#endif
