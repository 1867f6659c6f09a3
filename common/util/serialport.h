// The names of serial ports that the serial tools (mavrin, ravlet) take alike: "COM<n>"
// or the number n alone is port n, which is the system's /dev/ttyS<n-1>.
#pragma once

#include <cstdint>
#include <string>

// The n of "COM<n>" (the prefix in either case) or of "<n>": decimal digits only, at most
// nine; false for any other text.
bool ComPortNumber(const char* text, uint32_t* number);

// The device path of port number n: /dev/ttyS<n-1>; empty for 0.
std::string ComPortPath(uint32_t number);
