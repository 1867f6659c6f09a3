// What the serial channels share with their interrupt routines: a channel's queues, its
// port's registers, its mode, its status and its flow-control lines. Channel 1 is the
// first hardware port (the console's), channel 2 the second where the chip has one,
// channels 7 and 8 the third and fourth; channels 3 to 6 are the software channels.
#ifndef VD_SERIAL_H
#define VD_SERIAL_H

#include "line.h"
#include "queue.h"

// The classic chips' ports (chip.h); the ATxmega's are in avr/xmega.
#if !defined(__AVR_XMEGA__)
#include "chip.h"
#define VD_HW_CHANNELS VD_USARTS
#endif

// The mode of DefineCom: the data bits (5 to 8; any other value gives 8), a parity bit,
// odd (else even) parity, two stop bits, and inverted levels (software channels only).
#define VD_MODE_BITS 0x0f
#define VD_MODE_PARITY 0x10
#define VD_MODE_ODD 0x20
#define VD_MODE_TWO_STOP 0x40
#define VD_MODE_INVERT 0x80
// The options of DefineCom: the receive pin's pull-up (software channels only).
#define VD_OPT_PULL_UP 0x01

static inline VD_INLINE uint8_t vdModeDataBits(uint8_t mode) {
    const uint8_t bits = mode & VD_MODE_BITS;
    return bits >= 5 && bits <= 8 ? bits : 8;
}

// The status StatusCom gives. The three error bits gather until StatusCom reads them.
#define VD_STAT_RX_READY 0x01  // the receive queue holds a byte
#define VD_STAT_TX_IDLE 0x02   // nothing left to send, the last bit gone
#define VD_STAT_OVERRUN 0x04   // a received byte was lost: no room for it
#define VD_STAT_FRAMING 0x08   // a byte came without its stop bit, and was dropped
#define VD_STAT_PARITY 0x10    // a byte came with a wrong parity bit, and was dropped
#define VD_STAT_RX_STOP 0x20   // the receive flow line asks the other side to stop
#define VD_STAT_TX_HELD 0x40   // the transmit flow line holds the sending back
#define VD_STAT_OPEN 0x80      // the channel is open
#define VD_STAT_ERRORS (VD_STAT_OVERRUN | VD_STAT_FRAMING | VD_STAT_PARITY)

// The flags of ControlCom: the level of each flow line that means "go" is high (else low).
#define VD_FLOW_RX_HIGH 0x01
#define VD_FLOW_TX_HIGH 0x02

// A channel's control and status: its flow-control lines and the status bits they share
// with its errors. The receive line, an output, tells the other side whether the receive
// queue has room; the transmit line, an input, tells whether the other side takes bytes.
// A null register means no such line.
typedef struct {
    volatile uint8_t* rxIn;
    volatile uint8_t* txIn;
    uint8_t rxMask, txMask;
    uint8_t flags;
    uint8_t status;
} vdComCtl_t;

// The receive queue asks the other side to stop when a quarter of its room is left, and
// to go on once it holds no more than a quarter.
static inline VD_INLINE void vdFlowReceive(vdComCtl_t* c, const vdQueue_t* q) {
    if (!c->rxIn || !q) return;
    const uint16_t quarter = q->vd_cap >> 2;
    uint8_t stop = (c->status & VD_STAT_RX_STOP) ? 1 : 0;
    if (!stop && (uint16_t)(q->vd_cap - q->vd_count) <= quarter)
        stop = 1;
    else if (stop && q->vd_count <= quarter)
        stop = 0;
    volatile uint8_t* out = c->rxIn + VD_PORT_OUT;
    if (stop ^ ((c->flags & VD_FLOW_RX_HIGH) ? 1 : 0))
        *out |= c->rxMask;
    else
        *out &= (uint8_t)~c->rxMask;
    c->status = (uint8_t)(stop ? (c->status | VD_STAT_RX_STOP) : (c->status & ~VD_STAT_RX_STOP));
}

// Whether the transmit line holds the sending back.
static inline VD_INLINE uint8_t vdFlowHeld(const vdComCtl_t* c) {
    if (!c->txIn) return 0;
    const uint8_t high = (*c->txIn & c->txMask) ? 1 : 0;
    return high != ((c->flags & VD_FLOW_TX_HIGH) ? 1 : 0);
}

