// The hardware serial channels of an ATxmega over queues, one for each of its USARTs (1,
// 2, 7 ... 12): their interrupts (low level) receive into the receive queue and send what
// the transmit queue holds. Setting a channel up takes a speed, which the divisor routine
// the build chose (vdBaudDivisor) turns into a baud control word, or that word itself
// (VD_BAUD_DIV_DIRECT set). Each channel's interrupts are a member of their own, written
// by the build (com_isr.h), linked by the name the program requests. With a transmit flow
// line (ControlCom) the interrupt sends no byte while the line holds it back, and the
// clock's tick looks at the line again; the lines are pins of the chip's ports.
#include "../src/serial.h"
#include "../src/tasking.h"
#include "xmega.h"

vdComHW_t vd_comHW[VD_USART_COUNT];

uint16_t vdBaudDivisor(uint32_t speed);

// The frame control register's value for a mode: data bits, parity, stop bits.
static uint8_t Frame(uint8_t mode) {
    uint8_t frame = (uint8_t)((vdModeDataBits(mode) - 5) << USART_CHSIZE_gp);
    if (mode & VD_MODE_PARITY)
        frame |= (mode & VD_MODE_ODD) ? USART_PMODE_ODD_gc : USART_PMODE_EVEN_gc;
    if (mode & VD_MODE_TWO_STOP) frame |= USART_SBMODE_bm;
    return frame;
}

// The mode holds for the channel's next opening, and at once when it is open.
void vdDefineComHW(uint8_t channel, uint8_t mode, uint8_t options) {
    (void)options;
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return;
    vd_comHW[vdUsartPosition(channel)].mode = mode;
    if (u.usart->CTRLB & USART_RXEN_bm) u.usart->CTRLC = Frame(mode);
}

// The console's last byte leaves before its port is set up anew.
void vdConsoleDrain(void);

void vdOpenComHW(uint8_t channel, uint32_t speed, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return;
    vdComHW_t* com = &vd_comHW[vdUsartPosition(channel)];
    const uint16_t divisor = vdBaudDivisor(speed);
    if (channel == 1) vdConsoleDrain();
    u.usart->CTRLA = 0;
    vdComAttach(com, channel, rxQueue, txQueue);
    vdUsartSetUp(u, divisor, Frame(com->mode));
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
    while (tx && tx->vd_count && ((u.usart->CTRLA & USART_DREINTLVL_gm) || com->ctl.txIn))
        vdYield();
    while (com->sent && !(u.usart->STATUS & USART_TXCIF_bm)) vdYield();
    vdBeginAtomic u.usart->CTRLA = 0;
    if (channel != 1) u.usart->CTRLB = 0;
    if (tx) tx->vd_chan = 0;
    if (com->rx) com->rx->vd_ctl = 0;
    com->rx = 0;
    com->tx = 0;
    vdEndAtomic
}

// New bytes in a channel's transmit queue: its interrupt sends them.
void vdComSend(uint8_t channel) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (u.usart) u.usart->CTRLA |= USART_DREINTLVL0_bm;
}

// A byte received, with the errors its frame came with.
void vdComReceived(uint8_t index) {
    USART_t* usart = vdUsartAt(index).usart;
    const uint8_t flags = usart->STATUS;
    const uint8_t value = usart->DATA;
    vdComHW_t* c = &vd_comHW[index];
    if (!c->rx) return;
    uint8_t error = 0;
    if (flags & USART_FERR_bm) error = VD_STAT_FRAMING;
    if (flags & USART_PERR_bm) error = VD_STAT_PARITY;
    if (flags & USART_BUFOVF_bm) c->ctl.status |= VD_STAT_OVERRUN;
    vdComTake(&c->ctl, c->rx, value, error);
}

void vdComReady(uint8_t index) {
    USART_t* usart = vdUsartAt(index).usart;
    vdComHW_t* c = &vd_comHW[index];
    const int16_t value = c->tx && !vdFlowHeld(&c->ctl) ? vdQueueRemove(c->tx) : -1;
    if (value < 0) {
        usart->CTRLA &= (uint8_t)~USART_DREINTLVL_gm;
        return;
    }
    // The completion flag is cleared with each byte: it tells when the last has gone.
    usart->STATUS = USART_TXCIF_bm;
    usart->DATA = (uint8_t)value;
    c->sent = 1;
}

// On each tick of the clock: a channel held back by its transmit flow line sends again
// once the line lets it.
VD_FLOW_TICK_ENTRY;

void vdComFlowTick(void) {
    for (uint8_t index = 0; index < VD_USART_COUNT; index++) {
        vdComHW_t* c = &vd_comHW[index];
        if (c->tx && c->tx->vd_count && c->ctl.txIn && !vdFlowHeld(&c->ctl))
            vdUsartAt(index).usart->CTRLA |= USART_DREINTLVL0_bm;
    }
}

uint8_t vdStatusComHW(uint8_t channel) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return 0;
    vdComHW_t* c = &vd_comHW[vdUsartPosition(channel)];
    uint8_t status;
    vdBeginAtomic status = vdComStatus(c, &u.usart->STATUS, USART_TXCIF_bm);
    vdEndAtomic return status;
}

void vdCtrlComHW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags) {
    const vdUsartPins_t u = vdUsartOf(channel);
    if (!u.usart) return;
    vdComHW_t* c = &vd_comHW[vdUsartPosition(channel)];
    vdFlowDefine(&c->ctl, rxPin, txPin, flags, c->rx);
    if (c->tx && c->tx->vd_count) vdComSend(channel);
}

// The queues of serial channel 1 (Register.RxQueue and Register.TxQueue): those it was
// opened with, null while it is not open over queues.
vdQueue_t* vdRxQPtr(void) { return vd_comHW[0].rx; }
vdQueue_t* vdTxQPtr(void) { return vd_comHW[0].tx; }
