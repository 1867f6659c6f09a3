// Console output of values, as the generated code writes it.
#include "vandrel.h"
#include <string.h>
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
VD_INIT_MAIN(vd_init_print, (uint8_t*)0, 256) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vd_init_print();
    vdStartOnlyTask();
    for (;;)
        ;
}
static volatile float f[] = {3.0f,        0.5f,       123456789.0f, 0.00001f, -2.5f,
                             1.0f / 3.0f, 1234567.0f, 0.0001234f,   100.0f,   -0.0f};
// Reals at the edges of rounding and scaling: ties at the last digit, the bounds where the
// decimal exponent changes, the largest and smallest Singles.
static volatile float edges[] = {12345675.0f,  21495.125f,   0.001f,       9988493.0f,
                                 9988494.0f,   0.009988493f, 0.009988494f, 3.4028235e38f,
                                 1.1754944e-38f, 1.4e-45f,   99999999.0f,  9.9999999f,
                                 0.0625f,      4.6875f,      2.5f,         1.0e30f,
                                 0.00999f,     123.456f,     -7.0e-10f,    0.0f};
// A sweep over bit patterns (the same generator as the test's): general form and every
// digit count, so that the run-time and the compiler's formatter meet on many values.
static uint32_t NextPattern(uint32_t x) { return x * 1664525UL + 1013904223UL; }
void vf_Main(void) {
    vdSendBoolVal(VD_TRUE);
    vdSendByte(' ');
    vdSendBoolVal(VD_FALSE);
    vdSendCRLF();
    vdSendByteVal(255);
    vdSendByte(' ');
    vdSendWordVal((uint16_t)-32768, 1);
    vdSendByte(' ');
    vdSendWordVal(65535u, 0);
    vdSendByte(' ');
    vdSendDwordVal((uint32_t)-2147483647L - 1, 1);
    vdSendByte(' ');
    vdSendDwordVal(4294967295UL, 0);
    vdSendByte(' ');
    vdSendDwordVal(0, 1);
    vdSendCRLF();
    for (uint8_t i = 0; i < sizeof f / sizeof f[0]; i++) {
        vdSendFloatValDef(f[i]);
        vdSendByte(' ');
    }
    vdSendFloatVal(f[5], 3);
    vdSendCRLF();
    for (uint8_t i = 0; i < sizeof edges / sizeof edges[0]; i++) {
        vdSendFloatValDef(edges[i]);
        for (uint8_t digits = 0; digits <= 6; digits += 3) {
            vdSendByte(' ');
            vdSendFloatVal(edges[i], digits);
        }
        vdSendCRLF();
    }
    uint32_t pattern = 1;
    for (uint8_t i = 0; i < 60; i++) {
        pattern = NextPattern(pattern);
        float value;
        memcpy(&value, (const void*)&pattern, sizeof value);
        vdSendFloatValDef(value);
        vdSendByte(' ');
        vdSendFloatVal(value, i % 7);
        vdSendCRLF();
    }
    vdSendDwordVal((uint32_t)vdPowI(-2, 5), 1);
    vdSendByte(' ');
    vdSendByteVal(vdFloatToByte(2.5f));
    vdSendByte(' ');
    vdSendByteVal(vdFloatToByte(3.5f));
    vdSendByte(' ');
    vdSendDwordVal((uint32_t)vdFloatToLong(-1.5f), 1);
    vdSendCRLF();
    vdSendStr("end");
    vdSendCRLF();
}
