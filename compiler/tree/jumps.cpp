// Goto, labels, End and Exit: resolving labels, the label bookkeeping of the blocks, the
// end statements of blocks and procedures, the targets of Exit.
#include "compiler/tree/jumps.h"

#include <cstdlib>

#include "compiler/core/block.h"
#include "common/util/strings.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procedure.h"

// ---- StmtGoto ----

StmtGoto::StmtGoto(Block* block, const char* labelName, bool copy)
    : Statement(block),
      labelName(copy && labelName ? StrDupN(labelName) : const_cast<char*>(labelName)),
      ownsName(1), nameOffset(labelName && labelName[0] == ':' ? 1 : 0) {}

StmtGoto::~StmtGoto() {
    if (ownsName) std::free(labelName);
}

int32_t StmtGoto::Kind() const { return StmtKindGoto; }
bool StmtGoto::ContinuesAfter() const { return false; }
bool StmtGoto::PushesReturn() const { return false; }

const char* StmtGoto::LabelText(bool withColon) const {
    if (!labelName) return nullptr;
    return withColon ? labelName : labelName + nameOffset;
}

void StmtGoto::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sGoto \"%s\"", indent, "", labelName ? LabelText(false) : "<null>");
}

// NOT-BUILT: the check, flow and code of Goto.
int32_t StmtGoto::Check() { return Statement::Check(); }
void StmtGoto::WarnFollowing() {}
bool StmtGoto::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtGoto::SetReachable(bool flag) { Statement::SetReachable(flag); }
void StmtGoto::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
bool StmtGoto::ResolveLabel() { return target != nullptr; }

// ---- StmtLabel ----

StmtLabel::StmtLabel(Block* block, Label* label) : Statement(block), label(label) {}

StmtLabel::~StmtLabel() = default;

int32_t StmtLabel::Kind() const { return StmtKindLabel; }
bool StmtLabel::IsExecutable() const { return false; }

void StmtLabel::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sLabel: \"%s\"", indent, "", label && label->Name() ? label->Name() : "");
}

// NOT-BUILT: the check, goto references and code of labels.
int32_t StmtLabel::Check() { return Statement::Check(); }
bool StmtLabel::UnreachableWarningOn(uint32_t) const { return false; }
void StmtLabel::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
bool StmtLabel::LabelUsed() const { return label && label->IsReferenced(); }
void StmtLabel::AddGotoRef(Statement*) {}
void StmtLabel::RemoveGotoRef(Statement*) {}
bool StmtLabel::TargetedFromOutside(Block*) const { return false; }

// ---- StmtEnd ----

StmtEnd::StmtEnd(Block* block, uint32_t endKind) : Statement(block), endKind(endKind) {}

int32_t StmtEnd::Kind() const { return StmtKindEnd; }
bool StmtEnd::Continues() const { return endKind != EndHidden; }
bool StmtEnd::CountsAsCode() const { return false; }

void StmtEnd::Dump(FILE* file, int32_t indent) {
    static const char* const Words[] = {nullptr, "Select", "Do", "While", "If", "For", "Block"};
    if (endKind == EndProcedure || endKind == EndHidden) return;
    const char* word = endKind < 7 ? Words[endKind] : "Unknown";
    std::fprintf(file, "%*sEnd %s", indent > 2 ? indent - 2 : 0, "", word);
}

// NOT-BUILT: the code of end statements and the jumps to them.
void StmtEnd::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }
bool StmtEnd::IsExecutable() const { return false; }
void StmtEnd::EmitJumpToEnd(CodeGen*, Code*, Statement*) {}
void StmtEnd::EmitExitLabel(CodeGen*, Code*) {}

// ---- StmtExit ----

StmtExit::StmtExit(Block* block, int32_t exitKind) : Statement(block), exitKind(exitKind) {}

int32_t StmtExit::Kind() const { return StmtKindExit; }

void StmtExit::Dump(FILE* file, int32_t indent) {
    static const char* const Words[] = {"", " For", " Do", " Sub", " Function"};
    const char* word = exitKind >= 0 && exitKind <= 4 ? Words[exitKind] : " UNKNOWN";
    std::fprintf(file, "%*sExit%s", indent, "", word);
}

// NOT-BUILT: the check, flow and code of Exit.
int32_t StmtExit::Check() { return Statement::Check(); }
void StmtExit::WarnFollowing() {}
bool StmtExit::SetFlow(int32_t state) { return Statement::SetFlow(state); }
void StmtExit::GenerateCode(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

// ---- Block and Statement operations that make or find these statements ----

// A block has one end statement; closing it again replaces it.
Statement* Block::AddEndStatement(int32_t endKind, uint32_t lineNumber) {
    if (endStatement) {
        Statement* old = endStatement;
        if (old->Prev())
            old->Prev()->SetNext(old->Next());
        else
            first = old->Next();
        if (old->Next())
            old->Next()->SetPrev(old->Prev());
        else
            last = old->Prev();
        delete old;
    }
    endStatement = new StmtEnd(this, static_cast<uint32_t>(endKind));
    AddStatement(endStatement, lineNumber);
    return endStatement;
}

Statement* Block::FindLoopStatement(int32_t endKind) const {
    if (endKind == EndProcedure) return procedure ? procedure->EndStatement() : nullptr;
    for (const Block* b = this; b && b->BlockType() != BlockModule; b = b->parent) {
        Statement* end = b->endStatement;
        if (end && static_cast<StmtEnd*>(end)->EndKindOf() == static_cast<uint32_t>(endKind))
            return end;
    }
    return nullptr;
}

Statement* Statement::NewLabel() {
    auto* label = new StmtLabel(nullptr, nullptr);
    children.Add(label);
    return label;
}
