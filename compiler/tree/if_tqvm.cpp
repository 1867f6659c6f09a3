// TQVM code of If: each clause tests its condition and jumps to the next clause when it
// fails; a constant condition keeps only its body, or nothing.
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"

// The If has an address of its own: a loop's top or a Case may jump to it.
void StmtIf::GenerateCode(CodeGen* gen, Code* out) {
    if (out && out->IsC()) {
        GenerateC(gen, out);
        return;
    }
    Statement::GenerateCode(gen, out);
    MarkClausesAfterTaken();
    Block::GenerateCode(gen, out);
}

void StmtConditional::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (!EndOfIf()) ThrowInternal("missing End statement for If", line, GetModule());
    if (out->IsC()) {
        GenerateC(gen, out);
        MarkCodeEnd(out);
    } else {
        GenerateVm(gen, out);
    }
}

void StmtConditional::EmitClauseBody(CodeGen* gen, Code* out, bool jumpToEnd) {
    MarkInitStart(out);
    Block::GenerateCode(gen, out);
    EmitUnwind(gen, out);
    if (jumpToEnd && NeedsJumpToEnd()) out->HoldJump(EndOfIf(), JMP);
}

// A clause behind this one keeps its code (a label in it is the target of a jump).
bool StmtConditional::LaterClauseKept() const {
    for (Statement* s = next; s; s = s->Next())
        if (s->Kind() == StmtKindConditional && s->IsReachable() && s->IsUsed()) return true;
    return false;
}

void StmtConditional::GenerateVm(CodeGen* gen, Code* out) {
    if (!condition) {
        Block::GenerateCode(gen, out);
        EmitUnwind(gen, out);
        return;
    }
    const bool pruning = (OptimizeFlags() & OptUselessCode) != 0;
    const int32_t result = !pruning ? 2 : FollowsAlwaysTaken() ? 1 : Outcome();
    if (result == 0) {
        EmitClauseBody(gen, out, LaterClauseKept());
        return;
    }
    if (result == 1 && HasLabelRefs(false)) {
        // A failed test before it goes on to the next clause; after a clause always
        // taken, nothing runs into it.
        if (!FollowsAlwaysTaken()) out->HoldJump(next, JMP);
        EmitClauseBody(gen, out, true);
        return;
    }
    if (result == 1 && pruning) return;
    condition->GenerateCode(gen, DtypeBool, out, 0);
    if (pruning && !IsExecutable()) {
        out->HoldJump(EndOfIf(), negated ? BRA_F : BRA_T);
        MarkCodeEnd(out);
        return;
    }
    if (!next) ThrowInternal("missing End statement for If", line, GetModule());
    out->HoldJump(next, negated ? BRA_T : BRA_F);
    MarkCodeEnd(out);
    EmitClauseBody(gen, out, true);
}
