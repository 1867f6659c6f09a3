// Usage, help and version texts, the optimisation and warning flag tables, and the small
// text helpers of the option reader.
#include <cstring>

#include "compiler/core/compiler.h"
#include "compiler/driver/argsource.h"

namespace {

struct UsageLine {
    const char* form;
    const char* description;
};

const UsageLine LongUsage[] = {
    {"--help", "Display abbreviated help information"},
    {"--help-all", "Display full help information"},
    {"--help-optimize", "Display the optimization flags"},
    {"--help-warning", "Display the warning flags"},
    {"--version", "Display the compiler version"},
    {"--error=<file>", "Write messages to a file instead of stderr"},
    {"--map=<file>", "Specify the map file name"},
    {"--no-map", "Suppress the map file"},
    {"--called-by-list", "Add the called-by lists to the map file"},
    {"--calls-list", "Add the calls lists to the map file"},
    {"--out=<file>", "Specify the output file name or directory"},
    {"--no-code", "Compile without writing an output file"},
    {"--code-type=<code-type>", "Specify the code type (tqvm, c, cpp, lib, sys)"},
    {"--directory=<dir>", "Change the current directory"},
    {"--project=<file>", "Specify a project file (one filename per line)"},
    {"--args=<file>", "Read options from a response file"},
    {"--entry=<sub>", "Specify the entry point (default is Main)"},
    {"--create-library[=<file>]", "Create a library instead of a program"},
    {"--include-path=[<path-list>]", "Specify the include directories"},
    {"--allow-conditionals", "Allow conditional lines in option files"},
    {"--language=<lang>", "Specify the language (vandrel, basicx, pbasic)"},
    {"--alloc-str=on|off|default", "Specify allocated string mode"},
    {"--string-size=<num>", "Specify the default string size"},
    {"--strict=on|off|default", "Specify strict mode"},
    {"--array-base=<num>", "Specify the default array base (0 or 1)"},
    {"--target-device=<device>", "Specify the target device"},
    {"--device-parameter=<name>,<val>", "Specify a device parameter"},
    {"--target-config[=<file>]", "Read the target configuration file"},
    {"--target-config-force[=<file>]", "Read the target configuration file on any device"},
    {"--code-limit=<value>", "Specify the code size limit"},
    {"--no-analyze-stack-use", "Skip the stack use analysis"},
    {"--main-task-stack-size=<value>", "Specify the heap limit via the main task size"},
    {"--heap-size=<value>", "Specify the heap size"},
    {"--heap-limit=<value>", "Specify the heap limit as an absolute address"},
    {"--keep-files", "Keep the intermediate files of a native build"},
    {"--use-batch-file", "Build with a batch file instead of a makefile"},
    {"--temp-dir=<dir>", "Specify the directory for intermediate files"},
    {"--gcc-opts", "Specify additional options to pass on to gcc"},
    {"--objects", "Enable classes and objects"},
    {"--overload", "Enable procedure overloading"},
    {"--namespaces", "Enable namespaces"},
    {"--name-style=<style>", "Specify the identifier style (Basic, C, Extended)"},
    {"--list[=<file>]", "Request a listing output, default:stdout"},
    {"--api[(<width>)][=<file>]", "Request an API file"},
    {"--error-limit=<num>", "Specify the number of messages that stops compilation"},
    {"--error-format=[<str>]", "Specify the message location format (default %f:%l:)"},
    {"--optimize=<opt type>", "Enable or disable optimizations"},
    {"--warn=<warning type>", "Enable or disable warnings"},
    {"--warning-is-error", "Treat all warnings as errors"},
};

const UsageLine ShortUsage[] = {
    {"-h[h]", "Display partial [or full] help information"},
    {"-D<id>[=<value>]", "Define a symbol"},
    {"-U<id>", "Remove a symbol definition"},
    {"-I[<path-list>]", "Specify the include directories"},
    {"-l<language>", "Specify the language"},
    {"-fe<file>", "Write messages to a file"},
    {"-fm<file>", "Specify the map file name"},
    {"-fo<file>", "Specify the output file name or directory"},
    {"-fp<file>", "Specify a project file"},
    {"-fa<file>", "Read options from a response file"},
    {"-fl[<file>]", "Request a listing output"},
    {"-fd<file>", "Request the device configuration parameters"},
    {"-s<num>", "Specify the default string size"},
    {"-t[<file>]", "Request a parse tree output (for debugging)"},
    {"-o<flag>", "Enable or disable an optimization"},
    {"-w<flag>", "Enable or disable a warning"},
};

struct FlagHelp {
    const char* name;
    bool byDefault;
    const char* description;
};

const FlagHelp OptimizationHelp[] = {
    {"constant-folding", true, "constant values may be combined"},
    {"constant-propagation", true, "deduce constant values over multiple statements"},
    {"expression-order", true, "expression order may be rearranged"},
    {"inline", true, "substitute in-line code in place of calls"},
    {"preserve-parens", false, "preserve parenthetical sub-expressions"},
    {"strength-reduction", true, "substitute more efficient expressions"},
    {"string-pooling", true, "detect multiple use of identical strings"},
    {"unreachable-code", true, "eliminate unreachable code within procedures"},
    {"unreferenced-code", true, "eliminate uninvoked procedures"},
    {"unreferenced-vars", true, "eliminate unused variables"},
    {"use-identities", true, "simplify by using mathematical identities"},
    {"useless-code", true, "eliminate code having no useful purpose"},
};

const FlagHelp WarningHelp[] = {
    {"array-bounds", true, "a constant index is outside of array bounds"},
    {"case-overlap", true, "the same value used in multiple case expressions"},
    {"calltask-byref", true, "use of ByRef parameters in a task main routine"},
    {"data-range", true, "an assigned data value exceeds allowable range"},
    {"for-loop-termination", true, "a For loop that may not terminate properly"},
    {"hidden-data", true, "a declaration hides a previously defined item"},
    {"never-returns", true, "procedure never returns"},
    {"questionable-code", true, "use of ill-advised code"},
    {"structure-compare", true, "comparing structures containing allocated Strings"},
    {"task-stack-size", true, "use of a task stack that may be too small"},
    {"undefined-variable", true, "use of uninitialized data, return value not set"},
    {"unused-parameter", false, "subroutine/function parameter not used"},
    {"unused-procedure", false, "subroutine/function not used"},
    {"useless-code", true, "presence of pointless or ineffective code"},
};

// One help line per flag, then the line of the all-flags name and the asterisk note.
template <size_t N>
void PrintFlagHelp(FILE* stream, const char* indent, const FlagHelp (&table)[N], int width,
                   const char* allName, const char* allText) {
    if (!indent)
        indent = "";
    for (const FlagHelp& flag : table)
        fprintf(stream, "%s  %c%-*s- %s\n", indent, flag.byDefault ? '*' : ' ', width,
                flag.name, flag.description);
    fprintf(stream, "%s   %-*s- %s\n", indent, width, allName, allText);
    fprintf(stream, "%s  ^ asterisk prefix indicates default flags\n", indent);
}

}  // namespace

