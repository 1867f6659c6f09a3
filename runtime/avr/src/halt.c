// The end of a program without a console: nothing to drain.
#include "halt.h"

// Weak: a program with a console drains it first.
void vdConsoleDrain(void) __attribute__((weak));
void vdConsoleDrain(void) {}

void vdHalt(void) __attribute__((weak));
void vdHalt(void) { vdSleepForGood(); }
