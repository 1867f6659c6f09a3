// The hardware I2C (TWI) port as bus master: channel 0. Addresses are the 8-bit form (the
// device address in bits 7 to 1; bit 0, read or write, is set here). The speed is in kHz,
// 0 for the standard 100 kHz. Software channels (1 and up) are not built: on them no
// device ever answers, so every transfer reports its failure.
#include "vandrel.h"

#if defined(TWCR)

// What a byte sent can meet besides an acknowledgement: no answer to an address for
// writing, to data or to an address for reading, or the bus lost to another master.
#define VD_TW_ADDR_WRITE_NACK 0x20
#define VD_TW_DATA_NACK 0x30
#define VD_TW_LOST 0x38
#define VD_TW_ADDR_READ_NACK 0x48

static uint8_t Wait(void) {
    while (!(TWCR & _BV(TWINT)))
        ;
    return TWSR & 0xf8;
}

void vdOpenI2C(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
    (void)clockPin;
    (void)dataPin;
    if (channel != 0) return;
    uint16_t rate = VD_BYTE_VAL(vd_i2cStdRateHW);
    if (speed) {
        const uint32_t divisor = VD_DWORD_VAL(vd_cpuFreq) / ((uint32_t)speed * 1000UL);
        rate = divisor > 16 ? (uint16_t)((divisor - 16) / 2) : 0;
    }
    TWSR = 0;
    TWBR = rate > 255 ? 255 : (uint8_t)rate;
    TWCR = _BV(TWEN);
}

void vdCloseI2C(uint8_t channel) {
    if (channel == 0) TWCR = 0;
}

void vdStartI2C(uint8_t channel) {
    if (channel) return;
    TWCR = _BV(TWINT) | _BV(TWSTA) | _BV(TWEN);
    Wait();
}

void vdStopI2C(uint8_t channel) {
    if (channel) return;
    TWCR = _BV(TWINT) | _BV(TWSTO) | _BV(TWEN);
    while (TWCR & _BV(TWSTO))
        ;
}

// True when the byte (an address or data) was acknowledged.
uint8_t vdSendI2C(uint8_t channel, uint8_t value) {
    if (channel) return VD_FALSE;
    TWDR = value;
    TWCR = _BV(TWINT) | _BV(TWEN);
    const uint8_t status = Wait();
    return VD_INV_BOOL(status == VD_TW_ADDR_WRITE_NACK || status == VD_TW_DATA_NACK ||
                       status == VD_TW_LOST || status == VD_TW_ADDR_READ_NACK);
}

// A byte read, acknowledged when more are to come.
uint8_t vdRecvI2C(uint8_t channel, uint8_t acknowledge) {
    if (channel) return 0xff;
    TWCR = (uint8_t)(_BV(TWINT) | _BV(TWEN) | (acknowledge ? _BV(TWEA) : 0));
    Wait();
    return TWDR;
}

// I2CCmd: the bytes to put, then (after a repeated start) the bytes to get, in one
// transaction; 0 when the device took its address and every byte put, else -1.
int16_t vdCmdI2C(uint8_t channel, uint8_t address, uint16_t putCount, const void* putData,
                 uint16_t getCount, void* getData) {
    int16_t result = 0;
    const uint8_t* out = (const uint8_t*)putData;
    if (putCount || !getCount) {
        vdStartI2C(channel);
        result = vdSendI2C(channel, (uint8_t)(address & 0xfe)) ? 0 : -1;
        for (uint16_t i = 0; result == 0 && i < putCount; i++)
            if (!vdSendI2C(channel, out[i])) result = -1;
    }
    if (result == 0 && getCount) {
        vdStartI2C(channel);
        if (vdSendI2C(channel, (uint8_t)(address | 1))) {
            uint8_t* in = (uint8_t*)getData;
            for (uint16_t i = 0; i < getCount; i++)
                in[i] = vdRecvI2C(channel, (uint8_t)(i + 1 < getCount));
        } else {
            result = -1;
        }
    }
    vdStopI2C(channel);
    return result;
}

#endif
