// The heap: avr-libc's allocator, bounded by the program's heap settings. With a heap
// limit the heap runs from the limit to the top of RAM and the main task's stack lies
// below the limit; without one the heap is the given number of bytes after the static
// data and the stack grows down from the top of RAM.
#include "vandrel.h"
#include <stdlib.h>

uint8_t *vdMainStackTop;

void vdInitHeapArea(uint8_t *limit, uint16_t size)
{
    if (limit) {
        __malloc_heap_start = (char *)limit;
        __malloc_heap_end = (char *)RAMEND + 1;
        vdMainStackTop = limit - 1;
    } else {
        __malloc_heap_start = (char *)&_end;
        __malloc_heap_end = (char *)&_end + size;
    }
}

void vdInitHeap(void)
{
    for (uint8_t *p = (uint8_t *)__malloc_heap_start; p < (uint8_t *)__malloc_heap_end; p++)
        *p = 0;
}

void *vdMemAlloc(uint16_t size)
{
    return malloc(size);
}

void vdMemFree(void *p)
{
    free(p);
}

uint16_t vdHeapSize(void)
{
    return (uint16_t)(__malloc_heap_end - __malloc_heap_start);
}
