// The compile phases after parsing: the whole-program checks, the entry points, the
// three resolution passes, reachability, the layout of static storage and the VM header.
// Code generation follows in compile_vm.cpp.
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

// Indexed by the kind number that FindEntryPoint receives: 0, 1 or 2. KindFlags in
// MarkStartProcedure uses the same order, so a new kind must be added at the same position in both
// arrays.
const char* const EntryKindNames[] = {"entry point", "user init", "user task"};

// The procedure a name finds from the compiler's scope; null for any other symbol.
Procedure* FindProcedure(Compiler* compiler, const char* name) {
    Symbol* found = compiler->FindSymbol(name, nullptr, 0, compiler->LanguageMode());
    return found && found->Kind() == SymProcedure ? dynamic_cast<Procedure*>(found) : nullptr;
}

// Runs a table pass over the global table, then over each module's table.
template <typename Pass>
int32_t OverTables(Compiler* compiler, Pass pass) {
    // The results of the pass are summed as an error count, so a pass that has nothing to count
    // must return 0. A missing table is skipped and adds nothing.
    int32_t errors = compiler->GlobalTable() ? pass(compiler->GlobalTable()) : 0;
    for (Module* m = compiler->FirstModule(); m; m = m->NextModule())
        if (m->Symbols()) errors += pass(m->Symbols());
    return errors;
}

// Static variables of procedures reach the compiler's lists through the layout.
class FilingAllocator : public StorageAllocator {
public:
    explicit FilingAllocator(Compiler* compiler) : compiler(compiler) {}
    // Only files the variable; no address is given here. AllocateList assigns addresses later,
    // once the lists are complete.
    void Allocate(Symbol* variable) override { compiler->AddDataItem(variable); }

private:
    Compiler* compiler;
};

}  // namespace

// ---- Filing ----

void Compiler::AddDataItem(Symbol* symbol) {
    if (!symbol) return;
    switch (symbol->Kind()) {
    case SymVariable: {
        auto* variable = AsVariable(symbol);
        if (!variable || variable->StorageClass() != StorageStatic) return;
        // A Bit or Nibble without storage of its own waits in bitNibVariables to be packed with
        // others into a shared host variable. Any other static variable goes straight to
        // ramVariables. Variables that are not static are dropped above.
        if (variable->IsSubByteType() && !variable->HasOwnStorage())
            bitNibVariables.Add(symbol);
        else
            ramVariables.Add(symbol);
        return;
    }
    case SymProgMem: progMemItems.Add(symbol); return;
    case SymPersistent: persistentVariables.Add(symbol); return;
    default: return;
    }
}

void Compiler::AddClass(Symbol* cls) {
    if (cls) classes.Add(cls, true);
}

void Compiler::AddTask(Statement* taskStart, Procedure* task) {
    // The two arguments are independent and either may be null. TaskCount counts only the
    // procedures, so a start statement filed without one does not change it.
    if (taskStart) taskStarts.Add(taskStart);
    if (task) taskProcedures.Add(task, true);
}

int32_t Compiler::TaskCount() const { return taskProcedures.Count(); }

// ---- Checks after parsing ----

