#include "compiler/core/compiler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/front/pbasicmodel.h"
#include "common/util/numbers.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/helperproc.h"
#include "compiler/model/constant.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"
#include "compiler/routines/sysfunc.h"

Compiler::Compiler(const char* programPath)
    : Block(nullptr, "block", "application"), programDirectory(DirectoryOf(programPath)) {
    GetSymTab(true, SymTabGlobal);
    // The system module stays out of the module list and must exist before "$init", which is
    // constructed with it.
    systemModule = new Module(this, nullptr);
    MakeInitProcedure();
    DefineVersionConstants();
    ownerSymbol = new Symbol("$compiler", 0, this, 0);
}

// "$init" runs the start-up code; it is entered without a call frame.
void Compiler::MakeInitProcedure() {
    initProcedure = new Procedure("$init", 12, systemModule, 0);
    initProcedure->SetNoCallOverhead(true);
    initProcedure->MarkUsed();
}

Compiler::~Compiler() {
    for (Module* m = firstModule; m;) {
        // The next module is read before its predecessor is deleted, as the link is part of the
        // deleted object.
        Module* following = m->NextModule();
        delete m;
        m = following;
    }
    for (int i = 0; i < symbolMappings.Count(); i++)
        delete static_cast<Symbol*>(symbolMappings.GetAt(i));
    delete constantsTable;
    delete helperTable;
    delete stackUsePragmas;
    delete ownerSymbol;
    for (int32_t i = 0; globalCallTargets && i < globalCallTargets->Count(); i++)
        delete static_cast<CallTargets*>(globalCallTargets->GetAt(i));
    delete globalCallTargets;
    delete initProcedure;
    delete bootProcedure;
    SysFunc::DeleteTable();
    DeleteBuiltInSymTab();
    delete cTypes;
    // Being outside the module list, the system module needs its own delete; it comes after the
    // procedures that were created with it.
    delete systemModule;
    delete device;
    std::free(programDirectory);
}

CType* Compiler::FindCType(const char* name) const {
    return cTypes ? static_cast<CType*>(cTypes->Lookup(name)) : nullptr;
}

bool Compiler::RegisterCType(CType* type) {
    if (!cTypes) cTypes = new SymTab(nullptr, SymTabLocal);
    return type && cTypes->Add(type);
}

int32_t Compiler::CodeGenKind() const { return codeGen ? static_cast<int32_t>(codeGen->mode) : 5; }
Module* Compiler::GetModule() const { return systemModule; }
Module* Compiler::GetSystemModule() const { return systemModule; }

// The walk looks for the ".Source" calls of Program Memory items.
int32_t Compiler::CheckAfterParse() {
    if (!progMemDeclared) return 0;
    int32_t errors = symbols ? symbols->CheckAfterParse() : 0;
    for (Module* m = firstModule; m; m = m->NextModule()) errors += m->CheckAfterParse();
    return errors;
}

// ---- Messages ----

int32_t Compiler::Error(int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t result = diagnostics.Add(nullptr, nullptr, 0, severity, format, args);
    va_end(args);
    return result;
}

int32_t Compiler::Message(Module* module, uint32_t line, int32_t severity, const char* format,
                          ...) {
    va_list args;
    va_start(args, format);
    int32_t result = VMessage(module, line, severity, format, args);
    va_end(args);
    return result;
}

int32_t Compiler::VMessage(Module* module, uint32_t line, int32_t severity, const char* format,
                           va_list args) {
    return diagnostics.AddForSource(module, line, severity, format, args);
}

int32_t Compiler::VMessageAtFile(const char* fileName, uint32_t line, int32_t severity,
                                 const char* format, va_list args) {
    return diagnostics.AddForFile(fileName, line, severity, format, args);
}

