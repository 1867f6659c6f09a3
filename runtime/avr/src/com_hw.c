// Hardware serial channels over queues: their interrupts receive into the receive queue
// and send what the transmit queue holds. Setting a channel up takes a baud divisor for
// the double-speed mode (the direct form) or a speed, which the divisor routine the build
// chose (vdBaudDivisor) turns into one.
#include "serial.h"

vdComHW_t vd_comHW[VD_HW_CHANNELS > 0 ? VD_HW_CHANNELS : 1];

volatile uint8_t* vdComPort(uint8_t index) {
    (void)index;
#if defined(UCSR1A)
    if (index == 1) return &UCSR1A;
#endif
#if defined(UCSR0A)
    return &UCSR0A;
#else
    return 0;
#endif
}

// The index of a hardware channel; VD_HW_CHANNELS for one the chip does not have.
static uint8_t IndexOf(uint8_t channel) {
    return channel >= 1 && channel <= VD_HW_CHANNELS ? (uint8_t)(channel - 1) : VD_HW_CHANNELS;
}

uint16_t vdBaudDivisor(uint32_t speed);

// The console's last byte leaves before its port is set up anew.
void vdConsoleDrain(void);

void vdOpenComHW(uint8_t channel, uint32_t speed, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    volatile uint8_t* port = vdComPort(index);
    const uint16_t divisor = vdBaudDivisor(speed);
    if (channel == 1) vdConsoleDrain();
    port[VD_UCSRB] = 0;
    vd_comHW[index].rx = rxQueue;
    vd_comHW[index].tx = txQueue;
    vd_comHW[index].sent = 0;
    if (txQueue) txQueue->vd_chan = channel;
    port[VD_UBRRH] = (uint8_t)(divisor >> 8);
    port[VD_UBRRL] = (uint8_t)divisor;
    port[VD_UCSRA] = _BV(U2X0);
    port[VD_UCSRC] = _BV(UCSZ01) | _BV(UCSZ00);
    port[VD_UCSRB] = (uint8_t)(_BV(TXEN0) | _BV(RXEN0) | (rxQueue ? _BV(RXCIE0) : 0) |
                               (txQueue && txQueue->vd_count ? _BV(UDRIE0) : 0));
}

// Closing sends what the transmit queue still holds first, to its last bit. The console's
// port stays on for the console.
void vdCloseComHW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    const uint8_t index = IndexOf(channel);
    if (index >= VD_HW_CHANNELS) return;
    volatile uint8_t* port = vdComPort(index);
    vdQueue_t* tx = vd_comHW[index].tx;
    while (tx && tx->vd_count && (port[VD_UCSRB] & _BV(UDRIE0))) vdYield();
    while (vd_comHW[index].sent && !(port[VD_UCSRA] & _BV(TXC0))) vdYield();
    port[VD_UCSRB] = channel == 1 ? (_BV(TXEN0) | _BV(RXEN0)) : 0;
    if (tx) tx->vd_chan = 0;
    vd_comHW[index].rx = 0;
    vd_comHW[index].tx = 0;
}

// New bytes in a channel's transmit queue: its interrupt sends them.
void vdComSend(uint8_t channel) {
    const uint8_t index = IndexOf(channel);
    if (index < VD_HW_CHANNELS) vdComPort(index)[VD_UCSRB] |= _BV(UDRIE0);
}

void vdComReceived(uint8_t index) {
    volatile uint8_t* port = vdComPort(index);
    const uint8_t value = port[VD_UDR];
    if (vd_comHW[index].rx) vdQueueAdd(vd_comHW[index].rx, value);
}

void vdComReady(uint8_t index) {
    volatile uint8_t* port = vdComPort(index);
    const int16_t value = vd_comHW[index].tx ? vdQueueRemove(vd_comHW[index].tx) : -1;
    if (value < 0) {
        port[VD_UCSRB] &= (uint8_t)~_BV(UDRIE0);
        return;
    }
    // The completion flag is cleared with each byte: it tells when the last has gone.
    port[VD_UCSRA] = (uint8_t)((port[VD_UCSRA] & _BV(U2X0)) | _BV(TXC0));
    port[VD_UDR] = (uint8_t)value;
    vd_comHW[index].sent = 1;
}
