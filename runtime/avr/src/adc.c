// The analog-to-digital converter: GetADC names an analog input by its pin, reads it
// against the supply voltage (AVCC) and answers the 10-bit result. The converter runs at
// the clock the program's link-time value vd_adcClkSel selects.
#include "vandrel.h"
#include "chip.h"

#if defined(VD_ADC_CONTROL)

// The channel of a pin: its bit within the first analog port, or within the second one of
// the chips that have sixteen inputs; 0xff for a pin that is no analog input.
static uint8_t ChannelOf(uint8_t pin) {
    const uint8_t code = vdGetPortBit(pin);
    if (!code) return 0xff;
    const uint8_t port = (code >> 3) & 0x0f, bit = code & 7;
#if defined(PORTF)
    if (port == VD_PORTNUM_F) return bit;
#if defined(MUX5)
    if (port == VD_PORTNUM_K) return (uint8_t)(8 + bit);
#endif
#elif defined(PORTA)
    if (port == VD_PORTNUM_A) return bit;
#else
    if (port == VD_PORTNUM_C) return bit;
#endif
    return 0xff;
}

uint8_t vdAdcSelect(uint8_t pin) {
    const uint8_t channel = ChannelOf(pin);
    if (channel == 0xff) return 0;
#if defined(ADMUXB)
    ADMUXB = 0;
    VD_ADC_CHANNEL = channel;
#else
    VD_ADC_CHANNEL = (uint8_t)(VD_ADC_SUPPLY_REF | (channel & 7));
#endif
#if defined(MUX5) && !defined(ADMUXB)
    if (channel & 8)
        ADCSRB |= _BV(MUX5);
    else
        ADCSRB &= (uint8_t)~_BV(MUX5);
#endif
    return 1;
}

// Without waiting, the conversion is started and the result of the previous one answered.
uint16_t vdGetADC(uint8_t pin, uint8_t wait) {
    if (!vdAdcSelect(pin)) return 0;
    const uint16_t previous = ADC;
    VD_ADC_CONTROL = (uint8_t)(_BV(ADEN) | _BV(ADSC) | (VD_BYTE_VAL(vd_adcClkSel) & 7));
    if (!wait) return previous;
    while (VD_ADC_CONTROL & _BV(ADSC))
        ;
    return ADC;
}

#endif
