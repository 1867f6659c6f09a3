// The software SPI port of either chip family: once DefineSPI has named three pins, every
// channel's bytes are worked on them in place of the hardware port's. It keeps the
// setting's order, polarity and phase, and runs at most at its rate.
#include "line.h"
#include "spi_port.h"

// The port's clock, data out and data in; a null clock while the hardware port serves.
typedef struct {
    vdDriven_t clock, out;
    volatile uint8_t* in;
    uint8_t inMask;
    uint16_t halfBit;  // half a bit in loops of four cycles
} vdSwSpi_t;

static vdSwSpi_t sw;

// DefineSPI: the clock, data-out and data-in pins of a software port for every channel;
// a pin of 0 (or one that names nothing) gives the channels the hardware port again.
void vdDefineSPI(uint8_t clockPin, uint8_t outPin, uint8_t inPin) {
    vdSwSpi_t s;
    s.clock = vdDrivenOpen(clockPin, 0);
    s.out = vdDrivenOpen(outPin, 0);
    s.in = vdPinInput(inPin, &s.inMask);
    if (s.clock.out && s.out.out && s.in) {
        *(s.in + VD_PORT_DIR) &= (uint8_t)~s.inMask;
        sw = s;
    } else {
        sw.clock.out = 0;
    }
}

uint8_t vdSwSpiOn(void) { return sw.clock.out != 0; }

void vdSwSpiSetUp(uint8_t setting) {
    vdDrive(sw.clock, setting & VD_SPI_POLARITY);
    // Half of the divisors 4, 16, 64 and 128, in loops of four cycles.
    static const uint8_t halfBits[4] PROGMEM = {0, 2, 8, 16};
    sw.halfBit = pgm_read_byte(&halfBits[setting & 3]) >> (setting & VD_SPI_DOUBLE ? 1 : 0);
}

static void HalfBit(void) {
    if (sw.halfBit) vdDelayCycles2(sw.halfBit);
}

// With phase 0 the data goes out before the clock's leading edge and comes in on it; with
// phase 1 it goes out on the leading edge and comes in on the trailing one.
uint8_t vdSwSpiTransfer(uint8_t setting, uint8_t value) {
    const uint8_t idle = setting & VD_SPI_POLARITY, late = setting & VD_SPI_PHASE;
    const uint8_t lsbFirst = setting & VD_SPI_LSB_FIRST;
    uint8_t in = 0;
    for (uint8_t i = 0; i < 8; i++) {
        const uint8_t bit = lsbFirst ? value & 1 : value & 0x80;
        value = lsbFirst ? value >> 1 : (uint8_t)(value << 1);
        if (late) vdDrive(sw.clock, !idle);
        vdDrive(sw.out, bit);
        HalfBit();
        vdDrive(sw.clock, late ? idle : !idle);
        const uint8_t level = (*sw.in & sw.inMask) ? 1 : 0;
        in = lsbFirst ? (uint8_t)((in >> 1) | (level << 7)) : (uint8_t)((in << 1) | level);
        HalfBit();
        if (!late) vdDrive(sw.clock, idle);
    }
    return in;
}
