// Objects of classes: the iterators that construct, set up and destroy the objects of an
// array, one call per object.
#include "vandrel.h"

void vdObjIterator(void *first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size)
{
    uint8_t *object = (uint8_t *)first;
    for (; count; count--, object += size)
        f(object);
}

void vdRevObjIterator(void *first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size)
{
    uint8_t *object = (uint8_t *)first + (uint32_t)count * size;
    while (count--) {
        object -= size;
        f(object);
    }
}
