// Block statements: statements that own a nested chain of statements and a scope of
// their own. StmtBlock is the common base; StmtMultiPath chooses one of several bodies
// (If, Select Case) and joins the versions of what they assign; StmtOnePath is one
// guarded body of it (a clause, a Case); StmtMultiPass is a loop body that may run many
// times (Do, While, For) with its loop-head and after-loop phis. StmtAtomic runs its
// body with interrupts disabled.
//
// The front end builds, per source form (body order; target and sense of the StmtLoop):
//   Do While c ... Loop    first: StmtLoop(do, LoopBottom, LoopWhenFalse, c); last: (LoopTop,
//   LoopAlways) Do Until c ... Loop    first: StmtLoop(do, LoopBottom, LoopWhenTrue, c);  last:
//   (LoopTop, LoopAlways) Do ... Loop While c    last: StmtLoop(do, LoopTop, LoopWhenTrue, c) Do
//   ... Loop Until c    last: StmtLoop(do, LoopTop, LoopWhenFalse, c) Do ... Loop            last:
//   StmtLoop(do, LoopTop, LoopAlways, null) While c ... Wend       StmtWhile; first and last as for
//   Do While
// A For holds a StmtForTest first, then its body, a StmtNext and its end statement; an
// If holds its StmtConditional clauses; a Select its StmtCase clauses, each ending with
// a StmtEndCase. Every block statement ends with its StmtEnd (Block::AddEndStatement).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "compiler/core/block.h"

class ExprList;
class ExprTerm;
class StmtAssign;
class StmtConditional;
class StmtLoop;
class StmtPhi;
class SymTab;
class VarRefSym;
class Variable;
class VersionChain;
struct VersionChunk;

// A block's record of one variable it assigns: the version it keeps for it (in a path or
// loop statement the one from before the statement, in a clause its own newest) and the
// phi it made for it.
struct BlockVersion {
    Variable* variable;
    // The chain that holds the version: the variable's own, or for a non-local variable
    // the procedure's.
    VersionChain* chain;
    VarVersion* version;
    StmtPhi* phi;
};

class StmtBlock : public Block {
public:
    explicit StmtBlock(Block* parent);
    ~StmtBlock() override;

    int32_t Depth() const override;
    uint32_t Line() const override;
    bool IsBlock() const override { return true; }
    StmtBlock* AsStmtBlock() override { return this; }
    void EmitJumpToEnd(CodeGen* gen, Code* out, Statement* from) override;
    void SetReachableAll(bool flag, bool skipSelf) override;

    // Records, for each symbol of the table that holds a version, that version.
    void AddVersionSyms(SymTab* table);
    // The block's record of the version's variable (made on demand) with the version
    // stored in it; null once the versions are closed.
    BlockVersion* AddVersionSym(VarVersion* version);
    // After the procedure's last flow pass: the records of this block and of the blocks
    // inside go, and no later question of a version makes new ones.
    void CloseVersions();
    // A label inside that a Goto from outside the scope (this block when none) targets.
    virtual bool ContainsLabelTarget(Block* scope);
    // C: the definitions of the block's locals where the block begins, unless a Goto
    // enters the block from outside: then the procedure defines them with its own
    // (EmitEnteredBlockLocals), so that the jump enters the scope of none.
    bool LocalsHoisted();
    void EmitLocalDefinitions(CodeGen* gen, Code* out);
    virtual bool HasReachableChild() const;
    // A Goto to a label outside, or an Exit, among the children (deeper when asked).
    virtual bool HasJumpOut(bool deep) const;

    // C output: "end" + "For"/"Do"/"" + the statement's own line.
    void EndLabelName(CodeGen* gen, Code* out) const;
    void DumpChildren(FILE* file, int32_t indent);
    bool EndLabelUsed() const { return endLabelUsed != 0; }
    VersionChunk* VersionRecords() const { return versions; }
    // The record of a variable, or null.
    BlockVersion* VersionRecordOf(const Symbol* variable) const;

protected:
    // The block's own part of a pass that it walks itself: pass 2 marks it reached, pass
    // 3 drops it when it was never reached. False when the walk stops here with result.
    bool BeginOwnPass(int32_t pass, bool& result);
    // Pass 3 after the walk: a block without live statements is not in use.
    bool EndPassThree();

