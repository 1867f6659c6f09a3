// The classic chips' timers as PWM drives them: an 8-bit timer counts to 255 in fast PWM or
// phase correct PWM, with its mode and output bits in control register A and its clock in
// B, or all in its one control register (the ATmega8 to 128 and 161 to 323, and the
// AT90CAN's timers without a control register B; the 161, 163 and 323 have no fast PWM and
// run phase correct); a 16-bit timer counts to ICR in fast PWM (mode 14) or phase and
// frequency correct PWM (mode 8). The high-speed timers (timer 1 of the ATtiny261 to 861,
// timer 4 of the ATmega16U4 and 32U4) are never free for PWM. The outputs' pins are the
// build's link-time values vd_pinOC<timer><letter>; the timers' prescalers and outputs come
// from the compiler's device tables (vdchip.h).
#include <string.h>
#include "line.h"
#include "pwm_timer.h"

#define VD_CH_A 0
#define VD_CH_B 1
#define VD_CH_C 2
#define VD_CH_D 3

#define VD_CODE(timer, letter) (uint8_t)((timer) << 2 | VD_CH_##letter),
#define VD_PIN(timer, letter) "\n\t.byte vd_pinOC" #timer #letter

static const uint8_t codes[VD_PWM_OUTPUTS + 1] PROGMEM = {
    VD_PWM8_CHANNELS(VD_CODE) VD_PWM16_CHANNELS(VD_CODE) 0};

extern const uint8_t vd_pwmPins[VD_PWM_OUTPUTS] PROGMEM;
__asm__(".section .progmem.data.vd_pwmPins,\"a\",@progbits\n"
        "vd_pwmPins:" VD_PWM8_CHANNELS(VD_PIN) VD_PWM16_CHANNELS(VD_PIN) "\n\t.text");

// A timer's registers (data addresses, 0 for none): control A (the one control register
// of a timer without B), control B, the compare registers by letter, and the count and ICR
// of a 16-bit timer; and its kind.
typedef struct {
    uint16_t a, b;
    uint16_t compare[3];
    uint16_t count, icr;
    uint8_t kind;
} vdPwmTimer_t;
#define VD_KIND_NONE 0
#define VD_KIND_TWO 1   // an 8-bit timer with control registers A and B
#define VD_KIND_ONE 2   // an 8-bit timer with one control register
#define VD_KIND_WIDE 3  // a 16-bit timer

