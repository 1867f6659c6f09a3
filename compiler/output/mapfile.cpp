// The reports of the compile run: the map file with its called-by and calls lists, the
// API file, the program dump and the one-line size summary.
#include "compiler/output/mapfile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/driver/predefined.h"
#include "compiler/model/variable.h"
#include "compiler/output/textline.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/expression.h"

namespace {

// Gives an empty string, not null, when the symbol has no module or the module has no name, so the
// result can go straight into a %s or a row.
const char* ModuleName(const Symbol* s) {
    const Module* module = s->GetModule();
    return module && module->Name() ? module->Name() : "";
}

// "%04x %5u", an address twice, or blanks when it is not known: a column of `width`.
void AddAddress(TextLine& row, const Symbol* s, int width) {
    // The row may already hold text, so the column is measured from where it stood on entry.
    // Callers pass 10: four hex digits, a blank and five decimal places.
    const size_t start = row.Length();
    if (s->AddressKnown()) row.Hex(s->Address(), 4).Add(' ').Right(s->Address(), 5);
    row.Fit(start, width);
}

// "Pub" for a procedure of the global table, "Priv" for any other.
const char* Publicity(const Symbol* s) {
    // A symbol that belongs to no table counts as "Priv" too.
    return s->Table() && s->Table()->Type() == SymTabGlobal ? "Pub" : "Priv";
}

// Zero takes the plural as well: "0 bytes", "1 byte", "2 bytes".
const char* Plural(uint32_t n) { return n == 1 ? "" : "s"; }

// Every procedure of a table that is of one of the kinds, its overloads included.
void CollectProcedures(SymTab* table, std::vector<Procedure*>& out) {
    // Results are appended, so callers gather the public table and then each module's table into
    // one vector; a null table adds nothing. Symbols of kind SymMethod are left out. The walk
    // follows NextInTable only, and WriteNativeProcedureSection follows the NextOverload chain
    // from each result itself.
    for (Symbol* s = table ? table->Head() : nullptr; s; s = s->NextInTable())
        if (s->Kind() == SymProcedure) out.push_back(static_cast<Procedure*>(s));
}

// Rows come out in the order of the list, with no sorting here. The heading is written even for an
// empty list, unlike in WriteBitNibVariables. Each entry must be a Variable, since the cast is
// unchecked.
void WriteRamVariables(FILE* file, const ObjPtrList& list) {
    std::fprintf(file,
                 "\n\n --- Statically Allocated RAM Variables\n"
                 "   Address         Size\n"
                 "  Hex   Dec  Type  Bytes  Ref.  Module.[Procedure.]Name\n"
                 " ----  ----  ----  -----  ----  ------------------------\n");
    TextLine row;
    for (int32_t i = 0; i < list.Count(); i++) {
        auto* v = static_cast<Variable*>(list.GetAt(i));
        row.Add(' ');
        AddAddress(row, v, 10);
        row.Add("  ").Left(DataTypeShortName(v->DataType()), 4, 4).Add("  ");
        row.Right(v->StorageSize(), 5).Add("  ").Right(v->UseCount(), 4).Add("  ");
        row.Add(ModuleName(v)).Add('.');
        // A variable whose block belongs to a procedure is listed as Module.Procedure.Name, any
        // other as Module.Name.
        Procedure* owner = v->GetBlock() ? v->GetBlock()->GetProcedure() : nullptr;
        if (owner) row.Add(owner->Name()).Add('.');
        row.Add(v->Name());
        // A based variable also shows the expression it is based on. ToString hands over a string
        // that OwnedStr releases at the end of the block, after its text has been added to the
        // row.
        if (v->IsBased() && v->BaseExpression()) {
            OwnedStr base(v->BaseExpression()->ToString(nullptr, 0));
            row.Add(" Based ").Add(base.get());
        }
        row.EndLine(file);
    }
    row.Write(file);
}

// Nibbles first, then Bits.
void WriteBitNibVariables(FILE* file, const ObjPtrList& list) {
    if (list.Count() == 0) return;
    std::fprintf(file,
                 "\n\n --- Statically Allocated Bit/Nibble Variables\n"
                 "         Address\n"
                 "  Hex   Dec  Ofst  Mask  Type  Ref.  Module.Name\n"
                 " ----  ----  ----  ----  ----  ----  ------------------------\n");
    TextLine row;
    // The list is walked twice, first for everything that is not DtypeBit and then for the bits,
    // so each group keeps the order of the list without a sort.
    for (bool bits : {false, true}) {
        for (int32_t i = 0; i < list.Count(); i++) {
            auto* v = static_cast<BitVariable*>(list.GetAt(i));
            if ((v->DataType() == DtypeBit) != bits) continue;
            row.Add(' ');
            AddAddress(row, v, 10);
            row.Add("  ").Right(v->BitShift(), 4).Add("  &H").Hex(v->Mask(), 2).Add("  ");
            row.Left(DataTypeShortName(v->DataType()), 4, 4).Add("  ").Right(v->UseCount(), 4);
            row.Add("  ").Add(ModuleName(v)).Add('.').Add(v->Name()).EndLine(file);
        }
    }
    row.Write(file);
}

}  // namespace

