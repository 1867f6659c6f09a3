; Five bytes written to a USART whose transmitter was never turned on: the chip sends
; none, and its transmit buffer stays free, so the program goes on and ends.
#include "console.inc"

.global main
main:
    ldi r17, 5
    ldi r24, 'x'
next:
    putc r24
    dec r17
    brne next
    cli
    sleep
