// What the ATxmega runtime shares: the timer of the real-time clock and the
// interrupt level every runtime interrupt takes.
#ifndef VD_XMEGA_H
#define VD_XMEGA_H

#include "vandrel.h"
#include <avr/xmega.h>

// Timer n of the compiler's device tables is the unit n % 2 of port C + n / 2 (TC0_t and
// TC1_t share their registers up to CCB); the clock runs on timer 1, TCC1.
#define VD_XMEGA_TC(n) (*(TC0_t*)(0x0800 + ((n) >> 1) * 0x100 + ((n) & 1) * 0x40))
#if VD_RTC_TIMER == 1
#define VD_RTC_TC TCC1
#else
#error "no clock timer for this device"
#endif
// The timer of the pin timing routines and the one of the software serial channels, as the
// device table gives them for the chip's group.
#if !defined(VD_IO_TIMER) || !defined(VD_SWUART_TIMER)
#error "no pin timing or software serial timer for this device"
#endif
#define VD_IO_TC VD_XMEGA_TC(VD_IO_TIMER)
#define VD_SWUART_TC VD_XMEGA_TC(VD_SWUART_TIMER)

// The runtime's interrupts all take the low level: none of them interrupts another, so the
// task switch in the clock's interrupt never leaves a half-served interrupt behind.
#define VD_INT_LEVEL 1

// A USART's pins: on port x, USARTx0 receives on pin 2 and sends on pin 3, USARTx1 on pins
// 6 and 7.
typedef struct {
    USART_t* usart;
    PORT_t* port;
    uint8_t txMask;
} vdUsartPins_t;

// The USARTs the chip has besides USARTC0 (those with interrupts: the A3's device header
// names a USARTF1 that has none), and their count.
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
#define VD_USART_COUNT \
    (1 + VD_HAS_C1 + VD_HAS_D0 + VD_HAS_D1 + VD_HAS_E0 + VD_HAS_E1 + VD_HAS_F0 + VD_HAS_F1)

// The position of a serial channel in the compiler's channel lists (1, 2, 7, 8 ... 12 are
// positions 0 to 7), which is its USART's among the chip's USARTs in the order C0, C1, D0,
// D1, E0, E1, F0, F1 (those it has: Com2 is USARTC1 on the A groups, USARTD0 on the D
// groups); 0xff for another channel.
static inline uint8_t vdUsartPosition(uint8_t channel) {
    return channel == 1 || channel == 2    ? (uint8_t)(channel - 1)
           : channel >= 7 && channel <= 12 ? (uint8_t)(channel - 5)
                                           : 0xff;
}

// The USART at a position, with its port and send pin; a null USART past the chip's last.
vdUsartPins_t vdUsartAt(uint8_t position);

// The USART of a serial channel; the console's (channel 1, USARTC0 on every chip) known
// where the channel is.
static inline vdUsartPins_t vdUsartOf(uint8_t channel) {
    if (channel == 1) {
        // Set field by field: a constant of the whole structure would lie in RAM.
        vdUsartPins_t console;
        console.usart = &USARTC0;
        console.port = &PORTC;
        console.txMask = PIN3_bm;
        return console;
    }
    return vdUsartAt(vdUsartPosition(channel));
}

// A USART set up for the frame (its frame control register's value) in both directions at
// the double-speed baud control word (the scale in its high nibble, as the compiler
// computes it), its send pin driven high.
static inline void vdUsartSetUp(vdUsartPins_t u, uint16_t divisor, uint8_t frame) {
    u.port->OUTSET = u.txMask;
    u.port->DIRSET = u.txMask;
    u.port->DIRCLR = (uint8_t)(u.txMask >> 1);
    u.usart->BAUDCTRLA = (uint8_t)divisor;
    u.usart->BAUDCTRLB = (uint8_t)(divisor >> 8);
    u.usart->CTRLC = frame;
    u.usart->CTRLB = USART_TXEN_bm | USART_RXEN_bm | USART_CLK2X_bm;
}

#endif
