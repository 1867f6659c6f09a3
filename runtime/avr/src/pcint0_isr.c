// The handler of pin-change group 0 for WaitForInterrupt, where the chip has the group.
#include "interrupts.h"

#if defined(VD_PCINT0_NAME) && defined(PCINT0_vect) && defined(VD_PCINT_ENABLES)
VD_WAIT_HANDLER(VD_PCINT0_NAME, PCINT0_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE0),
                VD_WAIT_PIN_CHANGE_STATUS(0))
#elif defined(VD_PCINT0_NAME) && defined(PCINT_vect) && defined(PCIE)
// The ATtiny2313's one group.
VD_WAIT_HANDLER(VD_PCINT0_NAME, PCINT_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE),
                VD_WAIT_PIN_CHANGE_STATUS(0))
#elif defined(VD_PCINT0_NAME) && defined(PCINT_vect)
// The ATtiny261, 461 and 861's groups share one interrupt, which serves group 0's waits.
VD_WAIT_HANDLER(VD_PCINT0_NAME, PCINT_vect, VD_PCINT_ENABLES &= (uint8_t)~_BV(PCIE0),
                VD_WAIT_PIN_CHANGE_STATUS(0))
#endif
