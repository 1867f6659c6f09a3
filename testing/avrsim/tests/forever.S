; A program that never ends: it loops until the cycle limit stops the run.
.global main
main:
    rjmp main