// Writes one row of the task table and returns true when the stack need could not be determined,
// which lets the caller decide whether to add the closing remark. A null task, or one without a
// block, writes nothing and counts as certain.
bool WriteTaskStackRow(FILE* file, Procedure* task, uint32_t actual, Statement* invoker,
                       uint32_t line) {
    if (!task || !task->GetBlock()) return false;
    bool uncertain = false;
    const int32_t need = task->TaskStackNeed(false, &uncertain);
    const Module* module = task->GetModule();
    // The margin is a setting of the task's own module, and zero if it has none.
    const int32_t margin = module ? module->TaskStackMargin() : 0;
    std::string name = std::string(ModuleName(task)) + "." + task->Name();
    // Pads to the 26 places of the name column but does not cut: a longer name stays whole and
    // pushes "Invoked at" to the right.
    if (name.size() < 26) name.resize(26, ' ');
    // Sixteen characters hold the ten digits of the largest 32-bit value and the terminator.
    char needText[16];
    char actualText[16];
    std::snprintf(needText, sizeof needText, "%u", static_cast<uint32_t>(need));
    std::snprintf(actualText, sizeof actualText, "%u", actual);
    std::fprintf(file, " %5.5s%s  %5d  %5d  %5.5s  %s  ", uncertain ? "???" : needText,
                 uncertain ? "*" : " ", margin, need + margin, actual ? actualText : "???",
                 name.c_str());
    // A null invoker marks the task started by the program itself; `line` is then ignored.
    if (invoker)
        std::fprintf(file, "%s line %lu\n",
                     invoker->GetModule() ? invoker->GetModule()->Name() : "",
                     static_cast<unsigned long>(line));
    else
        std::fprintf(file, "[startup]\n");
    return uncertain;
}

