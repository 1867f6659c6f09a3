// Procedure code: the frame layout, the body with its warnings, the TQVM byte sequence
// of a body (local space, statements, exit jumps, return), the pool of string
// temporaries and the stack-use figures of procedures and tasks.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/output/vmstack.h"
#include "compiler/routines/nesting.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

namespace {

// A String local of the frame that holds one string argument of a call; the calls
// store and release it themselves.
Variable* NewStrTemp(Module* module, uint32_t index, int32_t offset) {
    char name[24];  // room for any index: names never clash
    std::snprintf(name, sizeof name, "~strTemp%02u", index);
    auto* temp = static_cast<Variable*>(module->NewStringVar(name, DtypeStr));
    temp->SetStorageClass(StorageFrame);
    temp->SetStringTemp(true);
    temp->SetAddress(static_cast<uint32_t>(offset), false);
    temp->MarkUsed();
    return temp;
}

// The largest frame of locals and temporaries a procedure's stack adjustment reaches.
constexpr uint32_t MaxFrameSpace = 0x7FFF;

// A local array, structure or object of the block or of a block inside it: one that
// starts cleared.
bool HoldsClearedLocal(const Block* block) {
    for (Symbol* s = block->Symbols() ? block->Symbols()->Head() : nullptr; s;
         s = s->NextInTable()) {
        if (s->Kind() != SymVariable) continue;
        auto* local = static_cast<Variable*>(s);
        const int32_t type = local->DataType();
        if (local->StorageClass() == StorageFrame && !(local->Flags() & VarByRef) &&
            (local->DimensionCount() || type == DtypeStruct || type == DtypeClass))
            return true;
    }
    for (Statement* child = block->FirstStatement(); child; child = child->Next())
        if (child->IsBlock() && HoldsClearedLocal(static_cast<const Block*>(child))) return true;
    return false;
}

}  // namespace

bool Procedure::DroppedAsUnreferenced() const {
    Module* module = GetModule();
    return module && (module->OptionWord() & OptUnreferencedCode) && !IsReferenced() && !IsKept();
}

// ---- Frame layout ----

void Procedure::LayoutLocals(StorageAllocator* allocator, CodeGen* gen) {
    for (Procedure* p = this; p; p = p->NextOverload()) {
        if (!p->body) continue;
        p->body->AllocateStorage(allocator, gen);
        uint32_t space = p->body->LocalStorageSize();
        // The frame is made and dropped by a signed 16-bit stack adjustment.
        if (space > MaxFrameSpace) {
            p->Error(MsgError,
                     "\"%s\", the local variables need %u bytes, more than the %u bytes a "
                     "frame can hold",
                     p->Name(), space, MaxFrameSpace);
            space = 0;
        }
        p->localSpace = static_cast<int32_t>(space);
        p->strTempBase = p->localSpace;
        for (int32_t i = 0; i < p->strTempsNeeded; i++) {
            Variable* temp = NewStrTemp(p->GetModule(), static_cast<uint32_t>(i), p->localSpace);
            if (!p->body->AddSymbol(temp, true)) delete temp;
            p->localSpace += static_cast<int32_t>(StrDescSize);
        }
        const uint32_t temps = p->body->LayoutTemps(static_cast<uint32_t>(p->localSpace));
        p->localSpace += static_cast<int32_t>(temps);
        p->localsLaidOut = true;
    }
}

// An Inline procedure's frame lies above the caller's locals and what the calling
// statement has pushed so far (since its start, or since the start of the buffer that
// collects part of its code), with its parameters and result below it as a call would
// have pushed them; a caller that is Inline itself has its own frame inside its caller's.
void Procedure::PlaceInlineFrame(Procedure* caller, Statement* statement, Code* out) {
    if (!(flags & ProcInline) || !caller) {
        SetInlineFrameOffset(0);
        return;
    }
    int32_t pending = 0;
    if (statement && out && !out->IsC()) {
        const uint32_t start = out->openStatement == statement ? statement->CodeStart() : 0;
        int32_t peak = 0;
        if (out->Size() > start)
            pending = statement->RangeStackUse(out, start, out->Size() - start, peak, nullptr);
    }
    SetInlineFrameOffset(caller->InlineFrameOffset() + caller->localSpace + pending + paramBytes +
                         ReturnValueSpace(nullptr));
}

