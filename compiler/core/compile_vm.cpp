// TQVM code generation of the compile run: the start-up code, every procedure's code,
// the placement of the code items (optionally in the order of a code order file), the
// code-size limit, and the task-stack and RAM checks that follow.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/files.h"
#include "common/util/strings.h"
#include "common/util/tqbimage.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/usertype.h"
#include "compiler/model/class.h"
#include "compiler/model/progvar.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/callstmt.h"

namespace {

// System routines the start-up code calls.
constexpr uint8_t ScallTaskStart = 74;
constexpr uint8_t ScallTaskExit = 111;
constexpr uint8_t ScallHeapLimit = 185;
constexpr uint8_t ScallHeapSize = 186;

// The warning number of the task stack warnings: the position of their bit.
const uint32_t WarnNumberTaskStack = WarningNumber(WarnTaskStackSize);

// A code order line: at most 199 characters are read at a time.
constexpr int CodeOrderLineMax = 200;

bool IsProcedureKind(const Symbol* s) {
    return s && (s->Kind() == SymProcedure || s->Kind() == SymMethod);
}

uint32_t CodeBytes(const Symbol* s) {
    Code* code = s->CodeBuffer();
    return code ? code->Size() : 0;
}

// One code order item: "name", "module.name" or "module.*"; letters, digits and '_'
// anywhere, '$' first in a component, '@' first in the module component.
bool ValidCodeItem(const char* text) {
    const char* dot = std::strchr(text, '.');
    // A leading dot or a second dot is refused, so the text has at most two components; ".sin" and
    // "a.b.c" both fail here.
    if (dot == text || (dot && std::strchr(dot + 1, '.'))) return false;
    for (const char* p = text; *p; ++p) {
        const bool componentStart = p == text || p[-1] == '.';
        const unsigned char c = static_cast<unsigned char>(*p);
        if (*p == '.') continue;
        if (std::isalnum(c) || c == '_') continue;
        if (c == '$' && componentStart) continue;
        if (c == '@' && p == text && dot) continue;
        // The star must be the whole second component: "math.*" passes, while "math.s*" and a lone
        // "*" fail. PlaceCodeOrderLines relies on a star item having a dot.
        if (c == '*' && dot && p == dot + 1 && p[1] == '\0') continue;
        return false;
    }
    return *text && (!dot || dot[1]);
}

}  // namespace

// ---- Generation ----

void Compiler::CheckCodeSize(Procedure* entry, bool systemLibrary) {
    // Everything is generated first, then placed, then has its references filled in, because a
    // reference can't be resolved before its target has an address. Without a code generator just
    // the entry procedure is recorded.
    entryProcedure = entry;
    if (!codeGen) return;
    // A system library gets no start-up code. For a program, "$init" goes first into
    // codeProcedures, and "$boot" is a mere jump to it that PlaceCodeItem uses when another item
    // would land at address 0.
    if (!systemLibrary) {
        WriteVmInitCode(initProcedure->CodeBuffer(), entry);
        codeProcedures.Add(initProcedure);
        delete bootProcedure;
        bootProcedure = new Procedure("$boot", DtypeSub, systemModule, 0);
        bootProcedure->SetNoCallOverhead(true);
        initProcedure->EmitRef(bootProcedure->CodeBuffer(), JMP, 2);
    }
    // The entry procedure is generated here even if nothing refers to it; GenerateProcedureCode
    // skips it later, so its code isn't emitted twice.
    if (entry && entry->EmitCode(codeGen, nullptr)) codeProcedures.Add(entry);
    GenerateTableCode(symbols, 0);
    for (Module* m = firstModule; m; m = m->NextModule()) GenerateTableCode(m->Symbols(), 0);
    Class::WriteVirtualTables(classes, codeGen, &codeProcedures);
    // The library's routines have no code of their own (their calls are written in
    // line): their table adds nothing, as its rows say.
    GenerateTableCode(GetBuiltInSymTab(false), 0);
    GenerateTableCode(SysFunc::Table(), 0);
    GenerateTableCode(helperTable, GenListed);
    // Program Memory data is placed with the code.
    for (int32_t i = 0; i < progMemItems.Count(); i++) {
        auto* item = static_cast<Variable*>(progMemItems.GetAt(i));
        if (item->IsBased() || !item->CodeBuffer()) continue;
        item->EmitValue(codeGen, item->CodeBuffer(), item->DataType());
        codeProcedures.Add(item);
    }

    ReadCodeOrderFile(0);
    // "HeapLimit On" needs the entry task's stack size when the references are applied.
    if (entry && heapLimit == -1) entry->StackUse(true);
    codeSize = 0;
    for (int32_t i = 0; i < placedItems.Count(); i++)
        codeSize += static_cast<Symbol*>(placedItems.GetAt(i))->CodeBuffer()->Size();
    // The build's own values, before the references to them are filled in.
    SetBuiltInBuildValues(
        codeSize, staticDataEnd > RamStart() ? staticDataEnd - RamStart() : 0,
        persistentSize > PersistentStart() ? persistentSize - PersistentStart() : 0);
    for (int32_t i = 0; i < placedItems.Count(); i++) {
        auto* item = static_cast<Symbol*>(placedItems.GetAt(i));
        Code* code = item->CodeBuffer();
        // A routine of the system library is placed by the compiler that uses it: its
        // references to its own code items move with it.
        if (systemLibrary)
            for (CodeRef* ref = code->symbolReferences; ref; ref = ref->next)
                if (IsProcedureKind(ref->symbol)) code->AddAddressFixup(ref->offset);
        code->ApplySymbolRefs();
        // The start-up code is listed with the entry procedure.
        if (item->Kind() == SymProcedure && item->AddressKnown() && !WasListed(item) &&
            !(item == initProcedure && entry))
            Trace(20, item, item->Line());
    }
    // A zero codeLimit falls back to the device's default, and a zero default falls back to
    // TqbMaxCodeSize. The kind text follows the choice so that the message names the limit that
    // applied.
    uint32_t limit = codeLimit ? codeLimit : device->DefaultCodeLimit();
    const char* kind = codeLimit ? "specified" : "default";
    // No limit, or one the image cannot take, leaves the image's own.
    if (limit == 0 || limit > TqbMaxCodeSize) {
        limit = TqbMaxCodeSize;
        kind = "TQVM image";
    }
    if (codeSize > limit)
        Error(MsgError, "code size is %u, exceeding the %s limit of %u bytes", codeSize, kind,
              limit);
}

