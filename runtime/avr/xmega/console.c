// The console of an ATxmega on serial channel 1, the USART that the compiler's channel
// list names first (USARTC0, receiving on C.2, sending on C.3): polled output, set up by
// the program's console opening routine before main().
#include "xmega.h"

static uint8_t sent;

// The divisor is the baud control word for the double-speed mode, the scale in its high
// nibble and the selection below it, as the compiler computes it.
void vdInitComN(uint8_t channel, uint16_t divisor, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    if (channel != 1) return;
    PORTC.OUTSET = PIN3_bm;
    PORTC.DIRSET = PIN3_bm;
    PORTC.DIRCLR = PIN2_bm;
    USARTC0.BAUDCTRLA = (uint8_t)divisor;
    USARTC0.BAUDCTRLB = (uint8_t)(divisor >> 8);
    USARTC0.CTRLC = USART_CHSIZE_8BIT_gc;
    USARTC0.CTRLB = USART_TXEN_bm | USART_RXEN_bm | USART_CLK2X_bm;
}

// A byte for a port whose transmitter is off goes nowhere, and the drain does not wait for it.
void vdSendByteHW(uint8_t c) {
    if (!(USARTC0.CTRLB & USART_TXEN_bm)) return;
    while (!(USARTC0.STATUS & USART_DREIF_bm))
        ;
    USARTC0.STATUS = USART_TXCIF_bm;
    USARTC0.DATA = c;
    sent = 1;
}

// Waits until the last byte has left the port.
void vdConsoleDrain(void) {
    if (sent)
        while (!(USARTC0.STATUS & USART_TXCIF_bm))
            ;
}
