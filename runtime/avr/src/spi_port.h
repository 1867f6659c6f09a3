// What the SPI channels ask of the ports that move their bytes: the hardware port each chip
// family gives (the classic chips' SPI port, the ATxmega's SPIC), and the software port on
// the pins DefineSPI names (swspi.c), which serves in its place while it is defined.
#ifndef VD_SPI_PORT_H
#define VD_SPI_PORT_H

#include "vandrel.h"

// A channel's setting byte: the bit order, clock polarity and phase, and double speed (bits 1
// and 0 give the rate).
#define VD_SPI_LSB_FIRST 0x20
#define VD_SPI_POLARITY 0x08
#define VD_SPI_PHASE 0x04
#define VD_SPI_DOUBLE 0x80

// A channel was opened: the hardware port's pins take their directions.
void vdSpiPortOpen(void);
// The hardware port takes a channel's setting byte; 0 when there is no port to take it.
uint8_t vdSpiPortSetUp(uint8_t setting);
// One byte out at the setting it was set up with; the byte that came in at the same time.
uint8_t vdSpiPortTransfer(uint8_t value);
// The last channel was closed.
void vdSpiPortClose(void);

// Whether DefineSPI has given the channels a software port.
uint8_t vdSwSpiOn(void);
// The software port takes a channel's setting: its clock goes to its idle level.
void vdSwSpiSetUp(uint8_t setting);
uint8_t vdSwSpiTransfer(uint8_t setting, uint8_t value);

#endif
