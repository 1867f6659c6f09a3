// The program's end (halt.h): vdHalt names the start of the end's chain, and its last
// step puts the processor to sleep. Weak: a port that ends a program its own way (the
// ATxmega's console) replaces it.
#include "halt.h"

// Weak: a program with a console drains it first.
void vdConsoleDrain(void) __attribute__((weak));
void vdConsoleDrain(void) {}

// Falls through the end's steps: a label, no code of its own.
__asm__(".section .fini9,\"ax\",@progbits\n\t"
        ".weak vdHalt\n\t"
        ".type vdHalt, @function\n"
        "vdHalt:\n\t"
        ".text");

void vdSleepAtEnd(void) __attribute__((naked, used, section(VD_END_SLEEP_SECTION)));
void vdSleepAtEnd(void) { vdSleepForGood(); }
