// Argument sources: the command line and the option files (response files, project
// files, configuration files) it names. Each argument is an option or a file name;
// modules are loaded as soon as they are named. Errors are printed at once, followed by
// the chain of sources that led to them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Compiler;
class Module;
class Parser;
class SourceReader;
class Symbol;
struct RunSettings;

class ArgSource {
public:
    // The command line.
    ArgSource(int argc, char** argv, RunSettings* settings, FILE* messages);
    // A file source named by parent; stream null: a project file that is a module.
    ArgSource(const char* path, FILE* stream, ArgSource* parent);
    ~ArgSource();
    ArgSource(const ArgSource&) = delete;
    ArgSource& operator=(const ArgSource&) = delete;

    // Reads every argument: 0, the first non-zero option result, or for a file the
    // result of its last file name.
    int Process();
    // -1 when the file cannot be read (with a message only when report is set).
    int ReadResponseFile(const char* path, bool report);
    int ReadProjectFile(const char* path, bool report);

    int AddSourceFile(const char* name, bool relative);
    int AddModule(const char* name);
    int AddModuleSafely(const char* name);

    // The number of option files between this source and the command line.
    int Depth() const;
    bool InResponseFile() const;
    bool InProjectFile() const;

    // Prints a message (stream null: standard error); errors of a file source add the
    // chain of sources. Answers the printed length.
    int Error(FILE* stream, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Prints an error to the source's message stream and refuses the option: -1.
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Applies one argument: 0 applied, -1 refused (after a message).
    int ParseOption(const char* argument);
    // Reads a number at cursor (flags: NumberFlags) that must lie in [low, high]; false
    // after a message. Digits or a suffix past 32 bits never wrap into the range.
    bool ParseNumber(const char* option, const char* cursor, const char* valueName, uint32_t& value,
                     int flags, char terminator, uint32_t low = 0, uint32_t high = UINT32_MAX);

    // The symbol options -D and -U.
    int DefineNumber(const char* name, uint32_t value);
    int DefineReal(const char* name, double value);
    int DefineString(const char* name, const char* text);
    int Undefine(const char* name);
    int DefineSymbol(const char* name, const char* valueText, const char* option);

    FILE* MessageStream() const { return messages; }

private:
    struct OptionTable;
    friend struct OptionTable;

    int ProcessCommandLine();
    int ProcessFile();
    int ProcessLine(std::string& line, int& result);
    bool ReadLine(std::string& line);
    // result: that of the file names read so far.
    int ProcessConditionalFile(int result);
    Module* PseudoModule();
    // A -D symbol is also defined for the conditional lines that follow it.
    int ShareWithReader(Symbol* symbol);
    int ReadNested(const char* path, bool report, bool project);
    int PrintChain(FILE* stream) const;
    int VError(FILE* stream, const char* format, va_list args);
    // The unrecognized-option message, with a notice line ("  ...\n") after it when given.
    int ErrorText(const char* argument, const std::string& notice = std::string());
    bool BeforeModules(const char* message);

    // Option groups, tried in the order of the option table.
    int ParseLongOption(const char* argument);
    int ParseShortOption(const char* argument);
    int ParseHelp(const char* argument, const char* suffix);
    int ParseFileOption(const char* argument, char letter, const char* name);
    int ParseCodeType(const char* value);
    int ParseLanguage(const char* argument, const char* value);
    int ParseStringSize(const char* argument, const char* value);
    int ParseTargetDevice(const char* argument, const char* value, bool cpuOnly);
    int ParseDeviceParameter(const char* value);
    int ParseTargetConfig(const char* argument, const char* rest, bool force);
    int ParseApi(const char* argument, const char* rest);
    int ParseOnOffDefault(const char* value, uint32_t mask, const char* message);
    bool ParseOnOff(const char* value, bool& on);
    int ParseDiag(const char* argument, const char* rest);
    int ParseHeapLimit(const char* argument, const char* rest);
    int ParseDefine(const char* argument);
    int ParseDisassemble(const char* argument);
    int ForceOption(uint32_t mask);
    int OpenOutput(const char* argument, const char* name);
    int OpenMap(const char* argument, const char* name);
    int OpenErrorFile(const char* argument, const char* name);
    int OpenListing(const char* name);
    int OpenParseTree(const char* name);
    int OpenDeviceParamFile(const char* name);

    int argc = 0;
    char** argv = nullptr;
    FILE* stream = nullptr;
    const char* fileName = nullptr;
    char* directory = nullptr;
    char* pathCopy = nullptr;
    uint32_t lineNumber = 0;
    FILE* messages = nullptr;
    RunSettings* settings = nullptr;
    ArgSource* parent = nullptr;
    uint8_t fromCommandLine = 0;
    uint8_t responseFile = 0;
    uint8_t projectFile = 0;
    Compiler* compiler = nullptr;
    std::unique_ptr<Parser> parser;
    Module* pseudoModule = nullptr;
    std::unique_ptr<SourceReader> reader;
    // The command line keeps the pseudo modules of all option files until the run
    // ends: their messages refer to them.
    std::vector<Module*> pseudoModules;
};

// Thrown by the options that end the run at once (help texts, -u), so that the entry
// still closes and removes the run's files.
struct RunExit {
    int status;
};

// Number syntax of option values.
enum NumberFlags {
    NumberHexPrefix = 1,  // "0x", "&H"
    NumberHexX = 2,       // "x"
    NumberKilo = 4,       // "K" suffix
    NumberMega = 8,       // "M" suffix
};

// One flag of a flag list: its name (null: none of its own), the long form of the name,
// its bits, whether they are on by default, and its help text (null: no help line).
struct FlagRow {
    const char* name;
    const char* longName;
    uint32_t mask;
    bool byDefault;
    const char* help;
};

// The flags of the optimisation or of the warning options, and the name that sets them all.
struct FlagTable {
    const FlagRow* rows;
    size_t count;
    const char* allName;
    uint32_t allMask;
    const char* allHelp;
    int nameWidth;  // of the help lines
};
extern const FlagTable OptimizationFlags;
extern const FlagTable WarningFlags;

// Applies a comma list of flag names ("no-" clears); false at the first unknown name.
bool ParseFlagList(const char* text, Compiler* compiler, const FlagTable& table, bool warnings);
// The bits of the flag name at the cursor, which moves past it; 0 for no name of the table.
uint32_t LookupFlag(const char*& cursor, const FlagTable& table);
uint32_t LookupWarningFlag(const char* name);

void PrintUsage(FILE* stream, bool full);
void PrintVersion(FILE* stream, Compiler* compiler);
void PrintOptimizationFlags(FILE* stream, const char* indent);
void PrintWarningFlags(FILE* stream, const char* indent);

// Front-end services that options hand their values to.
void SetDefaultClassType(uint32_t flags);
void ImportHeaders(Compiler* compiler, Module* module, uint32_t line, const char* header,
                   const char* symbols, int32_t flag, bool cplusplus);

// In place: skips leading blanks, cuts trailing white space.
char* TrimLine(char* text);
// A quoted text without its quotes (null when unbalanced); other texts as they are.
const char* Unquote(const char* text, int& length);
