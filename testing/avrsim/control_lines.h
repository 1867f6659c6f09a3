// Wires between pins of the simulated device (control_lines.cpp).
#ifndef VANDREL_TESTING_AVRSIM_CONTROL_LINES_H
#define VANDREL_TESTING_AVRSIM_CONTROL_LINES_H

#include <simavr/sim_avr.h>

// A wire from one pin to another: what the first drives, the second reads. False when the
// chip lacks either pin.
bool WirePins(avr_t* avr, char fromPort, int fromBit, char toPort, int toBit);

// The flow-control wire: port C bit 0 to port C bit 1.
void WireControlLines(avr_t* avr);

#endif
