// A low-pass filter from output pins to an analog input, for tests of PWM and the pin DAC.
#pragma once

#include <simavr/sim_avr.h>

namespace avrsim {

// Attaches the chip's filter (none for a chip without one).
void AttachFilter(avr_t* avr, const char* mcu);

}  // namespace avrsim
