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

bool Procedure::EmitCDefinition(int32_t, CodeGen*, Code*, uint32_t) { NotBuilt(__LINE__); }
void Procedure::EmitCType(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitCName(CodeGen*, Code*, uint32_t) { NotBuilt(__LINE__); }
void Procedure::EmitDeclaration(CodeGen*, FILE*) { NotBuilt(__LINE__); }
void Procedure::WriteListing(FILE*) { NotBuilt(__LINE__); }
char* Procedure::CNameString() { NotBuilt(__LINE__); }
uint32_t Procedure::EmitCode(CodeGen*, Code*) { NotBuilt(__LINE__); }
int32_t Procedure::EmitCall(CodeGen*, int32_t, Procedure*, uint32_t, ExprList*, Code*) {
    NotBuilt(__LINE__);
}
void Procedure::WritePrototype(CodeGen*, Code*, int32_t) { NotBuilt(__LINE__); }
void Procedure::EmitOpenBrace(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitCloseBrace(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitCNameShort(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitBody(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitBraced(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitCallTarget(CodeGen*, Code*) { NotBuilt(__LINE__); }
void Procedure::EmitParamList(CodeGen*, Code*) { NotBuilt(__LINE__); }
