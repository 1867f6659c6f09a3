// The heap: avr-libc's allocator, bounded by the program's heap settings. With a heap
// limit the heap runs from the limit to the top of RAM and the main task's stack lies
// below the limit; without one the heap is the given number of bytes after the static
// data and the stack grows down from the top of RAM.
#include "heap.h"

// The main task's stack top below a heap limit, null without one.
uint8_t* vdMainStackTop;

static void InitHeapArea(uint8_t* limit, uint16_t size) {
    if (limit) {
        __malloc_heap_start = (char*)limit;
        __malloc_heap_end = (char*)RAMEND + 1;
        vdMainStackTop = limit - 1;
    } else {
        __malloc_heap_start = (char*)&_end;
        __malloc_heap_end = (char*)&_end + size;
    }
}

// Runs before main(), after the static data are set up, with the main module's heap
// settings. Nothing lies on the stack yet, so the stack moves below a heap limit here.
void vdHeapStart(void) __attribute__((naked, used, section(".init6")));
void vdHeapStart(void) {
    InitHeapArea((uint8_t*)VD_WORD_VAL(vd_heapLimit), VD_WORD_VAL(vd_heapSize));
    if (vdMainStackTop) SP = (uint16_t)vdMainStackTop;
}

void vdInitHeap(void) {
    for (uint8_t* p = (uint8_t*)__malloc_heap_start; p < (uint8_t*)__malloc_heap_end; p++) *p = 0;
}

// Atomic: the clock's tick may give the processor to another task at any time.
void* vdMemAlloc(uint16_t size) {
    void* p;
    vdBeginAtomic p = malloc(size);
    vdEndAtomic return p;
}

void vdMemFree(void* p) {
    vdBeginAtomic free(p);
    vdEndAtomic
}

uint16_t vdMainStackRoom(const uint8_t* sp) {
    const uint8_t* const floor = vdMainStackTop ? &_end : (const uint8_t*)__malloc_heap_end;
    return sp > floor ? (uint16_t)(sp - floor) : 0;
}

uint16_t vdHeapSize(void) { return (uint16_t)(__malloc_heap_end - __malloc_heap_start); }

uint16_t vdHeapStartAddr(void) { return (uint16_t)__malloc_heap_start; }

uint16_t vdHeapEndAddr(void) { return (uint16_t)__malloc_heap_end; }

// The allocator's list of free chunks, each led by its size (its heap top: heap.h).
extern void* __flp;
struct vdFreeChunk {
    size_t size;
    struct vdFreeChunk* next;
};

// The heap's top in use.
static const char* HeapTop(void) { return __brkval ? __brkval : __malloc_heap_start; }

uint16_t vdFreeListAddr(void) { return (uint16_t)__flp; }

uint32_t vdHeapFree(void) {
    uint16_t free = (uint16_t)(__malloc_heap_end - HeapTop());
    for (const struct vdFreeChunk* chunk = (const struct vdFreeChunk*)__flp; chunk; chunk = chunk->next)
        free += (uint16_t)(chunk->size + sizeof(size_t));
    return free;
}

// The room above the heap's top in use: the largest block an allocation can still take
// there, beside the free list.
uint16_t vdHeapHeadRoom(void) {
    uint16_t room;
    vdBeginAtomic room = (uint16_t)(__malloc_heap_end - HeapTop());
    vdEndAtomic return room;
}
