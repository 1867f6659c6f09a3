// Code buffer: jumps between statements, forward-jump resolution, jump
// threading, references to symbols, address fixups and rebasing, used symbols,
// and how these records follow code that is appended or inserted.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symbol.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/term.h"

namespace {

// Every jump is an opcode and a 16-bit operand.
constexpr uint32_t kJumpSize = 3;
// A relative operand reaches this far in either direction.
constexpr int32_t kRelativeReach = 0x7FFF;
// A branch record is retargeted at most this often plus one; this also ends
// the threading of a cycle of jumps.
constexpr uint32_t kMaxRetargets = 10;

bool WithinRelativeReach(uint32_t target, uint32_t from) {
    return std::abs(static_cast<int32_t>(target - from)) <= kRelativeReach;
}

bool IsRelativeJump(uint8_t opcode) { return opcode == BRA || opcode == BRA_T || opcode == BRA_F; }

// The kinds of references that ApplyFixup tells apart.
constexpr int kConstantKind = 3;
constexpr int kProcedureKind = 6;
constexpr int kProgMemKind = 11;
constexpr int kMethodKind = 22;

// The address of a placed routine or program-memory item; 0 is a fault.
uint32_t PlacedAddress(Symbol* symbol, const char* what) {
    uint32_t address = symbol->Address();
    if (address == 0)
        ThrowInternal(
            (std::string("unresolved reference to ") + what + " \"" + symbol->Name() + "\"")
                .c_str());
    return address;
}

// Adds a constant's value into the code, in the constant's width.
void AdjustByConstant(Code& code, Symbol* symbol, uint32_t offset) {
    auto* constant = dynamic_cast<Constant*>(symbol);
    ExprTerm* term = constant ? constant->GetValue() : nullptr;
    if (!term || term->TermClass() == TermNone)
        ThrowInternal(
            (std::string("missing value for constant fixup for \"") + symbol->Name() + "\"")
                .c_str());
    auto value = static_cast<int32_t>(term->Word());
    switch (constant->DataType()) {
    case DtypeByte: code.AdjustByte(value, offset); return;
    case DtypeInt:
    case DtypeUInt: code.AdjustWord(value, offset); return;
    case DtypeLong:
    case DtypeULong: code.AdjustLong(value, offset); return;
    default: ThrowInternal("fixup for unexpected constant type");
    }
}

}  // namespace

// ---- CodeRef and CodeFixup chains ----

CodeRef* CodeRef::NewSite(Code* buffer, uint32_t offset, CodeRef* next, bool flag) {
    auto* ref = new CodeRef;
    ref->next = next;
    ref->buffer = buffer;
    ref->offset = offset;
    ref->rebaseFlag = flag;
    return ref;
}

CodeRef* CodeRef::NewSymbol(Symbol* symbol, uint32_t offset, CodeRef* next) {
    auto* ref = new CodeRef;
    ref->next = next;
    ref->symbol = symbol;
    ref->offset = offset;
    return ref;
}

namespace {

// Copies the nodes of a chain whose offsets lie in [start, start + n), moved by
// delta; copies of code sites name the given buffer when there is one.
CodeRef* CopyInRange(const CodeRef* chain, uint32_t start, uint32_t n, int32_t delta,
                     Code* buffer, CodeRef** last = nullptr) {
    CodeRef* head = nullptr;
    CodeRef* end = nullptr;
    CodeRef** tail = &head;
    for (; chain; chain = chain->next) {
        if (chain->offset < start || chain->offset - start >= n) continue;
        end = *tail = new CodeRef(*chain);
        end->next = nullptr;
        end->offset += static_cast<uint32_t>(delta);
        if (chain->buffer && buffer) end->buffer = buffer;
        tail = &end->next;
    }
    if (last) *last = end;
    return head;
}

}  // namespace

CodeRef* CodeRef::CopyChain(const CodeRef* chain) {
    return CopyInRange(chain, 0, UINT32_MAX, 0, nullptr);
}

CodeRef* CodeRef::Concat(CodeRef* first, CodeRef* second, Code* buffer) {
    if (buffer)
        for (CodeRef* ref = second; ref; ref = ref->next) ref->buffer = buffer;
    if (!first) return second;
    CodeRef* last = first;
    while (last->next) last = last->next;
    last->next = second;
    return first;
}