int32_t Compiler::CheckOptions(const char* entryName, bool library) {
    // Errors are added up through the whole function instead of stopping at the first, so one run
    // reports as many problems as it can.
    int32_t errors = 0;
    for (int32_t i = 0; i < classes.Count(); i++)
        errors += static_cast<Symbol*>(classes.GetAt(i))->Resolve();
    errors += CheckAfterParse();
    for (int32_t i = 0; i < progMemItems.Count(); i++)
        errors += static_cast<Symbol*>(progMemItems.GetAt(i))->CheckAfterParse();
    errors += CheckHiding();
    // A library may be compiled without an entry point to reach its procedures from, so those in
    // the global table are marked kept before the checks run. AllocateList later tests the same
    // mark before it drops a procedure's static variables.
    if (library && symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable())
            if (s->Kind() == SymProcedure) s->SetKept(true);
    for (Module* m = firstModule; m; m = m->NextModule()) errors += m->Check();
    // Each of these passes covers the global table and all module tables before the next one
    // starts, so procedures are resolved everywhere before any are checked.
    errors += OverTables(this, [](SymTab* t) { return t->CheckSymbols(); });
    errors += OverTables(this, [](SymTab* t) { return t->ResolveProcedures(); });
    errors += OverTables(this, [](SymTab* t) { return t->CheckProcedures(); });
    errors += OverTables(this, [](SymTab* t) { return t->CheckConstructions(); });
    // A name that finds no procedure adds no error here, because Compile looks up the same names
    // through FindEntryPoint, which reports the missing ones.
    errors += MarkStartProcedure(0, entryName, nullptr);
    errors += MarkStartProcedure(1, UserInit(false), nullptr);
    errors += MarkStartProcedure(1, UserInit(true), nullptr);
    for (int32_t i = 0; i < userTasks.Count(); i++)
        errors += MarkStartProcedure(2, static_cast<const char*>(userTasks.GetAt(i)), nullptr);
    errors += OverTables(this, [](SymTab* t) { return t->CheckSpecials(); });
    errors += ResolveCallTargets(globalCallTargets, true);
    // The file name check applies only to makefile builds, so it is skipped when a batch file is
    // used or when running under Wine.
    if (!useBatchFile && !underWine) {
        errors += CheckSourceNames(cppSources, "C++ ");
        errors += CheckSourceNames(cSources, "C ");
        errors += CheckSourceNames(assemblySources, "assembly language ");
    }
    errors += CheckMemoryOptions();
    errors += CheckSymbolMappings();
    return errors;
}

int32_t Compiler::CheckSourceNames(const ExtFileList& list, const char* kind) {
    int32_t errors = 0;
    for (int32_t i = 0; i < list.Count(); i++) {
        const char* name = list.At(i)->Name();
        if (!name || !std::strchr(name, ' ')) continue;
        Error(MsgError,
              "invalid %ssource file name \"%s\", cannot contain a space character when "
              "building with a makefile",
              kind, name);
        errors++;
    }
    return errors;
}

int32_t Compiler::CheckMemoryOptions() {
    int32_t errors = 0;
    // At most one clash is reported. With a stack size, a heap limit and a heap size all given,
    // the first test wins and the message names the limit and the stack size.
    const char* clash = nullptr;
    if (mainTaskStackSize && heapLimit)
        clash = "the heap limit and Main() task stack size cannot both be specified";
    else if (mainTaskStackSize && heapSizeGiven)
        clash = "the heap size and Main() task stack size cannot both be specified";
    else if (heapLimit && heapSizeGiven)
        clash = "the heap size and heap limit cannot both be specified";
    if (clash) {
        Error(MsgError, "%s", clash);
        errors++;
    }
    // A heapLimit of -1 stands for 'HeapLimit On'. Being nonzero, it also counts as a limit in the
    // clash tests above, so a native build with a Main() stack size can get both errors.
    if (TargetIsNative() && heapLimit == -1) {
        Error(MsgError, "'HeapLimit On' cannot be used for the target device %s", device->name);
        errors++;
    }
    if (device) errors += device->CheckFlashWriteParams(this);
    return errors;
}

// Each mapping becomes a linker symbol definition naming the target's C name.
int32_t Compiler::CheckSymbolMappings() {
    int32_t errors = 0;
    for (int32_t i = 0; i < symbolMappings.Count(); i++) {
        auto* mapping = static_cast<Symbol*>(symbolMappings.GetAt(i));
        const char* target = mapping->LinkName();
        // For a mapping named foo, the option text is "--defsym,foo=" followed by the C name that
        // the code generator emits for the target symbol.
        if (Symbol* found = FindSymbol(target, nullptr, 0, LanguageMode())) {
            Code text(CodeTypeC);
            text.Printf("--defsym,%s=", mapping->Name());
            found->EmitCName(codeGen, &text, 0);
            linkOptions.Add(text.Terminate(text.Size()));
            continue;
        }
        Block* block = mapping->GetBlock();
        // The target was not found from the compiler's scope. If the mapping's own block can see
        // it, it exists but is not public; otherwise it is undefined. The two messages take their
        // names in opposite order, which is why there are two calls below.
        const char* format =
            block && block->FindSymbol(target, nullptr, 0, LanguageMode())
                ? "the target symbol \"%s\" to which \"%s\" is mapped must be public"
                : nullptr;
        if (format)
            ReportAtBlock(block, mapping->Line(), MsgError, format, target, mapping->Name());
        else
            ReportAtBlock(block, mapping->Line(), MsgError,
                          "\"%s\" is mapped to an undefined symbol \"%s\"", mapping->Name(),
                          target);
        errors++;
    }
    return errors;
}

