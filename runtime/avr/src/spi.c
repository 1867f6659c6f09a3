// SPI masters for up to four channels, each with its own settings and chip-select pin,
// on the hardware SPI port or, once DefineSPI has named three pins, worked in software on
// them. A channel's setting byte gives the bit order (bit 5: least significant bit
// first), clock polarity and phase (bits 3 and 2) and clock rate (bits 1 and 0: the
// processor's clock divided by 4, 16, 64 or 128; bit 7 halves the divisor). A software
// port keeps order, polarity and phase, and runs at most at the rate. SPICmd selects the
// chip for its transfer; the single bytes and blocks go to the chip SPIStart selected,
// until SPIStop. A channel that is not open moves nothing: reads give 0.
//
// OpenSPI's optional fourth argument is the channel's fill byte: what SPICmd sends while it
// reads its answer bytes. Many chips want 0xFF there (a memory card's data line idles
// high); without the argument the channel sends zeros.
//
// The hardware port also serves as a slave (OpenSPISlave), clocked by another master.
#include "line.h"

#define VD_SPI_CHANNELS 4
#define VD_SPI_LSB_FIRST 0x20
#define VD_SPI_POLARITY 0x08
#define VD_SPI_PHASE 0x04
#define VD_SPI_DOUBLE 0x80

typedef struct {
    uint8_t setting;
    uint8_t open;
    uint8_t select;  // the chip-select pin, 0 for none
    uint8_t fill;    // sent while a command reads
} vdSpi_t;

static vdSpi_t channels[VD_SPI_CHANNELS];

// The pins of the software port: its clock, data out and data in; a null clock while the
// hardware port serves.
typedef struct {
    vdDriven_t clock, out;
    volatile uint8_t* in;
    uint8_t inMask;
    uint16_t halfBit;  // half a bit in loops of four cycles
} vdSwSpi_t;

static vdSwSpi_t sw;

static vdSpi_t* Channel(uint8_t channel) {
    return channel >= 1 && channel <= VD_SPI_CHANNELS ? &channels[channel - 1] : 0;
}

// DefineSPI: the clock, data-out and data-in pins of a software port for every channel;
// a pin of 0 (or one that names nothing) gives the channels the hardware port again.
void vdDefineSPI(uint8_t clockPin, uint8_t outPin, uint8_t inPin) {
    vdSwSpi_t s;
    s.clock = vdDrivenOpen(clockPin, 0);
    s.out = vdDrivenOpen(outPin, 0);
    s.in = vdPinInput(inPin, &s.inMask);
    if (s.clock.out && s.out.out && s.in) {
        *(s.in + 1) &= (uint8_t)~s.inMask;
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

void vdOpenSPIEx(uint8_t channel, uint8_t setting, uint8_t selectPin, uint8_t fill) {
    vdSpi_t* c = Channel(channel);
    if (!c) return;
    c->setting = setting;
    c->open = 1;
    c->select = selectPin;
    c->fill = fill;
    if (selectPin) vdPutPin(selectPin, 1);
#if defined(SPCR)
    if (!sw.clock.out) HwPins();
#endif
}

void vdOpenSPI(uint8_t channel, uint8_t setting, uint8_t selectPin) {
    vdOpenSPIEx(channel, setting, selectPin, 0);
}

void vdCloseSPI(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c) c->open = 0;
    for (uint8_t i = 0; i < VD_SPI_CHANNELS; i++)
        if (channels[i].open) return;
#if defined(SPCR)
    SPCR = 0;
#endif
}

// The port takes the channel's settings; its chip is selected when asked.
static vdSpi_t* Begin(uint8_t channel, uint8_t select) {
    vdSpi_t* c = Channel(channel);
    if (!c || !c->open) return 0;
    const uint8_t setting = c->setting;
    if (sw.clock.out) {
        vdDrive(sw.clock, setting & VD_SPI_POLARITY);
        // Half of the divisors 4, 16, 64 and 128, in loops of four cycles.
        static const uint8_t halfBits[4] = {0, 2, 8, 16};
        sw.halfBit = halfBits[setting & 3] >> (setting & VD_SPI_DOUBLE ? 1 : 0);
    } else {
#if defined(SPCR)
        SPCR = (uint8_t)(_BV(SPE) | _BV(MSTR) | (setting & 0x2f));
        SPSR = setting & VD_SPI_DOUBLE ? _BV(SPI2X) : 0;
#else
        return 0;
#endif
    }
    if (select && c->select) vdPutPin(c->select, 0);
    return c;
}

static void End(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c && c->select) vdPutPin(c->select, 1);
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

static uint8_t Transfer(const vdSpi_t* c, uint8_t value) {
    if (sw.clock.out) return SwTransfer(c->setting, value);
#if defined(SPDR)
    SPDR = value;
    while (!(SPSR & _BV(SPIF)))
        ;
    return SPDR;
#else
    return 0;
#endif
}

void vdStartSPI(uint8_t channel, uint8_t unused) {
    (void)unused;
    Begin(channel, 1);
}

void vdStopSPI(uint8_t channel, uint8_t unused) {
    (void)unused;
    End(channel);
}

// One byte out; the byte that came in at the same time.
uint8_t vdSendByteSPI(uint8_t channel, uint8_t value) {
    const vdSpi_t* c = Begin(channel, 0);
    return c ? Transfer(c, value) : 0;
}

// Blocks: the count of bytes moved. A block read sends the fill byte.
uint16_t vdPutDataSPI(uint8_t channel, uint16_t count, const void* data) {
    const vdSpi_t* c = Begin(channel, 0);
    if (!c) return 0;
    const uint8_t* p = (const uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) Transfer(c, p[i]);
    return count;
}

uint16_t vdGetDataSPI(uint8_t channel, uint16_t count, void* data, uint8_t fill) {
    const vdSpi_t* c = Begin(channel, 0);
    if (!c) return 0;
    uint8_t* p = (uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) p[i] = Transfer(c, fill);
    return count;
}

// SPICmd: with the chip selected, the bytes to put, then the bytes to get (the channel's
// fill byte sent for each).
void vdCmdSPI(uint8_t channel, uint16_t putCount, const void* putData, uint16_t getCount,
              void* getData) {
    const vdSpi_t* c = Begin(channel, 1);
    if (!c) return;
    const uint8_t* out = (const uint8_t*)putData;
    for (uint16_t i = 0; i < putCount; i++) Transfer(c, out[i]);
    uint8_t* in = (uint8_t*)getData;
    for (uint16_t i = 0; i < getCount; i++) in[i] = Transfer(c, c->fill);
    End(channel);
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
