// The SPI port of the ATxmega's SPI channels: the chip's first SPI port, SPIC (select on
// C.4, data out on C.5, data in on C.6, clock on C.7), as master. The setting byte's bits
// (order, polarity and phase, rate, double speed) stand where the port's control register
// has them.
#include "../src/spi_port.h"
#include "xmega.h"

#define VD_SPI_SETTING_BITS (SPI_CLK2X_bm | SPI_DORD_bm | SPI_MODE_gm | SPI_PRESCALER_gm)

// The port's own select pin stays an output driven high, so the port stays master.
void vdSpiPortOpen(void) {
    PORTC.OUTSET = PIN4_bm;
    PORTC.DIRSET = PIN4_bm | PIN5_bm | PIN7_bm;
    PORTC.DIRCLR = PIN6_bm;
}

void vdSpiPortClose(void) { SPIC.CTRL = 0; }

uint8_t vdSpiPortSetUp(uint8_t setting) {
    SPIC.CTRL = (uint8_t)(SPI_ENABLE_bm | SPI_MASTER_bm | (setting & VD_SPI_SETTING_BITS));
    return 1;
}

uint8_t vdSpiPortTransfer(uint8_t value) {
    SPIC.DATA = value;
    while (!(SPIC.STATUS & SPI_IF_bm))
        ;
    return SPIC.DATA;
}
