// TQVM code of Do and While: the loop block generates its body, in which the Loop
// statements place the tests and the jumps to the top and the bottom.
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"

namespace {

// What a Loop statement emits: a jump always, when true, when false, or nothing.
enum LoopJump : int32_t { JumpAlways = 0, JumpWhenTrue = 1, JumpWhenFalse = 2, JumpNone = 3 };

}  // namespace

// The loop has an address of its own: an enclosing loop's top may jump to it.
void StmtDo::GenerateCode(CodeGen* gen, Code* out) {
    if (out && out->IsC()) {
        GenerateC(gen, out);
    } else {
        Statement::GenerateCode(gen, out);
        Block::GenerateCode(gen, out);
    }
    WarnUnreachable(nullptr);
}

void StmtLoop::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    int32_t kind = sense;
    const int32_t result = Outcome();
    if (result != 2) {
        if (condition && (warningWord & WarnUselessCode)) {
            const bool continues = (target == LoopTop) == (result == 0);
            Error(MsgWarning, "%u|conditional expression is always %s",
                  WarningNumber(WarnUselessCode), continues ? "true" : "false");
        }
        if (OptimizeFlags() & OptUselessCode) {
            if (target == LoopBottom)
                kind = result == 0 && HasExecutableFollower() ? JumpAlways : JumpNone;
            else
                kind = result == 0 ? JumpAlways : JumpNone;
        }
    }
    // A pass ends at the test that goes back to the top: the objects the body made are
    // destroyed there. A test at the top comes before the body has made any.
    const bool passEnds = target == LoopTop;
    if (out->IsC()) {
        if (passEnds) GenerateC(gen, out);
        return;
    }
    if (kind == JumpWhenTrue || kind == JumpWhenFalse) {
        if (!condition) ThrowInternal("missing condition expression", line, GetModule());
        condition->GenerateCode(gen, DtypeBool, out, 0);
    }
    Statement* destination = nullptr;
    if (target == LoopBottom) {
        destination = block ? block->EndStatement() : nullptr;
        if (!destination || destination == this || destination->Kind() != StmtKindEnd)
            ThrowInternal("missing end statement for Do", line, GetModule());
    } else {
        destination = block ? block->FirstStatement() : nullptr;
        if (!destination) ThrowInternal("missing target statement", line, GetModule());
    }
    if (passEnds) block->EmitUnwind(gen, out);
    static const uint8_t Jumps[] = {JMP, BRA_T, BRA_F};
    if (kind != JumpNone) out->HoldJump(destination, Jumps[kind]);
    MarkCodeEnd(out);
}
