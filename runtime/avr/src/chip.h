// What the classic chips name differently, under one set of names: the reset flags, the
// 8-bit timers that keep the clock and serve the software serial channels and X-10, the
// USARTs, the external and pin-change interrupts and the sleep modes. Each group of chips
// names these its own way (the ATmega8 to 128 and the ATmega161 to 323 with one control
// register to a timer and shared interrupt registers, the ATtiny24 to 84 with their own
// vector names, the USB parts with USART1 alone); the runtime's members use these names.
// The device tables' timer numbers come from the build's vdchip.h (runtime.mak).
#ifndef VD_CHIP_H
#define VD_CHIP_H

#include <avr/io.h>

// ---- Reset flags ----
// (MCUCSR first: a chip that has it forbids the name MCUSR.)
#if defined(MCUCSR)
#define VD_RESET_FLAGS MCUCSR
#elif defined(MCUSR)
#define VD_RESET_FLAGS MCUSR
#endif

// ---- Timers 0, 1 and 2 as 8-bit timers that clear on a compare ----
// For timer n, where the chip has it as such a timer (VD_TIMERn_HAS_CTC 1):
// VD_TIMERn_START(select, top) counts from 0 to top at the clock select code, and its
// period interrupt is VD_TIMERn_VECT (enabled by VD_TIMERn_ENABLE in the mask register
// VD_TIMERn_MASK, flagged by VD_TIMERn_FLAG in VD_TIMERn_FLAGS); VD_TIMERn_COUNT is its
// count and VD_TIMERn_TOP the compare register that ends the period. A timer with a second
// compare unit has VD_TIMERn_HAS_B 1 and the same names with _B. VD_TIMERn_STOP() stops its
// clock. Timer 1 is the 8-bit timer of the ATtiny261/461/861 only, timer 4 that of the
// ATmega16U4 and 32U4 (their clock selects take four bits, and their period ends at the
// compare C, with the compare A at the same value interrupting).
#if defined(TCCR0B) && defined(WGM01)
#define VD_TIMER0_START(select, top) (TCCR0A = _BV(WGM01), OCR0A = (top), TCCR0B = (select))
#define VD_TIMER0_STOP() (TCCR0B = 0)
#elif defined(TCCR0B) && defined(CTC0)
#define VD_TIMER0_START(select, top) (TCCR0A = _BV(CTC0), OCR0A = (top), TCCR0B = (select))
#define VD_TIMER0_STOP() (TCCR0B = 0)
#elif defined(TCCR0A) && defined(CTC0)
#define VD_TIMER0_START(select, top) (OCR0A = (top), TCCR0A = _BV(CTC0) | (select))
#define VD_TIMER0_STOP() (TCCR0A = 0)
#elif defined(TCCR0A) && defined(WGM01)
#define VD_TIMER0_START(select, top) (OCR0A = (top), TCCR0A = _BV(WGM01) | (select))
#define VD_TIMER0_STOP() (TCCR0A = 0)
#elif defined(TCCR0) && defined(OCR0) && defined(WGM01)
#define VD_TIMER0_START(select, top) (OCR0 = (top), TCCR0 = _BV(WGM01) | (select))
#define VD_TIMER0_STOP() (TCCR0 = 0)
#elif defined(TCCR0) && defined(OCR0) && defined(CTC0)
#define VD_TIMER0_START(select, top) (OCR0 = (top), TCCR0 = _BV(CTC0) | (select))
#define VD_TIMER0_STOP() (TCCR0 = 0)
#endif
#if defined(VD_TIMER0_START)
#define VD_TIMER0_HAS_CTC 1
#define VD_TIMER0_COUNT TCNT0
#if defined(OCR0A)
#define VD_TIMER0_TOP OCR0A
#define VD_TIMER0_ENABLE OCIE0A
#define VD_TIMER0_FLAG OCF0A
#else
#define VD_TIMER0_TOP OCR0
#define VD_TIMER0_ENABLE OCIE0
#define VD_TIMER0_FLAG OCF0
#endif
#if defined(TIMSK0)
#define VD_TIMER0_MASK TIMSK0
#define VD_TIMER0_FLAGS TIFR0
#else
#define VD_TIMER0_MASK TIMSK
#define VD_TIMER0_FLAGS TIFR
#endif
#if defined(TIMER0_COMPA_vect)
#define VD_TIMER0_VECT TIMER0_COMPA_vect
#elif defined(TIM0_COMPA_vect)
#define VD_TIMER0_VECT TIM0_COMPA_vect
#else
#define VD_TIMER0_VECT TIMER0_COMP_vect
#endif
#if defined(OCR0B)
#define VD_TIMER0_HAS_B 1
#define VD_TIMER0_TOP_B OCR0B
#define VD_TIMER0_ENABLE_B OCIE0B
#define VD_TIMER0_FLAG_B OCF0B
#if defined(TIMER0_COMPB_vect)
#define VD_TIMER0_VECT_B TIMER0_COMPB_vect
#else
#define VD_TIMER0_VECT_B TIM0_COMPB_vect
#endif
#endif
#endif

