// Single arithmetic: a sum of products and quotients.
#include "peer.h"

int main(void) {
    int16_t i;
    float x, sum;
    ConsoleOpen();
    GPIOR0 = 1;
    sum = 0.0f;
    for (i = 1; i <= 200; i++) {
        x = (float)i;
        sum = sum + (x * 1.25f - 0.5f) / (x + 2.0f);
    }
    GPIOR0 = 2;
    PutText("sum ");
    PutNumber((int32_t)(sum * 100.0f));
    PutText("\r\n");
    Stop();
    return 0;
}
