/*
 * Turns a typed serial port name into its number, and that number into a device path.
 */
#include "common/util/serialport.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

bool ComPortNumber(const char* text, uint32_t* number) {
    if (strncasecmp(text, "COM", 3) == 0) text += 3;
    const size_t digits = strspn(text, "0123456789");
    // Nine digits at most, 999999999, always fit in 32 bits.
    if (digits == 0 || digits > 9 || text[digits] != '\0') return false;
    *number = static_cast<uint32_t>(strtoul(text, nullptr, 10));
    return true;
}

std::string ComPortPath(uint32_t number) {
    if (number == 0) return std::string();
    return "/dev/ttyS" + std::to_string(number - 1);
}
