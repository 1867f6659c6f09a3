// SerialGetByte: one byte received on any pin, given by its input register and bit mask,
// at a speed in bits a second (0, the speed of a call that gives none, takes the longest
// bit time the pin timing measures, as SerialIn does). The mode's low four bits give the data bits (5 to 8, any
// other value 8) and its bit 7 inverts the levels (serial.h); a time limit in
// milliseconds ends the wait for the start bit (0 waits as long as it takes), and a byte
// that does not come in time reads as 0. The bits are sampled at their middles against
// the pin timing's timer, as SerialIn does; the stop bit is let begin before the routine
// returns. No register (address 0) or no bit reads as 0 at once.
#include "serial.h"
#include "timing.h"

uint8_t vdSerInRead(volatile uint8_t* in, uint8_t mask, uint16_t speed, uint8_t mode,
                    uint16_t milliseconds) {
    if (!in || !mask) return 0;
    const uint8_t idle = (mode & VD_MODE_INVERT) ? 0 : mask;
    const uint8_t bits = vdModeDataBits(mode);
    const uint32_t bitTime = vdBitTime(speed);
    *(in + VD_PORT_DIR) &= (uint8_t)~mask;
    vdSpan_t t;
    vdSpanBegin(&t);
    // Sixteenths of a timer count (the clock divided by eight) in the time limit.
    const uint32_t limit = milliseconds ? milliseconds * (VD_DWORD_VAL(vd_cpuFreq) / 500) : 0;
    while ((*in & mask) == idle)
        if (milliseconds && vdSpanPassed(&t, limit)) return 0;
    VD_HOLD_PROCESSOR;
    vdSpanBegin(&t);
    uint8_t value = 0;
    for (uint8_t i = 0; i < bits; i++) {
        vdSpanWait(&t, bitTime * i + bitTime + bitTime / 2);
        if ((*in & mask) == idle) value |= (uint8_t)(1 << i);
    }
    vdSpanWait(&t, bitTime * bits + bitTime + bitTime / 2);
    return value;
}
