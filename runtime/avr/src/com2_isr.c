// The interrupts of serial channel 2, requested by a program that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 2
const uint8_t vd_com2_ISR PROGMEM = 2;

VD_COM_ISRS(USART1_RX_vect, USART1_UDRE_vect, 1)
#endif
