// The hardware digital-to-analog converters of an ATxmega, by channel as the compiler's
// chip tables number them: on the 64- and 100-pin groups (A1, A3, A3B) channels 0 and 1
// are the two outputs of DACA and 2 and 3 those of DACB; on the 44-pin A4, 0 and 1 are
// DACB's. The A3 and A3B chips have no DACA (their device headers define DACB alone), so
// there channels 0 and 1 answer False. OpenDAC switches a channel on with its first
// value, DAC gives it another, CloseDAC switches it off (the converter too when its other
// output is off). Values are 12 bits (0 to 4095, larger ones 4095) of the analog supply
// (AVCC), as the analog inputs read against the supply. Each routine answers whether the
// channel exists (and, for DAC, is open).
#include "xmega.h"

#if defined(DACA) || defined(DACB)

// The converter of a channel and the mask of its output's enable bit; null for none. Port F
// tells the 64- and 100-pin chips from the 44-pin ones.
static DAC_t* ConverterOf(uint8_t channel, uint8_t* enable) {
    *enable = channel & 1 ? DAC_CH1EN_bm : DAC_CH0EN_bm;
#if defined(PORTF)
#if defined(DACA)
    if (channel < 2) return &DACA;
#endif
    if (channel >= 2 && channel < 4) return &DACB;
#else
    if (channel < 2) return &DACB;
#endif
    return 0;
}

// The converter runs the outputs of the mask: channel 1 works in the dual mode alone.
static void Run(DAC_t* dac, uint8_t on) {
    dac->CTRLA = 0;
    dac->CTRLB = on & DAC_CH1EN_bm ? DAC_CHSEL_DUAL_gc : DAC_CHSEL_SINGLE_gc;
    dac->CTRLC = DAC_REFSEL_AVCC_gc;
    dac->CTRLA = on ? (uint8_t)(on | DAC_ENABLE_bm) : 0;
}

static void Put(DAC_t* dac, uint8_t channel, uint16_t value) {
    if (value > 4095) value = 4095;
    if (channel & 1)
        dac->CH1DATA = value;
    else
        dac->CH0DATA = value;
}

uint8_t vdOpenDAC(uint8_t channel, uint16_t value) {
    uint8_t enable;
    DAC_t* dac = ConverterOf(channel, &enable);
    if (!dac) return VD_FALSE;
    Put(dac, channel, value);
    Run(dac, (uint8_t)((dac->CTRLA & (DAC_CH0EN_bm | DAC_CH1EN_bm)) | enable));
    return VD_TRUE;
}

uint8_t vdSetDAC(uint8_t channel, uint16_t value) {
    uint8_t enable;
    DAC_t* dac = ConverterOf(channel, &enable);
    if (!dac || !(dac->CTRLA & enable)) return VD_FALSE;
    Put(dac, channel, value);
    return VD_TRUE;
}

uint8_t vdCloseDAC(uint8_t channel) {
    uint8_t enable;
    DAC_t* dac = ConverterOf(channel, &enable);
    if (!dac) return VD_FALSE;
    Run(dac, (uint8_t)(dac->CTRLA & (DAC_CH0EN_bm | DAC_CH1EN_bm) & ~enable));
    return VD_TRUE;
}

#endif
