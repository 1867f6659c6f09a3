// Compiler: the one compilation object of a run, the root scope of every module. It
// owns the modules, the global symbol table, the diagnostics list and the settings
// that new modules copy.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "compiler/core/block.h"
#include "compiler/core/errlist.h"

class Device;
class Module;
class SymTab;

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
    int32_t Error(int32_t severity, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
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
    void SetDefaultStringSize(int32_t value) { defaultStringSize = value; }
    int32_t DefaultStringSize() const { return defaultStringSize; }
    void SetLanguageMode(int32_t mode) { languageMode = mode; }
    void SetOptionFlags(uint32_t mask, int32_t mode);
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

private:
    int32_t codeType = 5;  // not yet set
    Device* device = nullptr;
    CodeGen* codeGen = nullptr;
    int32_t moduleCount = 0;
    Module* firstModule = nullptr;
    Module* lastModule = nullptr;
    Module* systemModule = nullptr;
    ErrList diagnostics;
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
};
