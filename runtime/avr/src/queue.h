// What the serial channels share with the queues: a byte added to a queue (false when it
// is full) and the oldest taken out (-1 when it is empty), each with interrupts off.
#ifndef VD_QUEUE_H
#define VD_QUEUE_H

#include "vandrel.h"

uint8_t vdQueueAdd(vdQueue_t* q, uint8_t value);
int16_t vdQueueRemove(vdQueue_t* q);

#endif