void CodeRef::ShiftOffsets(CodeRef* chain, int32_t delta, uint32_t position) {
    if (delta == 0) return;
    for (; chain; chain = chain->next)
        if (chain->offset >= position) chain->offset += static_cast<uint32_t>(delta);
}

void CodeRef::RebaseWords(CodeRef* chain, uint32_t value) {
    for (; chain; chain = chain->next)
        if (chain->rebaseFlag && chain->buffer)
            chain->buffer->AdjustWord(static_cast<int32_t>(value), chain->offset);
}

void CodeRef::PatchWordSites(CodeRef* chain, uint32_t value) {
    for (; chain; chain = chain->next)
        if (chain->buffer) chain->buffer->PutWord(chain->offset, value);
}

void CodeRef::DeleteChain(CodeRef* chain) {
    while (chain) {
        CodeRef* next = chain->next;
        delete chain;
        chain = next;
    }
}

void ResolveRefList(CodeRef* chain, Symbol* symbol) {
    for (; chain; chain = chain->next) {
        if (chain->buffer)
            chain->buffer->ApplyFixup(symbol, chain->offset);
        else if (chain->symbol)
            chain->symbol->AddSize(symbol, chain->offset);
    }
}

CodeFixup* CodeFixup::Concat(CodeFixup* first, CodeFixup* second) {
    if (!first) return second;
    CodeFixup* last = first;
    while (last->next) last = last->next;
    last->next = second;
    return first;
}

void CodeFixup::ShiftOffsets(CodeFixup* chain, int32_t delta) {
    for (; chain; chain = chain->next) chain->offset += static_cast<uint32_t>(delta);
}

void CodeFixup::DeleteChain(CodeFixup* chain) {
    while (chain) {
        CodeFixup* next = chain->next;
        delete chain;
        chain = next;
    }
}

// ---- Lifetime of the records ----

void Code::Release() {
    if (!HasNoRecords()) ClearRecords();
    delete usedSymbols;
    delete droppedSymbols;
    ReleaseData();
}

// Drops every record tied to an offset; the used symbols stay.
void Code::ClearRecords() {
    CodeRef::DeleteChain(symbolReferences);
    CodeRef::DeleteChain(addressFixups);
    CodeRef::DeleteChain(dataReferences);
    CodeFixup::DeleteChain(statementFixups);
    CodeFixup::DeleteChain(branchRecords);
    symbolReferences = addressFixups = dataReferences = stringsBound = unboundJoined = nullptr;
    symbolReferencesEnd = addressFixupsEnd = dataReferencesEnd = nullptr;
    statementFixups = branchRecords = nullptr;
    DeleteCallSites();
    DropCallIndex();  // a walk cut short leaves its index
}

void Code::Push(CodeRef*& chain, CodeRef*& end, CodeRef* ref) {
    if (!chain) end = ref;
    chain = ref;
}

void Code::Join(CodeRef*& chain, CodeRef*& end, CodeRef* more, CodeRef* moreEnd) {
    if (!more) return;
    if (chain)
        end->next = more;
    else
        chain = more;
    end = moreEnd;
}

// ---- Jumps ----

void Code::HoldJump(Statement* statement, uint8_t kind) {
    if (!statement) return;
    if (heldBackJumpTarget && (heldBackJumpKind == BRA_T || heldBackJumpKind == BRA_F)) {
        // "branch if c to T; jump to S" becomes "branch if not c to S; jump to T",
        // and that jump disappears when T is placed next.
        Statement* earlier = heldBackJumpTarget;
        uint8_t opposite = heldBackJumpKind == BRA_T ? BRA_F : BRA_T;
        heldBackJumpTarget = nullptr;
        heldBackJumpKind = 0;
        EmitJump(opposite, statement);
        statement = earlier;
    } else {
        FlushPendingJump(nullptr);
    }
    heldBackJumpTarget = statement;
    heldBackJumpKind = kind;
}

