// The debug output: System.DebugInit names a hardware port, counted from 0 (0 is the
// console's port, serial channel 1), and its speed (0 keeps the speed the port has);
// vdDbgChar then sends each byte on it, waiting for the port, with no queue and no
// interrupt. Before DebugInit the bytes go to the console's port.
#include "serial.h"

static uint8_t port;

// A port the chip does not have takes nothing.
void vdDbgInit(uint8_t channel, uint32_t speed) {
    if (channel >= VD_HW_CHANNELS) return;
    port = channel;
    volatile uint8_t* p = vdComPort(channel);
    if (speed) {
        const uint16_t divisor = vdSpeedDivisor(speed);
        p[VD_UBRRH] = (uint8_t)(divisor >> 8);
        p[VD_UBRRL] = (uint8_t)divisor;
        p[VD_UCSRA] = _BV(U2X0);
        p[VD_UCSRC] = _BV(UCSZ01) | _BV(UCSZ00);
    }
    p[VD_UCSRB] |= _BV(TXEN0);
}

void vdDbgChar(uint8_t c) {
#if VD_HW_CHANNELS > 0
    volatile uint8_t* p = vdComPort(port);
    while (!(p[VD_UCSRA] & _BV(UDRE0)))
        ;
    p[VD_UDR] = c;
#else
    (void)c;
#endif
}
