// Recursive Fibonacci numbers, in 16 and in 32 bits.
#include "peer.h"

// Values below 2 return themselves and end the recursion; FibI(18) is 2584, and 16 bits hold
// results up to FibI(23), 28657.
static int16_t FibI(int16_t n) { return n < 2 ? n : FibI(n - 1) + FibI(n - 2); }

static int32_t FibL(int32_t n) { return n < 2 ? n : FibL(n - 1) + FibL(n - 2); }

int main(void) {
    int16_t a;
    int32_t b;
    ConsoleOpen();
    GPIOR0 = 1;
    a = FibI(18);
    b = FibL(18);
    GPIOR0 = 2;
    PutText("fib ");
    PutNumber(a);
    PutText(" ");
    PutNumber(b);
    PutText("\r\n");
    Stop();
    return 0;
}
