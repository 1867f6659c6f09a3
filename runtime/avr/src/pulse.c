// Pin timing: pulses sent and measured, a pin's time to change (RCTime), transitions
// counted, bits shifted through a data and a clock pin, captured trains of pulses, and
// serial bytes sent and received on any pin (a start bit, eight data bits from bit 0, a
// stop bit; the line idles high). The times are counted by the pin timing's timer
// (timing.h) running free at the clock divided by eight (the program's second timer
// speed), so a pulse unit is eight processor cycles; the timer keeps counting through
// interrupts.
//
// Capture uses the pins of timer 1's input capture and first compare output on the classic
// chips, the pin of timer C0's channel A (port C bit 0) on an ATxmega; a channel other than
// 0 is a pin of the program's choice. An ATxmega times the edges of a captured pin by
// timer C0's capture hardware (xmega/capture.c) where the event system reaches the pin.
#include "line.h"
#include "timing.h"
#if defined(__AVR_XMEGA__)
#include "../xmega/capture.h"
#endif

#define VD_NO_PULSE 0

// A pin made an input, its register and bit found once: the loops that watch it stay
// short, so an edge is seen within a unit or two.
typedef struct {
    volatile uint8_t* in;
    uint8_t mask;
} Input;

static Input Watch(uint8_t pin) {
    Input p;
    vdPutPin(pin, 2);
    p.in = vdPinInput(pin, &p.mask);
    return p;
}

static uint8_t Level(Input p) { return p.in && (*p.in & p.mask) ? 1 : 0; }

// Waits while the pin reads `level`, at most until `limit` units after start (0: as long
// as it takes); false when the time ran out.
static uint8_t WaitWhile(Input p, uint8_t level, uint16_t start, uint16_t limit) {
    while (Level(p) == level)
        if (limit && (uint16_t)(vdPinTimeNow() - start) >= limit) return 0;
    return 1;
}

void vdPulseOut(uint8_t pin, uint8_t level, uint16_t width) {
    VD_HOLD_PROCESSOR;
    level = level ? 1 : 0;
    vdPutPin(pin, level);
    const uint16_t start = vdPinTimeNow();
    while ((uint16_t)(vdPinTimeNow() - start) < width)
        ;
    vdPutPin(pin, (uint8_t)!level);
}

// The width of the next whole pulse of the level on the pin (one under way is let pass);
// 0 when none comes within 65535 units.
int16_t vdPulseIn(uint8_t pin, uint8_t level) {
    VD_HOLD_PROCESSOR;
    level = level ? 1 : 0;
    const Input p = Watch(pin);
    const uint16_t start = vdPinTimeNow();
    if (!WaitWhile(p, level, start, 0xffff) || !WaitWhile(p, (uint8_t)!level, start, 0xffff))
        return VD_NO_PULSE;
    const uint16_t begin = vdPinTimeNow();
    if (!WaitWhile(p, level, begin, 0xffff)) return VD_NO_PULSE;
    return (int16_t)(vdPinTimeNow() - begin);
}

// The time until the pin leaves the level it is at; 0 when it is not at that level or
// does not leave it within 65535 units.
int16_t vdRCTime(uint8_t pin, uint8_t level) {
    VD_HOLD_PROCESSOR;
    level = level ? 1 : 0;
    const Input p = Watch(pin);
    if (Level(p) != level) return 0;
    const uint16_t start = vdPinTimeNow();
    if (!WaitWhile(p, level, start, 0xffff)) return 0;
    return (int16_t)(vdPinTimeNow() - start);
}

// The changes of the pin's level within a time of `units` count units (36 processor
// cycles, 4.5 timer counts each).
int32_t vdCountTrans(uint8_t pin, uint32_t units) {
    VD_HOLD_PROCESSOR;
    const Input p = Watch(pin);
    const uint32_t span = units * 9 / 2;
    uint32_t elapsed = 0;
    uint16_t last = vdPinTimeNow();
    uint8_t level = Level(p);
    int32_t count = 0;
    while (elapsed < span) {
        const uint8_t now = Level(p);
        if (now != level) {
            level = now;
            count++;
        }
        const uint16_t t = vdPinTimeNow();
        elapsed += (uint16_t)(t - last);
        last = t;
    }
    return count;
}

// The shifts take up to sixteen bits and a delay: the microseconds the clock pin stays at
// each level (0: as short as the pin operations allow). The clock is pulsed high after
// each data bit is set, or after each is read.
static uint32_t ClockDelay(uint16_t delay) {
    return delay ? (uint32_t)delay * (VD_DWORD_VAL(vd_cpuFreq) / 500000UL) : 0;
}

