#include "compiler/core/block.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/namestore.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/textline.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/toenum.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"

namespace {

// Lookup mode that stands for the language mode of the block's module.
const int32_t LookupModeOfModule = 4;

}  // namespace

// A statement that a Goto reaches: a label, or a block statement holding one.
bool Block::EnteredByJump(const Statement* s) {
    return s->IsJumpTarget() ||
           (s->IsBlock() && static_cast<const Block*>(s)->HasLabelRefs(false));
}

Block::Block(Block* parent, const char* kindName, const char* name)
    : Statement(parent),
      parent(parent),
      procedure(parent ? parent->GetProcedure() : nullptr),
      name(name ? StoreName(name) : nullptr),
      kindName(StoreName(kindName ? kindName : "block")),
      blockNumber(procedure ? procedure->TakeBlockNumber() : 0),
      frameOffset(parent ? parent->FrameOffset() : 0) {}

Block::~Block() {
    delete symbols;
    delete stringPool;
    for (Statement* s = first; s;) {
        Statement* following = s->Next();
        delete s;
        s = following;
    }
    if (hasFlowExtras) SideRecords<FlowExtras>::Drop(this);
}

Block::FlowExtras& Block::OwnFlowExtras() {
    hasFlowExtras = true;
    return SideRecords<FlowExtras>::Own(this);
}

Block::FlowExtras::~FlowExtras() {
    delete exitPoints;
    delete initialisedObjects;
}

// ---- Statement operations ----

int32_t Block::Kind() const { return StmtKindBlock; }

int32_t Block::CodeGenKind() const {
    Compiler* compiler = GetCompiler();
    return compiler ? compiler->CodeGenKind() : 5;
}

Module* Block::GetModule() const {
    if (!moduleCache && parent) moduleCache = parent->GetModule();
    return moduleCache;
}
Procedure* Block::GetProcedure() const { return procedure; }
int32_t Block::Depth() const { return parent ? parent->Depth() + indent : indent; }

int32_t Block::Check() {
    int32_t errors = CheckSymbols() + CheckHiding();
    for (Statement* s = first; s; s = s->Next()) errors += s->Check();
    return errors;
}

void Block::MarkUsage() {
    for (Statement* s = first; s; s = s->Next())
        if (s->IsReachable()) s->MarkUsage();
    if (symbols) symbols->FinishAll();
}

int32_t Block::CheckAfterParse() {
    int32_t errors = 0;
    for (Statement* s = first; s; s = s->Next()) errors += s->CheckAfterParse();
    return errors;
}

// Frame-based variables take the next frame offsets, static ones go to the caller's
// allocator, and packed Bit and Nibble variables share one host.
void Block::AllocateStorage(StorageAllocator* allocator, CodeGen* gen) {
    if (!reachable) return;
    BeforeAllocate(gen);
    frameOffset = parent ? parent->FrameOffset() : 0;
    ObjPtrList packing;
    const bool vmCode = gen && gen->mode == CodeTypeVm;
    for (Symbol* s = symbols ? symbols->Head() : nullptr; s; s = s->NextInTable())
        if (s->Kind() == SymVariable)
            AllocateVariable(static_cast<Variable*>(s), allocator, vmCode, packing);
    if (Variable* host = PackBitNibVariables(&packing, this, gen)) {
        host->SetStorageClass(StorageFrame);
        AddSymbol(host, true);
        if (vmCode) {
            host->SetAddress(frameOffset, false);
            frameOffset = SizeSum(frameOffset, host->TotalSize());
        }
    }
    // A GOSUB from inside one block runs another's code while the first is active: in
    // its procedure no block's frame variables lie over another's.
    const bool apart = procedure && procedure->ContainsGosub();
    for (Statement* s = first; s; s = s->Next()) {
        if (!s->IsReachable()) continue;
        s->AllocateStorage(allocator, gen);
        if (apart) frameOffset = std::max(frameOffset, s->LocalStorageSize());
    }
}

static bool IsPackedType(const Variable* v) {
    return (v->DataType() == DtypeBit || v->DataType() == DtypeNibble) && !v->HasOwnStorage();
}

void Block::AllocateVariable(Variable* v, StorageAllocator* allocator, bool vmCode,
                             ObjPtrList& packing) {
    if (!vmCode) {
        if (IsPackedType(v)) packing.Add(v);
        return;
    }
    if (v->IsBased()) return;
    if (!v->IsReferenced() && (OptimizeFlags() & OptUnreferencedVars)) {
        v->SetOutputFlag(false);
        return;
    }
    if (IsPackedType(v)) {
        packing.Add(v);
    } else if (v->StorageClass() == StorageFrame) {
        v->SetAddress(frameOffset, false);
        frameOffset = SizeSum(frameOffset, v->StorageSize());
    } else if (allocator) {
        allocator->Allocate(v);
    }
}

