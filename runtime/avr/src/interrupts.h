// What the interrupt waits share: the task states of the sources and the handlers, each
// in a member of its own that the program's request links. A handler disarms its source
// and ends the wait of the tasks that wait for it.
#ifndef VD_INTERRUPTS_H
#define VD_INTERRUPTS_H

#include "vandrel.h"
#if !defined(__AVR_XMEGA__)
#include "chip.h"
#endif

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

// The pin-change groups by mask register n: VD_PCINTn_PORT, the port it serves, and
// VD_PCINTn_NAME, the handler a wait for that port requests (the compiler counts its
// interrupt ids from 24 by port), from the compiler's device tables (vdchip.h).

#endif