static void Clock(uint8_t clockPin, uint32_t sixteenths) {
    vdSpan_t t;
    vdPutPin(clockPin, 1);
    vdSpanBegin(&t);
    vdSpanWait(&t, sixteenths);
    vdPutPin(clockPin, 0);
    vdSpanWait(&t, 2 * sixteenths);
}

// ShiftOutEx: bit 0 of the flags sends the value from bit 0 up, else from bit 15 down.
void vdShiftOutEx(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t flags, uint16_t delay,
                  uint16_t value) {
    VD_HOLD_PROCESSOR;
    const uint32_t wait = ClockDelay(delay);
    if (bits > 16) bits = 16;
    vdPutPin(clockPin, 0);
    for (uint8_t i = 0; i < bits; i++) {
        vdPutPin(dataPin, (uint8_t)(flags & 1 ? (value >> i) & 1 : (value << i) >> 15 & 1));
        Clock(clockPin, wait);
    }
}

// The bits read, most significant first (each enters at bit 0) or least significant first
// (each enters at bit 15); read before each clock pulse or after it.
static uint16_t ShiftIn(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t msbFirst,
                        uint8_t afterClock, uint16_t delay) {
    VD_HOLD_PROCESSOR;
    const uint32_t wait = ClockDelay(delay);
    uint16_t value = 0;
    if (bits > 16) bits = 16;
    vdPutPin(dataPin, 2);
    vdPutPin(clockPin, 0);
    for (uint8_t i = 0; i < bits; i++) {
        if (afterClock) Clock(clockPin, wait);
        const uint8_t bit = vdGetPin(dataPin);
        value =
            msbFirst ? (uint16_t)(value << 1 | bit) : (uint16_t)(value >> 1 | (bit ? 0x8000 : 0));
        if (!afterClock) Clock(clockPin, wait);
    }
    return value;
}

// ShiftInEx: bit 0 of the mode shifts each bit in at bit 0 (the first read ends the most
// significant), else each enters at bit 15.
uint16_t vdShiftInEx(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t mode,
                     uint16_t delay) {
    return ShiftIn(dataPin, clockPin, bits, mode & 1, 0, delay);
}

// ShiftOut: the bits from the most significant of the count down.
void vdShiftOut(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t value) {
    if (!bits) return;
    if (bits > 8) bits = 8;
    vdShiftOutEx(dataPin, clockPin, bits, 0, 0, (uint16_t)((uint16_t)value << (16 - bits)));
}

// ShiftIn: each bit read enters at bit 0, so the first read ends as the most significant.
uint8_t vdShiftIn(uint8_t dataPin, uint8_t clockPin, uint8_t bits) {
    return (uint8_t)ShiftIn(dataPin, clockPin, bits, 1, 0, 0);
}

// The stamp language's shifts: SHIFTOUT mode 0 sends the least significant of the bits
// first, 1 the most significant; SHIFTIN mode 0 and 2 read the most significant first, 1
// and 3 the least, 0 and 1 before each clock pulse, 2 and 3 after it. The value read is
// right-aligned in either order.
void vdShiftOutMode(uint8_t dataPin, uint8_t clockPin, uint8_t mode, uint8_t bits, uint16_t value) {
    if (!bits) return;
    if (bits > 16) bits = 16;
    if (mode & 1)
        vdShiftOutEx(dataPin, clockPin, bits, 0, 0, (uint16_t)(value << (16 - bits)));
    else
        vdShiftOutEx(dataPin, clockPin, bits, 1, 0, value);
}

uint16_t vdShiftInMode(uint8_t dataPin, uint8_t clockPin, uint8_t mode, uint8_t bits) {
    if (!bits) return 0;
    if (bits > 16) bits = 16;
    const uint16_t value = ShiftIn(dataPin, clockPin, bits, !(mode & 1), mode & 2, 0);
    return mode & 1 ? (uint16_t)(value >> (16 - bits)) : value;
}

#if defined(__AVR_XMEGA__)
#define VD_CAPTURE_IN VD_PORT(C, 0)
#define VD_CAPTURE_OUT VD_PORT(C, 0)
#elif defined(MUX5)
#define VD_CAPTURE_IN VD_PORT(D, 4)
#define VD_CAPTURE_OUT VD_PORT(B, 5)
#else
#define VD_CAPTURE_IN VD_PORT(B, 0)
#define VD_CAPTURE_OUT VD_PORT(B, 1)
#endif

// The edges of a captured pin, one after the other: timed by the capture hardware where it
// reaches the pin, else polled against the pin timing's timer.
typedef struct {
    Input p;
    uint8_t level;  // a polled pin's level before its next edge
    uint8_t timed;  // the capture hardware times the edges
} Edges;

