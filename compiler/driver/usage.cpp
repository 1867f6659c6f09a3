// Usage, help and version texts, the optimisation and warning flag tables, and the small
// text helpers of the option reader.
#include <cstring>
#include <iterator>
#include <span>

#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/driver/argsource.h"

namespace {

// One row of the help text: the option as typed, and what it does. PrintUsage pads the form to a
// fixed column and prints rows in table order.
struct UsageLine {
    const char* form;
    const char* description;
};

// Printed by both the short and the full help.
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

// Printed by the full help only. PrintUsage recognizes the "-o<flag>" and "-w<flag>" rows by their
// exact text to put the flag lists under them, so rewording either form here means changing the
// comparison there.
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

// One help line per flag that has help text, then the line of the all-flags name and the
// asterisk note.
void PrintFlagHelp(FILE* stream, const char* indent, const FlagTable& table) {
    if (!indent) indent = "";
    // A row without help text is left out of the listing, yet FlagMask still accepts its name. The
    // long name is shown where there is one, though both names work.
    for (const FlagRow& flag : std::span(table.rows, table.count)) {
        if (flag.help)
            fprintf(stream, "%s  %c%-*s- %s\n", indent, flag.byDefault ? '*' : ' ', table.nameWidth,
                    flag.longName ? flag.longName : flag.name, flag.help);
    }
    // The third space fills the column that holds the asterisk in the rows above, so the names
    // line up.
    fprintf(stream, "%s   %-*s- %s\n", indent, table.nameWidth, table.allName, table.allHelp);
    fprintf(stream, "%s  ^ asterisk prefix indicates default flags\n", indent);
}

// Whether the text of the given length is the name.
bool IsName(const char* text, size_t length, const char* name) {
    // The text need not end at the given length, as it may be one name in a comma-separated list.
    // Comparing lengths first keeps a mere prefix from matching. A null name matches nothing,
    // which rows without a long name rely on.
    return name && strlen(name) == length && strncmp(name, text, length) == 0;
}

// The bits of a flag name of the given length; 0 when the table has no such name.
uint32_t FlagMask(const char* text, size_t length, const FlagTable& table) {
    // The all-flags name is tried first, so it wins over a row that has the same name.
    if (IsName(text, length, table.allName)) return table.allMask;
    for (const FlagRow& flag : std::span(table.rows, table.count)) {
        if (IsName(text, length, flag.name) || IsName(text, length, flag.longName))
            return flag.mask;
    }
    return 0;
}

// The rows are generated from options.def. OPTION is defined as nothing, so those entries add no
// row and cannot be set by a flag name; OPTIMIZATION entries have no long name.
const FlagRow OptimizationRows[] = {
#define OPTIMIZATION(name, bit, flag, byDefault, help) {flag, nullptr, bit, byDefault, help},
#define OPTION(name, bit, byDefault)
#include "compiler/core/options.def"
#undef OPTIMIZATION
#undef OPTION
};

// Warnings can carry a second, longer name, which the lookup accepts as well as the first.
const FlagRow WarningRows[] = {
#define WARNING(name, bit, flag, longFlag, byDefault, help) {flag, longFlag, bit, byDefault, help},
#include "compiler/core/warnings.def"
#undef WARNING
};

}  // namespace

// After the rows and their count come the name that selects all flags, the mask it stands for, its
// help text and the width of the name column in the help.
const FlagTable OptimizationFlags = {OptimizationRows, std::size(OptimizationRows),     "optimize",
                                     AllOptimizations, "all affirmative optimizations", 20};
const FlagTable WarningFlags = {WarningRows, std::size(WarningRows), "warnings",
                                AllWarnings, "all warning types",    21};

// Reads one name, up to a comma or the end of the text. On a match the cursor stops at that comma
// or end, and the caller steps over the comma; on an unknown name it stays put and the result is
// 0. Zero therefore cannot serve as the mask of a real flag.
uint32_t LookupFlag(const char*& cursor, const FlagTable& table) {
    size_t length = strcspn(cursor, ",");
    uint32_t mask = FlagMask(cursor, length, table);
    if (mask) cursor += length;
    return mask;
}

// The cursor that moves is this function's own copy, so the caller's pointer stays where it was.
// Anything after a first comma is ignored.
uint32_t LookupWarningFlag(const char* name) { return LookupFlag(name, WarningFlags); }

// Handles a list such as "no-a,b", which clears a and sets b. Flags are applied as they are read,
// so when a later name is unknown the result is false but the earlier ones stay changed. Null or
// empty text also gives false.
bool ParseFlagList(const char* text, Compiler* compiler, const FlagTable& table, bool warnings) {
    if (!text || !*text || !compiler) return false;
    while (*text) {
        // Mode 0 asserts the flag and 1 deasserts it. The prefix counts for one name only, so the
        // mode starts over with each.
        int mode = 0;
        if (strncmp(text, "no-", 3) == 0) {
            mode = 1;
            text += 3;
        }
        uint32_t mask = LookupFlag(text, table);
        if (!mask) return false;
        if (warnings)
            compiler->SetWarningFlags(mask, mode);
        else
            compiler->SetOptionFlags(mask, mode);
        // A comma at the very end is accepted, because the loop then finds no more text.
        if (*text == ',') ++text;
    }
    return true;
}

void PrintOptimizationFlags(FILE* stream, const char* indent) {
    PrintFlagHelp(stream, indent, OptimizationFlags);
}

void PrintWarningFlags(FILE* stream, const char* indent) {
    PrintFlagHelp(stream, indent, WarningFlags);
}

void PrintUsage(FILE* stream, bool full) {
    fputs("Usage: vandrel [options] [file...]\n", stream);
    fputs("Options:\n", stream);
    for (const UsageLine& line : LongUsage)
        fprintf(stream, " %-31s%s\n", line.form, line.description);
    if (!full) return;
    fputs("\nShort form options:\n", stream);
    for (const UsageLine& line : ShortUsage) {
        fprintf(stream, " %-24s%s\n", line.form, line.description);
        bool optimize = strcmp(line.form, "-o<flag>") == 0;
        // The flag lists come from the same tables that the option reader looks names up in, so
        // the help and the accepted names stay in step.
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
    if (stream && compiler) fprintf(stream, "Version %s\n", compiler->VersionString());
}

// Works in place: trailing white space is overwritten with terminators and the result points into
// the caller's buffer, so it must not be freed. "  -s20 \r\n" becomes "-s20", and a blank line
// becomes an empty string. Line ends are removed only at the back.
char* TrimLine(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = strlen(text);
    while (n > 0 && strchr(" \t\r\n\v\f", text[n - 1])) text[--n] = '\0';
    return text;
}

// The result points into text and is not terminated where the closing quote stands, so callers
// must use length: for "abc" in quotes it is 3, with the quote still following. Unquoted text
// comes back whole.
const char* Unquote(const char* text, int& length) {
    length = static_cast<int>(strlen(text));
    if (*text != '"' && *text != '\'') return text;
    // The length test keeps a lone quote from counting as its own closing quote. A missing or
    // different closing quote gives null, whereas an empty quoted string gives a non-null pointer
    // with length 0.
    if (length < 2 || text[length - 1] != *text) {
        length = 0;
        return nullptr;
    }
    length -= 2;
    return text + 1;
}
