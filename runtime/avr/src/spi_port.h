// What the SPI channels ask of the port that moves their bytes: each chip family gives its
// own (the classic chips' hardware or software port, the ATxmega's SPIC).
#ifndef VD_SPI_PORT_H
#define VD_SPI_PORT_H

#include "vandrel.h"

// A channel was opened: the port's pins take their directions.
void vdSpiPortOpen(void);
// The port takes a channel's setting byte; 0 when there is no port to take it.
uint8_t vdSpiPortSetUp(uint8_t setting);
// One byte out at the setting; the byte that came in at the same time.
uint8_t vdSpiPortTransfer(uint8_t setting, uint8_t value);
// The last channel was closed.
void vdSpiPortClose(void);

#endif
