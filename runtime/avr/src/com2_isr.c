// The interrupts of serial channel 2 (the chip's second USART), requested by a program
// that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 2
const uint8_t vd_com2_ISR PROGMEM = 2;

VD_COM_ISRS(VD_USART1_RX_VECT, VD_USART1_UDRE_VECT, 1)
#endif
