// The expression helpers as the generated code writes them, with loops, If, Select
// Case, ByVal and ByRef calls and recursion.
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
VD_INIT_MAIN(vdInit_exprs, (uint8_t*)0, 128) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_exprs();
    vdStartOnlyTask();
    for (;;)
        ;
}

uint8_t exprs_vv_flags[2];
int16_t exprs_vv_table[4];
uint8_t exprs_vv_copy[8];

// Anything up to 1, zero and negatives included, ends the recursion with 1. 12! is the largest
// factorial an int32_t holds, so 10! = 3628800 fits and 13! would not.
int32_t vf_Fact(int16_t vp_n) {
    int32_t vr_Fact;
    if (vp_n <= 1)
        vr_Fact = 1;
    else
        vr_Fact = (int32_t)vp_n * vf_Fact(vp_n - 1);
    return (vr_Fact);
}

void vf_Bump(int16_t* vp_r, int16_t vp_v) {
    *vp_r = *vp_r + vp_v;
    // Clears only this call's copy; the caller's sum was changed through vp_r, from 22 to 122 by
    // the call with 100.
    vp_v = 0;
}

static void Next(void) { vdSendByte(' '); }

void vf_Main(void) {
    int16_t vvl_i;
    int16_t vvl_sum;
    uint8_t vvl_b;
    uint8_t vvl_ok;
    vvl_sum = 0;
    for (vvl_i = 1; vvl_i <= 10; vvl_i += 3) vvl_sum = vvl_sum + vvl_i;
    vdSendWordVal(vvl_sum, 1);
    Next();
    vf_Bump(&vvl_sum, 100);
    vdSendWordVal(vvl_sum, 1);
    Next();
    vdSendDwordVal(vf_Fact(10), 1);
    Next();
    vdSendDwordVal(vdPowI(3, 4), 1);
    Next();
    // 2147483648 does not fit a signed 32-bit number, so 0 is passed here, not 1, to print it
    // unsigned.
    vdSendDwordVal(vdPowUI(2, 31), 0);
    Next();
    // Negative exponents still give whole numbers: 2 to the -1 comes to 0, while -1 to the -3
    // stays -1.
    vdSendDwordVal(vdPowI(2, -1), 1);
    Next();
    vdSendDwordVal(vdPowI(-1, -3), 1);
    vdSendCRLF();
    vvl_ok = VD_BOOL(vvl_sum > 100);
    vdSendBoolVal(vvl_ok);
    Next();
    vdSendBoolVal(VD_INV_BOOL(vvl_ok));
    Next();
    vdSendByteVal(vdNot8(0x0f));
    Next();
    vdSendWordVal(VD_TYPECAST(int16_t, 40000u), 1);
    Next();
    vdSendWordVal(VD_IIF(int16_t, vvl_ok, -5, 7), 1);
    Next();
    // The low byte comes first: 0x12 and 0x34 make 0x3412, printed as 13330.
    vdSendWordVal(VD_MAKE_WORD(0x12, 0x34), 0);
    Next();
    vdSendByteVal(VD_BIT_VAL(3));
    Next();
    vdSendByteVal(VD_NIB_VAL(0x1f));
    vdSendCRLF();
    // Bits count from 0 across the array, so bit 9 is bit 1 of byte 1 and gives 2. Nibble 1 is the
    // high half of byte 0, where 0xa beside the set bit 0 gives 0xa1, or 161.
    vdSetBit(exprs_vv_flags, 9, 1);
    vdSetBit(exprs_vv_flags, 0, VD_TRUE);
    vdSetNib(exprs_vv_flags, 1, 0xa);
    vdSendByteVal(exprs_vv_flags[0]);
    Next();
    vdSendByteVal(exprs_vv_flags[1]);
    Next();
    vdSendByteVal(vdGetBit(exprs_vv_flags, 9));
    Next();
    vdSendByteVal(vdGetNib(exprs_vv_flags, 1));
    Next();
    vdSetBit(exprs_vv_flags, 9, 0);
    vdSendByteVal(exprs_vv_flags[1]);
    vdSendCRLF();
    vdMemSet(exprs_vv_table, 0xff, sizeof exprs_vv_table);
    vdSendWordVal(exprs_vv_table[3], 1);
    Next();
    vdMemCopy(exprs_vv_copy, "abcdef", 6);
    // Source and target overlap; the expected "ababcd" needs a copy that reads characters before
    // overwriting them. A plain forward byte loop would give "ababab".
    vdMemCopy(exprs_vv_copy + 2, exprs_vv_copy, 4);
    vdSendStrN((const char*)exprs_vv_copy, 6);
    Next();
    // A half goes to the even neighbour, so 254.5 gives 254. The 300 below is out of range and is
    // held at 255.
    vdSendByteVal(vdFloatToByte(254.5f));
    Next();
    vdSendByteVal(vdFloatToByte(300.0f));
    Next();
    vdSendDwordVal((uint32_t)vdFloatToLong(-2.5f), 1);
    Next();
    // Halves of odd whole parts, the last below 2^23, go up in magnitude.
    vdSendDwordVal((uint32_t)vdFloatToLong(-3.5f), 1);
    Next();
    vdSendDwordVal((uint32_t)vdFloatToLong(8388607.5f), 1);
    vdSendCRLF();
    for (vvl_b = 0; vvl_b < 5; vvl_b++) {
        switch (vvl_b) {
        case 0: vdSendStr("zero"); break;
        case 1:
        case 2: vdSendStr("small"); break;
        default:
            // & evaluates both comparisons, without the short cut of &&; only 3 passes, which
            // leaves 4 for "big".
            if ((VD_BOOL(vvl_b >= 3) & VD_BOOL(vvl_b <= 3)))
                vdSendStr("three");
            else
                vdSendStr("big");
            break;
        }
        Next();
    }
    vdSendCRLF();
}
