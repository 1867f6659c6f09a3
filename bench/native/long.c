// Long arithmetic in 32 bits: a linear congruential sequence (wrapping around, so
// computed unsigned), with sums, quotients and remainders of its values.
#include "peer.h"

int main(void) {
    int16_t i;
    int32_t x, sum, mix;
    ConsoleOpen();
    GPIOR0 = 1;
    x = 12345;
    sum = 0;
    mix = 0;
    for (i = 1; i <= 100; i++) {
        x = (int32_t)((uint32_t)x * 1103515245u + 12345u);
        sum += x / 65536;
        mix ^= x % 1000;
    }
    GPIOR0 = 2;
    PutText("long ");
    PutNumber(x);
    PutText(" ");
    PutNumber(sum);
    PutText(" ");
    PutNumber(mix);
    PutText("\r\n");
    Stop();
    return 0;
}
