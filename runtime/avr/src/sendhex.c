// Debug.Print of CStrHex: the value's bytes as two lower-case hexadecimal digits each,
// the most significant first, as CStrHex writes them; a Single as the bits it is stored in.
#include "vandrel.h"

static void SendHex(uint32_t value, uint8_t size) {
    static const char digits[] PROGMEM = "0123456789abcdef";
    for (uint8_t shift = (uint8_t)(8 * size); shift;) {
        shift -= 4;
        vdSendByte(pgm_read_byte(&digits[(value >> shift) & 15]));
    }
}

void vdSendByteHex(uint8_t value) { SendHex(value, 1); }
void vdSendWordHex(uint16_t value) { SendHex(value, 2); }
void vdSendDwordHex(uint32_t value) { SendHex(value, 4); }

void vdSendFloatHex(float value) {
    union {
        float f;
        uint32_t u;
    } bits = {value};
    SendHex(bits.u, 4);
}
