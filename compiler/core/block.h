// Block: a scope. It owns a symbol table and a chain of statements, knows its parent
// and its procedure, runs the compiler's passes over both and resolves names from the
// inside out.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/containers.h"
#include "compiler/core/scopename.h"
#include "compiler/core/siderecords.h"
#include "compiler/tree/statement.h"

class AmbiguousRef;
class StringConstant;
class SymList;
class Variable;

// Result of Block::BlockType.
enum BlockType : int32_t {
    BlockPlain = 0,
    BlockModule = 1,
    BlockProc = 2,
    BlockClass = 3,
    BlockNamespace = 4,
};

// Receives the static variables of TQVM code during storage layout.
class StorageAllocator {
public:
    virtual ~StorageAllocator() = default;
    virtual void Allocate(Symbol* variable) = 0;
};

// Places the listed Bit and Nibble variables of a block in one new host byte array and
// answers the host; null when nothing needs a place.
Variable* PackBitNibVariables(ObjPtrList* list, Block* block, CodeGen* gen);

class Block : public Statement {
public:
    Block(Block* parent, const char* kindName, const char* name);
    ~Block() override;

    // Statement operations.
    int32_t Kind() const override;
    int32_t CodeGenKind() const override;
    Module* GetModule() const override;
    // The module without a virtual call once it is known: expressions ask on every decision.
    Module* KnownModule() const { return moduleCache ? moduleCache : GetModule(); }
    Procedure* GetProcedure() const override;
    int32_t Depth() const override;
    bool IsBlock() const override { return true; }
    int32_t Check() override;
    void MarkUsage() override;
    int32_t CheckAfterParse() override;
    void AllocateStorage(StorageAllocator* allocator, CodeGen* gen) override;
    uint32_t LocalStorageSize() const override;
    bool SetFlow(int32_t state) override;
    VarVersion* CurrentVersion(Symbol* variable) override;
    VarVersion* NewVersion(Symbol* variable, bool pinned) override;
    Symbol* LookupLocal(const char* name, int32_t ordinal) override;
    void SetReachState(int16_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void EmitInitializations(CodeGen* gen, Code* out) override;
    void EmitSymbolClears(CodeGen* gen, Code* out) override;
    void EmitSymbolCleanup(CodeGen* gen, Code* out) override;
    void EmitUnwind(CodeGen* gen, Code* out) override;
    void EmitLeaveCode(CodeGen* gen, Code* out) override;
    bool IsExecutable() const override;
    StackFigures ComputeStackUse(Code* code, const char** message, int32_t startDepth) override;
    uint32_t LayoutTemps(uint32_t base) override;
    void Dump(FILE* file, int32_t indent) override;
    void ListLocals(FILE* file, const char* prefix) override;

    // Block operations, in slot order.
    virtual int32_t BlockType() const;
    virtual int32_t OwnerKind() const;
    virtual void AdjustIndent(int32_t step);
    virtual const char* Name() const;
    virtual bool AddSymbol(Symbol* symbol, bool makePrivate);
    virtual Symbol* NewVariable(const char* name, int32_t dataType, void* dimensions,
                                uint32_t flags);
    virtual Symbol* NewAlias(const char* name, void* dimensions, int32_t dataType,
                             Expression* host);
    virtual Symbol* NewConstant(const char* name, int32_t dataType, Expression* value);
    virtual uint32_t CountStatements() const;
    virtual void SetReachableAll(bool flag, bool skipSelf);
    virtual int32_t CheckSymbols();
    virtual int32_t CheckHiding();
    virtual int32_t ResolveProcedures();
    virtual int32_t CheckProcedures();
    virtual int32_t CheckSpecials();
    virtual int32_t CheckConstructions();
    // Makes the temporaries the code of the back end gen writes needs.
    virtual void BeforeAllocate(CodeGen* gen);
    virtual void PropagateLevels(int16_t level);
    virtual bool HasLiveStatements() const;
    virtual void GeneratePrologue(CodeGen* gen, Code* out);
    virtual void GenerateBody(CodeGen* gen, Code* out);
    virtual void GenerateEpilogue(CodeGen* gen, Code* out);
    virtual bool InUse() const;
    virtual const char* KindName() const;
    // The lookup of a name from this block outward; the name is worked out once (a plain
    // text converts) and each scope hands it on to the next.
    virtual Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags);