// Writes the common header and module tables, then the sections that suit the code type. A null
// file makes the call do nothing, so the section writers called from here can rely on a valid one.
void Compiler::WriteMapFile(FILE* file, int32_t codeType) {
    if (!file) return;
    const bool native = IsCCodeType(codeType);
    const time_t now = std::time(nullptr);
    std::fprintf(file, "              ---- Map File ----\n\n");
    std::fprintf(file, "Compiler Version: %s\n", VersionString());
    // The format has no newline of its own because the text from ctime already ends in one.
    std::fprintf(file, "Compiled: %s", std::ctime(&now));
    std::fprintf(file, "Code size: %u bytes (&H%04x), CRC:&H%04x\n", codeSize, codeSize, imageCrc);
    // The line is left open so that the VM version can follow on it; the newline that opens the
    // RAM size format closes it in both cases.
    std::fprintf(file, "Target Device: %s", device->name);
    if (!native)
        std::fprintf(file, ", Minimum VM version: v%u.%u.%u", minVersion[0], minVersion[1],
                     minVersion[2]);
    std::fprintf(file, "\nRAM size: %u, heap size: %u\n", RamSize(), HeapSize());
    if (device->reportParamErrors) {
        std::fputc('\n', file);
        device->ReportParameters(file);
    }
    // Given a null buffer, getcwd allocates the result, and OwnedStr takes charge of freeing it.
    // On failure it returns null and the path is printed empty.
    OwnedStr directory(getcwd(nullptr, 0));
    std::fprintf(file, "\nCurrent Directory: %s\n", directory ? directory.get() : "");
    std::fprintf(file, "Files Processed:                          \n");
    for (Module* m = firstModule; m; m = m->NextModule())
        std::fprintf(file, " %3u  \"%s\"\n", static_cast<uint32_t>(m->Number()),
                     m->GetFilePath() ? m->GetFilePath() : "");
    std::fprintf(file,
                 "\n\n No.  Language  Strict Base  Module Name\n"
                 " ---  --------  ------ ----  -----------------------\n");
    for (Module* m = firstModule; m; m = m->NextModule())
        std::fprintf(file, " %3u  %7.7s     %3.3s  %2u    %-20.20s\n",
                     static_cast<uint32_t>(m->Number()), LanguageName(m->LanguageMode()),
                     (m->OptionWord() & OptStrict) ? "On " : "Off",
                     static_cast<uint32_t>(m->GetArrayBase()), m->Name());
    // Native code gets its own procedure table and the call graph, and no RAM, bit, locals or
    // persistent sections. Both paths share WriteTaskSection.
    if (native) {
        WriteNativeProcedureSection(file);
        WriteTaskSection(file);
        WriteCallGraphSection(file);
        return;
    }
    WriteRamVariables(file, ramVariables);
    WriteBitNibVariables(file, bitNibVariables);
    WriteLocalsSection(file);
    WriteProcedureSection(file);
    WriteTaskSection(file);
    WritePersistentSection(file);
}

void Compiler::WriteLocalsSection(FILE* file) {
    std::fprintf(file,
                 "\n\n --- Local Variables and Parameters\n"
                 " Type       Addr   Size  Ref.  Module.Procedure.Name\n"
                 " ---------  ----  -----  ----  ------------------------\n");
    // The entry procedure comes first, whether or not it has code. The loop at the end skips it so
    // that it is not listed twice, and also skips procedures whose code buffer is empty.
    if (entryProcedure) entryProcedure->WriteLocalsMap(file);
    std::vector<Procedure*> procedures;
    CollectProcedures(symbols, procedures);
    for (Module* m = firstModule; m; m = m->NextModule())
        CollectProcedures(m->Symbols(), procedures);
    for (Procedure* p : procedures)
        if (p != entryProcedure && p->CodeBuffer()->Size()) p->WriteLocalsMap(file);
}

void Compiler::WriteProcedureSection(FILE* file) {
    std::fprintf(file,
                 "\n\n --- Procedures\n"
                 "             Code Addr   Size  Stack\n"
                 " Type        Hex   Dec  Bytes    Use  Ref.  Module.Procedure\n"
                 " ---------  ----------  -----  -----  ----  ------------------------\n");
    TextLine row;
    // The rows follow the order of placedItems. That list also holds other kinds of symbols, so
    // the kind has to be tested before the cast to Procedure.
    for (int32_t i = 0; i < placedItems.Count(); i++) {
        auto* s = static_cast<Symbol*>(placedItems.GetAt(i));
        if (s->Kind() != SymProcedure && s->Kind() != SymMethod) continue;
        auto* p = static_cast<Procedure*>(s);
        row.Add(' ').Left(Publicity(p), 4, 4).Add(' ').Left(DataTypeShortName(p->DataType()), 4, 4);
        row.Add("  ");
        // The figures fill 24 places: 4 + 1 + 5 for the address, 2 + 5 for the size and 2 + 5 for
        // the stack. A procedure without code adds none of them, and Fit leaves blanks so that the
        // reference count stays in its column.
        const size_t figures = row.Length();
        const uint32_t size = p->CodeBuffer()->Size();
        if (size) {
            row.Hex(p->Address(), 4).Add(' ').Right(p->Address(), 5).Add("  ");
            row.Right(size, 5).Add("  ").Right(static_cast<uint32_t>(p->StackUse(true)), 5);
        }
        row.Fit(figures, 24).Add("  ").Right(p->UseCount(), 4);
        row.Add("  ").Add(ModuleName(p)).Add('.');
        AddProcedureName(row, p);
        row.EndLine(file);
    }
    row.Write(file);
}