void Compiler::GenerateTableCode(SymTab* table, uint32_t flags) {
    if (!table) return;
    for (Symbol* s = table->Head(); s; s = s->NextInTable()) {
        if (s->HasExternalCName()) continue;
        switch (s->Kind()) {
        case SymProcedure: {
            if ((flags & GenReferencedOnly) && !s->IsReferenced()) break;
            if (flags & (GenReferencedOnly | GenListed)) Trace(20, s, 0);
            GenerateProcedureCode(static_cast<Procedure*>(s), flags);
            break;
        }
        case SymNamespace:
            if (Block* members = static_cast<Namespace*>(s)->GetNamespaceBlock())
                GenerateTableCode(members->Symbols(), flags);
            break;
        case SymClass:
            if (s->IsReferenced() || s->IsKept() || !(s->BlockOptionBits() & OptUnreferencedCode))
                static_cast<Class*>(s)->GenerateCode(codeGen, &codeProcedures);
            break;
        default: break;
        }
    }
}

// Handles the whole overload chain that starts at the given procedure, testing each overload by
// itself: an unused one can be dropped while its neighbour is generated.
void Compiler::GenerateProcedureCode(Procedure* procedure, uint32_t) {
    const bool native = IsCCodeType(codeGen->mode);
    for (Procedure* p = procedure; p; p = p->NextOverload()) {
        // The entry procedure was already emitted by CheckCodeSize, and an overload without a
        // block has no body to generate.
        if (p == entryProcedure || !p->GetBlock()) continue;
        if (!native && (p->Flags() & ProcInline)) continue;
        if (!p->IsReferenced() && !p->IsKept() && (p->BlockOptionBits() & OptUnreferencedCode))
            continue;
        if (p->EmitCode(codeGen, nullptr)) codeProcedures.Add(p);
    }
}

