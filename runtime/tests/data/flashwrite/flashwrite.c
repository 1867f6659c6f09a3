// A program that writes program memory, linked with the Flash-writing routine requested
// as the build requests it but without the boot block placed at the end of Flash.
#include "vandrel.h"
#define VD_SYM_REQUEST_LIST      \
    VD_REQUEST_ENTRY(vdSysInit); \
    VD_REQUEST_ENTRY(flashWrite);
#define VD_SET_VALUE_LIST VD_SET_VALUE(vd_mainTaskAddr, vf_Main);
vdPersistData_t vdSysData VD_SYS_EEMEM = {0, VD_TRUE};
static const uint8_t table[2] VD_PROGMEM = {1, 2};
VD_INIT_MAIN(vdInit_flashwrite, (uint8_t*)0, 160) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_flashwrite();
    vdStartOnlyTask();
    for (;;)
        ;
}
void vf_Main(void) { vdProgMemWriteByte(VD_PROG_MEM(&table[1]), 3); }
