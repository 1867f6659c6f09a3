// PWM on the timers' output-compare pins. The channels are numbered from 1 over the pins
// of the 8-bit timers (OpenPWM8 ...) and, apart, of the 16-bit timers (OpenPWM ...), in
// timer order and A, B, C within a timer, as the compiler's device table numbers them;
// the pins are the build's link-time values vd_pinOC<timer><letter>.
//
// A 16-bit channel runs at the frequency asked: its timer counts to a top (ICR) with the
// smallest prescaler of the build's table that reaches the frequency; fast PWM (mode 0)
// reaches up to vd_pwm16_maxFreqFast, phase and frequency correct PWM (mode 1) up to
// vd_pwm16_maxFreqPFC. An 8-bit channel's timer counts to 255 (fast) or up and down
// (phase correct): its frequency is the build's base frequency of the mode divided by the
// prescaler nearest the quotient of the base and the frequency asked. The channels of a
// timer share its frequency and mode: opening one sets them anew. The duty is in
// hundredths of a percent (0 to 10000; 0 leaves the pin low); a channel keeps the duty it
// was last given (0 at first), also while it is closed, so that a duty given before the
// channel opens is its first. Opening makes the pin an output; closing leaves it an
// output, low, and stops the timer when no channel of it is left open.
//
// A timer is taken only when the build leaves it to the program (vd_timerAvail), its busy
// flag is clear and it is stopped; PWM sets the flag while a channel of the timer is open. A routine
// answers False for a channel the chip does not have, a mode other than 0 and 1, a
// frequency out of reach, a busy timer or a duty over 10000.
#include "line.h"

#define VD_CH_A 0
#define VD_CH_B 1
#define VD_CH_C 2

#define VD_PWM8_CHANNELS(X) X(0, A) X(0, B) X(2, A) X(2, B)
#if defined(OCR5C)
#define VD_PWM16_CHANNELS(X) \
    X(1, A) X(1, B) X(1, C) X(3, A) X(3, B) X(3, C) X(4, A) X(4, B) X(4, C) X(5, A) X(5, B) X(5, C)
#else
#define VD_PWM16_CHANNELS(X) X(1, A) X(1, B)
#endif

// Each channel's timer and letter, as timer << 2 | letter; and its pin.
#define VD_CODE(timer, letter) (uint8_t)((timer) << 2 | VD_CH_##letter),
#define VD_PIN(timer, letter) "\n\t.byte vd_pinOC" #timer #letter
#define VD_COUNT(timer, letter) +1

#define VD_PWM8_COUNT (0 VD_PWM8_CHANNELS(VD_COUNT))
#define VD_PWM_COUNT (VD_PWM8_COUNT VD_PWM16_CHANNELS(VD_COUNT))

static const uint8_t codes[VD_PWM_COUNT] PROGMEM = {
    VD_PWM8_CHANNELS(VD_CODE) VD_PWM16_CHANNELS(VD_CODE)};

extern const uint8_t vd_pwmPins[VD_PWM_COUNT] PROGMEM;
__asm__(".section .progmem.data.vd_pwmPins,\"a\",@progbits\n"
        "vd_pwmPins:" VD_PWM8_CHANNELS(VD_PIN) VD_PWM16_CHANNELS(VD_PIN) "\n\t.text");

// The prescaler divisors by clock select code from 1: of the timers, and of the
// asynchronous timer 2.
static const uint16_t stdDivisors[] PROGMEM = {1, 8, 64, 256, 1024};
static const uint16_t asyncDivisors[] PROGMEM = {1, 8, 32, 64, 128, 256, 1024};

static uint16_t duties[VD_PWM_COUNT];
static uint16_t openChannels;
static uint8_t correctTimers;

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

// The index of a channel, 8-bit ones first; -1 for one the chip does not have.
static int8_t IndexOf(uint8_t channel, uint8_t wide) {
    const uint8_t count = wide ? VD_PWM_COUNT - VD_PWM8_COUNT : VD_PWM8_COUNT;
    if (channel < 1 || channel > count) return -1;
    return (int8_t)(channel - 1 + (wide ? VD_PWM8_COUNT : 0));
}

