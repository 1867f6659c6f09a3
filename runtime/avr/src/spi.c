// SPI masters for up to four channels, each with its own settings and chip-select pin, on
// the hardware port the chip family gives or the software port DefineSPI defines
// (spi_port.h). A channel's setting byte gives the bit order (bit 5: least significant bit
// first), clock polarity and phase (bits 3 and 2) and clock rate (bits 1 and 0: the processor's
// clock divided by 4, 16, 64 or 128; bit 7 halves the divisor). SPICmd selects the chip for its
// transfer; the single bytes and blocks go to the chip SPIStart selected, until SPIStop. A channel
// that is not open moves nothing: reads give 0.
//
// OpenSPI's optional fourth argument is the channel's fill byte: what SPICmd sends while it
// reads its answer bytes. Many chips want 0xFF there (a memory card's data line idles
// high); without the argument the channel sends zeros.
#include "spi_port.h"

#define VD_SPI_CHANNELS 4

typedef struct {
    uint8_t setting;
    uint8_t open;
    uint8_t select;  // the chip-select pin, 0 for none
    uint8_t fill;    // sent while a command reads
} vdSpi_t;

static vdSpi_t channels[VD_SPI_CHANNELS];

static vdSpi_t* Channel(uint8_t channel) {
    return channel >= 1 && channel <= VD_SPI_CHANNELS ? &channels[channel - 1] : 0;
}

void vdOpenSPIEx(uint8_t channel, uint8_t setting, uint8_t selectPin, uint8_t fill) {
    vdSpi_t* c = Channel(channel);
    if (!c) return;
    c->setting = setting;
    c->open = 1;
    c->select = selectPin;
    c->fill = fill;
    if (selectPin) vdPutPin(selectPin, 1);
    if (!vdSwSpiOn()) vdSpiPortOpen();
}

void vdOpenSPI(uint8_t channel, uint8_t setting, uint8_t selectPin) {
    vdOpenSPIEx(channel, setting, selectPin, 0);
}

void vdCloseSPI(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c) c->open = 0;
    for (uint8_t i = 0; i < VD_SPI_CHANNELS; i++)
        if (channels[i].open) return;
    vdSpiPortClose();
}

// The port that serves takes the setting; 0 when there is none.
static uint8_t SetUp(uint8_t setting) {
    if (!vdSwSpiOn()) return vdSpiPortSetUp(setting);
    vdSwSpiSetUp(setting);
    return 1;
}

// The port takes the channel's settings; its chip is selected when asked.
static vdSpi_t* Begin(uint8_t channel, uint8_t select) {
    vdSpi_t* c = Channel(channel);
    if (!c || !c->open || !SetUp(c->setting)) return 0;
    if (select && c->select) vdPutPin(c->select, 0);
    return c;
}

static void End(uint8_t channel) {
    vdSpi_t* c = Channel(channel);
    if (c && c->select) vdPutPin(c->select, 1);
}

static uint8_t Transfer(const vdSpi_t* c, uint8_t value) {
    return vdSwSpiOn() ? vdSwSpiTransfer(c->setting, value) : vdSpiPortTransfer(value);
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
