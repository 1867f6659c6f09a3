/*
 * Supplies the defaults that concrete statements override: finding their context, tracking
 * reachability, marking where their code lies and working out its stack use. Context flows outward
 * through the block: the module comes from the block, the compiler from the module and the code
 * generator from the compiler, with a fixed fallback when a link is null. GenerateCode or
 * MarkCodeStart sets the code's start, MarkCodeEnd then derives the length, and ComputeStackUse
 * reads both. Temporaries, own labels and kept stack figures live in a side record that OwnExtras
 * makes on demand.
 */
#include "compiler/tree/statement.h"

#include <cstdarg>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmstack.h"
#include "compiler/routines/procedure.h"

namespace {}

Statement::Statement(Block* block) : block(block) {}

Statement::~Statement() {
    if (!hasExtras) return;
    Extras& own = OwnExtras();
    delete own.temporaries;
    // The labels are deleted one by one before their list. The record goes last because own refers
    // into it.
    if (StmtList* labels = own.ownLabels) {
        for (int32_t i = 0; i < labels->Count(); i++) delete labels->At(i);
        delete labels;
    }
    SideRecords<Extras>::Drop(this);
}

Statement::Extras& Statement::OwnExtras() {
    // The flag and the record go together: ReadExtras passes the flag to the side table, and the
    // destructor relies on it to decide whether there is anything to free.
    hasExtras = true;
    return SideRecords<Extras>::Own(this);
}

int32_t Statement::Kind() const { return StmtKindOther; }

Compiler* Statement::GetCompiler() const {
    Module* module = GetModule();
    return module ? module->GetCompiler() : nullptr;
}

int32_t Statement::CodeGenKind() const {
    Compiler* compiler = GetCompiler();
    return compiler ? compiler->CodeGenKind() : 5;
}

CodeGen* Statement::GetCodeGen() const {
    Compiler* compiler = GetCompiler();
    return compiler ? compiler->GetCodeGen() : nullptr;
}

Module* Statement::GetModule() const { return block ? block->KnownModule() : nullptr; }

Module* Statement::GetSystemModule() const {
    Module* module = GetModule();
    return module ? module->GetSystemModule() : nullptr;
}

Procedure* Statement::GetProcedure() const { return block ? block->GetProcedure() : nullptr; }

int32_t Statement::Depth() const { return block ? block->Depth() + 1 : 1; }

int32_t Statement::LanguageMode() const {
    Module* module = GetModule();
    return module ? module->LanguageMode() : 3;
}

uint32_t Statement::OptimizeFlags() const {
    Module* module = GetModule();
    return module ? module->OptionWord() : 0;
}

void Statement::SetWarningFlags(uint32_t word) { warningWord = word; }
uint32_t Statement::WarningFlags() const { return warningWord; }
uint32_t Statement::Line() const { return line; }
bool Statement::Continues() const { return true; }
bool Statement::IsBlock() const { return false; }
Statement* Statement::EnclosingFor() const { return block ? block->EnclosingFor() : nullptr; }

Symbol* Statement::FindHelperProc(const char* name, ExprList* args) {
    return block ? block->FindSymbol(name, args, 4, 2) : nullptr;
}

// A statement whose context is incomplete is a fault of the compiler, not of the program.
int32_t Statement::Check() {
    const char* missing = nullptr;
    if (!GetModule())
        missing = "missing module for statement";
    else if (!GetCompiler())
        missing = "missing compiler information for statement";
    else if (!GetCodeGen())
        missing = "missing code generator information for statement";
    else if (!GetProcedure())
        missing = "missing procedure for statement";
    else if (!block)
        missing = "missing block for statement";
    if (missing) ThrowInternal(missing);
    return 0;
}

void Statement::MarkUsage() {}
int32_t Statement::CheckAfterParse() { return 0; }
void Statement::AllocateStorage(StorageAllocator*, CodeGen*) {}
uint32_t Statement::LocalStorageSize() const { return 0; }
void Statement::ClearExitLink() {}
bool Statement::CountsAsCode() const { return true; }
void Statement::WarnFollowing() {}

