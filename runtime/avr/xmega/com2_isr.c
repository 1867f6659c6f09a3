// The interrupts of serial channel 2 (USARTC1, or USARTD0 on the chips without it),
// requested by a program that opens it.
#include "../src/serial.h"

const uint8_t vd_com2_ISR PROGMEM = 2;

#if defined(USARTC1)
ISR(USARTC1_RXC_vect) { vdComReceived(1); }
ISR(USARTC1_DRE_vect) { vdComReady(1); }
#else
ISR(USARTD0_RXC_vect) { vdComReceived(1); }
ISR(USARTD0_DRE_vect) { vdComReady(1); }
#endif
