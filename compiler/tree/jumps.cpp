// Goto, labels, End and Exit: resolving labels, the label bookkeeping of the blocks, the
// end statements of blocks and procedures, the targets of Exit.
#include "compiler/tree/jumps.h"

#include <cstdlib>

#include "compiler/core/stmtlist.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/versions.h"
#include "compiler/routines/label.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"

// ---- StmtGoto ----

StmtGoto::StmtGoto(Block* block, const char* labelName, bool copy)
    : Statement(block),
      labelName(copy && labelName ? StrDupN(labelName) : const_cast<char*>(labelName)),
      ownsName(1),
      nameOffset(labelName && labelName[0] == ':' ? 1 : 0) {}

StmtGoto::~StmtGoto() {
    // The name is released with free whether it was copied or taken over, because ownsName starts
    // at 1 in both cases. A caller that passes copy as false must therefore hand over a buffer
    // that free accepts and must not release it itself.
    if (ownsName) std::free(labelName);
}

int32_t StmtGoto::Kind() const { return StmtKindGoto; }
bool StmtGoto::ContinuesAfter() const { return false; }
bool StmtGoto::PushesReturn() const { return false; }

// nameOffset is 1 when the stored name begins with a colon, so ":done" gives "done" without the
// colon and ":done" with it. A name stored without a colon comes back the same either way.
const char* StmtGoto::LabelText(bool withColon) const {
    if (!labelName) return nullptr;
    return withColon ? labelName : labelName + nameOffset;
}

void StmtGoto::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sGoto \"%s\"", indent, "", labelName ? LabelText(false) : "<null>");
}

// The procedure now holds a Goto, which stops useless-assignment removal.
int32_t StmtGoto::Check() {
    if (Procedure* procedure = GetProcedure()) {
        procedure->SetContainsGoto(true);
        if (PushesReturn()) procedure->SetContainsGosub(true);
    }
    Statement::Check();
    // A failed lookup leaves target null, so the method returns before the lines below use it.
    if (!ResolveLabel())
        return Error(MsgError, "reference to undefined label \"%s\"", LabelText(false));
    // Warns when the label lies in a For loop that does not enclose this Goto. A jump between two
    // places in the same loop passes silently.
    if (warningWord & WarnQuestionableCode) {
        Statement* loop = target->EnclosingFor();
        if (loop && !static_cast<Block*>(loop)->Encloses(this))
            Error(MsgWarning, "%u|jump into a For loop is ill-advised",
                  WarningNumber(WarnQuestionableCode));
    }
    target->AddToProcedure(false);
    target->MarkJumpTarget();
    if (next) next->AddToProcedure(true);
    return 0;
}

void StmtGoto::WarnFollowing() { WarnUnreachable(nullptr); }

bool StmtGoto::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    // In passes 1 and 2 a resolved jump replaces the base result with ContinuesAfter: false for a
    // plain Goto, true for a subclass that returns here. With no target the base result stands.
    if ((state != 1 && state != 2) || !target) return result;
    fallsThrough = ContinuesAfter();
    return fallsThrough;
}

// A Goto that can't be reached keeps no label alive.
void StmtGoto::SetReachable(bool flag) {
    // The flag is compared with the old state, so this has to come before the base call that takes
    // the new one. Acting on a change alone keeps the label's counts balanced when the same flag
    // is set twice.
    if (target && flag != reachable) {
        if (flag)
            target->AddGotoRef(this);
        else
            target->RemoveGotoRef(this);
    }
    Statement::SetReachable(flag);
}

bool StmtGoto::ResolveLabel() {
    // Returning early on a second call keeps the jump from being counted twice at its label.
    if (target) return true;
    Symbol* found = labelName ? FindHelperProc(labelName, nullptr) : nullptr;
    if (!found || found->Kind() != SymLabel) return false;
    Statement* place = static_cast<Label*>(found)->GetStatement();
    // The kind is tested because the cast below is unchecked; a label symbol whose statement is
    // missing or of another kind counts as unresolved.
    if (!place || place->Kind() != StmtKindLabel) return false;
    target = static_cast<StmtLabel*>(place);
    target->AddGotoRef(this);
    return true;
}

