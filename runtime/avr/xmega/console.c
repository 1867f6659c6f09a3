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
    if (channel == 1) vdUsartSetUp(vdUsartOf(1), divisor);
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
