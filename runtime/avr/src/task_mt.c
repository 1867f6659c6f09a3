// Multitasking: the tasks share the processor in turn. A task gives it up at Yield, at a
// sleep or delay and when it ends; while the real-time clock runs, its tick also takes
// the processor from a task that does not hold the lock and gives it to the next ready
// one. The program ends when its last task has ended.
//
// A task not running keeps its registers on its own stack: its return address, r0,
// SREG, r1 to r31, and RAMPZ and EIND where the chip has them: 35 bytes, 38 with a
// three-byte program counter and both of those (the ATmega2560). The code that
// saves and restores them lies between the labels __vd_task_switcher_begin__ and
// __vd_task_switcher_end__: the stack analysis counts the context as the task's base
// need, not as a use of that code. The choice of the next task runs on a stack of its
// own, as does the clock's work when its tick takes the processor.
#include "interrupts.h"
#include "tasking.h"
#include <stdarg.h>
#include <string.h>

extern void vd_mainTaskAddr(void);

static vdTask_t mainTask;
vdTaskRef_t vd_curTask = {&mainTask, &mainTask};
vdTaskRef_t vd_mainTask = {&mainTask, &mainTask};
// The running task's record, where the switcher finds it.
vdTask_t* vd_curTCB = &mainTask;
static uint8_t lockCount;
// The task RunTask named: it takes the processor at the next switch.
static vdTask_t* runNext;
// Set while the next task is chosen, on the switcher's stack.
uint8_t vd_inScheduler;

#define VD_SWITCH_STACK_SIZE 96
uint8_t vd_switchStack[VD_SWITCH_STACK_SIZE];

// ---- The switcher ----

// RAMPZ and EIND (I/O 0x3B and 0x3C on every chip that has them) belong to the task: a
// switch between setting RAMPZ and a program-memory read above 64 KB must not change it.
#if defined(RAMPZ)
#define VD_RAMPZ_SIZE 1
#define VD_SAVE_RAMPZ \
    "in r0, 0x3B\n\t" \
    "push r0\n\t"
#define VD_RESTORE_RAMPZ \
    "pop r0\n\t"         \
    "out 0x3B, r0\n\t"
#else
#define VD_RAMPZ_SIZE 0
#define VD_SAVE_RAMPZ
#define VD_RESTORE_RAMPZ
#endif
#if defined(EIND)
#define VD_EIND_SIZE 1
#define VD_SAVE_EIND  \
    "in r0, 0x3C\n\t" \
    "push r0\n\t"
#define VD_RESTORE_EIND \
    "pop r0\n\t"        \
    "out 0x3C, r0\n\t"
#else
#define VD_EIND_SIZE 0
#define VD_SAVE_EIND
#define VD_RESTORE_EIND
#endif

// Where the saved SREG lies above the stack pointer: behind r1 to r31 and the registers
// saved after them.
#define VD_SREG_OFFSET (32 + VD_RAMPZ_SIZE + VD_EIND_SIZE)

// vdTaskSwitch: called by a task that gives up the processor. The clock's interrupt
// (vd_rtcSwitchEntry, the vector of a program whose clock runs) saves the same context and, unless
// the tick came while the next task was being chosen, gives the processor to the next ready task
// unless the running one holds the lock.
#define VD_SAVE_CONTEXT   \
    "push r0\n\t"         \
    "in r0, __SREG__\n\t" \
    "cli\n\t"             \
    "push r0\n\t"         \
    "push r1\n\t"         \
    "clr r1\n\t"          \
    "push r2\n\t"         \
    "push r3\n\t"         \
    "push r4\n\t"         \
    "push r5\n\t"         \
    "push r6\n\t"         \
    "push r7\n\t"         \
    "push r8\n\t"         \
    "push r9\n\t"         \
    "push r10\n\t"        \
    "push r11\n\t"        \
    "push r12\n\t"        \
    "push r13\n\t"        \
    "push r14\n\t"        \
    "push r15\n\t"        \
    "push r16\n\t"        \
    "push r17\n\t"        \
    "push r18\n\t"        \
    "push r19\n\t"        \
    "push r20\n\t"        \
    "push r21\n\t"        \
    "push r22\n\t"        \
    "push r23\n\t"        \
    "push r24\n\t"        \
    "push r25\n\t"        \
    "push r26\n\t"        \
    "push r27\n\t"        \
    "push r28\n\t"        \
    "push r29\n\t"        \
    "push r30\n\t"        \
    "push r31\n\t" VD_SAVE_RAMPZ VD_SAVE_EIND
