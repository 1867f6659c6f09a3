// Sets any baud rate on a serial port, standard or not (the ESP8266 boot loader
// prints at 74880 baud).
#pragma once

#include <cstdint>

// 0 or -1.
int SetSerialSpeed(int port, uint32_t baud);
