// What the X-10 commands and channels share: the frame of a command and back.
#ifndef VD_X10_H
#define VD_X10_H

#include "vandrel.h"

// The 22 half cycles of a command's frame, the first in bit 21: the start code 1110, then
// the house code's four bits and the key code's five, each followed by its complement.
uint32_t vdX10Frame(uint8_t house, uint8_t key);
// The house (0 to 15) and key code (0 to 31) a frame's last 22 half cycles hold, as
// house * 32 + key; -1 when they hold no frame.
int16_t vdX10Command(uint32_t halfCycles);

#endif
