// The transfers between the converter and serial channel 1, in the background. The
// converter runs free and its interrupt paces both: ADCtoCom1 sends the 8 high bits of a
// conversion of its pin's channel as often as its rate asks (at most one per conversion;
// one that finds the port's queue full, or the port busy, is left out: the newest samples
// count), and Com1ToDAC takes each byte channel 1 has received, in turn, as the value its
// pin DAC steps with, one step per conversion. A pin of 0, a pin that is no analog input
// (ADCtoCom1) or a rate of 0 stops a transfer. Channel 1 is reached through its queues
// when the program opened it, else through the port itself. While a transfer runs, the
// converter is its own: GetADC stops the free run until a transfer starts anew.
//
// On an ATxmega the converter is ADCA, its channel 0 running free and its interrupt at the
// runtime's level, and channel 1 is USARTC0; a pin of port B on a chip with ADCB (an input
// of that converter) is no input of the transfers.
#include "pindac.h"
#include "serial.h"
#if defined(__AVR_XMEGA__)
#include "../xmega/xmega.h"
#endif

// Channel 1's queues, when the program opened it.
extern vdComHW_t vd_comHW[] __attribute__((weak));
void vdComSend(uint8_t channel) __attribute__((weak));

#if defined(__AVR_XMEGA__)
#define VD_TRANSFER_vect ADCA_CH0_vect
#define VD_COM1_UDR USARTC0.DATA
#define VD_COM1_STATUS USARTC0.STATUS
#define VD_COM1_READY USART_DREIF_bp
#define VD_COM1_RECEIVED USART_RXCIF_bp
#else
// The converter set to a pin's channel; false for a pin that is no analog input.
uint8_t vdAdcSelect(uint8_t pin);

#define VD_TRANSFER_vect ADC_vect
#if defined(UDR0)
#define VD_COM1_UDR UDR0
#define VD_COM1_STATUS UCSR0A
#define VD_COM1_READY UDRE0
#define VD_COM1_RECEIVED RXC0
#endif
#endif

static volatile uint8_t toCom, toDac;
static uint16_t rate;
static uint32_t conversions, phase;
static volatile uint8_t* dacPort;
static uint8_t dacMask, dacValue, dacAccumulator;

// The conversions a second: the converter's clock divided by the clocks of one (13 on the
// classic chips; 7 for the 12 bits of an ATxmega's, whose prescaler divides by 4 << code).
static uint32_t ConversionRate(void) {
    const uint8_t code = VD_BYTE_VAL(vd_adcClkSel) & 7;
#if defined(__AVR_XMEGA__)
    return VD_DWORD_VAL(vd_cpuFreq) / ((4UL << code) * 7UL);
#else
    return VD_DWORD_VAL(vd_cpuFreq) / ((code ? 1UL << code : 2UL) * 13UL);
#endif
}

// The converter set to the pin's input for ADCtoCom1.
static uint8_t Select(uint8_t pin) {
#if defined(__AVR_XMEGA__)
    return vdAdcInput(pin) == &ADCA;
#else
    return vdAdcSelect(pin);
#endif
}

static void Stop(void) {
#if defined(__AVR_XMEGA__)
    ADCA.CTRLB &= (uint8_t)~ADC_FREERUN_bm;
    ADCA.CH0.INTCTRL = 0;
#else
    ADCSRA = 0;
#endif
}

// The converter running free with its interrupt while a transfer runs.
static void Run(void) {
    if (!toCom && !toDac) return;
#if defined(__AVR_XMEGA__)
    vdAdcEnable(&ADCA);
    ADCA.CH0.INTFLAGS = ADC_CH_CHIF_bm;
    ADCA.CH0.INTCTRL = VD_INT_LEVEL;
    ADCA.CTRLB |= ADC_FREERUN_bm;
    ADCA.CH0.CTRL |= ADC_CH_START_bm;
#else
#if defined(MUX5)
    ADCSRB &= _BV(MUX5);
#else
    ADCSRB = 0;
#endif
    ADCSRA =
        (uint8_t)(_BV(ADEN) | _BV(ADSC) | _BV(ADATE) | _BV(ADIE) | (VD_BYTE_VAL(vd_adcClkSel) & 7));
#endif
}

// The 8 high bits of the last conversion.
static uint8_t Sample(void) {
#if defined(__AVR_XMEGA__)
    return (uint8_t)(ADCA.CH0.RES >> 4);
#else
    return (uint8_t)(ADC >> 2);
#endif
}

static void Send(uint8_t value) {
    vdQueue_t* tx = &vd_comHW ? vd_comHW[0].tx : 0;
    if (tx) {
        if (vdQueueAdd(tx, value) && vdComSend) vdComSend(1);
    } else if (VD_COM1_STATUS & _BV(VD_COM1_READY)) {
        VD_COM1_UDR = value;
    }
}

static int16_t Received(void) {
    vdQueue_t* rx = &vd_comHW ? vd_comHW[0].rx : 0;
    if (rx) return vdQueueRemove(rx);
    return VD_COM1_STATUS & _BV(VD_COM1_RECEIVED) ? VD_COM1_UDR : -1;
}

ISR(VD_TRANSFER_vect) {
    if (toCom) {
        phase += rate;
        if (phase >= conversions) {
            phase -= conversions;
            Send(Sample());
        }
    }
    if (toDac) {
        const int16_t value = Received();
        if (value >= 0) dacValue = (uint8_t)value;
        vdDacStep(dacPort, dacMask, dacValue, &dacAccumulator);
    }
}

void vdADCtoCom1(uint8_t pin, int16_t samplesPerSecond) {
    Stop();
    toCom = 0;
    if (samplesPerSecond > 0 && Select(pin)) {
        conversions = ConversionRate();
        rate = (uint16_t)samplesPerSecond;
        phase = 0;
        toCom = VD_TRUE;
    }
    Run();
}

void vdCom1ToDAC(uint8_t pin) {
    Stop();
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
