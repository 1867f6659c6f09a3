// A second wire for a serial channel's flow-control lines, beside the data wire of port D:
// port C bit 0 (a receive flow line the program drives) to port C bit 1 (a transmit flow
// line it reads). The wire carries only what the program drives: until port C bit 0 first
// changes, port C bit 1 reads as the simulator leaves it.
#include "control_lines.h"

#include <simavr/avr_ioport.h>
#include <simavr/sim_irq.h>

namespace {

void FollowLine(struct avr_irq_t*, uint32_t value, void* param) {
    avr_raise_irq(static_cast<avr_irq_t*>(param), value ? 1 : 0);
}

}  // namespace

bool WirePins(avr_t* avr, char fromPort, int fromBit, char toPort, int toBit) {
    avr_irq_t* from = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(fromPort), fromBit);
    avr_irq_t* to = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(toPort), toBit);
    if (!from || !to) return false;
    avr_irq_register_notify(from, FollowLine, to);
    return true;
}

void WireControlLines(avr_t* avr) { WirePins(avr, 'C', 0, 'C', 1); }