#if defined(TCCR1E)
#define VD_TIMER1_START(select, top) \
    (TCCR1A = 0, TC1H = 0, OCR1C = (top), OCR1A = (top), TCCR1B = (select))
#define VD_TIMER1_STOP() (TCCR1B = 0)
#define VD_TIMER1_HAS_CTC 1
#define VD_TIMER1_COUNT TCNT1
#define VD_TIMER1_TOP OCR1C
#define VD_TIMER1_ENABLE OCIE1A
#define VD_TIMER1_FLAG OCF1A
#define VD_TIMER1_MASK TIMSK
#define VD_TIMER1_FLAGS TIFR
#define VD_TIMER1_VECT TIMER1_COMPA_vect
#define VD_TIMER1_HAS_B 1
#define VD_TIMER1_TOP_B OCR1B
#define VD_TIMER1_ENABLE_B OCIE1B
#define VD_TIMER1_FLAG_B OCF1B
#define VD_TIMER1_VECT_B TIMER1_COMPB_vect
#endif

#if defined(TCCR4E)
// The ATmega16U4 and 32U4's high-speed timer 4, as the ATtiny261's timer 1.
#define VD_TIMER4_START(select, top) \
    (TCCR4A = 0, TC4H = 0, OCR4C = (top), OCR4A = (top), TCCR4B = (select))
#define VD_TIMER4_STOP() (TCCR4B = 0)
#define VD_TIMER4_HAS_CTC 1
#define VD_TIMER4_COUNT TCNT4
#define VD_TIMER4_TOP OCR4C
#define VD_TIMER4_ENABLE OCIE4A
#define VD_TIMER4_FLAG OCF4A
#define VD_TIMER4_MASK TIMSK4
#define VD_TIMER4_FLAGS TIFR4
#define VD_TIMER4_VECT TIMER4_COMPA_vect
#define VD_TIMER4_HAS_B 1
#define VD_TIMER4_TOP_B OCR4B
#define VD_TIMER4_ENABLE_B OCIE4B
#define VD_TIMER4_FLAG_B OCF4B
#define VD_TIMER4_VECT_B TIMER4_COMPB_vect
#endif

#if defined(TCCR2B) && defined(WGM21)
#define VD_TIMER2_START(select, top) (TCCR2A = _BV(WGM21), OCR2A = (top), TCCR2B = (select))
#define VD_TIMER2_STOP() (TCCR2B = 0)
#elif defined(TCCR2A) && defined(WGM21)
#define VD_TIMER2_START(select, top) (OCR2A = (top), TCCR2A = _BV(WGM21) | (select))
#define VD_TIMER2_STOP() (TCCR2A = 0)
#elif defined(TCCR2) && defined(WGM21)
#define VD_TIMER2_START(select, top) (OCR2 = (top), TCCR2 = _BV(WGM21) | (select))
#define VD_TIMER2_STOP() (TCCR2 = 0)
#elif defined(TCCR2) && defined(CTC2)
#define VD_TIMER2_START(select, top) (OCR2 = (top), TCCR2 = _BV(CTC2) | (select))
#define VD_TIMER2_STOP() (TCCR2 = 0)
#endif
#if defined(VD_TIMER2_START)
#define VD_TIMER2_HAS_CTC 1
#define VD_TIMER2_COUNT TCNT2
#if defined(OCR2A)
#define VD_TIMER2_TOP OCR2A
#define VD_TIMER2_ENABLE OCIE2A
#define VD_TIMER2_FLAG OCF2A
#else
#define VD_TIMER2_TOP OCR2
#define VD_TIMER2_ENABLE OCIE2
#define VD_TIMER2_FLAG OCF2
#endif
#if defined(TIMSK2)
#define VD_TIMER2_MASK TIMSK2
#define VD_TIMER2_FLAGS TIFR2
#else
#define VD_TIMER2_MASK TIMSK
#define VD_TIMER2_FLAGS TIFR
#endif
#if defined(TIMER2_COMPA_vect)
#define VD_TIMER2_VECT TIMER2_COMPA_vect
#else
#define VD_TIMER2_VECT TIMER2_COMP_vect
#endif
#if defined(OCR2B)
#define VD_TIMER2_HAS_B 1
#define VD_TIMER2_TOP_B OCR2B
#define VD_TIMER2_ENABLE_B OCIE2B
#define VD_TIMER2_FLAG_B OCF2B
#define VD_TIMER2_VECT_B TIMER2_COMPB_vect
#endif
#endif

