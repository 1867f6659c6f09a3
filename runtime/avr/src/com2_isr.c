// The interrupts of serial channel 2, requested by a program that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 2
const uint8_t vd_com2_ISR PROGMEM = 2;

ISR(USART1_RX_vect) { vdComReceived(1); }
ISR(USART1_UDRE_vect) { vdComReady(1); }
#endif
