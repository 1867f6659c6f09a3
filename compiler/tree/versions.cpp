#include "compiler/tree/versions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/nodepool.h"
#include "common/util/strings.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/term.h"

namespace {

// The characters of the states in dumps.
const char StateMarks[] = "~#?*";

// Labels targeted by Goto make every value of the procedure unknowable.
bool HasGotoTargets(Procedure* procedure) {
    Block* body = procedure ? procedure->Body() : nullptr;
    return body && body->HasLabelRefs(false);
}

// The name of a version record: the one given, else the variable's qualified name.
char* RecordKey(const Variable* variable, const char* name) {
    if (name) return StrDupN(name);
    return variable ? QualifiedVarName(variable) : StrDupN("@");
}

bool IsLocal(const Variable* variable) {
    Block* owner = variable->GetBlock();
    return owner && owner->GetProcedure();
}

}  // namespace

// ---- VarVersion ----

VarVersion::VarVersion(Variable* variable, int32_t state, uint32_t number, VarVersion* next,
                       bool pinned)
    : variable(variable), next(next), number(number), state(state), pinned(pinned) {}

VarVersion::~VarVersion() { DropValue(); }

void VarVersion::FreeTerm() { DropValue(); }

void VarVersion::DropValue() {
    if (ownsValue) delete value;
    value = nullptr;
    ownsValue = 0;
}

void VarVersion::TakeConstant(ExprTerm* constant) {
    DropValue();
    Expression* converted = variable ? variable->TypedLiteral(constant) : constant;
    if (converted != constant) {
        value = static_cast<ExprTerm*>(converted);
    } else {
        value = static_cast<ExprTerm*>(constant->Clone(false));
    }
    // The variable holds what the store wrote: 0.0 for an invalid real, reported where it
    // was computed.
    if (value->IsInvalidReal()) value->SetReal(0.0);
    ownsValue = 1;
    state = VersionConstant;
}

bool VarVersion::ForcedVolatile(Procedure* procedure) const {
    return IsVolatile() || HasGotoTargets(procedure);
}

int32_t VarVersion::SetFromExpression(Expression* expression, int32_t type, Statement* owner) {
    DropValue();
    state = VersionUnknown;
    if (!expression || !variable) return state;
    if (IsVolatile()) return state = VersionVolatile;
    Block* scope = variable->GetBlock();
    const uint32_t options = scope ? scope->OptimizeFlags() : 0;
    if (!(options & OptConstantPropagation) || !expression->Fold(type, 0)) return state;
    if (owner && HasGotoTargets(owner->GetProcedure())) return state = VersionVolatile;
    if (ExprTerm* constant = expression->GetConstValue(type, 1)) {
        TakeConstant(constant);
        delete constant;
    }
    return state;
}

bool VarVersion::SetState(int32_t value, Procedure* procedure) {
    DropValue();
    if (value != VersionUndefined && ForcedVolatile(procedure)) value = VersionVolatile;
    state = value;
    return true;
}

void VarVersion::CopyFrom(VarVersion* other, bool withDefinition) {
    DropValue();
    if (!other) return;
    state = other->state;
    if (state == VersionConstant)
        SetFromExpression(other->value, variable ? variable->DataType() : DtypeAny, nullptr);
    if (!withDefinition) return;
    defining = other->defining;
    StandFor(other);
}

// A version taken over by a dropped self-assignment holds no store of its own: its reads
// (a call by reference reads the variable in memory even when its value is known) keep
// the store of the version it stands for.
void VarVersion::StandFor(VarVersion* other) {
    if (other == this || other == standsFor) return;
    if (uses && standsFor) standsFor->RemoveRef();
    standsFor = other;
    if (uses) other->AddRef();
}

void VarVersion::SetConstant(ExprTerm* constant, Statement* statement) {
    DropValue();
    defining = statement;
    if (ForcedVolatile(statement ? statement->GetProcedure() : nullptr))
        state = VersionVolatile;
    else if (constant)
        TakeConstant(constant);
    else
        state = VersionUnknown;
}

// Values reached through other names, through addresses or by other tasks can change
// behind the compiler's back.
bool VarVersion::IsVolatile() const {
    if (!variable) return true;
    if (variable->HasAliases() || variable->DimensionCount() > 0 || variable->IsVolatile() ||
        variable->AddressTaken() || variable->IsBased() || (variable->Flags() & VarByRef))
        return true;
    if (IsLocal(variable)) return false;
    Module* module = variable->GetModule();
    return !module || module->TaskCount() > 1;
}

