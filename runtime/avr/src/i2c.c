// The classic chips' I2C bus masters: channel 0 is the hardware (TWI) port; channels 1 to 4
// are worked in software (swi2c.h). Addresses are the 8-bit form (the device address in
// bits 7 to 1; bit 0, read or write, is set here). The speed is in kHz, 0 for the standard
// 100 kHz.
//
// The hardware port also serves as a slave (OpenI2CSlave): it answers its own address,
// and the program's TWI interrupt routine does the rest.
#include "swi2c.h"

#if defined(TWCR)

// What a byte sent can meet besides an acknowledgement: no answer to an address for
// writing, to data or to an address for reading, or the bus lost to another master.
#define VD_TW_ADDR_WRITE_NACK 0x20
#define VD_TW_DATA_NACK 0x30
#define VD_TW_LOST 0x38
#define VD_TW_ADDR_READ_NACK 0x48

static uint8_t HwWait(void) {
    while (!(TWCR & _BV(TWINT)))
        ;
    return TWSR & 0xf8;
}

static void HwOpen(uint16_t speed) {
    uint16_t rate = VD_BYTE_VAL(vd_i2cStdRateHW);
    if (speed) {
        const uint32_t divisor = VD_DWORD_VAL(vd_cpuFreq) / ((uint32_t)speed * 1000UL);
        rate = divisor > 16 ? (uint16_t)((divisor - 16) / 2) : 0;
    }
    TWSR = 0;
    TWBR = rate > 255 ? 255 : (uint8_t)rate;
    TWCR = _BV(TWEN);
}

static void HwStart(void) {
    TWCR = _BV(TWINT) | _BV(TWSTA) | _BV(TWEN);
    HwWait();
}

static void HwStop(void) {
    TWCR = _BV(TWINT) | _BV(TWSTO) | _BV(TWEN);
    while (TWCR & _BV(TWSTO))
        ;
}

static uint8_t HwSend(uint8_t value) {
    TWDR = value;
    TWCR = _BV(TWINT) | _BV(TWEN);
    const uint8_t status = HwWait();
    return !(status == VD_TW_ADDR_WRITE_NACK || status == VD_TW_DATA_NACK || status == VD_TW_LOST ||
             status == VD_TW_ADDR_READ_NACK);
}

static uint8_t HwRecv(uint8_t acknowledge) {
    TWCR = (uint8_t)(_BV(TWINT) | _BV(TWEN) | (acknowledge ? _BV(TWEA) : 0));
    HwWait();
    return TWDR;
}

// OpenI2CSlave: the port answers the address (8-bit form; bit 0 set also answers the
// general call) and, with the second argument, every address that differs from it only
// in the bits that argument sets (8-bit form too). The port acknowledges its address and
// raises the TWI interrupt for each step of a transfer, which the program's own interrupt
// routine serves.
void vdOpenI2CSlaveEx(uint8_t address, uint8_t mask) {
    TWAR = address;
#if defined(TWAMR)
    TWAMR = (uint8_t)(mask & 0xfe);
#else
    (void)mask;
#endif
    TWCR = _BV(TWEA) | _BV(TWEN) | _BV(TWIE) | _BV(TWINT);
}

void vdOpenI2CSlave(uint8_t address) { vdOpenI2CSlaveEx(address, 0); }

#endif

void vdOpenI2C(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
#if defined(TWCR)
    if (channel == 0) HwOpen(speed);
#endif
    vdSwI2COpen(channel, clockPin, dataPin, speed);
}

// A software channel lets its lines go and is closed.
void vdCloseI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) TWCR = 0;
#endif
    vdSwI2CClose(channel);
}

void vdStartI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) HwStart();
#endif
    vdSwI2CStart(channel);
}

void vdStopI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) HwStop();
#endif
    vdSwI2CStop(channel);
}

// True when the byte (an address or data) was acknowledged.
uint8_t vdSendI2C(uint8_t channel, uint8_t value) {
#if defined(TWCR)
    if (channel == 0) return VD_BOOL(HwSend(value));
#endif
    return VD_BOOL(vdSwI2CSend(channel, value));
}

// A byte read, acknowledged when more are to come.
uint8_t vdRecvI2C(uint8_t channel, uint8_t acknowledge) {
#if defined(TWCR)
    if (channel == 0) return HwRecv(acknowledge);
#endif
    return vdSwI2CRecv(channel, acknowledge);
}
