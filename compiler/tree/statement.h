// Statement: the base of every statement and, through Block, of every scope. It links
// into its block's chain and carries line, reachability, warnings and code position.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/flagwords.h"
#include "compiler/core/nodepool.h"
#include "compiler/core/siderecords.h"
#include "compiler/core/stmtlist.h"

class Block;
class Code;
class CodeGen;
class Compiler;
class Expression;
class ExprList;
class Module;
class Procedure;
class StmtBlock;
class StmtMultiPath;
class Class;
class Symbol;
class SymTab;
class VarVersion;
class StorageAllocator;

// Result of Statement::Kind.
enum StmtKind : int32_t {
    StmtKindCall = 0,
    StmtKindTaskStart = 1,
    StmtKindIf = 2,
    StmtKindConditional = 3,
    StmtKindFor = 4,
    StmtKindDo = 5,
    StmtKindLoop = 6,
    StmtKindWhile = 7,
    StmtKindSelect = 8,
    StmtKindGoto = 9,
    StmtKindLabel = 10,
    StmtKindCase = 11,
    StmtKindEndCase = 12,
    StmtKindSetType = 13,
    StmtKindBlock = 14,
    StmtKindExit = 15,
    StmtKindEnd = 16,
    StmtKindPhi = 17,
    StmtKindConstructor = 18,
    StmtKindAtomic = 19,
    StmtKindOther = 20,
};

// The stack use of a run of code: its change of depth and its deepest point.
struct StackFigures {
    int32_t delta = 0;
    int32_t peak = 0;
};

class Statement : public PooledNode {
public:
    explicit Statement(Block* block);
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    virtual int32_t Kind() const;
    virtual Compiler* GetCompiler() const;
    virtual int32_t CodeGenKind() const;
    virtual CodeGen* GetCodeGen() const;
    virtual Module* GetModule() const;
    virtual Module* GetSystemModule() const;
    virtual Procedure* GetProcedure() const;
    virtual int32_t Depth() const;
    virtual int32_t LanguageMode() const;
    virtual uint32_t OptimizeFlags() const;
    virtual void SetWarningFlags(uint32_t word);
    virtual uint32_t WarningFlags() const;
    virtual uint32_t Line() const;
    virtual bool Continues() const;
    virtual bool IsBlock() const;
    // The statement as a block statement, without a run-time type search.
    virtual StmtBlock* AsStmtBlock() { return nullptr; }
    // The statement as one of several paths (If, Select), likewise.
    virtual StmtMultiPath* AsMultiPath() { return nullptr; }
    virtual Statement* EnclosingFor() const;
    virtual Symbol* FindHelperProc(const char* name, ExprList* args);
    virtual int32_t Check();
    virtual void MarkUsage();
    virtual int32_t CheckAfterParse();
    virtual void AllocateStorage(StorageAllocator* allocator, CodeGen* gen);
    virtual uint32_t LocalStorageSize() const;
    virtual void ClearExitLink();
    virtual bool CountsAsCode() const;
    virtual void WarnFollowing();
    virtual void WarnUnreachable(Statement* first);
    virtual bool HasExecutableFollower() const;
    virtual bool SetFlow(int32_t state);
    virtual void SetFallsThrough(bool flag);
    virtual bool FallsThrough() const;
    virtual VarVersion* CurrentVersion(Symbol* variable);
    virtual VarVersion* NewVersion(Symbol* variable, bool pinned);
    virtual Symbol* LookupLocal(const char* name, int32_t ordinal);
    virtual void NoteExpression(Expression* expression);
    virtual void OnReachable();
    virtual void OnUnreachable();
    virtual void SetReachState(int16_t state);
    virtual bool IsReachable() const;
    virtual void SetReachable(bool flag);
    virtual bool IsUsed() const;
    virtual void SetUsed(bool flag);
    virtual void SetReachedMark(bool flag);
    virtual void NoteStrTemps(uint32_t count);
    virtual bool UnreachableWarningOn(uint32_t line) const;
    virtual void GenerateCode(CodeGen* gen, Code* out);
    // A reachable statement whose code is left out marks its place; an assignment's calls
    // still make the checks they make while their code is written.
    virtual void GenerateLeftOut(CodeGen* gen, Code* out);
    virtual void EmitInitializations(CodeGen* gen, Code* out);
    virtual void EmitSymbolClears(CodeGen* gen, Code* out);
    virtual void EmitSymbolCleanup(CodeGen* gen, Code* out);
    virtual void EmitUnwind(CodeGen* gen, Code* out);
    virtual void EmitLeaveCode(CodeGen* gen, Code* out);
    virtual void MarkCodeStart(Code* out);
    // An unreachable statement takes its place without code; no jump lands on it, so a
    // jump held back before it stays held (and may still go when it leads to the next
    // code).
    void PlaceUnreachable(Code* out);
    virtual void MarkCodeEnd(Code* out);
    virtual bool IsExecutable() const;
    // The change of depth and the deepest point (from the start of the procedure's code)
    // of the statement's code; the listing's stack depths keep them (see StackDelta).
    virtual StackFigures ComputeStackUse(Code* code, const char** message, int32_t startDepth);
    virtual uint32_t LayoutTemps(uint32_t base);
    virtual void Dump(FILE* file, int32_t indent);
    virtual void ListLocals(FILE* file, const char* prefix);
    // C output: the jump from a statement to the end of this block or end statement.
    virtual void EmitJumpToEnd(CodeGen* gen, Code* out, Statement* from);