ExprTerm* VarVersion::ConstValue(Procedure* procedure) {
    if (state != VersionConstant) return nullptr;
    if (procedure && (!defining || defining->GetProcedure() != procedure)) {
        DropValue();
        state = VersionUnknown;
        return nullptr;
    }
    return value;
}

VarVersion* VarVersion::Resolve() {
    VarVersion* found = this;
    while (found->next && (!found->join || !found->join->IsReachable())) found = found->next;
    if (found != this) {
        RemoveRef();
        found->AddRef();
    }
    return found;
}

// A call's version is no store of its statement: its reads neither keep nor release what
// the statement itself reads and stores (an element stored with a call in its index
// stays while the version the call made of a module-level variable goes unread).
void VarVersion::SetMadeByCall(Statement* statement) {
    defining = statement;
    join = statement;
    byCall = 1;
}

// The first use brings the defining statement to life (again): an assignment counts
// the uses of its value, a phi those of its sources. A version that stands for another
// shares that version's definition, which only that version's own uses govern.
void VarVersion::AddRef() {
    if (uses++ != 0) return;
    released = 0;
    if (standsFor)
        standsFor->AddRef();
    else if (defining && !byCall)
        defining->OnReachable();
}

void VarVersion::RemoveRef() {
    if (uses == 0) return;
    if (--uses == 0) {
        released = 1;
        if (standsFor)
            standsFor->RemoveRef();
        else if (defining && !byCall)
            defining->OnUnreachable();
    }
}

bool VarVersion::IsUsed() const {
    if (variable && (variable->IsIndirect() || variable->HasAliases())) return true;
    return uses != 0;
}

int32_t VarVersion::UseCount() const {
    return uses + (variable && (variable->IsIndirect() || variable->HasAliases()) ? 1 : 0);
}

char* VarVersion::Format(const char* prefix) const {
    char tail[48];
    const int32_t mark = state >= 0 && state <= 3 ? state : VersionUnknown;
    std::snprintf(tail, sizeof tail, "{v%u%c%u}", number, StateMarks[mark],
                  static_cast<uint32_t>(uses));
    OwnedStr head(StrCat3(prefix ? prefix : "", variable ? variable->Name() : "", nullptr));
    return StrCat3(head.get(), tail, nullptr);
}

void VarVersion::Print(FILE* file) const {
    OwnedStr text(Format(nullptr));
    std::fputs(text.get(), file);
}

// ---- VersionChain ----

VersionChain::~VersionChain() {
    for (VarVersion* v = first; v;) {
        VarVersion* older = v->Next();
        delete v;
        v = older;
    }
}

VarVersion* VersionChain::Current(Variable* variable, int32_t initialState) {
    if (!first) first = current = new VarVersion(variable, initialState, 0, nullptr, false);
    return current;
}

VarVersion* VersionChain::Add(Variable* variable, int32_t initialState, bool pinned) {
    Current(variable, initialState);
    VarVersion* version;
    if (first->IsPinned()) {
        VarVersion* last = first;
        for (VarVersion* v = first; v && v->IsPinned(); v = v->Next()) {
            last = v;
            v->SetNumber(v->Number() + 1);
        }
        version =
            new VarVersion(variable, initialState, last->Number() - 1, last->Next(), pinned);
        last->SetNext(version);
    } else {
        // The front of the chain holds the highest number.
        version = new VarVersion(variable, initialState, first->Number() + 1, first, pinned);
        first = version;
    }
    current = version;
    version->SetState(VersionUnknown, nullptr);
    return version;
}

void VersionChain::SetCurrent(VarVersion* version) {
    if (version) current = version;
}

// ---- VarRefSym ----

VarRefSym::VarRefSym(VarVersion* version, const char* name, uint32_t flags)
    : Symbol(OwnedStr(RecordKey(version ? version->GetVariable() : nullptr, name)).get(), DtypeAny,
             flags),
      variable(version ? version->GetVariable() : nullptr),
      version(version) {}

VarRefSym::VarRefSym(Variable* variable, const char* name, uint32_t flags)
    : Symbol(OwnedStr(RecordKey(variable, name)).get(), DtypeAny, flags), variable(variable) {}

// The procedure knows nothing of the variable's value when it starts.
VarVersion* VarRefSym::CurrentVersion(bool read) {
    const bool fresh = shadow.First() == nullptr;
    VarVersion* current = shadow.Current(variable, VersionUnknown);
    if (read && fresh) current->SetState(VersionUnknown, nullptr);
    return current;
}

