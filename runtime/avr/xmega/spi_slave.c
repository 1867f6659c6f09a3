// OpenSPISlave on an ATxmega: SPIC as a slave, clocked by another master (select on C.4,
// data in on C.5, data out on C.6, clock on C.7). The setting's low byte means what it
// means on the classic chips: bit 7 enables the interrupt that each byte received raises,
// at the runtime's level (the program's SPIC_INT interrupt routine serves it), bit 5 the
// order, bits 3 and 2 polarity and phase; the high byte is not used. The data-out pin is
// the port's only output; the byte to answer with is what the program last wrote to the
// data register.
#include "xmega.h"

#define VD_SPI_INTERRUPT 0x80

void vdOpenSPISlave(uint16_t setting) {
    PORTC.DIRCLR = PIN4_bm | PIN5_bm | PIN7_bm;
    PORTC.OUTCLR = PIN6_bm;
    PORTC.DIRSET = PIN6_bm;
    SPIC.INTCTRL = setting & VD_SPI_INTERRUPT ? VD_INT_LEVEL : 0;
    SPIC.CTRL = (uint8_t)(SPI_ENABLE_bm | (setting & (SPI_DORD_bm | SPI_MODE_gm)));
}
