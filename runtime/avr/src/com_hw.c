// Hardware serial channels over queues: their interrupts receive into the receive queue
// and send what the transmit queue holds. Setting a channel up takes a baud divisor for
// the double-speed mode (the direct form) or a speed, which the divisor routine the build
// chose (vdBaudDivisor) turns into one. DefineCom's mode (serial.h) gives the frame; a
// byte received with a framing or parity error is dropped and counted in the status.
// With a transmit flow line (ControlCom) the interrupt sends no byte while the line
// holds it back, and the clock's tick looks at the line again.
#include "serial.h"
#include "tasking.h"

vdComHW_t vd_comHW[VD_HW_CHANNELS > 0 ? VD_HW_CHANNELS : 1];

#if VD_HW_CHANNELS > 0
// The port of a hardware channel (from 0); VD_HW_CHANNELS for a channel the chip lacks.
static uint8_t IndexOf(uint8_t channel) {
    const uint8_t index = channel >= 7 ? (uint8_t)(channel - 5) : (uint8_t)(channel - 1);
    return channel >= 1 && (channel <= 2 || channel >= 7) && index < VD_HW_CHANNELS
               ? index
               : VD_HW_CHANNELS;
}

uint16_t vdBaudDivisor(uint32_t speed);

// The console's last byte leaves before its port is set up anew.
void vdConsoleDrain(void);

// The frame register's value for a mode: data bits, parity, stop bits.
static uint8_t Frame(uint8_t mode) {
    uint8_t frame = (uint8_t)((vdModeDataBits(mode) - 5) << VD_U_UCSZ0);
    if (mode & VD_MODE_PARITY)
        frame |= (uint8_t)(_BV(VD_U_UPM1) | ((mode & VD_MODE_ODD) ? _BV(VD_U_UPM0) : 0));
    if (mode & VD_MODE_TWO_STOP) frame |= _BV(VD_U_USBS);
    return frame;
}

// The mode holds for the channel's next opening, and at once when it is open.
void vdDefineComHW(uint8_t channel, uint8_t mode, uint8_t options) {
    (void)options;
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    vd_comHW[index].mode = mode;
    vdComPort_t port;
    vdComPortOf(index, &port);
    if ((*port.b & _BV(VD_U_RXEN)) && port.c) *port.c = (uint8_t)(port.cSelect | Frame(mode));
}

void vdOpenComHW(uint8_t channel, uint32_t speed, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    vdComPort_t port;
    vdComPortOf(index, &port);
    vdComHW_t* c = &vd_comHW[index];
    const uint16_t divisor = vdBaudDivisor(speed);
    if (channel == 1) vdConsoleDrain();
    // The port's interrupts stop while it is set up anew; its transmitter stays on, so
    // that the line does not drop (the other side would take that for a start bit).
    *port.b &= (uint8_t) ~(_BV(VD_U_RXCIE) | _BV(VD_U_UDRIE) | _BV(VD_U_TXCIE));
    vdComAttach(c, channel, rxQueue, txQueue);
    vdComPortSetUp(&port, divisor, Frame(c->mode));
    *port.b = (uint8_t)(_BV(VD_U_TXEN) | _BV(VD_U_RXEN) | (rxQueue ? _BV(VD_U_RXCIE) : 0) |
                        (txQueue && txQueue->vd_count ? _BV(VD_U_UDRIE) : 0));
}

// Closing sends what the transmit queue still holds first, to its last bit. The console's
// port stays on for the console.
void vdCloseComHW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    vdComPort_t port;
    vdComPortOf(index, &port);
    vdComHW_t* c = &vd_comHW[index];
    vdQueue_t* tx = c->tx;
    while (tx && tx->vd_count && ((*port.b & _BV(VD_U_UDRIE)) || c->ctl.txIn)) vdYield();
    while (c->sent && !(*port.a & _BV(VD_U_TXC))) vdYield();
    vdBeginAtomic *port.b = channel == 1 ? (_BV(VD_U_TXEN) | _BV(VD_U_RXEN)) : 0;
    if (tx) tx->vd_chan = 0;
    if (c->rx) c->rx->vd_ctl = 0;
    c->rx = 0;
    c->tx = 0;
    vdEndAtomic
}

// New bytes in a channel's transmit queue: its interrupt sends them.
void vdComSend(uint8_t channel) {
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    vdComPort_t port;
    vdComPortOf(index, &port);
    *port.b |= _BV(VD_U_UDRIE);
}

void vdComReceived(uint8_t index) {
    vdComPort_t port;
    vdComPortOf(index, &port);
    const uint8_t flags = *port.a;
    const uint8_t value = *port.dr;
    vdComHW_t* c = &vd_comHW[index];
    if (!c->rx) return;
    uint8_t error = 0;
    if (flags & _BV(VD_U_FE)) error = VD_STAT_FRAMING;
    if (flags & _BV(VD_U_PE)) error = VD_STAT_PARITY;
    if (flags & _BV(VD_U_DOR)) c->ctl.status |= VD_STAT_OVERRUN;
    vdComTake(&c->ctl, c->rx, value, error);
}

void vdComReady(uint8_t index) {
    vdComPort_t port;
    vdComPortOf(index, &port);
    vdComHW_t* c = &vd_comHW[index];
    const int16_t value = c->tx && !vdFlowHeld(&c->ctl) ? vdQueueRemove(c->tx) : -1;
    if (value < 0) {
        *port.b &= (uint8_t)~_BV(VD_U_UDRIE);
        return;
    }
    // The completion flag is cleared with each byte: it tells when the last has gone.
    *port.a = (uint8_t)((*port.a & _BV(VD_U_U2X)) | _BV(VD_U_TXC));
    *port.dr = (uint8_t)value;
    c->sent = 1;
}

// On each tick of the clock: a channel held back by its transmit flow line sends again
// once the line lets it.
VD_FLOW_TICK_ENTRY;

void vdComFlowTick(void) {
    for (uint8_t index = 0; index < VD_HW_CHANNELS; index++) {
        vdComHW_t* c = &vd_comHW[index];
        if (c->tx && c->tx->vd_count && c->ctl.txIn && !vdFlowHeld(&c->ctl)) {
            vdComPort_t port;
            vdComPortOf(index, &port);
            *port.b |= _BV(VD_U_UDRIE);
        }
    }
}

uint8_t vdStatusComHW(uint8_t channel) {
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return 0;
    vdComPort_t port;
    vdComPortOf(index, &port);
    vdComHW_t* c = &vd_comHW[index];
    uint8_t status;
    vdBeginAtomic status = vdComStatus(c, port.a, _BV(VD_U_TXC));
    vdEndAtomic return status;
}

void vdCtrlComHW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags) {
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    vdComHW_t* c = &vd_comHW[index];
    vdFlowDefine(&c->ctl, rxPin, txPin, flags, c->rx);
    if (c->tx && c->tx->vd_count) vdComSend(channel);
}
#endif

// The queues of serial channel 1 (Register.RxQueue and Register.TxQueue): those it was
// opened with, null while it is not open over queues.
vdQueue_t* vdRxQPtr(void) { return vd_comHW[0].rx; }
vdQueue_t* vdTxQPtr(void) { return vd_comHW[0].tx; }