// ---- Entry points ----

int32_t Compiler::FindEntryPoint(int32_t kind, const char* name, Procedure** found) {
    Procedure* procedure = name && *name ? FindProcedure(this, name) : nullptr;
    // Written on failure too, so the caller gets null instead of a stale pointer. A null or empty
    // name counts as not found.
    if (found) *found = procedure;
    if (procedure) return 0;
    Error(MsgError, "Cannot find the %s public Sub \"%s\"", EntryKindNames[kind], name ? name : "");
    return 1;
}

Procedure* Compiler::UserInitProcedure() {
    return UserInit(false) ? FindProcedure(this, UserInit(false)) : nullptr;
}

int32_t Compiler::MarkStartProcedure(int32_t kind, const char* name, Procedure** found) {
    Procedure* procedure = name && *name ? FindProcedure(this, name) : nullptr;
    if (found) *found = procedure;
    if (!procedure) return 0;
    // Parallel to EntryKindNames: kind 0 is the entry point, 1 a user init and 2 a user task.
    static const uint32_t KindFlags[] = {ProcEntryPoint, ProcUserInit, ProcUserTask};
    procedure->SetFlagBits(KindFlags[kind], KindFlags[kind]);
    // Only the entry point is filed as a task here. It has no start statement, hence the null.
    if (kind == 0) {
        procedure->SetTask(true);
        AddTask(nullptr, procedure);
    }
    // The entry procedure starts at level 0, and ResolvePasses then raises it through 1, 2 and 3.
    procedure->SetLevel(0);
    procedure->MarkUsed();
    return 0;
}

// ---- The compile run ----

int32_t Compiler::Compile(const char* projectName, const char* outputName, const char* entryName,
                          int32_t mode, bool library) {
    // A missing code generator or device is an internal failure and throws. Mistakes in the user's
    // program are counted and returned instead.
    if (!codeGen) ThrowInternal("missing code generator");
    if (!device) ThrowInternal("missing device pointer");
    Procedure* entry = nullptr;
    int32_t errors = 0;
    if (entryName)
        errors += FindEntryPoint(0, entryName, &entry);
    else if (!(library && TargetIsNative()))
        ThrowInternal("missing entry point");
    // Slot 0 holds the procedure for UserInit(false) and slot 1 the one for UserInit(true). A slot
    // stays null when no name is set, and both are used again after the reachability step.
    Procedure* inits[2] = {};
    for (int i = 0; i < 2; i++)
        if (UserInit(i == 1)) errors += FindEntryPoint(1, UserInit(i == 1), &inits[i]);
    for (int32_t i = 0; i < userTasks.Count(); i++)
        errors += FindEntryPoint(2, static_cast<const char*>(userTasks.GetAt(i)), nullptr);
    if (library) {
        // One public class is enough to reject the library, so the loop stops at the first and
        // adds a single error.
        for (int32_t i = 0; i < classes.Count(); i++) {
            if (static_cast<Symbol*>(classes.GetAt(i))->IsPrivate()) continue;
            Error(MsgError, "a library may not contain a public Class");
            errors++;
            break;
        }
    }
    // Nothing is resolved or laid out after an error. Past this line a null entry is possible only
    // for a library, which is why later steps test the pointer.
    if (errors || (!entry && !library)) return errors;
    if (entry && entry->GetModule()) entry->GetModule()->SetMainModule(true);
    entryProcedure = entry;

    // The order matters from here on: levels are settled first, then reachability, then storage,
    // which reads the reference marks, then the header, and last the code.
    ResolvePasses(entry, library);
    MarkReachable(entry, library);
    for (Procedure* init : inits)
        if (init) init->Finish();
    PhaseDone("resolve");
    AllocateStorage();
    BuildImageHeader();
    PhaseDone("layout");

    int32_t result = 0;
    if (IsCCodeType(codeGen->mode))
        result = CompileNative(entry, projectName, outputName, entryName, library);
    else
        CheckCodeSize(entry, mode == 1);
    PhaseDone("code");
    // A library that compiled with an entry leaves here, before the RAM check. For other programs
    // the unused-symbol warnings below are given even when native compilation failed.
    if (!result && entry) {
        if (library) return 0;
        if (TargetIsAVR()) CheckRam(entry);
    }
    if (!library)
        OverTables(this, [](SymTab* t) {
            t->WarnUnused();
            return 0;
        });
    return result;
}

