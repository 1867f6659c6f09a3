// The I2C bus masters of an ATxmega: channel 0 is the chip's first TWI port (TWIC, its
// clock on C.1 and its data on C.0); channels 1 to 4 are worked in software (swi2c.h).
// Addresses are the 8-bit form (the device address in bits 7 to 1; bit 0, read or write, is
// set here). The speed is in kHz, 0 for the standard 100 kHz. Before OpenI2C the port
// answers as no device does: every transfer reports its failure and reads give 0xFF; so do
// data sent with no address for writing acknowledged, and reads with none for reading.
//
// The port starts a transfer when it is given the address, so a start only marks that the
// next byte sent is an address (a repeated start when the port holds the bus). An address
// for reading that is acknowledged brings the first byte in at once. The port answers a
// byte read when it is given its next command (a read, a stop or a repeated start), so
// each read keeps the answer its caller asked for until then.
#include "../src/swi2c.h"
#include "xmega.h"

#define VD_TWI TWIC.MASTER

// Where a transaction stands: the port gives no answer to a byte sent or read that its
// mode does not move, so those are refused before they reach it.
enum { VD_I2C_IDLE, VD_I2C_WRITING, VD_I2C_READING };

static uint8_t addressNext;  // a start was asked for: the next byte is an address
static uint8_t mode;         // an address acknowledged, for writing or for reading
static uint8_t byteWaiting;  // a byte came in with the address for reading
static uint8_t refuseLast;   // the last byte read goes unacknowledged

static uint8_t Open(void) { return VD_TWI.CTRLA & TWI_MASTER_ENABLE_bm; }

static void Forget(void) { addressNext = mode = byteWaiting = refuseLast = 0; }

// The port's status once the byte or address is through.
static uint8_t Wait(void) {
    while (!(VD_TWI.STATUS & (TWI_MASTER_WIF_bm | TWI_MASTER_RIF_bm)))
        ;
    return VD_TWI.STATUS;
}

// The bus rate: a baud register of half the clock's cycles a bit less five (the port's
// own count of the edges), the compiler's value for the standard speed.
static void HwOpen(uint16_t speed) {
    uint16_t rate = VD_BYTE_VAL(vd_i2cStdRateHW);
    if (speed) {
        const uint32_t half = VD_DWORD_VAL(vd_cpuFreq) / ((uint32_t)speed * 2000UL);
        rate = half > 5 ? (uint16_t)(half - 5) : 0;
    }
    VD_TWI.BAUD = rate > 255 ? 255 : (uint8_t)rate;
    VD_TWI.CTRLA = TWI_MASTER_ENABLE_bm;
    VD_TWI.STATUS = TWI_MASTER_BUSSTATE_IDLE_gc;
    Forget();
}

// The acknowledgement the next command gives the last byte read.
static uint8_t AckAction(void) { return refuseLast ? TWI_MASTER_ACKACT_bm : 0; }

static uint8_t Acknowledged(uint8_t status) {
    return !(status & (TWI_MASTER_RXACK_bm | TWI_MASTER_ARBLOST_bm | TWI_MASTER_BUSERR_bm));
}

// An address starts a transaction (again when the port holds the bus); an address for
// reading that is acknowledged brings the first byte.
static uint8_t HwAddress(uint8_t address) {
    VD_TWI.CTRLC = AckAction();
    Forget();
    VD_TWI.ADDR = address;
    const uint8_t status = Wait();
    if (status & TWI_MASTER_RIF_bm) {
        mode = VD_I2C_READING;
        byteWaiting = 1;
    } else if (Acknowledged(status) && !(address & 1)) {
        mode = VD_I2C_WRITING;
    }
    return mode != VD_I2C_IDLE;
}

static uint8_t HwSend(uint8_t value) {
    if (!Open()) return 0;
    if (addressNext) return HwAddress(value);
    if (mode != VD_I2C_WRITING) return 0;
    VD_TWI.DATA = value;
    return Acknowledged(Wait());
}

static uint8_t HwRecv(uint8_t acknowledge) {
    if (!Open() || mode != VD_I2C_READING) return 0xff;
    if (!byteWaiting) {
        VD_TWI.CTRLC = (uint8_t)(AckAction() | TWI_MASTER_CMD_RECVTRANS_gc);
        if (!(Wait() & TWI_MASTER_RIF_bm)) {
            mode = VD_I2C_IDLE;
            return 0xff;
        }
    }
    byteWaiting = 0;
    refuseLast = !acknowledge;
    return VD_TWI.DATA;
}

static void HwStop(void) {
    if (!Open()) return;
    VD_TWI.CTRLC = (uint8_t)(AckAction() | TWI_MASTER_CMD_STOP_gc);
    Forget();
}

void vdOpenI2C(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
    if (channel == 0) HwOpen(speed);
    vdSwI2COpen(channel, clockPin, dataPin, speed);
}

// A software channel lets its lines go and is closed.
void vdCloseI2C(uint8_t channel) {
    if (channel == 0) VD_TWI.CTRLA = 0;
    vdSwI2CClose(channel);
}

void vdStartI2C(uint8_t channel) {
    if (channel == 0) addressNext = 1;
    vdSwI2CStart(channel);
}

void vdStopI2C(uint8_t channel) {
    if (channel == 0) HwStop();
    vdSwI2CStop(channel);
}

// True when the byte (an address or data) was acknowledged.
uint8_t vdSendI2C(uint8_t channel, uint8_t value) {
    return VD_BOOL(channel == 0 ? HwSend(value) : vdSwI2CSend(channel, value));
}

// A byte read, acknowledged when more are to come.
uint8_t vdRecvI2C(uint8_t channel, uint8_t acknowledge) {
    return channel == 0 ? HwRecv(acknowledge) : vdSwI2CRecv(channel, acknowledge);
}
