// The analog-to-digital converters of an ATxmega: GetADC names an analog input by its pin.
// Pins of port A are the inputs of ADCA; pins of port B are those of ADCB where the chip
// has one, else ADCA's inputs 8 to 15. Channel 0 of the converter reads the input
// single-ended, unsigned, 12 bits against the chip's supply reference (VCC / 1.6), at
// the clock the program's link-time value vd_adcClkSel selects; the answer is scaled to
// 0 to 1023 as on the other chips. The converter's calibration comes from the production
// signature row when the converter is first switched on.
#include "xmega.h"
#include <stddef.h>

// The production signature row's byte at an offset, read through the NVM controller; no
// interrupt reads program memory while the command stands.
static uint8_t SignatureByte(uint8_t offset) {
    const uint8_t state = SREG;
    cli();
    NVM.CMD = NVM_CMD_READ_CALIB_ROW_gc;
    const uint8_t value = pgm_read_byte(offset);
    NVM.CMD = NVM_CMD_NO_OPERATION_gc;
    SREG = state;
    return value;
}

// A converter switched on and calibrated, once.
static void Enable(ADC_t* adc, uint8_t calibration) {
    if (adc->CTRLA & ADC_ENABLE_bm) return;
    adc->CALL = SignatureByte(calibration);
    adc->CALH = SignatureByte((uint8_t)(calibration + 1));
    adc->CTRLB = ADC_RESOLUTION_12BIT_gc;
    // VCC / 1.6, which the device headers name differently by group.
    adc->REFCTRL = ADC_REFSEL0_bm;
    adc->PRESCALER = VD_BYTE_VAL(vd_adcClkSel) & ADC_PRESCALER_gm;
    adc->CTRLA = ADC_ENABLE_bm;
}

// Without waiting, the conversion is started and the result of the previous one answered.
uint16_t vdGetADC(uint8_t pin, uint8_t wait) {
    const uint8_t code = vdGetPortBit(pin);
    const uint8_t port = (code >> 3) & 0x0f;
    uint8_t input = code & 7;
    ADC_t* adc = &ADCA;
    uint8_t calibration = offsetof(NVM_PROD_SIGNATURES_t, ADCACAL0);
    if (!code || port > VD_PORTNUM_B) return 0;
    if (port == VD_PORTNUM_B) {
#if defined(ADCB)
        adc = &ADCB;
        calibration = offsetof(NVM_PROD_SIGNATURES_t, ADCBCAL0);
#else
        input += 8;
#endif
    }
    Enable(adc, calibration);
    const uint16_t previous = adc->CH0.RES;
    adc->CH0.CTRL = ADC_CH_INPUTMODE_SINGLEENDED_gc;
    adc->CH0.MUXCTRL = (uint8_t)(input << 3);
    adc->CH0.INTFLAGS = ADC_CH_CHIF_bm;
    adc->CH0.CTRL |= ADC_CH_START_bm;
    if (!wait) return previous >> 2;
    while (!(adc->CH0.INTFLAGS & ADC_CH_CHIF_bm))
        ;
    return adc->CH0.RES >> 2;
}
