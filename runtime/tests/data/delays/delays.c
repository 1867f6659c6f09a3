// Busy delays measured in processor cycles with timer 1, and a sleep of the main task
// of a program without multitasking measured in clock ticks.
#include "vandrel.h"
#define VD_SYM_REQUEST_LIST      \
    VD_REQUEST_ENTRY(vdSysInit); \
    VD_REQUEST_ENTRY(rtc);
// The clock values have to agree with one another. 0x44000000 is the bit pattern of the float
// 512.0, and 512 ticks a second over 86400 seconds gives the 44236800 of vd_ticksPerDay, so a
// change to one needs the other changed too.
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
// A naked function gets no prologue and no return from the compiler, so it must not be called like
// an ordinary one. Interrupts are already on when it ends.
void VD_NAKED VD_USED VD_INIT8 vdOpenCom1(void) {
    vdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL);
    sei();
}
VD_INIT_MAIN(vdInit_delays, (uint8_t*)0, 64) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_delays();
    // The endless loop keeps main from returning should control come back here.
    vdStartOnlyTask();
    for (;;)
        ;
}

// The cycles a statement takes, less those of reading the timer.
#define CYCLES(statement)                                  \
    ({                                                     \
        uint16_t vd_t0_, vd_t1_, vd_t2_;                   \
        cli();                                             \
        vd_t0_ = TCNT1;                                    \
        vd_t1_ = TCNT1;                                    \
        statement;                                         \
        vd_t2_ = TCNT1;                                    \
        sei();                                             \
        (uint16_t)((vd_t2_ - vd_t1_) - (vd_t1_ - vd_t0_)); \
    })

void vf_Main(void) {
    uint32_t vvl_before;
    TCCR1A = 0;
    // With the mode bits clear in both registers, timer 1 counts from 0 to 65535 at one count per
    // processor cycle. CYCLES relies on this: its 16-bit differences stay right across one wrap,
    // as 5 - 65530 gives 11, but a statement of 65536 cycles or more would read too short.
    TCCR1B = _BV(CS10);
    vdSendWordVal(CYCLES(vdNop()), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdNop2()), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdNop3()), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdDelayCycles1(3)), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdDelayCycles1(255)), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdDelayCycles2(191)), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdDelayCycles2(10000)), 0);
    vdSendByte(' ');
    vdSendWordVal(CYCLES(vdDelayCycles3(0, 12000)), 0);
    vdSendByte(' ');
    // The semicolon puts two statements into one macro argument, so they are timed as a single
    // stretch.
    vdSendWordVal(CYCLES(vdDelayCycles1(10); vdNop2()), 0);
    vdSendCRLF();
    vvl_before = vdGetTick();
    vdTaskSleep(100);
    vdSendDwordVal(vdGetTick() - vvl_before, 0);
    vdSendByte(' ');
    // Read afresh, so that the time spent sending the first result is not counted in the second.
    vvl_before = vdGetTick();
    vdTaskDelay(0.5f);
    vdSendDwordVal(vdGetTick() - vvl_before, 0);
    vdSendCRLF();
}
