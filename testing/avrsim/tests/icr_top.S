; Timer 1's input capture against the square wave on B0 (ICP1) with the timer stopped:
; prints "1" when ICR1 keeps its value in fast PWM counting to it (mode 14, where the chip
; ignores the pin) and "1" when an edge has captured the count 0 in the normal mode.
#include "console.inc"
#define TCCR1A 0x80
#define TCCR1B 0x81
#define ICR1L 0x86
#define ICR1H 0x87

; ICR1 = 0x1234 in the mode of TCCR1A and TCCR1B (clock stopped), then 2.5 ms of waiting:
; several edges of the wave.
.macro hold a, b
    ldi r16, \b
    sts TCCR1B, r16
    ldi r16, \a
    sts TCCR1A, r16
    ldi r16, 0x12
    sts ICR1H, r16
    ldi r16, 0x34
    sts ICR1L, r16
    ldi r26, lo8(10000)
    ldi r27, hi8(10000)
1:  sbiw r26, 1
    brne 1b
    lds r18, ICR1L
    lds r19, ICR1H
.endm

.global main
main:
    open_console

    hold 0x02, 0x18         ; mode 14: the top stays
    ldi r24, '0'
    cpi r18, 0x34
    brne 2f
    cpi r19, 0x12
    brne 2f
    ldi r24, '1'
2:  putc r24

    hold 0x00, 0x00         ; mode 0: an edge captures the stopped count, 0
    ldi r24, '0'
    or r18, r19
    brne 3f
    ldi r24, '1'
3:  putc r24

    ldi r24, 10
    putc r24
    cli
    sleep
