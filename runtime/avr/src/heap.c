// The heap, bounded by the program's heap settings. With a heap limit the heap runs from
// the limit to the top of RAM and the main task's stack lies below the limit; without one
// the heap is the given number of bytes after the static data and the stack grows down
// from the top of RAM.
//
// Each block is led by a record of its size (the bytes after the record). Blocks are
// taken from the heap's top in use upwards; a freed block goes to a list of free blocks in
// address order, where it merges with a free neighbour, and free room that reaches the
// top goes back above it. An allocation takes the first free block that holds it (its
// upper end, when the rest still makes a free block), else room above the top.
#include "heap.h"
#include <string.h>

// The top in use and the end of the heap (heap.h).
char* vdHeapTop;
char* vdHeapCeiling;

#define VD_RECORD sizeof(uint16_t)

// The free list's head (heap.h).
vdFreeBlock vdHeapFreeList;

static uint8_t* HeapLimit(void) { return (uint8_t*)VD_WORD_VAL(vd_heapLimit); }

static uint8_t* HeapStart(void) { return HeapLimit() ? HeapLimit() : &_end; }

// Runs before main(), after the static data are set up, with the main module's heap
// settings. Nothing lies on the stack yet, so the stack moves below a heap limit here.
void vdHeapStart(void) __attribute__((naked, used, section(".init6")));
void vdHeapStart(void) {
    char* const limit = (char*)HeapLimit();
    char* start = (char*)&_end;
    char* end = start + VD_WORD_VAL(vd_heapSize);
    if (limit) {
        start = limit;
        // A limit above the internal RAM leaves no heap.
        end = limit <= (char*)RAMEND ? (char*)RAMEND + 1 : limit;
        SP = (uint16_t)(limit - 1);
    }
    vdHeapTop = start;
    vdHeapCeiling = end;
}

void vdInitHeap(void) {
    for (uint8_t* p = HeapStart(); p < (uint8_t*)vdHeapCeiling; p++) *p = 0;
}

static char* BlockEnd(const vdFreeBlock* b) { return (char*)b + VD_RECORD + b->size; }

// The first free block that holds `size` bytes, or the room above the top; NULL when
// neither has room.
static char* Take(uint16_t size) {
    if (size < sizeof(vdFreeBlock) - VD_RECORD) size = sizeof(vdFreeBlock) - VD_RECORD;
    for (vdFreeBlock *before = &vdHeapFreeList, *b; (b = before->next); before = b) {
        if (b->size < size) continue;
        const uint16_t rest = (uint16_t)(b->size - size);
        if (rest < sizeof(vdFreeBlock)) {
            before->next = b->next;
            return (char*)b + VD_RECORD;
        }
        b->size = (uint16_t)(rest - VD_RECORD);
        char* const p = BlockEnd(b) + VD_RECORD;
        ((uint16_t*)p)[-1] = size;
        return p;
    }
    const uint16_t need = (uint16_t)(size + VD_RECORD);
    if (need < size || need > (uint16_t)(vdHeapCeiling - vdHeapTop)) return NULL;
    char* const p = vdHeapTop + VD_RECORD;
    ((uint16_t*)p)[-1] = size;
    vdHeapTop += need;
    return p;
}

// The block goes into the free list in address order; then neighbours merge, and a free
// block that ends at the top lowers it.
static void Give(char* p) {
    vdFreeBlock* const freed = (vdFreeBlock*)(p - VD_RECORD);
    vdFreeBlock* before = &vdHeapFreeList;
    while (before->next && before->next < freed) before = before->next;
    freed->next = before->next;
    before->next = freed;
    for (before = &vdHeapFreeList; before->next;) {
        vdFreeBlock* const b = before->next;
        if (BlockEnd(b) == (char*)b->next) {
            b->size = (uint16_t)(b->size + VD_RECORD + b->next->size);
            b->next = b->next->next;
        } else if (BlockEnd(b) == vdHeapTop) {
            vdHeapTop = (char*)b;
            before->next = NULL;
        } else {
            before = b;
        }
    }
}

// A block of `size` bytes that starts with the first `keep` bytes of the block at p: that
// block grown where it lies when it is the last below the top and the heap has room,
// else a new one (NULL when the heap is full), which the caller frees the old block for
// once it has read what it needs. With p NULL simply a new block.
void* vdMemResize(void* p, uint16_t keep, uint16_t size) {
    char* chars = (char*)p;
    uint16_t* const record = (uint16_t*)p - 1;
    vdBeginAtomic if (p && chars + *record == vdHeapTop && size <= (uint16_t)(vdHeapCeiling - chars)) {
        *record = size;
        vdHeapTop = chars + size;
    } else {
        chars = Take(size);
    }
    vdEndAtomic
    // Copied with interrupts on: the new block is the caller's alone.
    if (chars && chars != p) memcpy(chars, p, keep);
    return chars;
}

// Atomic: the clock's tick may give the processor to another task at any time.
void* vdMemAlloc(uint16_t size) {
    void* p;
    vdBeginAtomic p = Take(size);
    vdEndAtomic return p;
}

void vdMemFree(void* p) {
    if (!p) return;
    vdBeginAtomic Give((char*)p);
    vdEndAtomic
}

uint16_t vdMainStackRoom(const uint8_t* sp) {
    const uint8_t* const floor = HeapLimit() ? &_end : (const uint8_t*)vdHeapCeiling;
    return sp > floor ? (uint16_t)(sp - floor) : 0;
}

uint16_t vdHeapSize(void) { return (uint16_t)((uint8_t*)vdHeapCeiling - HeapStart()); }

uint16_t vdHeapStartAddr(void) { return (uint16_t)HeapStart(); }

uint16_t vdHeapEndAddr(void) { return (uint16_t)vdHeapCeiling; }

uint16_t vdFreeListAddr(void) { return (uint16_t)vdHeapFreeList.next; }

uint32_t vdHeapFree(void) {
    uint16_t free;
    vdBeginAtomic free = (uint16_t)(vdHeapCeiling - vdHeapTop);
    for (const vdFreeBlock* b = vdHeapFreeList.next; b; b = b->next) free += (uint16_t)(b->size + VD_RECORD);
    vdEndAtomic return free;
}

// The room above the heap's top in use: the largest block an allocation can still take
// there, beside the free list.
uint16_t vdHeapHeadRoom(void) {
    uint16_t room;
    vdBeginAtomic room = (uint16_t)(vdHeapCeiling - vdHeapTop);
    vdEndAtomic return room;
}