int32_t Procedure::ReturnValueSpace(Code* out) {
    switch (dataType) {
    case DtypeSub: return 0;
    case DtypeStr:
        if (out) out->EmitPushLongE000();
        return 4;
    case DtypeBool:
    case DtypeByte:
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub:
    case DtypeBit:
    case DtypeNibble:
    case DtypeEnum:
    case DtypeStruct:
    case DtypeClass: {
        if (!returnValue) break;
        const auto size = static_cast<int32_t>(returnValue->StorageSize());
        if (out && size) out->EmitAddConst(size);
        return size;
    }
    default: break;
    }
    ThrowInternal("unexpected return value type");
}

// ---- String temporaries ----

uint32_t Procedure::AcquireStrTemp(Expression* expression) {
    if (strTempsInUse >= strTempsNeeded) {
        if (expression)
            ThrowInternal("unexpected temp var request", expression->Line(),
                          expression->GetModule());
        ThrowInternal("unexpected temp var request", line, GetModule());
    }
    return static_cast<uint32_t>(strTempBase + strTempsInUse++ * static_cast<int32_t>(StrDescSize));
}

void Procedure::ReleaseStrTemps(int32_t n, Code* out) {
    if (strTempsInUse < n) ThrowInternal("unexpected temp var release");
    strTempsInUse -= n;
    if (!out) return;
    for (int32_t i = strTempsInUse; i < strTempsInUse + n; i++)
        out->EmitOpWord(FREER_STR,
                        static_cast<uint32_t>(strTempBase + i * static_cast<int32_t>(StrDescSize)));
}

// ---- Generation ----

// The code goes to the given buffer, which is the procedure's own unless a caller
// collects it elsewhere.
uint32_t Procedure::EmitCode(CodeGen* gen, Code* out) {
    if (!gen || DroppedAsUnreferenced() || (flags & (ProcDeclared | ProcBased))) return 0;
    Code* target = out ? out : &code;
    if (generated) return target->Size();
    if (WritesC(gen)) {
        EmitBraced(gen, target);
        return target->Size();
    }
    target->codeType = static_cast<CodeType>(gen->mode);
    return EmitBody(gen, target);
}

uint32_t Procedure::EmitBody(CodeGen* gen, Code* out, bool expandInline, uint32_t address) {
    if (expandInline && !out) return 0;
    Code* target = out ? out : &code;
    if (!expandInline && generated) return target->Size();
    WarnAtBodyEnd();
    if (WritesC(gen)) {
        EmitCBody(gen, target);
    } else {
        EmitVmBody(gen, target, expandInline, address);
        // An expansion's code is final only in its caller's body.
        if (!expandInline) target->ReleaseDroppedSymbols();
    }
    generated = true;
    return target->Size();
}

// The end of a body that can't be reached, and a result that is never set.
void Procedure::WarnAtBodyEnd() {
    if (bodyWarned) return;
    bodyWarned = true;
    const uint32_t warnings = WarningBits();
    if (!IsTask() && !(flags & ProcEntryPoint) && (warnings & WarnNeverReturns) && flowDone &&
        endStatement && !endStatement->IsReachable())
        endStatement->Error(MsgWarning, "%u|%s will never return", WarningNumber(WarnNeverReturns),
                            KindName());
    // After the flow passes the result's version at the end of the body tells whether
    // every path set it; otherwise (or untracked) a result counts as set once assigned. A
    // structure result starts cleared, and its members are set one by one.
    if (!returnValue || !ReturnWarningApplies() || !(warnings & WarnUndefinedVar)) return;
    if (dataType == DtypeStruct || dataType == DtypeClass || !ResultUnsetAtEnd()) return;
    const char* format = nullptr;
    if (BodyIsExecutable())
        format = "%u|\"%s\", not all paths set the return value";
    else if (!(flags & ProcAbstract))
        format = "%u|\"%s\", the return value is not set";
    if (!format) return;
    if (endStatement)
        endStatement->Error(MsgWarning, format, WarningNumber(WarnUndefinedVar), Name());
    else
        Error(MsgWarning, format, WarningNumber(WarnUndefinedVar), Name());
}