#define VD_RESTORE_CONTEXT           \
    VD_RESTORE_EIND VD_RESTORE_RAMPZ \
        "pop r31\n\t"                \
        "pop r30\n\t"                \
        "pop r29\n\t"                \
        "pop r28\n\t"                \
        "pop r27\n\t"                \
        "pop r26\n\t"                \
        "pop r25\n\t"                \
        "pop r24\n\t"                \
        "pop r23\n\t"                \
        "pop r22\n\t"                \
        "pop r21\n\t"                \
        "pop r20\n\t"                \
        "pop r19\n\t"                \
        "pop r18\n\t"                \
        "pop r17\n\t"                \
        "pop r16\n\t"                \
        "pop r15\n\t"                \
        "pop r14\n\t"                \
        "pop r13\n\t"                \
        "pop r12\n\t"                \
        "pop r11\n\t"                \
        "pop r10\n\t"                \
        "pop r9\n\t"                 \
        "pop r8\n\t"                 \
        "pop r7\n\t"                 \
        "pop r6\n\t"                 \
        "pop r5\n\t"                 \
        "pop r4\n\t"                 \
        "pop r3\n\t"                 \
        "pop r2\n\t"                 \
        "pop r1\n\t"                 \
        "pop r0\n\t"                 \
        "out __SREG__, r0\n\t"       \
        "pop r0\n\t"                 \
        "ret\n\t"
// The stack pointer into the running task's record, then the switcher's stack.
#define VD_LEAVE_TASK \
    "lds r30, vd_curTCB\n\t" "lds r31, vd_curTCB+1\n\t" "in r24, __SP_L__\n\t" \
    "in r25, __SP_H__\n\t" "std Z+2, r24\n\t" "std Z+3, r25\n\t" \
    "ldi r24, lo8(vd_switchStack+" VD_STR(VD_SWITCH_STACK_SIZE) "-1)\n\t" \
    "ldi r25, hi8(vd_switchStack+" VD_STR(VD_SWITCH_STACK_SIZE) "-1)\n\t" \
    "out __SP_H__, r25\n\t" "out __SP_L__, r24\n\t"
#define VD_ENTER_TASK          \
    "lds r30, vd_curTCB\n\t"   \
    "lds r31, vd_curTCB+1\n\t" \
    "ldd r24, Z+2\n\t"         \
    "ldd r25, Z+3\n\t"         \
    "out __SP_H__, r25\n\t"    \
    "out __SP_L__, r24\n\t"

void vdTaskSchedule(void);
void vdTaskPreempt(void);
void vdTaskSwitch(void);

__asm__(
    ".section .text.vd_task_switcher,\"ax\",@progbits\n\t"
    ".global __vd_task_switcher_begin__\n"
    "__vd_task_switcher_begin__:\n\t"
    ".global vdTaskSwitch\n"
    "vdTaskSwitch:\n\t" VD_SAVE_CONTEXT VD_LEAVE_TASK VD_CALL
    "vdTaskSchedule\n\t" VD_ENTER_TASK VD_RESTORE_CONTEXT
    ".global vd_rtcSwitchEntry\n"
    "vd_rtcSwitchEntry:\n\t" VD_SAVE_CONTEXT
    // The interrupted code ran with interrupts on: so it goes on.
    "in r28, __SP_L__\n\t"
    "in r29, __SP_H__\n\t"
    "ldd r16, Y+" VD_STR(VD_SREG_OFFSET) "\n\t"
    "ori r16, 0x80\n\t"
    "std Y+" VD_STR(VD_SREG_OFFSET) ", r16\n\t"
    "lds r24, vd_inScheduler\n\t"
    "tst r24\n\t"
    "brne 1f\n\t" VD_LEAVE_TASK VD_CALL "vdTaskPreempt\n\t" VD_ENTER_TASK VD_RESTORE_CONTEXT
    "1:\n\t" VD_CALL "vdRtcTick\n\t" VD_RESTORE_CONTEXT
    ".global __vd_task_switcher_end__\n"
    "__vd_task_switcher_end__:\n\t"
    ".text\n");

