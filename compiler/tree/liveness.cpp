// Liveness of stored values: before the last flow pass decides which assignments are
// useless, every version that some path of the procedure may read is marked, to a fixed
// point over the assignments and phis that define the versions. The use counts alone
// follow the values in the order the passes visit the statements; the marking does not
// depend on that order.
#include <vector>

#include "compiler/core/block.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

namespace {

// Whether the statement still runs after the last pass: it and every block around it
// are reachable and, where unreachable code is cut, were reached by the second pass
// (the last pass cuts what the second did not reach).
bool OutlivesLastPass(const Statement* statement) {
    for (const Statement* s = statement; s; s = s->GetBlock()) {
        if (!s->IsReachable()) return false;
        if ((s->OptimizeFlags() & OptUnreachableCode) && !s->ReachedMark()) return false;
        if (s->IsBlock() && static_cast<const Block*>(s)->BlockType() == BlockProc) break;
    }
    return true;
}

// A read of a version whose definition the last pass cuts reads the version before it
// (VarVersion::Resolve): those are marked as well.
void MarkRead(VarVersion* version, std::vector<VarVersion*>& work) {
    for (VarVersion* v = version; v && !v->IsLive(); v = v->Next()) {
        v->SetLive();
        work.push_back(v);
        Statement* join = v->JoinStatement();
        if (join && OutlivesLastPass(join)) return;
    }
}

// The version a definition makes: a phi's target, an assignment's new version.
VarVersion* DefinedVersion(Statement* definition) {
    if (definition->Kind() == StmtKindPhi) return static_cast<StmtPhi*>(definition)->Target();
    auto* assign = dynamic_cast<StmtAssign*>(definition);
    return assign && assign->Target() ? assign->Target()->VersionRecord() : nullptr;
}

// An assignment that stays whoever reads it reads what its value reads.
bool KeepsStore(Statement* definition) {
    auto* assign = dynamic_cast<StmtAssign*>(definition);
    return assign && assign->KeepsStore();
}

// The versions a definition reads: a phi's sources, an assignment's reads.
void MarkSources(Statement* definition, std::vector<VarVersion*>& work) {
    if (definition->Kind() == StmtKindPhi) {
        auto* phi = static_cast<StmtPhi*>(definition);
        for (int32_t i = 0; i < phi->SourceCount(); i++) MarkRead(phi->Source(i), work);
    } else if (auto* assign = dynamic_cast<StmtAssign*>(definition)) {
        assign->ForEachRead([&](VarVersion* read) { MarkRead(read, work); });
    }
}

}  // namespace

// The versions read now are live; so is, in turn, what the definition of a live version
// reads. Every version is marked once: the walk is linear in the definitions and reads.
void MarkLiveVersions(const std::vector<Statement*>& definitions) {
    std::vector<VarVersion*> work;
    for (Statement* definition : definitions) {
        VarVersion* version = DefinedVersion(definition);
        if (version && (version->IsUsed() || KeepsStore(definition))) MarkRead(version, work);
    }
    while (!work.empty()) {
        VarVersion* version = work.back();
        work.pop_back();
        Statement* definition = version->DefiningStatement();
        if (definition && OutlivesLastPass(definition)) MarkSources(definition, work);
    }
}
