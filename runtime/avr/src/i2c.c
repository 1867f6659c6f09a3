// I2C bus masters: channel 0 is the hardware (TWI) port; channels 1 to 4 are worked in
// software on the clock and data pins their OpenI2C names, as open-drain lines. Addresses
// are the 8-bit form (the device address in bits 7 to 1; bit 0, read or write, is set
// here). The speed is in kHz, 0 for the standard 100 kHz. A software master waits for a
// device that holds the clock low (stretches it), but not for ever. On a channel that is
// not open, or beyond 4, or whose pins name nothing, no device answers: every transfer
// reports its failure and reads give 0xFF.
//
// The hardware port also serves as a slave (OpenI2CSlave): it answers its own address,
// and the program's TWI interrupt routine does the rest.
#include "line.h"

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
    return !(status == VD_TW_ADDR_WRITE_NACK || status == VD_TW_DATA_NACK ||
             status == VD_TW_LOST || status == VD_TW_ADDR_READ_NACK);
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

#define VD_I2C_SW_CHANNELS 4
// How long a software master waits for a device to let the clock go: loops of a few
// cycles, some tens of milliseconds.
#define VD_I2C_STRETCH_LIMIT 0xffff

typedef struct {
    vdLine_t clock, data;
    uint16_t quarter;  // a quarter bit in loops of four cycles
} vdSwI2C_t;

static vdSwI2C_t swChannels[VD_I2C_SW_CHANNELS];

// The software channel, when it is open.
static vdSwI2C_t* SwChannel(uint8_t channel) {
    if (channel < 1 || channel > VD_I2C_SW_CHANNELS) return 0;
    vdSwI2C_t* c = &swChannels[channel - 1];
    return c->clock.in && c->data.in ? c : 0;
}

static void Quarter(const vdSwI2C_t* c) { vdDelayCycles2(c->quarter); }

static void SwOpen(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
    if (channel < 1 || channel > VD_I2C_SW_CHANNELS) return;
    vdSwI2C_t* c = &swChannels[channel - 1];
    c->clock = vdLineOpen(clockPin);
    c->data = vdLineOpen(dataPin);
    const uint32_t bit = speed ? VD_DWORD_VAL(vd_cpuFreq) / ((uint32_t)speed * 1000UL)
                               : (uint32_t)VD_WORD_VAL(vd_i2cStdRateSW);
    const uint32_t loops = bit / 16;
    c->quarter = loops == 0 ? 1 : loops > 0xffff ? 0xffff : (uint16_t)loops;
}

// The clock let go, and waited for while a device holds it.
static void ClockUp(const vdSwI2C_t* c) {
    vdLineLet(c->clock);
    for (uint16_t n = VD_I2C_STRETCH_LIMIT; n && !vdLineLevel(c->clock); n--)
        ;
    Quarter(c);
}

static void ClockDown(const vdSwI2C_t* c) {
    vdLinePull(c->clock);
    Quarter(c);
}

// A start, or a repeated start inside a transfer: the data falls while the clock is high.
static void SwStart(const vdSwI2C_t* c) {
    vdLineLet(c->data);
    Quarter(c);
    ClockUp(c);
    vdLinePull(c->data);
    Quarter(c);
    ClockDown(c);
}

// A stop: the data rises while the clock is high.
static void SwStop(const vdSwI2C_t* c) {
    vdLinePull(c->data);
    Quarter(c);
    ClockUp(c);
    vdLineLet(c->data);
    Quarter(c);
}

// One bit: put on the data line while the clock is low, read while it is high.
static uint8_t SwBit(const vdSwI2C_t* c, uint8_t bit) {
    if (bit)
        vdLineLet(c->data);
    else
        vdLinePull(c->data);
    Quarter(c);
    ClockUp(c);
    const uint8_t level = vdLineLevel(c->data);
    Quarter(c);
    ClockDown(c);
    return level;
}

// A byte out, most significant bit first; true when the device acknowledged it.
static uint8_t SwSend(const vdSwI2C_t* c, uint8_t value) {
    for (uint8_t i = 0; i < 8; i++, value <<= 1) SwBit(c, value & 0x80);
    return !SwBit(c, 1);
}

static uint8_t SwRecv(const vdSwI2C_t* c, uint8_t acknowledge) {
    uint8_t value = 0;
    for (uint8_t i = 0; i < 8; i++) value = (uint8_t)((value << 1) | SwBit(c, 1));
    SwBit(c, !acknowledge);
    vdLineLet(c->data);
    return value;
}

void vdOpenI2C(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
#if defined(TWCR)
    if (channel == 0) HwOpen(speed);
#endif
    SwOpen(channel, clockPin, dataPin, speed);
}

// A software channel lets its lines go and is closed.
void vdCloseI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) TWCR = 0;
#endif
    vdSwI2C_t* c = SwChannel(channel);
    if (!c) return;
    vdLineLet(c->clock);
    vdLineLet(c->data);
    c->clock.in = 0;
}

void vdStartI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) HwStart();
#endif
    const vdSwI2C_t* c = SwChannel(channel);
    if (c) SwStart(c);
}

void vdStopI2C(uint8_t channel) {
#if defined(TWCR)
    if (channel == 0) HwStop();
#endif
    const vdSwI2C_t* c = SwChannel(channel);
    if (c) SwStop(c);
}

// True when the byte (an address or data) was acknowledged.
uint8_t vdSendI2C(uint8_t channel, uint8_t value) {
#if defined(TWCR)
    if (channel == 0) return VD_BOOL(HwSend(value));
#endif
    const vdSwI2C_t* c = SwChannel(channel);
    return VD_BOOL(c && SwSend(c, value));
}

// A byte read, acknowledged when more are to come.
uint8_t vdRecvI2C(uint8_t channel, uint8_t acknowledge) {
#if defined(TWCR)
    if (channel == 0) return HwRecv(acknowledge);
#endif
    const vdSwI2C_t* c = SwChannel(channel);
    return c ? SwRecv(c, acknowledge) : 0xff;
}
