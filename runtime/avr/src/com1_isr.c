// The interrupts of serial channel 1, requested by a program that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 1
const uint8_t vd_com1_ISR PROGMEM = 1;

#if defined(USART_RX_vect)
VD_COM_ISRS(USART_RX_vect, USART_UDRE_vect, 0)
#else
VD_COM_ISRS(USART0_RX_vect, USART0_UDRE_vect, 0)
#endif
#endif