// Whether a listed variable takes room in the host: C output leaves out unreferenced
// ones, and a member variable of static storage lives in its owner.
static bool TakesHostRoom(const Variable* v, bool cOutput) {
    if (!v->OutputFlag()) return false;
    if (v->Owner() && v->StorageClass() == StorageStatic) return false;
    return !cOutput || v->IsReferenced();
}

Variable* PackBitNibVariables(ObjPtrList* list, Block* block, CodeGen* gen) {
    const bool cOutput = WritesC(gen);
    uint32_t bits = 0;
    uint32_t nibbles = 0;
    for (int i = 0; i < list->Count(); i++) {
        auto* v = static_cast<Variable*>(list->GetAt(i));
        if (!TakesHostRoom(v, cOutput)) continue;
        (v->DataType() == DtypeBit ? bits : nibbles) += v->ElementCount();
    }
    const uint32_t bytes = (bits + 4 * nibbles + 7) / 8;
    if (bytes == 0) return nullptr;
    const bool inProcedure = block->GetProcedure() != nullptr;
    OwnedStr name(block->MakeUniqueName(inProcedure ? "~BitNibHost" : "~globalBitNibHost",
                                        inProcedure, false));
    auto* host = new Variable(name.get(), DtypeByte, block);
    if (bytes > 1) host->SetSingleDimension(0, static_cast<int32_t>(bytes - 1), true);
    // Each store reads the byte it changes bits of: in C a procedure's host byte starts
    // cleared, as a host array does, or the first store reads a byte never set.
    else if (inProcedure && cOutput) host->SetZeroInit();
    host->MarkUsed();
    // Nibbles first, so that each stays inside one byte; the bits fill the rest.
    uint32_t offset = 0;
    for (int32_t type : {DtypeNibble, DtypeBit}) {
        for (int i = 0; i < list->Count(); i++) {
            auto* v = static_cast<BitVariable*>(list->GetAt(i));
            if (v->DataType() != type || !TakesHostRoom(v, cOutput)) continue;
            v->PlaceAt(host, offset);
            offset += v->ElementCount() * (type == DtypeNibble ? 4 : 1);
            if (type == DtypeBit) v->SetPackedBit(true);
        }
    }
    return host;
}

uint32_t Block::LocalStorageSize() const {
    uint32_t size = frameOffset;
    for (Statement* s = first; s; s = s->Next()) size = std::max(size, s->LocalStorageSize());
    return size;
}

bool Block::SetFlow(int32_t state) {
    if (symbols) symbols->RaiseLevel(static_cast<int16_t>(state));
    const bool pruning = (OptimizeFlags() & OptUnreachableCode) != 0;
    // The block's own state only: the procedure's first flow pass marked the whole tree
    // (Procedure::FlowPass).
    Statement::SetReachState(static_cast<int16_t>(state));
    switch (state) {
    case 0:
        for (Statement* s = first; s; s = s->Next()) s->SetFlow(0);
        return true;
    case 1: {
        if (!pruning) return true;
        bool through = true;
        // A jump target starts a reachable run again, and so does a block with one inside.
        for (Statement* s = first; s; s = s->Next()) {
            if (through || EnteredByJump(s)) {
                through = s->SetFlow(1);
            } else {
                s->SetReachState(1);
                s->SetReachable(false);
            }
        }
        fallsThrough = through;
        return through;
    }
    case 2: {
        if (!pruning) {
            reachedMark = true;
            return true;
        }
        if (!reachable) return fallsThrough;
        reachedMark = true;
        bool through = true;
        for (Statement* s = first; s; s = s->Next()) {
            if (!s->IsReachable()) continue;
            if (through || EnteredByJump(s))
                through = s->SetFlow(2);
            else
                s->SetReachState(2);
        }
        fallsThrough = through;
        return through;
    }
    case 3:
        if (!pruning) return true;
        if (!reachedMark) {
            SetReachable(false);
            return false;
        }
        for (Statement* s = first; s; s = s->Next()) s->SetFlow(3);
        if (!HasLiveStatements()) unusedMark = true;
        return reachable;
    default: return true;
    }
}

// Value tracking belongs to the procedure: the question goes outward to the block in
// the procedure's body (or directly in a module), which asks the procedure.
VarVersion* Block::CurrentVersion(Symbol* variable) {
    if (!variable || !parent) return nullptr;
    if (parent->BlockType() == BlockModule || BlockType() == BlockProc)
        return procedure ? procedure->CurrentVersion(variable) : nullptr;
    return parent->CurrentVersion(variable);
}

