// The classic chips' SPI port: the hardware SPI port or, once DefineSPI has named three
// pins, one worked in software on them for every channel. A software port keeps the
// setting's order, polarity and phase, and runs at most at its rate.
//
// The hardware port also serves as a slave (OpenSPISlave), clocked by another master.
#include "line.h"
#include "spi_port.h"

#define VD_SPI_LSB_FIRST 0x20
#define VD_SPI_POLARITY 0x08
#define VD_SPI_PHASE 0x04
#define VD_SPI_DOUBLE 0x80

// The pins of the software port: its clock, data out and data in; a null clock while the
// hardware port serves.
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

#if defined(SPCR)
// The hardware port's own pins: its select pin stays an output, so the port stays master.
static void HwPins(void) {
    vdPutPin(VD_BYTE_VAL(vd_pinSS), 1);
    vdPutPin(VD_BYTE_VAL(vd_pinMOSI), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinSCK), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinMISO), 2);
}
#endif

void vdSpiPortOpen(void) {
#if defined(SPCR)
    if (!sw.clock.out) HwPins();
#endif
}

void vdSpiPortClose(void) {
#if defined(SPCR)
    SPCR = 0;
#endif
}

uint8_t vdSpiPortSetUp(uint8_t setting) {
    if (sw.clock.out) {
        vdDrive(sw.clock, setting & VD_SPI_POLARITY);
        // Half of the divisors 4, 16, 64 and 128, in loops of four cycles.
        static const uint8_t halfBits[4] = {0, 2, 8, 16};
        sw.halfBit = halfBits[setting & 3] >> (setting & VD_SPI_DOUBLE ? 1 : 0);
        return 1;
    }
#if defined(SPCR)
    SPCR = (uint8_t)(_BV(SPE) | _BV(MSTR) | (setting & 0x2f));
    SPSR = setting & VD_SPI_DOUBLE ? _BV(SPI2X) : 0;
    return 1;
#else
    return 0;
#endif
}

static void HalfBit(void) {
    if (sw.halfBit) vdDelayCycles2(sw.halfBit);
}

// One byte through the software port: with phase 0 the data goes out before the clock's
// leading edge and comes in on it; with phase 1 it goes out on the leading edge and comes
// in on the trailing one.
static uint8_t SwTransfer(uint8_t setting, uint8_t value) {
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

uint8_t vdSpiPortTransfer(uint8_t setting, uint8_t value) {
    if (sw.clock.out) return SwTransfer(setting, value);
#if defined(SPDR)
    SPDR = value;
    while (!(SPSR & _BV(SPIF)))
        ;
    return SPDR;
#else
    return 0;
#endif
}

#if defined(SPCR)
// OpenSPISlave: the hardware port as a slave. The setting's bits stand where the port's
// control register has them: bit 7 enables the interrupt that each byte received raises
// (the program's SPI_STC interrupt routine serves it), bit 5 the order, bits 3 and 2
// polarity and phase. The data-out pin is the port's only output; the byte to answer with
// is what the program last wrote to the data register.
void vdOpenSPISlave(uint8_t setting) {
    vdPutPin(VD_BYTE_VAL(vd_pinSS), 2);
    vdPutPin(VD_BYTE_VAL(vd_pinSCK), 2);
    vdPutPin(VD_BYTE_VAL(vd_pinMOSI), 2);
    vdPutPin(VD_BYTE_VAL(vd_pinMISO), 0);
    SPCR = (uint8_t)(_BV(SPE) | (setting & 0xac));
}
#endif
