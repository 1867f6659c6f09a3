// Objects of classes: the iterators that construct, set up and destroy the objects of an
// array, one call per object.
#include "vandrel.h"

void vdObjIterator(void* first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size) {
    uint8_t* object = (uint8_t*)first;
    for (; count; count--, object += size) f(object);
}

void vdRevObjIterator(void* first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size) {
    uint8_t* object = (uint8_t*)first + (uint32_t)count * size;
    while (count--) {
        object -= size;
        f(object);
    }
}

// Objects of C++ classes: a class with a virtual destructor names the deleting form of
// it, which calls operator delete (here by its linkage name). Objects live in static
// memory or on a stack and are never allocated with new, so there is nothing to free.
void _ZdlPv(void* object);
void _ZdlPv(void* object) { (void)object; }

// The entry of an abstract method in a C++ class's table: a call through it is a fault
// of the program, which stops here.
void __cxa_pure_virtual(void);
void __cxa_pure_virtual(void) { vdHalt(); }
