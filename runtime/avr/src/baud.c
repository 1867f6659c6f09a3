// The baud divisor routines, one of which the build maps to vdBaudDivisor (the software
// channels hold the one for a program with no hardware channel opened): a divisor
// written by the compiler (VD_BAUD_DIV_DIRECT set) is taken as it is; a speed becomes the
// nearest divisor for the double-speed mode at the processor's clock.
#include "serial.h"

uint16_t vdSpeedDivisor(uint32_t speed) {
    if (speed & VD_BAUD_DIV_DIRECT) return (uint16_t)speed;
    if (!speed) return 0;
    const uint32_t divisor = (VD_DWORD_VAL(vd_cpuFreq) + 4 * speed) / (8 * speed);
    return divisor ? (uint16_t)(divisor - 1) : 0;
}

uint16_t vdBaudDivDirect(uint32_t speed) { return vdSpeedDivisor(speed); }
uint16_t vdBaudDivSimple(uint32_t speed) { return vdSpeedDivisor(speed); }
uint16_t vdBaudDivComplex(uint32_t speed) { return vdSpeedDivisor(speed); }