// The name ending a procedure row: qualified in modules that use qualified names.
void Compiler::AddProcedureName(TextLine& row, Procedure* p) {
    const Module* module = p->GetModule();
    // WriteCallLists builds its keys by the same rule, so a procedure has the same name in the
    // table and in the lists. The plain name is the fallback when QualifiedName returns null.
    if (module && (module->OptionWord() & OptOverloadingMask)) {
        OwnedStr qualified(p->QualifiedName(nullptr));
        row.Add(qualified ? qualified.get() : p->Name());
    } else {
        row.Add(p->Name());
    }
}

// Every procedure the linked image placed, in address order, with its stack use.
void Compiler::WriteNativeProcedureSection(FILE* file) {
    std::fprintf(file,
                 "\n\n --- Procedures\n"
                 "             Code Addr  Stack\n"
                 " Type        Hex   Dec    Use  Ref.  Module.Procedure\n"
                 " ---------  ----------  -----  ----  ------------------------\n");
    std::vector<Procedure*> procedures;
    CollectProcedures(symbols, procedures);
    for (Module* m = firstModule; m; m = m->NextModule())
        CollectProcedures(m->Symbols(), procedures);
    // Each overload is tested on its own, so one can be listed while another of the same name is
    // not. Those without a known address are dropped, which the sort and the rows below depend on,
    // as both read Address directly.
    std::vector<Procedure*> placed;
    for (Procedure* p : procedures)
        for (Procedure* overload = p; overload; overload = overload->NextOverload())
            if (overload->AddressKnown()) placed.push_back(overload);
    // Being stable, the sort keeps procedures with equal addresses in the order gathered: public
    // ones first, then module by module.
    std::stable_sort(placed.begin(), placed.end(),
                     [](Procedure* a, Procedure* b) { return a->Address() < b->Address(); });
    TextLine row;
    for (Procedure* p : placed) {
        row.Add(' ').Left(Publicity(p), 4, 4).Add(' ').Left(DataTypeShortName(p->DataType()), 4, 4);
        row.Add("  ");
        const size_t figures = row.Length();
        row.Hex(p->Address(), 4).Add(' ').Right(p->Address(), 5).Add("  ");
        // The stack use is looked up in the program image by address, where WriteProcedureSection
        // asks the procedure itself. The figures here take 17 places: 4 + 1 + 5 for the address,
        // then 2 + 5 for the stack.
        row.Right(programImage.StackUseAt(p->Address(), nullptr), 5).Fit(figures, 17);
        row.Add("  ").Right(p->UseCount(), 4).Add("  ").Add(ModuleName(p)).Add('.');
        AddProcedureName(row, p);
        row.EndLine(file);
    }
    row.Write(file);
}

// The node table of the stack analysis, asked for by a diagnostic bit.
void Compiler::WriteCallGraphSection(FILE* file) {
    // Without the bit not even the heading is written.
    if (!(diagnosticWord & DiagNodeNames)) return;
    std::fprintf(
        file,
        "\n\n--- Call Graph Data\n"
        "Name                         Start      End  Stack    Next                  Branch\n"
        "-------------------------  -------  -------  -----    --------------------  "
        "--------------------\n");
    programImage.PrintNodes(file, 0);
    std::fprintf(file,
                 "\nNote:\n"
                 "  ? => indeterminate\n"
                 "  @ => indeterminate due to indirect call\n"
                 "  > => indeterminate due to indirect jump\n");
}

