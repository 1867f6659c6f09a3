// Writes to program memory: each Flash page the bytes fall in is read into a page buffer
// from the heap (the build keeps room for one), changed, and written back whole by the
// page write routine: the runtime's own in the boot block, or the boot loader's.
#include "vandrel.h"
#include <avr/eeprom.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>

void vd_writeFlashPage(vdProgAddr_t page, const uint8_t* data);
// The same routine seen as data, so that its byte address can be taken on every chip.
extern const uint8_t vdFlashWriteCode __asm__("vd_writeFlashPage");

#define PAGE_MASK ((vdProgAddr_t)SPM_PAGESIZE - 1)

// The page write routine lives at the end of program memory: its page and every one after
// it are never rewritten, so a stray address cannot destroy the code that writes.
static uint8_t IsProtected(vdProgAddr_t page) {
    return page >= (pgm_get_far_address(vdFlashWriteCode) & ~PAGE_MASK);
}

// One page, with interrupts off while Flash is busy; an EEPROM write in progress ends first.
static void WritePage(vdProgAddr_t page, const uint8_t* data) {
    const uint8_t state = SREG;
    cli();
    eeprom_busy_wait();
    vd_writeFlashPage(page, data);
    SREG = state;
}

// What a write puts down: bytes of RAM, or a String in place (its length and type, its
// characters, and its capacity after them while it has room left).
typedef struct {
    const uint8_t* ram;
    vdString_t text;
    uint8_t capacity;
} Source;

static uint8_t SourceByte(const Source* from, uint16_t i) {
    if (from->ram) return from->ram[i];
    const vdString_t* s = &from->text;
    if (i == 0) return s->len;
    if (i == 1) return s->len == from->capacity ? VD_BX_FULL : VD_BX_PART;
    if (i - 2 >= s->len) return from->capacity;
    if (s->type == VD_PGM_STR) return pgm_read_byte(s->data + i - 2);
    return (uint8_t)s->data[i - 2];
}

// Only the pages whose bytes change are written.
static void Write(vdProgAddr_t address, const Source* from, uint16_t n) {
    uint8_t* buffer = n ? (uint8_t*)vdMemAlloc(SPM_PAGESIZE) : NULL;
    if (!buffer) return;
    for (uint16_t done = 0; done < n;) {
        const vdProgAddr_t page = address & ~PAGE_MASK;
        const uint16_t at = (uint16_t)(address - page);
        const uint16_t count = n - done < SPM_PAGESIZE - at ? n - done : SPM_PAGESIZE - at;
        if (IsProtected(page)) break;
        vdProgMemRead(page, buffer, SPM_PAGESIZE);
        uint8_t changed = 0;
        for (uint16_t i = 0; i < count; i++) {
            const uint8_t b = SourceByte(from, done + i);
            changed |= buffer[at + i] != b;
            buffer[at + i] = b;
        }
        if (changed) WritePage(page, buffer);
        address += count;
        done += count;
    }
    vdMemFree(buffer);
}

void vdProgMemWrite(vdProgAddr_t address, const void* ram, uint16_t n) {
    const Source from = {(const uint8_t*)ram, {0, 0, NULL}, 0};
    Write(address, &from, n);
}

// What does not fit the capacity is cut off: the write never passes the variable's bytes.
void vdProgMemWriteString(vdProgAddr_t address, vdString_t value, uint8_t capacity) {
    Source from = {NULL, value, capacity};
    if (from.text.len > capacity) from.text.len = capacity;
    Write(address, &from, 2 + from.text.len + (from.text.len < capacity));
    vdStrDelete(value);
}

void vdProgMemWriteByte(vdProgAddr_t address, uint8_t value) {
    vdProgMemWrite(address, &value, sizeof value);
}

void vdProgMemWriteWord(vdProgAddr_t address, uint16_t value) {
    vdProgMemWrite(address, &value, sizeof value);
}

void vdProgMemWriteDword(vdProgAddr_t address, uint32_t value) {
    vdProgMemWrite(address, &value, sizeof value);
}

void vdProgMemWriteFloat(vdProgAddr_t address, float value) {
    vdProgMemWrite(address, &value, sizeof value);
}