// The edges from the first of the kind asked (rising when `rising` is not 0).
static Edges OpenEdges(uint8_t pin, uint8_t rising) {
    Edges e;
    e.p = Watch(pin);
    e.level = rising ? 1 : 0;
#if defined(__AVR_XMEGA__)
    e.timed = vdCaptureOpen(pin, rising);
#else
    e.timed = 0;
#endif
    return e;
}

// The time now on the clock of the edges.
static uint16_t EdgeClock(const Edges* e) {
#if defined(__AVR_XMEGA__)
    if (e->timed) return vdCaptureNow();
#endif
    (void)e;
    return vdPinTimeNow();
}

// Waits for the next edge, at most until `limit` units after start (0: as long as it
// takes), its time in *at; false when the time ran out.
static uint8_t NextEdge(Edges* e, uint16_t start, uint16_t limit, uint16_t* at) {
#if defined(__AVR_XMEGA__)
    if (e->timed) return vdCaptureEdge(start, limit, at);
#endif
    if (!WaitWhile(e->p, e->level, start, limit)) return 0;
    *at = vdPinTimeNow();
    e->level = (uint8_t)!e->level;
    return 1;
}

// The first edge: a polled pin is first waited for at the level before it, so that the
// edge is a change seen whole.
static uint8_t FirstEdge(Edges* e, uint16_t limit, uint16_t* at) {
    const uint16_t start = EdgeClock(e);
    return (e->timed || NextEdge(e, start, limit, at)) && NextEdge(e, start, limit, at);
}

static void CloseEdges(const Edges* e) {
#if defined(__AVR_XMEGA__)
    if (e->timed) vdCaptureClose();
#endif
    (void)e;
}

// InputCapture: waits for an edge of the kind asked (rising when `rising` is not 0) for at
// most `timeout` units (0: as long as it takes), then stores the widths of `count` pulses
// between the edges that follow, levels alternating. A width that would pass 65535 units
// ends the capture; it and the rest are 0.
void vdInputCapture(uint8_t pin, uint16_t* widths, int16_t count, uint8_t rising,
                    uint16_t timeout) {
    VD_HOLD_PROCESSOR;
    if (!pin) pin = VD_CAPTURE_IN;
    for (int16_t i = 0; i < count; i++) widths[i] = 0;
    Edges e = OpenEdges(pin, rising);
    uint16_t edge, now;
    if (FirstEdge(&e, timeout, &edge))
        for (int16_t i = 0; i < count && NextEdge(&e, edge, 0xffff, &now); i++) {
            widths[i] = (uint16_t)(now - edge);
            edge = now;
        }
    CloseEdges(&e);
}

// OutputCapture: drives the pin to `level`, then holds each level for its width in units
// and changes to the other; the train is sent `times` times over (not at all for 0 or
// less), the levels alternating throughout.
void vdOutputCapture(uint8_t pin, const uint16_t* widths, int16_t count, uint8_t level,
                     int16_t times) {
    VD_HOLD_PROCESSOR;
    if (!pin) pin = VD_CAPTURE_OUT;
    level = level ? 1 : 0;
    vdPutPin(pin, level);
    uint16_t edge = vdPinTimeNow();
    for (; times > 0; times--)
        for (int16_t i = 0; i < count; i++) {
            while ((uint16_t)(vdPinTimeNow() - edge) < widths[i])
                ;
            edge = (uint16_t)(edge + widths[i]);
            level = (uint8_t)!level;
            vdPutPin(pin, level);
        }
}

// A pin that was no output yet idles for a bit first, so that the start bit is seen.
void vdSerOutByte(uint8_t value, volatile uint8_t* out, uint8_t mask, uint32_t bitTime) {
    VD_HOLD_PROCESSOR;
    vdSpan_t t;
    volatile uint8_t* dir = out + (VD_PORT_DIR - VD_PORT_OUT);
    if (!(*dir & mask)) {
        *out |= mask;
        *dir |= mask;
        vdSpanBegin(&t);
        vdSpanWait(&t, bitTime);
    }
    vdSpanBegin(&t);
    uint16_t bits = (uint16_t)(((uint16_t)value << 1) | 0x200);
    for (uint8_t i = 1; i <= 10; i++, bits >>= 1) {
        if (bits & 1)
            *out |= mask;
        else
            *out &= (uint8_t)~mask;
        vdSpanWait(&t, bitTime * i);
    }
}

