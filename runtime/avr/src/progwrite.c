// Writes to program memory: each Flash page the bytes fall in is read into a page buffer
// from the heap (the build keeps room for one), changed, and written back whole by the
// page write routine: the runtime's own in the boot block, or the boot loader's.
#include "vandrel.h"
#include <avr/eeprom.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <string.h>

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

void vdProgMemWrite(vdProgAddr_t address, const void* ram, uint16_t n) {
    const uint8_t* from = (const uint8_t*)ram;
    uint8_t* buffer = n ? (uint8_t*)vdMemAlloc(SPM_PAGESIZE) : NULL;
    if (!buffer) return;
    while (n) {
        const vdProgAddr_t page = address & ~PAGE_MASK;
        const uint16_t at = (uint16_t)(address - page);
        const uint16_t count = n < SPM_PAGESIZE - at ? n : SPM_PAGESIZE - at;
        if (IsProtected(page)) break;
        vdProgMemRead(page, buffer, SPM_PAGESIZE);
        if (memcmp(buffer + at, from, count) != 0) {
            memcpy(buffer + at, from, count);
            WritePage(page, buffer);
        }
        address += count;
        from += count;
        n -= count;
    }
    vdMemFree(buffer);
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
