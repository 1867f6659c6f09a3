// Queues: a ring of bytes behind a nine-byte record (vandrel.h). The serial channels'
// interrupts fill and drain them, so every change is made with interrupts off. A call
// that needs bytes or room that are not there gives the other tasks their turn until
// they come.
#include "tasking.h"
#include "queue.h"

void vdInitQueue(vdQueue_t* queue, uint16_t size) {
    uint8_t* p = (uint8_t*)queue;
    for (uint8_t i = 0; i < sizeof(vdQueue_t); i++) p[i] = 0;
    queue->vd_cap = size > sizeof(vdQueue_t) ? (uint16_t)(size - sizeof(vdQueue_t)) : 0;
}

// Bytes taken from the receive queue of a channel with a receive flow line may let the
// other side go on; the serial library defines it.
void vdFlowRoom(vdQueue_t* queue) __attribute__((weak));

static void Taken(vdQueue_t* q) {
    if (q->vd_ctl && vdFlowRoom) vdFlowRoom(q);
}

void vdClearQueue(vdQueue_t* queue) {
    vdBeginAtomic queue->vd_head = 0;
    queue->vd_count = 0;
    vdEndAtomic Taken(queue);
}

// The oldest `count` bytes are dropped (all it holds when there are fewer); nothing waits.
void vdDrainQueue(vdQueue_t* queue, uint16_t count) {
    vdBeginAtomic if (count > queue->vd_count) count = queue->vd_count;
    queue->vd_head = (uint16_t)(queue->vd_head + count);
    if (queue->vd_head >= queue->vd_cap)
        queue->vd_head = (uint16_t)(queue->vd_head - queue->vd_cap);
    queue->vd_count = (uint16_t)(queue->vd_count - count);
    vdEndAtomic Taken(queue);
}

int16_t vdGetQueueCount(vdQueue_t* queue) {
    uint16_t count;
    vdBeginAtomic count = queue->vd_count;
    vdEndAtomic return (int16_t)count;
}

int16_t vdGetQueueSize(vdQueue_t* queue) { return (int16_t)queue->vd_cap; }

int16_t vdGetQueueSpace(vdQueue_t* queue) {
    return (int16_t)(queue->vd_cap - (uint16_t)vdGetQueueCount(queue));
}

// The channel that sends what a queue holds is told of new bytes; the serial library
// defines it.
void vdComSend(uint8_t channel) __attribute__((weak));

// Puts one byte, waiting for room.
static void Put(vdQueue_t* q, uint8_t value) {
    for (;;) {
        uint8_t done;
        vdBeginAtomic done = vdQueueAdd(q, value);
        vdEndAtomic if (done) break;
        vdYield();
    }
    if (q->vd_chan && vdComSend) vdComSend(q->vd_chan);
}

void vdPutQueueByte(vdQueue_t* queue, uint8_t value) { Put(queue, value); }

void vdPutQueue(vdQueue_t* queue, const void* data, uint16_t count) {
    const uint8_t* p = (const uint8_t*)data;
    while (count--) Put(queue, *p++);
}

void vdPutQueueStr(vdQueue_t* queue, vdString_t text) {
    for (uint8_t i = 0; i < text.len; i++)
        Put(queue, text.type == VD_PGM_STR ? pgm_read_byte(text.data + i) : (uint8_t)text.data[i]);
    vdStrDelete(text);
}

// Copies the oldest count bytes; takes them out of the queue when asked.
static void Copy(vdQueue_t* q, uint8_t* to, uint16_t count, uint8_t take) {
    vdBeginAtomic uint16_t at = q->vd_head;
    for (uint16_t i = 0; i < count; i++) {
        to[i] = vdQueueData(q)[at];
        if (++at >= q->vd_cap) at = 0;
    }
    if (take) {
        q->vd_head = at;
        q->vd_count -= count;
    }
    vdEndAtomic if (take) Taken(q);
}

// Waits until the queue holds count bytes: for at most `ticks` clock ticks when limited
// (and the clock runs), else as long as it takes. True when they came.
static uint8_t WaitFor(vdQueue_t* q, uint16_t count, uint8_t limited, uint16_t ticks) {
    const uint16_t start = limited && &vd_rtc ? vdSleepClock() : 0;
    while ((uint16_t)vdGetQueueCount(q) < count) {
        if (limited && (!&vd_rtc || (uint16_t)(vdSleepClock() - start) >= ticks)) return 0;
        vdYield();
    }
    return 1;
}

void vdGetQueue(vdQueue_t* queue, void* data, uint16_t count) {
    WaitFor(queue, count, 0, 0);
    Copy(queue, (uint8_t*)data, count, 1);
}

void vdGetQueueEx(vdQueue_t* queue, void* data, uint16_t count, uint16_t ticks, uint8_t* ok) {
    const uint8_t came = WaitFor(queue, count, 1, ticks);
    if (came) Copy(queue, (uint8_t*)data, count, 1);
    if (ok) *ok = came ? VD_TRUE : VD_FALSE;
}

void vdPeekQueue(vdQueue_t* queue, void* data, uint16_t count) {
    WaitFor(queue, count, 0, 0);
    Copy(queue, (uint8_t*)data, count, 0);
}

uint8_t vdGetQueueByte(vdQueue_t* queue) {
    uint8_t value;
    vdGetQueue(queue, &value, 1);
    return value;
}

// What the queue holds now, at most count bytes, as a String.
vdString_t vdGetQueueString(vdQueue_t* queue, uint8_t count) {
    vdString_t s = {0, VD_TMP_STR, NULL};
    uint16_t held = (uint16_t)vdGetQueueCount(queue);
    if (held > count) held = count;
    if (!held) return s;
    char* chars = (char*)vdMemAlloc(held);
    if (!chars) return s;
    Copy(queue, (uint8_t*)chars, held, 1);
    s.len = (uint8_t)held;
    s.data = chars;
    return s;
}

// The place (from 1) of a byte, or of a run of bytes, in what the queue holds; 0 when it
// is not there.
uint16_t vdFindPatternInQueue(vdQueue_t* queue, const uint8_t* pattern, uint16_t count) {
    uint16_t found = 0;
    vdBeginAtomic const uint16_t held = queue->vd_count;
    for (uint16_t from = 0; !found && count && from + count <= held; from++) {
        uint16_t i = 0, at = queue->vd_head + from;
        if (at >= queue->vd_cap) at -= queue->vd_cap;
        while (i < count && vdQueueData(queue)[at] == pattern[i]) {
            i++;
            if (++at >= queue->vd_cap) at = 0;
        }
        if (i == count) found = (uint16_t)(from + 1);
    }
    vdEndAtomic return found;
}

uint16_t vdFindInQueue(vdQueue_t* queue, uint8_t value) {
    return vdFindPatternInQueue(queue, &value, 1);
}
