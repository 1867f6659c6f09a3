// The common base of the block statements and their path and loop classes: version
// records, the joins after If and Select, the loop-head and after-loop phis, and the
// reachability questions they share.
#include "compiler/tree/blkstmt.h"

#include <algorithm>
#include <new>

#include "compiler/core/module.h"
#include "compiler/core/nodepool.h"
#include "compiler/core/symtab.h"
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
StmtPhi* NewPhi(VarVersion* version, Block* owner, BlockVersion* record) {
    auto* phi = new StmtPhi(version, owner);
    version->SetDefiningStatement(phi);
    version->SetJoinStatement(phi);
    if (record) record->phi = phi;
    if (Procedure* procedure = owner->GetProcedure()) procedure->NoteDefinition(phi);
    return phi;
}

// The version the record keeps becomes its variable's current one.
void ActivateVersion(const BlockVersion& record) {
    if (record.chain && record.version) record.chain->SetCurrent(record.version);
}

// The record's variable goes back to its newest version.
void ResetVersion(const BlockVersion& record) {
    if (record.chain) record.chain->Reset();
}

VarVersion* NewestVersion(const BlockVersion& record) {
    return record.chain ? record.chain->First() : nullptr;
}

}  // namespace

// The records of a block in the order they were made. Most blocks record one variable;
// chunks double in size, and a record stays where it is while more are added.
struct VersionChunk {
    VersionChunk* more;
    uint32_t count;
    uint32_t capacity;

    static constexpr uint32_t FirstCapacity = 1;

    static std::size_t Bytes(uint32_t capacity) {
        return sizeof(VersionChunk) + capacity * sizeof(BlockVersion);
    }
    static VersionChunk* Make(uint32_t capacity) {
        return new (PoolAllocate(Bytes(capacity))) VersionChunk{nullptr, 0, capacity};
    }
    static void FreeAll(VersionChunk* chunk) {
        while (chunk) {
            VersionChunk* more = chunk->more;
            PoolRelease(chunk, Bytes(chunk->capacity));
            chunk = more;
        }
    }
    BlockVersion* Items() { return reinterpret_cast<BlockVersion*>(this + 1); }
};

namespace {

static_assert(sizeof(VersionChunk) % alignof(BlockVersion) == 0);

BlockVersion* Append(VersionChunk*& head, const BlockVersion& record) {
    if (!head) head = VersionChunk::Make(VersionChunk::FirstCapacity);
    VersionChunk* last = head;
    while (last->more) last = last->more;
    if (last->count == last->capacity) last = last->more = VersionChunk::Make(last->capacity * 2);
    BlockVersion* slot = last->Items() + last->count++;
    *slot = record;
    return slot;
}

// Calls f with every record, in the order they were made; those f adds come too.
template <typename F>
void ForEachRecord(VersionChunk* head, F f) {
    for (VersionChunk* chunk = head; chunk; chunk = chunk->more)
        for (uint32_t i = 0; i < chunk->count; i++) f(chunk->Items() + i);
}

BlockVersion* RecordOf(VersionChunk* head, const Symbol* variable) {
    if (!variable) return nullptr;
    for (VersionChunk* chunk = head; chunk; chunk = chunk->more)
        for (uint32_t i = 0; i < chunk->count; i++)
            if (chunk->Items()[i].variable == variable) return chunk->Items() + i;
    return nullptr;
}

// Exit versions in the order of their variables, each variable's in the order noted.
bool ByVariable(const ExitVersion& a, const ExitVersion& b) { return a.variable < b.variable; }

// Whether a path is always taken, asked once for all the joins of a pass: a Select
// compares every case value with the selection to answer, and the joins change neither.
bool HasAlwaysTakenPath(const StmtMultiPath* path, int8_t& known) {
    if (known < 0) known = path->HasUnconditionalPath() ? 1 : 0;
    return known != 0;
}

}  // namespace

// ---- StmtBlock ----

StmtBlock::StmtBlock(Block* parent) : Block(parent, nullptr, nullptr) {}

StmtBlock::~StmtBlock() { VersionChunk::FreeAll(versions); }

int32_t StmtBlock::Depth() const { return parent ? parent->Depth() + 1 : 1; }

uint32_t StmtBlock::Line() const {
    uint32_t result = line;
    for (Statement* s = first; s; s = s->Next()) result = std::max(result, s->Line());
    return result;
}

