// The Compiler's run settings: version, message stream, directories and path lists,
// memory settings, target and code type, and module loading.
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/files.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

constexpr uint32_t VersionMajor = 4;
constexpr uint32_t VersionMinor = 3;
constexpr uint32_t VersionBuild = 14;

// A path list whose macros still change after this many passes expands into itself.
constexpr int MaxMacroPasses = 16;

struct SubdirWalk {
    std::vector<std::string>* kept;
    bool headersOnly;
};

// The walk gets no callback because only the number of matches matters; a single header file is
// enough to qualify the directory.
bool HasHeaders(const char* directory) {
    OwnedStr pattern(CombinePath(directory, -1, "*.h"));
    return WalkDir(pattern.get(), WalkFiles | WalkCountOnly, nullptr, nullptr) > 0;
}

// Besides serving as the callback of WalkDir, this is called directly for the parent directory, so
// parent and subdirectories pass the same header filter. The level or kind passed as the second
// argument plays no part.
bool CollectSubdirectory(const char* path, int, void* data) {
    auto* walk = static_cast<SubdirWalk*>(data);
    if (!walk->headersOnly || HasHeaders(path)) walk->kept->push_back(path);
    return true;
}

// "dir/@": the directory itself and its direct subdirectories.
void ExpandSubdirectories(const std::string& entry, bool headersOnly,
                          std::vector<std::string>& kept) {
    // The caller has checked the "/@" ending, so cutting two characters cannot underflow:
    // "lib/avr/@" becomes "lib/avr".
    std::string directory = entry.substr(0, entry.size() - 2);
    SubdirWalk walk{&kept, headersOnly};
    // The directory goes in ahead of its subdirectories, which fixes their order in the finished
    // list. With headersOnly set it is left out if it holds no header itself, while its
    // subdirectories are still examined.
    CollectSubdirectory(directory.c_str(), WalkDirs, &walk);
    WalkDir((directory + "/*").c_str(), WalkDirs, CollectSubdirectory, &walk);
}

// Replaces every occurrence of macro in entry; true when something changed.
bool ReplaceMacro(std::string& entry, const char* macro, const char* value) {
    bool changed = false;
    size_t length = strlen(macro);
    // The search resumes behind the inserted value. A value that contains the macro again is
    // therefore not expanded in this call, which keeps the loop finite; the next pass of
    // ExpandPathMacros picks it up.
    for (size_t at = entry.find(macro); at != std::string::npos;
         at = entry.find(macro, at + strlen(value))) {
        entry.replace(at, length, value);
        changed = true;
    }
    return changed;
}

}  // namespace

// The text is built on the first call and kept in versionText, so the returned pointer belongs to
// the Compiler and must not be freed by the caller. The present numbers give "4.3.14"; a build of
// 0 would give "4.3".
const char* Compiler::VersionString() {
    if (!versionText) {
        char text[40];
        int n = snprintf(text, sizeof text, "%u.%u", VersionMajor, VersionMinor);
        // n is the length already written, so the build part starts on the terminator of the first
        // part and the size left shrinks by the same amount.
        if (VersionBuild) snprintf(text + n, sizeof text - n, ".%u", VersionBuild);
        versionText.reset(StrDupN(text));
    }
    return versionText.get();
}

// "Version.String", "Version.Value" and the three parts, for every module to test.
void Compiler::DefineVersionConstants() {
    char text[40];
    // This text has three parts even for a build of 0, unlike the result of VersionString.
    snprintf(text, sizeof text, "%u.%u.%u", VersionMajor, VersionMinor, VersionBuild);
    DefineStrConstant("Version.String", text);
    // One byte each for minor and build makes versions comparable as plain numbers: (4 * 256 + 3)
    // * 256 + 14 = 262926. The order holds only while minor and build stay below 256.
    DefineIntConstant("Version.Value", (VersionMajor * 256 + VersionMinor) * 256 + VersionBuild,
                      DtypeULong);
    DefineIntConstant("Version.Major", VersionMajor, DtypeInt);
    DefineIntConstant("Version.Minor", VersionMinor, DtypeInt);
    DefineIntConstant("Version.Variant", VersionBuild, DtypeInt);
}