    SymTab* GetSymTab(bool create = true, int32_t type = 6);
    Symbol* FindSymbol(const char* name, ExprList* args, uint32_t flags, int32_t mode);
    int32_t CountEnumMatches(const char* name, SymList* list) const;
    void AddStatement(Statement* statement, uint32_t line);
    void InsertStatementBefore(Statement* existing, Statement* statement, uint32_t line);
    Statement* AddEndStatement(int32_t endKind, uint32_t line);
    Statement* FindLoopStatement(int32_t endKind) const;
    Statement* HasActiveWith() const { return ReadFlowExtras().activeWith; }
    Statement* FindActiveWith(bool outward) const;
    void SetActiveWith(Statement* statement) {
        if (hasFlowExtras || statement) OwnFlowExtras().activeWith = statement;
    }
    void AddExitEnd(Statement* statement);
    void AddVarInit(Statement* statement);
    void CountLabelRef(bool add, bool own);
    bool HasLabelRefs(bool own) const;
    static bool EnteredByJump(const Statement* s);
    bool HasStatements() const;
    bool Encloses(const Statement* statement) const;
    Block* CommonScope(Block* other);
    Symbol* NewTempVariable(int32_t dataType, const char* name, bool number);
    char* MakeUniqueName(const char* base, bool blockNumber, bool counter);
    void SetName(const char* text);
    void SetKindName(const char* text);
    void EmitCDefinitions(CodeGen* gen, Code* out, uint32_t flags);
    // The C definition flags of the locals of a statement block.
    uint32_t LocalDefinitionFlags() const;
    void EmitUndefs(CodeGen* gen, Code* out);
    void EmitStringLiteral(CodeGen* gen, const char* text, Code* out, uint32_t length);
    void EmitStringAddress(CodeGen* gen, const char* text, Code* out, uint32_t length);
    StringConstant* PoolString(const char* text, uint32_t length);
    void WriteStringTable(Code* out, bool isPublic, bool definition);
    void WriteStringTableTo(FILE* file, bool isPublic, bool definition);
    bool TargetIsAvr() const;
    bool TargetUsesProgMem() const;
    Symbol* DeclarePlaceholder(const char* name);
    uint32_t MarkInitStart(Code* out);
    uint32_t MarkInitEnd(Code* out);
    // Extends the recorded exit code up to the buffer's end.
    void MarkCleanupEnd(Code* out);
    static void SplitOverloads(SymList* matching, SymList* nonMatching, Symbol* symbol,
                               ExprList* args);
    static bool OverloadsApply(Symbol* symbol);
    static Symbol* ChooseOverload(Symbol* found, ExprList* args, const char* text);

    Block* Parent() const { return parent; }
    Statement* FirstStatement() const { return first; }
    Statement* LastStatement() const { return last; }
    SymTab* Symbols() const { return symbols; }
    uint32_t BlockNumber() const { return blockNumber; }
    uint32_t FrameOffset() const { return frameOffset; }
    void SetFrameOffset(uint32_t value) { frameOffset = value; }
    Statement* EndStatement() const { return endStatement; }
    void SetEndStatement(Statement* statement) { endStatement = statement; }
    bool UnusedMark() const { return unusedMark; }

protected:
    Symbol* ResolveLookup(Symbol* found);
    // The member a "::" path names inside a class or a namespace (a::b::inner goes down
    // through each namespace), not looked for outside it.
    Symbol* ScopedMember(Symbol* scope, const char* rest, ExprList* args, uint32_t flags);
    Symbol* FindBuiltIn(const ScopeName& name, ExprList* args, int32_t mode);
    Symbol* MakeEnumConversion(const char* text, uint32_t flags);
    // Lays out one variable of the table, or puts it on the packing list.
    void AllocateVariable(Variable* variable, StorageAllocator* allocator, bool vmCode,
                          ObjPtrList& packing);

    // What only blocks with a With, an Exit, objects to destroy or Goto targets hold, owned
    // by the block; kept apart in a table beside the blocks, so that the others carry not
    // even a link to it.
    struct FlowExtras {
        FlowExtras() = default;
        ~FlowExtras();
        FlowExtras(const FlowExtras&) = delete;
        FlowExtras& operator=(const FlowExtras&) = delete;

        Statement* activeWith = nullptr;
        // The statements that leave the block and the objects it initialises, in order;
        // made on first use.
        StmtList* exitPoints = nullptr;
        StmtList* initialisedObjects = nullptr;
        uint32_t labelRefsOwn = 0;
        uint32_t labelRefsNested = 0;
    };
    // The block's record: an empty one where it has none, so that reading never makes one.
    const FlowExtras& ReadFlowExtras() const {
        return SideRecords<FlowExtras>::Read(this, hasFlowExtras);
    }
    // The record to fill, made now if the block has none.
    FlowExtras& OwnFlowExtras();

    // Ordered by size, so that no field leaves a gap (a large program holds tens of
    // thousands of blocks); the first takes the free bytes at the end of the statement base.
    int32_t indent = 0;
    SymTab* stringPool = nullptr;
    // The enclosing module, found once: the parent chain never changes, and lookups ask
    // for it on every name.
    mutable Module* moduleCache = nullptr;
    Block* parent;
    Procedure* procedure = nullptr;
    Statement* first = nullptr;
    Statement* last = nullptr;
    SymTab* symbols = nullptr;
    Statement* endStatement = nullptr;
    // Both in the program's name store.
    const char* name = nullptr;
    const char* kindName = nullptr;
    uint32_t poolSize = 0;
    uint32_t blockNumber = 0;
    uint32_t frameOffset = 0;
    uint32_t initStart = 0;
    uint32_t initSize = 0;
    uint32_t cleanupStart = 0;
    uint32_t cleanupSize = 0;
    uint32_t nameCounter = 0;
    bool initRecorded = false;
    bool unusedMark = false;
    // Set once a block inside this one holds a symbol table: the walks that only serve
    // symbols pass over the statements of the others.
    bool symbolsBelow = false;
    // The stack effect of the jump the entry code ends with (a loop's exit test).
    int8_t initJumpEffect = 0;
    // The block has a record in the table of rare fields.
    bool hasFlowExtras = false;
};