// The entry task's row, then one per CallTask statement.
void Compiler::WriteTaskSection(FILE* file) {
    std::fprintf(file,
                 "\n\n --- Task Invocations and Stack Information\n"
                 " Stack           Min.   Act.\n"
                 "  Size  Margin   Size   Size  Module.TaskName             Invoked at\n"
                 " -----  ------  -----  -----  --------------------------  ---------------\n");
    uint32_t actual = mainTaskStackSize;
    if (!actual) {
        const uint32_t used = StaticDataSize();
        actual = RamSize() > used ? RamSize() - used : 0;
        actual = actual > HeapSize() ? actual - HeapSize() : 0;
    }
    // In the loop that follows, WriteMapRow must stay on the left of the ||. With `uncertain`
    // first, short-circuiting would skip the call after the first uncertain task, and the
    // remaining rows would be missing from the table.
    bool uncertain = WriteTaskStackRow(file, entryProcedure, actual, nullptr, 0);
    // The remark follows the table when any row is uncertain, a task's as well.
    for (int32_t i = 0; i < taskStarts.Count(); i++)
        uncertain = static_cast<StmtCallTask*>(taskStarts.GetAt(i))->WriteMapRow(file) ||
                    uncertain;
    // The question marks are passed as an argument because, written in the format before the
    // apostrophe, they would form a trigraph that some compilers replace. The remark ends without
    // a newline; the sections that can follow begin with their own.
    if (uncertain)
        std::fprintf(file,
                     "* When the stack size is shown as '%s', the stack size could not be "
                     "determined.",
                     "???");
}

// Writes two tables, the persistent variables and then the data items kept in program memory, each
// in the order of its list and with its heading even when the list is empty.
void Compiler::WritePersistentSection(FILE* file) {
    std::fprintf(file,
                 "\n\n --- Persistent Variables\n"
                 "   Address    Size\n"
                 "  Hex   Dec  Bytes  Ref.  Module.Name\n"
                 " ----  ----  -----  ----  ------------------------\n");
    TextLine row;
    for (int32_t i = 0; i < persistentVariables.Count(); i++) {
        auto* v = static_cast<Variable*>(persistentVariables.GetAt(i));
        row.Add(' ');
        AddAddress(row, v, 10);
        row.Add("   ").Right(v->StorageSize(), 4).Add("  ").Right(v->UseCount(), 4).Add("  ");
        row.Add(ModuleName(v)).Add('.').Add(v->Name()).EndLine(file);
    }
    row.Write(file);
    std::fprintf(file,
                 "\n\n --- Program Memory Data Items\n"
                 "             Code Addr  Size\n"
                 " Type        Hex   Dec Bytes  Ref.  Module.Name\n"
                 " ---------  ---------- -----  ----  ------------------------\n");
    for (int32_t i = 0; i < progMemItems.Count(); i++) {
        auto* s = static_cast<Symbol*>(progMemItems.GetAt(i));
        // An item without a code buffer is listed with size 0.
        const uint32_t size = s->CodeBuffer() ? s->CodeBuffer()->Size() : 0;
        std::fprintf(file, " %-4.4s %-4.4s  %04x %5u %5u  %4u  %s.%s\n", Publicity(s),
                     DataTypeShortName(s->DataType()), s->Address(), s->Address(), size,
                     s->UseCount(), ModuleName(s), s->Name());
    }
}

void Compiler::WriteCallLists(FILE* file, bool calledBy, bool calls) {
    if (!file || (!calledBy && !calls)) return;
    // One sorted set of keys serves both lists, so they show the same procedures in the same
    // order.
    std::vector<std::pair<std::string, Procedure*>> keys;
    for (int32_t i = 0; i < placedItems.Count(); i++) {
        auto* s = static_cast<Symbol*>(placedItems.GetAt(i));
        if (s->Kind() != SymProcedure && s->Kind() != SymMethod) continue;
        const Module* module = s->GetModule();
        // The key is made of both names, so a missing one is treated as an internal error and not
        // as a row to skip.
        if (!module || !module->Name()) ThrowInternal("missing module name");
        if (!s->Name() || !*s->Name()) ThrowInternal("missing procedure name");
        // Procedures of modules whose name starts with '@' get no entry of their own in either
        // list.
        if (module->Name()[0] == '@') continue;
        std::string key = module->Name();
        const bool qualified = (module->OptionWord() & OptOverloadingMask) != 0;
        OwnedStr qualifiedName(qualified ? s->QualifiedName(nullptr) : nullptr);
        key += ".";
        key += qualifiedName ? qualifiedName.get() : s->Name();
        keys.emplace_back(key, static_cast<Procedure*>(s));
    }
    // The comparison ignores case, and stability keeps equal keys in the order of placedItems.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return CompareNoCase(a.first.c_str(), b.first.c_str()) < 0;
    });
    // unique removes only neighbours, so it needs the sort above and the same case-blind
    // comparison. Of "Main.Work" and "main.work" the one placed first stays, and only its lists
    // are written.
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const auto& a, const auto& b) {
                               return CompareNoCase(a.first.c_str(), b.first.c_str()) == 0;
                           }),
               keys.end());
    if (calledBy) {
        std::fprintf(file, "\n\n --- Procedures and Their \"called-by\" Lists\n");
        for (const auto& [key, p] : keys) {
            std::fprintf(file, "\n%s\n", key.c_str());
            // An entry point gets this mark in place of a list of callers.
            if (p->Flags() & ProcEntryPoint)
                std::fprintf(file, "    [entry point]\n");
            else
                p->WriteCalledByList(file, "    ");
        }
    }
    if (calls) {
        std::fprintf(file,
                     "\n\n --- Procedures and Their \"calls\" Lists\n"
                     "     (including stack use for each call)\n");
        for (const auto& [key, p] : keys) {
            std::fprintf(file, "\n%s\n", key.c_str());
            p->WriteCallsList(file, "    ", true);
        }
    }
}

