// Transfers of control inside a procedure: StmtGoto jumps to a label (the base of the
// PBasic GOSUB), StmtLabel marks a label's place, StmtEnd closes a block or procedure
// and is the target of jumps to its end, StmtExit leaves the innermost For or Do loop
// or the procedure. Leaving blocks runs their clean-up and early-leave code; entering
// blocks by a Goto runs their entry code.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/containers.h"
#include "compiler/tree/statement.h"

class Label;

class StmtLabel;

class StmtGoto : public Statement {
public:
    // The label name as the labels are declared (":name"); copied when asked, else
    // taken over.
    StmtGoto(Block* block, const char* labelName, bool copy);
    ~StmtGoto() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void WarnFollowing() override;
    bool SetFlow(int32_t state) override;
    void SetReachable(bool flag) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // Control continues after the statement (GOSUB); a Goto does not.
    virtual bool ContinuesAfter() const;
    // The statement pushes its return address (GOSUB).
    virtual bool PushesReturn() const;

    // Finds the label statement; answers whether one is set.
    bool ResolveLabel();
    const char* LabelText(bool withColon) const;
    StmtLabel* Target() const { return target; }

private:
    void GenerateC(CodeGen* gen, Code* out, Code* collected);

    char* labelName;
    uint8_t ownsName;
    uint16_t nameOffset;
    StmtLabel* target = nullptr;
};

// The code a jump from the statement at to a label in the block to runs first: the
// clean-up and leave code of the blocks it leaves, inside out, then the entry code of the
// blocks it enters. A jump that comes back (GOSUB) leaves no block: its blocks' values
// and states are still needed when it returns.
void CollectJumpCode(CodeGen* gen, Code* scratch, const Statement* at, Block* to, bool comesBack);

class StmtLabel : public Statement {
public:
    StmtLabel(Block* block, Label* label);
    ~StmtLabel() override;

    int32_t Kind() const override;
    int32_t Check() override;
    bool UnreachableWarningOn(uint32_t line) const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;

    // The label symbol is referenced.
    bool LabelUsed() const;
    void AddGotoRef(Statement* jump);
    void RemoveGotoRef(Statement* jump);
    bool TargetedFromOutside(Block* scope) const;
    Label* GetLabel() const { return label; }

private:
    Label* label;
    // The jumps to the label, each once: n GoTo statements file in time linear in n.
    UniquePtrList gotos;
};

// What an End statement closes.
enum EndKind : uint32_t {
    EndProcedure = 0,
    EndSelect = 1,
    EndDo = 2,
    EndWhile = 3,
    EndIf = 4,
    EndFor = 5,
    EndBlock = 6,
    EndObjects = 7,
    EndHidden = 8,
};

class StmtEnd : public Statement {
public:
    StmtEnd(Block* block, uint32_t endKind);

    int32_t Kind() const override;
    bool Continues() const override;
    bool CountsAsCode() const override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;
    void EmitJumpToEnd(CodeGen* gen, Code* out, Statement* from) override;

    // C output: "end_block_%u", or "vdExit_" and the procedure's C name.
    void EmitExitLabel(CodeGen* gen, Code* out);
    uint32_t EndKindOf() const { return endKind; }
    bool ExitLabelNeeded() const { return exitLabelNeeded != 0; }

private:
    // One of EndKind.
    uint8_t endKind;
    uint8_t exitLabelNeeded = 0;
};

// What an Exit statement leaves.
enum ExitKind : int32_t { ExitNone = 0, ExitFor = 1, ExitDo = 2, ExitSub = 3, ExitFunction = 4 };

class StmtExit : public Statement {
public:
    StmtExit(Block* block, int32_t exitKind);

    int32_t Kind() const override;
    int32_t Check() override;
    void WarnFollowing() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // The loop (or statement) left; set by the front end.
    void SetExited(Statement* statement) { exited = statement; }
    Statement* Exited() const { return exited; }
    Statement* TargetEnd() const { return targetEnd; }
    int32_t ExitKindOf() const { return exitKind; }

private:
    // Exit Function (first flow pass): the result's version here is read.
    void NoteResult();
    // The end statement and the leave code of the blocks left on the way; notes in
    // crossedOther whether a loop of another kind lies between.
    Statement* CollectLeaveCode(CodeGen* gen, Code* scratch, bool& crossedOther);
    void GenerateC(CodeGen* gen, Code* out, Code* collected, Statement* end, bool crossedOther);

    int32_t exitKind;
    Statement* exited = nullptr;
    Statement* targetEnd = nullptr;
};