void Code::FlushPendingJump(Statement* placing) {
    Statement* target = heldBackJumpTarget;
    if (!target) return;
    uint8_t kind = heldBackJumpKind;
    heldBackJumpTarget = nullptr;
    heldBackJumpKind = 0;
    // Only a jump to the statement being placed right here goes to the next
    // instruction; a target placed here before is a jump to itself (an idle
    // loop) and stays.
    bool toNext = placing == target && length != 0;
    if ((kind == BRA || kind == JMP) && toNext) return;
    EmitJump(kind, target);
}

int32_t Code::HeldJumpStackEffect() const {
    const VmOp* op = heldBackJumpTarget ? FindVmOp(heldBackJumpKind) : nullptr;
    return op ? op->stackEffect : 0;
}

void Code::DropPendingJumpTo(Statement* statement) {
    if (heldBackJumpTarget != statement) return;
    if (heldBackJumpKind != BRA && heldBackJumpKind != JMP) return;
    heldBackJumpTarget = nullptr;
    heldBackJumpKind = 0;
}

// A jump to a known offset: short and relative backwards within reach,
// absolute (and rebased) otherwise; conditional branches are always relative.
// A BRA is relative when its address is an offset (a statement's start), and
// keeps an address that is already a displacement.
void Code::EmitJumpAt(uint32_t address, uint8_t kind, bool offsetTarget) {
    uint32_t end = length + kJumpSize;
    if (kind == JMP) {
        if (address < end && end - address <= static_cast<uint32_t>(kRelativeReach)) {
            EmitOpWord(BRA, address - end);
        } else {
            AddAddressFixup(length + 1, false);
            EmitOpWord(JMP, address);
        }
    } else if (kind == BRA_T || kind == BRA_F || (kind == BRA && offsetTarget)) {
        EmitOpWord(kind, address - end);
    } else {
        EmitOpWord(kind, address);
    }
}

void Code::EmitJump(uint8_t kind, Statement* statement) {
    FlushPendingJump(nullptr);
    uint32_t address = statement->CodeStart();
    if (address == length + kJumpSize) return;
    NoteBranch();
    if (address != 0 && address >= expansionStart) {
        EmitJumpAt(address, kind, true);
        return;
    }
    AddStatementFixup(length, statement, true);
    EmitOpWord(kind, 0);
}

void Code::EmitJumpTo(uint32_t address, uint8_t kind) {
    FlushPendingJump(nullptr);
    if (address == length + kJumpSize) return;
    NoteBranch();
    EmitJumpAt(address, kind, false);
}

void Code::NoteBranch() {
    auto* record = new CodeFixup;
    record->offset = length;
    record->next = branchRecords;
    branchRecords = record;
}

void Code::AddStatementFixup(uint32_t offset, Statement* statement, bool jumpFlag) {
    auto* fixup = new CodeFixup;
    fixup->offset = offset;
    fixup->target = statement;
    fixup->jumpFlag = jumpFlag;
    fixup->next = statementFixups;
    statementFixups = fixup;
}

void Code::ResolveStatementFixups() {
    for (CodeFixup* fixup = statementFixups; fixup; fixup = fixup->next) {
        Statement* statement = fixup->target;
        if (!statement) continue;
        uint32_t target = statement->CodeStart();
        if (!statement->CodeGenerated())
            statement->Error(3, "statement is a target but has no address");
        uint32_t offset = fixup->offset;
        if (!fixup->jumpFlag) {
            PutWord(offset, target);
            continue;
        }
        uint8_t opcode = ByteAt(offset);
        uint32_t end = offset + kJumpSize;
        // The jump keeps its 3 bytes, so no code moves when it becomes relative.
        if (opcode == JMP && WithinRelativeReach(target, end)) {
            PutByte(offset, BRA);
            opcode = BRA;
        }
        if (IsRelativeJump(opcode)) {
            PutWord(offset + 1, target - end);
        } else {
            if (opcode == JMP) AddAddressFixup(offset + 1, false);
            PutWord(offset + 1, target);
        }
    }
    CodeFixup::DeleteChain(statementFixups);
    statementFixups = nullptr;
}

// ---- Jump threading ----

