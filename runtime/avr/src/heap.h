// What the heap's routines share with the string engine: a block of the allocator that
// grows where it lies, in line, so that an append costs no call before its copy.
#ifndef VD_HEAP_H
#define VD_HEAP_H
#include "vandrel.h"

// The allocator's own records (heap.c): the top of the heap in use and the heap's end.
extern char* vdHeapTop;
extern char* vdHeapCeiling;

void* vdMemResize(void* p, uint16_t keep, uint16_t size);

// A block grows where it lies, up to top, when it is the last in use and the heap has
// room above it: its size record and the heap's top move. Otherwise nothing changes and
// the answer is 0.
static inline VD_INLINE uint8_t vdHeapGrowTo(char* p, char* top) {
    uint8_t grown = 0;
    size_t* const record = (size_t*)p - 1;
    vdBeginAtomic char* const last = vdHeapTop;
    if (p + *record == last) {
        grown = top <= last || top <= vdHeapCeiling;
        if (grown && top > last) {
            *record = (size_t)(top - p);
            vdHeapTop = top;
        }
    }
    vdEndAtomic return grown;
}
#endif
