// The images avrsim loads: Intel HEX files read strictly, and a Flash image checked against
// the chip before it runs.
#pragma once

#include <simavr/sim_avr.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace avrsim {

// The bytes of an Intel HEX file by address, in runs of consecutive addresses.
using HexImage = std::map<uint32_t, std::vector<uint8_t>>;

// Reads the file; false with the reason in `error` when it is not Intel HEX.
bool ReadHex(const char* path, HexImage& image, std::string& error);

// Why the Flash image cannot be for the chip, named `chip` (its size, its vector table, the
// stack its start-up code sets); empty when nothing says so.
std::string ForeignImage(const avr_t* avr, const std::string& chip, const HexImage& image);

}  // namespace avrsim