// Writes the start-up sequence in the order it runs: stack pointer, heap setting, variable
// initialization, start of the entry task, then the exit of the start-up task itself. Without an
// entry the task start is left out.
void Compiler::WriteVmInitCode(Code* init, Procedure* entry) {
    const uint32_t dataEnd = staticDataEnd;
    init->EmitOpWord(LODSP, dataEnd);
    if (entry && heapLimit) {
        // A heapLimit of -1 becomes 0xFFFFFFFF in this cast and takes the branch for "On"; a value
        // such as 4096 stays below 0xFFFF and is pushed as it is.
        const auto limit = static_cast<uint32_t>(heapLimit);
        if (limit > 0xFFFF) {
            // "HeapLimit On": the heap starts above the entry task's stack.
            Symbol* stackSize =
                entry->Body() ? entry->Body()->LookupLocal("$stackSize", 0) : nullptr;
            if (!stackSize) ThrowInternal("missing task stack size");
            init->EmitByte(PSHI_W);
            // The reference is added between opcode and operand, because init->Size() is then the
            // operand's offset. The word written next holds dataEnd, and CheckCodeSize applies the
            // reference after calling StackUse for the entry.
            init->AddSymbolRef(stackSize, init->Size(), false);
            init->EmitValue(dataEnd, 2);
        } else {
            init->EmitOpWord(PSHI_W, limit);
        }
        init->EmitOpByte(SCALL, ScallHeapLimit);
        RaiseMinVersion(2, 4, 0);
    } else if (heapSizeGiven && heapSize) {
        init->EmitOpWord(PSHI_W, heapSize);
        init->EmitOpByte(SCALL, ScallHeapSize);
        RaiseMinVersion(2, 4, 0);
    }
    // The operand is a byte count: with RamStart() at 2 and dataEnd at 50 it is 48. Without static
    // data the instruction is omitted.
    if (RamStart() < dataEnd) init->EmitOpWord(INIT_VAR, dataEnd - RamStart());
    // Initial values come after INIT_VAR and before the entry task is started, so that the task
    // finds its variables set.
    if (symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(codeGen, init);
    for (Module* m = firstModule; m; m = m->NextModule()) m->EmitInitializations(codeGen, init);
    if (entry) {
        entry->EmitRef(init, PSHI_W, 2);
        init->EmitOpWord(PSHI_W, dataEnd);
        init->EmitOpWord(PSHI_W, mainTaskStackSize);
        init->EmitOpByte(SCALL, ScallTaskStart);
    }
    init->EmitOpWord(PSHI_W, dataEnd);
    init->EmitOpByte(SCALL, ScallTaskExit);
    init->EmitOpWord(BRA, 0xFFFD);
}

// ---- Placement ----

uint32_t Compiler::ReadCodeOrderFile(uint32_t address) {
    // Without a code order file "$init" is placed first, at address 0, and no "$boot" jump is
    // needed. With a file, its lines go first and the loop at the end adds whatever is left in
    // generation order.
    const char* name = CodeOrderFile();
    FILE* file = name ? OpenRegularFile(name, "r") : nullptr;
    if (!name) {
        address = PlaceCodeItem(initProcedure, address);
    } else if (!file) {
        Error(MsgWarning, "can't open code order file \"%s\"", name);
    } else {
        PlaceCodeOrderLines(file, address);
        std::fclose(file);
    }
    for (int32_t i = 0; i < codeProcedures.Count(); i++)
        address = PlaceCodeItem(static_cast<Symbol*>(codeProcedures.GetAt(i)), address);
    return address;
}

// The items a code order file names, in the file's order.
void Compiler::PlaceCodeOrderLines(FILE* file, uint32_t& address) {
    const char* fileName = CodeOrderFile();
    char line[CodeOrderLineMax];
    unsigned long lineNumber = 0;
    while (std::fgets(line, sizeof line, file)) {
        lineNumber++;
        char* text = TrimBoth(line);
        if (!*text || *text == '#' || *text == '\'') continue;
        if (!ValidCodeItem(text)) {
            Error(MsgWarning, "%s:%lu: invalid code item specification \"%s\"", fileName,
                  lineNumber, text);
            continue;
        }
        char* dot = std::strchr(text, '.');
        Module* module = nullptr;
        const char* itemName = text;
        if (dot) {
            *dot = '\0';
            itemName = dot + 1;
            // The system module isn't in the list FindModule walks, so it has its own spelling,
            // "@sys".
            module = CompareNoCase(text, "@sys") == 0 ? systemModule : FindModule(text);
            if (!module) {
                Error(MsgWarning, "%s:%lu: can't locate module \"%s\"", fileName, lineNumber, text);
                continue;
            }
        }
        if (std::strcmp(itemName, "*") == 0) {
            bool any = false;
            for (int32_t i = 0; i < codeProcedures.Count(); i++) {
                auto* item = static_cast<Symbol*>(codeProcedures.GetAt(i));
                if (item->GetModule() != module) continue;
                address = PlaceCodeItem(item, address);
                // An item of the module counts as found even if PlaceCodeItem had nothing to do,
                // for example because an earlier line placed it.
                any = true;
            }
            if (!any) {
                *dot = '.';
                Error(MsgWarning, "%s:%lu: no code items found for \"%s\"", fileName, lineNumber,
                      text);
            }
            continue;
        }
        Symbol* item = nullptr;
        if (*itemName == '$' && CompareNoCase(itemName, initProcedure->Name()) == 0) {
            item = initProcedure;
        } else {
            // The first table that knows the name wins: the named module's, then the globals, then
            // the system routines. For an unqualified name the module table is null, so the search
            // starts with the globals.
            SymTab* tables[] = {module && module != systemModule ? module->Symbols() : nullptr,
                                symbols, SysFunc::Table()};
            for (SymTab* table : tables)
                if (!item && table) item = table->Lookup(itemName);
        }
        // A name found in a fallback table is refused when it belongs to another module than the
        // one asked for, so "math.sin" doesn't place a sin that lives elsewhere.
        if (!item || (module && item->GetModule() != module)) {
            if (dot) *dot = '.';
            Error(MsgWarning, "%s:%lu: code item \"%s\" not found", fileName, lineNumber, text);
            continue;
        }
        address = PlaceCodeItem(item, address);
    }
}

// Gives the item the next free address and returns the one after it; a skipped item leaves the
// address as it was. For example, a 40-byte item at address 100 returns 140.
uint32_t Compiler::PlaceCodeItem(Symbol* symbol, uint32_t address) {
    // "$init" is in codeProcedures as well, so ReadCodeOrderFile offers it again after placing it
    // first; this test turns the second offer away.
    if (address != 0 && symbol == initProcedure && placedItems.Count() &&
        placedItems.GetAt(0) == initProcedure)
        return address;
    // An item that already has an address keeps it, so naming it twice in a code order file keeps
    // its first position.
    if (!symbol->CodeBuffer() || CodeBytes(symbol) == 0 || symbol->AddressKnown()) return address;
    if (!symbol->IsReferenced() && !symbol->IsKept() &&
        (symbol->BlockOptionBits() & OptUnreferencedCode))
        return address;
    // If something other than "$init" comes first, "$boot" takes address 0 and the item follows
    // it, so that execution from address 0 still reaches the start-up code. A build without
    // "$boot" places the item at 0 directly.
    if (address == 0 && symbol != initProcedure && bootProcedure) {
        bootProcedure->MarkUsed();
        bootProcedure->PlaceAt(0);
        placedItems.Add(bootProcedure);
        address = CodeBytes(bootProcedure);
    }
    // Addresses grow in the order items are appended, and the binary search of ProcedureAt depends
    // on that order.
    symbol->PlaceAt(address);
    placedItems.Add(symbol);
    return address + CodeBytes(symbol);
}

// ---- Stack figures ----

Procedure* Compiler::ProcedureAt(uint32_t address) const {
    // Just a start address matches: with procedures at 0 and 40, address 12 yields null, and so
    // does the start of an item that isn't a procedure or method. An empty list yields null too.
    int32_t low = 0;
    int32_t high = placedItems.Count() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        auto* item = static_cast<Symbol*>(placedItems.GetAt(middle));
        if (item->Address() == address)
            return IsProcedureKind(item) ? static_cast<Procedure*>(item) : nullptr;
        if (item->Address() < address)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// A call's stack effect is the parameters its callee takes off on return.
int32_t Compiler::ProcedureStackUse(Procedure* procedure, int32_t& stackUse) const {
    stackUse = 0;
    if (!procedure) return 0;
    stackUse = procedure->StackUse(true);
    return -procedure->ParamBytes();
}

int32_t Compiler::ProcedureStackUseAt(uint32_t address, int32_t& stackUse) const {
    SpoilStackProbe();  // a procedure found by its address is only known once placed
    return ProcedureStackUse(ProcedureAt(address), stackUse);
}

// The procedures a call through a Program Memory table may reach: one per entry, the
// procedure placed at the code address it holds; false when an entry names none or the
// table holds no code addresses.
bool Compiler::TableTargets(ProgVar& table, std::vector<Procedure*>& procedures) const {
    const int32_t type = table.DataType();
    Code* data = table.CodeBuffer();
    const uint32_t size = CodeAddressEntrySize(table);
    if (!data || !size) return false;
    bool all = data->Size() > 0;
    // Bytes after the last full entry are ignored: with 2-byte entries, 5 bytes of data give
    // entries at 0 and 2. Procedures already found stay in the list even when the result is false.
    for (uint32_t offset = 0; offset + size <= data->Size(); offset += size) {
        uint32_t address = 0;
        Procedure* procedure =
            data->TypedValueAt(type, offset, address) ? ProcedureAt(address) : nullptr;
        if (procedure)
            procedures.push_back(procedure);
        else
            all = false;
    }
    return all;
}

uint32_t Compiler::CodeAddressEntrySize(const ProgVar& table) {
    const int32_t type = table.DataType();
    if (type != DtypeInt && type != DtypeUInt && type != DtypeLong && type != DtypeULong) return 0;
    return ProgVar::AccessSize(type);
}

int32_t Compiler::CallTargetsStackUse(ObjPtrList* targets, int32_t& stackUse,
                                      bool& undetermined) const {
    // The stack need is the largest among the possible targets, but the stack effect must be the
    // same for all. Targets that take off 4 and 4 bytes and use 20 and 36 give -4 and 36; with 4
    // and 6 bytes the effect is still -4, but undetermined is set.
    stackUse = 0;
    undetermined = !targets || targets->Count() == 0;
    std::vector<Procedure*> procedures;
    for (int32_t i = 0; targets && i < targets->Count(); i++) {
        auto* target = static_cast<Symbol*>(targets->GetAt(i));
        auto* table = dynamic_cast<ProgVar*>(target);
        if (IsProcedureKind(target)) {
            procedures.push_back(static_cast<Procedure*>(target));
            continue;
        }
        SpoilStackProbe();  // a table's entries name procedures by their placed addresses
        if (!table || !TableTargets(*table, procedures)) undetermined = true;
    }
    int32_t effect = 0;
    for (size_t i = 0; i < procedures.size(); i++) {
        int32_t use = 0;
        const int32_t own = ProcedureStackUse(procedures[i], use);
        stackUse = std::max(stackUse, use);
        if (i == 0)
            effect = own;
        else if (own != effect)
            undetermined = true;
    }
    return effect;
}

// Belongs after CheckCodeSize, because calls through tables are resolved by placed addresses. The
// started tasks are checked first, then the room for the entry task.
void Compiler::CheckRam(Procedure* entry) {
    if (!analyzeStackUse || !codeGen || !entry) return;
    std::vector<Procedure*> tasks;
    for (int32_t i = 0; i < taskProcedures.Count(); i++)
        tasks.push_back(static_cast<Procedure*>(taskProcedures.GetAt(i)));
    // Null entries go to the end, as they have no name to compare, and the stable sort leaves
    // tasks of the same name in their previous order.
    std::stable_sort(tasks.begin(), tasks.end(), [](Procedure* a, Procedure* b) {
        if (!a || !b) return a && !b;
        return CompareUpper(a->Name(), b->Name()) < 0;
    });
    const bool native = IsCCodeType(codeGen->mode);
    for (size_t i = 0; i < tasks.size(); i++) {
        taskProcedures.SetAt(static_cast<int32_t>(i), tasks[i]);
        if (tasks[i] && !native) tasks[i]->StackUse(true);
    }
    if (native) AnalyzeNativeStacks();
    for (int32_t i = 0; i < taskStarts.Count(); i++)
        static_cast<StmtCallTask*>(taskStarts.GetAt(i))->CheckStack();
    bool uncertain = false;
    const int32_t need = entry->TaskStackNeed(true, &uncertain);
    const uint32_t used = StaticDataSize();
    const uint32_t ram = RamSize();
    const int32_t severity = ExtRamAble() ? MsgWarning : MsgError;
    uint32_t available = 0;
    // Without a specified stack size the entry task gets what the heap and the static data leave
    // over: 32768 bytes of RAM, a heap of 1024 and 20000 bytes of variables leave 11744.
    if (!mainTaskStackSize) {
        const uint32_t heap = HeapSize();
        // A heap larger than the RAM gives zero room instead of a wrapped unsigned difference, and
        // the test below then reports it.
        const uint32_t room = ram > heap ? ram - heap : 0;
        if (used >= room) {
            Error(severity,
                  "statically allocated variables consume all available RAM, see "
                  "'Option HeapSize'%s",
                  ExtRamAble() ? " and 'Option RamSize'" : "");
            return;
        }
        available = room - used;
    } else {
        // A specified stack size has to fit beside the static data and the heap reserve; once it
        // does, that size alone is what the need is compared with.
        if (mainTaskStackSize + used + HeapReserve() > ram) {
            Error(severity,
                  "statically allocated variables plus the specified main task stack size and "
                  "the heap reserve (%u) exceeds the available RAM (%u)",
                  HeapReserve(), ram);
            return;
        }
        available = mainTaskStackSize;
    }
    if (uncertain) {
        entry->Error(MsgWarning, "%u|task stack computation for \"%s\" is indeterminate",
                     WarnNumberTaskStack, entry->Name());
        return;
    }
    if (need > static_cast<int32_t>(available) && (entry->WarningBits() & WarnTaskStackSize))
        entry->Error(MsgWarning,
                     "%u|task stack for \"%s\" is too small, %u bytes needed, %u bytes available",
                     WarnNumberTaskStack, entry->Name(), static_cast<uint32_t>(need), available);
}
