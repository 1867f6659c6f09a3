// If and its clauses: the clause order, Boolean conditions, constant outcomes and the
// converse of earlier conditions, the flow passes and the joins.
#include "compiler/tree/blkstmt.h"

#include "compiler/tree/expression.h"

// ---- StmtIf ----

StmtIf::StmtIf(Block* parent) : StmtMultiPath(parent) {}

int32_t StmtIf::Kind() const { return StmtKindIf; }

void StmtIf::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sIf\n", indent, "");
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of If statements.
int32_t StmtIf::Check() { return Block::Check(); }
bool StmtIf::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtIf::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
bool StmtIf::HasUnconditionalPath() const { return false; }

// ---- StmtConditional ----

StmtConditional::StmtConditional(Block* ifBlock, Expression* condition)
    : StmtOnePath(ifBlock), condition(condition) {}

StmtConditional::~StmtConditional() { delete condition; }

int32_t StmtConditional::Kind() const { return StmtKindConditional; }
int32_t StmtConditional::Depth() const { return StmtBlock::Depth() - 1; }

void StmtConditional::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s", indent, "");
    if (condition) {
        std::fputs("Conditional ", file);
        condition->Print(file, 0);
        std::fputs("\n", file);
    } else {
        std::fputs("Otherwise\n", file);
    }
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of If clauses.
int32_t StmtConditional::Check() { return Block::Check(); }
void StmtConditional::MarkUsage() { Block::MarkUsage(); }
void StmtConditional::WarnFollowing() {}
bool StmtConditional::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtConditional::OnReachable() {}
void StmtConditional::OnUnreachable() {}
bool StmtConditional::IsUsed() const { return used; }
void StmtConditional::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
bool StmtConditional::IsExecutable() const { return Block::IsExecutable(); }
bool StmtConditional::HasLiveStatements() const { return Block::HasLiveStatements(); }
bool StmtConditional::IsAlwaysTaken() const { return false; }
int32_t StmtConditional::Outcome() { return outcome; }
bool StmtConditional::SameCondition(const StmtConditional*) const { return false; }
bool StmtConditional::ConverseCondition(const StmtConditional*) const { return false; }
bool StmtConditional::NeedsJumpToEnd() const { return true; }
void StmtConditional::SetOutcome(int32_t value, bool isConverse) {
    outcome = value;
    outcomeKnown = 1;
    converse = isConverse;
}
