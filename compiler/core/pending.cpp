// Stand-ins for operations the compiler does not have: reading source modules and
// headers, the compile phases and the output writers. Without a front end no module can
// be parsed, so the driver never reaches the compile phases.
// Whoever writes one of these operations deletes its stand-in here in the same change;
// the linker refuses the program while both are there.
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
#include "compiler/routines/procedure.h"

// Without a front end no module can be read: say so rather than report a syntax error.
// NOT-BUILT: parsing a source module.
int32_t Compiler::ParseModule(Module* module, FILE*, int32_t) {
    Error(MsgError, "\"%s\" not compiled: this compiler cannot read source modules yet",
          module->GetFilePath());
    return 1;
}

// NOT-BUILT: the compiler's own checks before compiling (entry, options, mappings).
int32_t Compiler::CheckOptions(const char*, bool) { return 0; }
// NOT-BUILT: the compile phases.
int32_t Compiler::Compile(const char*, const char*, const char*, int32_t, bool) {
    return 0;
}
// NOT-BUILT: writing the image or the C text.
int32_t Compiler::WriteOutput(const char*, FILE*, const char*, const char*, bool, bool) {
    return 0;
}
// NOT-BUILT: the API file.
void Compiler::WriteApiFile(FILE*, const char*, int32_t) {}
// NOT-BUILT: the map file.
void Compiler::WriteMapFile(FILE*, int32_t) {}
// NOT-BUILT: the calls and called-by lists.
void Compiler::WriteCallLists(FILE*, bool, bool) {}
// NOT-BUILT: the listing.
void Compiler::WriteListing(FILE*) {}
// NOT-BUILT: the summary.
void Compiler::WriteSummary(FILE*, const char*, uint32_t) {}

// Without the placed procedure list no call target is known: nothing is counted for a
// direct call, and an indirect call's use stays undetermined.
// NOT-BUILT: the stack use of the procedure placed at an address.
int32_t Compiler::ProcedureStackUseAt(uint32_t, int32_t& stackUse) const {
    stackUse = 0;
    return 0;
}
// NOT-BUILT: the stack use of the targets of an indirect call.
int32_t Compiler::CallTargetsStackUse(ObjPtrList*, int32_t& stackUse, bool& undetermined) const {
    stackUse = 0;
    undetermined = true;
    return 0;
}

// NOT-BUILT: the task lists of the compile phases; a task start is not filed and the
// program counts no task procedure.
void Compiler::AddTask(Statement*, Procedure*) {}
int32_t Compiler::TaskCount() const { return 0; }

// NOT-BUILT: the default class implementation of --class-type=.
void SetDefaultClassType(uint32_t) {}
// NOT-BUILT: reading C headers named by Import.
void ImportHeaders(Compiler* compiler, Module*, uint32_t, const char* header,
                           const char*, int32_t, bool) {
    compiler->Error(MsgError, "\"%s\" not imported: this compiler cannot read headers yet",
                    header);
}
