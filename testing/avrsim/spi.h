// The simulated SPI devices of avrsim: a device on the SPI port, a master that clocks the
// port when the program makes it a slave, and a device on the pins of a software port.
#pragma once

#include <simavr/sim_avr.h>

namespace avrsim {

void AttachSpi(avr_t* avr);

}  // namespace avrsim