BlockVersion* StmtBlock::VersionRecordOf(const Symbol* variable) const {
    return RecordOf(versions, variable);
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
    for (Symbol* s = table ? table->Head() : nullptr; s; s = s->NextInTable()) {
        VarRefSym* record = AsRecord(s);
        if (record && record->Version()) AddVersionSym(record->Version());
    }
}

BlockVersion* StmtBlock::AddVersionSym(VarVersion* version) {
    if (versionsClosed || !version || !version->GetVariable()) return nullptr;
    BlockVersion* record = VersionRecordOf(version->GetVariable());
    if (!record) {
        Variable* variable = version->GetVariable();
        Procedure* owner = GetProcedure();
        VersionChain* chain = owner ? owner->VersionChainOf(variable) : nullptr;
        record = Append(versions, {variable, chain, version, nullptr});
    }
    record->version = version;
    return record;
}

void StmtBlock::CloseVersions() {
    VersionChunk::FreeAll(versions);
    versions = nullptr;
    versionsClosed = 1;
    CloseBlockVersions(this);
}

void CloseBlockVersions(Block* block) {
    for (Statement* s = block ? block->FirstStatement() : nullptr; s; s = s->Next())
        if (StmtBlock* nested = s->AsStmtBlock()) nested->CloseVersions();
}

bool StmtBlock::ContainsLabelTarget(Block* scope) {
    Block* outside = scope ? scope : this;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindLabel && static_cast<StmtLabel*>(s)->TargetedFromOutside(outside))
            return true;
        StmtBlock* nested = s->AsStmtBlock();
        if (nested && nested->ContainsLabelTarget(outside)) return true;
    }
    return false;
}

// PBasic's blocks keep their locals static instead (Block::LocalDefinitionFlags): its
// RETURN enters any block that made a GOSUB.
bool StmtBlock::LocalsHoisted() {
    return LanguageMode() != LangPBasic && ContainsLabelTarget(nullptr);
}

void StmtBlock::EmitLocalDefinitions(CodeGen* gen, Code* out) {
    if (!LocalsHoisted()) EmitCDefinitions(gen, out, LocalDefinitionFlags());
}

void EmitEnteredBlockLocals(Block* block, CodeGen* gen, Code* out) {
    for (Statement* s = block ? block->FirstStatement() : nullptr; s; s = s->Next()) {
        StmtBlock* nested = s->AsStmtBlock();
        if (!nested) continue;
        if (nested->LocalsHoisted())
            nested->EmitCDefinitions(gen, out, nested->LocalDefinitionFlags());
        EmitEnteredBlockLocals(nested, gen, out);
    }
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
        if (!deep) continue;
        const StmtBlock* nested = s->AsStmtBlock();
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
    if (variable && !VersionRecordOf(variable)) AddVersionSym(Block::CurrentVersion(variable));
    return Block::NewVersion(variable, pinned);
}

bool StmtMultiPath::AddClauseSources(StmtPhi* phi, const BlockVersion* record,
                                     bool reachableOnly) {
    bool covered = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsClause(s)) continue;
        auto* clause = static_cast<StmtBlock*>(s);
        if (reachableOnly && (!clause->IsReachable() || !clause->HasReachableChild())) continue;
        BlockVersion* own = clause->VersionRecordOf(record->variable);
        if (own && own->version)
            phi->AddSource(own->version);
        else if (!clause->HasJumpOut(false))
            covered = false;
    }
    return covered;
}

