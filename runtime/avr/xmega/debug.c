// The debug output of an ATxmega: System.DebugInit names a USART, counted from 0 in the
// order the channel lists take them (0 is the console's, USARTC0), and its speed (0 keeps
// the speed the port has); vdDbgChar then sends each byte on it, waiting for the port,
// with no queue and no interrupt. Before DebugInit the bytes go to the console's port.
#include "../src/serial.h"
#include "xmega.h"

static uint8_t port;

// A port the chip does not have takes nothing.
void vdDbgInit(uint8_t channel, uint32_t speed) {
    const vdUsartPins_t u = vdUsartAt(channel);
    if (!u.usart) return;
    port = channel;
    if (speed) {
        vdUsartSetUp(u, vdSpeedDivisor(speed), USART_CHSIZE_8BIT_gc);
    } else {
        u.port->OUTSET = u.txMask;
        u.port->DIRSET = u.txMask;
        u.usart->CTRLB |= USART_TXEN_bm;
    }
}

void vdDbgChar(uint8_t c) {
    USART_t* usart = vdUsartAt(port).usart;
    while (!(usart->STATUS & USART_DREIF_bm))
        ;
    usart->DATA = c;
}