// One warning covers a run of unreachable statements, continuing past the end of
// blocks whose statements are all unreachable.
void Statement::WarnUnreachable(Statement* firstStatement) {
    Statement* s = firstStatement ? firstStatement : next;
    // This statement's warning word decides here, while the statement the message is filed on is
    // asked after the loop. A start already marked was covered by an earlier run.
    if (!s || s->unreachableWarned || !(warningWord & WarnUselessCode)) return;
    Statement* found = nullptr;
    uint32_t lastLine = 0;
    int32_t covered = 0;
    Block* scope = s->block;
    for (;;) {
        for (; s && !s->IsReachable(); s = s->next) {
            // Statements that do not count as code or are unused are passed over without ending
            // the run.
            if (!s->CountsAsCode() || !s->IsUsed()) continue;
            s->unreachableWarned = true;
            if (!found) found = s;
            lastLine = s->Line();
            covered++;
        }
        if (s || !found || !scope || scope->BlockType() == BlockModule) break;
        s = scope->Next();
        scope = scope->GetBlock();
    }
    if (!found || !found->UnreachableWarningOn(lastLine)) return;
    const uint32_t number = WarningNumber(WarnUselessCode);
    if (covered > 1)
        found->Error(MsgWarning, "%u|statements through line %ld will never be executed", number,
                     static_cast<long>(lastLine));
    else
        found->Error(MsgWarning, "%u|statement will never be executed", number);
}

bool Statement::HasExecutableFollower() const {
    // The search stays in this block's chain and does not climb to the enclosing one. IsExecutable
    // is asked as well because a derived statement may answer it otherwise than from the two
    // flags.
    for (Statement* s = next; s; s = s->next)
        if (s->IsReachable() && s->IsUsed() && s->IsExecutable()) return true;
    return false;
}

bool Statement::SetFlow(int32_t state) {
    SetReachState(static_cast<int16_t>(state));
    // State 2 leaves a mark that state 3 reads, so the pass with state 2 has to come first. With
    // OptUnreachableCode set, state 3 makes an unmarked statement unreachable and answers its
    // reachability; without the option it makes the statement reachable. Other states are just
    // recorded and answer true.
    if (state == 2) {
        reachedMark = true;
        return true;
    }
    if (state != 3) return true;
    if (OptimizeFlags() & OptUnreachableCode) {
        if (!reachedMark) SetReachable(false);
        return reachable;
    }
    SetReachable(true);
    return true;
}

void Statement::SetFallsThrough(bool flag) { fallsThrough = flag; }
bool Statement::FallsThrough() const { return fallsThrough; }

VarVersion* Statement::CurrentVersion(Symbol* variable) {
    return variable && block ? block->CurrentVersion(variable) : nullptr;
}

VarVersion* Statement::NewVersion(Symbol* variable, bool pinned) {
    return variable && block ? block->NewVersion(variable, pinned) : nullptr;
}

// Both notes go to the containing procedure; a statement outside a procedure has
// nothing to note.
void Statement::NoteExpression(Expression* expression) {
    if (Procedure* procedure = GetProcedure()) procedure->NewVersionsAtCall(this, expression);
}

void Statement::NoteStrTemps(uint32_t count) {
    Procedure* procedure = GetProcedure();
    if (procedure && count) procedure->NoteStrTemps(static_cast<int32_t>(count));
}

Symbol* Statement::LookupLocal(const char*, int32_t) { return nullptr; }
void Statement::OnReachable() {}
void Statement::OnUnreachable() {}
void Statement::SetReachState(int16_t state) { reachState = static_cast<int8_t>(state); }
bool Statement::IsReachable() const { return reachable; }

void Statement::SetReachable(bool flag) {
    // The hooks run only on a change, and before the flag is stored, so an override still sees the
    // old value.
    if (flag != reachable) {
        if (flag)
            OnReachable();
        else
            OnUnreachable();
    }
    reachable = flag;
}

bool Statement::IsUsed() const { return used; }