    // The flags first: they take the free bytes at the end of the block.
    uint8_t endLabelUsed : 1 = 0;
    uint8_t versionsClosed : 1 = 0;
    VersionChunk* versions = nullptr;
};

class StmtMultiPath : public StmtBlock {
public:
    explicit StmtMultiPath(Block* parent);

    StmtMultiPath* AsMultiPath() override { return this; }
    VarVersion* NewVersion(Symbol* variable, bool pinned) override;
    // The join phis after the clauses, for a flow pass.
    virtual void JoinVersions(int32_t pass);
    virtual bool HasUnconditionalPath() const = 0;

private:
    // Whether the clauses cover all paths without the entry version; adds the clauses'
    // versions of the record's variable to the phi.
    bool AddClauseSources(StmtPhi* phi, const BlockVersion* record, bool reachableOnly);
    // unconditional: HasUnconditionalPath for all the joins of a pass, -1 until asked.
    void BuildJoin(BlockVersion* record, int8_t& unconditional);
    void RebuildJoin(BlockVersion* record, int8_t& unconditional);
};

class StmtOnePath : public StmtBlock {
public:
    explicit StmtOnePath(Block* parent);

    VarVersion* NewVersion(Symbol* variable, bool pinned) override;
    void SetReachableAll(bool flag, bool skipSelf) override;
    // Taken whenever it is reached.
    virtual bool IsAlwaysTaken() const;

    StmtMultiPath* PathStatement() const { return pathStatement; }

protected:
    // Makes the entry versions of the path statement (pass 0) or the clause's own
    // versions (later passes) current before the body is walked.
    void ActivateVersions(int32_t pass);
    // After a later pass every recorded variable goes back to its newest version.
    void ResetVersions();

    StmtMultiPath* pathStatement;
};

// A variable's version where an Exit leaves a loop.
struct ExitVersion {
    Variable* variable;
    VarVersion* version;
};

class StmtMultiPass : public StmtBlock {
public:
    explicit StmtMultiPass(Block* parent);

    VarVersion* CurrentVersion(Symbol* variable) override;
    VarVersion* NewVersion(Symbol* variable, bool pinned) override;
    // The loop-head and after-loop phis (pass 0 only).
    virtual void JoinVersions(int32_t pass);
    // Control can leave the loop through its end.
    virtual bool CanLeave() const;

    void EmitEndLabel(CodeGen* gen, Code* out);
    // C output: the labels of the Exit statements' end points, each with an empty
    // statement after it when asked; answers whether any was written.
    bool EmitExitLabels(CodeGen* gen, Code* out, bool emptyStatement);
    void SuspendPhis(bool flag) { phiSuspended = flag; }
    bool PhisSuspended() const { return phiSuspended != 0; }
    // First pass, at an Exit For or Exit Do in the block from that leaves this loop: the
    // versions current there join after the loop as well.
    void NoteExitVersions(Block* from);

protected:
    // The phis behind the loop's end join the versions from before the loop: they stay
    // reachable when the body is cut off.
    void KeepAfterLoopJoins();
    // The versions of the variable noted at the Exit statements become sources of the
    // phi after the loop.
    void AddExitSources(StmtPhi* phi, Variable* variable) const;

    uint8_t phiSuspended = 0;
    // The versions noted at the Exit statements, until the first pass joins them.
    std::vector<ExitVersion> exitVersions;
};