// Recording a procedure as listed does not depend on the event file being open; only the output
// line does. The code is written as two hex digits of its low byte, so code 20 with object 0x1234
// and value 5 gives "14,00001234,5".
void Compiler::Trace(int32_t code, const void* object, uint32_t value) {
    // A procedure's own events mark it as listed, so that placement lists it only once.
    if (object && (code == 7 || code == 20 || code == 32))
        listedProcedures.Add(const_cast<void*>(object));
    if (listingEventFile)
        fprintf(listingEventFile, "%02x,%08" PRIxPTR ",%lu\n", static_cast<unsigned>(code) & 0xFF,
                reinterpret_cast<uintptr_t>(object), static_cast<unsigned long>(value));
}

// Only the stream pointer is stored, and a stream set earlier is not closed here. The file name is
// made absolute at once, so it stays right if the current folder changes later; a null name clears
// it.
void Compiler::SetMessageStream(FILE* stream, const char* fileName) {
    messageStream = stream;
    messageFileName.reset(fileName ? MakeAbsolutePath(fileName) : nullptr);
}

// ---- Directories and path lists ----

char* Compiler::CleanDirectory(const char* value) {
    // Leading blanks and trailing separators go, so "  lib/avr//" becomes "lib/avr". Trailing
    // blanks stay, which is why SetArduinoMode trims its argument first. Null, blank text or
    // nothing but separators gives null; any other result is a new string that the caller owns.
    if (!value) return nullptr;
    value = SkipSpace(value);
    size_t n = strlen(value);
    while (n > 0 && IsPathSeparator(value[n - 1])) --n;
    return n ? StrDupN(value, static_cast<int>(n)) : nullptr;
}

// The field takes over the new string, and a value that cleans to nothing clears the setting.
void Compiler::SetDirectory(OwnedStr& field, const char* value) {
    field.reset(CleanDirectory(value));
}

// A folder that the build's tools are given: a relative one is taken from the current
// folder now, since the tools run in the build's work folder.
void Compiler::SetToolDirectory(OwnedStr& field, const char* value) {
    // The null test keeps an empty setting empty; it must not turn into the current folder when
    // made absolute.
    OwnedStr clean(CleanDirectory(value));
    field.reset(clean ? MakeAbsolutePath(clean.get()) : nullptr);
}

// Empty text is stored as null, so testing the field alone tells whether the setting is present.
void Compiler::SetText(OwnedStr& field, const char* value) {
    field.reset(value && *value ? StrDupN(value) : nullptr);
}

// A blank value keeps the present directory instead of clearing it, because the default library
// directory and the device XML directory are derived from it.
void Compiler::SetExecDir(const char* value) {
    OwnedStr clean(CleanDirectory(value));
    if (!clean) return;
    std::free(programDirectory);
    programDirectory = MakeAbsolutePath(clean.get());
}

// A directory that was set explicitly wins, and shortForm then has no effect. Otherwise "/vdlib"
// under the program directory is used, and null is returned when neither is known. The caller owns
// the result.
char* Compiler::LibraryDir(bool shortForm, int32_t slashMode) const {
    char* directory = libraryDir ? StrDupN(libraryDir.get())
                      : programDirectory
                          ? StrCat3ShortPath(programDirectory, "/vdlib", nullptr, shortForm)
                          : nullptr;
    return directory ? ConvertSlashes(directory, slashMode) : nullptr;
}

// The field is replaced only after the expansion has finished, so "$(INCPATH)" in the new list
// stands for the path held until now. That lets a list such as "$(INCPATH);extra" extend the
// present path.
void Compiler::SetIncludePath(const char* list) { includePath.reset(ExpandPathList(list, true)); }

