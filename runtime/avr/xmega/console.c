// The console of an ATxmega on serial channel 1, the USART that the compiler's channel
// list names first (USARTC0, receiving on C.2, sending on C.3): polled output, set up by
// the program's console opening routine before main().
#include "../src/halt.h"
#include "../src/serial.h"
#include "xmega.h"

// Channel 1's records, when the program opens it over queues.
extern vdComHW_t vd_comHW[] __attribute__((weak));

static uint8_t sent;

// The divisor is the baud control word for the double-speed mode, the scale in its high
// nibble and the selection below it, as the compiler computes it.
void vdOpenConsolePort(uint16_t divisor) {
    vdUsartSetUp(vdUsartOf(1), divisor, USART_CHSIZE_8BIT_gc);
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

// Console input: the receive queue of channel 1 when it is open over one, else the port
// itself, polled while the other tasks run.
uint8_t vdGetCharHW(void) {
    uint8_t c;
    vdQueue_t* rx = vd_comHW ? vd_comHW[0].rx : 0;
    if (rx) {
        c = vdGetQueueByte(rx);
    } else {
        while (!(USARTC0.STATUS & USART_RXCIF_bm)) vdYield();
        c = USARTC0.DATA;
    }
    return vdConsoleEcho(c);
}

// Waits until the last byte has left the port.
static inline VD_INLINE void Drain(void) {
    if (sent)
        while (!(USARTC0.STATUS & USART_TXCIF_bm))
            ;
}

void vdConsoleDrain(void) { Drain(); }

// The program's end, in place of halt.c's: the console's last byte goes out first.
void vdHalt(void) {
    Drain();
    vdSleepForGood();
}