VarVersion* VarRefSym::NewVersion(bool pinned) { return shadow.Add(variable, VersionUnknown, pinned); }

int32_t VarRefSym::Kind() const { return SymVarRef; }

void VarRefSym::MarkUsed() {
    if (version) version->AddRef();
}

void VarRefSym::MarkUnused() {
    if (version) version->RemoveRef();
}

// ---- PhiSources ----

PhiSources::~PhiSources() {
    if (items) PoolRelease(items, capacity * sizeof(VarVersion*));
}

bool PhiSources::Contains(const VarVersion* version) const {
    return index.Contains(items, count, version);
}

void PhiSources::Add(VarVersion* version) {
    if (count == capacity) {
        const uint32_t grown = capacity ? capacity * 2 : FirstCapacity;
        auto** larger = static_cast<VarVersion**>(PoolAllocate(grown * sizeof(VarVersion*)));
        std::copy(items, items + count, larger);
        if (items) PoolRelease(items, capacity * sizeof(VarVersion*));
        items = larger;
        capacity = grown;
    }
    items[count++] = version;
    index.Added(items, count, version);
}

void PhiSources::Replace(int32_t at, VarVersion* version) {
    if (at < 0 || static_cast<uint32_t>(at) >= count) return;
    index.Removed(items[at]);
    items[at] = version;
    index.Added(items, count, version);
}

void PhiSources::RemoveAt(int32_t at) { RemoveRange(at, 1); }

void PhiSources::RemoveRange(int32_t at, int32_t n) {
    if (at < 0 || n <= 0 || static_cast<uint32_t>(at) + static_cast<uint32_t>(n) > count) return;
    for (int32_t i = at; i < at + n; i++) index.Removed(items[i]);
    std::copy(items + at + n, items + count, items + at);
    count -= static_cast<uint32_t>(n);
}

// Built by hand: the flow passes ask for these keys on every assignment and read.
char* QualifiedVarName(const Symbol* variable) {
    if (!variable) return nullptr;
    Block* owner = variable->GetBlock();
    Procedure* procedure = owner ? owner->GetProcedure() : nullptr;
    const char* scopeName = procedure ? procedure->Name() : owner ? owner->Name() : nullptr;
    std::string key("@");
    key += scopeName ? scopeName : "";
    key += '.';
    if (procedure) {
        key += std::to_string(owner->BlockNumber());
        key += '.';
    }
    // A member is named with the path of its host: o.m and p.m are two variables.
    const Variable* asVariable = AsVariable(const_cast<Symbol*>(variable));
    OwnedStr name(asVariable ? asVariable->NameCopy() : nullptr);
    key += name ? name.get() : variable->Name() ? variable->Name() : "";
    return StrDupN(key.c_str(), static_cast<int>(key.size()));
}

// ---- StmtPhi ----

namespace {

// The older version a path carries past versions whose definitions were cut (as a read
// resolves, VarVersion::Resolve), or null.
VarVersion* CarriedVersion(const VarVersion* version) {
    for (VarVersion* v = version->Next(); v; v = v->Next()) {
        Statement* join = v->JoinStatement();
        if (!v->Next() || (join && join->IsReachable())) return v;
    }
    return nullptr;
}

}  // namespace

StmtPhi::StmtPhi(VarVersion* target, Block* owner) : Statement(owner), target(target) {}

StmtPhi::~StmtPhi() = default;

int32_t StmtPhi::Kind() const { return StmtKindPhi; }
bool StmtPhi::CountsAsCode() const { return false; }
bool StmtPhi::IsExecutable() const { return false; }

// Each version is a source once; the version from before a statement comes last. While
// the phi's target is used, the phi holds one use on each source.
void StmtPhi::AddSource(VarVersion* version) {
    if (!version || version == target || sources.Contains(version)) return;
    sources.Add(version);
    if (sourcesHeld) version->AddRef();
}

VarVersion* StmtPhi::Source(int32_t index) const {
    return index >= 0 && index < sources.Count() ? sources.At(index) : nullptr;
}

void StmtPhi::RemoveSource(int32_t index) {
    if (index < 0 || index >= sources.Count()) return;
    VarVersion* source = sources.At(index);
    sources.RemoveAt(index);
    if (sourcesHeld) source->RemoveRef();
}

// A use given back may drop definitions and change this phi again, so held sources go
// one at a time, each out of the list before its use is given back.
void StmtPhi::KeepFirstAndLastSources() {
    if (sourcesHeld) {
        while (sources.Count() > 2) RemoveSource(1);
    } else if (sources.Count() > 2) {
        sources.RemoveRange(1, sources.Count() - 2);
    }
}

