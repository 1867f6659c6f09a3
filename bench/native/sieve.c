// The sieve of Eratosthenes over a byte array: the primes below 800.
#include "peer.h"

#define SIZE 800
static uint8_t composite[SIZE];

int main(void) {
    int16_t i, j, count;
    ConsoleOpen();
    GPIOR0 = 1;
    for (i = 0; i < SIZE; i++) composite[i] = 0;
    count = 0;
    for (i = 2; i < SIZE; i++) {
        if (composite[i] == 0) {
            count++;
            for (j = i + i; j < SIZE; j += i) composite[j] = 1;
        }
    }
    GPIOR0 = 2;
    PutText("primes ");
    PutNumber(count);
    PutText("\r\n");
    Stop();
    return 0;
}
