// CRC-16 (polynomial 0xA001, reflected) bit by bit over 64 bytes.
#include "peer.h"

static uint8_t block[64];

int main(void) {
    uint8_t i, n;
    uint16_t crc;
    ConsoleOpen();
    for (i = 0; i < 64; i++) block[i] = i ^ 0x5A;
    GPIOR0 = 1;
    crc = 0xFFFF;
    for (i = 0; i < 64; i++) {
        crc ^= block[i];
        for (n = 1; n <= 8; n++) {
            // The low bit is tested before the shift drops it: in this reflected form it alone
            // decides whether the polynomial is folded in after the shift.
            if (crc & 1)
                crc = (crc >> 1) ^ 0xA001;
            else
                crc >>= 1;
        }
    }
    GPIOR0 = 2;
    PutText("crc ");
    PutNumber(crc);
    PutText("\r\n");
    Stop();
    return 0;
}
