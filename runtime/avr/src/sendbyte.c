// The console byte output of a program whose build maps no port to it: the bytes go
// nowhere. A build with a console maps vdSendByte to its port's routine at link time,
// and this member is then never taken from the library.
#include "vandrel.h"

void vdSendByte(uint8_t c) __attribute__((weak));
void vdSendByte(uint8_t c) { (void)c; }
