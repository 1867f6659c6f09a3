// Do, While and their Loop statements: the loop's exits, the outcome of the tests, the
// flow passes that decide whether control leaves the loop.
#include "compiler/tree/blkstmt.h"

#include <cstdlib>

#include "compiler/tree/expression.h"

// ---- StmtDo, StmtWhile ----

StmtDo::StmtDo(Block* parent) : StmtMultiPass(parent) { endLabelUsed = 0; }

int32_t StmtDo::Kind() const { return StmtKindDo; }

void StmtDo::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sDo\n", indent, "");
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of Do loops.
int32_t StmtDo::Check() { return Block::Check(); }
void StmtDo::ClearExitLink() { endExit = 0; }
bool StmtDo::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtDo::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
bool StmtDo::CanLeave() const { return headExit != 0; }

StmtWhile::StmtWhile(Block* parent) : StmtDo(parent) {}

int32_t StmtWhile::Kind() const { return StmtKindWhile; }
void StmtWhile::ClearExitLink() {}

void StmtWhile::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sWhile\n", indent, "");
    DumpChildren(file, indent);
}

// ---- StmtLoop ----

StmtLoop::StmtLoop(Block* loop, int32_t target, int32_t sense, Expression* condition)
    : Statement(loop), condition(condition), sense(sense), target(target) {}

StmtLoop::~StmtLoop() { delete condition; }

int32_t StmtLoop::Kind() const { return StmtKindLoop; }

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

// NOT-BUILT: the check, flow and code of loop tests.
int32_t StmtLoop::Check() { return Statement::Check(); }
void StmtLoop::MarkUsage() {}
bool StmtLoop::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtLoop::OnReachable() {}
void StmtLoop::OnUnreachable() {}
bool StmtLoop::UnreachableWarningOn(uint32_t) const { return false; }
void StmtLoop::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
int32_t StmtLoop::Outcome() { return outcome; }
int32_t StmtLoop::OutcomeNow() const { return outcome; }