// ---- Choosing the next task ----

static uint8_t IsReady(const vdTask_t* t) { return t->status == VD_TASK_READY; }

// The clock's tick, on the switcher's stack: the next ready task in turn takes the
// processor unless the running one holds the lock.
void vdTaskPreempt(void) {
    if (!vdRtcTick() || lockCount) return;
    for (vdTask_t* t = vd_curTCB->next; t != vd_curTCB; t = t->next)
        if (IsReady(t)) {
            vd_curTCB = t;
            break;
        }
    vd_curTask.task = vd_curTCB;
    vd_curTask.stack = vd_curTCB;
}

// The next ready task after the running one (the running one last); while none is
// ready the processor waits for the clock's tick, interrupts on. Called with
// interrupts off; returns with them off.
static void Remove(vdTask_t* task);

void vdTaskSchedule(void) {
    vd_inScheduler = 1;
    vdTask_t* const left = vd_curTCB;
    vdTask_t* const named = runNext;
    runNext = NULL;
    if (named && named != left && IsReady(named)) vd_curTCB = named;
    while (vd_curTCB == left) {
        vdTask_t* t = left;
        do {
            t = t->next;
        } while (!IsReady(t) && t != left);
        if (IsReady(t)) {
            vd_curTCB = t;
            break;
        }
        vdIdleForInterrupt();
    }
    // A task that has ended leaves the ring once nothing runs on its stack.
    if (left->status == VD_TASK_HALTED && left != vd_curTCB) Remove(left);
    vd_curTask.task = vd_curTCB;
    vd_curTask.stack = vd_curTCB;
    vd_inScheduler = 0;
}

// A task whose sleep has ended is ready again.
void vdTaskWakeSleepers(uint16_t tick) {
    vdTask_t* t = vd_curTCB;
    do {
        if (t->status == VD_TASK_SLEEPING && (int16_t)(tick - t->wake) >= 0)
            t->status = VD_TASK_READY;
        t = t->next;
    } while (t != vd_curTCB);
}

// ---- The tasks ----

static void Remove(vdTask_t* task) {
    vdTask_t* before = task;
    while (before->next != task) before = before->next;
    before->next = task->next;
}

// The end of a task: when it was the last, the program's end.
static void TaskEnd(vdTask_t* task) {
    cli();
    task->status = VD_TASK_HALTED;
    if (task->next == task) vdHalt();
    if (task != vd_curTCB) {
        Remove(task);
        sei();
        return;
    }
    vdTaskSwitch();
}

// A task routine's return lands here.
static void TaskReturn(void) { TaskEnd(vd_curTCB); }

// The main task's record is a ring of one before any interrupt can come: the console's
// opening enables interrupts before main(), and the clock's tick then walks the ring.
void vdMainTaskRing(void) __attribute__((naked, used, section(".init6")));
void vdMainTaskRing(void) { mainTask.next = &mainTask; }

void vdStartMainTask(void) {
    cli();
    mainTask.status = VD_TASK_READY;
    mainTask.stackEnd = (uint8_t*)(uint16_t)SP;
    sei();
    vd_mainTaskAddr();
    TaskEnd(&mainTask);
    for (;;)
        ;
}

static uint8_t* PushWord(uint8_t* sp, uint16_t word) {
    *sp-- = (uint8_t)word;
    *sp-- = (uint8_t)(word >> 8);
#if defined(__AVR_3_BYTE_PC__)
    *sp-- = 0;
#endif
    return sp;
}

void vdTaskStart(void (*routine)(void), void* stack, uint16_t size, uint8_t words, ...) {
    vdTask_t* task = (vdTask_t*)stack;
    uint8_t registers[32];
    memset(registers, 0, sizeof registers);
    va_list arguments;
    va_start(arguments, words);
    // The argument bytes, in order, are r25, r24, r23...: at most eighteen of them.
    for (uint8_t i = 0; i < words && i < 9; i++) {
        const uint16_t word = (uint16_t)va_arg(arguments, int);
        registers[25 - 2 * i] = (uint8_t)word;
        registers[24 - 2 * i] = (uint8_t)(word >> 8);
    }
    va_end(arguments);
    uint8_t* sp = (uint8_t*)stack + size - 1;
    task->stackEnd = sp;
    sp = PushWord(sp, (uint16_t)TaskReturn);
    sp = PushWord(sp, (uint16_t)routine);
    *sp-- = 0;     // r0
    *sp-- = 0x80;  // SREG: interrupts on
    for (uint8_t r = 1; r < 32; r++) *sp-- = registers[r];
#if defined(RAMPZ)
    *sp-- = 0;  // RAMPZ
#endif
#if defined(EIND)
    *sp-- = 0;  // EIND
#endif
    task->sp = sp;
    task->status = VD_TASK_READY;
    task->wake = 0;
    vdBeginAtomic task->next = vd_curTCB->next;
    vd_curTCB->next = task;
    vdEndAtomic
}