void StmtPhi::RebuildSources(const std::function<void()>& addSources) {
    std::vector<VarVersion*> before;
    for (int32_t i = 0; i < sources.Count(); i++) before.push_back(sources.At(i));
    while (sources.Count() > 0) sources.RemoveAt(sources.Count() - 1);
    selected = -1;
    addSources();
    if (sourcesHeld)
        for (VarVersion* source : before) source->RemoveRef();
    if (OptimizeFlags() & OptUselessCode) DropDeadSources();
    Evaluate(false);
}

void StmtPhi::HoldSources() {
    if (sourcesHeld) return;
    sourcesHeld = 1;
    for (int32_t i = 0; i < sources.Count(); i++) sources.At(i)->AddRef();
}

void StmtPhi::ReleaseSources() {
    if (!sourcesHeld) return;
    sourcesHeld = 0;
    for (int32_t i = 0; i < sources.Count(); i++) sources.At(i)->RemoveRef();
}

void StmtPhi::Select(int32_t index) {
    if (index == -1) index = sources.Count() - 1;
    if (index < sources.Count()) selected = index;
}

void StmtPhi::DropSelected() {
    if (selected < 0) return;
    RemoveSource(selected);
    selected = -1;
    Evaluate(true);
}

bool StmtPhi::HasBackEdge() const {
    for (int32_t i = 0; target && i < sources.Count(); i++)
        if (sources.At(i)->Number() > target->Number()) return true;
    return false;
}

void StmtPhi::Close() {
    if (target) target->SetPinned(false);
}

// One constant source passes its value on; several sources never do, even when they
// agree.
bool StmtPhi::Evaluate(bool) {
    if (!target) return false;
    VarVersion* only = sources.Count() == 1 ? sources.At(0) : nullptr;
    if (only && only->State() == VersionConstant) {
        target->SetConstant(only->Value(), this);
        return true;
    }
    int32_t state = VersionUnknown;
    if (only) {
        state = only->State();
    } else {
        for (int32_t i = 0; i < sources.Count(); i++)
            if (sources.At(i)->State() == VersionUndefined) state = VersionUndefined;
    }
    target->SetConstant(nullptr, this);
    target->SetState(state, GetProcedure());
    return false;
}

// Pass 3: a phi whose version nobody reads lets its sources go (a static variable's
// last version outlives the procedure); sources defined by unreachable statements go.
bool StmtPhi::SetFlow(int32_t state) {
    const bool result = Statement::SetFlow(state);
    if (state != 3 || !reachable || !target || !(OptimizeFlags() & OptUselessCode)) return result;
    if (!target->IsUsed()) {
        if (KeepsStaticValue())
            target->AddRef();
        else
            ReleaseSources();
    }
    DropDeadSources();
    return result;
}

bool StmtPhi::KeepsStaticValue() {
    Variable* variable = target->GetVariable();
    return variable && variable->StorageClass() == StorageStatic &&
           CurrentVersion(variable) == target;
}

// A source whose definition was cut stands for the older version that the path then
// carries (a phi of a loop that never runs passes on the value from before it); the
// source goes when that is the phi's own version or already a source.
void StmtPhi::DropDeadSources() {
    bool dropped = false;
    for (int32_t i = sources.Count() - 1; i >= 0; i--) {
        VarVersion* source = sources.At(i);
        Statement* defining = source->DefiningStatement();
        if (!defining || defining->IsReachable()) continue;
        VarVersion* carried = CarriedVersion(source);
        if (carried && carried != target && !sources.Contains(carried)) {
            sources.Replace(i, carried);
            if (sourcesHeld) {
                carried->AddRef();
                source->RemoveRef();
            }
        } else {
            RemoveSource(i);
            if (selected == i)
                selected = -1;
            else if (selected > i)
                selected--;
        }
        dropped = true;
    }
    if (dropped) Evaluate(true);
}

void StmtPhi::OnReachable() {
    if (target && target->IsUsed()) HoldSources();
}

void StmtPhi::OnUnreachable() {
    if (!target) return;
    if (reachable && KeepsStaticValue()) {
        target->AddRef();
        return;
    }
    ReleaseSources();
}

void StmtPhi::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sSSAssign ", indent, "");
    if (target) target->Print(file);
    std::fputs(" = phi(", file);
    for (int32_t i = 0; i < sources.Count(); i++) {
        if (i) std::fputs(", ", file);
        sources.At(i)->Print(file);
    }
    std::fputs(")", file);
}
