// PWM on the timers' output-compare pins. The channels are numbered from 1 over the pins
// of the 8-bit timers (OpenPWM8 ...) and, apart, of the 16-bit timers (OpenPWM ...), in
// timer order and A, B, C within a timer, as the compiler's device table numbers them;
// on an ATxmega, whose timers all count 16 bits, both forms number the same pins (timer
// C0's CCA to CCD on C.0 to C.3 first, then C1's CCA and CCB on C.4 and C.5, D0's ...: see
// pwm_timer.h) and the 8-bit form counts to 255.
//
// A 16-bit channel runs at the frequency asked: its timer counts to a top with the smallest
// prescaler of the build's table that reaches the frequency; fast PWM (mode 0) reaches up
// to vd_pwm16_maxFreqFast, phase and frequency correct PWM (mode 1) up to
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
// flag is clear and it is stopped and kept by no other routine of the runtime (on an ATxmega
// the clock's, the pin timing routines' and the software serial channels' timers never
// are); PWM sets the flag while a channel of the timer is open. A routine answers False
// for a channel the chip does not have, a mode other than 0 and 1, a frequency out of
// reach, a busy timer or a duty over 10000.
#include "pwm_timer.h"
#include <math.h>

static uint16_t duties[VD_PWM_OUTPUTS];
static uint32_t openChannels;
static uint8_t correctTimers;

// The index of a channel; -1 for one the chip does not have.
static int8_t IndexOf(uint8_t channel, uint8_t wide) {
    const uint8_t count = wide ? VD_PWM16_COUNT : VD_PWM8_COUNT;
    if (channel < 1 || channel > count) return -1;
    return (int8_t)(channel - 1 + (wide ? VD_PWM16_FIRST : VD_PWM8_FIRST));
}

static uint8_t TimerOf(uint8_t index) { return vdPwmCode(index) >> 2; }

static uint8_t IsOpen(uint8_t index) { return (openChannels >> index) & 1; }

static uint8_t TimerInUse(uint8_t timer) {
    for (uint8_t i = 0; i < VD_PWM_OUTPUTS; i++)
        if (IsOpen(i) && TimerOf(i) == timer) return 1;
    return 0;
}

// A timer PWM may take: one it runs already, or one left to the program, not busy and free.
static uint8_t MayTake(uint8_t timer) {
    if (TimerInUse(timer)) return 1;
    return (VD_WORD_VAL(vd_timerAvail) >> timer & 1) && !vdTimerBusyFlags[timer] &&
           vdPwmTimerFree(timer);
}

// The channel's output from its duty (none when it closes): the high time of a period as
// a count (fast PWM counts top + 1 a period, phase correct twice top).
static void Apply(uint8_t index, uint8_t on) {
    const uint8_t timer = TimerOf(index);
    const uint8_t correct = (correctTimers >> timer) & 1;
    const uint16_t top = vdPwmTop(timer);
    const uint32_t high = on ? (uint32_t)duties[index] * (correct ? top : top + 1UL) : 0;
    vdPwmOutput(index, (high + 5000) / 10000, correct);
}

// The timer (re)started in a mode with the channel open; the open channels of the timer
// take their duties anew.
static void Start(uint8_t index, uint8_t wide, uint8_t correct, uint16_t top, uint8_t select) {
    const uint8_t timer = TimerOf(index);
    vdPwmSetUp(timer, wide, correct, top);
    if (correct)
        correctTimers |= (uint8_t)_BV(timer);
    else
        correctTimers &= (uint8_t)~_BV(timer);
    openChannels |= 1UL << index;
    vdTimerBusyFlags[timer] = VD_TRUE;
    for (uint8_t i = 0; i < VD_PWM_OUTPUTS; i++)
        if (IsOpen(i) && TimerOf(i) == timer) Apply(i, 1);
    vdPwmClock(timer, wide, correct, select);
}

// The clock select code of a divisor in the timer's prescaler list.
static uint8_t SelectOf(uint8_t timer, uint16_t divisor) {
    uint8_t count;
    const uint16_t* list = vdPwmDivisors(timer, &count);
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
    Start((uint8_t)index, 1, mode, top, SelectOf(TimerOf((uint8_t)index), divisor));
    return VD_TRUE;
}

uint8_t vdOpenPWM8(uint8_t channel, float frequency, uint8_t mode) {
    const int8_t index = IndexOf(channel, 0);
    if (index < 0 || mode > 1 || !(frequency > 0) || !MayTake(TimerOf((uint8_t)index)))
        return VD_FALSE;
    uint8_t count;
    const uint16_t* list = vdPwmDivisors(TimerOf((uint8_t)index), &count);
    const float ratio =
        (mode ? VD_FLOAT_VAL(vd_pwm8_baseFreqPFC) : VD_FLOAT_VAL(vd_pwm8_baseFreqFast)) /
        frequency;
    uint8_t best = 1;
    for (uint8_t code = 2; code <= count; code++)
        if (fabsf(pgm_read_word(&list[code - 1]) - ratio) <
            fabsf(pgm_read_word(&list[best - 1]) - ratio))
            best = code;
    Start((uint8_t)index, 0, mode, 255, best);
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
    openChannels &= ~(1UL << index);
    const uint8_t timer = TimerOf((uint8_t)index);
    if (!TimerInUse(timer)) {
        vdPwmRelease(timer);
        vdTimerBusyFlags[timer] = VD_FALSE;
    }
    return VD_TRUE;
}

uint8_t vdClosePWM(uint8_t channel) { return Close(IndexOf(channel, 1)); }

uint8_t vdClosePWM8(uint8_t channel) { return Close(IndexOf(channel, 0)); }
