// The hardware serial channels of an ATxmega over queues, one for each of its USARTs (1,
// 2, 7 ... 12): their interrupts (low level) receive into the receive queue and send what
// the transmit queue holds. Setting a channel up takes a speed, which the divisor routine
// the build chose (vdBaudDivisor) turns into a baud control word, or that word itself
// (VD_BAUD_DIV_DIRECT set). Each channel's interrupts are a member of their own, written
// by the build (com_isr.h), linked by the name the program requests.
#include "../src/serial.h"
#include "xmega.h"
#include <string.h>

// The chip's USARTs in the order the channel lists take them (those with interrupts: the
// A3's device header names a USARTF1 that has none).
static const vdUsartPins_t usarts[] PROGMEM = {
    {&USARTC0, &PORTC, PIN3_bm},
#if defined(USARTC1_RXC_vect)
    {&USARTC1, &PORTC, PIN7_bm},
#endif
#if defined(USARTD0_RXC_vect)
    {&USARTD0, &PORTD, PIN3_bm},
#endif
#if defined(USARTD1_RXC_vect)
    {&USARTD1, &PORTD, PIN7_bm},
#endif
#if defined(USARTE0_RXC_vect)
    {&USARTE0, &PORTE, PIN3_bm},
#endif
#if defined(USARTE1_RXC_vect)
    {&USARTE1, &PORTE, PIN7_bm},
#endif
#if defined(USARTF0_RXC_vect)
    {&USARTF0, &PORTF, PIN3_bm},
#endif
#if defined(USARTF1_RXC_vect)
    {&USARTF1, &PORTF, PIN7_bm},
#endif
};
#define VD_USARTS (sizeof usarts / sizeof usarts[0])

vdComHW_t vd_comHW[VD_USARTS];

vdUsartPins_t vdUsartAt(uint8_t position) {
    vdUsartPins_t u = {0, 0, 0};
    if (position < VD_USARTS) memcpy_P(&u, &usarts[position], sizeof u);
    return u;
}

uint16_t vdBaudDivisor(uint32_t speed);

// The console's last byte leaves before its port is set up anew.
void vdConsoleDrain(void);

void vdOpenComHW(uint8_t channel, uint32_t speed, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return;
    vdComHW_t* com = &vd_comHW[vdUsartPosition(channel)];
    const uint16_t divisor = vdBaudDivisor(speed);
    if (channel == 1) vdConsoleDrain();
    u.usart->CTRLA = 0;
    com->rx = rxQueue;
    com->tx = txQueue;
    com->sent = 0;
    if (txQueue) txQueue->vd_chan = channel;
    vdUsartSetUp(u, divisor);
    u.usart->CTRLA = (uint8_t)((rxQueue ? USART_RXCINTLVL0_bm : 0) |
                               (txQueue && txQueue->vd_count ? USART_DREINTLVL0_bm : 0));
}

// Closing sends what the transmit queue still holds first, to its last bit. The console's
// port stays on for the console.
void vdCloseComHW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return;
    vdComHW_t* com = &vd_comHW[vdUsartPosition(channel)];
    vdQueue_t* tx = com->tx;
    while (tx && tx->vd_count && (u.usart->CTRLA & USART_DREINTLVL_gm)) vdYield();
    while (com->sent && !(u.usart->STATUS & USART_TXCIF_bm)) vdYield();
    u.usart->CTRLA = 0;
    if (channel != 1) u.usart->CTRLB = 0;
    if (tx) tx->vd_chan = 0;
    com->rx = 0;
    com->tx = 0;
}

// New bytes in a channel's transmit queue: its interrupt sends them.
void vdComSend(uint8_t channel) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (u.usart) u.usart->CTRLA |= USART_DREINTLVL0_bm;
}

void vdComReceived(uint8_t index) {
    const uint8_t value = vdUsartAt(index).usart->DATA;
    if (vd_comHW[index].rx) vdQueueAdd(vd_comHW[index].rx, value);
}

void vdComReady(uint8_t index) {
    USART_t* usart = vdUsartAt(index).usart;
    const int16_t value = vd_comHW[index].tx ? vdQueueRemove(vd_comHW[index].tx) : -1;
    if (value < 0) {
        usart->CTRLA &= (uint8_t)~USART_DREINTLVL_gm;
        return;
    }
    // The completion flag is cleared with each byte: it tells when the last has gone.
    usart->STATUS = USART_TXCIF_bm;
    usart->DATA = (uint8_t)value;
    vd_comHW[index].sent = 1;
}