// The check of a condition of an If clause or a loop test: given its context, typed and
// checked; a condition that is not Boolean (or Bit in Vandrel) is refused, but in word
// mode it becomes its test for non-zero.
int32_t CheckCondition(Statement* statement, Expression*& condition, Block* context);
// With use-identities, a simplified condition that is a Not gives its operand instead;
// answers whether the Not went.
bool DropLeadingNot(Statement* statement, Expression*& condition);

// After a procedure's last flow pass: the version records of the block statements in
// the block go.
void CloseBlockVersions(Block* block);
// C: the definitions of the locals of the blocks inside that a Goto enters from outside.
void EmitEnteredBlockLocals(Block* block, CodeGen* gen, Code* out);

// The constant truth of left op right, built from copies and simplified: 1 true,
// 0 false, -1 when it does not fold.
int32_t FoldedComparison(int32_t op, Expression* left, Expression* right);

// Whether the value evaluates to a constant now; nothing is cached.
bool FoldsToConstant(Expression* e);

// ---- If ----

class StmtIf : public StmtMultiPath {
public:
    explicit StmtIf(Block* parent);

    int32_t Kind() const override;
    int32_t Check() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    bool HasUnconditionalPath() const override;

private:
    // The pass over the clauses with unreachable-code optimisation.
    bool FlowClauses(int32_t pass);
    // Tells each clause whether an earlier one is always taken, in one walk.
    void MarkClausesAfterTaken();
    void GenerateC(CodeGen* gen, Code* out);
};

// An If, ElseIf or Else clause (no condition).
class StmtConditional : public StmtOnePath {
public:
    StmtConditional(Block* ifBlock, Expression* condition);
    ~StmtConditional() override;

    int32_t Kind() const override;
    int32_t Depth() const override;
    int32_t Check() override;
    void MarkUsage() override;
    void WarnFollowing() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    bool IsUsed() const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;
    bool HasLiveStatements() const override;
    bool IsAlwaysTaken() const override;

    // 0 always true, 1 always false, 2 decided at run time.
    int32_t Outcome();
    bool SameCondition(const StmtConditional* other) const;
    bool ConverseCondition(const StmtConditional* other) const;
    bool NeedsJumpToEnd() const;
    Expression* Condition() const { return condition; }
    bool IsNegated() const { return negated != 0; }
    bool IsConverse() const { return converse != 0; }
    // The If's clause walk decides the outcome from the earlier clauses.
    void SetOutcome(int32_t value, bool isConverse);
    // An earlier clause is always taken, so that this one is never chosen (as the If
    // found when its code began).
    bool FollowsAlwaysTaken() const { return followsTaken != 0; }

private:
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);
    // The body with the destruction of what it initialised.
    void EmitClauseBody(CodeGen* gen, Code* out, bool jumpToEnd);
    bool LaterClauseKept() const;
    Statement* EndOfIf() const;

    // Ordered by size, so that no field leaves a gap.
    int32_t outcome = 2;
    uint8_t negated = 0;
    uint8_t outcomeKnown = 0;
    uint8_t converse = 0;
    uint8_t followsTaken = 0;
    Expression* condition;

    friend class StmtIf;
};

// ---- Do, Loop, While ----

class StmtDo : public StmtMultiPass {
public:
    explicit StmtDo(Block* parent);

    int32_t Kind() const override;
    int32_t Check() override;
    void ClearExitLink() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    bool CanLeave() const override;

    StmtLoop* TestStatement() const { return testStatement; }
    // C: a test at the bottom of a pass that destroys objects is kept in a flag before
    // they go, and the loop tests the flag (decided where the loop's C begins).
    bool TestHeldInC() const { return cTestHeld; }
    void WriteHeldTest(Code* out) const;
    int32_t HeadExit() const { return headExit; }
    int32_t EndExit() const { return endExit; }

private:
    // Pass 1: the statements that the tests make unreachable and the loop's exits.
    void CutPaths();
    void GenerateC(CodeGen* gen, Code* out);
    bool HoldsTestInC(CodeGen* gen);

