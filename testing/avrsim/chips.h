// The chips the simulator has, by the names the compiler and its device table use.
#pragma once

#include <string>

namespace avrsim {

// The simulator's name of a chip named in any case ("ATmega328P", "attiny84A"): its own,
// or for a die revision ending in A the chip's without it (the ATtiny84A runs as the
// ATtiny84). Empty when the simulator lacks the chip.
std::string SimulatorChip(const std::string& name);

// The names the simulator knows, in order, separated by ", ".
std::string KnownChips();

}  // namespace avrsim
