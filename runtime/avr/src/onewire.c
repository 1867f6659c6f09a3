// The 1-Wire bus on any pin, an open-drain line. Each time slot runs with interrupts off; a
// reset's long pulse lets them run. Bytes go least significant bit first.
#include "line.h"
#include "timing.h"

// A bus's pin and its slot times, worked out before any slot: in the sixteenths of timer
// counts that vdSpanWait takes.
typedef struct {
    vdLine_t line;
    uint16_t us6, us15, us60, us70;
} Bus;

static Bus Open(uint8_t pin) {
    Bus b;
    const uint16_t perUs = (uint16_t)(VD_DWORD_VAL(vd_cpuFreq) / 500000UL);
    b.us6 = 6 * perUs;
    b.us15 = 15 * perUs;
    b.us60 = 60 * perUs;
    b.us70 = 70 * perUs;
    b.line = vdLineOpen(pin);
    return b;
}

// Reset: 1 when a device answers with its presence pulse.
uint8_t vdReset1Wire(uint8_t pin) {
    const Bus b = Open(pin);
    if (!b.line.in) return 0;
    const uint32_t us480 = (uint32_t)b.us60 * 8;
    vdSpan_t t;
    vdSpanBegin(&t);
    vdLinePull(b.line);
    vdSpanWait(&t, us480);
    uint8_t present;
    vdBeginAtomic vdLineLet(b.line);
    vdSpanWait(&t, us480 + b.us70);
    present = !vdLineLevel(b.line);
    vdEndAtomic vdSpanWait(&t, 2 * us480);
    return present;
}

// One slot: a short pulse and, for a read, the bus sampled; a 0 written holds it low.
static uint8_t Slot(Bus b, uint8_t bit) {
    uint8_t level;
    vdSpan_t t;
    vdBeginAtomic vdSpanBegin(&t);
    vdLinePull(b.line);
    vdSpanWait(&t, bit ? b.us6 : b.us60);
    vdLineLet(b.line);
    vdSpanWait(&t, b.us15);
    level = vdLineLevel(b.line);
    vdSpanWait(&t, b.us70);
    vdEndAtomic return level;
}

uint8_t vdGet1WireBit(uint8_t pin) {
    const Bus b = Open(pin);
    return b.line.in ? Slot(b, 1) : 0;
}

void vdPut1WireBit(uint8_t pin, uint8_t bit) {
    const Bus b = Open(pin);
    if (b.line.in) Slot(b, bit & 1);
}

static uint8_t Byte(Bus b, uint8_t value) {
    uint8_t in = 0;
    for (uint8_t i = 0; i < 8; i++, value >>= 1)
        in = (uint8_t)((in >> 1) | (Slot(b, value & 1) ? 0x80 : 0));
    return in;
}

uint8_t vdGet1WireByte(uint8_t pin) {
    const Bus b = Open(pin);
    return b.line.in ? Byte(b, 0xff) : 0;
}

void vdPut1WireByte(uint8_t pin, uint8_t value) {
    const Bus b = Open(pin);
    if (b.line.in) Byte(b, value);
}

void vdGet1WireData(uint8_t pin, void* data, uint16_t count) {
    const Bus b = Open(pin);
    uint8_t* p = (uint8_t*)data;
    for (uint16_t i = 0; b.line.in && i < count; i++) p[i] = Byte(b, 0xff);
}

void vdPut1WireData(uint8_t pin, const void* data, uint16_t count) {
    const Bus b = Open(pin);
    const uint8_t* p = (const uint8_t*)data;
    for (uint16_t i = 0; b.line.in && i < count; i++) Byte(b, p[i]);
}
