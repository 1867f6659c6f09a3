/*
 * Brings the runtime up around an empty main task: the start-up hook opens channel 1, sends the
 * sign-on line if the persistent byte is nonzero and enables interrupts, then main sets up and
 * starts the only task.
 */
#include "empty.h"
#define VD_SYM_REQUEST_LIST VD_REQUEST_ENTRY(vdSysInit);
#define VD_SET_VALUE_LIST                   \
    VD_SET_VALUE(vd_mainTaskAddr, vf_Main); \
    VD_SET_VALUE(vd_defBaudDiv, 103);
#define VD_START_MAIN_TASK vdStartOnlyTask
#define VD_HEAP_LIMIT (uint8_t*)0
#define VD_HEAP_SIZE 64
#define VD_OPEN_CONSOLE
#define VD_DO_SIGN_ON
vdPersistData_t vdSysData VD_SYS_EEMEM = {0, VD_TRUE};
uint8_t vdPersistVars[2] VD_USR_EEMEM;
#if defined(VD_OPEN_CONSOLE)
#define VD_INIT_RX_QUEUE
#define VD_INIT_TX_QUEUE
#define VD_INIT_CONSOLE vdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL)
void VD_NAKED VD_USED VD_INIT8 vdOpenCom1(void) {
    VD_REQUEST_ENTRY(com1);
    VD_INIT_RX_QUEUE;
    VD_INIT_TX_QUEUE;
    VD_INIT_CONSOLE;
#if defined(VD_DO_SIGN_ON)
    /* The test's image carries no EEPROM contents, so this reads an erased, nonzero byte, not the
       initializer's VD_TRUE. */
    if (vdPersistReadByte(&vdSysData.vd_signOn)) VD_SIGN_ON();
#endif
    sei();
}
#endif
VD_INIT_MAIN(vdInit_empty, VD_HEAP_LIMIT, VD_HEAP_SIZE) {}
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_empty();
    VD_START_MAIN_TASK();
    for (;;)
        ;
}
void vf_Main(void) {}