VarVersion* Block::NewVersion(Symbol* variable, bool pinned) {
    if (!variable || !parent) return nullptr;
    if (parent->BlockType() == BlockModule || BlockType() == BlockProc)
        return procedure ? procedure->VersionOf(variable, pinned) : nullptr;
    return parent->NewVersion(variable, pinned);
}

Symbol* Block::LookupLocal(const char* text, int32_t ordinal) {
    return symbols ? symbols->Lookup(text, ordinal) : nullptr;
}

void Block::SetReachState(int16_t state) {
    Statement::SetReachState(state);
    for (Statement* s = first; s; s = s->Next()) s->SetReachState(state);
}

void Block::GenerateCode(CodeGen* gen, Code* out) {
    if (!reachable) {
        Statement::GenerateCode(gen, out);
        WarnFollowing();
        return;
    }
    GeneratePrologue(gen, out);
    GenerateBody(gen, out);
    GenerateEpilogue(gen, out);
}

void Block::EmitInitializations(CodeGen* gen, Code* out) {
    if (!reachable) return;
    if (symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(gen, out);
    if (!symbolsBelow) return;
    for (Statement* s = first; s; s = s->Next()) s->EmitInitializations(gen, out);
}

void Block::EmitSymbolClears(CodeGen* gen, Code* out) {
    if (symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitClear(gen, out);
}

void Block::EmitSymbolCleanup(CodeGen* gen, Code* out) {
    if (symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable())
            if (s->Kind() != SymProcedure) s->EmitDestroy(gen, out);
}

// Objects are destroyed in the reverse order of their initialisation.
void Block::EmitUnwind(CodeGen* gen, Code* out) {
    const StmtList* initialisedObjects = ReadFlowExtras().initialisedObjects;
    if (!initialisedObjects) return;
    for (int32_t i = initialisedObjects->Count() - 1; i >= 0; i--)
        initialisedObjects->At(i)->EmitUnwind(gen, out);
}

void Block::EmitLeaveCode(CodeGen* gen, Code* out) { EmitUnwind(gen, out); }

bool Block::IsExecutable() const {
    for (Statement* s = first; s; s = s->Next())
        if (s->IsExecutable()) return true;
    return false;
}

// The entry code, the statements and the exit code run in this order.
// The first message of any part stays.
StackFigures Block::ComputeStackUse(Code* code, const char** message, int32_t startDepth) {
    const char* reported = nullptr;
    int32_t depth = startDepth;
    int32_t peak = startDepth;
    auto addRange = [&](uint32_t start, uint32_t length) {
        // Most blocks have no entry or exit code: an empty range moves nothing.
        if (!length || !code) {
            peak = std::max(peak, depth);
            return;
        }
        int32_t rangePeak = 0;
        const char* note = nullptr;
        int32_t delta = RangeStackUse(code, start, length, rangePeak, &note);
        if (!reported) reported = note;
        peak = std::max(peak, depth + rangePeak);
        depth += delta;
    };
    // A block statement's own head (an If clause's test) runs before its entry code.
    if (codeLength && codeStart + codeLength <= initStart) {
        addRange(codeStart, codeLength);
        depth += heldJumpEffect;
    }
    addRange(initStart, initSize);
    depth += initJumpEffect;
    for (Statement* s = first; s; s = s->Next()) {
        const char* note = nullptr;
        const StackFigures figures = s->ComputeStackUse(code, &note, depth);
        if (!reported) reported = note;
        peak = std::max(peak, figures.peak);
        depth += figures.delta;
    }
    addRange(cleanupStart, cleanupSize);
    if (message) *message = reported;
    const StackFigures figures{depth - startDepth, peak};
    KeepStackFigures(figures);
    return figures;
}

uint32_t Block::LayoutTemps(uint32_t base) {
    uint32_t area = Statement::LayoutTemps(base);
    for (Statement* s = first; s; s = s->Next()) area = std::max(area, s->LayoutTemps(base));
    return area;
}

void Block::Dump(FILE* file, int32_t indent) {
    if (symbols) symbols->ListVariables(file, indent);
    if (!first) {
        std::fprintf(file, "%*s<empty block>", indent, "");
        return;
    }
    bool between = false;
    for (Statement* s = first; s; s = s->Next()) {
        if (!s->Continues()) continue;
        if (between) std::fputc('\n', file);
        between = true;
        char mark = !s->IsReachable() ? '-' : s->IsUsed() ? '+' : '?';
        std::fprintf(file, "%c%c", mark, s->IsRegistered() ? '*' : ' ');
        s->Dump(file, indent);
    }
}

// The listing word of the kinds of symbols that have storage in a block.
static const char* LocalKindWord(int32_t kind) {
    switch (kind) {
    case SymVariable: return "var";
    case SymAlias: return "aka";
    case SymParameter: return "par";
    case SymReturnValue: return "ret";
    default: return nullptr;
    }
}

void Block::ListLocals(FILE* file, const char* prefix) {
    Module* module = GetModule();
    const char* moduleName = module && module->Name() ? module->Name() : "";
    TextLine row;
    for (Symbol* s = symbols ? symbols->Head() : nullptr; s; s = s->NextInTable()) {
        const char* word = LocalKindWord(s->Kind());
        if (!word) continue;
        auto* v = static_cast<Variable*>(s);
        const bool based = v->IsBased() && s->Kind() != SymParameter;
        const char mark = s->DataType() == DtypeBit      ? 'B'
                          : s->DataType() == DtypeNibble ? 'N'
                                                         : ' ';
        uint32_t uses = v->UseCount();
        if (s->Kind() == SymReturnValue && uses) uses--;
        row.Add(' ').Left(word, 4, 4).Add(' ').Left(DataTypeShortName(s->DataType()), 4, 4);
        row.Add("  ");
        const size_t address = row.Length();
        if (!based && (v->AddressKnown() || s->Kind() == SymParameter))
            row.Right(static_cast<int32_t>(v->Address()), 4, v->StorageClass() != StorageStatic);
        row.Fit(address, 4).Add("   ").Right(v->TotalSize(), 3);
        row.Add(mark).Add("  ").Right(uses, 4).Add("  ").Add(moduleName).Add('.');
        row.Add(prefix).Add('.').Add(s->Name());
        if (based && v->BaseExpression()) {
            OwnedStr base(v->BaseExpression()->ToString(nullptr, 0));
            row.Add(" Based ").Add(base.get());
        }
        row.EndLine(file);
    }
    row.Write(file);
    if (!symbolsBelow) return;
    for (Statement* s = first; s; s = s->Next()) s->ListLocals(file, prefix);
}

// ---- Block operations ----

int32_t Block::BlockType() const { return BlockPlain; }
int32_t Block::OwnerKind() const { return 26; }
void Block::AdjustIndent(int32_t step) { indent += step; }
const char* Block::Name() const { return name; }
const char* Block::KindName() const { return kindName; }
bool Block::InUse() const { return !unusedMark; }

SymTab* Block::GetSymTab(bool create, int32_t type) {
    if (symbols || !create) return symbols;
    symbols = new SymTab(this, type);
    for (Block* outer = parent; outer && !outer->symbolsBelow; outer = outer->parent)
        outer->symbolsBelow = true;
    return symbols;
}

bool Block::AddSymbol(Symbol* symbol, bool makePrivate) {
    if (!symbol) return false;
    if (makePrivate) symbol->MarkPrivate();
    return GetSymTab(true, SymTabLocal)->AddOrThrow(symbol);
}

// Enters a symbol the module made; a refused one is deleted.
static Symbol* EnterMade(Block* block, Symbol* symbol) {
    if (!symbol) return nullptr;
    try {
        if (block->GetSymTab(true, SymTabLocal)->AddOrThrow(symbol)) return symbol;
    } catch (SymException) {
        delete symbol;
        throw;
    }
    delete symbol;
    return nullptr;
}

Symbol* Block::NewVariable(const char* text, int32_t dataType, void* dimensions, uint32_t flags) {
    Module* module = GetModule();
    return module ? EnterMade(this, module->NewVariable(text, dataType, dimensions, flags))
                  : nullptr;
}

Symbol* Block::NewAlias(const char* text, void* dimensions, int32_t dataType, Expression* host) {
    Module* module = GetModule();
    return module ? EnterMade(this, module->NewAliasObject(text, dimensions, dataType, host))
                  : nullptr;
}

Symbol* Block::NewConstant(const char* text, int32_t dataType, Expression* value) {
    if (value) value->SetContext(this, nullptr);
    return EnterMade(this, new Constant(text, dataType, value, this));
}

// A temporary of the block: a frame-based variable, used from the start.
Symbol* Block::NewTempVariable(int32_t dataType, const char* text, bool number) {
    Module* module = GetModule();
    if (!module) return nullptr;
    OwnedStr name(MakeUniqueName(text, number, false));
    auto* temp = static_cast<Variable*>(module->NewVariable(name.get(), dataType, nullptr, 0));
    temp->SetStorageClass(StorageFrame);
    temp->MarkUsed();
    return EnterMade(this, temp);
}

uint32_t Block::CountStatements() const {
    uint32_t n = 0;
    for (Statement* s = first; s; s = s->Next())
        n += s->IsBlock() ? static_cast<Block*>(s)->CountStatements() : s->IsExecutable() ? 1 : 0;
    return n;
}

void Block::SetReachableAll(bool flag, bool skipSelf) {
    if (!skipSelf) SetReachable(flag);
    for (Statement* s = first; s; s = s->Next()) s->SetReachable(flag);
}

int32_t Block::CheckSymbols() { return symbols ? symbols->CheckSymbols() : 0; }

// Symbols that hide a name of an outer scope are reported by the module. Symbols of
// a user type are checked here too, which resolves the type they name.
int32_t Block::CheckHiding() {
    Module* module = GetModule();
    if (!symbols || !module) return 0;
    int32_t errors = 0;
    for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymNamespace && (s->WarningBits() & WarnHiddenData))
            module->WarnHiding(s, parent);
        if (s->DataType() == DtypeUserType && s->Kind() != SymProcedure) errors += s->Check();
    }
    return errors;
}