// A received byte that arrived with an error, or found no room, is counted in the status.
static inline VD_INLINE void vdComTake(vdComCtl_t* c, vdQueue_t* q, uint8_t value, uint8_t error) {
    if (!error && !vdQueueAdd(q, value)) error = VD_STAT_OVERRUN;
    c->status |= error;
    vdFlowReceive(c, q);
}

// ControlCom's work, shared by both kinds of channel: the lines set up (0: none) and the
// receive queue marked, so that taking bytes from it lets the other side go on.
void vdFlowDefine(vdComCtl_t* c, uint8_t rxPin, uint8_t txPin, uint8_t flags, vdQueue_t* rxQueue);
// A channel's queues in service: the receive queue moves the receive line from now on.
void vdFlowAttach(vdComCtl_t* c, vdQueue_t* rxQueue);
// StatusCom's error and flow bits, the errors cleared.
uint8_t vdFlowStatus(vdComCtl_t* c);

typedef struct {
    vdQueue_t* rx;
    vdQueue_t* tx;
    uint8_t sent;  // a byte went out since the channel opened
    uint8_t mode;  // DefineCom's mode
    vdComCtl_t ctl;
} vdComHW_t;
extern vdComHW_t vd_comHW[];

// What both families' ports do with a channel's records, their registers aside.
// Opening: the queues in service, nothing sent yet, no errors.
static inline VD_INLINE void vdComAttach(vdComHW_t* c, uint8_t channel, vdQueue_t* rxQueue,
                                         vdQueue_t* txQueue) {
    c->rx = rxQueue;
    c->tx = txQueue;
    c->sent = 0;
    c->ctl.status = 0;
    vdFlowAttach(&c->ctl, rxQueue);
    if (txQueue) txQueue->vd_chan = channel;
}

// StatusCom (interrupts off): the port's flag at `done` tells that its last byte has left.
static inline VD_INLINE uint8_t vdComStatus(vdComHW_t* c, volatile uint8_t* done,
                                            uint8_t doneMask) {
    uint8_t status = vdFlowStatus(&c->ctl);
    if (c->rx && c->rx->vd_count) status |= VD_STAT_RX_READY;
    if ((!c->tx || !c->tx->vd_count) && (!c->sent || (*done & doneMask)))
        status |= VD_STAT_TX_IDLE;
    if (c->rx || c->tx) status |= VD_STAT_OPEN;
    return status;
}

#if !defined(__AVR_XMEGA__)
// A classic chip's port (chip.h): its registers, by the index of its channel from 0.
typedef struct {
    volatile uint8_t* a;
    volatile uint8_t* b;
    volatile uint8_t* c;     // null where the frame is fixed
    volatile uint8_t* brrl;
    volatile uint8_t* brrh;  // null where the divisor's high bits are not the port's own
    volatile uint8_t* dr;
    uint8_t cSelect;         // the bit a write of c needs
} vdComPort_t;
void vdComPortOf(uint8_t index, vdComPort_t* port);
// A port's divisor for the double-speed mode and its frame register's value.
void vdComPortSetUp(const vdComPort_t* port, uint16_t divisor, uint8_t frame);
// The frame of 8 data bits, no parity and one stop bit.
#define VD_FRAME_8N1 (_BV(VD_U_UCSZ1) | _BV(VD_U_UCSZ0))
#endif
// A port's divisor for the double-speed mode: the nearest at the processor's clock, or the
// divisor itself with VD_BAUD_DIV_DIRECT set.
uint16_t vdSpeedDivisor(uint32_t speed);

// The interrupts' work: a byte received into the receive queue, the next byte of the
// transmit queue sent (the interrupt off when it is empty or the flow line holds it).
void vdComReceived(uint8_t index);
void vdComReady(uint8_t index);
// A port's two interrupt routines, each in the member of its channel's request.
#define VD_COM_ISRS(rxVector, readyVector, index) \
    ISR(rxVector) { vdComReceived(index); }       \
    ISR(readyVector) { vdComReady(index); }

// A byte the console read, sent back to it when Console.Echo is on.
uint8_t vdConsoleEcho(uint8_t c);

#endif
