; Console lines ended as PBasic ends them, by a carriage return alone, one by CR LF, and
; the last by CR: "one\rtwo\r\nthree\r".
#define UCSR0A 0xC0
#define UCSR0B 0xC1
#define UDR0 0xC6

.global main
main:
    ldi r16, 0x08           ; the transmitter on
    sts UCSR0B, r16
    ldi r30, lo8(text)
    ldi r31, hi8(text)
next:
    lpm r24, Z+
    tst r24
    breq done
1:  lds r16, UCSR0A
    sbrs r16, 5
    rjmp 1b
    sts UDR0, r24
    rjmp next
done:
    cli
    sleep

text:
    .asciz "one\rtwo\r\nthree\r"