// Repeats the replacement of "$(VANDREL)" and "$(INCPATH)" until nothing changes; a list
// that still changes after a bounded number of passes refers to itself.
bool Compiler::ExpandPathMacros(char** entries, int32_t count) {
    // Slash mode 1 is the one ExpandPathList applies to the list itself, so inserted and written
    // paths use the same separators.
    OwnedStr library(LibraryDir(false, 1));
    // This pointer is borrowed from includePath, which must not be reset while the passes run.
    const char* current = includePath ? includePath.get() : "";
    // A pass that changes nothing is what proves the expansion complete. Up to 15 passes may
    // change something and still succeed; a change in the sixteenth makes the result false.
    for (int pass = 0; pass < MaxMacroPasses; ++pass) {
        bool changed = false;
        for (int32_t i = 0; i < count; ++i) {
            std::string entry = entries[i];
            bool replaced = ReplaceMacro(entry, "$(VANDREL)", library ? library.get() : "");
            // The call stands to the left of || on purpose: with the operands swapped, a replaced
            // "$(VANDREL)" would skip the replacement of "$(INCPATH)" in this pass.
            replaced = ReplaceMacro(entry, "$(INCPATH)", current) || replaced;
            if (replaced) {
                // The array keeps owning its strings: the old one is freed and a new one takes its
                // slot, so the caller frees each slot once whatever happened here.
                std::free(entries[i]);
                entries[i] = StrDupN(entry.c_str());
                changed = true;
            }
        }
        if (!changed) return true;
    }
    return false;
}

char* Compiler::ExpandPathList(const char* list, bool headersOnly) {
    list = SkipSpace(list);
    if (!list || !*list) return nullptr;
    // strtok writes terminators into its input, so the split works on a copy and list stays intact
    // for the error message.
    OwnedStr copy(StrDupN(list));
    ConvertSlashes(copy.get(), 1);
    std::vector<char*> entries;
    // strtok treats neighbouring separators as one, so "a;;b" gives two entries. The split comes
    // before the macros are expanded, so a macro value that holds several paths stays inside one
    // entry.
    for (char* part = strtok(copy.get(), ";"); part; part = strtok(nullptr, ";"))
        entries.push_back(StrDupN(part));
    bool expanded = ExpandPathMacros(entries.data(), static_cast<int32_t>(entries.size()));
    // After this error the loop below only frees the entries. Nothing is kept, the result is null,
    // and a setter that stores it ends with an empty path.
    if (!expanded) Error(MsgError, "the path list \"%s\" expands into itself", list);
    std::vector<std::string> kept;
    for (char* entry : entries) {
        size_t n = strlen(entry);
        // The length is tested first so that entry + n - 2 cannot point before the start of a
        // short entry.
        if (expanded && n > 3 && strcmp(entry + n - 2, "/@") == 0)
            ExpandSubdirectories(entry, headersOnly, kept);
        else if (expanded)
            kept.push_back(entry);
        // The kept list holds std::string copies, so the entry can be freed on each path through
        // the loop.
        std::free(entry);
    }
    char* result = nullptr;
    // The result so far is handed in and replaced by the longer string at each step. With nothing
    // kept it stays null.
    for (const std::string& entry : kept) result = StrAppendFree(result, entry.c_str(), ";");
    return result;
}

// ---- Memory settings ----

uint32_t Compiler::RamStart() const {
    // A separate flag marks a given value, so 0 can be given explicitly. Without a processor the
    // stored value is returned as it is. VM code has a RAM area of its own in the processor data,
    // so the answer can change with the code type.
    if (ramStartGiven || !device || !device->processor) return ramStart;
    return CodeGenKind() == CodeTypeVm ? device->processor->vmRamStart
                                       : device->processor->ramStart;
}

// Start and size are decided independently: a given size can go together with the processor's
// start address, and the reverse.
uint32_t Compiler::RamSize() const {
    if (ramSizeGiven || !device || !device->processor) return ramSize;
    return CodeGenKind() == CodeTypeVm ? device->processor->vmRamSize : device->processor->ramSize;
}

// This is the processor's own start address, untouched by a given RAM start or by the VM code
// type.
uint32_t Compiler::InternalRamBase() const {
    return device && device->processor ? device->processor->ramStart : 0;
}

void Compiler::SetHeapSize(uint32_t value) {
    // Larger values are cut to 65535, so 70000 is stored as 65535. Setting the flag makes even a
    // size of 0 count as given in HeapSize.
    heapSize = value < 0xFFFF ? value : 0xFFFF;
    heapSizeGiven = 1;
}

// A given size; else one the source fixed; else what a heap limit leaves below the end
// of RAM; else a stored size; else the device's default.
uint32_t Compiler::HeapSize() const {
    if (heapSizeGiven) return heapSize;
    if (derivedHeapSize) return derivedHeapSize;
    if (heapLimit) {
        uint32_t limit = static_cast<uint32_t>(heapLimit);
        // The end address counts as part of RAM, hence the + 1: an end of 0x8FF and a limit of
        // 0x800 leave 0x100 bytes. A limit above the end gives 0, where the unsigned subtraction
        // would wrap to a huge size.
        return RamEnd() >= limit ? RamEnd() - limit + 1 : 0;
    }
    if (heapSize) return heapSize;
    return device ? device->DefaultHeapSize(false) : 0;
}