int32_t Block::ResolveProcedures() { return symbols ? symbols->ResolveProcedures() : 0; }
int32_t Block::CheckProcedures() { return symbols ? symbols->CheckProcedures() : 0; }
int32_t Block::CheckSpecials() { return symbols ? symbols->CheckSpecials() : 0; }
int32_t Block::CheckConstructions() { return symbols ? symbols->CheckConstructions() : 0; }
void Block::BeforeAllocate(CodeGen*) {}

void Block::PropagateLevels(int16_t level) {
    if (symbols) symbols->PropagateLevels(level);
}

bool Block::HasLiveStatements() const {
    for (Statement* s = first; s; s = s->Next())
        if (s->Kind() != StmtKindEnd && s->Kind() != StmtKindPhi && s->IsReachable() && s->IsUsed())
            return true;
    return false;
}

void Block::GeneratePrologue(CodeGen* gen, Code* out) {
    MarkInitStart(out);
    EmitSymbolClears(gen, out);
    MarkInitEnd(out);
}

void Block::GenerateBody(CodeGen* gen, Code* out) {
    for (Statement* s = first; s; s = s->Next()) {
        s->WarnFollowing();
        if (s->IsReachable() && s->IsUsed()) {
            s->GenerateCode(gen, out);
            // Literals that this statement placed serve the uses generated after it.
            if (!out->IsC()) out->BindStringConstants(procedure);
        } else if (!s->IsReachable())
            s->PlaceUnreachable(out);
        else
            s->GenerateLeftOut(gen, out);
    }
}

