// The indirect calls of C output: the target lists of the call sites and the "IC<n>"
// macros through which the calls are written. The marks around each call let the stack
// analysis find the call instruction that a target list belongs to.
#include "common/util/dtype.h"
#include "compiler/core/compiler.h"

int32_t Compiler::AddIndirectCallTargets(ObjPtrList* targets) {
    return indirectCallTargets.Add(targets);
}

int32_t Compiler::DefineIndirectCallMacro(int32_t returnType, int32_t paramCount,
                                          ObjPtrList* targets) {
    const int32_t n = AddIndirectCallTargets(targets);
    Code& text = indirectCallMacros;
    text.Printf("\n#define IC%u(a", static_cast<uint32_t>(n));
    for (int32_t i = 0; i < paramCount; i++) text.Printf(", p%u", static_cast<uint32_t>(i));
    text.Printf(")({ \\\n  vdMarkLo(%u);\\\n  ", static_cast<uint32_t>(n));
    const bool function = returnType != DtypeSub;
    if (function) text.Printf("%s val = ", DataTypeCName(returnType));
    text.Append("(*(a))(");
    for (int32_t i = 0; i < paramCount; i++)
        text.Printf("%sp%u", i ? ", " : "", static_cast<uint32_t>(i));
    text.Printf("); \\\n  vdMarkHi(%u);\\\n%s})\n", static_cast<uint32_t>(n),
                function ? "  val; \\\n" : "");
    return n;
}
