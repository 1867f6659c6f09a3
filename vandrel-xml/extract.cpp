// The extraction pipeline. The chip's GNU preprocessor expands the header, castxml
// writes its declarations in GCC-XML form for the chip's type sizes, the preprocessor
// dumps the macros, and the literal macros are added as Define elements. The output file
// is an OutputFile: put in place only on success. castxml's XML comes through a pipe and
// is written here, so that a write that fails is seen and said.
#include "vandrel-xml/extract.h"

#include "common/util/files.h"
#include "common/util/outfile.h"
#include "common/util/process.h"
#include "common/util/strings.h"
#include "vandrel-xml/defines.h"

#include <cstdio>
#include <cstring>

namespace {

using Args = std::vector<std::string>;

// A new empty temporary file "vandrel_XXXXXX.tmp"; empty on failure.
std::string CreateTempFile() {
    OwnedStr name(CreateUniqueFile(nullptr, "vandrel_", ".tmp"));
    if (!name) {
        fprintf(stderr, "Error: can't create a temporary file in \"%s\"\n", TempDirectory());
        return {};
    }
    return name.get();
}

// A path as a tool's operand: one that starts with '-' would be read as an option.
std::string Operand(const std::string& path) { return path.starts_with("-") ? "./" + path : path; }

// The chip's compiler and its machine option.
Args Compiler(const Settings& settings) {
    if (settings.device == "avr") return {"avr-gcc", "-mmcu=" + settings.mcu};
    return {"xtensa-lx106-elf-gcc"};
}

// The options that select how the header is read: language and include directories.
void AddSourceOptions(Args& args, const Settings& settings) {
    args.insert(args.end(), {"-x", settings.languageOption});
    args.insert(args.end(), settings.includeOptions.begin(), settings.includeOptions.end());
}

// Preprocessing (mode "-E") or macro dump (mode "-dD") of the header into a file.
Args PreprocessCommand(const Settings& settings, const Args& mode, const std::string& output) {
    Args args = Compiler(settings);
    args.insert(args.begin() + 1, mode.begin(), mode.end());
    AddSourceOptions(args, settings);
    args.insert(args.end(), {"-o", output, Operand(settings.inputHeader)});
    return args;
}

// castxml takes the predefined macros and include directories from the chip's compiler
// and its type sizes from a clang target: the AVR target, or a 32-bit little-endian one
// with unsigned char and a 16-bit wchar_t like the ESP8266's. It reads the header itself,
// so that the File elements name the real headers and lines.
Args DeclarationCommand(const Settings& settings, const std::string& output) {
    Args args = {"castxml", "--castxml-gccxml",
                 settings.languageOption == "c" ? "--castxml-cc-gnu-c" : "--castxml-cc-gnu", "("};
    Args compiler = Compiler(settings);
    args.insert(args.end(), compiler.begin(), compiler.end());
    args.push_back(")");
    if (settings.device == "avr")
        args.insert(args.end(), {"--target=avr", "-Wno-avr-rtlib-linking-quirks"});
    else
        args.insert(args.end(), {"--target=arm-none-eabi", "-fshort-wchar"});
    // The header is the main file here; "#pragma once" in it is normal.
    args.insert(args.end(), {"-Wno-unused-command-line-argument", "-Wno-pragma-once-outside-header",
                             "-DVANDREL_IMPORT", "-DVANDREL_APP"});
    AddSourceOptions(args, settings);
    if (!settings.startSymbols.empty())
        args.insert(args.end(), {"--castxml-start", settings.startSymbols});
    args.insert(args.end(), {"-o", output, Operand(settings.inputHeader)});
    return args;
}

// The command line of a tool, on standard error from verbosity 2 on.
void EchoCommand(const Args& args, unsigned verbosity) {
    if (verbosity >= 2) fprintf(stderr, "%s\n", CommandText(args).c_str());
    fflush(stdout);
}

// The argument vector of a tool, null-terminated, over the strings of args.
std::vector<const char*> ArgumentVector(const Args& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return argv;
}

// A tool that could not be started: said, and 1.
int NotStarted(const Args& args) {
    fprintf(stderr, "Error: can't run \"%s\"\n", args[0].c_str());
    return 1;
}

// Runs one tool; its exit code, or 1 when it could not be started.
int RunTool(const Args& args, unsigned verbosity) {
    EchoCommand(args, verbosity);
    uint32_t exitCode;
    if (!RunProcess(ArgumentVector(args).data(), exitCode, nullptr)) return NotStarted(args);
    return static_cast<int>(exitCode);
}

// Runs castxml with its XML on standard output, written to the output file's stream; a
// write that fails is said with the output's name, and 1.
int RunDeclarations(const Settings& settings, OutputFile& xml) {
    Args args = DeclarationCommand(settings, "-");
    EchoCommand(args, settings.verbosity);
    uint32_t exitCode;
    bool written;
    if (!RunProcessToStream(ArgumentVector(args).data(), exitCode, nullptr, xml.Stream(),
                            written))
        return NotStarted(args);
    if (!written) {
        fprintf(stderr, "Error: can't write \"%s\"\n", settings.outputXmlFile.c_str());
        return 1;
    }
    return static_cast<int>(exitCode);
}

// Warns of each start symbol that the XML names nowhere: castxml passes over a name it
// does not find without a word.
void WarnMissingStartSymbols(const Settings& settings, const char* xmlFile) {
    if (settings.startSymbols.empty()) return;
    std::string text;
    if (FILE* file = fopen(xmlFile, "rb")) {
        char buffer[65536];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        fclose(file);
    }
    size_t start = 0;
    while (start <= settings.startSymbols.size()) {
        size_t comma = settings.startSymbols.find(',', start);
        if (comma == std::string::npos) comma = settings.startSymbols.size();
        const std::string symbol = settings.startSymbols.substr(start, comma - start);
        const size_t colons = symbol.rfind("::");
        const std::string last = colons == std::string::npos ? symbol : symbol.substr(colons + 2);
        if (!last.empty() && text.find(" name=\"" + last + "\"") == std::string::npos)
            fprintf(stderr, "Warning: \"%s\" is not declared in \"%s\"\n", symbol.c_str(),
                    settings.inputHeader.c_str());
        start = comma + 1;
    }
}

// The four steps, each only after the previous one succeeded.
int RunSteps(const Settings& settings, const std::string& preprocessed,
             const std::string& macroDump, OutputFile& xml) {
    int result = RunTool(
        PreprocessCommand(settings, {"-DVANDREL_IMPORT", "-DVANDREL_APP", "-E"}, preprocessed),
        settings.verbosity);
    if (result == 0) result = RunDeclarations(settings, xml);
    if (result == 0)
        result = RunTool(PreprocessCommand(settings, {"-D__vandrel", "-E", "-dD"}, macroDump),
                         settings.verbosity);
    if (result == 0 && AppendDefines(xml.TempName(), macroDump.c_str()) != 0) {
        fprintf(stderr, "Error: can't write the macro definitions to \"%s\"\n",
                settings.outputXmlFile.c_str());
        result = 1;
    }
    if (result == 0) WarnMissingStartSymbols(settings, xml.TempName());
    return result;
}

}  // namespace

std::string CommandText(const Args& args) {
    std::string text;
    for (const std::string& arg : args) {
        if (!text.empty()) text += ' ';
        text += arg.find(' ') == std::string::npos ? arg : '"' + arg + '"';
    }
    return text;
}

int ExtractDeclarations(const Settings& settings) {
    // A signal that ends the run stops the step at work; the temporary files go first.
    InterruptGuard guard;
    std::string preprocessed = CreateTempFile();
    std::string macroDump = preprocessed.empty() ? "" : CreateTempFile();
    OutputFile xml;
    int result = 1;
    if (!xml.Open(settings.outputXmlFile.c_str()))
        fprintf(stderr, "Error: can't write \"%s\"\n", settings.outputXmlFile.c_str());
    else if (!macroDump.empty())
        result = RunSteps(settings, preprocessed, macroDump, xml);
    if (result == 0 && !xml.Commit()) {
        fprintf(stderr, "Error: can't write \"%s\"\n", settings.outputXmlFile.c_str());
        result = 1;
    }
    xml.Discard();
    if (!settings.keepFlag) {
        for (const std::string& name : {preprocessed, macroDump})
            if (!name.empty()) remove(name.c_str());
    }
    return result;
}