void Block::GenerateEpilogue(CodeGen* gen, Code* out) {
    if (!out) return;
    cleanupStart = out->Size();
    if (InUse()) EmitSymbolCleanup(gen, out);
    cleanupSize = out->Size() - cleanupStart;
    if (!WritesC(gen) || !symbols) return;
    for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) {
        if (!s->UndefineAtBlockEnd()) continue;
        gen->EmitIndent(Depth(), out);
        out->Append("#undef ");
        s->EmitCName(gen, out, 0);
        out->Append("\n");
    }
}

namespace {

// The procedures of one name that a scope lookup collects, split by the arguments.
struct OverloadSet {
    std::unique_ptr<SymList> matching = std::make_unique<SymList>(false);
    std::unique_ptr<SymList> other = std::make_unique<SymList>(false);
    Symbol* JoinOuter(Symbol* outer, Block* scope, ExprList* args);
    Symbol* Answer(const char* text);
};

// The outer scope's answer joins the overloads found here. Without a match here, an
// outer single answer wins and is returned as it is (null when it joined the lists).
Symbol* OverloadSet::JoinOuter(Symbol* outer, Block* scope, ExprList* args) {
    if (!outer) return nullptr;
    const bool matchHere = matching->Count() > 0;
    if (outer->Kind() == SymAmbiguousRef) {
        auto* set = static_cast<AmbiguousRef*>(outer);
        matching->Merge(set->Matching(), true);
        other->Merge(set->NonMatching(), true);
        delete set;
        return nullptr;
    }
    if (outer->Kind() == SymExactMatch) {
        auto* exact = static_cast<ExactMatch*>(outer);
        if (!matchHere) return exact;
        (exact->Matched() ? matching : other)->Add(exact->Match(), true);
        delete exact;
        return nullptr;
    }
    if (!Block::OverloadsApply(outer)) return matchHere ? nullptr : outer;
    scope->SplitOverloads(matching.get(), other.get(), outer, args);
    return nullptr;
}

// One match, or no match and one candidate, is that candidate; several are ambiguous.
Symbol* OverloadSet::Answer(const char* text) {
    if (matching->Count() == 0 && other->Count() == 0) return nullptr;
    if (matching->Count() == 0 && other->Count() == 1) {
        auto* exact = new ExactMatch(other->At(0), DtypeUndefined);
        exact->SetMatched(false);
        return exact;
    }
    if (matching->Count() == 1) return new ExactMatch(matching->At(0), DtypeUndefined);
    return new AmbiguousRef(text, DtypeAmbiguousRef, matching.release(), other.release());
}

}  // namespace

