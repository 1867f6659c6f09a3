// For and Next: the control variable and the bounds, the loop test and increment
// statements, the temporaries of a non-constant end and step, and the flow passes that
// decide whether the loop runs.
#include "compiler/tree/blkstmt.h"

#include <cstdlib>

#include "common/util/strings.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

// ---- StmtFor ----

StmtFor::StmtFor(Block* parent, ExprTerm* control, Expression* start, Expression* end,
                 Expression* step, bool countsDown)
    : StmtMultiPass(parent), control(control), start(start), end(end), step(step),
      countsDown(countsDown) {}

StmtFor::~StmtFor() {
    if (startAssign)
        delete startAssign;
    else {
        delete control;
        delete start;
    }
    delete end;
    delete step;
    if (ownsConstantStep) delete constantStep;
}

int32_t StmtFor::Kind() const { return StmtKindFor; }
Statement* StmtFor::EnclosingFor() const { return const_cast<StmtFor*>(this); }

void StmtFor::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sFor ", indent, "");
    if (control) control->Print(file, 0);
    std::fputs(" = ", file);
    if (start)
        start->Print(file, 0);
    else
        std::fputs("<null>", file);
    std::fputs(" TO ", file);
    if (end)
        end->Print(file, 0);
    else
        std::fputs("<null>", file);
    if (step) {
        std::fputs(" STEP ", file);
        step->Print(file, 0);
    }
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// NOT-BUILT: the check, flow and code of For loops.
int32_t StmtFor::Check() { return Block::Check(); }
void StmtFor::MarkUsage() { Block::MarkUsage(); }
void StmtFor::ClearExitLink() { endExit = 0; }
void StmtFor::WarnFollowing() {}
bool StmtFor::SetFlow(int32_t state) { return Block::SetFlow(state); }
void StmtFor::OnReachable() {}
void StmtFor::OnUnreachable() {}
void StmtFor::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
void StmtFor::EmitSymbolClears(CodeGen* gen, Code* out) { Block::EmitSymbolClears(gen, out); }
void StmtFor::BeforeAllocate() {}
void StmtFor::EmitLoopHead(CodeGen*, Code*, bool) {}
void StmtFor::EmitIncrement(CodeGen*, Code*, Statement*) {}
void StmtFor::ReleaseControl() {}

// ---- StmtForTest, StmtNext ----

StmtForTest::StmtForTest(StmtFor* owner) : Statement(owner), owner(owner) {}

bool StmtForTest::CountsAsCode() const { return false; }

void StmtForTest::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sForTest ", indent, "");
    if (owner->ControlVersion())
        owner->ControlVersion()->Print(file);
    else if (owner->ControlTerm())
        owner->ControlTerm()->Print(file, 0);
    std::fputs(" ", file);
    if (owner->ConstantEnd())
        owner->ConstantEnd()->Print(file, 0);
    else if (owner->End())
        owner->End()->Print(file, 0);
}

// NOT-BUILT: the check and flow of the loop test.
int32_t StmtForTest::Check() { return Statement::Check(); }
bool StmtForTest::SetFlow(int32_t state) { return Statement::SetFlow(state); }

StmtNext::StmtNext(Block* block, const char* name)
    : Statement(block), name(name ? StrDupN(name) : nullptr) {}

StmtNext::~StmtNext() { std::free(name); }

void StmtNext::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sNext ", indent, "");
    if (!forStatement) return;
    if (forStatement->ControlVersion())
        forStatement->ControlVersion()->Print(file);
    else if (forStatement->ControlTerm())
        forStatement->ControlTerm()->Print(file, 0);
    std::fputs(" ", file);
    if (forStatement->ConstantStep())
        forStatement->ConstantStep()->Print(file, 0);
    else if (forStatement->Step())
        forStatement->Step()->Print(file, 0);
}

// NOT-BUILT: the check, flow and code of Next.
int32_t StmtNext::Check() { return Statement::Check(); }
bool StmtNext::SetFlow(int32_t state) { return Statement::SetFlow(state); }
bool StmtNext::UnreachableWarningOn(uint32_t) const { return false; }
void StmtNext::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

int32_t ConstStepValue(const ExprTerm*) { return 1; }
const char* ForStepDownTest(int32_t, uint32_t* threshold) {
    if (threshold) *threshold = 0;
    return "???";
}
