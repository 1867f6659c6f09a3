// The software I2C masters of either chip family, channels 1 to 4, worked on the clock and
// data pins their OpenI2C names as open-drain lines (line.h). Each family's I2C routines
// give channel 0 to their hardware port and every other channel to these. On a channel
// that is not open, or beyond 4, or whose pins name nothing, no device answers: every
// transfer reports its failure and reads give 0xFF.
#ifndef VD_SWI2C_H
#define VD_SWI2C_H

#include "vandrel.h"

void vdSwI2COpen(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed);
void vdSwI2CClose(uint8_t channel);
void vdSwI2CStart(uint8_t channel);
void vdSwI2CStop(uint8_t channel);
// True when the device acknowledged the byte.
uint8_t vdSwI2CSend(uint8_t channel, uint8_t value);
uint8_t vdSwI2CRecv(uint8_t channel, uint8_t acknowledge);

#endif