uint32_t Compiler::PrintMessages(FILE* stream, const char* format) {
    if (!stream) stream = stderr;
    diagnostics.Sort();
    diagnostics.SetLocationFormat(format);
    uint32_t total = 0;
    int32_t walked = 0;
    for (Module* m = firstModule; m; m = m->NextModule(), walked++) {
        uint32_t errors = diagnostics.Print(stream, false, m);
        if (errors) std::fprintf(stream, "%u error%s.\n", errors, errors > 1 ? "s" : "");
        total += errors;
    }
    uint32_t loose = diagnostics.Print(stream, false, nullptr);
    total += loose;
    // The total line appears when it tells more than the module lines: two modules with 1 and 2
    // errors end with "Total errors: 3", while a single module with 3 errors, and none outside it,
    // prints just its own count.
    if ((walked > 1 || loose) && total > 1) std::fprintf(stream, "Total errors: %u\n", total);
    // A listing shows the messages again at their lines.
    if (listingEventFile)
        diagnostics.MoveTo(listedMessages);
    else
        diagnostics.Release();
    return total;
}

// Kinds other than warning and notice count as errors. The count covers what is still in
// diagnostics, so it has to be taken before PrintMessages.
int32_t Compiler::MessageCount(bool errorsOnly) const {
    int32_t n = 0;
    for (int32_t i = 0; i < diagnostics.Count(); i++) {
        int32_t kind = diagnostics.KindOf(i);
        if (!errorsOnly || (kind != MsgWarning && kind != MsgNotice)) n++;
    }
    return n;
}

// ---- Modules ----

// A new module takes the settings given before it was named.
Module* Compiler::NewModule(const char* name, const char* path) {
    // Modules are numbered from 1, and the language mode in force at this moment decides the
    // class.
    auto* module = languageMode == LangPBasic ? new ModulePBasic(this, name, path, ++moduleCount)
                                              : new Module(this, name, path, ++moduleCount);
    if (lastModule)
        lastModule->SetNextModule(module);
    else
        firstModule = module;
    lastModule = module;
    module->SetStringSize(defaultStringSize);
    module->SetLanguage(languageMode);
    if (optionBitsOn) module->SetOptimizeBits(optionBitsOn, 0);
    if (optionBitsOff) module->SetOptimizeBits(optionBitsOff, 1);
    if (warningBitsOn) module->SetWarningBits(warningBitsOn, 0);
    if (warningBitsOff) module->SetWarningBits(warningBitsOff, 1);
    module->SetArrayBase(arrayBase);
    module->SetAutoTemp(autoTemp);
    return module;
}

Module* Compiler::FindModule(const char* name) const {
    // Names match without regard to case, and the first module created wins. A null or empty name
    // gives null, and modules without a name are passed over.
    if (!name || !*name) return nullptr;
    for (Module* m = firstModule; m; m = m->NextModule())
        if (m->Name() && CompareNoCase(m->Name(), name) == 0) return m;
    return nullptr;
}

// ---- Settings ----

void Compiler::SetOptionFlags(uint32_t mask, int32_t mode) {
    ForceBits(optionBitsOn, optionBitsOff, mask, mode);
}

void Compiler::SetWarningFlags(uint32_t mask, int32_t mode) {
    ForceBits(warningBitsOn, warningBitsOff, mask, mode);
}

// The device's code generator keeps only the code types it supports.
int32_t Compiler::SetCodeType(int32_t value) {
    // The requested type is remembered, but the result is the mode the generator really took,
    // which can differ from it.
    codeType = value;
    return codeGen ? static_cast<int32_t>(codeGen->SetMode(static_cast<uint32_t>(value))) : value;
}

// ---- Identifiers ----

bool Compiler::IsNameChar(int c, const char* extra) const {
    if (std::isalpha(c)) return nameStyle >= NameStyleBasic && nameStyle <= NameStyleExtended;
    if (c == '_' && (nameStyle == NameStyleC || nameStyle == NameStyleExtended)) return true;
    if (std::isdigit(c) && nameStyle == NameStyleExtended) return true;
    // The test for zero is needed because strchr also finds the terminator, so a null character
    // would otherwise pass as an extra one.
    return c && extra && std::strchr(extra, c);
}

bool Compiler::IsNameCharOrAlnum(int c, int32_t position) const {
    if (position == 0) return IsNameChar(c, nullptr);
    return std::isalnum(c) || c == '_';
}

