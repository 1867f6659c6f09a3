// The simulated I2C devices of avrsim: one memory of 256 bytes at address 0x50 (0xA0 in
// the 8-bit form), on the hardware port and on a bus of two pins.
#pragma once

#include <simavr/sim_avr.h>

namespace avrsim {

// Attaches the memory to the chip's I2C port and to the software bus.
void AttachI2c(avr_t* avr);

}  // namespace avrsim
