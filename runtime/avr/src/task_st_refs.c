// The references to the running task and to the main task of a program without
// multitasking: both name its only task. Apart from the task library, so that a program
// that reads neither carries no initialised data.
#include "tasking.h"

extern vdTask_t vd_onlyTask;
vdTaskRef_t vd_curTask = {&vd_onlyTask, &vd_onlyTask};
vdTaskRef_t vd_mainTask = {&vd_onlyTask, &vd_onlyTask};
