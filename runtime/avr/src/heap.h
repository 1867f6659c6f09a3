// What the heap's routines share with the string engine: the allocator's records, which
// the in-line append reads to grow the heap's last block where it lies, and the routine
// that grows or moves a block.
#ifndef VD_HEAP_H
#define VD_HEAP_H
#include "vandrel.h"

// The allocator's own records (heap.c): the top of the heap in use and the heap's end.
extern char* vdHeapTop;
extern char* vdHeapCeiling;

void* vdMemResize(void* p, uint16_t keep, uint16_t size);
#endif
