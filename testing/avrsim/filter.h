// A low-pass filter from output pins to an analog input, for tests of PWM and the pin DAC.
#ifndef VANDREL_AVRSIM_FILTER_H
#define VANDREL_AVRSIM_FILTER_H

#include <simavr/sim_avr.h>

#include <cstdint>

// Attaches the chip's filter (none for a chip without one).
void AttachFilter(avr_t* avr, const char* mcu);

#endif
