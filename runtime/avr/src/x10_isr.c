// The X-10 channels' timer vector, the clock's timer through its second compare unit (the
// clock's TCC1 through compare B on an ATxmega): a member of its own, which a program that
// opens a channel requests, so that a program serving the interface's two interrupts
// itself links its own routine there instead. It passes to the channels' step routine
// (x10chan.c).
#include "vandrel.h"

#if defined(__AVR_XMEGA__)
#define VD_X10_VECT TCC1_CCB_vect
#else
#include "chip.h"
#if VD_TIMER_HAS(VD_RTC_TIMER, B)
#define VD_X10_VECT VD_TIMER(VD_RTC_TIMER, VECT_B)
#endif
#endif

#if defined(VD_X10_VECT)
ISR(VD_X10_VECT, ISR_NAKED) {
    __asm__ __volatile__("%~jmp vdStepX10" ::);
}

const uint8_t vd_X10_ISR PROGMEM = 11;
#endif
