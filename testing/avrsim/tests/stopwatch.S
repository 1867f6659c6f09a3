; Two writes of GPIOR0 with a known run of instructions between them: the stopwatch
; (avrsim -t 0x3e) counts the cycles from the first write to the second, each instruction
; as the data sheet gives it: 19.
#define GPIOR0 0x1E

.global main
main:
    ldi r16, 1
    out GPIOR0, r16         ; 1 cycle
    .rept 10
    nop                     ; 10 cycles
    .endr
    rjmp 1f                 ; 2 cycles
1:  ldi r17, 2              ; 1 cycle
2:  dec r17                 ; 2 x 1 cycle
    brne 2b                 ; 2 cycles taken, 1 untaken
    out GPIOR0, r16         ; the second write
    out GPIOR0, r16         ; a third write changes nothing
    cli
    sleep