const OptionFlag OptimizationFlags[] = {
    {"optimize", 0x3FDF},
    {"strength-reduction", 0x1},
    {"constant-folding", 0x2},
    {"constant-propagation", 0x4},
    {"use-identities", 0x8},
    {"expression-order", 0x10},
    {"preserve-parens", 0x20},
    {"unreferenced-vars", 0x40},
    {"unreferenced-code", 0x80},
    {"unreachable-code", 0x100},
    {"useless-code", 0x200},
    {"inline", 0x400},
    {"string-pooling", 0x800},
    {"jump-reduction", 0x1000},
    {nullptr, 0},
};

const OptionFlag WarningFlags[] = {
    {"warnings", 0xFFFFFFFF},
    {"undefined-var", 0x2},
    {"undefined-variable", 0x2},
    {"data-range", 0x4},
    {"questionable-code", 0x8},
    {"hidden-data", 0x10},
    {"unused-param", 0x20},
    {"unused-parameter", 0x20},
    {"unused-proc", 0x2000},
    {"unused-procedure", 0x2000},
    {"useless-code", 0x40},
    {"never-returns", 0x80},
    {"case-overlap", 0x200},
    {"array-bounds", 0x100},
    {"calltask-byref", 0x1},
    {"for-loop-termination", 0x400},
    {"structure-compare", 0x800},
    {"task-stack-size", 0x1000},
    {nullptr, 0},
};

uint32_t LookupFlag(const char*& cursor, const OptionFlag* table) {
    size_t length = strcspn(cursor, ",");
    for (const OptionFlag* flag = table; flag->name; ++flag) {
        if (strlen(flag->name) == length && strncmp(flag->name, cursor, length) == 0) {
            cursor += length;
            return flag->mask;
        }
    }
    return 0;
}

uint32_t LookupWarningFlag(const char* name) {
    return LookupFlag(name, WarningFlags);
}

bool ParseFlagList(const char* text, Compiler* compiler, const OptionFlag* table, bool warnings) {
    if (!text || !*text || !compiler)
        return false;
    while (*text) {
        int mode = 0;
        if (strncmp(text, "no-", 3) == 0) {
            mode = 1;
            text += 3;
        }
        uint32_t mask = LookupFlag(text, table);
        if (!mask)
            return false;
        if (warnings)
            compiler->SetWarningFlags(mask, mode);
        else
            compiler->SetOptionFlags(mask, mode);
        if (*text == ',')
            ++text;
    }
    return true;
}

void PrintOptimizationFlags(FILE* stream, const char* indent) {
    PrintFlagHelp(stream, indent, OptimizationHelp, 20, "optimize",
                  "all affirmative optimizations");
}

void PrintWarningFlags(FILE* stream, const char* indent) {
    PrintFlagHelp(stream, indent, WarningHelp, 21, "warnings", "all warning types");
}

void PrintUsage(FILE* stream, bool full) {
    fputs("Usage: vandrel [options] [file...]\n", stream);
    fputs("Options:\n", stream);
    for (const UsageLine& line : LongUsage)
        fprintf(stream, " %-31s%s\n", line.form, line.description);
    if (!full)
        return;
    fputs("\nShort form options:\n", stream);
    for (const UsageLine& line : ShortUsage) {
        fprintf(stream, " %-24s%s\n", line.form, line.description);
        bool optimize = strcmp(line.form, "-o<flag>") == 0;
        if (optimize || strcmp(line.form, "-w<flag>") == 0) {
            fputs("   Flags (add prefix no- to deassert)\n", stream);
            if (optimize)
                PrintOptimizationFlags(stream, "   ");
            else
                PrintWarningFlags(stream, "   ");
        }
    }
}

void PrintVersion(FILE* stream, Compiler* compiler) {
    if (stream && compiler)
        fprintf(stream, "Version %s\n", compiler->VersionString());
}

char* TrimLine(char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    size_t n = strlen(text);
    while (n > 0 && strchr(" \t\r\n\v\f", text[n - 1]))
        text[--n] = '\0';
    return text;
}

const char* Unquote(const char* text, int& length) {
    length = static_cast<int>(strlen(text));
    if (*text != '"' && *text != '\'')
        return text;
    if (length < 2 || text[length - 1] != *text) {
        length = 0;
        return nullptr;
    }
    length -= 2;
    return text + 1;
}
