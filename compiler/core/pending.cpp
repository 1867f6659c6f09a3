// Stand-ins for operations the compiler does not have yet.
// Whoever writes one of these operations deletes its stand-in here in the same change;
// the linker refuses the program while both are there.
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
