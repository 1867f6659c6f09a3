// The interrupts of serial channel 1 (USARTC0), requested by a program that opens it.
#include "../src/serial.h"

const uint8_t vd_com1_ISR PROGMEM = 1;

ISR(USARTC0_RXC_vect) { vdComReceived(0); }
ISR(USARTC0_DRE_vect) { vdComReady(0); }