void CollectJumpCode(CodeGen* gen, Code* scratch, const Statement* at, Block* to, bool comesBack) {
    Block* from = at->GetBlock();
    // The innermost block holding both ends bounds the two walks below, so blocks that contain
    // both the jump and the label get neither leave nor entry code.
    Block* common = from ? from->CommonScope(to) : nullptr;
    if (!common)
        ThrowInternal("missing common block for Goto and target", at->Line(), at->GetModule());
    // For a jump from C inside B to a label in D, where B and D both lie in A, this handles C,
    // then B, and stops at A; the second loop then handles D. When comesBack is set this loop is
    // skipped, but the entry code for D is still collected.
    for (Block* b = from; b && b != common && !comesBack; b = b->Parent()) {
        b->EmitSymbolCleanup(gen, scratch);
        b->EmitLeaveCode(gen, scratch);
    }
    for (Block* b = to; b && b != common; b = b->Parent()) b->EmitSymbolClears(gen, scratch);
}

// ---- StmtLabel ----

StmtLabel::StmtLabel(Block* block, Label* label) : Statement(block), label(label) {}

StmtLabel::~StmtLabel() = default;

int32_t StmtLabel::Kind() const { return StmtKindLabel; }
bool StmtLabel::IsExecutable() const { return false; }

void StmtLabel::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sLabel: \"%s\"", indent, "", label && label->Name() ? label->Name() : "");
}

// A label that a Goto targets is a jump target of its procedure.
int32_t StmtLabel::Check() {
    Statement::Check();
    // StmtGoto::Check marks its target as well, so the label is marked whichever of the two
    // statements is checked first.
    if (LabelUsed()) {
        AddToProcedure(false);
        MarkJumpTarget();
    }
    return 0;
}

// A label alone is never reported; it counts only as the start of a run.
bool StmtLabel::UnreachableWarningOn(uint32_t lastLine) const {
    return (warningWord & WarnUselessCode) && lastLine != line;
}

bool StmtLabel::LabelUsed() const { return label && label->IsReferenced(); }

// Must mirror RemoveGotoRef step for step, since StmtGoto::SetReachable undoes one with the other.
// A null jump still counts as a use of the label, but it is not listed, so TargetedFromOutside
// cannot see it.
void StmtLabel::AddGotoRef(Statement* jump) {
    if (jump) gotos.Add(jump);
    if (label) label->MarkUsed();
    if (block) {
        block->CountLabelRef(true, true);
        block->CountLabelRef(true, false);
    }
}

void StmtLabel::RemoveGotoRef(Statement* jump) {
    if (jump) gotos.Remove(jump);
    if (label) label->MarkUnused();
    if (block) {
        block->CountLabelRef(false, true);
        block->CountLabelRef(false, false);
    }
}

bool StmtLabel::TargetedFromOutside(Block* scope) const {
    if (!LabelUsed()) return false;
    for (int32_t i = 0; i < gotos.Count(); i++) {
        Block* from = static_cast<Statement*>(gotos.GetAt(i))->GetBlock();
        // A jump lies inside scope exactly when their common block is scope itself. A jump without
        // a block counts as coming from outside.
        if (!from || from->CommonScope(scope) != scope) return true;
    }
    return false;
}

// ---- StmtEnd ----

StmtEnd::StmtEnd(Block* block, uint32_t endKind)
    : Statement(block), endKind(static_cast<uint8_t>(endKind)) {}

int32_t StmtEnd::Kind() const { return StmtKindEnd; }
bool StmtEnd::Continues() const { return endKind != EndHidden; }
bool StmtEnd::CountsAsCode() const { return false; }

