// The interrupts of serial channel 8 (the chip's USART 3), requested by a program that
// opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 4
const uint8_t vd_com8_ISR PROGMEM = 8;

VD_COM_ISRS(VD_USART3_RX_VECT, VD_USART3_UDRE_VECT, 3)
#endif