    // The small fields first, so that no field leaves a gap. The exits are 0 always taken,
    // 1 never, 2 decided at run time.
    uint8_t hasConditionalTest = 0;
    int8_t headExit = 2;
    int8_t endExit = 2;
    uint8_t cTestHeld = 0;
    StmtLoop* testStatement = nullptr;
};

class StmtWhile : public StmtDo {
public:
    explicit StmtWhile(Block* parent);

    int32_t Kind() const override;
    void ClearExitLink() override;
    void Dump(FILE* file, int32_t indent) override;
};

// Where a StmtLoop jumps, and when.
enum LoopTarget : int32_t { LoopTop = 0, LoopBottom = 1 };
enum LoopSense : int32_t { LoopAlways = 0, LoopWhenTrue = 1, LoopWhenFalse = 2 };

class StmtLoop : public Statement {
public:
    StmtLoop(Block* loop, int32_t target, int32_t sense, Expression* condition);
    ~StmtLoop() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    bool UnreachableWarningOn(uint32_t line) const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // 0 the jump is always taken, 1 never, 2 decided at run time.
    int32_t Outcome();
    // The same without caching it.
    int32_t OutcomeNow() const;
    Expression* Condition() const { return condition; }
    int32_t Target() const { return target; }
    int32_t Sense() const { return sense; }

private:
    // The end of a pass in C: the objects of the pass go, after the test when it is held.
    void GenerateC(CodeGen* gen, Code* out);

    // The small fields first: they take the free bytes at the end of the statement base.
    // One of LoopSense, one of LoopTarget, and the outcome as Outcome gives it.
    int8_t sense;
    int8_t target;
    int8_t outcome = 2;
    uint8_t outcomeKnown = 0;
    Expression* condition;
};

// ---- For, Next ----

class StmtFor : public StmtMultiPass {
public:
    StmtFor(Block* parent, ExprTerm* control, Expression* start, Expression* end, Expression* step,
            bool countsDown);
    ~StmtFor() override;

    int32_t Kind() const override;
    Statement* EnclosingFor() const override;
    int32_t Check() override;
    void MarkUsage() override;
    void ClearExitLink() override;
    void WarnFollowing() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    void EmitSymbolClears(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    void BeforeAllocate(CodeGen* gen) override;

    // The TQVM loop head; the entry code of a jump into the loop stores the start only.
    void EmitLoopHead(CodeGen* gen, Code* out, bool entry);
    // The TQVM increment of the Next and the jump back.
    void EmitIncrement(CodeGen* gen, Code* out);
    // PBasic's test at Next, before the step: whether what is left to the end is less
    // than the step. The pushed distance and step are of type; sub subtracts them.
    void EmitPBasicLastStep(CodeGen* gen, Code* out, uint8_t sub, uint8_t greater);
    // PBasic's Next after the step: the control stored, then the leave on the test.
    void EmitPBasicLeave(CodeGen* gen, Code* out);
    void ReleaseControl();

    ExprTerm* ControlTerm() const { return control; }
    Variable* ControlVariable() const { return controlVar; }
    int32_t ControlType() const { return controlType; }
    Expression* Start() const { return start; }
    Expression* End() const { return end; }
    Expression* Step() const { return step; }
    ExprTerm* ConstantEnd() const { return constantEnd; }
    ExprTerm* ConstantStep() const { return constantStep; }
    VarVersion* ControlVersion() const { return controlVersion; }
    int32_t NeverExecuted() const { return neverExecuted; }
    int32_t EndExit() const { return endExit; }
    bool CountsDown() const { return countsDown != 0; }
    bool NegativeStep() const { return negativeStep != 0; }
    bool SingleIteration() const { return singleIteration != 0; }
    bool ZeroStep() const { return zeroStep != 0; }
    bool UnitStep() const { return unitStep != 0; }
    Variable* EndTemp() const { return endTemp; }
    Variable* StepTemp() const { return stepTemp; }
    Variable* StepDownTemp() const { return stepDownTemp; }

private:
    int32_t CheckControl();
    int32_t CheckBound(Expression* bound, const char* which);
    int32_t CheckStep();
    void FlowBounds(int32_t pass);
    void DecideRuns();
    bool MaySkipBody() const;
    // Down-counting: exactly one of counts down and negative step.
    bool Downward() const { return (countsDown != 0) != (negativeStep != 0); }
    // The run-time flag of a negative step means up when the loop counts down; PBasic's
    // flag is the direction itself (the end below the start).
    bool FlagInverted() const { return countsDown != 0 && LanguageMode() != 2; }
    // PBasic counts down when the end lies below the start: known only at run time
    // unless both are constant.
    bool PBasicDirectionAtRunTime() const;
    // The type of the temporaries of the end and step: a word for an enumeration, a
    // byte of its own for a Bit or Nibble.
    int32_t TempType() const;
    // C text computes the start ahead of the end and step, as TQVM code does, where their
    // calls could change what the others read.
    bool StartComesFirst() const;
    void WarnNeverTerminates();
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);
    void EmitCHead(CodeGen* gen, Code* out);
    void EmitPBasicLoopC(CodeGen* gen, Code* out);
    void EmitLoopC(CodeGen* gen, Code* out);

