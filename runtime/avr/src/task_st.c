// The main task of a program without multitasking: the entry routine runs on the
// processor's stack (moved below the heap limit when one is set) and the program ends
// when it returns.
#include "vandrel.h"

extern uint8_t *vdMainStackTop;
// The entry routine, named by the program's value list.
extern void vd_mainTaskAddr(void);

void vdStartOnlyTask(void)
{
    if (vdMainStackTop) {
        cli();
        SP = (uint16_t)vdMainStackTop;
        sei();
    }
    vd_mainTaskAddr();
    vdHalt();
}
