// Code of Goto, labels, End and Exit: the collected leave and entry code, then the
// jump; TQVM code here, C text in jumps_c.cpp.
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/jumps.h"

void StmtGoto::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (!target) ThrowInternal("missing Goto target statement", line, GetModule());
    Code collected(out->codeType);
    CollectJumpCode(gen, &collected, this, target->GetBlock(), PushesReturn());
    if (out->IsC()) {
        GenerateC(gen, out, &collected);
    } else {
        out->AppendCode(&collected, 0);
        if (PushesReturn()) {
            // The return address is the place after the jump.
            const uint32_t push = out->Size();
            out->AddAddressFixup(push + 1, false);
            out->EmitOpWord(PSHI_W, 0);
            out->EmitJump(JMP, target);
            out->PutWord(push + 1, out->length);
        } else {
            out->HoldJump(target, JMP);
        }
    }
    MarkCodeEnd(out);
}

// The place jumps resolve to; a C label before an empty statement.
void StmtLabel::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC() && LabelUsed()) {
        // A label that only a statement without C code names (SERIN's on a target where
        // it does nothing) is never jumped to: the attribute keeps the C compiler quiet.
        label->EmitCName(gen, out, 0);
        out->Append(":\n");
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        out->Append("__attribute__((unused));\n");
    }
    MarkCodeEnd(out);
}

void StmtEnd::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC() && exitLabelNeeded && block) block->AddExitEnd(this);
    if (endKind == EndProcedure || endKind == EndObjects) {
        if (!block) ThrowInternal("missing block", line, GetModule());
        // Exit Sub and Exit Function land in front of the destruction of the objects, as
        // TQVM code's jump to this statement does.
        if (endKind == EndProcedure && out->IsC())
            if (Procedure* procedure = GetProcedure()) procedure->EmitExitLabel(gen, out);
        block->EmitUnwind(gen, out);
    } else if (endKind == EndSelect && !out->IsC()) {
        if (!block) ThrowInternal("missing block", line, GetModule());
        if (auto* select = dynamic_cast<StmtSelect*>(block)) select->EmitDrop(gen, out);
    }
    MarkCodeEnd(out);
}

void StmtExit::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    Code collected(out->codeType);
    bool crossedOther = false;
    Statement* end = CollectLeaveCode(gen, &collected, crossedOther);
    if (out->IsC()) {
        GenerateC(gen, out, &collected, end, crossedOther);
    } else {
        out->AppendCode(&collected, 0);
        out->HoldJump(targetEnd, JMP);
    }
    MarkCodeEnd(out);
}