namespace {

// How a jump's operand is read (a code address of 2 or 4 bytes) and the mask of the
// address: the threading asks every jump again on each of its rounds.
struct JumpOperand {
    uint32_t bytes;
    uint32_t mask;
};

JumpOperand JumpOperandOf(int32_t addressType) {
    const bool word = addressType == DtypeUInt;
    return {word ? 2u : 4u, word ? 0xFFFFu : 0xFFFFFFFFu};
}

// The target of the jump at an offset, or false when there is no jump there (or its
// operand runs past the end of the code).
bool JumpTarget(const Code& code, uint32_t offset, JumpOperand form, uint8_t& opcode,
                uint32_t& target) {
    if (offset >= code.length) return false;
    opcode = code.data[offset];
    if (opcode < BRA || opcode > BRA_F || form.bytes > code.length - offset - 1) return false;
    const uint8_t* at = code.data + offset + 1;
    uint32_t operand = at[0] | at[1] << 8;
    if (form.bytes == 4) operand |= static_cast<uint32_t>(at[2] | at[3] << 8) << 16;
    target = (opcode == JMP ? operand : offset + kJumpSize + operand) & form.mask;
    return true;
}

}  // namespace

void Code::ThreadJumps() {
    const JumpOperand form = JumpOperandOf(TargetAddrType);
    for (bool changed = true; changed && branchRecords;) {
        changed = false;
        for (CodeFixup* record = branchRecords; record; record = record->next) {
            uint32_t offset = record->offset;
            uint8_t opcode, next;
            uint32_t target, final;
            if (!JumpTarget(*this, offset, form, opcode, target)) continue;
            if (target == offset || record->retargetCount > kMaxRetargets) continue;
            if (!JumpTarget(*this, target, form, next, final) || (next != BRA && next != JMP))
                continue;
            uint32_t end = offset + kJumpSize;
            if (opcode == JMP) {
                PutWord(offset + 1, final);
            } else {
                if (!WithinRelativeReach(final, end)) continue;
                PutWord(offset + 1, final - end);
            }
            record->retargetCount++;
            changed = true;
        }
    }
}

void Code::DropBranchRecords() {
    CodeFixup::DeleteChain(branchRecords);
    branchRecords = nullptr;
}

// ---- References to symbols, address fixups, data references ----

void Code::AddSymbolRef(Symbol* symbol, uint32_t offset, bool fixup) {
    Push(symbolReferences, symbolReferencesEnd,
         CodeRef::NewSymbol(symbol, offset, symbolReferences));
    if (fixup) AddAddressFixup(offset, true);
}

namespace {

// Binds the string constants of the references from `ref` up to `end` (excluded).
void BindStringsOf(const CodeRef* ref, const CodeRef* end, Procedure* procedure) {
    for (; ref && ref != end; ref = ref->next)
        if (ref->symbol && ref->symbol->Kind() == SymStringConstant)
            static_cast<StringConstant*>(ref->symbol)
                ->SetTableEntry(procedure, static_cast<int32_t>(ref->offset));
}

}  // namespace

// A constant keeps its first binding, so the references bound before need no visit:
// those added in front since, then those joined at the end since, in chain order.
// Only a procedure's own buffer binds: offsets in a buffer that collects part of a
// statement, or in a caller's buffer that an Inline body is written into, are no
// places in the procedure's code.
void Code::BindStringConstants(Procedure* procedure) {
    // Most statements add no reference: nothing waits to be bound.
    if (symbolReferences == stringsBound && !unboundJoined) return;
    if (!procedure || procedure->CodeBuffer() != this) return;
    BindStringsOf(symbolReferences, stringsBound, procedure);
    if (stringsBound) BindStringsOf(unboundJoined, nullptr, procedure);
    stringsBound = symbolReferences;
    unboundJoined = nullptr;
}

void Code::ApplySymbolRefs() {
    for (CodeRef* ref = symbolReferences; ref; ref = ref->next)
        ApplyFixup(ref->symbol, ref->offset);
    CodeRef::DeleteChain(symbolReferences);
    symbolReferences = symbolReferencesEnd = stringsBound = unboundJoined = nullptr;
}

