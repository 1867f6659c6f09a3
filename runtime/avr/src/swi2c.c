// The software I2C masters, channels 1 to 4 (swi2c.h). A master waits for a device that
// holds the clock low (stretches it), but not for ever.
#include "line.h"
#include "swi2c.h"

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

void vdSwI2COpen(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed) {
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

// The lines let go, and the channel closed.
void vdSwI2CClose(uint8_t channel) {
    vdSwI2C_t* c = SwChannel(channel);
    if (!c) return;
    vdLineLet(c->clock);
    vdLineLet(c->data);
    c->clock.in = 0;
}

void vdSwI2CStart(uint8_t channel) {
    const vdSwI2C_t* c = SwChannel(channel);
    if (c) SwStart(c);
}

void vdSwI2CStop(uint8_t channel) {
    const vdSwI2C_t* c = SwChannel(channel);
    if (c) SwStop(c);
}

uint8_t vdSwI2CSend(uint8_t channel, uint8_t value) {
    const vdSwI2C_t* c = SwChannel(channel);
    return c && SwSend(c, value);
}

uint8_t vdSwI2CRecv(uint8_t channel, uint8_t acknowledge) {
    const vdSwI2C_t* c = SwChannel(channel);
    return c ? SwRecv(c, acknowledge) : 0xff;
}