uint32_t Compiler::FlashPageSize() const {
    return device && device->processor ? device->processor->flashPageSize : 0;
}

// Processor feature bit 26: the chip can address external RAM.
bool Compiler::ExtRamAble() const {
    return device && device->processor && (device->processor->features & (1u << 26));
}

// The value is dropped, and not marked as given, unless the selected device can use external RAM.
// The device therefore has to be selected before this is called.
void Compiler::SetExtRamConfig(uint32_t value) {
    if (!ExtRamAble()) return;
    extRamConfig = value;
    extRamGiven = 1;
}

// An explicit choice, including an explicit "off", overrides the device's default; with neither
// the answer is false.
bool Compiler::PortPinEncoding() const {
    if (portPinEncodingGiven) return portPinEncoding != 0;
    return device && device->portPinEncoding;
}

// A result of 0 covers a missing name and a missing device, so callers cannot tell these apart.
uint32_t Compiler::PinFromNameAs(const char* name, bool asPortPin) const {
    if (!name || !*name || !device) return 0;
    return device->PinByName(name, asPortPin);
}

// An empty or null name leaves the earlier one in place; it does not clear it.
void Compiler::SetUserInit(const char* name, bool post) {
    if (name && *name) (post ? userPostInit : userInit).reset(StrDupN(name));
}

// Pin configurations live with the device; without one a port reads as cleared.
void Compiler::GetPortConfig(uint32_t port, PortConfig& record) const {
    if (device)
        device->GetPortConfig(port, record);
    else
        record = PortConfig{};
}

// Without a device the record is dropped, so the target has to be set first. Changing to another
// device also loses the configurations, as SetTargetDevice deletes the old object.
void Compiler::SetPortConfig(uint32_t port, const PortConfig& record) {
    if (device) device->SetPortConfig(port, record);
}

// ---- Target and code type ----

void Compiler::SetTargetDevice(uint32_t deviceId, Module* module, SourceReader* reader) {
    // Selecting the same device again keeps the object, and with it the pin configurations made so
    // far.
    if (device && device->deviceId == deviceId) return;
    // The old device's symbols are removed while that device still exists; the new ones are
    // defined only after its replacement is in place.
    UndefineDeviceSymbols(reader);
    delete device;
    device = Device::Create(deviceId);
    if (!device) ThrowInternal("unexpected target device");
    // codeGen is a borrowed pointer into the device, which owns the generator. It has to be
    // refreshed here, since the old one died with the deleted device.
    codeGen = device->codeGen.get();
    if (codeGen) codeGen->SetMode(static_cast<uint32_t>(codeType));
    DefineDeviceSymbols(module, reader);
    Processor* processor = device->processor.get();
    // A device without a processor sets these types to 0, so no type of the previous target stays
    // behind.
    SetTargetTypes(processor ? processor->DataAddressType() : 0,
                   processor ? processor->RealType() : 0);
    SetTargetCodeTypes(processor ? processor->CodeAddressType() : 0,
                       processor ? processor->PortValueType() : 0);
    // The path is built from programDirectory, so SetExecDir has to run before a target is chosen.
    OwnedStr xmlDirectory(StrCat3(programDirectory, "/xml", nullptr));
    device->LoadDeviceFile(xmlDirectory.get(), this);
    deviceFlagCopy = device->isTQDevice ? 1 : 0;
}

// Type 0 is decided before the library flag and needs no device. An image extension comes from the
// device, so the result is null without one.
const char* Compiler::OutputExtension(int32_t type, bool library) const {
    if (type == 0) return ".tqb";
    if (library) return ".a";
    return device ? device->ImageExtension() : nullptr;
}

bool Compiler::TargetIsAVR() const {
    return device && device->processor && device->processor->IsAVR();
}

bool Compiler::TargetIsNative() const { return device && device->native; }

const char* Compiler::ProcessorName() const {
    return device && device->processor ? device->processor->Name(false) : "<unknown>";
}