bool Procedure::ResultUnsetAtEnd() const {
    VarVersion* version = flowDone ? returnValue->CurrentVersion() : nullptr;
    return version ? version->State() == VersionUndefined : !returnValue->AssignedOnce();
}

bool Procedure::ResultMayBeUnset() const {
    if (!returnValue || dataType == DtypeStruct || dataType == DtypeClass) return false;
    if (ResultUnsetAtEnd()) return true;
    const std::vector<VarVersion*>& exits = rareParts.Read().exitResults;
    return std::any_of(exits.begin(), exits.end(),
                       [](const VarVersion* v) { return v->State() == VersionUndefined; });
}

void Procedure::NoteResultAtExit(VarVersion* version) {
    if (version) rareParts.Own().exitResults.push_back(version);
}

// Local space, statements, then either the inline clean-up or the return.
void Procedure::EmitVmBody(CodeGen* gen, Code* out, bool expandInline, uint32_t address) {
    // An expansion resolves its own jumps at its end; the caller's may still wait for
    // statements after the call.
    CodeFixup* callerFixups = expandInline ? out->statementFixups : nullptr;
    Statement* callingStatement = out->openStatement;
    const uint32_t callerExpansion = out->expansionStart;
    if (expandInline) {
        out->statementFixups = nullptr;
        out->expansionStart = out->Size();
    }
    if (body) body->MarkInitStart(out);
    // Local arrays, structures and objects start cleared: the stack adjustment clears
    // what it adds, where the short form of 1, 2 or 4 bytes (a duplicate of the stack's
    // top) would not.
    if (localSpace > 0 && localSpace <= 4 && body && HoldsClearedLocal(body))
        out->EmitOpByte(ADDSP_B, static_cast<uint32_t>(localSpace));
    else if (localSpace > 0)
        out->EmitAddConst(localSpace);
    if (body) {
        body->MarkInitEnd(out);
    }
    if (!expandInline) EmitPrologue(gen, out);
    if (body) body->GenerateCode(gen, out);
    if (!expandInline) EmitEpilogue(gen, out);
    if (flags & ProcInline) {
        if (paramBytes + localSpace != 0) out->EmitAddConst(-(paramBytes + localSpace));
    } else {
        codeSize = out->Size() - codeStart;
        const ValList& exitJumps = ExitJumps();
        for (int32_t i = 0; i < exitJumps.Count(); i++) {
            const auto at = static_cast<uint32_t>(exitJumps.GetAt(i));
            code.PutWord(at + 1, codeSize - at - 3);
        }
        if (paramBytes == 0)
            out->EmitByte(RET);
        else if (paramBytes <= 255)
            out->EmitOpByte(RET_B, static_cast<uint32_t>(paramBytes));
        else
            out->EmitOpWord(RET_W, static_cast<uint32_t>(paramBytes));
    }
    if (body) body->MarkCleanupEnd(out);
    out->ResolveStatementFixups();
    if (expandInline) {
        out->statementFixups = callerFixups;
        out->openStatement = callingStatement;
        out->expansionStart = callerExpansion;
    }
    ApplyLabelFixups();
    Module* module = GetModule();
    if (module && (module->OptionWord() & OptJumpReduction) && !expandInline) out->ThreadJumps();
    // The procedure's own code is complete: what only the threading read goes, and the
    // room kept for growth with it.
    if (!expandInline && out == &code) {
        out->DropBranchRecords();
        out->ShrinkToFit();
        SettleStackUse();
    }
    if (address && !expandInline) PlaceAt(address);
}

void Procedure::EmitPrologue(CodeGen*, Code*) {}
void Procedure::EmitEpilogue(CodeGen*, Code*) {}

void Procedure::AddExitJump(uint32_t offset) {
    rareLists.Own().exitJumps.Add(static_cast<int32_t>(offset));
}

// ---- Stack use ----

namespace {

// A walk asks for the figure of each callee it meets, so a chain of calls walks its
// bodies one inside the other. The machine stack holds so many of them at once; a walk
// asked for deeper first works out the figures of the chain ahead from its far end.
int nestedStackWalks = 0;

}  // namespace

