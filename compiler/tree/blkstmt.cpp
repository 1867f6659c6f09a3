// The common base of the block statements and their path and loop classes: version
// records, the joins after If and Select, the loop-head and after-loop phis, and the
// reachability questions they share.
#include "compiler/tree/blkstmt.h"

#include <algorithm>

#include "compiler/core/symtab.h"
#include "common/util/strings.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/versions.h"

namespace {

// The clauses of an If or Select among a path statement's children.
bool IsClause(const Statement* s) {
    return s->Kind() == StmtKindConditional || s->Kind() == StmtKindCase;
}

VarRefSym* AsRecord(Symbol* symbol) {
    return symbol && symbol->Kind() == SymVarRef ? static_cast<VarRefSym*>(symbol) : nullptr;
}

// A phi that defines a version and keeps it alive; the block's record remembers it.
StmtPhi* NewPhi(VarVersion* version, Block* owner, VarRefSym* record) {
    auto* phi = new StmtPhi(version, owner);
    version->SetDefiningStatement(phi);
    version->SetJoinStatement(phi);
    if (record) record->SetPhi(phi);
    return phi;
}

// The record of a variable. A table holds the variables its block assigns: while it is
// short, a walk of its chain is cheaper than building the variable's qualified name.
VarRefSym* RecordOf(SymTab* table, const Symbol* variable) {
    constexpr int32_t ShortTable = 24;
    if (!table || !variable) return nullptr;
    if (table->Count() > ShortTable) {
        OwnedStr key(QualifiedVarName(variable));
        return AsRecord(table->Lookup(key.get(), 0));
    }
    for (Symbol* s = table->Head(); s; s = s->NextInTable()) {
        VarRefSym* record = AsRecord(s);
        if (record && record->GetVariable() == variable) return record;
    }
    return nullptr;
}

// Whether a path is always taken, asked once for all the joins of a pass: a Select
// compares every case value with the selection to answer, and the joins change neither.
bool HasAlwaysTakenPath(const StmtMultiPath* path, int8_t& known) {
    if (known < 0) known = path->HasUnconditionalPath() ? 1 : 0;
    return known != 0;
}

// Calls f with every version record of a table.
template <typename F>
void ForEachRecord(SymTab* table, F f) {
    for (Symbol* s = table ? table->Head() : nullptr; s; s = s->NextInTable())
        if (VarRefSym* record = AsRecord(s)) f(record);
}

}  // namespace

// ---- StmtBlock ----

StmtBlock::StmtBlock(Block* parent) : Block(parent, nullptr, nullptr) {}

StmtBlock::~StmtBlock() { delete versionSymbols; }

int32_t StmtBlock::Depth() const { return parent ? parent->Depth() + 1 : 1; }

uint32_t StmtBlock::Line() const {
    uint32_t result = line;
    for (Statement* s = first; s; s = s->Next()) result = std::max(result, s->Line());
    return result;
}

Symbol* StmtBlock::LookupLocal(const char* name, int32_t ordinal) {
    return versionSymbols ? versionSymbols->Lookup(name, ordinal) : nullptr;
}

Symbol* StmtBlock::LookupLocalOf(const char* name, Symbol* owner) {
    if (!owner) return LookupLocal(name, 0);
    OwnedStr key(QualifiedVarName(owner));
    return LookupLocal(key.get(), 0);
}

VarRefSym* StmtBlock::VersionSymOf(const Symbol* variable) const {
    return RecordOf(versionSymbols, variable);
}

void StmtBlock::SetReachableAll(bool flag, bool skipSelf) {
    if (flag == reachable) return;
    if (flag)
        OnReachable();
    else
        OnUnreachable();
    if (!skipSelf) reachable = flag;
    for (Statement* s = first; s; s = s->Next()) s->SetReachable(flag);
}

void StmtBlock::AddVersionSyms(SymTab* table) {
    ForEachRecord(table, [this](VarRefSym* record) {
        if (record->Version()) AddVersionSym(record->Version());
    });
}

VarRefSym* StmtBlock::AddVersionSym(VarVersion* version) {
    if (!version || !version->GetVariable()) return nullptr;
    VarRefSym* record = VersionSymOf(version->GetVariable());
    if (!record) {
        if (!versionSymbols) versionSymbols = new SymTab(this, SymTabLocal);
        record = new VarRefSym(version, nullptr, 0);
        if (!versionSymbols->Add(record)) {
            delete record;
            return nullptr;
        }
    }
    record->SetVersion(version);
    return record;
}

