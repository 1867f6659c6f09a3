// The code buffer: a growable byte buffer that receives TQVM bytecode or C/C++
// text, with the bookkeeping that lets the code be moved, joined and patched
// once addresses are known (symbol references, address fixups, statement
// fixups, branch records, data references, used symbols, held-back jump).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "compiler/core/containers.h"
#include "compiler/core/nodepool.h"

class CallTargets;
class Code;
class CallRefIndex;
class Compiler;
class ObjPtrList;
class Procedure;
class Statement;
class Symbol;
class SymTab;
class VmCodeContext;

// What a buffer holds: 0 TQVM bytecode, 2 C text, 3 C++ text; 5 means not yet set.
enum CodeType : int32_t {
    CodeTypeVm = 0,
    CodeTypeC = 2,
    CodeTypeCpp = 3,
    CodeTypeUnset = 5,
};

// C and C++ text are the native outputs; everything that writes code asks this.
constexpr bool IsCCodeType(int32_t codeType) {
    return codeType == CodeTypeC || codeType == CodeTypeCpp;
}

// A reference from code to a place: a site in a buffer, a symbol at an offset,
// or (with its datum) a data reference. Chains are built newest first. A statement's
// code makes several and its copy into the procedure's buffer frees them again: they
// come from the node pool, not the general heap.
struct CodeRef : PooledNode {
    CodeRef* next = nullptr;
    Code* buffer = nullptr;
    Symbol* symbol = nullptr;
    uint32_t offset = 0;
    int32_t datum = 0;  // data references only
    uint8_t rebaseFlag = 0;

    static CodeRef* NewSite(Code* buffer, uint32_t offset, CodeRef* next, bool flag);
    static CodeRef* NewSymbol(Symbol* symbol, uint32_t offset, CodeRef* next);
    static CodeRef* CopyChain(const CodeRef* chain);
    static CodeRef* Concat(CodeRef* first, CodeRef* second, Code* buffer);
    static void ShiftOffsets(CodeRef* chain, int32_t delta, uint32_t position);
    static void RebaseWords(CodeRef* chain, uint32_t value);
    static void PatchWordSites(CodeRef* chain, uint32_t value);
    static void DeleteChain(CodeRef* chain);
};

// Resolves every node of a chain against a symbol that now has its place:
// code sites are patched, dependent symbols get the symbol's size added.
void ResolveRefList(CodeRef* chain, Symbol* symbol);

// A statement fixup (target, jump flag) or a branch record (retarget count); pooled as
// the references are.
struct CodeFixup : PooledNode {
    CodeFixup* next = nullptr;
    uint32_t offset = 0;
    Statement* target = nullptr;
    uint8_t jumpFlag = 0;
    uint32_t retargetCount = 0;

    static CodeFixup* Concat(CodeFixup* first, CodeFixup* second);
    static void ShiftOffsets(CodeFixup* chain, int32_t delta);
    static void DeleteChain(CodeFixup* chain);
};

class Code {
public:
    // Made for every operand and most expressions: written where it is made.
    explicit Code(CodeType type = CodeTypeVm) : codeType(type) {}
    // Most buffers are made for one operand and stay empty: those have nothing to give back.
    ~Code() {
        if (data || usedSymbols || droppedSymbols || !HasNoRecords()) Release();
    }
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;

    // Storage.
    // Room for n more bytes; the common case, room already there, costs one test.
    void Reserve(uint32_t n) {
        if (!data || capacity - length < n) Enlarge(n);
    }
    uint32_t Size() {
        if (heldBackJumpTarget) FlushPendingJump(nullptr);
        return length;
    }
    void Reset();
    char* Terminate(uint32_t offset);
    char* CopyString(uint32_t offset, uint32_t n) const;
    uint32_t Read(void* destination, uint32_t offset, uint32_t n) const;

