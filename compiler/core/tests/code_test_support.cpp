// Statement services that the procedures provide (string temporaries, calls
// that change variables). The code buffer's tests place bare statements, which
// never reach them; weak, so that the real ones win once they are linked.
#include "compiler/tree/statement.h"

__attribute__((weak)) void Statement::NoteExpression(Expression*) {}
__attribute__((weak)) void Statement::NoteStrTemps(uint32_t) {}
