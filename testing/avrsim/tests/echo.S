; Opens the console's receiver and transmitter at 19200 baud and sends back the two bytes
; it receives.
#include "console.inc"

.global main
main:
    open_console
    ldi r16, 0x18           ; the receiver and the transmitter on
    sts UCSR0B, r16
    ldi r17, 2
next:
    lds r16, UCSR0A
    sbrs r16, 7             ; RXC0
    rjmp next
    lds r24, UDR0
    putc r24
    dec r17
    brne next
    cli
    sleep