bool StmtBlock::ContainsLabelTarget(Block* scope) {
    Block* outside = scope ? scope : this;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindLabel && static_cast<StmtLabel*>(s)->TargetedFromOutside(outside))
            return true;
        auto* nested = s->IsBlock() ? dynamic_cast<StmtBlock*>(s) : nullptr;
        if (nested && nested->ContainsLabelTarget(outside)) return true;
    }
    return false;
}

bool StmtBlock::HasReachableChild() const {
    for (Statement* s = first; s; s = s->Next())
        if (s->IsReachable()) return true;
    return false;
}

bool StmtBlock::HasJumpOut(bool deep) const {
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindExit) return true;
        if (s->Kind() == StmtKindGoto) {
            StmtLabel* target = static_cast<StmtGoto*>(s)->Target();
            if (target && !Encloses(target)) return true;
        }
        if (!deep || !s->IsBlock()) continue;
        auto* nested = dynamic_cast<const StmtBlock*>(s);
        if (nested && nested->HasJumpOut(true)) return true;
    }
    return false;
}

void StmtBlock::DumpChildren(FILE* file, int32_t indent) { Block::Dump(file, indent + 2); }

bool StmtBlock::BeginOwnPass(int32_t pass, bool& result) {
    Statement::SetReachState(static_cast<int16_t>(pass));
    if (pass == 2 && !reachable) {
        result = fallsThrough;
        return false;
    }
    if (pass == 3 && !reachedMark) {
        SetReachable(false);
        result = false;
        return false;
    }
    if (pass == 2) reachedMark = true;
    return true;
}

bool StmtBlock::EndPassThree() {
    if (!HasLiveStatements()) unusedMark = true;
    return reachable;
}

// ---- StmtMultiPath ----

StmtMultiPath::StmtMultiPath(Block* parent) : StmtBlock(parent) {}

// The first assignment inside any clause records the version from before the statement.
VarVersion* StmtMultiPath::NewVersion(Symbol* variable, bool pinned) {
    if (variable && !VersionSymOf(variable)) AddVersionSym(Block::CurrentVersion(variable));
    return Block::NewVersion(variable, pinned);
}

bool StmtMultiPath::AddClauseSources(StmtPhi* phi, const VarRefSym* record, bool reachableOnly) {
    bool covered = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsClause(s)) continue;
        auto* clause = static_cast<StmtBlock*>(s);
        if (reachableOnly && (!clause->IsReachable() || !clause->HasReachableChild())) continue;
        VarRefSym* own = RecordOf(clause->VersionSymbols(), record->GetVariable());
        if (own && own->Version())
            phi->AddSource(own->Version());
        else if (!clause->HasJumpOut(false))
            covered = false;
    }
    return covered;
}

void StmtMultiPath::BuildJoin(VarRefSym* record, int8_t& unconditional) {
    Variable* variable = record->GetVariable();
    if (!Block::CurrentVersion(variable)) return;
    VarVersion* join = NewVersion(variable, false);
    if (!join) return;
    StmtPhi* phi = NewPhi(join, this, record);
    int32_t state = VersionUnknown;
    const bool covered = AddClauseSources(phi, record, false);
    if (!covered || !HasAlwaysTakenPath(this, unconditional)) {
        VarVersion* entry = record->Version();
        phi->AddSource(entry);
        if (covered) phi->Select(-1);
        if (entry && entry->State() == VersionUndefined) state = VersionUndefined;
    }
    AddStatement(phi, line);
    join->SetState(state, GetProcedure());
    phi->Evaluate(false);
    // A loop around may have counted the version already as a back edge of its head,
    // before the phi defined it: the phi then holds its sources now.
    phi->OnReachable();
}

void StmtMultiPath::RebuildJoin(VarRefSym* record, int8_t& unconditional) {
    auto* phi = static_cast<StmtPhi*>(record->Phi());
    phi->RemoveAllSources();
    const bool covered = AddClauseSources(phi, record, true);
    if (!covered || !HasAlwaysTakenPath(this, unconditional)) {
        phi->AddSource(record->Version());
        if (covered) phi->Select(-1);
    }
    phi->Evaluate(false);
}

