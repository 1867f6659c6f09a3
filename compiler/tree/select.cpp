// Select Case and its cases: the selection and value types, the clause order, the
// outcome of each case against a constant selection, the flow passes and warnings.
#include "compiler/tree/blkstmt.h"

#include "compiler/tree/exprlist.h"
#include "compiler/tree/expression.h"

// ---- StmtSelect ----

StmtSelect::StmtSelect(Block* parent, Expression* selection)
    : StmtMultiPath(parent), selection(selection) {}

StmtSelect::~StmtSelect() { delete selection; }

int32_t StmtSelect::Kind() const { return StmtKindSelect; }

void StmtSelect::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sSelect ", indent, "");
    if (selection)
        selection->Print(file, 0);
    else
        std::fputs("<null>", file);
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of Select Case.
int32_t StmtSelect::Check() { return Block::Check(); }
void StmtSelect::MarkUsage() { Block::MarkUsage(); }
void StmtSelect::WarnFollowing() {}
bool StmtSelect::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtSelect::OnReachable() {}
void StmtSelect::OnUnreachable() {}
void StmtSelect::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
void StmtSelect::BeforeAllocate() {}
bool StmtSelect::HasUnconditionalPath() const { return false; }
int32_t StmtSelect::SelectionType() const { return 0; }
bool StmtSelect::ValueMatches(int32_t, ExprTerm*, ExprTerm*, ExprTerm*) const { return false; }
void StmtSelect::EmitDrop(CodeGen*, Code*) {}
void StmtSelect::WarnOverlaps(StmtCase*) {}
void StmtSelect::EmitCaseTest(CodeGen*, Code*, StmtCase*, Expression*) {}
void StmtSelect::EmitCaseStackTest(CodeGen*, Code*, StmtCase*) {}

// ---- StmtCase, StmtEndCase ----

StmtCase::StmtCase(Block* select, ExprList* values) : StmtOnePath(select), values(values) {}

StmtCase::~StmtCase() { delete values; }

int32_t StmtCase::Kind() const { return StmtKindCase; }

void StmtCase::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCase ", indent, "");
    if (values)
        values->Print(file, 0);
    else
        std::fputs("Else", file);
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of Case clauses.
int32_t StmtCase::Check() { return Block::Check(); }
void StmtCase::MarkUsage() { Block::MarkUsage(); }
bool StmtCase::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtCase::OnReachable() {}
void StmtCase::OnUnreachable() {}
void StmtCase::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
void StmtCase::EmitLeaveCode(CodeGen* gen, Code* out) { Block::EmitLeaveCode(gen, out); }
bool StmtCase::IsExecutable() const { return Block::IsExecutable(); }
bool StmtCase::IsAlwaysTaken() const { return false; }
int32_t StmtCase::Outcome(Expression*) const { return 2; }
Statement* StmtCase::BranchTarget() const { return first; }

StmtEndCase::StmtEndCase(Block* block) : Statement(block) {}

int32_t StmtEndCase::Kind() const { return StmtKindEndCase; }
bool StmtEndCase::CountsAsCode() const { return false; }

void StmtEndCase::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sEnd Case\n", indent, "");
}

// NOT-BUILT: the TQVM code of the end of a case.
void StmtEndCase::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

uint8_t SelectCompareOpcode(int32_t, Expression*, int32_t) { return 0; }
