; Sends "pin ok" and CR LF on port B bit 1 as a serial line at 19200 baud from a 16 MHz
; clock: a bit lasts 833 cycles (the wait's 4 cycles a turn and the sending's own).
#define DDRB 0x04
#define PORTB 0x05

.global main
main:
    sbi DDRB, 1
    sbi PORTB, 1            ; the line idles high
    rcall bit
    ldi r30, lo8(text)
    ldi r31, hi8(text)
next:
    lpm r24, Z+
    tst r24
    breq done
    rcall send
    rjmp next
done:
    cli
    sleep

; The byte in r24: a start bit, eight data bits from the lowest, a stop bit.
send:
    cbi PORTB, 1
    rcall bit
    ldi r18, 8
1:  sbrc r24, 0
    rjmp 2f
    cbi PORTB, 1
    rjmp 3f
2:  sbi PORTB, 1
    nop
3:  lsr r24
    rcall bit
    dec r18
    brne 1b
    sbi PORTB, 1
    rcall bit
    ret

; The rest of a bit's time.
bit:
    ldi r26, lo8(202)
    ldi r27, hi8(202)
1:  sbiw r26, 1
    brne 1b
    ret

text:
    .asciz "pin ok\r\n"