void Compiler::WriteApiFile(FILE* file, const char* excludedName, int32_t width) {
    if (!file) return;
    std::vector<Procedure*> procedures;
    CollectProcedures(symbols, procedures);
    for (Module* m = firstModule; m; m = m->NextModule())
        CollectProcedures(m->Symbols(), procedures);
    // Sorted by bare name, ignoring case, so the procedures of all modules mix. Equal names stay
    // in gathering order, public ones first.
    std::stable_sort(procedures.begin(), procedures.end(), [](Procedure* a, Procedure* b) {
        return CompareNoCase(a->Name(), b->Name()) < 0;
    });
    // A null excludedName excludes nothing; otherwise every procedure of that name is left out,
    // whichever module it is in.
    for (Procedure* p : procedures)
        if (!excludedName || CompareNoCase(p->Name(), excludedName) != 0)
            p->WriteApiEntry(file, width);
}

// Lists the public symbols, the startup code, the public procedures and then each module. The
// public parts are skipped when there is no global table, but initProcedure must exist, as it is
// used without a test.
void Compiler::Dump(FILE* file, int32_t indent) {
    if (symbols) {
        // An empty string printed with "%*s" yields `indent` blanks.
        std::fprintf(file, "%*sPublic Symbols:\n", indent, "");
        symbols->ListVariables(file, indent);
        std::fputc('\n', file);
    }
    std::fprintf(file, "\n-- Startup Code ---------------------------------------------\n");
    Procedure* userInit = UserInitProcedure();
    // The user's init procedure is listed ahead of initProcedure, and only if something refers to
    // it.
    if (userInit && userInit->IsReferenced()) {
        userInit->CodeBuffer()->ListRange(file, 0, 0xFFFF, nullptr);
        std::fputc('\n', file);
    }
    initProcedure->CodeBuffer()->ListRange(file, 0, 0xFFFF, nullptr);
    std::fprintf(file, "\n-- End Startup Code -----------------------------------------\n\n");
    if (symbols) {
        std::fprintf(file, "%*sPublic Procedures:\n", indent, "");
        symbols->ListKind(file, SymProcedure, indent);
        std::fputc('\n', file);
    }
    for (Module* m = firstModule; m; m = m->NextModule()) m->Dump(file, indent);
}

// Does nothing before a code generator exists, as well as for a null file.
void Compiler::WriteSummary(FILE* file, const char* prefix, uint32_t newline) {
    if (!file || !codeGen) return;
    const uint32_t ram = StaticDataSize();
    // Only persistent memory beyond the system's own share is reported. The test keeps the
    // unsigned difference from wrapping: 10 bytes in total against a system share of 12 gives 0.
    const uint32_t persistent =
        persistentSize > SystemPersistentSize() ? persistentSize - SystemPersistentSize() : 0;
    std::fprintf(file, "%sCode: %u bytes, RAM: %u byte%s, Persistent memory: %u byte%s",
                 prefix ? prefix : "", codeSize, ram, Plural(ram), persistent, Plural(persistent));
    // With `newline` zero the line stays open, and the caller can add to it.
    if (newline) std::fputc('\n', file);
}