// Waits for a start bit as long as it takes, then samples the data bits at their middles
// and lets the stop bit begin.
uint8_t vdSerInByte(volatile uint8_t* in, uint8_t mask, uint32_t bitTime) {
    *(in + VD_PORT_DIR) &= (uint8_t)~mask;
    while (*in & mask)
        ;
    VD_HOLD_PROCESSOR;
    vdSpan_t t;
    vdSpanBegin(&t);
    uint8_t value = 0;
    for (uint8_t i = 0; i < 8; i++) {
        vdSpanWait(&t, bitTime * i + bitTime + bitTime / 2);
        value = (uint8_t)((value >> 1) | ((*in & mask) ? 0x80 : 0));
    }
    vdSpanWait(&t, bitTime * 9 + bitTime / 2);
    return value;
}

void vdSerOut(uint8_t value, uint8_t pin, uint16_t speed) {
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pin, &mask);
    if (in) vdSerOutByte(value, in + VD_PORT_OUT, mask, vdBitTime(speed));
}

void vdSerOutStr(vdString_t text, uint8_t pin, uint16_t speed) {
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pin, &mask);
    for (uint8_t i = 0; in && i < text.len; i++)
        vdSerOutByte(text.type == VD_PGM_STR ? pgm_read_byte(text.data + i) : (uint8_t)text.data[i],
                     in + VD_PORT_OUT, mask, vdBitTime(speed));
    vdStrDelete(text);
}

uint8_t vdSerIn(uint8_t pin, uint16_t speed) {
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pin, &mask);
    return in ? vdSerInByte(in, mask, vdBitTime(speed)) : 0;
}

// FreqOut: the pin sounds the two frequencies (in Hz; 0 for none) for the milliseconds,
// each a square wave, mixed as the exclusive or of the two; the pin is left low.
void vdFreqOut(uint8_t pin, uint16_t frequency1, uint16_t frequency2, uint16_t milliseconds) {
    VD_HOLD_PROCESSOR;
    const uint32_t perSecond = VD_DWORD_VAL(vd_cpuFreq) / 8;
    const uint32_t half1 = frequency1 ? perSecond / 2 / frequency1 : 0;
    const uint32_t half2 = frequency2 ? perSecond / 2 / frequency2 : 0;
    const uint32_t end = (uint32_t)milliseconds * (perSecond / 1000);
    uint32_t next1 = half1 ? half1 : end, next2 = half2 ? half2 : end;
    uint8_t level = 0;
    vdSpan_t t;
    vdPutPin(pin, 0);
    vdSpanBegin(&t);
    for (;;) {
        const uint32_t next = next1 < next2 ? next1 : next2;
        if (next >= end) break;
        vdSpanWait(&t, next << 4);
        if (next == next1) {
            level ^= 1;
            next1 += half1;
        }
        if (next == next2) {
            level ^= 1;
            next2 += half2;
        }
        vdPutPin(pin, level);
    }
    vdSpanWait(&t, end << 4);
    vdPutPin(pin, 0);
}

// DTMFOUT: the tone's two frequencies (digits 0 to 9, then *, #, A to D) for the time on,
// then silence for the time off, in milliseconds.
void vdDtmfOut(uint8_t pin, uint16_t onMs, uint16_t offMs, uint8_t tone) {
    static const uint16_t rows[4] PROGMEM = {697, 770, 852, 941};
    static const uint16_t columns[4] PROGMEM = {1209, 1336, 1477, 1633};
    // The key of each tone: its row (high nibble) and column.
    static const uint8_t keys[16] PROGMEM = {0x31, 0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20,
                                             0x21, 0x22, 0x30, 0x32, 0x03, 0x13, 0x23, 0x33};
    const uint8_t key = pgm_read_byte(&keys[tone & 15]);
    vdFreqOut(pin, pgm_read_word(&rows[key >> 4]), pgm_read_word(&columns[key & 3]), onMs);
    vdFreqOut(pin, 0, 0, offMs);
}

// PWM: the pin driven high for duty/255 of the time, spread evenly, for the milliseconds;
// then an input, so that a capacitor on it keeps the level.
void vdPwmOut(uint8_t pin, uint8_t duty, uint8_t milliseconds) {
    VD_HOLD_PROCESSOR;
    const uint32_t end = (uint32_t)milliseconds * (VD_DWORD_VAL(vd_cpuFreq) / 8000) << 4;
    uint16_t level = 0;
    vdSpan_t t;
    vdSpanBegin(&t);
    while (!vdSpanPassed(&t, end)) {
        level += duty;
        vdPutPin(pin, level >= 255);
        if (level >= 255) level -= 255;
    }
    vdPutPin(pin, 2);
}