void Statement::SetUsed(bool flag) {
    // Unlike SetReachable, this runs the hook at each call with false, even when the statement was
    // unused already, so overrides of OnUnreachable must bear repetition. SetUsedFlag in the
    // header changes the flag without the hook.
    if (!flag) OnUnreachable();
    used = flag;
}

void Statement::SetReachedMark(bool flag) { reachedMark = flag; }

bool Statement::UnreachableWarningOn(uint32_t) const {
    return (warningWord & WarnUselessCode) != 0;
}

void Statement::GenerateCode(CodeGen*, Code* out) {
    if (!out) return;
    // The held-back jump is settled before codeStart is read, so that what it writes lies ahead of
    // this statement's range. In the other order its bytes would count in the statement's length
    // and stack use.
    out->FlushPendingJump(this);
    codeStart = out->Size();
    out->openStatement = this;
    codeGenerated = true;
}

// The call is qualified to bypass an override of GenerateCode: only the base marking happens, and
// the derived statement writes no code.
void Statement::GenerateLeftOut(CodeGen* gen, Code* out) { Statement::GenerateCode(gen, out); }

void Statement::EmitInitializations(CodeGen*, Code*) {}
void Statement::EmitSymbolClears(CodeGen*, Code*) {}
void Statement::EmitSymbolCleanup(CodeGen*, Code*) {}
void Statement::EmitUnwind(CodeGen*, Code*) {}
void Statement::EmitLeaveCode(CodeGen*, Code*) {}

void Statement::PlaceUnreachable(Code* out) {
    if (!out) return;
    codeStart = out->length;
    codeGenerated = true;
}

void Statement::MarkCodeStart(Code* out) {
    if (out) codeStart = out->Size();
}

// A jump still held back belongs after the statement: it is not flushed here.
void Statement::MarkCodeEnd(Code* out) {
    if (!out) return;
    // The start must have been marked before, since the length is the distance from it: a start of
    // 40 and a buffer length of 52 give 12. The effect of a jump still held is noted apart,
    // because its bytes are not in that length.
    codeLength = out->length - codeStart;
    heldJumpEffect = static_cast<int8_t>(out->HeldJumpStackEffect());
}

bool Statement::IsExecutable() const { return reachable && used; }

// The stack figures of the calls in a buffer, as the compiler knows the procedures they
// reach: the context of the stack walk.
class CodeCallContext : public VmCodeContext {
public:
    CodeCallContext(const Code* code, Compiler* compiler) : code(code), compiler(compiler) {}
    std::optional<ProcName> ProcedureAt(uint32_t) const override { return std::nullopt; }
    int32_t CallStackUse(uint32_t address, size_t offset, uint32_t& use) const override {
        int32_t stackUse = 0;
        // The code reports a signed stack use but the walk takes an unsigned one, so a negative
        // figure becomes 0 instead of wrapping to a huge depth. The net change keeps its sign.
        const int32_t net =
            code->CallStackUse(compiler, address, static_cast<uint32_t>(offset), stackUse);
        use = static_cast<uint32_t>(stackUse > 0 ? stackUse : 0);
        return net;
    }
    int32_t IndirectCallStackUse(size_t offset, uint32_t& use, bool& undetermined) const override {
        int32_t stackUse = 0;
        const int32_t net = code->IndirectCallStackUse(compiler, static_cast<uint32_t>(offset),
                                                       stackUse, undetermined);
        use = static_cast<uint32_t>(stackUse > 0 ? stackUse : 0);
        return net;
    }
    FILE* MessageStream() const override { return stderr; }

private:
    const Code* code;
    Compiler* compiler;
};

StackFigures Statement::ComputeStackUse(Code* code, const char** message, int32_t startDepth) {
    if (message) *message = nullptr;
    StackFigures figures{0, startDepth};
    if (!code || codeLength == 0) return figures;
    int32_t relativePeak = 0;
    // The range gives depths relative to its start, so its peak is added to startDepth: a start of
    // 6 and a relative peak of 4 give 10. The held jump lies outside the range, hence its effect
    // is added to the delta separately.
    figures.delta =
        RangeStackUse(code, codeStart, codeLength, relativePeak, message) + heldJumpEffect;
    figures.peak += relativePeak;
    KeepStackFigures(figures);
    return figures;
}