// A fact of timer n, the timer given by a number macro (VD_TIMER(VD_RTC_TIMER, COUNT));
// VD_TIMER_HAS(n, B) is 0 for a timer without it.
#define VD_TIMER_(n, fact) VD_TIMER##n##_##fact
#define VD_TIMER(n, fact) VD_TIMER_(n, fact)
#define VD_TIMER_HAS_(n, fact) (VD_TIMER##n##_HAS_##fact + 0)
#define VD_TIMER_HAS(n, fact) VD_TIMER_HAS_(n, fact)

// ---- USARTs ----
// The USARTs by the serial channels they serve, from index 0 (channel 1): VD_USARTS of them.
// For index i, VD_USARTi_A, _B, _C are its control and status registers (no _C on the
// ATmega161 and 163, whose frame is fixed), _BRRL and _BRRH the two bytes of its divisor
// (no _BRRH where the high bits share a register with another port), _DR its data
// register, _C_SELECT the bit a write of _C needs (where _C shares its address with
// _BRRH), and _RX_VECT and _UDRE_VECT its receive and data-register-empty interrupts.
// The bits of these registers lie in the same places on every chip.
#define VD_U_RXC 7
#define VD_U_TXC 6
#define VD_U_UDRE 5
#define VD_U_FE 4
#define VD_U_DOR 3
#define VD_U_PE 2
#define VD_U_U2X 1
#define VD_U_RXCIE 7
#define VD_U_TXCIE 6
#define VD_U_UDRIE 5
#define VD_U_RXEN 4
#define VD_U_TXEN 3
#define VD_U_UPM1 5
#define VD_U_UPM0 4
#define VD_U_USBS 3
#define VD_U_UCSZ1 2
#define VD_U_UCSZ0 1

#if defined(UCSR0A)
#define VD_USART0_A UCSR0A
#define VD_USART0_B UCSR0B
#define VD_USART0_DR UDR0
#if defined(UCSR0C)
#define VD_USART0_C UCSR0C
#endif
#if defined(UBRR0L)
#define VD_USART0_BRRL UBRR0L
#define VD_USART0_BRRH UBRR0H
#else
#define VD_USART0_BRRL UBRR0
#endif
#if defined(URSEL0)
#define VD_USART0_C_SELECT _BV(URSEL0)
#endif
#elif defined(UCSRA)
#define VD_USART0_A UCSRA
#define VD_USART0_B UCSRB
#define VD_USART0_DR UDR
#if defined(UCSRC)
#define VD_USART0_C UCSRC
#endif
#if defined(UBRRL)
#define VD_USART0_BRRL UBRRL
#define VD_USART0_BRRH UBRRH
#else
#define VD_USART0_BRRL UBRR
#endif
#if defined(URSEL)
#define VD_USART0_C_SELECT _BV(URSEL)
#endif
#elif defined(UCSR1A)
// The USB parts' one USART.
#define VD_USART0_A UCSR1A
#define VD_USART0_B UCSR1B
#define VD_USART0_C UCSR1C
#define VD_USART0_BRRL UBRR1L
#define VD_USART0_BRRH UBRR1H
#define VD_USART0_DR UDR1
#define VD_USART0_RX_VECT USART1_RX_vect
#define VD_USART0_UDRE_VECT USART1_UDRE_vect
#endif
#if defined(VD_USART0_A) && !defined(VD_USART0_RX_VECT)
#if defined(USART_RX_vect)
#define VD_USART0_RX_VECT USART_RX_vect
#define VD_USART0_UDRE_VECT USART_UDRE_vect
#elif defined(USART_RXC_vect)
#define VD_USART0_RX_VECT USART_RXC_vect
#define VD_USART0_UDRE_VECT USART_UDRE_vect
#elif defined(USART0_RX_vect)
#define VD_USART0_RX_VECT USART0_RX_vect
#define VD_USART0_UDRE_VECT USART0_UDRE_vect
#elif defined(USART0_RXC_vect)
#define VD_USART0_RX_VECT USART0_RXC_vect
#define VD_USART0_UDRE_VECT USART0_UDRE_vect
#elif defined(UART0_RX_vect)
#define VD_USART0_RX_VECT UART0_RX_vect
#define VD_USART0_UDRE_VECT UART0_UDRE_vect
#elif defined(UART_RX_vect)
#define VD_USART0_RX_VECT UART_RX_vect
#define VD_USART0_UDRE_VECT UART_UDRE_vect
#endif
#endif

