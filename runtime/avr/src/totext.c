// Values as String values, in the console's number formats (print.c): a member of its
// own, so that a program that only prints links no string engine and no heap.
#include "vandrel.h"

vdString_t vdBoolToString(uint8_t value) {
    uint8_t length;
    const char* text = vdBoolText(value, &length);
    return vdStrConst(text, length, VD_PGM_STR);
}

static vdString_t DwordText(uint32_t value, uint8_t isSigned) {
    char text[VD_NUM_TEXT_SIZE];
    return vdMakeString(text, vdFormatDword(text, value, isSigned), VD_TMP_STR);
}

vdString_t vdByteToString(uint8_t value) { return DwordText(value, 0); }

vdString_t vdIntToString(int16_t value) { return DwordText((uint32_t)(int32_t)value, 1); }

vdString_t vdUintToString(uint16_t value) { return DwordText(value, 0); }

vdString_t vdLongToString(int32_t value) { return DwordText((uint32_t)value, 1); }

vdString_t vdUlongToString(uint32_t value) { return DwordText(value, 0); }

vdString_t vdFloatToString(float value, uint8_t digits) {
    char text[VD_NUM_TEXT_SIZE];
    return vdMakeString(text, vdFormatFloat(text, value, digits), VD_TMP_STR);
}
