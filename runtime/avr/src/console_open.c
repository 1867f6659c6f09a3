// The opening of the console's port (the first hardware serial port) for polled output and
// input: a program that opens the console but sends nothing links no sender.
#include "vandrel.h"

// The ATxmega's port routines are in avr/xmega/console.c.
#if !defined(__AVR_XMEGA__)
#include "chip.h"

// The name the program's console opening requests: it names this member.
__asm__(".global com1\n.set com1, 1");

#if VD_USARTS > 0
// The divisor assumes the double-speed mode: the compiler computes it that way.
void vdOpenConsolePort(uint16_t divisor) {
#if defined(VD_USART0_BRRH)
    VD_USART0_BRRH = (uint8_t)(divisor >> 8);
#endif
    VD_USART0_BRRL = (uint8_t)divisor;
    VD_USART0_A = _BV(VD_U_U2X);
    VD_USART0_B = _BV(VD_U_TXEN) | _BV(VD_U_RXEN);
}
#endif
#endif
