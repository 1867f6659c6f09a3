// The classic chips' timers as PWM drives them: the 8-bit timers 0 and 2 count to 255 in
// fast PWM (mode 3) or phase correct PWM (mode 1); the 16-bit timers count to ICR in fast
// PWM (mode 14) or phase and frequency correct PWM (mode 8). The outputs' pins are the
// build's link-time values vd_pinOC<timer><letter>.
#include "line.h"
#include "pwm_timer.h"

#define VD_CH_A 0
#define VD_CH_B 1
#define VD_CH_C 2

#define VD_CODE(timer, letter) (uint8_t)((timer) << 2 | VD_CH_##letter),
#define VD_PIN(timer, letter) "\n\t.byte vd_pinOC" #timer #letter

static const uint8_t codes[VD_PWM_OUTPUTS] PROGMEM = {
    VD_PWM8_CHANNELS(VD_CODE) VD_PWM16_CHANNELS(VD_CODE)};

extern const uint8_t vd_pwmPins[VD_PWM_OUTPUTS] PROGMEM;
__asm__(".section .progmem.data.vd_pwmPins,\"a\",@progbits\n"
        "vd_pwmPins:" VD_PWM8_CHANNELS(VD_PIN) VD_PWM16_CHANNELS(VD_PIN) "\n\t.text");

// The prescaler divisors by clock select code from 1: of the timers, and of the
// asynchronous timer 2.
static const uint16_t stdDivisors[] PROGMEM = {1, 8, 64, 256, 1024};
static const uint16_t asyncDivisors[] PROGMEM = {1, 8, 32, 64, 128, 256, 1024};

// A timer's registers lie from its control register A on: for an 8-bit timer control B
// at 1, the count at 2 and the compare registers at 3; for a 16-bit one control B at 1,
// the count at 4, ICR at 6 and the compare registers at 8.
static volatile uint8_t* TimerBase(uint8_t timer) {
    switch (timer) {
    case 0: return &TCCR0A;
    case 1: return &TCCR1A;
    case 2: return &TCCR2A;
#if defined(TCCR5A)
    case 3: return &TCCR3A;
    case 4: return &TCCR4A;
    case 5: return &TCCR5A;
#endif
    }
    return 0;
}

static uint8_t IsWideTimer(uint8_t timer) { return timer != 0 && timer != 2; }

uint8_t vdPwmCode(uint8_t index) { return pgm_read_byte(&codes[index]); }

// A running timer has another user, such as the pin timing routines.
uint8_t vdPwmTimerFree(uint8_t timer) { return !(TimerBase(timer)[1] & 7); }

const uint16_t* vdPwmDivisors(uint8_t timer, uint8_t* count) {
    if (timer == 2) {
        *count = sizeof asyncDivisors / 2;
        return asyncDivisors;
    }
    *count = sizeof stdDivisors / 2;
    return stdDivisors;
}

void vdPwmSetUp(uint8_t timer, uint8_t wide, uint8_t correct, uint16_t top) {
    volatile uint8_t* base = TimerBase(timer);
    base[1] = 0;
    if (wide) VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 6), top);
    const uint8_t mode = wide ? (correct ? 0 : _BV(WGM11))
                              : (correct ? _BV(WGM00) : _BV(WGM01) | _BV(WGM00));
    base[0] = (uint8_t)((base[0] & 0xfc) | mode);
}

void vdPwmClock(uint8_t timer, uint8_t wide, uint8_t correct, uint8_t select) {
    volatile uint8_t* base = TimerBase(timer);
    if (wide) {
        VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 4), 0);
        base[1] = (uint8_t)((correct ? _BV(WGM13) : _BV(WGM13) | _BV(WGM12)) | select);
    } else {
        base[2] = 0;
        base[1] = select;
    }
}

uint16_t vdPwmTop(uint8_t timer) {
    if (!IsWideTimer(timer)) return 255;
    return VD_RD_WORD_ATOMIC((volatile uint16_t*)(TimerBase(timer) + 6));
}

// The compare register counts from 0 in fast PWM: the output is high for it + 1 counts.
void vdPwmOutput(uint8_t index, uint32_t high, uint8_t correct) {
    const uint8_t code = vdPwmCode(index), timer = code >> 2, letter = code & 3;
    volatile uint8_t* base = TimerBase(timer);
    const uint8_t output = (uint8_t)_BV(7 - 2 * letter);
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pgm_read_byte(&vd_pwmPins[index]), &mask);
    if (!high) {
        base[0] &= (uint8_t)~output;
        if (in) *(in + VD_PORT_OUT) &= (uint8_t)~mask;
    } else {
        const uint16_t compare = (uint16_t)(correct ? high : high - 1);
        if (IsWideTimer(timer))
            VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 8 + 2 * letter), compare);
        else
            base[3 + letter] = (uint8_t)compare;
        base[0] |= output;
    }
    if (in) *(in + VD_PORT_DIR) |= mask;
}

void vdPwmRelease(uint8_t timer) {
    volatile uint8_t* base = TimerBase(timer);
    base[1] = 0;
    base[0] = 0;
}
