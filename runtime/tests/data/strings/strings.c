// Strings as the generated code uses them: the three kinds of variables, values lent
// and handed over, String functions and ByVal and ByRef parameters, comparisons and
// Select Case, the string table, conversions and the string functions. The program
// ends by showing whether every character it allocated went back to the heap.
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

typedef struct {
    uint8_t len;
    uint8_t type;
    uint8_t chars[5];
} vdString5_t;
// Six bytes with no padding: len, type and four characters. The array set-up in vdInit_strs passes
// that 6 as its stride, so the two must change together.
typedef struct {
    uint8_t len;
    uint8_t type;
    uint8_t chars[4];
} vdString4_t;

// string table
static const char vdStringTbl[] VD_PROGMEM = {
    // VD_STRTBL(0) - "abc"
    0x03,
    0x61,
    0x62,
    0x63,
    // VD_STRTBL(4) - "["
    0x01,
    0x5b,
    // VD_STRTBL(6) - "]"
    0x01,
    0x5d,
};

vdString_t strs_vv_s;
vdString_t strs_vv_t;
vdString5_t strs_vv_fx;
vdString4_t strs_vv_bx;
vdString4_t strs_vv_bxa[2];
vdString_t strs_vv_names[3];
uint16_t strs_vv_heap;
// A bounded string that was never set up, and the byte after it.
struct {
    vdString4_t s;
    // Lies directly behind the four characters of s, so a store past them would change the 0x5a
    // that vf_Main prints as 90.
    uint8_t guard;
} strs_vv_raw = {{0, 0, {0}}, 0x5a};

// Gives these strings their kinds before the task starts; vdStrCopy acts by the target's kind,
// allocating, padding or cutting.
VD_INIT_MAIN(vdInit_strs, (uint8_t*)0, 1024) {
    vdStrInit(&strs_vv_s, VD_AN_STR);
    vdStrInit(&strs_vv_t, VD_AN_STR);
    vdStrInitFixed((vdString_t*)&strs_vv_fx, 5);
    vdStrInit((vdString_t*)&strs_vv_bx, VD_BX_STR_N(4));
    // Here the capacity comes from the element size: 6 bytes less len and type leave 4 characters.
    // The last argument is the element count.
    vdStrInitN((vdString_t*)strs_vv_bxa, VD_BX_STR, 6, 2);
    vdStrInitN((vdString_t*)strs_vv_names, VD_AN_STR, sizeof(vdString_t), 3);
}

void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vdInit_strs();
    vdStartOnlyTask();
    for (;;)
        ;
}

vdString_t vf_Twice(vdString_t vp_x) {
    vdString_t vr_Twice;
    uint8_t vdStrTypeSave1;
    VD_FIX_PARM_STR(vdStrTypeSave1, vp_x);

    vdStrInit(&vr_Twice, VD_TMP_STR);
    // Overwrites the parameter with its own doubled text; the caller's "abc" still prints
    // unchanged afterwards.
    vdStrCopy(&vp_x, vdStrCat(vp_x, vp_x));
    vdStrCopy(&vr_Twice, vp_x);
    VD_FREE_PARM_STR(vdStrTypeSave1, vp_x);
    vdStrFree(&vr_Twice);
    return (VD_STR_TEMP(vr_Twice));
}

// The target's kind decides the outcome: the bounded string of 4 keeps "fill", the allocating one
// gets all of "filled".
void vf_Fill(vdString_t* vp_r) { vdStrCopy(vp_r, VD_STRING("filled", 6)); }

static void Line(void) { vdSendCRLF(); }

