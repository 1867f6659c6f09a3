// What the interrupt waits share: the task states of the sources and the handlers, each
// in a member of its own that the program's request links. A handler disarms its source
// and ends the wait of the tasks that wait for it.
#ifndef VD_INTERRUPTS_H
#define VD_INTERRUPTS_H

#include "vandrel.h"

// The task states of a wait (StatusTask reads them): taskWaitInt0 to 2, taskWaitInt3 to 7,
// taskWaitAnalogComp and taskWaitPinChange0 to 3 by the group's register.
#define VD_WAIT_INT_STATUS(n) ((n) < 3 ? 3 + (n) : 10 + (n))
#define VD_WAIT_ANA_COMP_STATUS 7
#define VD_WAIT_PIN_CHANGE_STATUS(reg) (8 + (reg))

// The task libraries: the running task waits in the given state until a handler ends it
// (called with interrupts off, returns with them off); a handler ends every wait in it.
void vdTaskWaitFor(uint8_t status);
void vdTaskWakeWaiting(uint8_t status);

// The program requests a handler by the name the compiler gives its interrupt id: the
// name is the handler's own.
#define VD_WAIT_HANDLER(name, vector, disarm, status)              \
    void name(void) __attribute__((alias(VD_STR(vector))));        \
    ISR(vector) {                                                  \
        disarm;                                                    \
        vdTaskWakeWaiting(status);                                 \
    }

// The pin-change groups by register: the name of the handler a wait for the group's port
// requests (the compiler counts its interrupt ids from 24 by port) and the port.
#if defined(__AVR_ATmega2560__) || defined(__AVR_ATmega1280__)
#define VD_PCINT0_NAME vd_pcintA1_ISR
#define VD_PCINT1_NAME vd_pcintE1_ISR
#define VD_PCINT2_NAME vd_pcintF0_ISR
#define VD_PCINT_PORTS 1, 9, 10
#else
#define VD_PCINT0_NAME vd_pcintA1_ISR
#define VD_PCINT1_NAME vd_pcintB0_ISR
#define VD_PCINT2_NAME vd_pcintB1_ISR
#define VD_PCINT_PORTS 1, 2, 3
#endif

#endif
