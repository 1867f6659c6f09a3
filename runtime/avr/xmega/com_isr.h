// The interrupts of the serial channel at VD_COM_POSITION, for the member the build writes
// for each channel (runtime/CMakeLists.txt): the receive and data-register-empty
// interrupts of the chip's USART at that position (C0, C1, D0, D1, E0, E1, F0, F1, those it
// has); nothing where the chip has no USART there.
#include "../src/serial.h"
#include "xmega.h"

#define VD_COM_ISRS(usart)                                    \
    ISR(usart##_RXC_vect) { vdComReceived(VD_COM_POSITION); } \
    ISR(usart##_DRE_vect) { vdComReady(VD_COM_POSITION); }

// Each USART's position: the count of those before it that the chip has (with their
// interrupts: the A3's device header names a USARTF1 that has none).
#if defined(USARTC1_RXC_vect)
#define VD_HAS_C1 1
#else
#define VD_HAS_C1 0
#endif
#if defined(USARTD0_RXC_vect)
#define VD_HAS_D0 1
#else
#define VD_HAS_D0 0
#endif
#if defined(USARTD1_RXC_vect)
#define VD_HAS_D1 1
#else
#define VD_HAS_D1 0
#endif
#if defined(USARTE0_RXC_vect)
#define VD_HAS_E0 1
#else
#define VD_HAS_E0 0
#endif
#if defined(USARTE1_RXC_vect)
#define VD_HAS_E1 1
#else
#define VD_HAS_E1 0
#endif
#if defined(USARTF0_RXC_vect)
#define VD_HAS_F0 1
#else
#define VD_HAS_F0 0
#endif
#if defined(USARTF1_RXC_vect)
#define VD_HAS_F1 1
#else
#define VD_HAS_F1 0
#endif
#define VD_AT_D0 (1 + VD_HAS_C1)
#define VD_AT_D1 (VD_AT_D0 + VD_HAS_D0)
#define VD_AT_E0 (VD_AT_D1 + VD_HAS_D1)
#define VD_AT_E1 (VD_AT_E0 + VD_HAS_E0)
#define VD_AT_F0 (VD_AT_E1 + VD_HAS_E1)
#define VD_AT_F1 (VD_AT_F0 + VD_HAS_F0)

#if VD_COM_POSITION == 0
VD_COM_ISRS(USARTC0)
#elif VD_HAS_C1 && VD_COM_POSITION == 1
VD_COM_ISRS(USARTC1)
#elif VD_HAS_D0 && VD_COM_POSITION == VD_AT_D0
VD_COM_ISRS(USARTD0)
#elif VD_HAS_D1 && VD_COM_POSITION == VD_AT_D1
VD_COM_ISRS(USARTD1)
#elif VD_HAS_E0 && VD_COM_POSITION == VD_AT_E0
VD_COM_ISRS(USARTE0)
#elif VD_HAS_E1 && VD_COM_POSITION == VD_AT_E1
VD_COM_ISRS(USARTE1)
#elif VD_HAS_F0 && VD_COM_POSITION == VD_AT_F0
VD_COM_ISRS(USARTF0)
#elif VD_HAS_F1 && VD_COM_POSITION == VD_AT_F1
VD_COM_ISRS(USARTF1)
#endif
