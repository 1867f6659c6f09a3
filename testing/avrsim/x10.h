// The simulated X-10 power-line interface of avrsim, with a lamp module on the line.
#pragma once

#include <simavr/sim_avr.h>

namespace avrsim {

void AttachX10(avr_t* avr);

}  // namespace avrsim