// The set extraFirst adds characters for the first position and extra for the later ones. With
// neither, "ab_1+2" and n 6 give 4, or 3 when max is 3; a first character that isn't allowed gives
// 0.
uint32_t Compiler::NameLength(uint32_t max, const char* text, uint32_t n, const char* extraFirst,
                              const char* extra) const {
    if (!text || n == 0 || max == 0 || !IsNameChar(static_cast<unsigned char>(text[0]), extraFirst))
        return 0;
    uint32_t length = 1;
    while (length < n && length < max) {
        int c = static_cast<unsigned char>(text[length]);
        if (!(std::isalnum(c) || c == '_' || (c && extra && std::strchr(extra, c)))) break;
        length++;
    }
    return length;
}

// ---- Minimum VM version ----

void Compiler::RaiseMinVersion(uint32_t major, uint32_t minor, uint32_t build) {
    // The parts are compared from the left, and the minimum never falls. From 2.4.0, a given 2.3.9
    // stops at 3 < 4, 2.5.0 breaks out at 5 > 4 and is stored, and an equal version returns at the
    // last part.
    const uint32_t given[3] = {major, minor, build};
    for (int i = 0; i < 3; i++) {
        if (given[i] < minVersion[i]) return;
        if (given[i] > minVersion[i]) break;
        if (i == 2) return;
    }
    for (int i = 0; i < 3; i++) minVersion[i] = static_cast<uint8_t>(given[i]);
}

void Compiler::RequireMinVersion(const char* text) {
    if (!text) return;
    uint32_t parts[3] = {};
    const char* p = text;
    for (int i = 0; i < 3; i++) {
        // Three parts are required: "2.4" ends where the second dot is expected and is ignored
        // without a message, as is a text with anything left over after the third part.
        if (i > 0 && *p++ != '.') return;
        if (!ParseDigits(p, parts[i], 10)) return;
    }
    if (*p) return;
    RaiseMinVersion(parts[0], parts[1], parts[2]);
}

void Compiler::MinVersion(uint32_t* major, uint32_t* minor, uint32_t* build) const {
    if (major) *major = minVersion[0];
    if (minor) *minor = minVersion[1];
    if (build) *build = minVersion[2];
}

// ---- Helper procedures, interrupt routines, call targets and pragmas ----

Procedure* Compiler::FindHelperProc(CodeGen* gen, int32_t key) {
    // Helpers exist for VM code alone. The first request creates one, and later requests find it
    // by name in helperTable.
    if (!gen || gen->mode != CodeTypeVm) return nullptr;
    const char* name = HelperProcName(key);
    if (!name) return nullptr;
    if (Symbol* kept = helperTable ? helperTable->Lookup(name) : nullptr)
        return static_cast<Procedure*>(kept);
    auto* helper = new HelperProc(name, 12, GetModule(), key);
    // The helper enters the table before its code is emitted, so a request for the same helper
    // during emission would find it instead of creating another.
    if (!AddHelperProc(helper)) {
        delete helper;
        return nullptr;
    }
    helper->EmitCode(gen, helper->CodeBuffer());
    return helper;
}

bool Compiler::AddHelperProc(Procedure* procedure) {
    if (!helperTable) helperTable = new SymTab(this, SymTabGlobal);
    return helperTable->Add(procedure);
}

void Compiler::AddIsr(Procedure* isr) {
    if (isr) isrProcedures.Add(isr, true);
}

int32_t Compiler::AddGlobalCallTargets(CallTargets* list) {
    if (!globalCallTargets) globalCallTargets = new ObjPtrList();
    return FileCallTargets(globalCallTargets, list);
}

CallTargets* Compiler::FindGlobalCallTargets(const Symbol* procedure) const {
    return FindCallTargetsOf(globalCallTargets, procedure);
}

Symbol* Compiler::AddStackUsePragma(Module* module, const char* name, uint32_t value,
                                    bool& created) {
    created = false;
    if (!module || !name || !*name) return nullptr;
    // The module name is part of the key, so the same name in two modules makes two entries.
    OwnedStr key(StrCat3(module->Name(), ".", name));
    if (!stackUsePragmas) stackUsePragmas = new SymTab(this, SymTabLocal);
    if (Symbol* kept = stackUsePragmas->Lookup(key.get())) return kept;
    auto* entry = new Symbol(key.get(), 0, module, 0);
    entry->SetValue(value);
    if (!stackUsePragmas->Add(entry)) {
        delete entry;
        return nullptr;
    }
    created = true;
    return entry;
}
