// The hardware SPI port as master for up to four channels, each with its own settings and
// chip-select pin. A channel's setting byte gives the port's bit order (bit 5), clock
// polarity and phase (bits 3 and 2) and clock rate (bits 1 and 0); its bit 7 doubles the
// rate. SPICmd selects the chip for its transfer; the single bytes and blocks go to the
// chip SPIStart selected, until SPIStop.
#include "vandrel.h"

#if defined(SPCR)

#define VD_SPI_CHANNELS 4

typedef struct {
    uint8_t spcr;
    uint8_t spsr;
    uint8_t select;  // the chip-select pin, 0 for none
} vdSpi_t;

static vdSpi_t channels[VD_SPI_CHANNELS];

static vdSpi_t* Channel(uint8_t channel) {
    return channel >= 1 && channel <= VD_SPI_CHANNELS ? &channels[channel - 1] : 0;
}

void vdOpenSPI(uint8_t channel, uint8_t setting, uint8_t selectPin) {
    vdSpi_t* c = Channel(channel);
    if (!c) return;
    c->spcr = (uint8_t)(_BV(SPE) | _BV(MSTR) | (setting & 0x2f));
    c->spsr = setting & 0x80 ? _BV(SPI2X) : 0;
    c->select = selectPin;
    if (selectPin) vdPutPin(selectPin, 1);
    // The port's own select pin stays an output, so the port stays master.
    vdPutPin(VD_BYTE_VAL(vd_pinSS), 1);
    vdPutPin(VD_BYTE_VAL(vd_pinMOSI), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinSCK), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinMISO), 2);
}

void vdCloseSPI(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c) c->spcr = 0;
    for (uint8_t i = 0; i < VD_SPI_CHANNELS; i++)
        if (channels[i].spcr) return;
    SPCR = 0;
}

// The port takes the channel's settings; its chip is selected when asked.
static uint8_t Begin(uint8_t channel, uint8_t select) {
    vdSpi_t* c = Channel(channel);
    if (!c || !c->spcr) return 0;
    SPCR = c->spcr;
    SPSR = c->spsr;
    if (select && c->select) vdPutPin(c->select, 0);
    return 1;
}

static void End(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c && c->select) vdPutPin(c->select, 1);
}

static uint8_t Transfer(uint8_t value) {
    SPDR = value;
    while (!(SPSR & _BV(SPIF)))
        ;
    return SPDR;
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
    return Begin(channel, 0) ? Transfer(value) : 0;
}

// Blocks: the count of bytes moved. A block read sends the fill byte.
uint16_t vdPutDataSPI(uint8_t channel, uint16_t count, const void* data) {
    if (!Begin(channel, 0)) return 0;
    const uint8_t* p = (const uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) Transfer(p[i]);
    return count;
}

uint16_t vdGetDataSPI(uint8_t channel, uint16_t count, void* data, uint8_t fill) {
    if (!Begin(channel, 0)) return 0;
    uint8_t* p = (uint8_t*)data;
    for (uint16_t i = 0; i < count; i++) p[i] = Transfer(fill);
    return count;
}

// SPICmd: with the chip selected, the bytes to put, then the bytes to get (zeros sent).
void vdCmdSPI(uint8_t channel, uint16_t putCount, const void* putData, uint16_t getCount,
              void* getData) {
    if (!Begin(channel, 1)) return;
    const uint8_t* out = (const uint8_t*)putData;
    for (uint16_t i = 0; i < putCount; i++) Transfer(out[i]);
    uint8_t* in = (uint8_t*)getData;
    for (uint16_t i = 0; i < getCount; i++) in[i] = Transfer(0);
    End(channel);
}

#endif
