// CPUsleep on an ATxmega: the processor sleeps until the next interrupt, interrupts on.
// Without a mode (0) it idles; with bit 0x80 set, bits 0 to 2 are the sleep mode, numbered
// as the chip's sleep controller numbers them (0 idle, 2 power-down, 3 power-save, 6
// standby, 7 extended standby; the other codes are reserved and taken as idle).
#include "xmega.h"

void vdCPUSleep(uint8_t mode) {
    uint8_t sleepMode = (mode & 0x80) ? (uint8_t)(mode & 7) : 0;
    if (sleepMode == 1 || sleepMode == 4 || sleepMode == 5) sleepMode = 0;
    SLEEP.CTRL = (uint8_t)((sleepMode << SLEEP_SMODE_gp) | SLEEP_SEN_bm);
    sei();
    __asm__ __volatile__("sleep");
    SLEEP.CTRL = 0;
}
