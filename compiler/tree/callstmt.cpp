// Call statements and task starts: finding the routine, checking the call, the
// ".Source" call of program-memory items, and the flow of calls.
#include "compiler/tree/callstmt.h"

#include <cstdlib>

#include "common/util/strings.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

// ---- StmtCall ----

StmtCall::StmtCall(Block* block, const char* name, ExprList* args, bool copy)
    : Statement(block), name(copy && name ? StrDupN(name) : const_cast<char*>(name)),
      ownsName(1), args(args) {}

StmtCall::StmtCall(Block* block, Expression* callTerm) : Statement(block), callTerm(callTerm) {}

StmtCall::~StmtCall() {
    if (ownsName) std::free(name);
    delete callTerm;
    if (ownsArgs) delete args;
    delete callVersions;
    delete addressExpr;
}

int32_t StmtCall::Kind() const { return StmtKindCall; }

void StmtCall::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCall %s(", indent, "", name ? name : "<null>");
    for (ExprList* node = args; node; node = node->Next()) {
        if (node != args) std::fputs(", ", file);
        if (node->GetExpression()) node->GetExpression()->Print(file, 0);
    }
    std::fputs(")", file);
}

// NOT-BUILT: the check, flow and code of call statements.
int32_t StmtCall::Check() { return Statement::Check(); }
void StmtCall::MarkUsage() {}
int32_t StmtCall::CheckAfterParse() { return 0; }
bool StmtCall::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtCall::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

// ---- StmtCallTask ----

StmtCallTask::StmtCallTask(Block* block, const char* taskName, ExprList* args, ExprTerm* stack,
                           bool copy)
    : Statement(block),
      taskName(copy && taskName ? StrDupN(taskName) : const_cast<char*>(taskName)), args(args),
      stack(stack) {}

StmtCallTask::~StmtCallTask() {
    std::free(taskName);
    std::free(stackName);
    delete args;
    delete stack;
    delete size;
}

int32_t StmtCallTask::Kind() const { return StmtKindTaskStart; }

void StmtCallTask::SetStackName(const char* text) {
    std::free(stackName);
    stackName = text ? StrDupN(text) : nullptr;
}

void StmtCallTask::SetStackSize(Expression* value) {
    delete size;
    size = value;
}

void StmtCallTask::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCallTask \"%s\", %s", indent, "", taskName ? taskName : "<null>",
                 stackName ? stackName : "<null>");
}

// NOT-BUILT: the check, flow and code of task starts.
int32_t StmtCallTask::Check() { return Statement::Check(); }
void StmtCallTask::MarkUsage() {}
bool StmtCallTask::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtCallTask::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
void StmtCallTask::CheckStack() {}
void StmtCallTask::WriteMapRow(FILE*) {}
