// The main task of a program without multitasking: the entry routine runs on the
// processor's stack (moved below the heap limit when one is set) and the program ends
// when it returns. Yield does nothing; a sleep or a wait for an interrupt waits, the
// processor idle between interrupts. The only task is the main task: it is always valid,
// and ResumeTask and RunTask (from an interrupt routine) end its wait for an interrupt.
#include "interrupts.h"
#include "tasking.h"
#include <avr/sleep.h>

// The entry routine, named by the program's value list.
extern void vd_mainTaskAddr(void);

// The main task's record: its address names the task (task_st_refs.c holds the
// references a program reads, so that one that reads none starts with no data to copy).
vdTask_t vd_onlyTask;

void vdStartOnlyTask(void) {
    sei();
    vd_mainTaskAddr();
    vdHalt();
}

void vdYield(void) {}

void vdTaskSleep(uint16_t ticks) {
    const uint16_t start = vdSleepClock();
    while ((uint16_t)(vdSleepClock() - start) < ticks) {
        sleep_enable();
        sleep_cpu();
        sleep_disable();
    }
}

void vdTaskDelayUntilTick(void) {
    const uint16_t start = vdSleepClock();
    while (vdSleepClock() == start)
        ;
}

void vdTaskLock(void* task) { (void)task; }

void vdTaskUnlock(void* task) { (void)task; }

uint8_t vdTaskIsLocked(void* task) {
    (void)task;
    return VD_FALSE;
}

uint8_t vdTaskStatus(void* task) {
    (void)task;
    return VD_TASK_READY;
}

void vdTaskExit(void* task) {
    (void)task;
    vdHalt();
}

// The interrupt wait in progress (its task state), 0 for none.
static volatile uint8_t waiting;

void vdTaskWaitFor(uint8_t status) {
    for (waiting = status; waiting;) vdIdleForInterrupt();
}

void vdTaskWakeWaiting(uint8_t status) {
    if (waiting == status) waiting = 0;
}

static uint8_t IsMainTask(void* task) { return !task || task == &vd_onlyTask; }

uint8_t vdTaskIsValid(void* task) { return VD_BOOL(IsMainTask(task)); }

void vdTaskResume(void* task) {
    if (IsMainTask(task)) waiting = 0;
}

void vdTaskRun(void* task) { vdTaskResume(task); }

uint16_t vdTaskHeadRoom(void* task) {
    (void)task;
    return vdMainStackRoom((const uint8_t*)(uint16_t)SP);
}
