// The transfers between the converter and serial channel 1, in the background. The
// converter runs free and its interrupt paces both: ADCtoCom1 sends the 8 high bits of a
// conversion of its pin's channel as often as its rate asks (at most one per conversion;
// one that finds the port's queue full, or the port busy, is left out: the newest samples
// count), and Com1ToDAC takes each byte channel 1 has received, in turn, as the value its
// pin DAC steps with, one step per conversion. A pin of 0, a pin that is no analog input
// (ADCtoCom1) or a rate of 0 stops a transfer. Channel 1 is reached through its queues
// when the program opened it, else through the port itself. While a transfer runs, the
// converter is its own: GetADC stops the free run until a transfer starts anew.
#include "pindac.h"
#include "serial.h"

// The converter set to a pin's channel; false for a pin that is no analog input.
uint8_t vdAdcSelect(uint8_t pin);

// Channel 1's queues, when the program opened it.
extern vdComHW_t vd_comHW[] __attribute__((weak));
void vdComSend(uint8_t channel) __attribute__((weak));

// A chip without the converter or a USART has no transfers: the compiler refuses them.
#if defined(VD_ADC_CONTROL) && VD_USARTS > 0

static volatile uint8_t toCom, toDac;
static uint16_t rate;
static uint32_t conversions, phase;
static volatile uint8_t* dacPort;
static uint8_t dacMask, dacValue, dacAccumulator;

// The conversions a second: the converter's clock divided by the 13 clocks of one.
static uint32_t ConversionRate(void) {
    const uint8_t code = VD_BYTE_VAL(vd_adcClkSel) & 7;
    return VD_DWORD_VAL(vd_cpuFreq) / ((code ? 1UL << code : 2UL) * 13UL);
}

static void Run(void) {
    if (toCom || toDac) {
#if defined(MUX5) && defined(ADCSRB)
        ADCSRB &= _BV(MUX5);
#elif defined(ADCSRB)
        ADCSRB = 0;
#endif
        VD_ADC_CONTROL = (uint8_t)(_BV(ADEN) | _BV(ADSC) | _BV(VD_ADC_FREE_RUN) | _BV(ADIE) |
                                   (VD_BYTE_VAL(vd_adcClkSel) & 7));
    } else {
        VD_ADC_CONTROL = 0;
    }
}

static void Send(uint8_t value) {
    vdQueue_t* tx = &vd_comHW ? vd_comHW[0].tx : 0;
    if (tx) {
        if (vdQueueAdd(tx, value) && vdComSend) vdComSend(1);
    } else if (VD_USART0_A & _BV(VD_U_UDRE)) {
        VD_USART0_DR = value;
    }
}

static int16_t Received(void) {
    vdQueue_t* rx = &vd_comHW ? vd_comHW[0].rx : 0;
    if (rx) return vdQueueRemove(rx);
    return VD_USART0_A & _BV(VD_U_RXC) ? VD_USART0_DR : -1;
}

ISR(ADC_vect) {
    if (toCom) {
        phase += rate;
        if (phase >= conversions) {
            phase -= conversions;
            Send((uint8_t)(ADC >> 2));
        }
    }
    if (toDac) {
        const int16_t value = Received();
        if (value >= 0) dacValue = (uint8_t)value;
        vdDacStep(dacPort, dacMask, dacValue, &dacAccumulator);
    }
}

void vdADCtoCom1(uint8_t pin, int16_t samplesPerSecond) {
    VD_ADC_CONTROL = 0;
    toCom = 0;
    if (samplesPerSecond > 0 && vdAdcSelect(pin)) {
        conversions = ConversionRate();
        rate = (uint16_t)samplesPerSecond;
        phase = 0;
        toCom = VD_TRUE;
    }
    Run();
}

void vdCom1ToDAC(uint8_t pin) {
    VD_ADC_CONTROL = 0;
    if (toDac) vdDacRelease(dacPort, dacMask);
    toDac = 0;
    if (pin) {
        dacPort = vdDacPort(pin, &dacMask);
        if (dacPort) vdDacDrive(dacPort, dacMask);
        dacValue = 0;
        dacAccumulator = 0;
        toDac = dacPort != 0;
    }
    Run();
}
#endif
