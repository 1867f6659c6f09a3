// Random numbers: a linear congruential generator whose state is the SeedPRNG register,
// which a program may set to repeat a sequence. It starts at 0 and Randomize sets it to 1,
// as the interpreter does, so both back ends draw the same numbers.
#include "vandrel.h"

int32_t vdSeedPRNG;

// The next state's upper 24 bits as a fraction: 0 up to (not including) 1.
float vdRnd(void) {
    const uint32_t state = (uint32_t)vdSeedPRNG * 1103515245UL + 12345UL;
    vdSeedPRNG = (int32_t)state;
    return (float)(state >> 8) / 16777216.0f;
}

void vdRandomize(void) { vdSeedPRNG = 1; }