void vf_Main(void) {
    vdString_t vvl_sel;
    uint8_t i;
    vdStrInit(&vvl_sel, VD_AN_STR);
    // Taken before the first text is stored, as the baseline for the last check; whatever is
    // allocated from here on must be freed by then.
    strs_vv_heap = vdHeapFree();

    // VD_STRTBL takes the byte offset of an entry's length byte, not an index: "abc" fills bytes 0
    // to 3, so "[" starts at 4 and "]" at 6.
    vdStrCopy(&strs_vv_s, VD_STRTBL(0));
    vdStrCopy(&strs_vv_t, vdStrCat(strs_vv_s, vdStrCat(VD_STRING("-", 1), vdIntToString(42))));
    vdSendString(strs_vv_t);
    Line();
    // Fixed: filled with blanks or cut.
    vdStrCopy((vdString_t*)&strs_vv_fx, VD_STRING("xy", 2));
    vdSendString(
        vdStrCat(VD_STRTBL(4), vdStrCat(vdStrDesc((vdString_t*)&strs_vv_fx), VD_STRTBL(6))));
    vdStrCopy((vdString_t*)&strs_vv_fx, VD_STRING("toolong", 7));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_fx));
    Line();
    // Bounded: what fits, also from its own characters.
    vdStrCopy((vdString_t*)&strs_vv_bx, VD_STRING("hello world", 11));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bx));
    vdSendByte(' ');
    vdStrCopy((vdString_t*)&strs_vv_bx, VD_STRING("ab", 2));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bx));
    vdSendByte(' ');
    // The source is built from the target's own characters: "ab" and "cdef" join to "abcdef", of
    // which "abcd" fits.
    vdStrCopy((vdString_t*)&strs_vv_bx,
              vdStrCat(vdStrDesc((vdString_t*)&strs_vv_bx), VD_STRING("cdef", 4)));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bx));
    vdSendByte(' ');
    // Positions count from 1 and VD_STR_MAX asks for the rest, so "abcd" becomes "bcd".
    vdStrCopy((vdString_t*)&strs_vv_bx,
              vdStrMid(vdStrDesc((vdString_t*)&strs_vv_bx), 2, VD_STR_MAX));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bx));
    vdSendByte(' ');
    vdStrCopy((vdString_t*)&strs_vv_bxa[1], VD_STRING("12345", 5));
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bxa[1]));
    vdSendByte(' ');
    // Element 0 was never assigned, so the 0 printed here also shows that filling element 1 left
    // it alone.
    vdSendWordVal(vdStrLen(vdStrDesc((vdString_t*)&strs_vv_bxa[0])), 1);
    Line();
    // A ByVal parameter is the procedure's own; a ByRef one is the caller's variable.
    vdSendString(vf_Twice(strs_vv_s));
    vdSendByte(' ');
    vdSendString(vf_Twice(VD_STRTBL(4)));
    vdSendByte(' ');
    vdSendString(strs_vv_s);
    vdSendByte(' ');
    vf_Fill((vdString_t*)&strs_vv_bx);
    vf_Fill(&strs_vv_names[2]);
    vdSendString(vdStrDesc((vdString_t*)&strs_vv_bx));
    vdSendByte(' ');
    vdSendString(strs_vv_names[2]);
    Line();
    {
        // Stores a function result without printing it, so the heap check covers this path too;
        // vvt_s must be freed before its block ends.
        vdString_t vvt_s;
        vdStrInit(&vvt_s, VD_AN_STR);
        vdStrCopy(&vvt_s, vf_Twice(strs_vv_t));
        vdStrFree(&vvt_s);
    }
    // Comparisons and Select Case.
    vdSendBoolVal(VD_BOOL(vdStrCmp(strs_vv_s, VD_STRING("abd", 3), VD_FALSE) < 0));
    vdSendByte(' ');
    vdSendBoolVal(VD_BOOL(vdStrCmp(strs_vv_s, VD_STRING("ab", 2), VD_FALSE) > 0));
    vdSendByte(' ');
    vdSendBoolVal(VD_BOOL(vdStrCmp(strs_vv_s, VD_STRING("ABC", 3), VD_TRUE) == 0));
    vdSendByte(' ');
    vdSendBoolVal(VD_BOOL(
        vdStrCmp(vdStrDesc((vdString_t*)&strs_vv_fx), VD_STRING("toolo", 5), VD_FALSE) == 0));
    Line();
    for (i = 0; i < 3; i++) {
        vdStrCopy(&vvl_sel, vdStrMid(VD_STRING("b q", 3), i + 1, 1));
        if ((VD_BOOL(vdStrCmp(vvl_sel, VD_STRING("a", 1), VD_FALSE) >= 0) &
             VD_BOOL(vdStrCmp(vvl_sel, VD_STRING("f", 1), VD_FALSE) <= 0)))
            vdSendStrN("low ", 4);
        else if (vdStrCmp(vvl_sel, VD_STRING(" ", 1), VD_FALSE) == 0)
            vdSendStrN("blank ", 6);
        else
            vdSendStrN("else ", 5);
    }
    Line();
    // Conversions.
    vdSendString(vdBoolToString(VD_TRUE));
    vdSendByte(' ');
    vdSendString(vdIntToString(-32768));
    vdSendByte(' ');
    vdSendString(vdUlongToString(4294967295UL));
    vdSendByte(' ');
    vdSendString(vdLongToString(-7));
    vdSendByte(' ');
    vdSendString(vdFloatToString(3.5f, VD_DEF_PRECISION));
    vdSendByte(' ');
    vdSendString(vdFloatToString(1.0f / 3.0f, 3));
    Line();
    // String functions.
    vdSendString(vdStrLeft(strs_vv_t, 2));
    vdSendByte(',');
    vdSendString(vdStrRight(strs_vv_t, 2));
    vdSendByte(',');
    // Position 0 lies before the text and 9 beyond its six characters; both give an empty string,
    // hence the bare commas in the output.
    vdSendString(vdStrMid(strs_vv_t, 0, 3));
    vdSendByte(',');
    vdSendString(vdStrMid(strs_vv_t, 9, 3));
    vdSendByte(',');
    vdSendString(vdStrCase(strs_vv_t, VD_TRUE));
    vdSendByte(',');
    vdSendString(vdStrTrim(VD_STRING("  in  ", 6)));
    vdSendByte(',');
    vdSendString(vdStrFromChar(65));
    vdSendByte(',');
    vdSendByteVal(vdStrChar(strs_vv_t, 2));
    vdSendByte(',');
    // Searches from position 1 ignoring case, so "C-" matches the "c-" at 3.
    vdSendByteVal(vdStrFind(strs_vv_t, VD_STRING("C-", 2), 1, VD_TRUE));
    vdSendByte(',');
    // C builds both strings before the call, though only "2" is printed; neither may stay
    // allocated if the heap check is to hold.
    vdSendString(vdStrSelect(VD_FALSE, vdIntToString(1), vdIntToString(2)));
    vdSendByte(',');
    // Replaces from position 2 as many characters as are given, here four, so "abc-42" becomes
    // "aXYZW2" and keeps its length of 6.
    vdStrSet(&strs_vv_t, 2, VD_STR_MAX, VD_STRING("XYZW", 4));
    vdSendString(strs_vv_t);
    Line();
    // Long texts stop at 255 characters.
    for (i = 0; i < 20; i++)
        vdStrCopy(&strs_vv_s, vdStrCat(strs_vv_s, VD_STRING("0123456789abcdef", 16)));
    // 3 + 20 * 16 would be 323; the limit is met in the sixteenth round, which goes from 243
    // characters to 255.
    vdSendWordVal(vdStrLen(strs_vv_s), 0);
    Line();
    // A string whose capacity is not known takes nothing.
    vdStrCopy((vdString_t*)&strs_vv_raw.s, VD_STRING("overrun", 7));
    vdSendWordVal(vdStrLen(vdStrDesc((vdString_t*)&strs_vv_raw.s)), 0);
    vdSendByte(' ');
    vdSendByteVal(strs_vv_raw.guard);
    Line();
    // No variable or print call takes this result, so it has to be deleted explicitly.
    vdStrDelete(vdStrCat(strs_vv_s, strs_vv_s));
    // The fixed and bounded strings keep their characters inside themselves, so only the
    // allocating ones are freed.
    vdStrFree(&strs_vv_s);
    vdStrFree(&strs_vv_t);
    vdStrFreeN(strs_vv_names, 3);
    vdStrFree(&vvl_sel);
    vdSendStr(vdHeapFree() == strs_vv_heap ? "heap ok" : "heap lost");
    Line();
}
