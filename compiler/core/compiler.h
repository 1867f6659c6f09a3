// Compiler: the one compilation object of a run, the root scope of every module. It
// owns the modules, the global symbol table, the diagnostics list and the settings
// that new modules copy.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/isrlist.h"
#include "compiler/core/phaseclock.h"
#include "compiler/output/extfile.h"
#include "compiler/output/nativeimage.h"

class CallTargets;
class CType;
class Device;
struct PortConfig;
class ExprTerm;
class ISR;
class OutputFile;
class Module;
class Procedure;
class ProgVar;
class SymTab;
class TextLine;
class SourceReader;
class Symbol;

// The files written beside a native AVR image, each opened by the writer and committed
// by its caller: the EEPROM's ".eep" and, beside a record file, the program as Intel HEX
// (".hex") that a simulator loads.
struct ImageSideFiles {
    OutputFile* eeprom;
    OutputFile* hex;
};

// Identifier name styles.
enum NameStyle : int32_t { NameStyleBasic = 0, NameStyleC = 1, NameStyleExtended = 2 };

class Compiler : public Block {
public:
    explicit Compiler(const char* programPath);
    ~Compiler() override;

    // Statement and Block operations.
    int32_t CodeGenKind() const override;
    Module* GetModule() const override;
    Module* GetSystemModule() const override;
    int32_t LanguageMode() const override { return languageMode; }
    uint32_t OptimizeFlags() const override { return 0; }
    uint32_t WarningFlags() const override { return 0; }
    int32_t Check() override { return 0; }
    int32_t CheckAfterParse() override;
    Compiler* GetCompiler() const override { return const_cast<Compiler*>(this); }