int32_t Compiler::RegisterInfo(const char* name, int32_t& address, const char*& aliasName) const {
    // Both outputs are set before the first return, so a caller can read them even when nothing
    // was looked up.
    address = 0;
    aliasName = nullptr;
    if (!device || !device->processor || !name) return 0;
    int32_t type = device->processor->RegisterInfo(name, address, aliasName);
    // A result of 0 means that the name is no register; the address is cleared again in case the
    // lookup had already written one.
    if (!type) address = 0;
    return type;
}

Symbol* Compiler::FindSystemSymbol(const char* name) {
    return systemModule ? LookupSystemName(name, systemModule, nullptr) : nullptr;
}

void Compiler::WriteDeviceParamFile(FILE* stream) {
    if (device) device->WriteParameterFile(stream);
}

char* Compiler::SetDeviceParameter(const char* text) {
    return device ? ParseDeviceParameter(device, text, nullptr) : nullptr;
}

void Compiler::SetArduinoMode(Module* module, const char* directory) {
    linkSymbols.AddUnique("Arduino");
    SetCodeType(3);
    SetOptionFlags(OptObjects, 0);
    if (module) module->SetOptimizeBits(OptObjects, 0);
    // Both settings are cleared first, so a missing or blank directory leaves no path of an
    // earlier call behind.
    arduinoDir.reset();
    arduinoIncludePath.reset();
    // The temporary copy lives until the end of this whole declaration, long enough for
    // CleanDirectory to make its own string from the trimmed text.
    OwnedStr clean(
        CleanDirectory(directory ? TrimBoth(OwnedStr(StrDupN(directory)).get()) : nullptr));
    if (clean) {
        OwnedStr absolute(MakeAbsolutePath(clean.get()));
        arduinoDir.reset(CopyNormalizedPath(absolute.get()));
        // The library directory comes first, followed by the Arduino directory and its direct
        // subdirectories, each of these only if it holds header files.
        std::string list = std::string("$(VANDREL);") + arduinoDir.get() + "/@";
        arduinoIncludePath.reset(ExpandPathList(list.c_str(), true));
    }
    // The sketch's entry points are the program's own Subs under the names the Arduino
    // core calls.
    MapProcedureName("arduino_setup", DtypeSub, "setup");
    MapProcedureName("arduino_loop", DtypeSub, "loop");
}

// A procedure that the C side knows by another name: made once, in the system module.
void Compiler::MapProcedureName(const char* name, int32_t dataType, const char* cName) {
    SymTab* table = GetSymTab(true, SymTabLocal);
    Symbol* present = table->Lookup(name, 0);
    // A procedure already in the table is left as it is, which also makes repeated calls harmless.
    // A symbol of another kind does not stop here; the Add below decides about it.
    if (present && present->Kind() == SymProcedure) return;
    auto* procedure = new Procedure(name, dataType, systemModule, SymPublic | SymExternalCName);
    procedure->SetExplicitCName(cName);
    // The table takes over the procedure only when it accepts it, so a refused one is deleted
    // here.
    if (!table->Add(procedure)) delete procedure;
}

// ---- Names ----