void StmtEnd::Dump(FILE* file, int32_t indent) {
    static const char* const Words[] = {nullptr, "Select", "Do", "While", "If", "For", "Block"};
    // These two kinds print nothing, so the null first entry of Words is never reached. EndFor
    // with indent 4 prints "End For" after two spaces, level with the block's opening line;
    // EndObjects, being 7, prints "Unknown".
    if (endKind == EndProcedure || endKind == EndHidden) return;
    const char* word = endKind < 7 ? Words[endKind] : "Unknown";
    std::fprintf(file, "%*sEnd %s", indent > 2 ? indent - 2 : 0, "", word);
}

// An End Select keeps the selection on the stack to drop; a block-less end is code.
bool StmtEnd::IsExecutable() const {
    if (!block) return true;
    if (endKind != EndSelect || CodeGenKind() != CodeTypeVm) return false;
    auto* select = dynamic_cast<StmtSelect*>(block);
    return select && select->InStackMode();
}

// ---- StmtExit ----

StmtExit::StmtExit(Block* block, int32_t exitKind) : Statement(block), exitKind(exitKind) {}

int32_t StmtExit::Kind() const { return StmtKindExit; }

void StmtExit::Dump(FILE* file, int32_t indent) {
    static const char* const Words[] = {"", " For", " Do", " Sub", " Function"};
    const char* word = exitKind >= 0 && exitKind <= 4 ? Words[exitKind] : " UNKNOWN";
    std::fprintf(file, "%*sExit%s", indent, "", word);
}

int32_t StmtExit::Check() {
    Statement::Check();
    // Leaving a procedure ignores exited and takes the procedure's own end. A For or Do block
    // gives its end statement, and anything else gives the statement after it.
    if (exitKind == ExitSub || exitKind == ExitFunction) {
        Procedure* procedure = GetProcedure();
        targetEnd = procedure ? procedure->EndStatement() : nullptr;
    } else if (exited && (exitKind == ExitFor || exitKind == ExitDo) && exited->IsBlock()) {
        targetEnd = static_cast<Block*>(exited)->EndStatement();
    } else if (exited) {
        targetEnd = exited->Next();
    }
    // If no target was found, nothing is marked here, and CollectLeaveCode later throws an
    // internal error.
    if (targetEnd) {
        targetEnd->AddToProcedure(false);
        targetEnd->MarkJumpTarget();
    }
    if (next) next->AddToProcedure(true);
    return 0;
}

void StmtExit::WarnFollowing() { WarnUnreachable(nullptr); }

// The loop left this way can end; the values here are values after it.
bool StmtExit::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    if (state == 0 && (exitKind == ExitFor || exitKind == ExitDo))
        if (auto* loop = dynamic_cast<StmtMultiPass*>(exited)) loop->NoteExitVersions(block);
    if (state == 0 && exitKind == ExitFunction) NoteResult();
    if ((state != 1 && state != 2) || !targetEnd) return result;
    // Tells the loop that a jump leaves it. A Do without a condition has endExit 1 after its
    // Check; StmtDo::ClearExitLink makes it 0, so StmtDo::SetFlow reports that control goes on
    // after the loop. StmtWhile ignores the call.
    if (exited) exited->ClearExitLink();
    fallsThrough = false;
    return false;
}

// The caller reads the result this Exit leaves with, as it does the one at the end.
void StmtExit::NoteResult() {
    Procedure* procedure = GetProcedure();
    ReturnValue* result = procedure ? procedure->GetReturnValue() : nullptr;
    VarVersion* version = result ? CurrentVersion(result) : nullptr;
    if (!version) return;
    // The added reference stands for the caller's read, so the assignment that made this version
    // does not look unused.
    version->AddRef();
    procedure->NoteResultAtExit(version);
}

