// The baud divisor of an ATxmega whose clock is no multiple of 115200: the build's table
// of the speeds it knows (vd_uartBaudTable, vd_uartBaudTableCnt rows) gives the baud
// control word; a divisor written by the compiler (VD_BAUD_DIV_DIRECT set) is taken as it
// is; a speed the table lacks takes the plain divisor (no scale), the nearest the
// selection alone reaches.
#include "vandrel.h"

extern const vdBaudRateSelect_t vd_uartBaudTable[] __attribute__((weak));

uint16_t vdBaudDivTable(uint32_t speed) {
    if (speed & VD_BAUD_DIV_DIRECT) return (uint16_t)speed;
    const uint16_t rows = VD_WORD_VAL(vd_uartBaudTableCnt);
    for (uint16_t i = 0; vd_uartBaudTable && i < rows; i++)
        if (vd_uartBaudTable[i].speed == speed) return vd_uartBaudTable[i].divisor;
    return vdBaudDivSimple(speed);
}