    // Emitters: each flushes the held-back jump first.
    // The one-, two- and three-byte instructions are most of all code: written in place.
    void EmitByte(uint8_t byte) {
        const int32_t mark = resultMark;
        Begin(1);
        data[length++] = byte;
        resultMark = mark;
    }
    void EmitOpByte(uint8_t opcode, uint32_t operand) {
        Begin(2);
        data[length++] = opcode;
        data[length++] = static_cast<uint8_t>(operand);
    }
    void EmitOpWord(uint8_t opcode, uint32_t operand) {
        Begin(3);
        data[length++] = opcode;
        data[length++] = static_cast<uint8_t>(operand);
        data[length++] = static_cast<uint8_t>(operand >> 8);
    }
    void EmitValue(uint32_t value, uint32_t n);
    void EmitReal(double value);
    void EmitOpReal(uint8_t opcode, double value);
    void AppendBytes(const void* bytes, uint32_t n);
    void Append(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintf(const char* format, va_list arguments);
    void Fill(uint32_t value, uint32_t count, uint32_t n);
    void FillBytes(uint8_t byte, uint32_t count);
    void ReadFile(FILE* file, uint32_t n);
    void AppendCode(Code* source, uint32_t start);
    void AppendRange(Code* source, uint32_t start, uint32_t n);

    // Insertion: no flush, the result mark stays.
    void InsertRange(Code* source, uint32_t position, uint32_t n);
    void Insert(Code* source, uint32_t position);
    void InsertText(const char* text, uint32_t position, uint32_t indentation);

    // C text layout (a tab stop every 4 columns).
    void Indent(uint32_t n);
    void TabTo(uint32_t column);
    uint32_t TrailingTabs() const;
    void CopyIndented(uint32_t indentation, Code* destination, bool everyLine) const;
    void CopyReindented(uint32_t indentation, Code* destination, bool indentText) const;
    void CopyRangeIndented(uint32_t indentation, Code* destination, uint32_t start,
                           uint32_t n) const;

    // TQVM value and stack helpers.
    void EmitPushLong(uint32_t value);
    void EmitPushReal(double value);
    void EmitPushLongE000();
    void EmitPushInt(uint32_t value, uint32_t size);
    void EmitAddConst(int32_t n);
    void EmitIncDec(int32_t n, int32_t type);

    // Access by offset; reads and writes never pass the length.
    uint8_t ByteAt(uint32_t offset) const;
    uint16_t WordAt(uint32_t offset) const;
    uint32_t ValueAt(uint32_t offset, uint32_t n) const;
    bool TypedValueAt(int32_t dataType, uint32_t offset, uint32_t& value) const;
    bool SingleAt(uint32_t offset, double& value) const;
    void PutByte(uint32_t offset, uint8_t byte);
    void PutValue(uint32_t offset, uint32_t value, uint32_t n);
    void PutWord(uint32_t offset, uint32_t value);
    void AdjustByte(int32_t delta, uint32_t offset);
    void AdjustWord(int32_t delta, uint32_t offset);
    void AdjustLong(int32_t delta, uint32_t offset);

    // Output.
    uint32_t Write(FILE* file, uint32_t start, uint32_t n) const;
    // Text as it is; TQVM code disassembled, procedures named by the context.
    void ListRange(FILE* file, uint32_t start, uint32_t n, const VmCodeContext* context) const;
    void DumpHex(FILE* file, uint32_t start, uint32_t n, uint32_t flags) const;
    void DumpHexElided(FILE* file, uint32_t start, uint32_t n, bool elide) const;
    void DumpHexInline(FILE* file, uint32_t start, uint32_t n) const;
    uint16_t Crc16() const;
    void WriteInlineAsm(int32_t kind, const char* fileName, uint32_t start, uint32_t n);

    // Jumps (kind = opcode: 1 BRA, 2 JMP, 3 BRA_T, 4 BRA_F).
    void HoldJump(Statement* statement, uint8_t kind);
    void FlushPendingJump(Statement* placing);
    void DropPendingJumpTo(Statement* statement);
    // The stack effect of the jump held back (a conditional jump takes its test off the
    // stack wherever it is placed later); 0 without one.
    int32_t HeldJumpStackEffect() const;
    void EmitJump(uint8_t kind, Statement* statement);
    void EmitJumpTo(uint32_t address, uint8_t kind);
    void NoteBranch();
    void AddStatementFixup(uint32_t offset, Statement* statement, bool jumpFlag);
    void ResolveStatementFixups();
    void ThreadJumps();
    // Frees the branch records once the buffer's jumps are threaded for the last time.
    void DropBranchRecords();
    // Gives back the spare room of a buffer that is complete.
    void ShrinkToFit();

    // References and fixups.
    void AddSymbolRef(Symbol* symbol, uint32_t offset, bool fixup);
    void ApplySymbolRefs();
    void ApplyFixup(Symbol* symbol, uint32_t offset);
    void AddAddressFixup(uint32_t offset, bool flag = false);  // flag clear: rebased
    void SetBase(uint32_t address);
    CodeRef* AddDataRef(uint32_t offset, Symbol* symbol, int32_t datum);
    void AddUsedSymbol(Symbol* symbol);
    // Whether the code calls the routine (usedSymbols lists it).
    bool Calls(const Symbol* symbol) const;
    // Once the buffer's code is final: each choice that left out the calls of a routine
    // the code calls no more gives back a reference.
    void ReleaseDroppedSymbols();
    int AppendShortest(Code* first, Code* second, Code* third);
    // Whether appending the code leaves it whole, to be appended again: it has no records
    // (an append takes some of them) and calls no routine (whose uses are counted).
    bool AppendsAgain() const { return HasNoRecords() && !usedSymbols && !droppedSymbols; }
    void ShiftFixups(int32_t delta, uint32_t position);
    void CopyRefs(const Code* source, int32_t delta);

    // Served together with the classes that own what they need: string
    // constants (BindStringConstants), and procedures with their indirect call
    // sites (the stack-use queries).
    void BindStringConstants(Procedure* procedure);
    int32_t CallStackUse(Compiler* compiler, uint32_t address, uint32_t offset,
                         int32_t& stackUse) const;
    int32_t AddCallTargets(uint32_t offset, ObjPtrList* targets);
    int32_t IndirectCallStackUse(Compiler* compiler, uint32_t offset, int32_t& stackUse,
                                 bool& undetermined) const;
    // The stack walk of a final buffer finds its calls by offset: it indexes them first and
    // drops the index after; the buffer does not change meanwhile.
    void IndexCalls();
    void DropCallIndex();

    // True when the buffer receives C or C++ text rather than TQVM bytecode.
    bool IsC() const { return IsCCodeType(codeType); }
    CodeType codeType;
    uint32_t base = 0;
    uint32_t length = 0;
    uint32_t capacity = 0;
    uint8_t* data = nullptr;
    CodeRef* symbolReferences = nullptr;
    CodeRef* addressFixups = nullptr;
    CodeFixup* statementFixups = nullptr;
    CodeFixup* branchRecords = nullptr;
    // The routines the code calls, each listed once.
    class RoutineList {
    public:
        bool Lists(const Symbol* symbol) const;
        // Adds the routine unless it is listed.
        void Add(Symbol* symbol);
        // In the order first added, which the output follows.
        const std::vector<Symbol*>& Order() const { return order; }

    private:
        std::vector<Symbol*> order;
        DistinctIndex<Symbol> index;
    };
    RoutineList* usedSymbols = nullptr;
    // A routine that the choice of an alternative left out of this code, with the
    // choice (numbered once made) that left it out.
    struct DroppedCall {
        Symbol* symbol;
        uint32_t choice;
        bool operator==(const DroppedCall&) const = default;
    };
    std::vector<DroppedCall>* droppedSymbols = nullptr;
    ObjPtrList* callSites = nullptr;
    CodeRef* dataReferences = nullptr;
    Statement* heldBackJumpTarget = nullptr;
    // The statement whose code began last in this buffer.
    Statement* openStatement = nullptr;
    // Where the Inline body being written began: a statement placed before it was placed
    // by an earlier copy of that body, so a jump to it waits for this copy's place.
    uint32_t expansionStart = 0;
    uint8_t heldBackJumpKind = 0;
    int32_t resultMark = 3;

private:
    // The newest symbol reference at the last binding of string constants: it and every
    // older one are bound, so that binding after each call only visits what came since.
    CodeRef* stringsBound = nullptr;
    // The first reference joined at the old end of the chain since that binding (those
    // behind it came with it or later), null when none was.
    CodeRef* unboundJoined = nullptr;
    // The oldest node of each reference chain, where copies from other buffers are
    // joined: appending a statement's code never walks the procedure's chains.
    CodeRef* symbolReferencesEnd = nullptr;
    CodeRef* addressFixupsEnd = nullptr;
    CodeRef* dataReferencesEnd = nullptr;
    // The call references by offset, while a stack walk stands (IndexCalls).
    CallRefIndex* callRefIndex = nullptr;

    void Enlarge(uint32_t n);
    // The first call reference at the offset, in the chain's order; null when none.
    const CodeRef* CallRefAt(uint32_t offset) const;
    // What the destructor gives back: storage, records and the used symbols.
    void Release();
    // Gives the storage back; a short buffer's block is kept for the next one.
    void ReleaseData();
    uint8_t* Grow(uint32_t n);
    // What every emitter does first: flush the held jump, make room, clear the mark.
    void Begin(uint32_t n) {
        if (heldBackJumpTarget) FlushPendingJump(nullptr);
        Reserve(n);
        resultMark = 3;
    }
    // True when no record tied to an offset exists, as in most short-lived buffers.
    bool HasNoRecords() const {
        return !symbolReferences && !addressFixups && !dataReferences && !statementFixups &&
               !branchRecords && !callSites;
    }
    void OpenGap(uint32_t position, uint32_t n);
    void ClearRecords();
    // Puts a new reference in front of a chain; the first one is also its end.
    static void Push(CodeRef*& chain, CodeRef*& end, CodeRef* ref);
    // Joins references (from more to moreEnd) behind the end of a chain.
    static void Join(CodeRef*& chain, CodeRef*& end, CodeRef* more, CodeRef* moreEnd);
    void EmitJumpAt(uint32_t address, uint8_t kind, bool offsetTarget);
    void CopyRefsRange(const Code* source, uint32_t start, uint32_t n, int32_t delta);
    void TakeFixups(Code* source, uint32_t start, uint32_t n, int32_t delta);
    void CopyFixups(const Code* source, uint32_t n, int32_t delta);
    void ShiftPendingFixups(int32_t delta, uint32_t position);
    void AddUsedSymbolsOf(const Code* source);
    void NoteDropped(const Code* taken, std::initializer_list<const Code*> alternatives);
    void TakeCallSites(Code* source, uint32_t start, uint32_t n, int32_t delta);
    void ShiftCallSites(int32_t delta, uint32_t position);
    void DeleteCallSites();
};
