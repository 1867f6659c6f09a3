; Sends the EEPROM's byte at address 1 to the console.
#include "console.inc"
#define EECR 0x1F
#define EEDR 0x20
#define EEARL 0x21
#define EEARH 0x22

.global main
main:
    open_console
    ldi r16, 1
    out EEARL, r16
    ldi r16, 0
    out EEARH, r16
    sbi EECR, 0             ; EERE
    in r24, EEDR
    putc r24
    cli
    sleep
