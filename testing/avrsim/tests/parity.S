; "hi" at 19200 baud in frames of 8 data bits with even parity (UCSR0C 0x26).
#include "console.inc"
#define UCSR0C 0xC2

.global main
main:
    open_console
    ldi r16, 0x26
    sts UCSR0C, r16
    ldi r24, 'h'
    putc r24
    ldi r24, 'i'
    putc r24
    cli
    sleep
