// Console output, DebugInput, With, Set Type, the multi-way branch and inline code: the
// statements, their checks and their parse-tree forms.
#include "compiler/tree/miscstmt.h"

#include <cstdlib>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The items of a list, printed and separated by "; ".
void PrintItems(FILE* file, ExprList* items, uint32_t flags) {
    for (ExprList* node = items; node; node = node->Next()) {
        if (node != items) std::fputs("; ", file);
        if (node->GetExpression()) node->GetExpression()->Print(file, flags);
    }
}

}  // namespace

// ---- StmtDebugPrint ----

StmtDebugPrint::StmtDebugPrint(Block* block, ExprList* items, bool newline, const char* name)
    : Statement(block), items(items), newline(newline),
      name(StrDupN(name ? name : "Debug.Print")) {}

StmtDebugPrint::~StmtDebugPrint() {
    delete items;
    std::free(name);
}

void StmtDebugPrint::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s%s ", indent, "", name);
    PrintItems(file, items, 1);
    if (!newline) std::fputs(";", file);
}

// NOT-BUILT: the check, flow and code of console output.
int32_t StmtDebugPrint::Check() { return Statement::Check(); }
void StmtDebugPrint::MarkUsage() {}
bool StmtDebugPrint::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtDebugPrint::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

// ---- StmtDebugInput ----

StmtDebugInput::StmtDebugInput(Block* block, ExprList* items) : Statement(block), items(items) {}

StmtDebugInput::~StmtDebugInput() { delete items; }

void StmtDebugInput::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sDebugInput ", indent, "");
    PrintItems(file, items, 0);
}

// NOT-BUILT: the check of DebugInput items.
int32_t StmtDebugInput::Check() { return Statement::Check(); }
void StmtDebugInput::MarkUsage() {}
void StmtDebugInput::GenerateCode(CodeGen*, Code* out) {
    MarkCodeStart(out);
    codeLength = 0;
}

// ---- StmtWith, StmtSetType ----

StmtWith::StmtWith(Block* block, Expression* expression)
    : Statement(block), expression(expression) {}

StmtWith::~StmtWith() { delete expression; }

int32_t StmtWith::Check() { return Statement::Check(); }
bool StmtWith::IsExecutable() const { return false; }

void StmtWith::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s", indent, "");
    if (!expression) {
        std::fputs("End With", file);
        return;
    }
    std::fputs("With ", file);
    expression->Print(file, 0);
}

StmtSetType::StmtSetType(Block* block, int32_t dataType) : Statement(block), dataType(dataType) {}

int32_t StmtSetType::Kind() const { return StmtKindSetType; }
bool StmtSetType::IsExecutable() const { return false; }

void StmtSetType::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sSet Type as New %s", indent, "", DataTypeName(dataType));
}

// ---- StmtBranch ----

StmtBranch::StmtBranch(Block* block, bool gosub, Expression* index, ExprList* destinations)
    : Statement(block), gosub(gosub), index(index), destinations(destinations) {}

StmtBranch::~StmtBranch() {
    delete index;
    delete destinations;
}

void StmtBranch::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sOn [", indent, "");
    if (index) index->Print(file, 1);
    std::fprintf(file, "] %s ", gosub ? "Gosub" : "Goto");
    for (ExprList* node = destinations; node; node = node->Next()) {
        if (node != destinations) std::fputs(", ", file);
        auto* term = dynamic_cast<ExprTerm*>(node->GetExpression());
        const char* text = term && term->TermClass() == TermName ? term->Text() : nullptr;
        std::fprintf(file, "\"%s\"", text && *text ? text : "???");
    }
}

// NOT-BUILT: the check and code of the multi-way branch.
int32_t StmtBranch::Check() { return Statement::Check(); }
void StmtBranch::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

// ---- StmtCode ----

StmtCode::StmtCode(Block* block, int32_t kind, const char* fileName, uint32_t start,
                   uint32_t length, bool copy)
    : Statement(block), fileName(copy && fileName ? StrDupN(fileName) : const_cast<char*>(fileName)),
      start(start), length(length), kind(kind) {
    if (this->fileName && !*this->fileName) {
        std::free(this->fileName);
        this->fileName = nullptr;
    }
}

StmtCode::~StmtCode() { std::free(fileName); }

void StmtCode::Dump(FILE*, int32_t) {}

// NOT-BUILT: the check and the copied code of inline blocks.
int32_t StmtCode::Check() { return Statement::Check(); }
void StmtCode::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
