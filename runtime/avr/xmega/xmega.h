// What the ATxmega part of the runtime shares: the timer of the real-time clock and the
// interrupt level every runtime interrupt takes.
#ifndef VD_XMEGA_H
#define VD_XMEGA_H

#include "vandrel.h"
#include <avr/xmega.h>

// Timer n of the compiler's device tables is the unit n % 2 of port C + n / 2; the clock
// runs on timer 1, TCC1.
#if VD_RTC_TIMER == 1
#define VD_RTC_TC TCC1
#else
#error "no clock timer for this device"
#endif

// The runtime's interrupts all take the low level: none of them interrupts another, so the
// task switch in the clock's interrupt never leaves a half-served interrupt behind.
#define VD_INT_LEVEL 1

#endif
