// OpenI2CSlave on an ATxmega: TWIC's slave answers the address (8-bit form; bit 0 set also
// answers the general call) and, with the second argument, every address that differs from
// it only in the bits that argument sets (8-bit form too). The slave raises its interrupt,
// at the runtime's level, for its address, each byte and the stop that ends a transfer;
// the program's TWIC_TWIS interrupt routine serves each step through the slave's command
// register, as the classic chips' TWI routine does through the port's control register.
#include "xmega.h"

void vdOpenI2CSlaveEx(uint8_t address, uint8_t mask) {
    TWIC.SLAVE.ADDR = address;
    TWIC.SLAVE.ADDRMASK = (uint8_t)(mask & TWI_SLAVE_ADDRMASK_gm);
    TWIC.SLAVE.CTRLA = (uint8_t)((VD_INT_LEVEL << TWI_SLAVE_INTLVL_gp) | TWI_SLAVE_DIEN_bm |
                                 TWI_SLAVE_APIEN_bm | TWI_SLAVE_ENABLE_bm | TWI_SLAVE_PIEN_bm);
}

void vdOpenI2CSlave(uint8_t address) { vdOpenI2CSlaveEx(address, 0); }
