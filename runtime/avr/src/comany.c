// The serial routines of a channel known only as the program runs: channels 1, 2 and 7
// to 12 are the hardware ports, 3 to 6 the software channels. The software ones are reached when
// the program uses the software channels elsewhere too (the build then links their
// member); otherwise such a channel does nothing and its status is 0.
#include "serial.h"

void vdOpenComSW(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue)
    __attribute__((weak));
void vdCloseComSW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) __attribute__((weak));
void vdDefineComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options)
    __attribute__((weak));
uint8_t vdStatusComSW(uint8_t channel) __attribute__((weak));
void vdCtrlComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags)
    __attribute__((weak));

static uint8_t IsHardware(uint8_t channel) { return channel < 3 || channel > 6; }

void vdOpenCom(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    if (IsHardware(channel))
        vdOpenComHW(channel, baud, rxQueue, txQueue);
    else if (vdOpenComSW)
        vdOpenComSW(channel, baud, rxQueue, txQueue);
}

void vdCloseCom(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue) {
    if (IsHardware(channel))
        vdCloseComHW(channel, rxQueue, txQueue);
    else if (vdCloseComSW)
        vdCloseComSW(channel, rxQueue, txQueue);
}

void vdDefineCom(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options) {
    if (IsHardware(channel))
        vdDefineComHW(channel, mode, options);
    else if (vdDefineComSW)
        vdDefineComSW(channel, rxPin, txPin, mode, options);
}

uint8_t vdStatusCom(uint8_t channel) {
    if (IsHardware(channel)) return vdStatusComHW(channel);
    return vdStatusComSW ? vdStatusComSW(channel) : 0;
}

void vdCtrlCom(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags) {
    if (IsHardware(channel))
        vdCtrlComHW(channel, rxPin, txPin, flags);
    else if (vdCtrlComSW)
        vdCtrlComSW(channel, rxPin, txPin, flags);
}
