// The USARTs of an ATxmega in the order the compiler's channel lists take them (xmega.h).
#include "xmega.h"
#include <string.h>

// The chip's USARTs in the order the channel lists take them.
static const vdUsartPins_t usarts[] PROGMEM = {
    {&USARTC0, &PORTC, PIN3_bm},
#if VD_HAS_C1
    {&USARTC1, &PORTC, PIN7_bm},
#endif
#if VD_HAS_D0
    {&USARTD0, &PORTD, PIN3_bm},
#endif
#if VD_HAS_D1
    {&USARTD1, &PORTD, PIN7_bm},
#endif
#if VD_HAS_E0
    {&USARTE0, &PORTE, PIN3_bm},
#endif
#if VD_HAS_E1
    {&USARTE1, &PORTE, PIN7_bm},
#endif
#if VD_HAS_F0
    {&USARTF0, &PORTF, PIN3_bm},
#endif
#if VD_HAS_F1
    {&USARTF1, &PORTF, PIN7_bm},
#endif
};

vdUsartPins_t vdUsartAt(uint8_t position) {
    vdUsartPins_t u = {0, 0, 0};
    if (position < VD_USART_COUNT) memcpy_P(&u, &usarts[position], sizeof u);
    return u;
}