#if defined(UCSR0A) && defined(UCSR1A)
#define VD_USART1_A UCSR1A
#define VD_USART1_B UCSR1B
#define VD_USART1_DR UDR1
#if defined(UCSR1C)
#define VD_USART1_C UCSR1C
#endif
#if defined(UBRR1L)
#define VD_USART1_BRRL UBRR1L
#define VD_USART1_BRRH UBRR1H
#else
#define VD_USART1_BRRL UBRR1
#endif
#if defined(URSEL1)
#define VD_USART1_C_SELECT _BV(URSEL1)
#endif
#if defined(USART1_RX_vect)
#define VD_USART1_RX_VECT USART1_RX_vect
#define VD_USART1_UDRE_VECT USART1_UDRE_vect
#elif defined(USART1_RXC_vect)
#define VD_USART1_RX_VECT USART1_RXC_vect
#define VD_USART1_UDRE_VECT USART1_UDRE_vect
#else
#define VD_USART1_RX_VECT UART1_RX_vect
#define VD_USART1_UDRE_VECT UART1_UDRE_vect
#endif
#endif

#if defined(UCSR3A)
#define VD_USART2_A UCSR2A
#define VD_USART2_B UCSR2B
#define VD_USART2_C UCSR2C
#define VD_USART2_BRRL UBRR2L
#define VD_USART2_BRRH UBRR2H
#define VD_USART2_DR UDR2
#define VD_USART2_RX_VECT USART2_RX_vect
#define VD_USART2_UDRE_VECT USART2_UDRE_vect
#define VD_USART3_A UCSR3A
#define VD_USART3_B UCSR3B
#define VD_USART3_C UCSR3C
#define VD_USART3_BRRL UBRR3L
#define VD_USART3_BRRH UBRR3H
#define VD_USART3_DR UDR3
#define VD_USART3_RX_VECT USART3_RX_vect
#define VD_USART3_UDRE_VECT USART3_UDRE_vect
#endif

#if defined(VD_USART3_A)
#define VD_USARTS 4
#elif defined(VD_USART1_A)
#define VD_USARTS 2
#elif defined(VD_USART0_A)
#define VD_USARTS 1
#else
#define VD_USARTS 0
#endif

// ---- The analog-to-digital converter ----
// Its control register (ADCSR on the ATmega163 and 323) and the bit that makes it run
// free (ADFR on the older chips); the channel register (ADMUXA beside the reference's
// ADMUXB on the ATtiny441, 841 and 828) and the reference bits of the supply voltage
// (REFS0 on the ATmegas, none on the ATtinys, whose reference 0 is the supply).
#if defined(ADCSRA)
#define VD_ADC_CONTROL ADCSRA
#elif defined(ADCSR)
#define VD_ADC_CONTROL ADCSR
#endif
#if defined(ADATE)
#define VD_ADC_FREE_RUN ADATE
#else
#define VD_ADC_FREE_RUN ADFR
#endif
#if defined(ADMUXA)
#define VD_ADC_CHANNEL ADMUXA
#else
#define VD_ADC_CHANNEL ADMUX
#endif
#if defined(VD_ATTINY)
#define VD_ADC_SUPPLY_REF 0
#else
#define VD_ADC_SUPPLY_REF _BV(REFS0)
#endif

// ---- External and pin-change interrupts, sleep ----
// The mask, flag and sense registers of INT0 to INT3 (the sense of INT4 to 7 is in
// EICRB): EIMSK, EIFR, EICRA on the newer chips, GICR or GIMSK, GIFR and MCUCR on the
// older ones. INT2 of the older ATmegas senses edges alone, by ISC2 in MCUCSR or EMCUCR.
#if defined(EIMSK)
#define VD_INT_MASK EIMSK
#elif defined(GICR)
#define VD_INT_MASK GICR
#elif defined(GIMSK)
#define VD_INT_MASK GIMSK
#endif
#if defined(EIFR)
#define VD_INT_FLAGS EIFR
#elif defined(GIFR)
#define VD_INT_FLAGS GIFR
#endif
#if defined(EICRA)
#define VD_INT_SENSE EICRA
#else
#define VD_INT_SENSE MCUCR
#endif
// The pin-change groups' enable and flag registers.
#if defined(PCICR)
#define VD_PCINT_ENABLES PCICR
#define VD_PCINT_FLAGS PCIFR
#elif defined(GIMSK) && (defined(PCIE0) || defined(PCIE))
#define VD_PCINT_ENABLES GIMSK
#if defined(GIFR)
#define VD_PCINT_FLAGS GIFR
#else
#define VD_PCINT_FLAGS EIFR
#endif
#endif
// The sleep mode bits: in SMCR, else in MCUCR beside the enable bit.
#if defined(SMCR)
#define VD_SLEEP_CONTROL SMCR
#else
#define VD_SLEEP_CONTROL MCUCR
#endif

#endif
