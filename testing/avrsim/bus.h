// The simulated device of avrsim on a parallel bus.
#pragma once

#include <simavr/sim_avr.h>

namespace avrsim {

void AttachBus(avr_t* avr);

}  // namespace avrsim