    // Messages.
    int32_t Error(int32_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int32_t Message(Module* module, uint32_t line, int32_t severity, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    int32_t VMessage(Module* module, uint32_t line, int32_t severity, const char* format,
                     va_list args);
    int32_t VMessageAtFile(const char* fileName, uint32_t line, int32_t severity,
                           const char* format, va_list args);
    uint32_t PrintMessages(FILE* stream, const char* format);
    int32_t MessageCount(bool errorsOnly) const;
    ErrList& Diagnostics() { return diagnostics; }

    // Modules.
    Module* NewModule(const char* name, const char* path);
    Module* FindModule(const char* name) const;
    bool HasModule(const char* name) const { return FindModule(name) != nullptr; }
    Module* FirstModule() const { return firstModule; }
    int32_t ModuleCount() const { return moduleCount; }
    SymTab* GlobalTable() const { return symbols; }

    // Settings that new modules copy.
    // The longest default string size a module takes (a string's length is one byte).
    static constexpr uint32_t MaxStringSize = 255;
    void SetDefaultStringSize(int32_t value) { defaultStringSize = value; }
    int32_t DefaultStringSize() const { return defaultStringSize; }
    void SetLanguageMode(int32_t mode) { languageMode = mode; }
    void SetOptionFlags(uint32_t mask, int32_t mode);
    // Whether the command line forced all these option bits on.
    bool OptionForcedOn(uint32_t bits) const { return (optionBitsOn & bits) == bits; }
    void SetWarningFlags(uint32_t mask, int32_t mode);
    void SetArrayBase(int16_t value) { arrayBase = value ? 1 : 0; }
    int16_t ArrayBase() const { return arrayBase; }
    void SetAutoTemp(uint8_t value) { autoTemp = value; }
    void SetNameStyle(int32_t value) { nameStyle = value; }
    int32_t GetNameStyle() const { return nameStyle; }
    int32_t GetCodeType() const { return codeType; }
    int32_t SetCodeType(int32_t value);
    Device* GetDevice() const { return device; }
    CodeGen* GetCodeGen() const { return codeGen; }
    const char* ProgramDirectory() const { return programDirectory; }

    // Identifier scanning by name style.
    bool IsNameChar(int c, const char* extra) const;
    bool IsNameCharOrAlnum(int c, int32_t position) const;
    uint32_t NameLength(uint32_t max, const char* text, uint32_t n, const char* extraFirst,
                        const char* extra) const;

    // Minimum VM version.
    void RaiseMinVersion(uint32_t major, uint32_t minor, uint32_t build);
    void RequireMinVersion(const char* text);
    void MinVersion(uint32_t* major, uint32_t* minor, uint32_t* build) const;

    // ---- Run settings: the driver and the command line set these ----

    const char* VersionString();
    void SetMessageStream(FILE* stream, const char* fileName);
    // Where the compiler prints what is no message of the list (a build log): the
    // message file, else standard error.
    FILE* MessageStream() const { return messageStream ? messageStream : stderr; }

    // Modules: load and parse one source file; 0 on success, 1 on failure.
    int32_t AddModule(const char* path, Block* block, int32_t flag);
    int32_t ParseModule(Module* module, FILE* stream, int32_t flag);
    void DefineModuleConstants(Module* module, SourceReader* reader);
    void DefineDeviceSymbols(Module* module, SourceReader* reader);
    void UndefineDeviceSymbols(SourceReader* reader);

    // Target and code type.
    void SetTargetDevice(uint32_t deviceId, Module* module, SourceReader* reader);
    const char* OutputExtension(int32_t type, bool library) const;
    bool TargetIsAVR() const;
    bool TargetIsNative() const;
    bool TargetIsTQ() const { return deviceFlagCopy != 0; }
    const char* ProcessorName() const;
    // The device parameter parser's error texts (newline-separated; free them), or null.
    char* SetDeviceParameter(const char* text);
    void SetArduinoMode(Module* module, const char* directory);
    void MapProcedureName(const char* name, int32_t dataType, const char* cName);

    // Directories and tool settings.
    static char* CleanDirectory(const char* value);
    void SetIncludePath(const char* list);
    const char* IncludePath() const { return includePath.get(); }
    char* ExpandPathList(const char* list, bool headersOnly);
    char* LibraryDir(bool shortForm, int32_t slashMode) const;
    void SetTempDir(const char* value) { SetDirectory(tempDir, value); }
    void SetBootloaderDir(const char* value) { SetToolDirectory(bootloaderDir, value); }
    void SetLibraryDir(const char* value) { SetToolDirectory(libraryDir, value); }
    void SetGccDir(const char* value) { SetToolDirectory(gccDir, value); }
    void SetGccXmlDir(const char* value) { SetToolDirectory(gccXmlDir, value); }
    void SetXmlImportFile(const char* value) { SetDirectory(xmlImportFile, value); }
    void SetExecDir(const char* value);
    void SetBuildLog(const char* name) { SetText(buildLog, name); }
    void SetGccOptions(const char* text) { SetText(gccOptions, text); }
    const char* TempDir() const { return tempDir.get(); }
    const char* BuildLog() const { return buildLog.get(); }
    const char* GccOptions() const { return gccOptions.get(); }
    const char* XmlImportFile() const { return xmlImportFile.get(); }

    // Memory settings: given values, else the processor's for the code type.
    void SetRamStart(uint32_t value) {
        ramStart = value;
        ramStartGiven = 1;
    }
    void SetRamSize(uint32_t value) {
        ramSize = value;
        ramSizeGiven = 1;
    }
    uint32_t RamStart() const;
    uint32_t RamSize() const;
    uint32_t RamEnd() const { return RamStart() + RamSize() - 1; }
    uint32_t MaxRamSize() const { return 0x10000 - RamStart(); }
    // Where the processor's internal SRAM begins, whatever the code type; 0 without a device.
    uint32_t InternalRamBase() const;
    void SetHeapSize(uint32_t value);
    uint32_t HeapSize() const;
    void SetDerivedHeapSize(uint32_t value) { derivedHeapSize = value; }
    void SetHeapReserve(uint32_t value) { heapReserve = value < 0xFFFF ? value : 0xFFFF; }
    uint32_t HeapReserve() const { return heapReserve; }
    uint32_t FlashPageSize() const;
    bool ExtRamAble() const;
    void SetExtRamConfig(uint32_t value);
    bool ExtRamEnabled() const { return ExtRamAble() && extRamConfig != 0; }
    void SetPortPinEncoding(bool value) {
        portPinEncoding = value;
        portPinEncodingGiven = 1;
    }
    bool PortPinEncoding() const;
    // A pin by name in the current encoding, or as a port.pin code; 0 when unknown.
    uint32_t PinFromName(const char* name) const { return PinFromNameAs(name, PortPinEncoding()); }
    uint32_t PinFromNameAs(const char* name, bool asPortPin) const;
    // The counter of generated C type names ("vt_%u"), first value 1.
    uint32_t NextTempNumber() { return ++typeNameCounter; }
    // The user's init procedure, or its post-init procedure.
    void SetUserInit(const char* name, bool post);
    const char* UserInit(bool post) const { return post ? userPostInit.get() : userInit.get(); }
    void SetAtnChar(uint32_t value) {
        atnChar = value;
        atnCharGiven = 1;
    }
    uint32_t AtnChar() const { return atnChar; }
    void SetHeapLimit(int32_t value) { heapLimit = value; }
    int32_t HeapLimit() const { return heapLimit; }
    void SetMainTaskStackSize(uint32_t value) { mainTaskStackSize = value; }
    uint32_t MainTaskStackSize() const { return mainTaskStackSize; }
    // The main task's address, set while the TQVM image header is laid out.
    void SetMainTaskAddress(uint32_t value) { mainTaskAddress = value; }
    uint32_t MainTaskAddress() const { return mainTaskAddress; }
    void SetCodeLimit(uint32_t value) { codeLimit = value; }
    uint32_t CodeLimit() const { return codeLimit; }

    // Settings of Option directives that have no other home.
    void GetPortConfig(uint32_t port, PortConfig& record) const;
    void SetPortConfig(uint32_t port, const PortConfig& record);
    // The task-start statements with their procedures, and the number of task
    // procedures among them.
    void AddTask(Statement* taskStart, Procedure* task);
    int32_t TaskCount() const;
    void SetMultiTask(bool on) { multiTask = on; }
    bool MultiTask() const { return multiTask; }
    StringList& UserTasks() { return userTasks; }
    void SetDefaultIsr(bool on) { defaultIsr = on; }
    bool DefaultIsr() const { return defaultIsr; }
    // The fill value of the user's persistent memory; given false leaves it unwritten.
    void SetUserPersistentInit(uint32_t value, bool given) {
        userPersistentInit = value;
        userPersistentInitGiven = given;
    }
    bool UserPersistentInit(uint32_t& value) const {
        value = userPersistentInit;
        return userPersistentInitGiven;
    }
    void SetSystemPersistentEmit(bool on) { systemPersistentEmit = on; }
    bool SystemPersistentEmit() const { return systemPersistentEmit; }
    // Symbols whose C name the source fixes (Option MapSymbol); the compiler owns them.
    void AddSymbolMapping(Symbol* symbol) { symbolMappings.Add(symbol); }
    const ObjPtrList& SymbolMappings() const { return symbolMappings; }

    // Switches.
    void SetSystemLibraryBuild(uint8_t on) { systemLibraryBuild = on; }
    uint8_t SystemLibraryBuild() const { return systemLibraryBuild; }
    void SetDiagnosticWord(uint32_t value) { diagnosticWord = value; }
    uint32_t DiagnosticWord() const { return diagnosticWord; }
    // Ends a phase of the run; with the phase-timing diagnostic its time goes to stderr.
    void PhaseDone(const char* phase) {
        phaseClock.Lap(diagnosticWord & DiagPhaseTimes ? stderr : nullptr, phase);
    }
    void SetListingEventFile(FILE* stream) { listingEventFile = stream; }
    void SetListingWithoutFile(uint8_t on) { listingWithoutFile = on; }
    void SetAnalyzeStackUse(uint8_t on) { analyzeStackUse = on; }
    void SetFirmwareVersion(uint8_t on) { firmwareVersion = on; }
    void SetAddTarget(uint8_t on) { addTarget = on; }
    void AddVerbosity() { ++verbosity; }
    int32_t Verbosity() const { return verbosity; }
    void SetKeepFiles(uint8_t on) { keepFiles = on; }
    void SetUseBatchFile(uint8_t on) { useBatchFile = on; }
    void SetUseTableDispatch(uint8_t on) { useTableDispatch = on; }
    bool UseTableDispatch() const { return useTableDispatch != 0; }
    bool UnderWine() const { return underWine != 0; }
    // Reports the misuse of a name (reason 0 a reserved word; 1-4 a method, procedure,
    // constant or variable name; 6 and 7 a name already defined by symbol); answers
    // the error count.
    int32_t CheckIdentifier(Module* module, uint32_t line, const char* name, const char* noun,
                            int32_t reason, Symbol* symbol);

    // Link symbols and features of a native build ("Arduino", "signOn", ...), and the
    // linker's options.
    StringList& LinkSymbols() { return linkSymbols; }
    StringList& LinkOptions() { return linkOptions; }
    const char* ArduinoDir() const { return arduinoDir.get(); }
    const char* ArduinoIncludePath() const { return arduinoIncludePath.get(); }

    // The system interrupt routines the program uses.
    ISR_List& SystemIsrs() { return systemIsrs; }

    // Indirect calls of C output: each call site files its target list and gets its own
    // "IC<n>" macro, appended to the macro text; both answer n, the list's index.
    int32_t DefineIndirectCallMacro(int32_t returnType, int32_t paramCount, ObjPtrList* targets);
    int32_t AddIndirectCallTargets(ObjPtrList* targets);
    const ObjPtrList& IndirectCallTargets() const { return indirectCallTargets; }
    Code& IndirectCallMacros() { return indirectCallMacros; }

    // One line of the listing event file: event code, object identity, value.
    void Trace(int32_t code, const void* object, uint32_t value);

    // Procedures the compile phases make: "$boot" (code-size pass), "$init" (made here, a
    // Sub of the system module) and the entry point (code generation).
    Procedure* BootProcedure() const { return bootProcedure; }
    void SetBootProcedure(Procedure* procedure) { bootProcedure = procedure; }
    Procedure* InitProcedure() const { return initProcedure; }
    Procedure* EntryProcedure() const { return entryProcedure; }
    // The procedure the user init name finds; null without one.
    Procedure* UserInitProcedure();
    void SetEntryProcedure(Procedure* procedure) { entryProcedure = procedure; }

    // The runtime helper of a key, made and generated on first request; TQVM code only.
    using Block::FindHelperProc;
    Procedure* FindHelperProc(CodeGen* gen, int32_t key);
    bool AddHelperProc(Procedure* procedure);
    SymTab* HelperTable() const { return helperTable; }

    // Interrupt service routines of the program, each once.
    void AddIsr(Procedure* isr);
    const ObjPtrList& IsrProcedures() const { return isrProcedures; }

    // Global call-target lists: one per procedure name; a later list replaces an
    // earlier one for the same name. The index of the list is answered.
    int32_t AddGlobalCallTargets(CallTargets* list);
    // The global list associated with a procedure; null for none.
    CallTargets* FindGlobalCallTargets(const Symbol* procedure) const;
    ObjPtrList* GlobalCallTargets() const { return globalCallTargets; }

    // The processor's register of a name: its data type (0 when unknown), its address
    // and the name its alias resolves to.
    int32_t RegisterInfo(const char* name, int32_t& address, const char*& aliasName) const;
    // A built-in register or pin name ("Register.X", "pin.X"), as code would find it.
    Symbol* FindSystemSymbol(const char* name);

    // The stack-use entry "module.name", made holding the value when absent (created is
    // then set); null for an empty name or without a module.
    Symbol* AddStackUsePragma(Module* module, const char* name, uint32_t value, bool& created);
    SymTab* StackUsePragmas() const { return stackUsePragmas; }

    // Stack use of the placed procedure at a code address, and over the targets of an
    // indirect call (undetermined when a target's use is unknown); each answers the
    // stack effect.
    int32_t ProcedureStackUseAt(uint32_t address, int32_t& stackUse) const;
    bool TableTargets(ProgVar& table, std::vector<Procedure*>& procedures) const;
    // Bytes of one entry of a Program Memory table of code addresses; 0 for another item.
    static uint32_t CodeAddressEntrySize(const ProgVar& table);
    int32_t CallTargetsStackUse(ObjPtrList* targets, int32_t& stackUse, bool& undetermined) const;
    // A stack walk made right after a procedure's code, while some figures may still
    // change: reading such a figure (an unknown callee's, or one that depends on where
    // code is placed) spoils the walk instead. End answers whether the walk stood.
    void BeginStackProbe() { stackProbe = StackProbeOn; }
    bool EndStackProbe() {
        const bool stood = stackProbe == StackProbeOn;
        stackProbe = StackProbeOff;
        return stood;
    }
    bool StackProbing() const { return stackProbe != StackProbeOff; }
    void SpoilStackProbe() const {
        if (stackProbe == StackProbeOn) stackProbe = StackProbeSpoiled;
    }

    // The symbol that owns the image header and the program code.
    Symbol* OwnerSymbol() const { return ownerSymbol; }
    Code& ImageHeader() { return imageHeader; }
    Code& ProgramCode() { return programCode; }
    // The linked native images: the program and the boot block.
    NativeImage& ProgramImage() { return programImage; }
    NativeImage& BootBlockImage() { return bootBlockImage; }

    void SetCodeOrderFile(const char* name) { SetText(codeOrderFile, name); }
    const char* CodeOrderFile() const { return codeOrderFile.get(); }

    // Predefined constants made by the compiler; null when the name is taken.
    Symbol* DefineConstant(const char* name, ExprTerm* value);
    Symbol* DefineIntConstant(const char* name, uint32_t value, int32_t dataType);
    Symbol* DefineRealConstant(const char* name, double value, int32_t dataType);
    Symbol* DefineStrConstant(const char* name, const char* text);
    void RemoveConstant(const char* name);
    // Files a constant that every module's conditional compilation sees; a name that is
    // taken refuses it (deleted, false).
    bool AddSystemConstant(Symbol* constant);
    SymTab* ConstantsTable() const { return constantsTable; }

    // The C types registered by the declarations (owned), each defined once per program.
    CType* FindCType(const char* name) const;
    bool RegisterCType(CType* type);
    SymTab* CTypeTable() const { return cTypes; }
    // Set until C text overlays a variable with another type (an alias, some library
    // routines); the build script of a native build reads it.
    bool StrictAliasing() const { return strictAliasing != 0; }
    void ClearStrictAliasing() { strictAliasing = 0; }

    // ---- Compile phases (compile_phases.cpp, compile_vm.cpp) ----

    // Filing of the data items, classes and task starts the passes lay out; each item
    // is filed once. The lists own nothing.
    void AddDataItem(Symbol* symbol);
    const ObjPtrList& RamVariables() const { return ramVariables; }
    const ObjPtrList& PersistentVariables() const { return persistentVariables; }
    const ObjPtrList& ProgMemItems() const { return progMemItems; }
    const ObjPtrList& BitNibVariables() const { return bitNibVariables; }
    // A Program Memory item was declared: only then can a statement need the checks
    // after parsing.
    void NoteProgMemItem() { progMemDeclared = true; }
    // The code items in address order (TQVM code).
    const ObjPtrList& PlacedItems() const { return placedItems; }
    const ObjPtrList& TaskStarts() const { return taskStarts; }
    // A completed class joins the class list the phases walk (null is ignored).
    void AddClass(Symbol* cls);

    // Entry points: kind 0 the entry, 1 a user init, 2 a user task.
    int32_t FindEntryPoint(int32_t kind, const char* name, Procedure** found);
    int32_t MarkStartProcedure(int32_t kind, const char* name, Procedure** found);
    void ResolvePasses(Procedure* entry, bool library);
    void MarkReachable(Procedure* entry, bool library);
    void AllocateStorage();
    void StoragePass(SymTab* table, CodeGen* gen);
    void AllocateList(const ObjPtrList& list, uint32_t& cursor);
    void RefileOwnBytes();
    int32_t CheckSourceNames(const ExtFileList& list, const char* kind);
    // The VM header at the start of the Persistent image.
    void BuildImageHeader();

    // TQVM code generation, placement and the size and RAM checks.
    void CheckCodeSize(Procedure* entry, bool systemLibrary);
    // GenerateTableCode flags: only referenced procedures; the public procedures of a
    // library; list each procedure as it is generated.
    static constexpr uint32_t GenReferencedOnly = 1;
    static constexpr uint32_t GenLibrary = 2;
    static constexpr uint32_t GenListed = 4;
    void GenerateTableCode(SymTab* table, uint32_t flags);
    void GenerateProcedureCode(Procedure* procedure, uint32_t flags);
    uint32_t ReadCodeOrderFile(uint32_t address);
    uint32_t PlaceCodeItem(Symbol* symbol, uint32_t address);
    void WriteVmInitCode(Code* init, Procedure* entry);
    void CheckRam(Procedure* entry);
    Procedure* ProcedureAt(uint32_t address) const;
    int32_t ProcedureStackUse(Procedure* procedure, int32_t& stackUse) const;

    // Figures of the layout and the image.
    uint32_t StaticDataEnd() const { return staticDataEnd; }
    uint32_t PersistentStart() const;
    // The code size and checksum of the image: the placed TQVM code, or the linked
    // native image once it is read back.
    uint32_t CodeSize() const { return codeSize; }
    uint32_t ImageCrc() const { return imageCrc; }
    // The RAM the program's static data takes: laid out by the compiler for TQVM code,
    // read back from the linked image for native code.
    uint32_t StaticDataSize() const;
    bool WasListed(const Symbol* procedure) const { return listedProcedures.Contains(procedure); }

    // The TQVM image, or with isLibrary the system-routine table entry of a routine;
    // each answers its errors.
    int32_t WriteTqvmImage(FILE* stream, const char* routineName, bool isLibrary);

    // ---- The native back end (compiler/output) ----

    // The module initialisation functions the generated main() calls, each once.
    void AddModuleInit(const char* name);
    const StringList& ModuleInits() const { return moduleInits; }
    // The procedures whose code was generated, the classes, the task procedures.
    UniquePtrList& CodeProcedureList() { return codeProcedures; }
    ObjPtrList& ClassList() { return classes; }
    ObjPtrList& TaskProcedureList() { return taskProcedures; }
    // One string table for all modules, written in the main module's file.
    void SetSharedStringTable(bool on) { sharedStringTable = on; }
    // Persistent memory: the whole size in use (the end of the Persistent variables once
    // they are laid out), and the system area at its start.
    void SetPersistentSize(uint32_t value) { persistentSize = value; }
    uint32_t PersistentSize() const { return persistentSize; }
    uint32_t SystemPersistentSize() const;
    uint32_t UserPersistentSize() const;
    // The smallest heap the runtime works with, set by the master include writer.
    uint32_t MinHeapSize() const { return minHeapSize; }
    uint32_t EepromDataSize() const { return eepromDataSize; }
    // The start-up routine's address in the linked image, once read back.
    uint32_t StartupAddress() const { return startupAddress; }
    const char* SourceExtension() const;

    // The generated main() and module initialisers, the start-up calls, and the build
    // run in a work directory (compile_native.cpp); BuildNative answers its failures.
    void GenerateNativeCode(Procedure* entry, bool library);
    int32_t CheckIsrs();
    void WriteMain(Code* code, Procedure* entry, bool library);
    void WriteInitCalls(Code* code);
    int32_t BuildNative(const char* projectName, const char* outputName, bool library);
    // The stack figures of the linked image: each task's need, the interrupts' reserve
    // and the call sites of indirect calls with their targets.
    void AnalyzeNativeStacks();
    void AddInterruptRanges();
    // Sources (nativesources.cpp): each answers its failure count.
    int32_t WriteMasterInclude(const char* workDir, const char* baseName, Module* mainModule,
                               bool isLibrary);
    void WriteSystemDefs(CodeGen* gen, Code* code, uint32_t userPersistSize);
    // Build script and tool runs (buildscript.cpp).
    int32_t CreateBuildFile(const char* workDir, const char* baseName, Module* mainModule,
                            const char* targetPath, bool isLibrary);
    void WriteBuildSteps(FILE* file, const char* workDir, const char* baseName, Module* mainModule,
                         const char* targetPath, uint32_t mode);
    void WriteModuleSourceList(FILE* file, Module* mainModule, const char* text);
    int32_t RunBuild(const char* workDir, const char* command, const char* targetPath);
    char* ToolChainBase(const char* separator) const;
    bool CheckEspSdk();
    // The device's runtime archives (runtimelib.cpp): in the library folder, else in the
    // user's cache, built there on first use; false after an error line.
    bool ProvideRuntime();
    // The folder whose avr/ holds the device's runtime archives; empty: the library folder.
    std::string& RuntimeArchives() { return runtimeArchives; }
    std::string RebuildRuntime(const class RuntimeRecipe& recipe, const std::string& library,
                               const std::string& cache, const std::string& folder);
    std::string BuildRuntime(const class RuntimeRecipe& recipe, const std::string& library,
                             const std::string& folder);
    std::string RunRuntimeMake(const class RuntimeRecipe& recipe, const std::string& library,
                               const std::string& work, const std::string& folder);
    bool RunTool(const char* program, const char* const* arguments, uint32_t& exitCode,
                 uint32_t flags, const char* workDir);
    // Products (buildresults.cpp).
    int32_t ReadBuildResults(Module* mainModule, const char* workDir, const char* baseName,
                             const char* libraryPath, bool isLibrary);
    void ReadSymbolFile(const char* path);
    void AddLinkedSymbol(const char* name, uint32_t address, char type);
    char* ResolveGeneratedName(const char* text, uint32_t address, bool wantName);
    int32_t WriteLibraryInclude(const char* libraryPath, const char* includePath);
    // Device images (nativeimagefile.cpp).
    // side: where the files beside an AVR image are written, for the caller to commit;
    // null: they are committed at once.
    int32_t WriteNativeImage(FILE* file, const char* outputPath, bool raw,
                             ImageSideFiles* side = nullptr);
    int32_t WriteTqcFile(FILE* file, const char* outputPath, ImageSideFiles& side);
    void WriteProgramHex(FILE* file);
    bool OpenBesideImage(OutputFile& side, const char* outputPath, const char* extension,
                         const char* what);
    void WriteTqcRecord(FILE* file, char type, uint32_t address, const uint8_t* data,
                        uint32_t length, bool oneLine);

    // Compile phases and the writers the driver calls; each writer answers its errors.
    int32_t CheckOptions(const char* entryName, bool library);
    int32_t Compile(const char* projectName, const char* outputName, const char* entryName,
                    int32_t mode, bool library);
    int32_t WriteOutput(const char* projectName, FILE* stream, const char* outputName,
                        const char* entryName, bool systemLibrary, bool library,
                        ImageSideFiles* side = nullptr);
    void WriteApiFile(FILE* stream, const char* entryName, int32_t width);
    void WriteMapFile(FILE* stream, int32_t codeType);
    void WriteCallLists(FILE* stream, bool calledBy, bool calls);
    void WriteListing(FILE* stream);
    void WriteSummary(FILE* stream, const char* prefix, uint32_t flags);
    void WriteDeviceParamFile(FILE* stream);
    void Dump(FILE* stream, int32_t flags) override;
    // External files of a native build, filed by extension, each name once.
    void AddExtFile(const char* path, const char* extension);
    ExtFileList& CppSources() { return cppSources; }
    ExtFileList& CSources() { return cSources; }
    ExtFileList& AssemblySources() { return assemblySources; }
    ExtFileList& Headers() { return headers; }
    // A copy of a text that lives as long as the compiler, the same for equal texts: the
    // header paths that imported symbols report their messages at.
    const char* KeepText(const char* text) { return keptTexts.Intern(text); }
    StringList& ObjectFiles() { return objectFiles; }
    StringList& Libraries() { return libraries; }

private:
    int32_t codeType = 5;  // not yet set
    Device* device = nullptr;
    CodeGen* codeGen = nullptr;
    int32_t moduleCount = 0;
    Module* firstModule = nullptr;
    Module* lastModule = nullptr;
    Module* systemModule = nullptr;
    ErrList diagnostics;
    PhaseClock phaseClock;
    ErrList listedMessages;
    char* programDirectory = nullptr;
    int32_t defaultStringSize = 20;
    int32_t languageMode = 0;
    uint32_t optionBitsOn = 0;
    uint32_t optionBitsOff = 0;
    uint32_t warningBitsOn = 0;
    uint32_t warningBitsOff = 0;
    int16_t arrayBase = 0;
    uint8_t autoTemp = 0;
    int32_t nameStyle = NameStyleC;
    uint8_t minVersion[3] = {1, 1, 2};

    // Run settings.
    static void SetDirectory(OwnedStr& field, const char* value);
    static void SetToolDirectory(OwnedStr& field, const char* value);
    static void SetText(OwnedStr& field, const char* value);
    bool ExpandPathMacros(char** entries, int32_t count);
    int32_t ModuleErrorCount(Module* module) const;
    void DefineVersionConstants();
    void MakeInitProcedure();

    uint8_t systemLibraryBuild = 0;
    bool progMemDeclared = false;
    OwnedStr includePath;
    OwnedStr xmlImportFile;
    OwnedStr arduinoDir;
    OwnedStr arduinoIncludePath;
    uint32_t codeLimit = 0;
    uint8_t ramSizeGiven = 0;
    uint32_t ramSize = 0;
    uint8_t ramStartGiven = 0;
    uint32_t ramStart = 0;
    uint8_t heapSizeGiven = 0;
    uint32_t heapSize = 0;
    uint32_t heapReserve = 0;
    uint32_t derivedHeapSize = 0;
    uint8_t extRamGiven = 0;
    uint32_t extRamConfig = 0;
    uint8_t portPinEncoding = 0;
    uint8_t portPinEncodingGiven = 0;
    uint32_t atnChar = 0;
    uint8_t atnCharGiven = 0;
    int32_t heapLimit = 0;
    uint32_t mainTaskStackSize = 0;
    uint32_t mainTaskAddress = 0;
    uint32_t diagnosticWord = DefaultDiagnosticWord;
    FILE* messageStream = stderr;
    OwnedStr messageFileName;
    FILE* listingEventFile = nullptr;
    uint8_t analyzeStackUse = 1;
    OwnedStr versionText;
    uint8_t firmwareVersion = 1;
    uint8_t addTarget = 1;
    OwnedStr bootloaderDir;
    OwnedStr tempDir;
    OwnedStr gccDir;
    OwnedStr gccXmlDir;
    OwnedStr libraryDir;
    OwnedStr buildLog;
    int32_t verbosity = 0;
    uint8_t keepFiles = 0;
    uint8_t listingWithoutFile = 0;
    uint8_t useBatchFile = 0;
    uint8_t useTableDispatch = 0;
    uint8_t underWine = 0;
    OwnedStr gccOptions;
    OwnedStr codeOrderFile;
    uint8_t deviceFlagCopy = 0;
    uint32_t typeNameCounter = 0;
    OwnedStr userInit;
    OwnedStr userPostInit;
    bool multiTask = false;
    StringList userTasks;
    bool defaultIsr = false;
    uint32_t userPersistentInit = 0;
    bool userPersistentInitGiven = false;
    bool systemPersistentEmit = false;
    ObjPtrList symbolMappings;
    ISR_List systemIsrs;
    ObjPtrList indirectCallTargets;
    Code indirectCallMacros{CodeTypeC};
    StringList linkSymbols;
    StringList linkOptions;
    SymTab* constantsTable = nullptr;
    SymTab* helperTable = nullptr;
    SymTab* stackUsePragmas = nullptr;
    Procedure* bootProcedure = nullptr;
    Procedure* initProcedure = nullptr;
    Procedure* entryProcedure = nullptr;
    Symbol* ownerSymbol = nullptr;
    Code imageHeader;
    Code programCode;
    NativeImage programImage;
    NativeImage bootBlockImage;
    ObjPtrList* globalCallTargets = nullptr;
    ObjPtrList isrProcedures;
    SymTab* cTypes = nullptr;
    uint8_t strictAliasing = 1;

    // Compile phases.
    int32_t CheckMemoryOptions();
    int32_t CheckSymbolMappings();
    int32_t CompileNative(Procedure* entry, const char* projectName, const char* outputName,
                          const char* entryName, bool library);
    bool ClockTimerVector(char unit, uint32_t& index) const;
    bool IsrInUse(int32_t id) const;
    bool VectorOf(const ISR& isr, uint32_t& index) const;
    void CheckIsrTriple(int32_t id, const char* name, Procedure** table);
    void CheckIsrPair(int32_t id, const char* name, Procedure** table);
    void CheckSoftwareUart();
    void CheckX10Isrs(Procedure** table);
    void CheckSystemIsrGroups(Procedure** table);
    void AddInterruptRange(const char* low, const char* high, ObjPtrList* targets);
    void AddStoredTargets(uint32_t site, const ProgVar& table);
    Procedure* StackPragmaTarget(const Symbol* pragma);
    void PlaceCodeOrderLines(FILE* file, uint32_t& address);
    void SetRegisterConstants();
    void WriteLibraryEntry(FILE* stream, const char* routineName);
    void WriteLocalsSection(FILE* file);
    void WriteProcedureSection(FILE* file);
    void WriteNativeProcedureSection(FILE* file);
    void AddProcedureName(TextLine& row, Procedure* procedure);
    void WriteCallGraphSection(FILE* file);
    void WriteTaskSection(FILE* file);
    void WritePersistentSection(FILE* file);
    void StoreCodeFigures(uint32_t size, uint16_t crc);
    UniquePtrList ramVariables;
    UniquePtrList persistentVariables;
    UniquePtrList progMemItems;
    UniquePtrList bitNibVariables;
    ObjPtrList placedItems;
    enum StackProbeState : uint8_t { StackProbeOff, StackProbeOn, StackProbeSpoiled };
    mutable StackProbeState stackProbe = StackProbeOff;
    ObjPtrList taskStarts;
    UniquePtrList listedProcedures;
    uint32_t ramCursor = 0;
    uint32_t persistentCursor = 0;
    uint32_t staticDataEnd = 0;
    uint32_t codeSize = 0;
    uint32_t imageCrc = 0;
    uint32_t headerPad = 0xFF;
    // The native back end.
    uint32_t SetUpHeap(bool& failed);
    void WriteHeaderStart(FILE* header);
    void WriteModuleFile(Module* module, const char* workDir, const char* headerName,
                         bool withSystemDefs, uint32_t userPersistSize);
    int32_t WriteProcedureBodies(Module* mainModule);
    void WriteConsoleOpening(Code* code);
    void WriteBuildRow(FILE* file, const struct BuildSetup& setup, const char* row);
    void WriteBatchCommands(FILE* file, const struct BuildSetup& setup, const char* errorLine,
                            bool bootBlock, bool listing);
    void PrintBuildLog(const char* path);
    // The error line of a file of the build that could not be written, with errno's reason.
    void ReportUnwritten(const char* path);
    std::string buildLogPath;
    std::string runtimeArchives;
    StringList moduleInits;
    UniquePtrList codeProcedures;
    ObjPtrList classes;
    ObjPtrList taskProcedures;
    bool sharedStringTable = false;
    uint32_t persistentSize = 0;
    uint32_t minHeapSize = 0;
    uint32_t eepromDataSize = 0;
    uint32_t startupAddress = 0;
    std::map<std::string, uint32_t> callMarks;  // linked addresses of the "__vi" marks

    // External files of a native build.
    ExtFileList cppSources{true};
    ExtFileList cSources{true};
    ExtFileList assemblySources{true};
    ExtFileList headers{true};
    StringList objectFiles;
    StringList libraries;
    StringList keptTexts;
};
