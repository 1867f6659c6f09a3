// The classic chips' hardware SPI port, as master for the SPI channels and as a slave
// (OpenSPISlave), clocked by another master.
#include "spi_port.h"

#if defined(SPCR)
// The port's own pins: its select pin stays an output, so the port stays master.
void vdSpiPortOpen(void) {
    vdPutPin(VD_BYTE_VAL(vd_pinSS), 1);
    vdPutPin(VD_BYTE_VAL(vd_pinMOSI), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinSCK), 0);
    vdPutPin(VD_BYTE_VAL(vd_pinMISO), 2);
}

void vdSpiPortClose(void) { SPCR = 0; }

uint8_t vdSpiPortSetUp(uint8_t setting) {
    SPCR = (uint8_t)(_BV(SPE) | _BV(MSTR) | (setting & 0x2f));
    SPSR = setting & VD_SPI_DOUBLE ? _BV(SPI2X) : 0;
    return 1;
}

uint8_t vdSpiPortTransfer(uint8_t value) {
    SPDR = value;
    while (!(SPSR & _BV(SPIF)))
        ;
    return SPDR;
}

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
#else
// A chip without the port: only a software port moves bytes.
void vdSpiPortOpen(void) {}

void vdSpiPortClose(void) {}

uint8_t vdSpiPortSetUp(uint8_t setting) {
    (void)setting;
    return 0;
}

uint8_t vdSpiPortTransfer(uint8_t value) {
    (void)value;
    return 0;
}
#endif
