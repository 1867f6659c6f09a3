// Stand-ins for operations the compiler does not have yet.
// Whoever writes one of these operations deletes its stand-in here in the same change;
// the linker refuses the program while both are there.
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
#include "compiler/routines/procedure.h"

// The stack use of a call is known once procedures generate their code, which is the
// only way to reach this.
// NOT-BUILT: the stack use of a call from generated procedure code.
int32_t Procedure::CallStackUse(int32_t*, uint32_t) {
    ThrowInternal("procedure code generation is not available");
}

// NOT-BUILT: the string temporaries that a call's arguments need; none are counted.
int32_t Procedure::StrTempsOfCall(ExprList*) { return 0; }

// NOT-BUILT: the default class implementation of --class-type=.
void SetDefaultClassType(uint32_t) {}
