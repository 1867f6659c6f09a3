// The interrupts of serial channel 1 (the chip's first USART), requested by a program
// that opens it.
#include "serial.h"

#if VD_HW_CHANNELS >= 1
const uint8_t vd_com1_ISR PROGMEM = 1;

VD_COM_ISRS(VD_USART0_RX_VECT, VD_USART0_UDRE_VECT, 0)
#endif
