// The interrupts of serial channel VD_COM_CHANNEL, a member of its own by the name the
// program requests (vd_comN_ISR); runtime.mak builds it once for each channel. They are
// the receive and data-register-empty interrupts of the chip's USART at VD_COM_POSITION
// (C0, C1, D0, D1, E0, E1, F0, F1, those it has); nothing where the chip has no USART there.
#include "../src/serial.h"
#include "xmega.h"

#define VD_COM_NAME_(channel) vd_com##channel##_ISR
#define VD_COM_NAME(channel) VD_COM_NAME_(channel)
const uint8_t VD_COM_NAME(VD_COM_CHANNEL) PROGMEM = VD_COM_CHANNEL;

#define VD_USART_ISRS(usart) VD_COM_ISRS(usart##_RXC_vect, usart##_DRE_vect, VD_COM_POSITION)

#define VD_AT_D0 (1 + VD_HAS_C1)
#define VD_AT_D1 (VD_AT_D0 + VD_HAS_D0)
#define VD_AT_E0 (VD_AT_D1 + VD_HAS_D1)
#define VD_AT_E1 (VD_AT_E0 + VD_HAS_E0)
#define VD_AT_F0 (VD_AT_E1 + VD_HAS_E1)
#define VD_AT_F1 (VD_AT_F0 + VD_HAS_F0)

#if VD_COM_POSITION == 0
VD_USART_ISRS(USARTC0)
#elif VD_HAS_C1 && VD_COM_POSITION == 1
VD_USART_ISRS(USARTC1)
#elif VD_HAS_D0 && VD_COM_POSITION == VD_AT_D0
VD_USART_ISRS(USARTD0)
#elif VD_HAS_D1 && VD_COM_POSITION == VD_AT_D1
VD_USART_ISRS(USARTD1)
#elif VD_HAS_E0 && VD_COM_POSITION == VD_AT_E0
VD_USART_ISRS(USARTE0)
#elif VD_HAS_E1 && VD_COM_POSITION == VD_AT_E1
VD_USART_ISRS(USARTE1)
#elif VD_HAS_F0 && VD_COM_POSITION == VD_AT_F0
VD_USART_ISRS(USARTF0)
#elif VD_HAS_F1 && VD_COM_POSITION == VD_AT_F1
VD_USART_ISRS(USARTF1)
#endif
