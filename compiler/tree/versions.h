// Value tracking: the versions of a variable's value (VarVersion), the version
// symbols that blocks and procedures keep per variable (VarRefSym), and the phi
// statements that join versions where control flow meets (StmtPhi with its sources).
// Every assignment makes a version; uses count on the version they read; constant
// versions fold, unused ones let their assignments go.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "compiler/core/containers.h"
#include "compiler/core/symbol.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/versionchain.h"

class ExprTerm;
class Expression;
class Variable;

// The state of a version.
enum VersionState : int32_t {
    VersionUndefined = 0,
    VersionConstant = 1,
    VersionUnknown = 2,
    VersionVolatile = 3,
};

class VarVersion : public PooledNode {
public:
    VarVersion(Variable* variable, int32_t state, uint32_t number, VarVersion* next,
               bool pinned);
    ~VarVersion();
    VarVersion(const VarVersion&) = delete;
    VarVersion& operator=(const VarVersion&) = delete;

    void FreeTerm();
    // With a procedure, a version defined elsewhere reads as indeterminate.
    int32_t State(Procedure* procedure = nullptr) const {
        if (procedure && (!defining || defining->GetProcedure() != procedure))
            return VersionUnknown;
        return state;
    }
    int32_t SetFromExpression(Expression* value, int32_t type, Statement* owner);
    bool SetState(int32_t value, Procedure* procedure);
    // With the definition, this version stands for the other: it is the same store.
    void CopyFrom(VarVersion* other, bool withDefinition);
    void SetConstant(ExprTerm* value, Statement* statement);
    bool IsVolatile() const;
    ExprTerm* ConstValue(Procedure* procedure = nullptr);
    // The live version that owns the value: past versions whose join statement went.
    VarVersion* Resolve();
    void AddRef();
    void RemoveRef();
    bool IsUsed() const;
    int32_t UseCount() const;
    // The prefix, the name and "{v%u%c%u}"; a new string.
    char* Format(const char* prefix) const;
    void Print(FILE* file) const;

    Variable* GetVariable() const { return variable; }
    uint32_t Number() const { return number; }
    void SetNumber(uint32_t value) { number = value; }
    int32_t Uses() const { return uses; }
    ExprTerm* Value() const { return value; }
    Statement* DefiningStatement() const { return defining; }
    void SetDefiningStatement(Statement* statement) { defining = statement; }
    Statement* JoinStatement() const { return join; }
    void SetJoinStatement(Statement* statement) { join = statement; }
    // The statement whose call made this version: a non-local variable the routine may
    // change, or an argument passed by reference.
    void SetMadeByCall(Statement* statement);
    bool IsReleased() const { return released != 0; }
    VarVersion* Next() const { return next; }
    void SetNext(VarVersion* version) { next = version; }
    bool IsPinned() const { return pinned != 0; }
    void SetPinned(bool flag) { pinned = flag; }
    // Some path may read the value (the procedure's liveness marking, MarkLiveVersions).
    bool IsLive() const { return live != 0; }
    void SetLive() { live = 1; }

private:
    // Drops the value and the ownership of it.
    void DropValue();
    // Stores a constant converted for the variable; the version owns the copy.
    void TakeConstant(ExprTerm* constant);
    // Volatile variables, and every variable of a procedure with Goto targets.
    bool ForcedVolatile(Procedure* procedure) const;
    // While this version is read, the one it stands for counts one use more.
    void StandFor(VarVersion* other);

    // Ordered by size, so that no field leaves a gap: a large program holds tens of
    // thousands of versions. The chain that holds a version is its variable's, or the
    // procedure's for a non-local variable (Procedure::VersionChainOf).
    Variable* variable;
    ExprTerm* value = nullptr;
    Statement* defining = nullptr;
    Statement* join = nullptr;
    VarVersion* standsFor = nullptr;
    VarVersion* next;
    uint32_t number;
    int32_t uses = 0;
    int32_t state;
    uint8_t pinned;
    uint8_t ownsValue = 0;
    uint8_t released = 0;
    uint8_t live : 1 = 0;
    // Made by a call in its defining statement, not stored by it (SetMadeByCall).
    uint8_t byCall : 1 = 0;
};