// Lookup from inside out: this block's table, then the enclosing blocks.
Symbol* Block::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    const char* text = name.Text();
    if (!text || !*text) return nullptr;
    if (text[0] == '.' && text[1] != '.') return Block::LookupInScope(text + 1, args, flags);
    // A block without names of its own answers for a plain name what its parent answers.
    if (!symbols && parent && !name.HasColon()) return parent->LookupInScope(name, args, flags);
    if (text[0] == ':' && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[2]))) {
        Block* scope = this;
        while (scope && scope->BlockType() != BlockClass) scope = scope->parent;
        if (scope && scope->parent) return scope->parent->LookupInScope(text + 2, args, flags);
    }
    // "Class::member" is sought in the class only, "Space::member" in the namespace only.
    if (const char* colons = name.HasColon() ? std::strstr(text, "::") : nullptr;
        colons && colons != text) {
        // A statement block declares no such name: the procedure around it knows the
        // object's members by their class.
        if (BlockType() == BlockPlain && parent) return parent->LookupInScope(name, args, flags);
        const std::string scopeName(text, static_cast<size_t>(colons - text));
        Symbol* scope = ResolveLookup(LookupInScope(scopeName.c_str(), nullptr, flags));
        if (scope && (scope->Kind() == SymClass || scope->Kind() == SymNamespace))
            return ScopedMember(scope, colons + 2, args, flags);
    }
    Symbol* found = symbols ? symbols->LookupQualified(name, flags) : nullptr;
    if (found && !(args && OverloadsApply(found))) return found;
    Symbol* outer = parent ? parent->LookupInScope(name, args, flags) : nullptr;
    if (!found) return outer;
    OverloadSet set;
    SplitOverloads(set.matching.get(), set.other.get(), found, args);
    if (Symbol* answer = set.JoinOuter(outer, this, args)) return answer;
    return set.Answer(text);
}

// A routine found where no outer scope joins in (a member, or a name with a path): the one
// overload the arguments fit, the one candidate, or the set for the caller to report.
Symbol* Block::ChooseOverload(Symbol* found, ExprList* args, const char* text) {
    if (!args || !OverloadsApply(found)) return found;
    OverloadSet set;
    SplitOverloads(set.matching.get(), set.other.get(), found, args);
    Symbol* answer = set.Answer(text);
    return answer ? answer : found;
}

// Overloads are told apart by the arguments only where they are allowed: by the option
// word of a declared procedure's block, or, for a built-in routine, by its having
// overloads at all.
bool Block::OverloadsApply(Symbol* symbol) {
    if (!symbol || (symbol->Kind() != SymProcedure && symbol->Kind() != SymMethod)) return false;
    return symbol->IsSystemDefined() ? symbol->OverloadOrdinal() != 0
                                     : (symbol->BlockOptionBits() & OptOverloadingMask) != 0;
}

Symbol* Block::ScopedMember(Symbol* scope, const char* rest, ExprList* args, uint32_t flags) {
    if (scope->Kind() == SymClass) return static_cast<Class*>(scope)->LookupScoped(rest, args);
    Block* inner = static_cast<Namespace*>(scope)->GetNamespaceBlock();
    if (!inner || !inner->symbols) return nullptr;
    const char* colons = std::strstr(rest, "::");
    if (!colons) return ChooseOverload(inner->symbols->LookupQualified(rest, flags), args, rest);
    const std::string head(rest, static_cast<size_t>(colons - rest));
    Symbol* next = inner->ResolveLookup(inner->symbols->LookupQualified(head.c_str(), flags));
    if (!next || (next->Kind() != SymClass && next->Kind() != SymNamespace)) return nullptr;
    return ScopedMember(next, colons + 2, args, flags);
}

// An ExactMatch is unwrapped, and a symbol that was replaced answers its replacement.
Symbol* Block::ResolveLookup(Symbol* found) {
    if (found && found->Kind() == SymExactMatch) {
        Symbol* match = static_cast<ExactMatch*>(found)->Match();
        delete found;
        found = match;
    }
    if (found && found->Replacement()) return found->Replacement();
    return found;
}