#define VD_ADDRESS(reg) ((uint16_t)(uintptr_t) & (reg))
#define VD_WIDE(n)                                                                          \
    {VD_ADDRESS(TCCR##n##A), VD_ADDRESS(TCCR##n##B),                                       \
     {VD_ADDRESS(OCR##n##A), VD_OCRB_##n, VD_OCRC_##n}, VD_ADDRESS(TCNT##n),               \
     VD_ADDRESS(ICR##n), VD_KIND_WIDE}

#if defined(OCR1B)
#define VD_OCRB_1 VD_ADDRESS(OCR1B)
#else
#define VD_OCRB_1 0
#endif
#if defined(OCR1C) && !defined(TCCR1E)
#define VD_OCRC_1 VD_ADDRESS(OCR1C)
#else
#define VD_OCRC_1 0
#endif
#define VD_OCRB_2 VD_ADDRESS(OCR2B)
#define VD_OCRC_2 0
#define VD_OCRB_3 VD_ADDRESS(OCR3B)
#if defined(OCR3C)
#define VD_OCRC_3 VD_ADDRESS(OCR3C)
#else
#define VD_OCRC_3 0
#endif
#define VD_OCRB_4 VD_ADDRESS(OCR4B)
#define VD_OCRC_4 VD_ADDRESS(OCR4C)
#define VD_OCRB_5 VD_ADDRESS(OCR5B)
#define VD_OCRC_5 VD_ADDRESS(OCR5C)

static const vdPwmTimer_t timers[] PROGMEM = {
#if defined(TCCR0B) && defined(OCR0B) && defined(WGM00)
    {VD_ADDRESS(TCCR0A), VD_ADDRESS(TCCR0B), {VD_ADDRESS(OCR0A), VD_ADDRESS(OCR0B), 0}, 0, 0,
     VD_KIND_TWO},
#elif defined(TCCR0) && defined(OCR0)
    {VD_ADDRESS(TCCR0), 0, {VD_ADDRESS(OCR0), 0, 0}, 0, 0, VD_KIND_ONE},
#elif defined(TCCR0A) && !defined(TCCR0B) && defined(WGM00)
    {VD_ADDRESS(TCCR0A), 0, {VD_ADDRESS(OCR0A), 0, 0}, 0, 0, VD_KIND_ONE},
#else
    {0, 0, {0, 0, 0}, 0, 0, VD_KIND_NONE},
#endif
#if defined(ICR1) && !defined(TCCR1E)
    VD_WIDE(1),
#else
    {0, 0, {0, 0, 0}, 0, 0, VD_KIND_NONE},
#endif
#if defined(ICR2)
    VD_WIDE(2),
#elif defined(TCCR2B) && defined(OCR2B)
    {VD_ADDRESS(TCCR2A), VD_ADDRESS(TCCR2B), {VD_ADDRESS(OCR2A), VD_ADDRESS(OCR2B), 0}, 0, 0,
     VD_KIND_TWO},
#elif defined(TCCR2) && defined(OCR2)
    {VD_ADDRESS(TCCR2), 0, {VD_ADDRESS(OCR2), 0, 0}, 0, 0, VD_KIND_ONE},
#elif defined(TCCR2A) && !defined(TCCR2B)
    {VD_ADDRESS(TCCR2A), 0, {VD_ADDRESS(OCR2A), 0, 0}, 0, 0, VD_KIND_ONE},
#else
    {0, 0, {0, 0, 0}, 0, 0, VD_KIND_NONE},
#endif
#if defined(ICR3)
    VD_WIDE(3),
#endif
#if defined(ICR4)
    VD_WIDE(4),
#endif
#if defined(ICR5)
    VD_WIDE(5),
#endif
};
#define VD_TIMER_COUNT (sizeof timers / sizeof timers[0])

// The mode bits of an 8-bit timer: WGMn1 and WGMn0 in place in control register A, at 3
// and 6 in a lone control register (PWMn alone at 6 where there is no fast PWM).
#define VD_TWO_FAST 0x03
#define VD_TWO_CORRECT 0x01
#if defined(WGM00) || defined(WGM20)
#define VD_ONE_FAST 0x48
#else
#define VD_ONE_FAST 0x40
#endif
#define VD_ONE_CORRECT 0x40

static void TimerOf(uint8_t timer, vdPwmTimer_t* t) {
    if (timer < VD_TIMER_COUNT)
        memcpy_P(t, &timers[timer], sizeof *t);
    else
        t->kind = VD_KIND_NONE;
}

static volatile uint8_t* Register(uint16_t address) { return (volatile uint8_t*)address; }

// The register that holds a timer's clock select.
static volatile uint8_t* ClockRegister(const vdPwmTimer_t* t) {
    return Register(t->kind == VD_KIND_ONE ? t->a : t->b);
}

uint8_t vdPwmCode(uint8_t index) { return pgm_read_byte(&codes[index]); }

// A running timer has another user, such as the pin timing routines.
uint8_t vdPwmTimerFree(uint8_t timer) {
    vdPwmTimer_t t;
    TimerOf(timer, &t);
    return t.kind != VD_KIND_NONE && !(*ClockRegister(&t) & 7);
}

// The prescaler divisors of a timer, from clock select code 1, as the device table gives
// them.
#define VD_DIVISORS(n) static const uint16_t divisors##n[] PROGMEM = {VD_TIMER##n##_DIVISORS};
#define VD_DIVISORS_CASE(n)            \
    case n:                            \
        *count = sizeof divisors##n / 2; \
        return divisors##n;
#if defined(VD_TIMER0_DIVISORS)
VD_DIVISORS(0)
#endif
#if defined(VD_TIMER1_DIVISORS)
VD_DIVISORS(1)
#endif
#if defined(VD_TIMER2_DIVISORS)
VD_DIVISORS(2)
#endif
#if defined(VD_TIMER3_DIVISORS)
VD_DIVISORS(3)
#endif
#if defined(VD_TIMER4_DIVISORS)
VD_DIVISORS(4)
#endif
#if defined(VD_TIMER5_DIVISORS)
VD_DIVISORS(5)
#endif

const uint16_t* vdPwmDivisors(uint8_t timer, uint8_t* count) {
    switch (timer) {
#if defined(VD_TIMER0_DIVISORS)
        VD_DIVISORS_CASE(0)
#endif
#if defined(VD_TIMER1_DIVISORS)
        VD_DIVISORS_CASE(1)
#endif
#if defined(VD_TIMER2_DIVISORS)
        VD_DIVISORS_CASE(2)
#endif
#if defined(VD_TIMER3_DIVISORS)
        VD_DIVISORS_CASE(3)
#endif
#if defined(VD_TIMER4_DIVISORS)
        VD_DIVISORS_CASE(4)
#endif
#if defined(VD_TIMER5_DIVISORS)
        VD_DIVISORS_CASE(5)
#endif
    }
    *count = 0;
    return 0;
}

// The mode bits of a 16-bit timer's control register B: WGMn3 for phase and frequency
// correct PWM (mode 8), WGMn3 and WGMn2 for fast PWM (mode 14); both count to ICR.
static uint8_t WideModeB(uint8_t correct) { return correct ? _BV(4) : _BV(4) | _BV(3); }

void vdPwmSetUp(uint8_t timer, uint8_t wide, uint8_t correct, uint16_t top) {
    vdPwmTimer_t t;
    TimerOf(timer, &t);
    volatile uint8_t* a = Register(t.a);
    switch (t.kind) {
    case VD_KIND_WIDE:
        // The mode before the top, the clock stopped: ICR takes a write only in a mode that
        // counts to it, and in any other an edge on the capture pin overwrites it.
        *Register(t.b) = WideModeB(correct);
        *a = (uint8_t)((*a & 0xfc) | (correct ? 0 : _BV(1)));
        VD_WR_WORD_ATOMIC((volatile uint16_t*)t.icr, top);
        break;
    case VD_KIND_TWO:
        *Register(t.b) = 0;
        *a = (uint8_t)((*a & 0xfc) | (correct ? VD_TWO_CORRECT : VD_TWO_FAST));
        break;
    case VD_KIND_ONE:
        *a = (uint8_t)((*a & 0x30) | (correct ? VD_ONE_CORRECT : VD_ONE_FAST));
        break;
    }
    (void)wide;
}

void vdPwmClock(uint8_t timer, uint8_t wide, uint8_t correct, uint8_t select) {
    vdPwmTimer_t t;
    TimerOf(timer, &t);
    (void)wide;
    switch (t.kind) {
    case VD_KIND_WIDE:
        VD_WR_WORD_ATOMIC((volatile uint16_t*)t.count, 0);
        *Register(t.b) = (uint8_t)(WideModeB(correct) | select);
        break;
    case VD_KIND_TWO:
        *Register(t.b) = select;
        break;
    case VD_KIND_ONE:
        *Register(t.a) = (uint8_t)((*Register(t.a) & 0x78) | select);
        break;
    }
}

uint16_t vdPwmTop(uint8_t timer) {
    vdPwmTimer_t t;
    TimerOf(timer, &t);
    if (t.kind != VD_KIND_WIDE) return 255;
    return VD_RD_WORD_ATOMIC((volatile uint16_t*)t.icr);
}

// The compare register counts from 0 in fast PWM: the output is high for it + 1 counts.
void vdPwmOutput(uint8_t index, uint32_t high, uint8_t correct) {
    const uint8_t code = vdPwmCode(index), letter = code & 3;
    vdPwmTimer_t t;
    TimerOf(code >> 2, &t);
    volatile uint8_t* a = Register(t.a);
    // COMn1 of a lone control register; COMnx1 of control register A.
    const uint8_t output = (uint8_t)(t.kind == VD_KIND_ONE ? _BV(5) : _BV(7 - 2 * letter));
    uint8_t mask;
    volatile uint8_t* in = vdPinInput(pgm_read_byte(&vd_pwmPins[index]), &mask);
    if (!high) {
        *a &= (uint8_t)~output;
        if (in) *(in + VD_PORT_OUT) &= (uint8_t)~mask;
    } else {
        const uint16_t compare = (uint16_t)(correct ? high : high - 1);
        if (t.kind == VD_KIND_WIDE)
            VD_WR_WORD_ATOMIC((volatile uint16_t*)t.compare[letter], compare);
        else
            *Register(t.compare[letter]) = (uint8_t)compare;
        *a |= output;
    }
    if (in) *(in + VD_PORT_DIR) |= mask;
}

void vdPwmRelease(uint8_t timer) {
    vdPwmTimer_t t;
    TimerOf(timer, &t);
    if (t.kind == VD_KIND_NONE) return;
    *ClockRegister(&t) = 0;
    *Register(t.a) = 0;
}
