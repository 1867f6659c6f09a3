// Operations of procedures that the code generation of procedures and calls, and the
// listings, provide. Until they are linked, no procedure body is generated, so the
// compile phases never reach them; a call that does is an internal error.
// Whoever writes one of these operations deletes its stand-in here in the same change.
#include "compiler/core/errlist.h"
#include "compiler/routines/procedure.h"

namespace {

const char* const Revision = "$Rev: 2394 $";

[[noreturn]] void NotBuilt(uint32_t sourceLine) {
    throw new InternalError(sourceLine, __FILE__, Revision,
                            "procedure code generation is not available");
}

}  // namespace

int32_t Procedure::EmitCall(CodeGen*, int32_t, Procedure*, uint32_t, ExprList*, Code*, bool) {
    NotBuilt(__LINE__);
}
void Procedure::EmitCallTarget(CodeGen*, Code*, Procedure*) { NotBuilt(__LINE__); }
