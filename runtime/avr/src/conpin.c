// The console on a pin (Option Console with a pin): a byte goes out as a serial frame of
// a start bit, eight data bits (least significant first) and a stop bit, timed by cycles
// with interrupts off, at the speed the build's link-time values give: vd_serOutPort is
// the pin's port (its first register), vd_serOutMask the pin, and vd_serOutDelayCnt the
// four-cycle loops of a bit beyond its fifteen cycles of work. The pin idles at the level
// its set-up left it: high, or low for an inverted console, whose levels are all turned.
#include "vandrel.h"

// The port's output register from its first register.
#if defined(__AVR_XMEGA__)
#define VD_OUT_OFFSET 4
#else
#define VD_OUT_OFFSET 2
#endif

// The pin an output at its idle level (the build's VD_SET_CONSOLE_PIN).
void vdConsolePinInit(volatile uint8_t* port, uint8_t mask, uint8_t inverted) {
    volatile uint8_t* out = port + VD_OUT_OFFSET;
    if (inverted)
        *out &= (uint8_t)~mask;
    else
        *out |= mask;
#if defined(__AVR_XMEGA__)
    port[1] = mask;  // DIRSET
#else
    port[1] |= mask;  // DDR
#endif
}

void vdSendBytePin(uint8_t c) {
    volatile uint8_t* out = (volatile uint8_t*)VD_WORD_VAL(vd_serOutPort) + VD_OUT_OFFSET;
    const uint8_t mask = VD_BYTE_VAL(vd_serOutMask);
    uint16_t delay = VD_WORD_VAL(vd_serOutDelayCnt);
    if (!delay) delay = 1;
    uint16_t frame = (uint16_t)(0x200 | (uint16_t)c << 1);
    const uint8_t state = SREG;
    cli();
    const uint8_t idle = *out;
    if (!(idle & mask)) frame ^= 0x3ff;
    const uint8_t high = (uint8_t)(idle | mask), low = (uint8_t)(idle & ~mask);
    uint8_t bits = 10;
    uint8_t level;
    uint16_t count;
    // Each bit: 5 cycles to pick its level, 2 to put it out, 1 to load the count, 4 a loop
    // less one, 3 to count the bit, and 5 of padding: 15 and 4 a loop.
    __asm__ __volatile__(
        "1:\n\t"
        "lsr %B[frame]\n\t"
        "ror %A[frame]\n\t"
        "mov %[level], %[low]\n\t"
        "brcc 2f\n\t"
        "mov %[level], %[high]\n"
        "2:\n\t"
        "st %a[out], %[level]\n\t"
        "movw %[count], %[delay]\n"
        "3:\n\t"
        "sbiw %[count], 1\n\t"
        "brne 3b\n\t"
        "nop\n\t"
        "rjmp .+0\n\t"
        "rjmp .+0\n\t"
        "dec %[bits]\n\t"
        "brne 1b\n\t"
        : [frame] "+r"(frame), [bits] "+r"(bits), [level] "=&r"(level), [count] "=&w"(count)
        : [out] "e"(out), [low] "r"(low), [high] "r"(high), [delay] "r"(delay));
    SREG = state;
}
