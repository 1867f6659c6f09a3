; Pushes for ever: the stack runs down through RAM into the I/O registers.
.global main
main:
    push r0
    rjmp main
