; Pops from an empty stack: the stack pointer passes the end of RAM.
.global main
main:
    pop r0
    cli
    sleep
