// What the heap's routines share with the string engine: the allocator's records, which
// the in-line append reads to grow the heap's last block where it lies (or to take a
// first block at the top), and the routine that grows or moves a block.
#ifndef VD_HEAP_H
#define VD_HEAP_H
#include "vandrel.h"

// The allocator's own records (heap.c): the top of the heap in use and the heap's end.
extern char* vdHeapTop;
extern char* vdHeapCeiling;

// A free block: its size record and the next free block, at a higher address.
typedef struct vdFreeBlock {
    uint16_t size;
    struct vdFreeBlock* next;
} vdFreeBlock;

// The free list's head: its first free block in `next` (none when the list is empty).
extern vdFreeBlock vdHeapFreeList;

void* vdMemResize(void* p, uint16_t keep, uint16_t size);
#endif
