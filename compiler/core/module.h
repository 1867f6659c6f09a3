// Module: one compilation unit (a source file, or the system module of built-in names).
// It holds the module's private table, language mode and option words, declares the
// front end's symbols after a duplicate check, and carries the module's messages.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/util/outfile.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/flagwords.h"
#include "compiler/output/extfile.h"

class CallTargets;
class AmbiguousRef;
class Code;
class Namespace;
class ParserBase;
class SymList;

// Language modes.
enum LangMode : int32_t { LangVandrel = 0, LangBasicX = 1, LangPBasic = 2 };

char* ModuleNameFromPath(const char* path);
// Mode 0 forces bits on, 1 forces them off, any other mode returns them to the default.
void ForceBits(uint32_t& on, uint32_t& off, uint32_t bits, int32_t mode);
// A declaration the compiler cannot make raises an internal error naming it.
[[noreturn]] void UnsupportedDeclaration(const char* what);
int32_t ReportAtBlock(Block* block, uint32_t line, int32_t severity, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t VReportAtBlock(Block* block, uint32_t line, int32_t severity, const char* format,
                       va_list args);

class Module : public Block {
public:
    Module(Compiler* compiler, const char* name, const char* path, int32_t number);
    // The system module: named "@sys" when no name is given, without path or table.
    Module(Compiler* compiler, const char* name);
    ~Module() override;

    // Statement and Block operations.
    Compiler* GetCompiler() const override { return compiler; }
    int32_t CodeGenKind() const override;
    Module* GetModule() const override { return const_cast<Module*>(this); }
    Module* GetSystemModule() const override;
    int32_t Depth() const override { return 0; }
    int32_t LanguageMode() const override { return language; }
    uint32_t OptimizeFlags() const override { return OptionWord(); }
    uint32_t WarningFlags() const override { return WarningWord(); }
    Statement* EnclosingFor() const override { return nullptr; }
    int32_t Check() override;
    int32_t CheckAfterParse() override;
    void EmitInitializations(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
    int32_t BlockType() const override { return BlockModule; }
    bool AddSymbol(Symbol* symbol, bool makePrivate) override;
    Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) override;

    // Declaration factories, in slot order.
    virtual Symbol* NewVariable(const char* name, int32_t dataType, void* dimensions,
                                uint32_t flags) override;
    virtual Symbol* NewAliasObject(const char* name, void* dimensions, int32_t dataType,
                                   Expression* host);
    virtual Symbol* NewStringVar(const char* name, int32_t dataType);
    virtual Symbol* DeclareProcedure(Symbol* procedure, bool makePrivate);
    virtual Symbol* DeclareClass(Symbol* cls, bool makePrivate);
    virtual Symbol* DeclareVariable(const char* name, int32_t dataType, void* dimensions,
                                    uint32_t flags);
    virtual Symbol* DeclareAlias(const char* name, void* dimensions, int32_t dataType,
                                 Expression* host, bool makePrivate);
    virtual Symbol* DeclareConstant(const char* name, int32_t dataType, Expression* value,
                                    bool makePrivate);
    virtual Namespace* DeclareNamespace(const char* name, uint32_t flags);
    virtual int32_t FileSymbols();

    Symbol* DeclareEnum(const char* name, bool makePrivate);
    Symbol* DeclareStruct(const char* name, bool makePrivate);
    Symbol* DeclareUnion(const char* name, bool makePrivate);

    Module* NextModule() const { return nextModule; }
    void SetNextModule(Module* module) { nextModule = module; }
    int32_t Number() const { return number; }
    void SetNumber(int32_t value) { number = value; }
    void SetPath(const char* text);
    const char* GetFilePath() const { return path; }
    const char* CNamePrefix();
    char* InitFunctionName(bool force) const;
    void SetLanguage(int32_t mode);
    uint32_t OptionWord() const { return (optionDefault & ~optionOff) | optionOn; }
    uint32_t WarningWord() const { return (warningDefault & ~warningOff) | warningOn; }
    void SetOptimizeBits(uint32_t bits, int32_t mode);
    void SetWarningBits(uint32_t bits, int32_t mode);
    void PushWarningBits();
    void PopWarningBits();
    void SetArrayBase(int16_t value) { arrayBase = value; }
    int16_t GetArrayBase() const { return arrayBase; }
    void SetStringSize(int32_t value) { stringSize = value; }
    int32_t StringSize() const;
    // Bytes added to (or, negative, taken from) each task's computed stack size.
    void SetTaskStackMargin(int32_t value) { taskStackMargin = value; }
    int32_t TaskStackMargin() const { return taskStackMargin; }
    void SetAutoTemp(uint8_t value) { autoTemp = value; }
    uint8_t AutoTemp() const { return autoTemp; }
    bool IsMainModule() const { return mainModule; }
    void SetMainModule(bool value) { mainModule = value; }
    // Modules made for option files print their messages without a module group.
    bool IsNotListed() const { return notListed; }
    void SetNotListed(bool value) { notListed = value; }
    ParserBase* Parser() const { return parser; }
    void SetParser(ParserBase* value) { parser = value; }
    // The line of the last syntax error the parse met.
    uint32_t ErrorLine() const { return errorLine; }
    void SetErrorLine(uint32_t line) { errorLine = line; }
    // Messages reported while the module was parsed.
    int32_t MessageTotal() const { return messageTotal; }
    void AddMessageTotal(int32_t count) { messageTotal += count; }
    uint32_t CurrentLine() const;
    void RequireVersion(const char* text);
    void RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build);
    // Files a data item with the compiler for layout.
    void FileVariable(Symbol* variable);
    int32_t VMessage(uint32_t line, int32_t severity, const char* format, va_list args);
    void SetExternTable(SymTab* table);
    SymTab* ExternTable() const { return externTable; }
    void EnterNamespace(Namespace* ns);
    Namespace* LeaveNamespace();
    Namespace* OpenNamespace() const { return openNamespace; }
    Block* CurrentScope() const;
    Namespace* FindNamespace(const char* name, bool makePrivate, Symbol** other);
    SymTab* TableFor(bool makePrivate);
    void CheckDuplicate(const char* name, int32_t kind, bool makePrivate);
    bool OverloadingAllowed() const { return (OptionWord() & OptOverloadingMask) != 0; }
    int32_t WarnHiding(Symbol* symbol, Block* outer);
    // The task procedures of the program, which value tracking counts, and the filing
    // of a task start with its procedure.
    int32_t TaskCount() const;
    void RecordTaskStart(Statement* taskStart, Procedure* task);
    int32_t ReportAmbiguous(AmbiguousRef* ref, const char* kindNoun, const char* name,
                            uint32_t line, Symbol** single);
    static bool IsAddressSuffix(const char* text, char kind, int32_t language);
    static int32_t AddressSuffixKind(const char* text);

    FILE* OpenOutputFile(const char* directory, const char* extension);
    FILE* GetOutputFile(bool open);
    bool CloseOutputFile();
    const char* OutputFileName() const { return outputFileName; }
    // The C headers this module includes in a native build.
    ExtFileList& Headers() { return headerFiles; }
    bool WriteInitCode(FILE* file) const;
    bool WriteInlineCode(FILE* file) const;
    void AddInlineCode(int32_t kind, const char* sourcePath, uint32_t offset, uint32_t length);
    void EmitInitOf(CodeGen* gen, Symbol* symbol);
    Code& InitText() { return initText; }
    Code& InlineText() { return inlineText; }

    void AddInitVariable(Symbol* variable);
    SymList* InitVariables() const { return initVariables; }

    // Module-level call-target lists: one per procedure name, a later one replacing an
    // earlier one. The list of a procedure is sought here, then among the global lists.
    void AddCallTargets(CallTargets* list);
    CallTargets* FindCallTargets(const Symbol* procedure) const;

private:
    Symbol* Enter(Symbol* symbol, int32_t kind, bool makePrivate);
    SymTab* PrivateTableFor(Namespace* ns);

    Compiler* compiler;
    ParserBase* parser = nullptr;
    uint32_t errorLine = 0;
    int32_t messageTotal = 0;
    int32_t number;
    char* path = nullptr;
    int32_t language = 0;
    int16_t arrayBase = 0;
    int32_t taskStackMargin = 0;
    int32_t stringSize = 0;
    uint32_t optionDefault = DefaultOptionWord;
    uint32_t optionOn = 0;
    uint32_t optionOff = 0;
    uint32_t warningDefault = DefaultWarningWord;
    uint32_t warningOn = 0;
    uint32_t warningOff = 0;
    ValList warningStack;
    ValList warningOnStack;
    ValList warningOffStack;
    bool mainModule = false;
    bool notListed = false;
    uint8_t autoTemp = 0;
    OutputFile outputFile;
    ExtFileList headerFiles{true};
    char* outputFileName = nullptr;
    Namespace* openNamespace = nullptr;
    char* cNamePrefix = nullptr;
    Code initText{CodeTypeC};
    Code inlineText{CodeTypeC};
    SymTab* externTable = nullptr;
    SymList* callTargets = nullptr;
    SymList* initVariables = nullptr;
    Module* nextModule = nullptr;
};