static uint8_t TimerOf(uint8_t index) { return pgm_read_byte(&codes[index]) >> 2; }

static uint8_t IsWide(uint8_t index) { return index >= VD_PWM8_COUNT; }

static uint8_t IsOpen(uint8_t index) { return (openChannels >> index) & 1; }

static uint8_t TimerInUse(uint8_t timer) {
    for (uint8_t i = 0; i < VD_PWM_COUNT; i++)
        if (IsOpen(i) && TimerOf(i) == timer) return 1;
    return 0;
}

// A timer PWM may take: one it runs already, or one left to the program, not busy and
// stopped (a running timer has another user, such as the pin timing routines).
static uint8_t MayTake(uint8_t timer) {
    if (TimerInUse(timer)) return 1;
    return (VD_WORD_VAL(vd_timerAvail) >> timer & 1) && !vdTimerBusyFlags[timer] &&
           !(TimerBase(timer)[1] & 7);
}

static volatile uint8_t* PinPort(uint8_t index, uint8_t* mask) {
    volatile uint8_t* in = vdPinInput(pgm_read_byte(&vd_pwmPins[index]), mask);
    return in ? in + VD_PORT_OUT : 0;
}

// The channel's compare register and output from its duty (from none when it closes): the
// high part of the period as a count (fast PWM counts top + 1 a period, phase correct
// twice top).
static void Apply(uint8_t index, uint8_t on) {
    const uint8_t code = pgm_read_byte(&codes[index]), timer = code >> 2, letter = code & 3;
    volatile uint8_t* base = TimerBase(timer);
    const uint8_t output = (uint8_t)_BV(7 - 2 * letter);
    const uint8_t correct = (correctTimers >> timer) & 1;
    uint16_t top = 255;
    if (IsWide(index)) top = VD_RD_WORD_ATOMIC((volatile uint16_t*)(base + 6));
    uint32_t high = on ? (uint32_t)duties[index] * (correct ? top : top + 1UL) : 0;
    high = (high + 5000) / 10000;
    uint8_t mask;
    volatile uint8_t* port = PinPort(index, &mask);
    if (!high) {
        base[0] &= (uint8_t)~output;
        if (port) *port &= (uint8_t)~mask;
    } else {
        const uint16_t compare = (uint16_t)(correct ? high : high - 1);
        if (IsWide(index))
            VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 8 + 2 * letter), compare);
        else
            base[3 + letter] = (uint8_t)compare;
        base[0] |= output;
    }
    if (port) *(port - 1) |= mask;
}

// The timer (re)started in a mode with the channel open; the open channels of the timer
// take their duties anew.
static void Start(uint8_t index, uint8_t correct, uint8_t controlA, uint8_t controlB) {
    const uint8_t timer = TimerOf(index);
    volatile uint8_t* base = TimerBase(timer);
    base[1] = 0;
    base[0] = (uint8_t)((base[0] & 0xfc) | controlA);
    if (correct)
        correctTimers |= (uint8_t)_BV(timer);
    else
        correctTimers &= (uint8_t)~_BV(timer);
    openChannels |= (uint16_t)(1U << index);
    vdTimerBusyFlags[timer] = VD_TRUE;
    for (uint8_t i = 0; i < VD_PWM_COUNT; i++)
        if (IsOpen(i) && TimerOf(i) == timer) Apply(i, 1);
    if (IsWide(index))
        VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 4), 0);
    else
        base[2] = 0;
    base[1] = controlB;
}

// The clock select code of a divisor in a prescaler list.
static uint8_t SelectOf(const uint16_t* list, uint8_t count, uint16_t divisor) {
    for (uint8_t code = 1; code <= count; code++)
        if (pgm_read_word(&list[code - 1]) == divisor) return code;
    return 0;
}