    ExprTerm* control;
    // The control read as code reads it: the value in memory, never a version's constant.
    ExprTerm* controlRead = nullptr;
    Variable* controlVar = nullptr;
    int32_t controlType = 0;
    Expression* start;
    Expression* end;
    ExprTerm* constantEnd = nullptr;
    Variable* endTemp = nullptr;
    Expression* step;
    ExprTerm* constantStep = nullptr;
    uint8_t ownsConstantStep = 0;
    uint8_t countsDown;
    Variable* stepTemp = nullptr;
    Variable* stepDownTemp = nullptr;
    uint32_t loopBack = 0;
    VarVersion* controlVersion = nullptr;
    StmtAssign* startAssign = nullptr;
    uint8_t controlMarked = 0;
    int32_t neverExecuted = 2;
    // Never run from its head, but entered by a jump to a label in its body.
    uint8_t runsByJumpOnly = 0;
    int32_t endExit = 2;
    uint8_t singleIteration = 0;
    uint8_t negativeStep = 0;
    uint8_t zeroStep = 0;
    uint8_t unitStep = 0;
    uint8_t inPlaceIncrement = 0;
    uint32_t cHeadWritten = 0;
};

// The loop test, the first statement of a For's body.
class StmtForTest : public Statement {
public:
    explicit StmtForTest(StmtFor* owner);

    int32_t Check() override;
    bool CountsAsCode() const override;
    bool SetFlow(int32_t state) override;
    void Dump(FILE* file, int32_t indent) override;

private:
    StmtFor* owner;
};

class StmtNext : public Statement {
public:
    // The name written after Next, or null; copied.
    StmtNext(Block* block, const char* name);
    ~StmtNext() override;

    int32_t Check() override;
    bool SetFlow(int32_t state) override;
    bool UnreachableWarningOn(uint32_t line) const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    StmtFor* For() const { return forStatement; }
    VarVersion* IncrementVersion() const { return version; }

private:
    StmtFor* forStatement = nullptr;
    char* name;
    VarVersion* version = nullptr;
};

// The step as a signed value: Byte, UnsignedInteger and Nibble steps read as signed.
int32_t ConstStepValue(const ExprTerm* step);
// The C comparison and threshold by which a step of the control type is negative.
const char* ForStepDownTest(int32_t controlType, uint32_t* threshold);

// ---- Select Case ----

class StmtCase;
struct CaseFolds;

class StmtSelect : public StmtMultiPath {
public:
    StmtSelect(Block* parent, Expression* selection);
    ~StmtSelect() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void MarkUsage() override;
    void WarnFollowing() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    void BeforeAllocate(CodeGen* gen) override;
    bool HasUnconditionalPath() const override;