uint32_t vdTaskParmString(vdString_t s) {
    vdString_t own;
    vdStrInit(&own, VD_AN_STR);
    vdStrCopy(&own, s);
    own.type = VD_TMP_STR;
    uint32_t word;
    memcpy(&word, &own, sizeof word);
    return __builtin_bswap32(word);
}

void vdYield(void) { vdTaskSwitch(); }

void vdTaskSleep(uint16_t ticks) {
    if (ticks) {
        vdBeginAtomic vd_curTCB->wake = (uint16_t)vd_rtc.stopWatch + ticks;
        vd_curTCB->status = VD_TASK_SLEEPING;
        vdEndAtomic
    }
    vdTaskSwitch();
}

void vdTaskDelayUntilTick(void) { vdTaskSleep(1); }

// A task named by its record; without one, the main task (as the VM code takes it).
static vdTask_t* TaskOf(void* task) { return task ? (vdTask_t*)task : &mainTask; }

void vdTaskExit(void* task) {
    vdTask_t* t = TaskOf(task);
    if (t->status != VD_TASK_HALTED) TaskEnd(t);
}

uint8_t vdTaskStatus(void* task) { return TaskOf(task)->status; }

// The lock is the running task's: the task argument (NULL for the running task) names it.
void vdTaskLock(void* task) {
    (void)task;
    lockCount = 1;
}

void vdTaskUnlock(void* task) {
    (void)task;
    lockCount = 0;
}

uint8_t vdTaskIsLocked(void* task) {
    (void)task;
    return VD_BOOL(lockCount);
}

// The bytes of a started task's stack area never written, counted from its record's end;
// for the main task, whose stack has no area of its own, the room below its stack pointer.
uint16_t vdTaskHeadRoom(void* task) {
    const vdTask_t* const t = TaskOf(task);
    if (t == &mainTask)
        return vdMainStackRoom(t == vd_curTCB ? (const uint8_t*)(uint16_t)SP : t->sp);
    const uint8_t* p = (const uint8_t*)t + sizeof(vdTask_t);
    uint16_t n = 0;
    while (p + n < t->stackEnd && p[n] == 0) n++;
    return n;
}

// ---- Waits for interrupts, and tasks named by other tasks ----

void vdTaskWaitFor(uint8_t status) {
    vd_curTCB->status = status;
    vdTaskSwitch();
}

void vdTaskWakeWaiting(uint8_t status) {
    vdTask_t* t = vd_curTCB;
    do {
        if (t->status == status) t->status = VD_TASK_READY;
        t = t->next;
    } while (t != vd_curTCB);
}

// A task named by its record, NULL the main task; NULL for a record that is no task's.
static vdTask_t* RunningTask(void* task) {
    vdTask_t* const wanted = TaskOf(task);
    vdTask_t* t = vd_curTCB;
    do {
        if (t == wanted) return t->status == VD_TASK_HALTED ? NULL : t;
        t = t->next;
    } while (t != vd_curTCB);
    return NULL;
}

uint8_t vdTaskIsValid(void* task) {
    uint8_t valid;
    vdBeginAtomic valid = RunningTask(task) != NULL;
    vdEndAtomic return VD_BOOL(valid);
}

void vdTaskResume(void* task) {
    vdBeginAtomic vdTask_t* t = RunningTask(task);
    if (t) t->status = VD_TASK_READY;
    vdEndAtomic
}

void vdTaskRun(void* task) {
    vdTask_t* t;
    vdBeginAtomic t = RunningTask(task);
    if (t) {
        t->status = VD_TASK_READY;
        runNext = t;
    }
    vdEndAtomic if (t && t != vd_curTCB) vdTaskSwitch();
}