Symbol* Block::FindSymbol(const char* text, ExprList* args, uint32_t flags, int32_t mode) {
    if (!text || !*text) return nullptr;
    const ScopeName name(text);
    if (mode == LookupModeOfModule) {
        Module* module = GetModule();
        mode = module ? module->LanguageMode() : 3;
    }
    // Only a dotted name can start with the system module's name.
    if (name.HasDot()) {
        Module* system = GetSystemModule();
        const char* systemName = system ? system->Name() : nullptr;
        if (systemName && HasQualifierPrefix(text, systemName))
            return FindBuiltIn(text + std::strlen(systemName) + 1, args, mode);
    }
    uint32_t lookupFlags = mode ? flags & ~LookupEnumMembers : flags | LookupEnumMembers;
    if (Symbol* found = ResolveLookup(LookupInScope(name, args, lookupFlags))) return found;
    if (Symbol* conversion = MakeEnumConversion(text, lookupFlags)) return conversion;
    return FindBuiltIn(name, args, mode);
}

// The built-in names: the last resort of every lookup. An overloaded built-in routine
// is split by the arguments like a program's routine.
Symbol* Block::FindBuiltIn(const ScopeName& name, ExprList* args, int32_t mode) {
    Module* module = GetModule();
    const int32_t language = module ? module->LanguageMode() : mode;
    Symbol* found = FindBuiltInSymbol(this, name, language, args);
    if (!found || !args || found->OverloadOrdinal() == 0) return found;
    SymList matching(false), other(false);
    SplitOverloads(&matching, &other, found, args);
    if (matching.Count() == 1) return matching.At(0);
    if (matching.Count() == 0 && other.Count() == 1) return other.At(0);
    return found;
}

// "To" followed by an enumeration's name is that enumeration's conversion function, made
// on its first use and kept by the module.
Symbol* Block::MakeEnumConversion(const char* text, uint32_t flags) {
    if (FoldUpper(static_cast<unsigned char>(text[0])) != 'T' || std::strlen(text) < 3 ||
        CompareNoCaseN(text, "To", 2) != 0)
        return nullptr;
    Symbol* target = ResolveLookup(LookupInScope(text + 2, nullptr, flags));
    Module* module = GetModule();
    if (!target || target->Kind() != SymEnum || !module) return nullptr;
    OwnedStr name(StrCat3("To", target->Name(), nullptr));
    auto* conversion = new ToEnum(name.get(), static_cast<UserType*>(target), module);
    conversion->AddParameter("Parm1", DtypeAnyIntegral, PassByVal, false, nullptr);
    if (module->GetSymTab(true, SymTabModule)->Add(conversion)) return conversion;
    delete conversion;
    return nullptr;
}

void Block::SplitOverloads(SymList* matching, SymList* nonMatching, Symbol* symbol,
                           ExprList* args) {
    if (!args || !OverloadsApply(symbol)) return;
    if (auto* procedure = dynamic_cast<Procedure*>(symbol))
        procedure->SplitOverloads(matching, nonMatching, args);
}

void Block::AddStatement(Statement* statement, uint32_t lineNumber) {
    if (!statement) return;
    statement->SetPrev(last);
    statement->SetNext(nullptr);
    if (last)
        last->SetNext(statement);
    else
        first = statement;
    last = statement;
    if (lineNumber) statement->SetLine(lineNumber);
    Module* module = GetModule();
    statement->SetWarningFlags(module ? module->WarningWord() : 0);
}

void Block::InsertStatementBefore(Statement* existing, Statement* statement, uint32_t lineNumber) {
    if (!statement) return;
    if (!existing || !first) {
        AddStatement(statement, lineNumber);
        return;
    }
    Statement* before = existing->Prev();
    statement->SetPrev(before);
    statement->SetNext(existing);
    existing->SetPrev(statement);
    if (before)
        before->SetNext(statement);
    else
        first = statement;
    if (lineNumber) statement->SetLine(lineNumber);
}

Statement* Block::FindActiveWith(bool outward) const {
    for (const Block* b = this; b; b = b->parent) {
        Statement* with = b->HasActiveWith();
        if (with || !outward || b->BlockType() == BlockModule) return with;
    }
    return nullptr;
}

void Block::AddExitEnd(Statement* statement) {
    if (!statement) return;
    StmtList*& exitPoints = OwnFlowExtras().exitPoints;
    if (!exitPoints) exitPoints = new StmtList;
    exitPoints->Add(statement, false);
}

