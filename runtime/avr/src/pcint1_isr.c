// The handler of pin-change group 1 for WaitForInterrupt.
#include "interrupts.h"

#if defined(PCINT1_vect)
VD_WAIT_HANDLER(VD_PCINT1_NAME, PCINT1_vect, PCICR &= (uint8_t)~_BV(PCIE1),
                VD_WAIT_PIN_CHANGE_STATUS(1))
#endif
