// I2CCmd, one transaction of the byte routines, on any channel of either chip family.
#include "vandrel.h"

// I2CCmd: the bytes to put, then (after a repeated start) the bytes to get, in one
// transaction; 0 when the device took its address and every byte put, else -1.
int16_t vdCmdI2C(uint8_t channel, uint8_t address, uint16_t putCount, const void* putData,
                 uint16_t getCount, void* getData) {
    int16_t result = 0;
    const uint8_t* out = (const uint8_t*)putData;
    if (putCount || !getCount) {
        vdStartI2C(channel);
        result = vdSendI2C(channel, (uint8_t)(address & 0xfe)) ? 0 : -1;
        for (uint16_t i = 0; result == 0 && i < putCount; i++)
            if (!vdSendI2C(channel, out[i])) result = -1;
    }
    if (result == 0 && getCount) {
        vdStartI2C(channel);
        if (vdSendI2C(channel, (uint8_t)(address | 1))) {
            uint8_t* in = (uint8_t*)getData;
            for (uint16_t i = 0; i < getCount; i++)
                in[i] = vdRecvI2C(channel, (uint8_t)(i + 1 < getCount));
        } else {
            result = -1;
        }
    }
    vdStopI2C(channel);
    return result;
}
