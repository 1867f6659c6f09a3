// The linked AVR image of a native build and its stack-use analysis: code regions
// (nodes) found by walking the machine code from routine entries, interrupt vectors
// and branch targets, the register tracking that resolves indirect calls and frame
// set-ups, and the maximum stack bytes each region needs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/code.h"
#include "compiler/core/containers.h"

class Device;
class NativeImage;
class SymTab;

// What the walks know of r0..r31 and EIND: a byte value per entry and whether it holds.
// An operation with an unknown operand leaves its destination unknown; register
// indices above 31 are ignored.
class RegState {
public:
    RegState() { Clear(); }

    void Clear();
    void Set(uint32_t r, uint8_t v);
    uint8_t Get(uint32_t r) const;
    bool Known(uint32_t r) const;
    void Unknown(uint32_t r);
    void SetEind(uint8_t v);
    uint8_t GetEind() const { return value[EindIndex]; }
    bool KnownEind() const { return known[EindIndex]; }
    void ClearEind() { known[EindIndex] = false; }

    void Copy(uint32_t d, uint32_t s);
    void Add(uint32_t d, uint32_t s);
    void Sub(uint32_t d, uint32_t s);
    void And(uint32_t d, uint32_t s);
    void Xor(uint32_t d, uint32_t s);
    void Or(uint32_t d, uint32_t s);
    void SubImm(uint32_t d, uint8_t k);
    void OrImm(uint32_t d, uint8_t k);
    void AndImm(uint32_t d, uint8_t k);

    // Pairs: r & ~1 is the low byte, r | 1 the high byte.
    uint16_t GetPair(uint32_t r) const;
    void SetPair(uint32_t r, uint16_t v);
    bool PairKnown(uint32_t r) const;
    void UnknownPair(uint32_t r);
    void CopyPair(uint32_t d, uint32_t s);
    void IncPair(uint32_t r) { AddPairImm(r, 1); }
    void DecPair(uint32_t r) { SubPairImm(r, 1); }
    void SubPairImm(uint32_t r, uint32_t k) { AddPairImm(r, static_cast<uint32_t>(-k)); }
    void AddPairImm(uint32_t r, uint32_t k);

private:
    static constexpr uint32_t EindIndex = 32;
    // Applies op to d and s when both are known; else d becomes unknown.
    template <class Op>
    void Combine(uint32_t d, uint32_t s, Op op);

    uint8_t value[33];
    bool known[33];
};

// One code region, from a routine entry or branch target up to the instruction that
// ends it, with the figures and flags of the walks.
class CodeNode {
public:
    explicit CodeNode(uint32_t start) : start(start), end(start) {}
    virtual ~CodeNode() = default;
    CodeNode(const CodeNode&) = delete;
    CodeNode& operator=(const CodeNode&) = delete;

    // 0 plain region, 1 DoesNotReturn, 2 PrologueSave, 3 PrologueRestore, 4 TQLibEntry.
    virtual int32_t Kind() const { return 0; }
    // The stack bytes a jump into this code adds to the jumping routine's depth.
    virtual int32_t StackDelta(const RegState&) const { return 0; }
    // One row of the node table of the map file.
    virtual void Print(FILE* file, SymTab* nameTable, uint32_t flags) const;

    // Finds the successors by decoding the region (once).
    void Analyze(NativeImage& image);
    // The maximum stack bytes used from the entry (computed once).
    uint32_t ComputeStackUse(NativeImage& image);
    // The cost of calling target: the return address plus the callee's use.
    uint32_t CallCost(NativeImage& image, uint32_t target, bool& uncertain, bool& noReturns);
    bool IsUncertain(bool ignoreCalls) const;

    uint32_t start;
    uint32_t end;
    bool analysed = false;
    bool known = false;
    uint32_t stackUse = 0;
    bool noReturn = false;
    bool busy = false;
    bool listed = false;
    bool unknownTarget = false;
    bool uncertainCall = false;
    bool uncertainNext = false;
    bool root = false;
    uint32_t indirectMax = 0;
    CodeNode* next = nullptr;
    CodeNode* branch = nullptr;
    uint32_t callbackFlags = 0;

private:
    // Walks the targets of an ICALL the registers do not resolve; false when a node at
    // the call site takes the call over and this region ends before it.
    bool AnalyzeIndirectCall(NativeImage& image, uint32_t site, uint32_t after, bool& ended);
    // The cost of a CALL or RCALL, with the callback of the object iterators.
    uint32_t DirectCallCost(NativeImage& image, uint32_t target, const RegState& regs, bool& stop);
    // The cost of an ICALL or EICALL at site.
    uint32_t IndirectCallCost(NativeImage& image, uint16_t w, uint32_t site, const RegState& regs,
                              bool& stop);
    // The cost of the indirect call at site whose target the registers do not give.
    uint32_t IndirectCost(NativeImage& image, uint32_t site, uint32_t returnSize, bool& stop);
    // Raises m by a successor's figure from depth d.
    void ChildCost(NativeImage& image, CodeNode* child, int32_t d, int32_t& m);
};

