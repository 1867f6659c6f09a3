// Flow control and status shared by the hardware and the software channels (serial.h).
// The receive line is an output the channel drives: "go" while its receive queue has
// room, "stop" once a quarter of it is left, "go" again when the queue holds no more than
// a quarter; the transmit line is an input the channel reads before each byte it sends.
// Each line's "go" level is low unless ControlCom's flags make it high.
#include "serial.h"

// Requested when a program both controls and asks the status of a channel: the status
// gives the flow bits, which this member holds.
__asm__(".global flowCtrlStatus\n.set flowCtrlStatus, 1");

void vdFlowDefine(vdComCtl_t* c, uint8_t rxPin, uint8_t txPin, uint8_t flags, vdQueue_t* rxQueue) {
    vdBeginAtomic c->flags = flags;
    c->rxIn = rxPin ? vdPinInput(rxPin, &c->rxMask) : 0;
    c->txIn = txPin ? vdPinInput(txPin, &c->txMask) : 0;
    if (c->txIn) *(c->txIn + VD_PORT_DIR) &= (uint8_t)~c->txMask;
    if (c->rxIn) *(c->rxIn + VD_PORT_DIR) |= c->rxMask;
    vdFlowAttach(c, rxQueue);
    vdEndAtomic
}

// Without a receive queue the receive line says "go": nothing is taken in to fill.
void vdFlowAttach(vdComCtl_t* c, vdQueue_t* rxQueue) {
    c->status &= (uint8_t)~VD_STAT_RX_STOP;
    if (rxQueue) rxQueue->vd_ctl = c->rxIn ? c : 0;
    if (!c->rxIn) return;
    if (rxQueue) {
        vdFlowReceive(c, rxQueue);
    } else if (c->flags & VD_FLOW_RX_HIGH) {
        *(c->rxIn + VD_PORT_OUT) |= c->rxMask;
    } else {
        *(c->rxIn + VD_PORT_OUT) &= (uint8_t)~c->rxMask;
    }
}

uint8_t vdFlowStatus(vdComCtl_t* c) {
    const uint8_t status = (uint8_t)(c->status & (VD_STAT_ERRORS | VD_STAT_RX_STOP));
    c->status &= (uint8_t)~VD_STAT_ERRORS;
    return vdFlowHeld(c) ? (uint8_t)(status | VD_STAT_TX_HELD) : status;
}

// Bytes taken from a receive queue that moves a flow line (queue.c).
void vdFlowRoom(vdQueue_t* q) {
    vdBeginAtomic if (q->vd_ctl) vdFlowReceive((vdComCtl_t*)q->vd_ctl, q);
    vdEndAtomic
}
