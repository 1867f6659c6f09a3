// The ATxmega's timers as PWM drives them: a timer counts to its period register (PER) in
// single-slope PWM (fast) or dual-slope PWM updated at the bottom (phase and frequency
// correct); a compare channel's output, enabled in control register B, is high from the
// bottom while the count is below its compare register. Timer n's outputs are pins 0 to 3
// (unit 0, CCA to CCD) or 4 and 5 (unit 1, CCA and CCB) of port C + n / 2. The clock's
// timer, the pin timing routines' and the software serial channels' are never PWM's.
#include "../src/pwm_timer.h"
#include "xmega.h"

#define VD_PWM_KEPT (_BV(VD_RTC_TIMER) | _BV(VD_IO_TIMER) | _BV(VD_SWUART_TIMER))

static const uint16_t divisors[] PROGMEM = {1, 2, 4, 8, 64, 256, 1024};

static TC0_t* TimerOf(uint8_t timer) { return &VD_XMEGA_TC(timer); }

// The outputs of the group's timers follow one another in timer order.
uint8_t vdPwmCode(uint8_t index) {
    for (uint8_t timer = 0; timer < 8; timer++) {
        if (!(VD_PWM_TIMERS >> timer & 1)) continue;
        const uint8_t outputs = timer & 1 ? 2 : 4;
        if (index < outputs) return (uint8_t)(timer << 2 | index);
        index = (uint8_t)(index - outputs);
    }
    return 0;
}

uint8_t vdPwmTimerFree(uint8_t timer) {
    return !(VD_PWM_KEPT >> timer & 1) && !(TimerOf(timer)->CTRLA & TC0_CLKSEL_gm);
}

const uint16_t* vdPwmDivisors(uint8_t timer, uint8_t* count) {
    (void)timer;
    *count = sizeof divisors / 2;
    return divisors;
}

void vdPwmSetUp(uint8_t timer, uint8_t wide, uint8_t correct, uint16_t top) {
    TC0_t* tc = TimerOf(timer);
    tc->CTRLA = 0;
    tc->CTRLB =
        (uint8_t)((tc->CTRLB & ~TC0_WGMODE_gm) | (correct ? TC_WGMODE_DS_B_gc : TC_WGMODE_SS_gc));
    VD_WR_WORD_ATOMIC(&tc->PER, wide ? top : 255);
}

// The restart clears the count and its direction.
void vdPwmClock(uint8_t timer, uint8_t wide, uint8_t correct, uint8_t select) {
    (void)wide;
    (void)correct;
    TC0_t* tc = TimerOf(timer);
    tc->CTRLFSET = TC_CMD_RESTART_gc;
    tc->CTRLA = select;
}

uint16_t vdPwmTop(uint8_t timer) { return VD_RD_WORD_ATOMIC(&TimerOf(timer)->PER); }

// A compare value past the top keeps the output high.
void vdPwmOutput(uint8_t index, uint32_t high, uint8_t correct) {
    (void)correct;
    const uint8_t code = vdPwmCode(index), timer = code >> 2, letter = code & 3;
    TC0_t* tc = TimerOf(timer);
    // The ports' registers lie 0x20 bytes apart.
    PORT_t* port = (PORT_t*)((uint16_t)&PORTC + (timer >> 1) * 0x20);
    const uint8_t mask = (uint8_t)(1 << ((timer & 1) * 4 + letter));
    const uint8_t enable = (uint8_t)(TC0_CCAEN_bm << letter);
    if (!high) {
        tc->CTRLB &= (uint8_t)~enable;
        port->OUTCLR = mask;
    } else {
        VD_WR_WORD_ATOMIC(&tc->CCA + letter, (uint16_t)(high > 0xffff ? 0xffff : high));
        tc->CTRLB |= enable;
    }
    port->DIRSET = mask;
}

void vdPwmRelease(uint8_t timer) {
    TC0_t* tc = TimerOf(timer);
    tc->CTRLA = 0;
    tc->CTRLB = 0;
}
