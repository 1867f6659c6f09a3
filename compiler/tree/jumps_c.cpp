// C text of Goto, End and Exit: goto statements, break, and the labels of end points.
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/jumps.h"

void StmtGoto::GenerateC(CodeGen* gen, Code* out, Code* collected) {
    const auto depth = static_cast<uint32_t>(Depth());
    collected->CopyReindented(depth, out, true);
    gen->EmitIndent(depth, out);
    out->Append("goto ");
    target->GetLabel()->EmitCName(gen, out, 0);
    out->Append("; \n");
}

void StmtEnd::EmitExitLabel(CodeGen* gen, Code* out) {
    if (!out || !WritesC(gen)) return;
    if (endKind != EndProcedure) {
        out->Printf("end_block_%u", block ? block->BlockNumber() : 0);
        return;
    }
    out->Append("vdExit_");
    if (Procedure* procedure = GetProcedure()) procedure->EmitCNameShort(gen, out);
}

void StmtEnd::EmitJumpToEnd(CodeGen* gen, Code* out, Statement* from) {
    if (!out || !WritesC(gen)) return;
    gen->EmitIndent(static_cast<uint32_t>((from ? from : this)->Depth()), out);
    out->Append("goto ");
    EmitExitLabel(gen, out);
    out->Append(";\n");
    exitLabelNeeded = 1;
}

// Exit Sub and Exit Function go to the procedure's exit label; Exit For and Exit Do
// break out of the loop unless a loop of another kind lies between.
void StmtExit::GenerateC(CodeGen* gen, Code* out, Code* collected, Statement* end,
                         bool crossedOther) {
    Code jump(out->codeType);
    jump.AppendCode(collected, 0);
    if (exitKind == ExitSub || exitKind == ExitFunction) {
        if (Procedure* procedure = GetProcedure()) procedure->SetExitJumpUsed(true);
        end->EmitJumpToEnd(gen, &jump, this);
    } else if (crossedOther) {
        end->GetBlock()->EmitJumpToEnd(gen, &jump, this);
    } else {
        jump.Append("break;\n");
    }
    jump.CopyReindented(static_cast<uint32_t>(Depth()), out, true);
}