void Compiler::ResolvePasses(Procedure* entry, bool library) {
    // One level is carried through the constants table, the entry, the compiler's own propagation
    // and all modules before the next level begins.
    for (int16_t i = 1; i <= 3; i++) {
        if (constantsTable) constantsTable->RaiseLevel(i);
        if (entry) entry->RaiseLevel(i);
        if (entry || library) PropagateLevels(i);
        for (Module* m = firstModule; m; m = m->NextModule()) m->PropagateLevels(i);
    }
}

void Compiler::MarkReachable(Procedure* entry, bool) {
    // The entry is finished first, then the symbols of all tables, and the class tables are
    // prepared only after that.
    if (entry) entry->Finish();
    OverTables(this, [](SymTab* t) {
        t->FinishAll();
        return 0;
    });
    Class::PrepareClassTables(classes);
}

// ---- Storage ----

uint32_t Compiler::PersistentStart() const {
    return device && device->processor ? device->processor->persistentStart : 0;
}

uint32_t Compiler::StaticDataSize() const {
    // Native code takes its RAM figure from the processor record, with zero or negative values
    // giving 0. VM code uses the end address left by AllocateStorage.
    if (codeGen && IsCCodeType(codeGen->mode)) {
        const int32_t used = device && device->processor ? device->processor->nativeRamUsed : 0;
        return used > 0 ? static_cast<uint32_t>(used) : 0;
    }
    // With RAM starting at 96 and data ending at 160 the size is 64. An end at or below the start
    // gives 0 instead of wrapping round as an unsigned difference.
    return staticDataEnd > RamStart() ? staticDataEnd - RamStart() : 0;
}

void Compiler::AllocateStorage() {
    if (!device || !codeGen) return;
    // Both cursors go back to the start of their regions, and the lists are filled by the passes
    // that follow before AllocateList walks them.
    persistentCursor = PersistentStart();
    ramCursor = RamStart();
    StoragePass(symbols, codeGen);
    for (Module* m = firstModule; m; m = m->NextModule()) m->FileSymbols();
    // Must come before packing, or a variable with bytes of its own would also be given a place in
    // the shared host.
    RefileOwnBytes();
    if (Variable* host = PackBitNibVariables(&bitNibVariables, systemModule, codeGen)) {
        host->SetStorageClass(StorageStatic);
        // For C code the host becomes a global symbol, and it is deleted here if the table refuses
        // it. For the VM it joins the system module's table and is filed, which must happen before
        // ramVariables is laid out below.
        if (IsCCodeType(codeGen->mode)) {
            if (!AddSymbol(host, false)) delete host;
        } else {
            systemModule->GetSymTab(true, SymTabModule)->Add(host);
            AddDataItem(host);
        }
    }
    // RAM addresses are assigned here for VM code only. Persistent variables are laid out for both
    // kinds of code.
    if (!IsCCodeType(codeGen->mode)) {
        AllocateList(ramVariables, ramCursor);
        staticDataEnd = ramCursor;
    }
    AllocateList(persistentVariables, persistentCursor);
    // The cursor began at PersistentStart, so this value includes that start: 10 bytes of
    // variables from 32 give 42. Only the low 16 bits are kept, so the space check below uses the
    // full cursor.
    persistentSize = persistentCursor & 0xFFFF;
    const uint32_t available = device->processor ? device->processor->eepromSize : 0;
    // With 1024 bytes of EEPROM and a start of 32, the user has 992 bytes and the error comes once
    // the cursor passes 1024. If the EEPROM ends at or before the start, the user size is 0.
    const uint32_t userSize = available > PersistentStart() ? available - PersistentStart() : 0;
    if (PersistentStart() + userSize < persistentCursor)
        Error(MsgError,
              "the aggregate size of Persistent variables exceeds the available space (%u bytes)",
              userSize);
}

