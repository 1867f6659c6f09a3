; Console lines ended as PBasic ends them, by a carriage return alone, one by CR LF, and
; the last by CR: "one\rtwo\r\nthree\r".
#include "console.inc"

.global main
main:
    open_console
    ldi r30, lo8(text)
    ldi r31, hi8(text)
next:
    lpm r24, Z+
    tst r24
    breq done
    putc r24
    rjmp next
done:
    cli
    sleep

text:
    .asciz "one\rtwo\r\nthree\r"