// A procedure met again while its own figure is computed adds what is known so far.
int32_t Procedure::StackUse(bool withFrame) {
    if (!body) return 0;
    if (!stackBusy && !stackKnown) {
        Compiler* compiler = GetCompiler();
        if (compiler && compiler->StackProbing()) {
            compiler->SpoilStackProbe();  // not final yet: the probing walk is void
        } else {
            if (nestedStackWalks >= MaxNestedWalks) SettleCalleesFirst();
            NestedWalk nested(nestedStackWalks);
            WalkStackUse(nullptr);
        }
    }
    int32_t use = bodyStackUse;
    if (!withFrame) return use;
    use += paramBytes;
    if (!(flags & ProcInline) && !noCallOverhead) use += 4;
    return use;
}

void Procedure::WalkStackUse(Compiler* probing) {
    stackBusy = true;
    const char* message = nullptr;
    // The walk asks for every call of the code: each is found by its offset.
    code.IndexCalls();
    const int32_t peak = body->ComputeStackUse(&code, &message, 0).peak;
    code.DropCallIndex();
    stackBusy = false;
    if (probing && !probing->EndStackProbe()) return;
    bodyStackUse = peak;
    if (message) stackUncertain = true;
    stackKnown = true;
    UpdateStackSizeConst(TaskStackSize(true));
}

// Depth first along the calls, on a stack of its own, each callee's figure after those of
// its own callees: the walks then find every figure they ask for. A callee on the way
// there is busy, as it would be in the walks inside each other.
void Procedure::SettleCalleesFirst() {
    std::vector<std::pair<Procedure*, size_t>> path{{this, 0}};
    stackBusy = true;
    while (!path.empty()) {
        auto& [caller, next] = path.back();
        const std::vector<Procedure*>& callees = caller->Callees();
        if (next < callees.size()) {
            Procedure* callee = callees[next++];
            if (callee->body && !callee->stackKnown && !callee->stackBusy) {
                callee->stackBusy = true;
                path.emplace_back(callee, 0);
            }
            continue;
        }
        Procedure* settled = caller;
        path.pop_back();
        settled->stackBusy = false;
        if (settled != this) settled->StackUse(false);
    }
}

// The figure is the one a later walk would find: the code no longer changes its stack
// effects, and every callee it reads is final. A spoiled walk leaves nothing behind that
// the later walk does not make again.
void Procedure::SettleStackUse() {
    Compiler* compiler = GetCompiler();
    if (!body || stackKnown || stackBusy || (flags & ProcInline) || !compiler) return;
    compiler->BeginStackProbe();
    WalkStackUse(compiler);
}

// A call: the callee's body runs above the call frame, and its return takes the frame
// and the parameters off the stack.
int32_t Procedure::CallStackUse(int32_t* stackUse, uint32_t) {
    const int32_t use = StackUse(false);
    if (stackUse) *stackUse = use;
    return -(paramBytes + VmCallFrame);
}

int32_t Procedure::StackFrame(int32_t* frameBase) {
    if (frameBase) *frameBase = FrameBase();
    return StackUse(false);
}

// The stack a task needs: the native analysis' figure in C output, else the VM figure
// with the task's own frame and the task record.
int32_t Procedure::TaskStackNeed(bool, bool* uncertain) {
    const int32_t kind = CodeGenKind();
    const int32_t need = IsCCodeType(kind) ? NativeStackSize() + 12 : StackUse(true) + 14;
    if (uncertain) *uncertain = stackUncertain;
    return need;
}

int32_t Procedure::TaskStackSize(bool withModule) { return TaskStackNeed(withModule, nullptr); }

void Procedure::SetTaskStackSize(int32_t size, bool uncertain) {
    SetNativeStackSize(size);
    stackUncertain = uncertain;
    UpdateStackSizeConst(size);
}

void Procedure::UpdateStackSizeConst(int32_t value) {
    Symbol* found = body ? body->LookupLocal("$stackSize", 0) : nullptr;
    auto* constant = dynamic_cast<Constant*>(found);
    if (!constant) return;
    constant->SetValue(ExprTerm::NewUnsignedInteger(body, static_cast<uint32_t>(value)), true);
    constant->ReleaseNotes();
}
