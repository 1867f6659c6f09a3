// The console on the first hardware serial port: polled output, set up by the program's
// console opening routine before main().
#include "vandrel.h"

#if defined(UDR0)
#define VD_UDR UDR0
#define VD_UCSRA UCSR0A
#define VD_UCSRB UCSR0B
#define VD_UBRRL UBRR0L
#define VD_UBRRH UBRR0H
#define VD_UDRE UDRE0
#define VD_TXC TXC0
#define VD_U2X U2X0
#define VD_TXEN TXEN0
#define VD_RXEN RXEN0
#elif defined(UDR)
#define VD_UDR UDR
#define VD_UCSRA UCSRA
#define VD_UCSRB UCSRB
#define VD_UBRRL UBRRL
#define VD_UBRRH UBRRH
#define VD_UDRE UDRE
#define VD_TXC TXC
#define VD_U2X U2X
#define VD_TXEN TXEN
#define VD_RXEN RXEN
#endif

// The ATxmega's port routines are in avr/xmega/console.c.
#if !defined(__AVR_XMEGA__)
static uint8_t sent;

// The name the program's console opening requests: it names this member.
__asm__(".global com1\n.set com1, 1");

// The divisor assumes the double-speed mode: the compiler computes it that way.
void vdInitComN(uint8_t channel, uint16_t divisor, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
#if defined(VD_UDR)
    if (channel != 1) return;
    VD_UBRRH = (uint8_t)(divisor >> 8);
    VD_UBRRL = (uint8_t)divisor;
    VD_UCSRA = _BV(VD_U2X);
    VD_UCSRB = _BV(VD_TXEN) | _BV(VD_RXEN);
#else
    (void)channel;
    (void)divisor;
#endif
}

void vdSendByteHW(uint8_t c) {
#if defined(VD_UDR)
    while (!(VD_UCSRA & _BV(VD_UDRE)))
        ;
    VD_UCSRA = (uint8_t)((VD_UCSRA & _BV(VD_U2X)) | _BV(VD_TXC));
    VD_UDR = c;
    sent = 1;
#else
    (void)c;
#endif
}

// Waits until the last byte has left the port.
void vdConsoleDrain(void) {
#if defined(VD_UDR)
    if (sent)
        while (!(VD_UCSRA & _BV(VD_TXC)))
            ;
#endif
}
#endif

static const char signOnText[] PROGMEM = "Vandrel\r\n";

void vdSignOn(void) {
    for (const char* p = signOnText; pgm_read_byte(p); p++) vdSendByte(pgm_read_byte(p));
}