    void SetNext(Statement* s) { next = s; }
    void SetPrev(Statement* s) { prev = s; }
    Statement* Next() const { return next; }
    Statement* Prev() const { return prev; }
    Block* GetBlock() const { return block; }
    void SetBlock(Block* b) { block = b; }
    void SetLine(uint32_t value) { line = value; }
    int16_t ReachState() const { return reachState; }
    bool ReachedMark() const { return reachedMark; }
    bool IsRegistered() const { return registered; }
    // A Goto or Exit lands here: the statement starts a reachable run of its block.
    void MarkJumpTarget() { jumpTarget = true; }
    bool IsJumpTarget() const { return jumpTarget; }
    bool UnreachableWarned() const { return unreachableWarned; }
    bool CodeGenerated() const { return codeGenerated; }
    uint32_t CodeStart() const { return codeStart; }
    uint32_t CodeLength() const { return codeLength; }
    uint32_t TempArea() const { return ReadExtras().temporaryArea; }
    // The figures of the last ComputeStackUse, kept only where the listing shows stack
    // depths: each statement needs them only while its block adds them up.
    int32_t StackDelta() const { return ReadExtras().stack.delta; }
    int32_t StackPeak() const { return ReadExtras().stack.peak; }
    SymTab* Temporaries() const { return ReadExtras().temporaries; }

    int32_t Error(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build);
    void AddToProcedure(bool skipEnd);
    Symbol* NewTemp(int32_t dataType, uint32_t offset);
    Statement* NewLabel();
    Class* GetProcedureClass() const;
    void AddLinkSym(const char* name);
    void SetUsedFlag(bool flag) { used = flag; }
    // Stack change of a range of VM code; `peak` receives its deepest point, and a
    // message goes to `message` when a call's figure is not known.
    int32_t RangeStackUse(Code* code, uint32_t start, uint32_t length, int32_t& peak,
                          const char** message) const;

protected:
    // What only statements with temporaries or labels of their own hold, owned by the
    // statement; kept apart in a table beside the statements, so that the others carry
    // not even a link to it.
    struct Extras {
        SymTab* temporaries = nullptr;
        uint32_t temporaryArea = 0;
        uint32_t temporaryCounter = 0;
        // The labels NewLabel made for the statement's code.
        StmtList* ownLabels = nullptr;
        StackFigures stack;
    };

    // The statement's record: an empty one where it has none, so that reading never
    // makes one.
    const Extras& ReadExtras() const { return SideRecords<Extras>::Read(this, hasExtras); }
    // The record to fill, made now if the statement has none.
    Extras& OwnExtras();

    // Keeps the figures for the listing when it shows stack depths.
    void KeepStackFigures(StackFigures figures);

    // Ordered by size; the last bytes before the end stay free for the small fields of the
    // derived statements, which the compiler places there.
    uint32_t line = 0;
    uint32_t codeStart = 0;
    Block* block;
    Statement* next = nullptr;
    Statement* prev = nullptr;
    uint32_t codeLength = 0;
    uint32_t warningWord = 0;
    // The flags as bit-fields: a large program holds hundreds of thousands of statements.
    bool reachable : 1 = true;
    bool used : 1 = true;
    bool reachedMark : 1 = false;
    bool fallsThrough : 1 = true;
    bool registered : 1 = false;
    bool jumpTarget : 1 = false;
    bool unreachableWarned : 1 = false;
    bool codeGenerated : 1 = false;
    // The stack effect of the jump the code ends with, held back outside its range.
    int8_t heldJumpEffect = 0;
    // The last pass that reached the statement, or -1 before the first.
    int8_t reachState = -1;
    // The statement has a record in the table of rare fields.
    bool hasExtras = false;
};