void Code::ApplyFixup(Symbol* symbol, uint32_t offset) {
    if (!symbol || offset + 1 >= length) return;
    switch (symbol->Kind()) {
    case kConstantKind: AdjustByConstant(*this, symbol, offset); return;
    case kProcedureKind:
        AdjustWord(static_cast<int32_t>(PlacedAddress(symbol, "procedure")), offset);
        return;
    case kMethodKind:
        AdjustWord(static_cast<int32_t>(PlacedAddress(symbol, "method")), offset);
        return;
    case kProgMemKind:
        AdjustWord(static_cast<int32_t>(PlacedAddress(symbol, "ProgMem data item")), offset);
        return;
    default:
        if (symbol->IsDataItem()) AdjustWord(static_cast<int32_t>(symbol->Address()), offset);
    }
}

void Code::AddAddressFixup(uint32_t offset, bool flag) {
    Push(addressFixups, addressFixupsEnd, CodeRef::NewSite(this, offset, addressFixups, !flag));
}

void Code::SetBase(uint32_t address) {
    base = address;
    if (IsCCodeType(codeType)) return;
    CodeRef::RebaseWords(addressFixups, address);
}

CodeRef* Code::AddDataRef(uint32_t offset, Symbol* symbol, int32_t datum) {
    Push(dataReferences, dataReferencesEnd, CodeRef::NewSymbol(symbol, offset, dataReferences));
    dataReferences->datum = datum;
    return dataReferences;
}

// ---- Used symbols and alternatives ----

namespace {

template <typename T>
bool Lists(const std::vector<T>* list, const T& item) {
    return list && std::find(list->begin(), list->end(), item) != list->end();
}

template <typename T>
void AddOnce(std::vector<T>*& list, const T& item) {
    if (Lists(list, item)) return;
    if (!list) list = new std::vector<T>;
    list->push_back(item);
}

template <typename T>
void AddAllOnce(std::vector<T>*& list, const std::vector<T>* more) {
    if (more)
        for (const T& item : *more) AddOnce(list, item);
}

bool DroppedBy(const std::vector<Code::DroppedCall>* list, Symbol* symbol) {
    return list && std::any_of(list->begin(), list->end(),
                               [&](const Code::DroppedCall& d) { return d.symbol == symbol; });
}

// Choices are numbered across buffers, so that code copied twice counts its choices once.
std::atomic<uint32_t> choicesMade{0};

}  // namespace

bool Code::RoutineList::Lists(const Symbol* symbol) const {
    return index.Contains(order.data(), order.size(), symbol);
}

void Code::RoutineList::Add(Symbol* symbol) {
    if (Lists(symbol)) return;
    order.push_back(symbol);
    index.Added(order.data(), order.size(), symbol);
}

bool Code::Calls(const Symbol* symbol) const { return usedSymbols && usedSymbols->Lists(symbol); }

void Code::AddUsedSymbol(Symbol* symbol) {
    if (!symbol) return;
    if (!usedSymbols) usedSymbols = new RoutineList;
    usedSymbols->Add(symbol);
}

// A choice made while building an alternative that was left out was never made: only
// the choices of the code kept count, each once, and only for a routine that the final
// code calls no more.
void Code::ReleaseDroppedSymbols() {
    if (!droppedSymbols) return;
    std::vector<DroppedCall>* dropped = droppedSymbols;
    droppedSymbols = nullptr;
    for (const DroppedCall& d : *dropped)
        if (!Calls(d.symbol)) d.symbol->MarkUnused();
    delete dropped;
}

void Code::AddUsedSymbolsOf(const Code* source) {
    if (source->usedSymbols)
        for (Symbol* symbol : source->usedSymbols->Order()) AddUsedSymbol(symbol);
    AddAllOnce(droppedSymbols, source->droppedSymbols);
}

// The routines the left-out alternatives call and the kept one does not: a routine whose
// call a choice inside the kept one left out already is not counted again.
void Code::NoteDropped(const Code* taken, std::initializer_list<const Code*> alternatives) {
    const uint32_t choice = ++choicesMade;
    for (const Code* alternative : alternatives) {
        if (!alternative || alternative == taken || !alternative->usedSymbols) continue;
        for (Symbol* symbol : alternative->usedSymbols->Order())
            if (!taken->Calls(symbol) && !DroppedBy(taken->droppedSymbols, symbol))
                AddOnce(droppedSymbols, DroppedCall{symbol, choice});
    }
}

