; USART 1 of the ATmega2560, wired back to itself: "L" sent with its receiver on comes
; back and goes to the console; "M" sent with the receiver off and "N" with the
; transmitter off come back as nothing (a wait for each gives up after about 20 ms).
#include "console.inc"
#define UCSR1A 0xC8
#define UCSR1B 0xC9
#define UBRR1L 0xCC
#define UBRR1H 0xCD
#define UDR1 0xCE

.global main
main:
    open_console
    ldi r16, 0
    sts UBRR1H, r16
    ldi r16, 51
    sts UBRR1L, r16
    ldi r16, 0x18           ; the receiver and the transmitter on
    sts UCSR1B, r16
    ldi r24, 'L'
    rcall roundtrip
    ldi r16, 0x08           ; the transmitter alone
    sts UCSR1B, r16
    ldi r24, 'M'
    rcall roundtrip
    ldi r16, 0x10           ; the receiver alone
    sts UCSR1B, r16
    ldi r24, 'N'
    rcall roundtrip
    cli
    sleep

; Sends r24 on USART 1 and puts what comes back, if anything, on the console.
roundtrip:
    sts UDR1, r24
    ldi r26, 0xFF
    ldi r27, 0xFF
1:  lds r16, UCSR1A
    sbrc r16, 7             ; RXC1
    rjmp 2f
    sbiw r26, 1
    brne 1b
    ret
2:  lds r24, UDR1
    putc r24
    ret