int32_t Compiler::CheckIdentifier(Module* module, uint32_t line, const char* name, const char* noun,
                                  int32_t reason, Symbol* symbol) {
    // The order matters: reason values 0 to 4 index this table directly.
    static const char* const misuse[] = {"reserved word", "method name", "procedure name",
                                         "constant name", "variable name"};
    if (!noun) noun = "identifier";
    // Reason 0 is a misuse whatever the symbol is; reasons 1 to 4 are one only without a symbol.
    // Reason 3 for "Limit" without a symbol reports: illegal use of constant name "Limit".
    if (reason == 0 || (reason >= 1 && reason <= 4 && !symbol)) {
        Message(module, line, MsgError, "illegal use of %s \"%s\"", misuse[reason], name);
        return 1;
    }
    // What passes this line is a clash with an existing symbol, for reasons 1 to 4, 6 and 7.
    // Without a symbol, or for another reason, nothing is reported and 0 accepts the name.
    if (!symbol || (reason != 6 && reason != 7 && (reason < 1 || reason > 4))) return 0;
    const char* file = symbol->ExternalFile();
    Module* home = symbol->GetModule();
    auto where = static_cast<unsigned long>(symbol->Line());
    // Reason 7 reports without a module and line of its own and puts the name before the noun. In
    // both forms an external file is preferred over the module as the place of the first
    // definition.
    if (reason == 7) {
        // The formats read "%sis", so the blank after the noun has to come from this string.
        std::string noun7 = std::string(noun) + " ";
        if (file)
            Error(MsgError, "\"%s\" %sis already defined in file \"%s\" at line %lu", name,
                  noun7.c_str(), file, where);
        else if (home)
            Error(MsgError, "\"%s\" %sis already defined in module \"%s\" at line %lu", name,
                  noun7.c_str(), home->Name(), where);
        else
            Error(MsgError, "\"%s\" %sis already defined", name, noun7.c_str());
    } else if (file) {
        Message(module, line, MsgError, "%s \"%s\" is already defined in file \"%s\" at line %lu",
                noun, name, file, where);
    } else if (home) {
        Message(module, line, MsgError, "%s \"%s\" is already defined in module \"%s\" at line %lu",
                noun, name, home->Name(), where);
    } else {
        Message(module, line, MsgError, "%s \"%s\" is already defined", noun, name);
    }
    return 1;
}

// ---- Modules ----

int32_t Compiler::ModuleErrorCount(Module* module) const {
    // Only messages recorded for this very module count, and of those only the kinds that are
    // errors; warnings do not make AddModule fail.
    int32_t errors = 0;
    for (int32_t i = 0; i < diagnostics.Count(); ++i)
        if (diagnostics.ModuleOf(i) == module && MsgKindIsError(diagnostics.KindOf(i))) ++errors;
    return errors;
}

// Returns 1 on failure and 0 on success; an empty path is nothing to load and also gives 0. The
// block, when present, supplies the place at which a duplicate or unreadable file is reported.
int32_t Compiler::AddModule(const char* path, Block* block, int32_t flag) {
    FILE* messages = MessageStream();
    if (!path || !*path) return 0;
    OwnedStr name(ModuleNameFromPath(path));
    // A module named by another is named at the line its parser stands on: the Include.
    const Module* including = block ? block->GetModule() : nullptr;
    const uint32_t line = including ? including->CurrentLine() : 0;
    // Modules are told apart by the name derived from the path, not by the path, so two files that
    // yield the same name clash even in different folders.
    if (FindModule(name.get())) {
        if (block)
            ReportAtBlock(block, line, MsgError, "duplicate module \"%s\", file \"%s\"",
                          name.get(), path);
        else
            Error(MsgError, "duplicate module \"%s\", file \"%s\"", name.get(), path);
        return 1;
    }
    // A FIFO or a device would block the read, a directory read as empty.
    bool notRegular = false;
    FILE* stream = OpenRegularFile(path, "rb", &notRegular);
    if (!stream) {
        const char* format =
            notRegular ? "\"%s\" is not a regular file." : "can't open file \"%s\" for reading";
        if (block) {
            ReportAtBlock(block, line, MsgError, format, path);
        } else {
            // Without a block the text goes straight to the message stream and is not passed to
            // the reporting functions.
            fputs("Error: ", messages);
            fprintf(messages, format, path);
            fputc('\n', messages);
        }
        return 1;
    }
    // The module is created only once its file is open, so a file that cannot be read leaves no
    // module behind.
    Module* module = NewModule(name.get(), path);
    // The parser's result: 0 when the module was accepted.
    int32_t failed = 0;
    // An ErrException ends the parse early but is turned into a failure here, so the stream is
    // still closed and the errors are still counted.
    try {
        failed = ParseModule(module, stream, flag);
    } catch (ErrException) {
        failed = 1;
    }
    fclose(stream);
    int32_t errors = ModuleErrorCount(module);
    // A parser failure without any recorded error would give the user no explanation, so a syntax
    // error is added at the module's error line.
    if (failed && errors == 0) {
        Message(module, module->ErrorLine(), MsgSyntax, "syntax error");
        fprintf(messages, "Missing error recovery, line %lu\n",
                static_cast<unsigned long>(module->ErrorLine()));
        errors = 1;
    }
    // The error count decides, not the parser's result: a module with recorded errors fails even
    // if the parser returned 0.
    return errors ? 1 : 0;
}