void StmtMultiPath::BuildJoin(BlockVersion* record, int8_t& unconditional) {
    Variable* variable = record->variable;
    if (!Block::CurrentVersion(variable)) return;
    VarVersion* join = NewVersion(variable, false);
    if (!join) return;
    StmtPhi* phi = NewPhi(join, this, record);
    int32_t state = VersionUnknown;
    const bool covered = AddClauseSources(phi, record, false);
    if (!covered || !HasAlwaysTakenPath(this, unconditional)) {
        VarVersion* entry = record->version;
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

// The join's own pass has run before the clauses' last reachability is known here: the
// rebuilt join resolves versions whose definitions were cut itself.
void StmtMultiPath::RebuildJoin(BlockVersion* record, int8_t& unconditional) {
    StmtPhi* phi = record->phi;
    phi->RebuildSources([&] {
        const bool covered = AddClauseSources(phi, record, true);
        if (!covered || !HasAlwaysTakenPath(this, unconditional)) {
            phi->AddSource(record->version);
            if (covered) phi->Select(-1);
        }
    });
}

void StmtMultiPath::JoinVersions(int32_t pass) {
    int8_t unconditional = -1;
    ForEachRecord(versions, [&](BlockVersion* record) {
        if (pass == 0)
            BuildJoin(record, unconditional);
        else if (pass == 3 && record->phi)
            RebuildJoin(record, unconditional);
        else
            ResetVersion(*record);
    });
}

// ---- StmtOnePath ----

StmtOnePath::StmtOnePath(Block* parent)
    : StmtBlock(parent), pathStatement(parent ? parent->AsMultiPath() : nullptr) {}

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
    VersionChunk* records =
        pass == 0 ? (pathStatement ? pathStatement->VersionRecords() : nullptr) : versions;
    ForEachRecord(records, [](BlockVersion* record) { ActivateVersion(*record); });
}

void StmtOnePath::ResetVersions() {
    ForEachRecord(versions, [](BlockVersion* record) { ResetVersion(*record); });
}

// ---- StmtMultiPass ----

StmtMultiPass::StmtMultiPass(Block* parent) : StmtBlock(parent) {}

// The first read of a variable inside the loop reads the loop-head version, which the
// versions made later in the body join as back edges.
VarVersion* StmtMultiPass::CurrentVersion(Symbol* variable) {
    VarVersion* outer = Block::CurrentVersion(variable);
    if (phiSuspended || versionsClosed || !outer || VersionRecordOf(variable)) return outer;
    VarVersion* head = Block::NewVersion(variable, false);
    if (!head) return outer;
    BlockVersion* record = AddVersionSym(head);
    head->SetState(VersionUnknown, GetProcedure());
    StmtPhi* phi = NewPhi(head, this, record);
    InsertStatementBefore(first, phi, line);
    phi->AddSource(outer);
    // An enclosing loop counted the version already as a back edge of its own head,
    // before this phi defined it (see BuildJoin): the phi holds its source now.
    phi->OnReachable();
    return head;
}

VarVersion* StmtMultiPass::NewVersion(Symbol* variable, bool pinned) {
    if (phiSuspended || versionsClosed) return Block::NewVersion(variable, pinned);
    BlockVersion* record = VersionRecordOf(variable);
    if (!record) {
        AddVersionSym(Block::CurrentVersion(variable));
        return Block::NewVersion(variable, pinned);
    }
    VarVersion* version = Block::NewVersion(variable, pinned);
    if (version && record->phi) record->phi->AddSource(version);
    return version;
}

void StmtMultiPass::NoteExitVersions(Block* from) {
    if (versionsClosed || !from) return;
    ForEachRecord(versions, [&](BlockVersion* record) {
        if (VarVersion* current = from->CurrentVersion(record->variable))
            exitVersions.push_back({record->variable, current});
    });
}

void StmtMultiPass::AddExitSources(StmtPhi* phi, Variable* variable) const {
    auto [from, to] = std::equal_range(exitVersions.begin(), exitVersions.end(),
                                       ExitVersion{variable, nullptr}, ByVariable);
    for (auto at = from; at != to; ++at) phi->AddSource(at->version);
}

bool StmtMultiPass::CanLeave() const { return true; }

void StmtMultiPass::KeepAfterLoopJoins() {
    Statement* end = EndStatement();
    for (Statement* s = end ? end->Next() : nullptr; s; s = s->Next())
        if (s->Kind() == StmtKindPhi) s->SetReachable(true);
}

void StmtMultiPass::JoinVersions(int32_t pass) {
    if (pass != 0) return;
    std::stable_sort(exitVersions.begin(), exitVersions.end(), ByVariable);
    ForEachRecord(versions, [this](BlockVersion* record) {
        VarVersion* newest = NewestVersion(*record);
        VarVersion* before = record->version;
        if (StmtPhi* head = record->phi) {
            head->AddSource(newest);
            head->KeepFirstAndLastSources();
            head->Evaluate(false);
            head->Close();
            if (!head->HasBackEdge()) return;
            before = head->Source(0);
        }
        if (!CanLeave() || !before || !newest) return;
        const int32_t recorded = record->version ? record->version->State() : VersionUnknown;
        VarVersion* after = Block::NewVersion(record->variable, false);
        if (!after) return;
        StmtPhi* phi = NewPhi(after, this, record);
        after->SetState(recorded != VersionUndefined ? VersionUnknown : VersionUndefined,
                        GetProcedure());
        phi->AddSource(before);
        AddExitSources(phi, record->variable);
        phi->AddSource(newest);
        phi->Select(-1);
        phi->Evaluate(false);
        AddStatement(phi, line);
        // An enclosing loop may have counted the version already (see BuildJoin).
        phi->OnReachable();
    });
    std::vector<ExitVersion>().swap(exitVersions);
}
