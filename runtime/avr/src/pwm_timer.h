// What PWM asks of a chip family's timers. A channel's compare output is known by its index
// among the family's outputs, which pwm.c numbers the channels over; a timer by its number
// in the compiler's device tables. Each family gives its own (pwm_timer.c for the classic
// chips, the ATxmega's in runtime/avr/xmega).
#ifndef VD_PWM_TIMER_H
#define VD_PWM_TIMER_H

#include "vandrel.h"

#if defined(__AVR_XMEGA__)
// Every timer drives compare outputs: timer n (the unit n % 2 of port C + n / 2) four (CCA
// to CCD on pins 0 to 3 of its port) as a unit 0, two (CCA and CCB on pins 4 and 5) as a
// unit 1. The timers of the chip's group, as the device tables give them (A1, A3 and A3B,
// A4, D3, D4), known by the last timer each group has.
#if defined(TCF1)
#define VD_PWM_TIMERS 0xFF
#elif defined(TCE1)
#define VD_PWM_TIMERS 0x7F
#elif defined(TCD1)
#define VD_PWM_TIMERS 0x1F
#elif defined(TCF0)
#define VD_PWM_TIMERS 0x57
#else
#define VD_PWM_TIMERS 0x17
#endif
#define VD_PWM_OUTPUTS_OF(n) (((VD_PWM_TIMERS) >> (n) & 1) * ((n) & 1 ? 2 : 4))
#define VD_PWM_OUTPUTS                                                                     \
    (VD_PWM_OUTPUTS_OF(0) + VD_PWM_OUTPUTS_OF(1) + VD_PWM_OUTPUTS_OF(2) + VD_PWM_OUTPUTS_OF(3) + \
     VD_PWM_OUTPUTS_OF(4) + VD_PWM_OUTPUTS_OF(5) + VD_PWM_OUTPUTS_OF(6) + VD_PWM_OUTPUTS_OF(7))
// The 8-bit and the 16-bit channels are the same outputs: a timer counts to 255 for the
// first, to the top of the frequency asked for the second.
#define VD_PWM8_FIRST 0
#define VD_PWM8_COUNT VD_PWM_OUTPUTS
#define VD_PWM16_FIRST 0
#define VD_PWM16_COUNT VD_PWM_OUTPUTS
#else
// The outputs of the 8-bit timers, then those of the wider ones, as X(timer, letter) in
// the compiler's order (VD_PWM8_CHANNELS and VD_PWM16_CHANNELS of vdchip.h).
#define VD_PWM_COUNT_ONE(timer, letter) +1
#define VD_PWM8_FIRST 0
#define VD_PWM8_COUNT (0 VD_PWM8_CHANNELS(VD_PWM_COUNT_ONE))
#define VD_PWM16_FIRST VD_PWM8_COUNT
#define VD_PWM16_COUNT (0 VD_PWM16_CHANNELS(VD_PWM_COUNT_ONE))
#define VD_PWM_OUTPUTS (VD_PWM8_COUNT + VD_PWM16_COUNT)
#endif

// An output's timer and letter (A = 0), as timer << 2 | letter.
uint8_t vdPwmCode(uint8_t index);

// Whether the timer is stopped and kept by no other routine of the runtime.
uint8_t vdPwmTimerFree(uint8_t timer);

// The prescaler divisors by clock select code from 1, and their count.
const uint16_t* vdPwmDivisors(uint8_t timer, uint8_t* count);

// The timer stopped and set to a mode: counting to the top (16-bit PWM) or to 255 (8-bit
// PWM), once a period (fast) or up and down (correct).
void vdPwmSetUp(uint8_t timer, uint8_t wide, uint8_t correct, uint16_t top);

// The timer counting from 0 at a clock select code, in the mode it was set up for.
void vdPwmClock(uint8_t timer, uint8_t wide, uint8_t correct, uint8_t select);

// The top the timer counts to.
uint16_t vdPwmTop(uint8_t timer);

// The output high for `high` counts of each period of its timer (counted twice when it
// counts up and down), or disconnected from its pin and the pin low for 0; the pin an
// output either way.
void vdPwmOutput(uint8_t index, uint32_t high, uint8_t correct);

// The timer stopped and its outputs disconnected, as it was before PWM took it.
void vdPwmRelease(uint8_t timer);

#endif
