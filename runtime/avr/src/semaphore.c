// Semaphore: takes a free Boolean (False) by setting it, in one step no interrupt or task
// switch comes between; True when this call took it.
#include "vandrel.h"

uint8_t vdSemaphore(uint8_t* flag) {
    uint8_t taken;
    vdBeginAtomic taken = *flag == 0;
    *flag = VD_TRUE;
    vdEndAtomic return taken ? VD_TRUE : VD_FALSE;
}
