; Skip instructions over one-word ADIW and SBIW whose constants end in the bits 11xx:
; each case prints one character, the program "1@111" when every skip covers one word.
#include "console.inc"
#define GPIOR0 0x1E

.global main
main:
    open_console
    ldi r25, 0x80

    ldi r24, '0'            ; bit set: SBRS skips the ADIW
    sbrs r25, 7
    adiw r24, 15
    subi r24, -1
    putc r24

    ldi r24, '0'            ; bit set: SBRC runs the ADIW
    sbrc r25, 7
    adiw r24, 15
    subi r24, -1
    putc r24

    ldi r24, '0'            ; bit clear: SBRC skips the SBIW
    sbrc r25, 6
    sbiw r24, 12
    subi r24, -1
    putc r24

    ldi r24, '0'            ; equal: CPSE skips
    cpse r24, r24
    adiw r24, 13
    subi r24, -1
    putc r24

    ldi r24, '0'            ; I/O bit set: SBIS skips
    sbi GPIOR0, 0
    sbis GPIOR0, 0
    adiw r24, 14
    subi r24, -1
    putc r24

    ldi r24, 10
    putc r24
    cli
    sleep
