// The debug output: System.DebugInit names a hardware port, counted from 0 (0 is the
// console's port, serial channel 1), and its speed (0 keeps the speed the port has);
// vdDbgChar then sends each byte on it, waiting for the port, with no queue and no
// interrupt. Before DebugInit the bytes go to the console's port.
#include "serial.h"

#if VD_HW_CHANNELS > 0
static uint8_t port;

// A port the chip does not have takes nothing.
void vdDbgInit(uint8_t channel, uint32_t speed) {
    if (channel >= VD_HW_CHANNELS) return;
    port = channel;
    vdComPort_t p;
    vdComPortOf(channel, &p);
    if (speed) vdComPortSetUp(&p, vdSpeedDivisor(speed), VD_FRAME_8N1);
    *p.b |= _BV(VD_U_TXEN);
}

void vdDbgChar(uint8_t c) {
    vdComPort_t p;
    vdComPortOf(port, &p);
    while (!(*p.a & _BV(VD_U_UDRE)))
        ;
    *p.dr = c;
}
#else
void vdDbgInit(uint8_t channel, uint32_t speed) {
    (void)channel;
    (void)speed;
}

void vdDbgChar(uint8_t c) { (void)c; }
#endif
