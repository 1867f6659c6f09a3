// Start-up of a native program: the reset flags, the watchdog, and the byte of .noinit
// that every image keeps (the reset flags, or a byte of its own on a chip without them),
// so that the linker's "_end" is a .bss-type symbol the compiler reads back as the end of
// static data.
#include "vandrel.h"
#include "chip.h"

uint8_t vd_noinitKeep __attribute__((section(".noinit"), used));
static uint8_t resetFlags __attribute__((section(".noinit")));

// Requested by every program; runs in .init3, before the data and .bss set-up. Clearing
// the flags lets a watchdog that a reset left running be turned off (vdWatchDogOff).
void vdSysInit(void) __attribute__((naked, used, section(".init3")));
void vdSysInit(void) {
#if defined(VD_RESET_FLAGS)
    resetFlags = VD_RESET_FLAGS;
    VD_RESET_FLAGS = 0;
#elif defined(RST_STATUS)
    resetFlags = RST.STATUS;
    RST.STATUS = 0xff;
#else
    vd_noinitKeep = 0;
#endif
}

uint8_t vdGetResetFlags(void) { return resetFlags; }
uint8_t* vdResetFlagsAt(void) { return &resetFlags; }

// The room left on the main task's stack of a program that links no heap: down to the
// static data. The heap's own routine replaces it.
uint16_t vdMainStackRoom(const uint8_t* sp) __attribute__((weak));
uint16_t vdMainStackRoom(const uint8_t* sp) { return sp > &_end ? (uint16_t)(sp - &_end) : 0; }