// A Bit or Nibble filed for packing that its checks gave bytes of its own (one passed by
// reference) is laid out as any other variable.
void Compiler::RefileOwnBytes() {
    // Runs backwards because RemoveAt shifts the later items down, which would make a forward loop
    // skip one. AddDataItem then sends the variable to ramVariables, since it now has its own
    // storage.
    for (int32_t i = bitNibVariables.Count() - 1; i >= 0; i--) {
        auto* variable = static_cast<Variable*>(bitNibVariables.GetAt(i));
        if (!variable->HasOwnStorage()) continue;
        bitNibVariables.RemoveAt(i);
        AddDataItem(variable);
    }
}

void Compiler::AllocateList(const ObjPtrList& list, uint32_t& cursor) {
    for (int32_t i = 0; i < list.Count(); i++) {
        auto* variable = static_cast<Variable*>(list.GetAt(i));
        const bool persistent = variable->Kind() == SymPersistent;
        // Persistent variables are placed whether used or not. Others need the output flag, which
        // StoragePass clears for unreferenced ones.
        if (!persistent && !variable->OutputFlag()) continue;
        Procedure* owner = variable->GetBlock() ? variable->GetBlock()->GetProcedure() : nullptr;
        // A static variable of a procedure that is neither referenced nor kept gets no address,
        // but only if the unreferenced-variables option is on for that procedure.
        if (!persistent && owner && !owner->IsReferenced() && !owner->IsKept() &&
            (owner->BlockOptionBits() & OptUnreferencedVars))
            continue;
        variable->SetAddress(cursor, false);
        cursor = SizeSum(cursor, variable->StorageSize());
    }
}

void Compiler::StoragePass(SymTab* table, CodeGen* gen) {
    if (!table) return;
    FilingAllocator allocator(this);
    for (Symbol* s = table->Head(); s; s = s->NextInTable()) {
        switch (s->Kind()) {
        case SymVariable:
            // Clearing the flag here is what makes AllocateList pass over the variable later, so
            // this pass must run before the lists are laid out.
            if (!s->IsReferenced() && (s->BlockOptionBits() & OptUnreferencedVars))
                s->SetOutputFlag(false);
            break;
        case SymAlias:
            // A used alias takes its place from its host when its address is first asked
            // for, which is after the host's own allocation.
            if (!s->UseCount()) s->MarkUnused();
            break;
        case SymProcedure: static_cast<Procedure*>(s)->LayoutLocals(&allocator, gen); break;
        case SymClass: static_cast<Class*>(s)->FileMembers(&allocator, gen); break;
        // The procedures of a namespace lay out their frames as the module's do.
        case SymNamespace: StoragePass(static_cast<Namespace*>(s)->MemberSymTab(), gen); break;
        default: break;
        }
    }
}

// The VM header at the front of the Persistent image: fixed bytes, the AVR settings,
// then the pad up to the start of the user's Persistent data.
void Compiler::BuildImageHeader() {
    Processor* processor = device ? device->processor.get() : nullptr;
    if (!processor) return;
    imageHeader.Reset();
    // The whole header is zeroed first, and the writes below then overwrite single positions in
    // it.
    imageHeader.FillBytes(0, processor->vmHeaderSize);
    imageHeader.PutByte(1, 0xFF);
    // Byte 5 is 0 when the sign-on option has been switched off, and 0xFF otherwise.
    imageHeader.PutByte(5, (optionBitsOff & OptSignOn) ? 0 : 0xFF);
    if (processor->IsAVR()) {
        imageHeader.PutByte(6, codeGen && codeGen->mode == CodeTypeVm ? 0x10 : 0);
        imageHeader.PutWord(14, ExtRamEnabled() ? extRamConfig : 0);
        imageHeader.PutByte(19, atnCharGiven ? static_cast<uint8_t>(atnChar) : 0xFF);
        imageHeader.PutByte(20, device->consoleSpeedSet ? device->consoleSpeedCode : 0);
    }
    // A header of 24 bytes with Persistent data starting at 32 gets 8 pad bytes. The test skips
    // the padding when the header already reaches the start, and keeps the subtraction from going
    // below zero.
    if (processor->vmHeaderSize < PersistentStart())
        imageHeader.FillBytes(static_cast<uint8_t>(headerPad),
                              PersistentStart() - processor->vmHeaderSize);
}
