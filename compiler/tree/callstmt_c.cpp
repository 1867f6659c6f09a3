// C text of call statements and task starts.
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/term.h"

// The target's EmitCall writes the call expression, and this method adds only the indent and the
// statement's end. It relies on GenerateCode having set the call-site base and the object on the
// target, which are cleared again afterwards.
void StmtCall::GenerateC(CodeGen* gen, Code* out) {
    const auto depth = static_cast<uint32_t>(Depth());
    Procedure* caller = GetProcedure();
    gen->EmitIndent(depth, out);
    if (discardResult && target->DataType() == DtypeStr) {
        // A String result that nobody reads is still freed.
        out->Append("{\n");
        // The braces give vvt_s a scope of its own, so several such calls in one routine can each
        // declare it.
        gen->EmitIndent(depth + 1, out);
        out->Append("vdString_t vvt_s;\n");
        gen->EmitIndent(depth + 1, out);
        out->Append("vdStrInit(&vvt_s, VD_AN_STR);\n");
        gen->EmitIndent(depth + 1, out);
        out->Append("vdStrCopy(&vvt_s, ");
        target->EmitCall(gen, DtypeSub, caller, line, args, out);
        out->Append(");\n");
        gen->EmitIndent(depth + 1, out);
        out->Append("vdStrFree(&vvt_s);\n");
        gen->EmitIndent(depth, out);
        out->Append("}\n");
        return;
    }
    target->EmitCall(gen, DtypeSub, caller, line, args, out);
    out->Append(";\n");
}

void StmtCallTask::GenerateC(CodeGen* gen, Code* out) {
    AddLinkSym("multiTask");
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    // A task with parameters has another function type than void (*)(void), so its name is cast;
    // one without needs no cast.
    out->Printf("vdTaskStart(%s", paramWords ? "(void (*)(void))" : "");
    task->EmitCName(gen, out, 0);
    out->Append(", ");
    if (stackVariable) {
        stackVariable->EmitCName(gen, out, 0);
    } else if (stack) {
        // The expression is generated as an UnsignedInteger, so its number must be cast to become
        // a pointer argument.
        out->Append("(void *)(");
        stack->GenerateCode(gen, DtypeUInt, out, 0);
        out->Append(")");
    }
    out->Append(", ");
    if (size) {
        size->GenerateCode(gen, DtypeUInt, out, 0);
    } else {
        // Only a variable that is not a parameter can imply the size. TQVM code instead falls back
        // to 0xFFFF minus the address (0x1000 gives 0xEFFF), whereas C text stops here.
        if (!stackVariable || stackVariable->Kind() == SymParameter)
            ThrowInternal("missing CallTask stack size", line, GetModule());
        out->Printf("%u", stackVariable->TotalSize());
    }
    out->Printf(", %u", paramWords);
    if (paramWords) {
        out->Append(", ");
        task->EmitTaskParams(gen, out, args);
    }
    out->Append(");\n");
}
