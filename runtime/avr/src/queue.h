// What the serial channels share with the queues: a byte added to a queue (false when it
// is full) and the oldest taken out (-1 when it is empty), each with interrupts off. They
// are inline so that an interrupt routine that calls them saves no more registers than
// it uses.
#ifndef VD_QUEUE_H
#define VD_QUEUE_H

#include "vandrel.h"

static inline VD_INLINE uint8_t* vdQueueData(vdQueue_t* q) {
    return (uint8_t*)q + sizeof(vdQueue_t);
}

static inline VD_INLINE uint8_t vdQueueAdd(vdQueue_t* q, uint8_t value) {
    if (q->vd_count >= q->vd_cap) return 0;
    uint16_t at = q->vd_head + q->vd_count;
    if (at >= q->vd_cap) at -= q->vd_cap;
    vdQueueData(q)[at] = value;
    q->vd_count++;
    return 1;
}

static inline VD_INLINE int16_t vdQueueRemove(vdQueue_t* q) {
    if (!q->vd_count) return -1;
    const uint8_t value = vdQueueData(q)[q->vd_head];
    if (++q->vd_head >= q->vd_cap) q->vd_head = 0;
    q->vd_count--;
    return value;
}

#endif