void Block::AddVarInit(Statement* statement) {
    if (!statement) return;
    StmtList*& initialisedObjects = OwnFlowExtras().initialisedObjects;
    if (!initialisedObjects) initialisedObjects = new StmtList;
    initialisedObjects->Add(statement, false);
}

void Block::CountLabelRef(bool add, bool own) {
    auto step = [add](Block* b, uint32_t FlowExtras::*count) {
        const uint32_t n = b->ReadFlowExtras().*count;
        const uint32_t value = add ? n + 1 : n ? n - 1 : 0;
        if (b->hasFlowExtras || value) b->OwnFlowExtras().*count = value;
    };
    if (own) {
        step(this, &FlowExtras::labelRefsOwn);
        return;
    }
    for (Block* b = this; b && b->BlockType() != BlockModule; b = b->parent)
        step(b, &FlowExtras::labelRefsNested);
}

bool Block::HasLabelRefs(bool own) const {
    const FlowExtras& counts = ReadFlowExtras();
    return own ? counts.labelRefsOwn != 0 : counts.labelRefsOwn != 0 || counts.labelRefsNested != 0;
}

bool Block::HasStatements() const {
    for (Statement* s = first; s; s = s->Next())
        if (s->CountsAsCode()) return true;
    return false;
}

bool Block::Encloses(const Statement* statement) const {
    if (!statement) return false;
    for (Block* b = statement->GetBlock(); b && b->BlockType() != BlockModule; b = b->parent)
        if (b == this) return true;
    return false;
}

Block* Block::CommonScope(Block* other) {
    for (Block* a = this; a && a->BlockType() != BlockModule; a = a->parent)
        for (Block* b = other; b && b->BlockType() != BlockModule; b = b->parent)
            if (a == b) return a;
    return nullptr;
}

namespace {

// Writes the number with at least two digits ("%02u") at out; answers the end.
char* PutTwoDigitsAtLeast(char* out, uint32_t value) {
    if (value < 10) *out++ = '0';
    return std::to_chars(out, out + 10, value).ptr;
}

}  // namespace

// The digits are written by hand: formatting them took most of the cost of a temporary.
char* Block::MakeUniqueName(const char* base, bool withBlockNumber, bool withCounter) {
    char digits[32] = "";
    char* end = digits;
    if (withBlockNumber) end = PutTwoDigitsAtLeast(end, blockNumber);
    if (withCounter) end = PutTwoDigitsAtLeast(end, nameCounter++);
    *end = '\0';
    return StrCat3(base, digits, "");
}

void Block::SetName(const char* text) { name = text ? StoreName(text) : nullptr; }

void Block::SetKindName(const char* text) {
    if (kindName) kindName = text ? StoreName(text) : nullptr;
}

void Block::EmitCDefinitions(CodeGen* gen, Code* out, uint32_t flags) {
    if (symbols && WritesC(gen)) symbols->EmitCDefinitions(gen, out, nullptr, flags, 0);
}

// PBasic's RETURN jumps back into the block that made the GOSUB, from outside it: there
// the locals are static (the program is one function, never entered twice), so that the
// jump neither enters their scope nor finds their values gone.
uint32_t Block::LocalDefinitionFlags() const {
    const uint32_t lasting = LanguageMode() == LangPBasic ? uint32_t{DefLasting} : 0u;
    return DefDefinition | DefWithTypes | lasting;
}

void Block::EmitUndefs(CodeGen* gen, Code* out) {
    if (symbols && WritesC(gen)) symbols->EmitUndefs(gen, out, nullptr);
}

// Without a chosen target the AVR forms are written.
bool Block::TargetIsAvr() const {
    Compiler* compiler = GetCompiler();
    return !compiler || !compiler->GetDevice() || compiler->TargetIsAVR();
}
bool Block::TargetUsesProgMem() const { return true; }

// An undefined name is entered once, so that it is reported once.
Symbol* Block::DeclarePlaceholder(const char* text) {
    Block* scope = parent ? parent : this;
    auto* placeholder = new Symbol(text, DtypeUndefined, scope, 0);
    if (scope->GetSymTab(true, SymTabLocal)->Add(placeholder)) return placeholder;
    delete placeholder;
    return nullptr;
}

uint32_t Block::MarkInitStart(Code* out) {
    if (!out) return 0;
    if (!initRecorded) {
        initStart = out->Size();
        initRecorded = true;
    }
    return initStart;
}

uint32_t Block::MarkInitEnd(Code* out) {
    if (!out) return 0;
    initSize = out->Size() - initStart;
    initJumpEffect = static_cast<int8_t>(out->HeldJumpStackEffect());
    return initSize;
}

void Block::MarkCleanupEnd(Code* out) {
    if (out) cleanupSize = out->Size() - cleanupStart;
}