// A library entry whose stack use is fixed in advance; it is never walked.
class TQLibEntry : public CodeNode {
public:
    TQLibEntry(uint32_t start, uint32_t use);
    int32_t Kind() const override { return 4; }
};

// A library entry that never returns to its caller.
class DoesNotReturn : public TQLibEntry {
public:
    DoesNotReturn(uint32_t start, uint32_t use);
    int32_t Kind() const override { return 1; }
    void Print(FILE*, SymTab*, uint32_t) const override {}
};

// Entry k of the runtime's register-save routine: saves 18 - k registers and makes
// the frame of r26:r27 bytes.
class PrologueSave : public CodeNode {
public:
    PrologueSave(uint32_t base, uint32_t k) : CodeNode(base + 2 * k), index(k) {}
    int32_t Kind() const override { return 2; }
    int32_t StackDelta(const RegState& regs) const override;
    void Print(FILE*, SymTab*, uint32_t) const override {}

    uint32_t index;
};

// Entry k of the runtime's register-restore routine: drops the frame given in r30 and
// the saved registers, then returns.
class PrologueRestore : public CodeNode {
public:
    PrologueRestore(uint32_t base, uint32_t k) : CodeNode(base + 2 * k), index(k) {}
    int32_t Kind() const override { return 3; }
    int32_t StackDelta(const RegState& regs) const override;
    void Print(FILE*, SymTab*, uint32_t) const override {}

    uint32_t index;
};

// The nodes of an image sorted by start address; it owns them. A node inserted inside
// the task switcher range [switcherBegin, switcherEnd) uses no stack of its own.
class NodeList : public ObjPtrList {
public:
    NodeList() : ObjPtrList(0, 20) {}
    ~NodeList() override;

    CodeNode* At(int index) const { return static_cast<CodeNode*>(GetAt(index)); }
    CodeNode* Find(uint32_t start) const;
    // False when a node already starts there (the caller keeps its node).
    bool Insert(CodeNode* node);

    uint32_t switcherBegin = 0;
    uint32_t switcherEnd = 0;

private:
    // The index of the node starting at start, or where it would go.
    int Search(uint32_t start, bool& found) const;
};

// The possible targets of the indirect call at one instruction address.
class TargetList : public ValList {
public:
    explicit TargetList(uint32_t callSite) : ValList(0, 20), callSite(callSite) {}
    void AddTarget(uint32_t target);
    uint32_t TargetAt(int index) const { return static_cast<uint32_t>(GetAt(index)); }

    uint32_t callSite;
};

class NativeImage {
public:
    NativeImage();
    ~NativeImage();
    NativeImage(const NativeImage&) = delete;
    NativeImage& operator=(const NativeImage&) = delete;

    CodeNode* AnalyzeAt(uint32_t address, bool asRoot);
    void AnalyzeVectors(uint32_t n);
    uint32_t VectorTarget(uint32_t i) const;
    void LinkNodeEnds();
    uint32_t StackUseAt(uint32_t address, bool* uncertainOut);
    uint32_t MaxVectorStackUse(uint32_t n);
    void SetStackUse(uint32_t address, uint32_t value);
    bool AddNode(CodeNode* node);
    void DefineName(const char* name, uint32_t address);
    void AddIndirectTarget(uint32_t callSite, uint32_t target);
    TargetList* FindTargetList(uint32_t callSite) const;
    void PrintNodes(FILE* file, uint32_t flags) const;

    uint32_t Length() const { return image.length; }
    uint16_t WordAt(uint32_t address) const { return image.WordAt(address); }
    // Bytes of a return address: 3 on processors with more than 128 KB Flash, else 2.
    uint32_t ReturnSize() const;
    // Whether EIJMP/EICALL and the EIND register exist.
    bool HasEind() const { return ReturnSize() == 3; }
    // The node at an address, made (not walked) when there is none.
    CodeNode* NodeAt(uint32_t address);
    // The node of a successor address, walked unless the walks are too deep already.
    CodeNode* Successor(uint32_t address);

    Code image;
    NodeList nodes;
    SymTab* nameTable = nullptr;
    Device* device = nullptr;
    ObjPtrList targetLists{0, 20};

    // Nesting of the walks; deeper successors wait in pending (analysis) or count as
    // unknown (stack use), so that no input exhausts the native stack.
    uint32_t depth = 0;
    ObjPtrList pending{0, 20};
};

// Bytes of the instruction at address: 4 for JMP, CALL, LDS and STS, else 2.
uint32_t InstructionLength(const NativeImage& image, uint32_t address);
// The first IJMP, EIJMP, ICALL or EICALL in [from, to), or -1.
int32_t FindIndirectBranch(const NativeImage& image, uint32_t from, uint32_t to);
// Applies the register effect of an instruction; answers 2 for the operand word of LDS
// and STS, else 0.
uint32_t SimulateInstruction(uint16_t word, RegState& regs, const NativeImage& image);
