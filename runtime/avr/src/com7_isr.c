// The interrupts of serial channel 7 (the chip's USART 2), requested by a program that
// opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 3
const uint8_t vd_com7_ISR PROGMEM = 7;

VD_COM_ISRS(VD_USART2_RX_VECT, VD_USART2_UDRE_VECT, 2)
#endif
