// The console on the first hardware serial port: polled output, set up by the program's
// console opening routine before main().
#include "halt.h"

// The ATxmega's port routines are in avr/xmega/console.c.
#if !defined(__AVR_XMEGA__)
#include "chip.h"

// The name the program's console opening requests: it names this member.
__asm__(".global com1\n.set com1, 1");

// A chip without a USART has its console on a pin.
#if VD_USARTS > 0
static uint8_t sent;

// The divisor assumes the double-speed mode: the compiler computes it that way.
void vdOpenConsolePort(uint16_t divisor) {
#if defined(VD_USART0_BRRH)
    VD_USART0_BRRH = (uint8_t)(divisor >> 8);
#endif
    VD_USART0_BRRL = (uint8_t)divisor;
    VD_USART0_A = _BV(VD_U_U2X);
    VD_USART0_B = _BV(VD_U_TXEN) | _BV(VD_U_RXEN);
}

void vdSendByteHW(uint8_t c) {
    while (!(VD_USART0_A & _BV(VD_U_UDRE)))
        ;
    VD_USART0_A = (uint8_t)((VD_USART0_A & _BV(VD_U_U2X)) | _BV(VD_U_TXC));
    VD_USART0_DR = c;
    sent = 1;
}

// Waits until the last byte has left the port.
static inline VD_INLINE void Drain(void) {
    if (sent)
        while (!(VD_USART0_A & _BV(VD_U_TXC)))
            ;
}

void vdConsoleDrain(void) { Drain(); }

// The program's end, in place of halt.c's: the console's last byte goes out first.
void vdHalt(void) {
    Drain();
    vdSleepForGood();
}
#endif
#endif

const char vd_signOnText[] PROGMEM = "Vandrel\r\n";
