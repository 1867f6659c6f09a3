// Memories: searches in RAM and program memory, reads of program memory (by a byte
// address that may pass 64 KB on the chips that have more), comparisons of blocks in any
// memory, and the program's extent as the build placed it.
#include "vandrel.h"

// The offset of the first of count bytes that equals value (with bit 0 of flags: that
// differs from it), 0xffff when none; in program memory or in RAM. No call through a
// pointer: the stack analysis follows every call.
static uint16_t Find(uint8_t inProgram, vdProgAddr_t address, uint16_t count, uint8_t value,
                     uint8_t flags) {
    for (uint16_t i = 0; i < count; i++) {
        const uint8_t b =
            inProgram ? vdProgMemReadByte(address + i) : *(const uint8_t*)(uint16_t)(address + i);
        if ((b == value) != (flags & 1)) return i;
    }
    return 0xffff;
}

uint8_t vdProgMemReadByte(vdProgAddr_t address) {
#if defined(RAMPZ)
    return pgm_read_byte_far(address);
#else
    return pgm_read_byte((uint16_t)address);
#endif
}

// One byte of a block in its memory.
static uint8_t BlockByte(const uint8_t* p, uint8_t memory) {
    if (memory == VD_MEM_PROGRAM) return vdProgMemReadByte(VD_PROG_MEM(p));
    if (memory == VD_MEM_PERSIST) return vdPersistReadByte(p);
    return *p;
}

int16_t vdBlockCompare(const void* a, uint8_t aMemory, const void* b, uint8_t bMemory,
                       uint16_t n) {
    const uint8_t* p = (const uint8_t*)a;
    const uint8_t* q = (const uint8_t*)b;
    for (uint16_t i = 0; i < n; i++) {
        const int16_t difference = (int16_t)BlockByte(p + i, aMemory) - BlockByte(q + i, bMemory);
        if (difference) return difference;
    }
    return 0;
}

uint16_t vdMemFind(vdAddress_t address, uint16_t count, uint8_t value, uint8_t flags) {
    return Find(0, address, count, value, flags);
}

uint16_t vdProgMemFind(vdProgAddr_t address, uint16_t count, uint8_t value, uint8_t flags) {
    return Find(1, address, count, value, flags);
}

void vdProgMemRead(vdProgAddr_t address, void* ram, uint16_t n) {
    uint8_t* p = (uint8_t*)ram;
    for (uint16_t i = 0; i < n; i++) p[i] = vdProgMemReadByte(address + i);
}

uint16_t vdProgMemReadWord(vdProgAddr_t address) {
    uint16_t value;
    vdProgMemRead(address, &value, sizeof value);
    return value;
}

uint32_t vdProgMemReadDword(vdProgAddr_t address) {
    uint32_t value;
    vdProgMemRead(address, &value, sizeof value);
    return value;
}

float vdProgMemReadFloat(vdProgAddr_t address) {
    float value;
    vdProgMemRead(address, &value, sizeof value);
    return value;
}

// A String in place: its length and type, then its characters. A type of neither bounded
// kind (program memory never written) reads as an empty string. The characters are copied:
// a later write of the same Flash leaves the value alone.
vdString_t vdProgMemReadString(vdProgAddr_t address) {
    uint8_t head[2];
    vdProgMemRead(address, head, sizeof head);
    const uint8_t n = head[1] == VD_BX_FULL || head[1] == VD_BX_PART ? head[0] : 0;
    char* chars = n ? (char*)vdMemAlloc(n) : NULL;
    if (!chars) return vdStrConst(NULL, 0, VD_RAM_STR);
    vdProgMemRead(address + 2, chars, n);
    return vdStrConst(chars, n, VD_TMP_STR);
}

// A String table's strings are never written: the value lends their characters.
vdString_t vdProgMemReadStringTbl(vdProgAddr_t entry) {
    const char* string = (const char*)vdProgMemReadWord(entry);
    return vdStrConst(string + 2, vdProgMemReadByte(VD_PROG_MEM(string)), VD_PGM_STR);
}

// The image's end in program memory (its code and the initial values of its data), the
// end of its static RAM (the heap starts there), and the end of its Persistent data (the
// system area included).
uint32_t vdEndCode(void) { return VD_DWORD_VAL(__data_load_end); }

uint16_t vdEndRAM(void) { return (uint16_t)&_end; }

uint16_t vdEndEEPROM(void) { return VD_WORD_VAL(__eeprom_end); }
