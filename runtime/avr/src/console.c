// The console's sender on the first hardware serial port: polled output. The program's
// end (halt.c) drains it: the last byte leaves the port before the processor stops.
#include "halt.h"

// The ATxmega's port routines are in avr/xmega/console.c.
#if !defined(__AVR_XMEGA__)
#include "chip.h"

// A chip without a USART has its console on a pin.
#if VD_USARTS > 0
static uint8_t sent;

// The port always runs in double-speed mode, so the flags are written whole: the write
// clears the end-of-sending flag, which the drain then waits for.
void vdSendByteHW(uint8_t c) {
    while (!(VD_USART0_A & _BV(VD_U_UDRE)))
        ;
    const uint8_t flags = _BV(VD_U_U2X) | _BV(VD_U_TXC);
    VD_USART0_A = flags;
    VD_USART0_DR = c;
    sent = flags;
}

// Waits until the last byte has left the port.
static inline VD_INLINE void Drain(void) {
    if (sent)
        while (!(VD_USART0_A & _BV(VD_U_TXC)))
            ;
}

void vdConsoleDrain(void) { Drain(); }

// The drain's step of the program's end, linked with the sender only.
void vdDrainAtEnd(void) __attribute__((naked, used, section(VD_END_DRAIN_SECTION)));
void vdDrainAtEnd(void) { Drain(); }
#endif
#endif

// The sign-on's bytes, without an end mark: the sign-on counts them.
#define SIGN_ON_TEXT "Vandrel\r\n"
_Static_assert(sizeof SIGN_ON_TEXT - 1 == VD_SIGN_ON_LENGTH, "the sign-on's length");
const char vd_signOnText[VD_SIGN_ON_LENGTH] PROGMEM = SIGN_ON_TEXT;