    int32_t SelectionType() const;
    // A constant case value against an earlier value (low alone) or range (low, high).
    bool ValueMatches(int32_t type, ExprTerm* value, ExprTerm* low, ExprTerm* high) const;
    void EmitDrop(CodeGen* gen, Code* out);
    // The overlap warnings of a case's values against the earlier cases.
    void WarnOverlaps(StmtCase* target);
    // TQVM: the test of one case, comparing against the selection or the value on the
    // stack; true when it ends in a jump that is always taken.
    bool EmitCaseTest(CodeGen* gen, Code* out, StmtCase* target, Expression* selector);
    bool EmitCaseStackTest(CodeGen* gen, Code* out, StmtCase* target);
    // The selection compared with a case value, folded: 1 true, 0 false, -1 unknown.
    int32_t FoldedCaseTest(int32_t op, Expression* value);

    Expression* Selection() const { return selection; }
    Variable* SelectionTemp() const { return selectTemp; }
    StmtCase* SelectedCase() const { return selectedCase; }
    bool IsConstant() const { return constantSelection != 0; }
    bool InStackMode() const { return stackMode != 0; }
    // TQVM: the selection stays on the stack while the cases are tested, each value
    // brought to the selection's type; otherwise each test computes the selection again.
    bool TestsOnStack();
    int32_t NonDefaultCases() const { return nonDefaultCases; }

private:
    int32_t CheckClauses();
    bool FlowCases(int32_t pass);
    // The pass over one case: whether it is taken; answers its fall-through.
    bool DecideCase(StmtCase* target, int32_t pass, bool& open, bool& undecided);
    void AfterPassOne();
    void AfterPassThree();
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);
    // The case bodies after the tests, with the jumps to the end between them.
    void GenerateBodies(CodeGen* gen, Code* out, bool lastJumped);
    // The test of one value; true when it is always true (the jump is then held).
    bool EmitValueTest(CodeGen* gen, Code* out, Statement* target, Expression* selector,
                       Expression* value, bool stack);

    // Ordered by size, so that no field leaves a gap.
    int32_t nonDefaultCases = 0;
    int32_t valueCount = 0;
    Expression* selection;
    Variable* selectTemp = nullptr;
    Variable* cValueTemp = nullptr;
    StmtCase* selectedCase = nullptr;
    // The folded case tests, kept from the warnings to the code (null during the flow
    // passes, whose values may still change).
    CaseFolds* caseFolds = nullptr;
    uint8_t defaultSeen = 0;
    uint8_t constantSelection = 0;
    uint8_t stackMode = 0;
};

class StmtCase : public StmtOnePath {
public:
    // A Case with values (taken over), or a Case Else (null).
    StmtCase(Block* select, ExprList* values);
    ~StmtCase() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void EmitLeaveCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;
    bool IsAlwaysTaken() const override;

    bool IsDefault() const { return values == nullptr; }
    // 0 always taken, 1 never, 2 decided at run time.
    int32_t Outcome(Expression* selection) const;
    ExprList* Values() const { return values; }
    StmtSelect* Select() const { return select; }
    // Where its test jumps: the first statement, or the Select's end when it is empty.
    Statement* BranchTarget() const;

private:
    int32_t CheckValue(Expression* value, int32_t selectionType);

    ExprList* values;
    StmtSelect* select = nullptr;
};

class StmtEndCase : public Statement {
public:
    explicit StmtEndCase(Block* block);

    int32_t Kind() const override;
    bool CountsAsCode() const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
};

// The comparison opcode of a Case "Is" value; 0 for an operator that is not one.
uint8_t SelectCompareOpcode(int32_t op, Expression* operand, int32_t selectionType);

// ---- Atomic ----

class StmtAtomic : public StmtBlock {
public:
    explicit StmtAtomic(Block* parent);

    int32_t Kind() const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void EmitSymbolCleanup(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    void GenerateEpilogue(CodeGen* gen, Code* out) override;
};
