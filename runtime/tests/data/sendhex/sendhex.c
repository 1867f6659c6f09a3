// CStrHex printed straight to the console, beside the String CStrHex makes of each value.
#include "vandrel.h"
#define VD_SYM_REQUEST_LIST VD_REQUEST_ENTRY(vdSysInit);
#define VD_SET_VALUE_LIST                   \
    VD_SET_VALUE(vd_mainTaskAddr, vf_Main); \
    VD_SET_VALUE(vd_defBaudDiv, 103);
vdPersistData_t vdSysData VD_SYS_EEMEM = {0, VD_TRUE};
// The console's sender, named as the compiler's table names it for the linker's alias.
const vdAddress_t vd_mapSymFix[] = {(vdAddress_t)&vdSendByteHW};
VD_MAP_SYM_FIX;
void VD_NAKED VD_USED VD_INIT8 vdOpenCom1(void) {
    vdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL);
    sei();
}
VD_INIT_MAIN(vd_init_sendhex, (uint8_t*)0, 256) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vd_init_sendhex();
    vdStartOnlyTask();
    for (;;)
        ;
}
static volatile float half = 0.5f;
void vf_Main(void) {
    vdSendByteHex(0x0a);
    vdSendByte(' ');
    vdSendWordHex(0xbeef);
    vdSendByte(' ');
    vdSendDwordHex(0x0123abcdUL);
    vdSendByte(' ');
    vdSendFloatHex(-half);
    vdSendCRLF();
    vdSendString(vdCstrHex(0x0a, 1));
    vdSendByte(' ');
    vdSendString(vdCstrHex(0xbeef, 2));
    vdSendByte(' ');
    vdSendString(vdCstrHex(0x0123abcdUL, 4));
    vdSendCRLF();
}
