; "hi" sent at the fastest speed a 16 MHz USART has: UBRR0 0 with U2X0, 2000000 baud.
#include "console.inc"

.global main
main:
    ldi r16, 0x02           ; U2X0
    sts UCSR0A, r16
    ldi r16, 0
    sts UBRR0H, r16
    sts UBRR0L, r16
    ldi r16, 0x08
    sts UCSR0B, r16
    ldi r24, 'h'
    putc r24
    ldi r24, 'i'
    putc r24
    cli
    sleep