int Code::AppendShortest(Code* first, Code* second, Code* third) {
    Code* candidate = second;
    int index = 1;
    if (third && (!second || second->Size() >= third->Size())) {
        candidate = third;
        index = 2;
    }
    Code* taken = first;
    if (candidate && first->Size() >= candidate->Size())
        taken = candidate;
    else
        index = 0;
    NoteDropped(taken, {first, second, third});
    AppendCode(taken, 0);
    return index;
}

// ---- Records that follow moved code ----

void Code::ShiftFixups(int32_t delta, uint32_t position) {
    CodeRef::ShiftOffsets(symbolReferences, delta, position);
    CodeRef::ShiftOffsets(addressFixups, delta, position);
    CodeRef::ShiftOffsets(dataReferences, delta, position);
    ShiftCallSites(delta, position);
}

// Jumps waiting for their target and branch records move with the code behind
// an insertion, so that resolution and threading patch the right bytes.
void Code::ShiftPendingFixups(int32_t delta, uint32_t position) {
    for (CodeFixup* chain : {statementFixups, branchRecords})
        for (; chain; chain = chain->next)
            if (chain->offset >= position) chain->offset += static_cast<uint32_t>(delta);
}

void Code::CopyRefs(const Code* source, int32_t delta) {
    CopyRefsRange(source, 0, source->length, delta);
}

namespace {

// Unlinks the nodes of a chain whose offsets lie in [start, start + n) and
// returns them in their order, moved by delta.
CodeFixup* TakeInRange(CodeFixup*& chain, uint32_t start, uint32_t n, int32_t delta) {
    CodeFixup* head = nullptr;
    CodeFixup** tail = &head;
    for (CodeFixup** link = &chain; *link;) {
        CodeFixup* node = *link;
        if (node->offset < start || node->offset - start >= n) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        node->next = nullptr;
        node->offset += static_cast<uint32_t>(delta);
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// Copies of the nodes of a chain below offset n, moved by delta.
CodeFixup* CopyBelow(const CodeFixup* chain, uint32_t n, int32_t delta) {
    CodeFixup* head = nullptr;
    CodeFixup** tail = &head;
    for (; chain; chain = chain->next) {
        if (chain->offset >= n) continue;
        *tail = new CodeFixup(*chain);
        (*tail)->next = nullptr;
        (*tail)->offset += static_cast<uint32_t>(delta);
        tail = &(*tail)->next;
    }
    return head;
}

}  // namespace

void Code::CopyRefsRange(const Code* source, uint32_t start, uint32_t n, int32_t delta) {
    CodeRef* last = nullptr;
    CodeRef* copied = CopyInRange(source->symbolReferences, start, n, delta, this, &last);
    // References joined behind the bound ones are bound at the next call.
    Join(symbolReferences, symbolReferencesEnd, copied, last);
    if (copied && !unboundJoined) unboundJoined = copied;
    copied = CopyInRange(source->addressFixups, start, n, delta, this, &last);
    Join(addressFixups, addressFixupsEnd, copied, last);
    copied = CopyInRange(source->dataReferences, start, n, delta, this, &last);
    Join(dataReferences, dataReferencesEnd, copied, last);
}

void Code::TakeFixups(Code* source, uint32_t start, uint32_t n, int32_t delta) {
    statementFixups =
        CodeFixup::Concat(statementFixups, TakeInRange(source->statementFixups, start, n, delta));
    branchRecords =
        CodeFixup::Concat(branchRecords, TakeInRange(source->branchRecords, start, n, delta));
}

// Inserted code keeps its own pending jumps and branch records in this buffer
// too; the source keeps its records.
void Code::CopyFixups(const Code* source, uint32_t n, int32_t delta) {
    statementFixups =
        CodeFixup::Concat(statementFixups, CopyBelow(source->statementFixups, n, delta));
    branchRecords = CodeFixup::Concat(branchRecords, CopyBelow(source->branchRecords, n, delta));
}