// The listing shows the figures of statements with code only.
void Statement::KeepStackFigures(StackFigures figures) {
    if (codeLength == 0) return;
    Compiler* compiler = GetCompiler();
    if (compiler && (compiler->DiagnosticWord() & DiagStackDepths)) OwnExtras().stack = figures;
}

// Calls count with the stack use of the procedures they reach.
int32_t Statement::RangeStackUse(Code* code, uint32_t start, uint32_t length, int32_t& peak,
                                 const char** message) const {
    peak = 0;
    if (!code || length == 0) return 0;
    bool uncertain = false;
    const CodeCallContext context(code, GetCompiler());
    const int32_t delta =
        VmStackUse(code->data, code->length, &context, start, length, peak, uncertain);
    if (uncertain && message) *message = "the stack use of an indirect call is not known";
    return delta;
}

// Temporaries are placed by the data model, which moves them by the base.
uint32_t Statement::LayoutTemps(uint32_t) {
    const Extras& own = ReadExtras();
    return reachable && own.temporaries ? own.temporaryArea : 0;
}

void Statement::Dump(FILE*, int32_t) {}
void Statement::ListLocals(FILE*, const char*) {}
void Statement::EmitJumpToEnd(CodeGen*, Code*, Statement*) {}

// Answers 1 when the message was filed, so that checks can count it.
int32_t Statement::Error(int32_t severity, const char* format, ...) {
    Module* module = GetModule();
    if (!module) return 0;
    va_list args;
    va_start(args, format);
    module->VMessage(line, severity, format, args);
    va_end(args);
    return 1;
}

void Statement::RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build) {
    if (Module* module = GetModule()) module->RequireVersionNumbers(major, minor, build);
}

// The runtime object the statement's C code needs is linked for its procedure.
void Statement::AddLinkSym(const char* name) {
    if (Procedure* procedure = GetProcedure()) procedure->AddLinkSyms(name);
}

// A compiler-made frame variable of the statement, at an offset inside the statement's
// temporary area.
// Registered statements are the jump targets of their procedure.
// A statement is registered once: the mark stands for the search of the procedure's list,
// which grew with the square of a procedure's length.
void Statement::AddToProcedure(bool skipEnd) {
    if (registered) return;
    Procedure* procedure = GetProcedure();
    // The mark is set only after a real registration, so a statement without a procedure, or an
    // end statement passed over by skipEnd, can still be registered by a later call.
    if (!procedure || (skipEnd && Kind() == StmtKindEnd)) return;
    procedure->RegisterStatement(this);
    registered = true;
}

Symbol* Statement::NewTemp(int32_t dataType, uint32_t offset) {
    if (!block) ThrowInternal("no block for statement");
    Module* module = block->GetModule();
    if (!module) ThrowInternal("missing module for statement");
    Extras& own = OwnExtras();
    if (!own.temporaries) own.temporaries = new SymTab(block, SymTabLocal);
    char name[64];
    std::snprintf(name, sizeof name, "~auto_%s_tmp%02u", DataTypeShortName(dataType),
                  own.temporaryCounter++);
    auto* temp = static_cast<Variable*>(module->NewVariable(name, dataType, nullptr, 0));
    temp->SetStorageClass(StorageFrame);
    temp->MarkUsed();
    temp->SetAddress(offset, true);
    // The area is the highest end reached, not a sum, so temporaries may share an offset. From an
    // area of 4, offset 4 with size 2 raises it to 6, and a later offset 0 with size 2 leaves it
    // there.
    if (offset + DataTypeStorageSize(dataType) > own.temporaryArea)
        own.temporaryArea = offset + DataTypeStorageSize(dataType);
    try {
        // The variable reaches the caller only when the table accepts it. On a refusal or a
        // SymException it is deleted here, but the area and the counter keep their raised values.
        if (own.temporaries->AddOrThrow(temp)) return temp;
    } catch (SymException) {
        delete temp;
        throw;
    }
    delete temp;
    return nullptr;
}
