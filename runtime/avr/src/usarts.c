// The classic chip's USARTs as records of their registers (chip.h), for the routines that
// serve any of them: the serial channels over queues and the debug output.
#include <string.h>
#include "serial.h"

#if VD_USARTS > 0
// The optional registers of a port, null where it has none.
#if defined(VD_USART0_C)
#define VD_C0 &VD_USART0_C
#else
#define VD_C0 0
#endif
#if defined(VD_USART0_BRRH)
#define VD_BRRH0 &VD_USART0_BRRH
#else
#define VD_BRRH0 0
#endif
#if defined(VD_USART0_C_SELECT)
#define VD_SELECT0 VD_USART0_C_SELECT
#else
#define VD_SELECT0 0
#endif
#if defined(VD_USART1_C)
#define VD_C1 &VD_USART1_C
#else
#define VD_C1 0
#endif
#if defined(VD_USART1_BRRH)
#define VD_BRRH1 &VD_USART1_BRRH
#else
#define VD_BRRH1 0
#endif
#if defined(VD_USART1_C_SELECT)
#define VD_SELECT1 VD_USART1_C_SELECT
#else
#define VD_SELECT1 0
#endif
#define VD_C2 &VD_USART2_C
#define VD_BRRH2 &VD_USART2_BRRH
#define VD_SELECT2 0
#define VD_C3 &VD_USART3_C
#define VD_BRRH3 &VD_USART3_BRRH
#define VD_SELECT3 0

#define VD_USART_RECORD(i)                                                                          \
    {&VD_USART##i##_A, &VD_USART##i##_B, VD_C##i, &VD_USART##i##_BRRL, VD_BRRH##i,         \
     &VD_USART##i##_DR, VD_SELECT##i}

static const vdComPort_t ports[VD_USARTS] PROGMEM = {
    VD_USART_RECORD(0),
#if VD_USARTS > 1
    VD_USART_RECORD(1),
#endif
#if VD_USARTS > 2
    VD_USART_RECORD(2), VD_USART_RECORD(3),
#endif
};

void vdComPortOf(uint8_t index, vdComPort_t* port) { memcpy_P(port, &ports[index], sizeof *port); }

void vdComPortSetUp(const vdComPort_t* port, uint16_t divisor, uint8_t frame) {
    if (port->brrh) *port->brrh = (uint8_t)(divisor >> 8);
    *port->brrl = (uint8_t)divisor;
    *port->a = _BV(VD_U_U2X);
    if (port->c)
        *port->c = (uint8_t)(port->cSelect | frame);
}
#endif
