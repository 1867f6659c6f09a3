// The interrupts of serial channel 1, requested by a program that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 1
const uint8_t vd_com1_ISR PROGMEM = 1;

#if defined(USART_RX_vect)
ISR(USART_RX_vect) { vdComReceived(0); }
ISR(USART_UDRE_vect) { vdComReady(0); }
#else
ISR(USART0_RX_vect) { vdComReceived(0); }
ISR(USART0_UDRE_vect) { vdComReady(0); }
#endif
#endif
