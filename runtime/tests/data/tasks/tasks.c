// Tasks as the generated code starts them: a task with a Byte, an Integer and a String
// argument that sleeps between its lines, one that never gives the processor up (the
// clock's tick takes it), and the main task waiting for both. The program ends when the
// last task ends.
#include "vandrel.h"
#define VD_SYM_REQUEST_LIST      \
    VD_REQUEST_ENTRY(vdSysInit); \
    VD_REQUEST_ENTRY(rtc);
#define VD_SET_VALUE_LIST                      \
    VD_SET_VALUE(vd_mainTaskAddr, vf_Main);    \
    VD_SET_VALUE(vd_defBaudDiv, 103);          \
    VD_SET_VALUE(vd_rtcClkSel, 4);             \
    VD_SET_VALUE(vd_rtcOCR, 121);              \
    VD_SET_VALUE(vd_rtcScale, 1);              \
    VD_SET_VALUE(vd_rtcFreqFloat, 0x44000000); \
    VD_SET_VALUE(vd_ticksPerDay, 44236800);    \
    VD_SET_VALUE(vd_timerSpeed1_clkSel, 1);    \
    VD_SET_VALUE(vd_timerSpeed2_clkSel, 1);
vdPersistData_t vdSysData VD_SYS_EEMEM = {0, VD_TRUE};
// The console's sender, named as the compiler's table names it for the linker's alias.
const vdAddress_t vd_mapSymFix[] = {(vdAddress_t)&vdSendByteHW};
VD_MAP_SYM_FIX;
void VD_NAKED VD_USED VD_INIT8 vdOpenCom1(void) {
    vdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL);
    sei();
}
VD_INIT_MAIN(vdInit_tasks, (uint8_t*)0, 256) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_tasks();
    vdStartMainTask();
    for (;;)
        ;
}

uint8_t tasks_vv_stackA[128];
uint8_t tasks_vv_stackB[96];
volatile uint8_t tasks_vv_done;
volatile uint8_t tasks_vv_stop;
volatile uint32_t tasks_vv_spins;
uint16_t tasks_vv_heap;

void vf_Worker(uint8_t vp_id, int16_t vp_count, vdString_t vp_name) {
    int16_t vvl_i;
    uint8_t vdStrTypeSave3;
    VD_FIX_PARM_STR(vdStrTypeSave3, vp_name);

    for (vvl_i = 1; vvl_i <= vp_count; vvl_i++) {
        vdSendString(vp_name);
        vdSendByteVal(vp_id);
        vdSendByte('.');
        vdSendWordVal(vvl_i, 1);
        vdSendCRLF();
        vdTaskSleep(10);
    }
    tasks_vv_done = 1;
    VD_FREE_PARM_STR(vdStrTypeSave3, vp_name);
}

void vf_Spin(void) {
    while (!tasks_vv_stop) tasks_vv_spins++;
}

void vf_Main(void) {
    tasks_vv_heap = vdHeapFree();
    vdSendStr("main ");
    vdSendBoolVal(VD_BOOL(vdCurTask == vdMainTask));
    vdSendCRLF();
    vdTaskStart((void (*)(void))vf_Worker, tasks_vv_stackA, 128, 4, 0x0700, vdTaskParmWord(3),
                vdTaskParmString(vdStrCat(VD_STRING("task", 4), VD_STRING(" ", 1))));
    vdTaskStart(vf_Spin, tasks_vv_stackB, 96, 0);
    // The worker prints its first line while the main task sleeps, its others while the
    // main task waits.
    vdTaskSleep(2);
    while (!tasks_vv_done) vdYield();
    tasks_vv_stop = 1;
    vdTaskDelay(0.01f);
    vdSendStr(tasks_vv_spins > 1000 ? "spun" : "stuck");
    vdSendByte(' ');
    vdSendByteVal(vdTaskStatus(tasks_vv_stackA));
    vdSendByte(' ');
    vdSendStr(vdHeapFree() == tasks_vv_heap ? "heap ok" : "heap lost");
    vdSendCRLF();
}