// The end searched, found from the Exit outward; the blocks between are left.
Statement* StmtExit::CollectLeaveCode(CodeGen* gen, Code* scratch, bool& crossedOther) {
    if (!targetEnd) ThrowInternal("missing Exit target statement", line, GetModule());
    int32_t endKind = EndProcedure;
    switch (exitKind) {
    case ExitFor: endKind = EndFor; break;
    case ExitDo: endKind = EndDo; break;
    case ExitSub:
    case ExitFunction: break;
    default: ThrowInternal("unsupported Exit type", line, GetModule());
    }
    // Searching by end kind passes over loops of another kind, so Exit Do inside a For finds the
    // Do around it.
    Statement* end = block ? block->FindLoopStatement(endKind) : nullptr;
    if (!end) ThrowInternal("missing Exit target", line, GetModule());
    Block* exitedBlock = end->GetBlock();
    if (!exitedBlock) ThrowInternal("missing Exit statement block", line, GetModule());
    crossedOther = false;
    // For Exit For inside a Do inside a For, the Do sets crossedOther and is left here, and the
    // walk stops at the For. In C a break would leave just the inner loop, so StmtExit::GenerateC
    // uses the flag to choose a goto instead.
    for (Block* b = block; b && b != exitedBlock; b = b->Parent()) {
        const int32_t kind = b->Kind();
        if (kind == StmtKindWhile || (exitKind == ExitFor && kind == StmtKindDo) ||
            (exitKind == ExitDo && kind == StmtKindFor))
            crossedOther = true;
        b->EmitLeaveCode(gen, scratch);
        b->EmitSymbolCleanup(gen, scratch);
    }
    // A loop's end destroys nothing (its passes do): the objects of the pass left go here.
    // A procedure's end destroys its own.
    if (exitKind == ExitFor || exitKind == ExitDo) exitedBlock->EmitUnwind(gen, scratch);
    return end;
}

// ---- Block and Statement operations that make or find these statements ----

// A block has one end statement; closing it again replaces it.
Statement* Block::AddEndStatement(int32_t endKind, uint32_t lineNumber) {
    if (endStatement) {
        Statement* old = endStatement;
        // Unlinks the old end from the doubly linked statement list, moving first or last when it
        // stood at an edge.
        if (old->Prev())
            old->Prev()->SetNext(old->Next());
        else
            first = old->Next();
        if (old->Next())
            old->Next()->SetPrev(old->Prev());
        else
            last = old->Prev();
        // Pointers to the old end, such as Procedure::endStatement or a StmtExit target, are
        // invalid from here on, so a block has to be closed for the last time before its Exit
        // statements are checked.
        delete old;
    }
    endStatement = new StmtEnd(this, static_cast<uint32_t>(endKind));
    AddStatement(endStatement, lineNumber);
    return endStatement;
}

Statement* Block::FindLoopStatement(int32_t endKind) const {
    // The procedure's end is taken directly, without walking the blocks. For other kinds the walk
    // goes outward, so the innermost match wins; it stops at the module block and gives null when
    // nothing matches.
    if (endKind == EndProcedure) return procedure ? procedure->EndStatement() : nullptr;
    for (const Block* b = this; b && b->BlockType() != BlockModule; b = b->parent) {
        Statement* end = b->endStatement;
        if (end && static_cast<StmtEnd*>(end)->EndKindOf() == static_cast<uint32_t>(endKind))
            return end;
    }
    return nullptr;
}

Statement* Statement::NewLabel() {
    // Such a label has no symbol and no block: LabelUsed is false for it, and AddGotoRef merely
    // lists the jump. It is kept in this statement's ownLabels list, which is created on first
    // use.
    auto* label = new StmtLabel(nullptr, nullptr);
    StmtList*& labels = OwnExtras().ownLabels;
    if (!labels) labels = new StmtList;
    labels->Add(label);
    return label;
}

// The procedure's closing statement, which Exit Sub and Exit Function jump to.
void Procedure::AddEndStatement(uint32_t lineNumber) {
    // Storing the result again on each call keeps endStatement valid, because the body deletes its
    // previous end. Without a body nothing changes.
    if (body) endStatement = body->AddEndStatement(EndProcedure, lineNumber);
}
