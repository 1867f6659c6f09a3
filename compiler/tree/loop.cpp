// Do, While and their Loop statements: the loop's exits, the outcome of the tests, the
// flow passes that decide whether control leaves the loop.
#include <memory>

#include "compiler/core/errlist.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

// ---- StmtDo, StmtWhile ----

StmtDo::StmtDo(Block* parent) : StmtMultiPass(parent) { endLabelUsed = 0; }

int32_t StmtDo::Kind() const { return StmtKindDo; }

// Without a conditional test the loop never ends by itself.
int32_t StmtDo::Check() {
    int32_t errors = Statement::Check() + Block::Check();
    if (next) next->AddToProcedure(true);
    headExit = 0;
    endExit = 1;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() != StmtKindLoop) continue;
        auto* test = static_cast<StmtLoop*>(s);
        if (!testStatement) testStatement = test;
        if (!test->Condition()) continue;
        if (hasConditionalTest) {
            errors += test->Error(MsgInternal, "expected 'Loop' with no condition");
            continue;
        }
        hasConditionalTest = 1;
        headExit = endExit = 2;
        const int32_t outcome = test->OutcomeNow();
        if (test->Target() == LoopBottom) {
            if (outcome != 2) headExit = outcome == 0 ? 1 : 0;
        } else {
            headExit = 0;
            if (outcome != 2) endExit = outcome == 0 ? 1 : 0;
        }
    }
    return errors;
}

void StmtDo::ClearExitLink() { endExit = 0; }

// The after-loop versions are needed when the loop may be left at its head or by a
// jump out of its body.
bool StmtDo::CanLeave() const { return headExit != 0 || HasJumpOut(true); }

bool StmtDo::SetFlow(int32_t state) {
    bool result = Block::SetFlow(state);
    if (state == 1 && (OptimizeFlags() & OptUnreachableCode)) CutPaths();
    // A loop left at its head (Do While False) goes on after its end as well.
    if (state == 1 || state == 2) {
        result = endExit != 1 || headExit != 0;
        fallsThrough = result;
    }
    JoinVersions(state);
    return result;
}

void StmtDo::CutPaths() {
    bool through = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindEnd) {
            through = true;
            continue;
        }
        if (s->Kind() != StmtKindLoop) {
            // A jump target inside the body starts a reachable run again.
            if (!through && !EnteredByJump(s))
                s->SetReachable(false);
            else
                through = s->FallsThrough();
            continue;
        }
        auto* test = static_cast<StmtLoop*>(s);
        const int32_t outcome = test->Outcome();
        if (test->Target() == LoopTop) {
            if (!through) {
                test->SetReachable(false);
                if (endExit == 2) endExit = 1;
            } else if (test->Condition() && outcome != 2 && endExit == 2) {
                endExit = outcome == 0 ? 1 : 0;
            }
        } else if (outcome == 0) {
            headExit = 1;
            through = false;
        } else if (outcome == 1) {
            headExit = 0;
            if (endExit != 0) endExit = 1;
        }
    }
}

void StmtDo::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sDo\n", indent, "");
    DumpChildren(file, indent);
}

StmtWhile::StmtWhile(Block* parent) : StmtDo(parent) {}

int32_t StmtWhile::Kind() const { return StmtKindWhile; }

// A While loop ends only at its test.
void StmtWhile::ClearExitLink() {}

void StmtWhile::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sWhile\n", indent, "");
    DumpChildren(file, indent);
}

// ---- StmtLoop ----

StmtLoop::StmtLoop(Block* loop, int32_t target, int32_t sense, Expression* condition)
    : Statement(loop),
      sense(static_cast<int8_t>(sense)),
      target(static_cast<int8_t>(target)),
      condition(condition) {}

StmtLoop::~StmtLoop() { delete condition; }

int32_t StmtLoop::Kind() const { return StmtKindLoop; }

int32_t StmtLoop::OutcomeNow() const {
    if (!condition) return sense == LoopAlways ? 0 : 1;
    std::unique_ptr<ExprTerm> value(condition->GetConstValue(DtypeAny, 1));
    if (!value) return 2;
    const bool truth = value->Word() != 0;
    return (sense == LoopWhenFalse ? !truth : truth) ? 0 : 1;
}

int32_t StmtLoop::Outcome() {
    if (!outcomeKnown) {
        outcome = static_cast<int8_t>(OutcomeNow());
        outcomeKnown = 1;
    }
    return outcome;
}

// The test at the top belongs to the scope outside the loop.
int32_t StmtLoop::Check() {
    Statement::Check();
    if (!condition) return 0;
    if (target == LoopBottom && next) next->AddToProcedure(true);
    Block* context = target == LoopBottom && block ? block->Parent() : block;
    return CheckCondition(this, condition, context);
}

void StmtLoop::MarkUsage() {
    if (condition) NoteStrTemps(static_cast<uint32_t>(condition->MarkUsage(0)));
}

bool StmtLoop::SetFlow(int32_t state) {
    if (condition && state == 0) condition->SetContext(block, GetProcedure());
    if (condition) condition->MarkVarAccess(state, DtypeBool, 0, block);
    if (condition && state == 0) {
        condition = SimplifyExpr(condition, DtypeBool);
        if (DropLeadingNot(this, condition) && sense != LoopAlways)
            sense = sense == LoopWhenTrue ? LoopWhenFalse : LoopWhenTrue;
    }
    return Statement::SetFlow(state);
}

void StmtLoop::OnReachable() {
    if (condition) condition->AddRefs(false, block);
}

void StmtLoop::OnUnreachable() {
    if (condition) condition->ReleaseRefs();
}

// The loop's tests are never reported as unreachable themselves.
bool StmtLoop::UnreachableWarningOn(uint32_t) const { return false; }

void StmtLoop::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sLoop ", indent, "");
    if (sense == LoopAlways) {
        std::fputs("Always", file);
    } else {
        std::fputs("If ", file);
        if (condition)
            condition->Print(file, 0);
        else
            std::fputs("<missing condition>", file);
        std::fprintf(file, " is %s", sense == LoopWhenTrue ? "True" : "False");
    }
    std::fprintf(file, " to %s", target == LoopBottom ? "Bottom" : "Top");
}