// A procedure's record of one variable, keyed by the variable's qualified name: the
// version it keeps for it, or for a non-local variable the chain of the procedure's own
// versions of it.
class VarRefSym : public Symbol {
public:
    VarRefSym(VarVersion* version, const char* name, uint32_t flags);
    VarRefSym(Variable* variable, const char* name, uint32_t flags);

    int32_t Kind() const override;
    void MarkUsed() override;
    void MarkUnused() override;

    void SetVersion(VarVersion* value) { version = value; }
    VarVersion* Version() const { return version; }
    Variable* GetVariable() const { return variable; }
    // The procedure's current version; read, the first one made takes the variable's
    // volatility, as every later one does.
    VarVersion* CurrentVersion(bool read);
    VarVersion* NewVersion(bool pinned);
    VersionChain* Shadow() { return &shadow; }

private:
    Variable* variable;
    VarVersion* version = nullptr;
    VersionChain shadow;
};

// The sources of a phi, not owned. A phi joins two or three versions as a rule: one
// pooled array that doubles when full, without the header of a general list.
class PhiSources {
public:
    PhiSources() = default;
    ~PhiSources();
    PhiSources(const PhiSources&) = delete;
    PhiSources& operator=(const PhiSources&) = delete;

    int32_t Count() const { return static_cast<int32_t>(count); }
    VarVersion* At(int32_t index) const { return items[index]; }
    bool Contains(const VarVersion* version) const;
    void Add(VarVersion* version);
    void Replace(int32_t at, VarVersion* version);
    // The sources behind the index move up one place.
    void RemoveAt(int32_t at);
    // The n sources from the index on go; those behind move up in one step.
    void RemoveRange(int32_t at, int32_t n);

private:
    static constexpr uint32_t FirstCapacity = 2;

    VarVersion** items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    // A phi of a Select Case joins a source from each of its many arms.
    DistinctIndex<VarVersion> index;
};

// "@" procedure "." block number "." name for locals, "@" owner "." name for others;
// a new string.
char* QualifiedVarName(const Symbol* variable);

class StmtPhi : public Statement {
public:
    StmtPhi(VarVersion* target, Block* owner);
    ~StmtPhi() override;

    int32_t Kind() const override;
    bool CountsAsCode() const override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;

    void AddSource(VarVersion* version);
    VarVersion* Source(int32_t index) const;
    int32_t SourceCount() const { return sources.Count(); }
    void RemoveSource(int32_t index);
    // All sources but the first and the last go (a loop's head keeps its entry and its
    // back edge).
    void KeepFirstAndLastSources();
    // Pass 3: the sources that addSources gives take the place of the present ones. A
    // source given again keeps its use throughout, and one whose definition was cut
    // stands for the version its path carries, as in the phi's own pass.
    void RebuildSources(const std::function<void()>& addSources);
    // -1 selects the last source.
    void Select(int32_t index);
    int32_t Selected() const { return selected; }
    void DropSelected();
    bool HasBackEdge() const;
    void Close();
    bool Evaluate(bool release);
    VarVersion* Target() const { return target; }

private:
    // Pass 3: sources defined by unreachable statements go.
    void DropDeadSources();
    // The phi holds one use on each source while its own version is read.
    void HoldSources();
    void ReleaseSources();
    // The last version of a static variable stays: the value outlives the procedure.
    bool KeepsStaticValue();

    // First, in the free bytes at the end of the statement base.
    int32_t selected = -1;
    VarVersion* target;
    PhiSources sources;
    uint8_t sourcesHeld = 0;
};

// Before the last flow pass: marks live (VarVersion::SetLive) every version that a read
// may see. The definitions are the procedure's assignments and phis.
void MarkLiveVersions(const std::vector<Statement*>& definitions);
