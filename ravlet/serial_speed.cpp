// Kept apart from the other serial code: the kernel's termios2 structure clashes
// with the C library's termios declarations.
#include "ravlet/serial_speed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

int SetSerialSpeed(int port, uint32_t baud) {
    termios2 settings;
    if (baud == 0 || ioctl(port, TCGETS2, &settings) != 0) return -1;
    settings.c_cflag &= ~CBAUD;
    settings.c_cflag |= BOTHER;
    settings.c_cflag &= ~(CBAUD << IBSHIFT);
    settings.c_cflag |= BOTHER << IBSHIFT;
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    return ioctl(port, TCSETS2, &settings) == 0 ? 0 : -1;
}