// A 16-bit timer's prescaler divisor and top for a frequency: the first row of the build's
// table whose range takes it (a phase correct period counts twice the top).
static uint8_t Fit16(float frequency, uint8_t correct, uint16_t* divisor, uint16_t* top) {
    const float highest = correct ? VD_FLOAT_VAL(vd_pwm16_maxFreqPFC)
                                  : VD_FLOAT_VAL(vd_pwm16_maxFreqFast);
    if (!(frequency > 0) || frequency > highest) return 0;
    for (uint8_t r = 0; r < VD_BYTE_VAL(vd_pwm16_timerTableCnt); r++) {
        const uint16_t d = vd_pwm16_timerTable[r].divisor;
        const float counts = VD_FLOAT_VAL(vd_cpuFreqFloat) / d / frequency;
        const float t = correct ? counts / 2 : counts - 1;
        if (t > 65535.0f) continue;
        *divisor = d;
        *top = (uint16_t)(t + 0.5f);
        return 1;
    }
    return 0;
}

uint8_t vdOpenPWM(uint8_t channel, float frequency, uint8_t mode) {
    const int8_t index = IndexOf(channel, 1);
    uint16_t divisor, top;
    if (index < 0 || mode > 1 || !MayTake(TimerOf((uint8_t)index)) ||
        !Fit16(frequency, mode, &divisor, &top))
        return VD_FALSE;
    volatile uint8_t* base = TimerBase(TimerOf((uint8_t)index));
    base[1] = 0;
    VD_WR_WORD_ATOMIC((volatile uint16_t*)(base + 6), top);
    // Fast PWM counts to ICR (mode 14), phase and frequency correct PWM up and down to it
    // (mode 8).
    Start((uint8_t)index, mode, mode ? 0 : _BV(WGM11),
          (uint8_t)((mode ? _BV(WGM13) : _BV(WGM13) | _BV(WGM12)) |
                    SelectOf(stdDivisors, sizeof stdDivisors / 2, divisor)));
    return VD_TRUE;
}

uint8_t vdOpenPWM8(uint8_t channel, float frequency, uint8_t mode) {
    const int8_t index = IndexOf(channel, 0);
    if (index < 0 || mode > 1 || !(frequency > 0) || !MayTake(TimerOf((uint8_t)index)))
        return VD_FALSE;
    const uint8_t async = TimerOf((uint8_t)index) == 2;
    const uint16_t* list = async ? asyncDivisors : stdDivisors;
    const uint8_t count = async ? sizeof asyncDivisors / 2 : sizeof stdDivisors / 2;
    const float ratio =
        (mode ? VD_FLOAT_VAL(vd_pwm8_baseFreqPFC) : VD_FLOAT_VAL(vd_pwm8_baseFreqFast)) /
        frequency;
    uint8_t best = 1;
    for (uint8_t code = 2; code <= count; code++)
        if (fabsf(pgm_read_word(&list[code - 1]) - ratio) <
            fabsf(pgm_read_word(&list[best - 1]) - ratio))
            best = code;
    // Fast PWM (mode 3) or phase correct PWM (mode 1), both to 255.
    Start((uint8_t)index, mode, mode ? _BV(WGM00) : _BV(WGM01) | _BV(WGM00), best);
    return VD_TRUE;
}

static uint8_t SetDuty(int8_t index, uint16_t duty) {
    if (index < 0 || duty > 10000) return VD_FALSE;
    duties[index] = duty;
    if (IsOpen((uint8_t)index)) Apply((uint8_t)index, 1);
    return VD_TRUE;
}

uint8_t vdStartPWM(uint8_t channel, uint16_t duty) { return SetDuty(IndexOf(channel, 1), duty); }

uint8_t vdStartPWM8(uint8_t channel, uint16_t duty) { return SetDuty(IndexOf(channel, 0), duty); }

static uint8_t Close(int8_t index) {
    if (index < 0) return VD_FALSE;
    if (!IsOpen((uint8_t)index)) return VD_TRUE;
    Apply((uint8_t)index, 0);
    openChannels &= (uint16_t)~(1U << index);
    const uint8_t timer = TimerOf((uint8_t)index);
    if (!TimerInUse(timer)) {
        volatile uint8_t* base = TimerBase(timer);
        base[1] = 0;
        base[0] = 0;
        vdTimerBusyFlags[timer] = VD_FALSE;
    }
    return VD_TRUE;
}

uint8_t vdClosePWM(uint8_t channel) { return Close(IndexOf(channel, 1)); }

uint8_t vdClosePWM8(uint8_t channel) { return Close(IndexOf(channel, 0)); }