void StmtMultiPath::JoinVersions(int32_t pass) {
    int8_t unconditional = -1;
    ForEachRecord(versionSymbols, [&](VarRefSym* record) {
        if (pass == 0)
            BuildJoin(record, unconditional);
        else if (pass == 3 && record->Phi())
            RebuildJoin(record, unconditional);
        else
            record->ResetVersion();
    });
}

// ---- StmtOnePath ----

StmtOnePath::StmtOnePath(Block* parent)
    : StmtBlock(parent), pathStatement(dynamic_cast<StmtMultiPath*>(parent)) {}

VarVersion* StmtOnePath::NewVersion(Symbol* variable, bool pinned) {
    VarVersion* version = pathStatement ? pathStatement->NewVersion(variable, pinned)
                                        : Block::NewVersion(variable, pinned);
    AddVersionSym(version);
    return version;
}

void StmtOnePath::SetReachableAll(bool flag, bool skipSelf) {
    StmtBlock::SetReachableAll(flag, skipSelf);
}

bool StmtOnePath::IsAlwaysTaken() const { return false; }

void StmtOnePath::ActivateVersions(int32_t pass) {
    SymTab* table =
        pass == 0 ? (pathStatement ? pathStatement->VersionSymbols() : nullptr) : versionSymbols;
    ForEachRecord(table, [](VarRefSym* record) { record->ActivateVersion(); });
}

void StmtOnePath::ResetVersions() {
    ForEachRecord(versionSymbols, [](VarRefSym* record) { record->ResetVersion(); });
}

// ---- StmtMultiPass ----

StmtMultiPass::StmtMultiPass(Block* parent) : StmtBlock(parent) {}

// The first read of a variable inside the loop reads the loop-head version, which the
// versions made later in the body join as back edges.
VarVersion* StmtMultiPass::CurrentVersion(Symbol* variable) {
    VarVersion* outer = Block::CurrentVersion(variable);
    if (phiSuspended || !outer || VersionSymOf(variable)) return outer;
    VarVersion* head = Block::NewVersion(variable, false);
    if (!head) return outer;
    VarRefSym* record = AddVersionSym(head);
    head->SetState(VersionUnknown, GetProcedure());
    StmtPhi* phi = NewPhi(head, this, record);
    InsertStatementBefore(first, phi, line);
    phi->AddSource(outer);
    return head;
}

VarVersion* StmtMultiPass::NewVersion(Symbol* variable, bool pinned) {
    if (phiSuspended) return Block::NewVersion(variable, pinned);
    VarRefSym* record = VersionSymOf(variable);
    if (!record) {
        AddVersionSym(Block::CurrentVersion(variable));
        return Block::NewVersion(variable, pinned);
    }
    VarVersion* version = Block::NewVersion(variable, pinned);
    if (version && record->Phi()) static_cast<StmtPhi*>(record->Phi())->AddSource(version);
    return version;
}

bool StmtMultiPass::CanLeave() const { return true; }

void StmtMultiPass::KeepAfterLoopJoins() {
    Statement* end = EndStatement();
    for (Statement* s = end ? end->Next() : nullptr; s; s = s->Next())
        if (s->Kind() == StmtKindPhi) s->SetReachable(true);
}

void StmtMultiPass::JoinVersions(int32_t pass) {
    if (pass != 0) return;
    ForEachRecord(versionSymbols, [this](VarRefSym* record) {
        VarVersion* newest = record->FirstVersion();
        VarVersion* before = record->Version();
        if (auto* head = static_cast<StmtPhi*>(record->Phi())) {
            head->AddSource(newest);
            while (head->SourceCount() > 2) head->RemoveSource(1);
            head->Evaluate(false);
            head->Close();
            if (!head->HasBackEdge()) return;
            before = head->Source(0);
        }
        if (!CanLeave() || !before || !newest) return;
        const int32_t recorded = record->VersionState();
        VarVersion* after = Block::NewVersion(record->GetVariable(), false);
        if (!after) return;
        StmtPhi* phi = NewPhi(after, this, record);
        after->SetState(recorded != VersionUndefined ? VersionUnknown : VersionUndefined,
                        GetProcedure());
        phi->AddSource(before);
        phi->AddSource(newest);
        phi->Select(-1);
        phi->Evaluate(false);
        AddStatement(phi, line);
        // An enclosing loop may have counted the version already (see BuildJoin).
        phi->OnReachable();
    });
}
