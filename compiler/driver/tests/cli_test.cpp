// Runs the real vandrel program: argument vector, environment and option files in a
// temporary directory in; standard output, standard error, exit status and the files
// left behind out. The program is reached through a link in that directory, so the
// configuration file beside it belongs to the case alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler/driver/tests/sandbox.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

namespace fs = std::filesystem;

namespace {

using vdtest::ReadText;
using vdtest::RunResult;
using vdcli::ExpectText;
using vdcli::Sandbox;

struct CliCase {
    // CaseName turns this into the test's name, so two rows of one table must still differ after
    // every character other than a letter or digit has become '_'.
    const char* name;
    // The arguments behind the program's name, in order. The order matters in many rows: a target
    // device given after a module, for example, is an error.
    std::vector<std::string> args;
    // Variables by name, handed to the sandbox together with the arguments.
    std::map<std::string, std::string> env;
    // Names are relative to the sandbox and may contain folders. A text that holds a NUL byte
    // needs its length spelled out, since a string built from a literal would stop there:
    // "--no-map\n-DX=1", the NUL and "--bogus\n" make 9 + 5 + 1 + 8 = 23 bytes.
    std::map<std::string, std::string> files;  // written before the run
    // The exact exit status. A command line whose options are all accepted still ends with 1 when
    // it names no module and asks for nothing else.
    int status;
    // Given whole where the full output is known. Rows that know only a piece of it put "~" in
    // front, as with the usage text, of which only the first lines are held here.
    std::string out;
    // Written in the same two ways as the output. An empty text says that nothing may appear on
    // standard error, so a successful row also catches a stray message.
    std::string err;
    // An empty text stands for a file that must have nothing to read, as when a failed run may not
    // leave an image. The default lets a row that expects no files stop after err.
    std::map<std::string, std::string> after = {};  // files expected after the run
};

// Serves as the sign of success in rows that only test options. The run reaches this message once
// each option has been accepted, so any option error would show up in its place.
const char* const NoModules = "No modules processed.\n";
// A program for the default device, with one procedure besides its entry.
const char* const GoodProgram =
    "Public Total As Integer\n"
    "Public Sub Main()\n    Total = 1\nEnd Sub\n"
    "Public Sub Helper(ByVal n As Integer)\n    Total = n\nEnd Sub\n";
// Only the beginning of the text, so the rows put "~" before it.
const char* const Usage = "Usage: vandrel [options] [file...]\nOptions:\n";
// A PBasic program long enough to reach the error limit (100) when it is read as Vandrel.
std::string LongPBasicProgram() {
    std::string text = "' {$STAMP BS2}\n";
    // Every name is different. With 120 declarations there are 20 more than the limit needs, so
    // the run ends at the limit and not at the end of the text.
    for (int i = 0; i < 120; i++) text += "x" + std::to_string(i) + " VAR Byte\n";
    return text;
}
// The flag lists, mark for mark and column for column.
const char* const OptimizationHelp =
    "Optimization flags (add prefix no- to deassert)\n"
    "  *constant-folding    - constant values may be combined\n"
    "  *constant-propagation- deduce constant values over multiple statements\n"
    "  *expression-order    - expression order may be rearranged\n"
    "  *inline              - substitute in-line code in place of calls\n"
    "   preserve-parens     - preserve parenthetical sub-expressions\n"
    "  *strength-reduction  - substitute more efficient expressions\n"
    "  *string-pooling      - detect multiple use of identical strings\n"
    "  *unreachable-code    - eliminate unreachable code within procedures\n"
    "  *unreferenced-code   - eliminate uninvoked procedures\n"
    "  *unreferenced-vars   - eliminate unused variables\n"
    "  *use-identities      - simplify by using mathematical identities\n"
    "  *useless-code        - eliminate code having no useful purpose\n"
    "   optimize            - all affirmative optimizations\n"
    "  ^ asterisk prefix indicates default flags\n";
// Compared as a whole by two rows, so a new warning flag, a changed default or a shifted column
// has to be entered here too. The --help-all row holds the first flag line once more with a deeper
// indent.
const char* const WarningHelp =
    "Warning flags (add prefix no- to deassert)\n"
    "  *array-bounds         - a constant index is outside of array bounds\n"
    "  *case-overlap         - the same value used in multiple case expressions\n"
    "  *calltask-byref       - use of ByRef parameters in a task main routine\n"
    "  *data-range           - an assigned data value exceeds allowable range\n"
    "  *for-loop-termination - a For loop that may not terminate properly\n"
    "  *hidden-data          - a declaration hides a previously defined item\n"
    "  *never-returns        - procedure never returns\n"
    "  *questionable-code    - use of ill-advised code\n"
    "  *structure-compare    - comparing structures containing allocated Strings\n"
    "  *task-stack-size      - use of a task stack that may be too small\n"
    "  *undefined-variable   - use of uninitialized data, return value not set\n"
    "   unused-parameter     - subroutine/function parameter not used\n"
    "   unused-procedure     - subroutine/function not used\n"
    "  *useless-code         - presence of pointless or ineffective code\n"
    "   warnings             - all warning types\n"
    "  ^ asterisk prefix indicates default flags\n";

// Many rows show indirectly that an option was read. With -fdparams.txt the parameter file
// appears, and a conditional branch that must be skipped holds --bogus, which would give an error
// if it were read. Rows on failure put an earlier file in place, such as "GOOD IMAGE\n", and
// expect the same text afterwards, which shows that output is not written over before the run has
// succeeded. Rows on number ranges use the first value past the end, such as 256 for a string size
// of at most 255.
const CliCase Cases[] = {
    {"no arguments: short usage, status 1", {}, {}, {}, 1, std::string("~") + Usage, ""},
    {"--help", {"--help"}, {}, {}, 0, std::string("~") + Usage, ""},
    {"--help-all adds the short forms and flag lists",
     {"--help-all"},
     {},
     {},
     0,
     "~\nShort form options:\n -h[h]                   Display partial [or full] help "
     "information\n",
     ""},
    {"--help-optimize", {"--help-optimize"}, {}, {}, 0, OptimizationHelp, ""},
    {"-ho", {"-ho"}, {}, {}, 0, OptimizationHelp, ""},
    {"--help-warning", {"--help-warning"}, {}, {}, 0, WarningHelp, ""},
    {"-hw", {"-hw"}, {}, {}, 0, WarningHelp, ""},
    {"--help-all indents both flag lists",
     {"--help-all"},
     {},
     {},
     0,
     "~ -w<flag>                Enable or disable a warning\n"
     "   Flags (add prefix no- to deassert)\n"
     "     *array-bounds         - a constant index is outside of array bounds\n",
     ""},
    {"/?? prints the full usage", {"/??"}, {}, {}, 0, "~\nShort form options:\n", ""},
    {"/? followed by more is no help option",
     {"/?x"},
     {},
     {},
     1,
     "",
     "Error: unrecognized option - \"/?x\"\n"},
    {"-hh is no help option", {"-hh"}, {}, {}, 1, "", "Error: unrecognized option - \"-hh\"\n"},
    {"--version alone ends with 0", {"--version"}, {}, {}, 0, "Version 4.3.14\n", ""},
    {"long names match as prefixes", {"--versionX"}, {}, {}, 0, "Version 4.3.14\n", ""},
    {"--version, then the run goes on",
     {"--version", "main.bas"},
     {},
     {{"main.bas", GoodProgram}},
     0,
     "~Version 4.3.14\nNo errors.  Target device: TQ24",
     ""},
    {"--version does not hide an option error",
     {"--version", "--frobnicate"},
     {},
     {},
     1,
     "Version 4.3.14\n",
     "Error: unrecognized option - \"--frobnicate\"\n"},
    {"text after --api is refused, the run goes on",
     {"--apiX"},
     {},
     {},
     1,
     "",
     "Error: badly formed option \"--apiX\"\n"},
    {"unrecognised option",
     {"--frobnicate"},
     {},
     {},
     1,
     "",
     "Error: unrecognized option - \"--frobnicate\"\n"},
    {"an option's value apart from it: the notice shows the \"=\"",
     {"--target-device", "ATmega328P"},
     {},
     {},
     1,
     "",
     "Error: unrecognized option - \"--target-device\"\n"
     "  the option takes its value after \"=\": --target-device=VALUE\n"},
    {"the notice comes before the chain of option files",
     {"-faargs.rsp"},
     {},
     {{"args.rsp", "--out\n"}},
     1,
     "",
     "Error: unrecognized option - \"--out\"\n"
     "  the option takes its value after \"=\": --out=VALUE\n"
     "  appeared on line 1 of file \"args.rsp\"\n    invoked from command line\n"},
    {"error inside a response file names its origin",
     {"-faargs.rsp"},
     {},
     {{"args.rsp", "# options\n--bogus\n--no-map\n"}},
     1,
     "",
     "Error: unrecognized option - \"--bogus\"\n"
     "  appeared on line 2 of file \"args.rsp\"\n    invoked from command line\n"},
    {"response files do not nest",
     {"--args=a.rsp"},
     {},
     {{"a.rsp", "-fab.rsp\n"}, {"b.rsp", "--no-map\n"}},
     1,
     "",
     "Error: nesting of response files is not allowed - \"b.rsp\"\n"
     "  appeared on line 1 of file \"a.rsp\"\n    invoked from command line\n"},
    {"project files do not nest",
     {"-fpa.prj"},
     {},
     {{"a.prj", "\n-fpb.prj\n"}, {"b.prj", ""}},
     1,
     "",
     "Error: nesting of project files is not allowed - \"b.prj\"\n"
     "  appeared on line 2 of file \"a.prj\"\n    invoked from command line\n"},
    {"a project file named by the current vandrel.cfg ends",
     {"-fpa.prj"},
     {},
     {{"a.prj", "--no-map\n"}, {"vandrel.cfg", "-fpa.prj\n"}},
     1,
     "",
     "~Error: option files nested too deeply - \"vandrel.cfg\"\n"},
    {"an option file line is read whole",
     {"-faa.rsp"},
     {},
     {{"a.rsp", "--entry=" + std::string(400, 'M') + "\n--bogus\n"}},
     1,
     "",
     "~appeared on line 2 of file"},
    // A NUL byte would cut the line short without a word.
    {"a NUL byte in an option file line",
     {"-faa.rsp"},
     {},
     {{"a.rsp", std::string("--no-map\n-DX=1\0--bogus\n", 23)}},
     1,
     "",
     "Error: line 2 of file \"a.rsp\" holds a NUL byte\n"
     "  appeared on line 2 of file \"a.rsp\"\n    invoked from command line\n"},
    {"a NUL byte in a conditional option file line",
     {"-faa.rsp"},
     {},
     {{"a.rsp", std::string("#!allow-conditionals\n-DX=1\0--bogus\n", 35)}},
     1,
     "",
     "Error: line 2 of file \"a.rsp\" holds a NUL byte\n"
     "  appeared on line 2 of file \"a.rsp\"\n    invoked from command line\n"},
    {"#!allow-conditionals option file",
     {"-facond.rsp", "-fdparams.txt"},
     {},
     {{"cond.rsp", "#!allow-conditionals\n--no-map\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"conditional lines choose options by the predefined constants",
     {"-facond.rsp"},
     {},
     {{"cond.rsp",
       "#!allow-conditionals\n"
       "#if Version.Value >= &H40300 And Version.String = \"4.3.14\"\n"
       "-fdparams.txt\n#else\n--bogus\n#endif\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"conditional lines see -D names, #define and #undef",
     {"-DFAST", "-facond.rsp"},
     {},
     {{"cond.rsp",
       "--allow-conditionals\n"
       "#ifndef FAST\n--bogus\n"
       "#elseif defined(FAST) And Not defined(SLOW)\n-DLEVEL=3\n#endif\n"
       "#if LEVEL * 2 - 1 = 5 And 7 \\ 2 = 3 And 7 Mod 4 = 3 And -2 + 3 = 1\n"
       "#define OUT = \"params\" & \".txt\"\n#endif\n"
       "#undef LEVEL\n#ifdef LEVEL\n--bogus\n#endif\n"
       "#if OUT <> \"params.txt\"\n--bogus\n#elseif Undefined_Name\n"
       "-fdparams.txt\n#endif\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"without the first line conditional lines are comments",
     {"-faplain.rsp"},
     {},
     {{"plain.rsp", "#if 0\n-fdparams.txt\n#endif\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"--allow-conditionals applies to later option files",
     {"--allow-conditionals", "-fab.rsp"},
     {},
     {{"b.rsp", "#if 0\n--bogus\n#endif\n-fdparams.txt\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"conditional directive errors at the option file's line",
     {"-facond.rsp"},
     {},
     {{"cond.rsp",
       "#!allow-conditionals\n#if 1 +\n#endif\n#if (1\n#endif\n#if 1 2\n#endif\n"
       "#ifdef\n#endif\n#define X\n#define X = 2\n#else\n#if 0\n#if 1 +\n"
       "#endif\n#else junk\n#else\n#define 3\n"}},
     1,
     "",
     "cond.rsp:2: Error: syntax error in conditional expression, missing operand near\n"
     "cond.rsp:4: Error: unbalanced left parenthesis\n"
     "cond.rsp:6: Error: syntax error in conditional expression, missing operator near\n"
     "cond.rsp:8: Error: expected identifier following '#ifdef'\n"
     "cond.rsp:11: Error: identifier \"X\" is already defined\n"
     "cond.rsp:12: Error: invalid use of '#Else'\n"
     "cond.rsp:16: Error: expected EOL following '#else'\n"
     "cond.rsp:17: Error: invalid use of '#Else'\n"
     "cond.rsp:18: Error: expected identifier following '#define'\n"
     "cond.rsp:19: Error: end-of-file reached with one or more open conditionals\n"
     "Total errors: 10\n"},
    {"an option error inside a conditional file names its line",
     {"-facond.rsp"},
     {},
     {{"cond.rsp", "#!allow-conditionals\n#if 1\n\n--bogus\n#endif\n"}},
     1,
     "",
     "Error: unrecognized option - \"--bogus\"\n"
     "  appeared on line 4 of file \"cond.rsp\"\n    invoked from command line\n"},
    {"number syntax of limits",
     {"--code-limit=32K", "--ram-size=0x800", "--ram-start=&H100", "--heap-size=&h80",
      "--error-limit=20", "--api(72)"},
     {},
     {},
     1,
     "",
     NoModules},
    {"K with a trailing letter",
     {"--code-limit=32KB"},
     {},
     {},
     1,
     "",
     "Error: invalid character in code limit value - \"--code-limit=32KB\"\n"},
    {"the error limit is decimal only",
     {"--error-limit=0x10"},
     {},
     {},
     1,
     "",
     "Error: invalid character in error limit value - \"--error-limit=0x10\"\n"},
    // Every number is held to the range its option can use, never wrapped.
    {"a number past 32 bits",
     {"--code-limit=4294967296"},
     {},
     {},
     1,
     "",
     "Error: code limit value must be in the range 0 to 2147483647 - "
     "\"--code-limit=4294967296\"\n"},
    {"a suffix past the range",
     {"--code-limit=4194304K"},
     {},
     {},
     1,
     "",
     "Error: code limit value must be in the range 0 to 2147483647 - \"--code-limit=4194304K\"\n"},
    {"a heap size past the range",
     {"--heap-size=0x80000000"},
     {},
     {},
     1,
     "",
     "Error: heap size value must be in the range 0 to 2147483647 - \"--heap-size=0x80000000\"\n"},
    {"a heap limit past the range",
     {"--heap-limit=99999999999"},
     {},
     {},
     1,
     "",
     "Error: heap limit value must be in the range 0 to 2147483647 - "
     "\"--heap-limit=99999999999\"\n"},
    {"a string size of 0",
     {"-s0"},
     {},
     {},
     1,
     "",
     "Error: string size value must be in the range 1 to 255 - \"-s0\"\n"},
    {"a string size past 255",
     {"--string-size=256"},
     {},
     {},
     1,
     "",
     "Error: string size value must be in the range 1 to 255 - \"--string-size=256\"\n"},
    {"an error limit past the range",
     {"--error-limit=4294967295"},
     {},
     {},
     1,
     "",
     "Error: error limit value must be in the range 0 to 2147483647 - "
     "\"--error-limit=4294967295\"\n"},
    {"an array base of 2",
     {"--array-base=2"},
     {},
     {},
     1,
     "",
     "Error: array base value must be in the range 0 to 1 - \"--array-base=2\"\n"},
    {"an API width past 32 bits",
     {"--api(4294967296)"},
     {},
     {},
     1,
     "",
     "Error: API width value must be in the range 1 to 2147483647 - \"--api(4294967296)\"\n"},
    {"an API width of 0",
     {"--api(0)"},
     {},
     {},
     1,
     "",
     "Error: API width value must be in the range 1 to 2147483647 - \"--api(0)\"\n"},
    {"a -D number past 32 bits",
     {"-DX=99999999999"},
     {},
     {},
     1,
     "",
     "Error: symbol value out of range - \"-DX=99999999999\"\n"},
    {"a -D hexadecimal number past 32 bits",
     {"-DX=&H100000000"},
     {},
     {},
     1,
     "",
     "Error: symbol value out of range - \"-DX=&H100000000\"\n"},
    {"a -D negative number past 32 bits",
     {"-DX=-2147483649"},
     {},
     {},
     1,
     "",
     "Error: symbol value out of range - \"-DX=-2147483649\"\n"},
    {"-D numbers at the ends of the range",
     {"-DA=4294967295", "-DB=-2147483648", "-DC=0xffffffff"},
     {},
     {},
     1,
     "",
     NoModules},
    {"a number is missing",
     {"--heap-size=K"},
     {},
     {},
     1,
     "",
     "Error: missing heap size value - \"--heap-size=K\"\n"},
    {"API width needs its parenthesis",
     {"--api(72"},
     {},
     {},
     1,
     "",
     "Error: badly formed option \"--api(72\"\n"},
    {"flag lists with no-",
     {"-fconstant-folding,no-inline", "--warn=no-warnings,data-range", "-wno-unused-param",
      "--optimize=optimize"},
     {},
     {},
     1,
     "",
     NoModules},
    {"an unknown flag",
     {"-fno-such"},
     {},
     {},
     1,
     "",
     "Error: unrecognized option - \"-fno-such\"\n"},
    {"an unknown warning",
     {"--warn=data-range,bogus"},
     {},
     {},
     1,
     "",
     "Error: unrecognized option - \"--warn=data-range,bogus\"\n"},
    {"C++ on a VM device",
     {"-cC++"},
     {},
     {},
     1,
     "",
     "Error: invalid code type specified for a VM device - \"C++\"\n"},
    {"TQVM code on a native device",
     {"--target-device=TQ24n", "--code-type=tqvm"},
     {},
     {},
     1,
     "",
     "Error: invalid code type specified for a native device - \"tqvm\"\n"},
    {"a library of a native device", {"--target-device=TQ24n", "-clib"}, {}, {}, 1, "", NoModules},
    {"a system library is VM code only",
     {"--target-device=TQ24n", "-csys"},
     {},
     {},
     1,
     "",
     "Error: invalid code type specified for a native device - \"sys\"\n"},
    {"help ends the run without leaving the output behind",
     {"-foprog.tqb", "-h"},
     {},
     {},
     0,
     std::string("~") + Usage,
     "",
     {{"prog.tqb", ""}}},
    {"C on a native device", {"--target-device=tq24N", "-cc"}, {}, {}, 1, "", NoModules},
    {"sources, objects and libraries are filed for a native build, not compiled",
     {"--gcc-opts=-Os", "--include-path=inc", "main.c", "lib/x.cpp", "start.S", "old.o", "libm.a",
      "--target-device=TQ24n", "-cc", "more/*.cxx", "more/*.c"},
     {},
     {{"main.c", "int x;\n"}, {"more/y.cxx", ""}, {"more/z.c", ""}},
     1,
     "",
     NoModules},
    {"a pattern of native sources on a VM device matches but files nothing",
     {"*.c"},
     {},
     {{"main.c", ""}},
     1,
     "",
     NoModules},
    {"an extension compares with case: \".C\" is a module",
     {"main.C"},
     {},
     {},
     1,
     "",
     "Error: \"main.C\" not found\n"},
    {"unknown code type",
     {"-cpascal"},
     {},
     {},
     1,
     "",
     "Error: unknown code type specified - \"pascal\"\n"},
    {"a device name far from every device: the notice names the README's table",
     {"--target-device=TQ99"},
     {},
     {},
     1,
     "",
     "Error: unrecognized target device - \"--target-device=TQ99\"\n"
     "  the device names are listed in the README's device table (section \"Which devices\")\n"},
    {"a misspelt device gets the nearest names",
     {"--target-device=ATmega2650"},
     {},
     {},
     1,
     "",
     "Error: unrecognized target device - \"--target-device=ATmega2650\"\n"
     "  nearest device names: atmega2560\n"},
    {"the nearest names come before the chain of option files",
     {"-faargs.rsp"},
     {},
     {{"args.rsp", "--target-device=attiny85\n"}},
     1,
     "",
     "Error: unrecognized target device - \"--target-device=attiny85\"\n"
     "  nearest device names: attiny84, attiny87, attiny88\n"
     "  appeared on line 1 of file \"args.rsp\"\n    invoked from command line\n"},
    {"target device after a module",
     {"prog.bas", "--target-device=TQ24"},
     {},
     {{"prog.bas", "Sub Main()\nEnd Sub\n"}},
     1,
     "",
     "~Error: the target device specification must appear before any modules have been "
     "processed\n"},
    {"device parameter after a module",
     {"prog.bas", "--device-parameter=Clock,8000000"},
     {},
     {{"prog.bas", "Sub Main()\nEnd Sub\n"}},
     1,
     "",
     "~Error: the device parameter specification must appear before any modules have been "
     "processed\n"},
    {"device parameter before a module",
     {"--target-device=ATmega328P", "--device-parameter=rtcScale,2", "-fdparams.txt"},
     {},
     {},
     0,
     "",
     "",
     {{"params.txt", "~device.rtcScale=2\n"}}},
    {"a device parameter written with \"=\": the notice shows the comma",
     {"--target-device=ATmega328P", "--device-parameter=clockFreq=16000000"},
     {},
     {},
     1,
     "",
     "Error: missing device parameter name\n"
     "  the form is name,value: --device-parameter=clockFreq,16000000\n"},
    {"a device parameter without a value",
     {"--device-parameter=clockFreq"},
     {},
     {},
     1,
     "",
     "Error: missing device parameter name\n"
     "  the form is name,value: --device-parameter=NAME,VALUE\n"},
    {"an unknown device parameter",
     {"--device-parameter=NoSuch,3"},
     {},
     {},
     1,
     "",
     "Error: unrecognized device parameter \"NoSuch\"\n"},
    {"a device parameter past 32 bits",
     {"--target-device=ATmega328P", "--device-parameter=clockFreq,99999999999999999999"},
     {},
     {},
     1,
     "",
     "Error: invalid numeric parameter value \"99999999999999999999\"\n"},
    {"a device parameter list item past 32 bits",
     {"--target-device=ATmega328P", "--device-parameter=hwUartSpeed,9600,4294967296"},
     {},
     {},
     1,
     "",
     "Error: invalid numeric parameter value \"4294967296\"\n"},
    {"a pattern that matches nothing", {"*.bas"}, {}, {}, 1, "", "Error: \"*.bas\" not found\n"},
    {"a path list that expands into itself",
     {"--lib-dir=$(VANDREL)/x", "-I$(VANDREL)"},
     {},
     {},
     1,
     "",
     "Error: the path list \"$(VANDREL)\" expands into itself\n"},
    {"the same module twice, in any case",
     {"prog.bas", "sub/PROG.bas"},
     {},
     {{"prog.bas", "Sub Main()\nEnd Sub\n"}, {"sub/PROG.bas", "Sub Main()\nEnd Sub\n"}},
     1,
     "",
     "~Error: duplicate module \"PROG\", file \"sub/PROG.bas\"\n"},
    {"a module that is not there",
     {"nothere.bas"},
     {},
     {},
     1,
     "",
     "Error: \"nothere.bas\" not found\n"},
    {"a module that is not there fails the run and writes nothing",
     {"ok.bas", "nothere.bas"},
     {},
     {{"ok.bas", GoodProgram}},
     1,
     "",
     "Error: \"nothere.bas\" not found\n",
     {{"ok.tqb", ""}}},
    {"a chip without a processor model is refused at once",
     {"--target-device=atmega165P", "ok.bas"},
     {},
     {{"ok.bas", GoodProgram}},
     1,
     "",
     "Error: unsupported target device - \"--target-device=atmega165P\"\n"},
    {"default device: a chip without a processor model is ignored",
     {"-cc"},
     {{"VANDREL_DEFAULT_TARGET_DEVICE", "atxmega384d3"}},
     {},
     1,
     "",
     "Error: invalid code type specified for a VM device - \"c\"\n"},
    {"--diag echoes each line read and traces its tokens",
     {"--diag=0x58", "--no-code", "ok.bas"},
     {},
     {{"ok.bas", "Public Sub Main()\nEnd Sub\n"}},
     0,
     "~No errors.",
     "~    2:End Sub\ntoken = \"End Sub\" (489)      \"End Sub\"\n"},
    {"--diag times each phase of the run on standard error",
     {"--diag+=0x20000", "ok.bas"},
     {},
     {{"ok.bas", GoodProgram}},
     0,
     "~No errors.",
     "~Phase code: "},
    {"default device: a native name",
     {"-cc"},
     {{"VANDREL_DEFAULT_TARGET_DEVICE", "TQ24n"}},
     {},
     1,
     "",
     NoModules},
    {"default device: unknown names are ignored",
     {"-cc"},
     {{"VANDREL_DEFAULT_TARGET_DEVICE", "nosuchdevice"}},
     {},
     1,
     "",
     "Error: invalid code type specified for a VM device - \"c\"\n"},
    {"VANDREL_DEFAULT_ARGS is read before the command line",
     {"--no-map"},
     {{"VANDREL_DEFAULT_ARGS", "defaults.rsp"}},
     {{"defaults.rsp", "-fdparams.txt\n"}},
     0,
     "",
     "",
     {{"params.txt", "~"}}},
    {"VANDREL_DEFAULT_ARGS naming a missing file",
     {"--no-map"},
     {{"VANDREL_DEFAULT_ARGS", "missing.rsp"}},
     {},
     1,
     "",
     "Error: can't open file \"missing.rsp\" for reading\n"},
    {"the configuration file beside the program",
     {"-cc"},
     {},
     {{"vandrel.cfg", "--target-device=TQ24n\n"}},
     1,
     "",
     NoModules},
    {"a bad configuration file fails the run",
     {"-fd"},
     {},
     {{"vandrel.cfg", "--bogus\n"}},
     1,
     "",
     "Error: unrecognized option - \"--bogus\"\n"
     "  appeared on line 1 of file \""
     "\x01"
     "\"\n    invoked from command line\n"},
    {"-fd writes the parameter file",
     {"-fdparams.txt"},
     {},
     {},
     0,
     "",
     "",
     {{"params.txt", "~device.clockFreq=14745600\n"}}},
    {"no modules", {"--no-map"}, {}, {}, 1, "", NoModules},
    {"a failed run leaves the earlier image",
     {"-foprog.tqb", "--bogus"},
     {},
     {{"prog.tqb", "GOOD IMAGE\n"}},
     1,
     "",
     "Error: unrecognized option - \"--bogus\"\n",
     {{"prog.tqb", "GOOD IMAGE\n"}}},
    {"an error file named in a response file takes the later messages",
     {"-feold.txt", "-faerr.rsp", "--bogus"},
     {},
     {{"err.rsp", "-fenew.txt\n"}},
     1,
     "",
     "",
     {{"old.txt", ""}, {"new.txt", "Error: unrecognized option - \"--bogus\"\n"}}},
    {"an option that used to fail silently",
     {"--x10Channels=0"},
     {},
     {},
     1,
     "",
     "Error: X10 channels value must be 1 or 2 - \"--x10Channels=0\"\n"},
    {"-D values", {"-DA", "-DB=-5", "-DC=1.5", "-DD=abc", "-DE='x'"}, {}, {}, 1, "", NoModules},
    {"-D with a bad hexadecimal value",
     {"-DX=&H1G"},
     {},
     {},
     1,
     "",
     "Error: badly formed hexadecimal value - \"-DX=&H1G\"\n"},
    {"-D with an unbalanced quote",
     {"-DX=\"abc"},
     {},
     {},
     1,
     "",
     "Error: missing closing quote - \"-DX=\"abc\"\n"},
    {"-u lists the code of an image and ends the run",
     {"-uone.tqb", "--bogus"},
     {},
     {{"one.tqb", ":0100000006f9\n:040008560100140089\n:00000001ff\n"}},
     0,
     "0000 06          RET\n",
     ""},
    {"-u without a file", {"-u"}, {}, {}, 1, "", "Error: missing filename for -u option\n"},
    {"a program compiles to its image, map and API file",
     {"--api", "prog.bas"},
     {},
     {{"prog.bas", GoodProgram}},
     0,
     "~No errors.  Target device: TQ24, Code: ",
     "",
     {{"prog.tqb", "~\n:00000001ff\n"},
      {"prog.map", "~              ---- Map File ----\n"},
      {"prog.api", "Helper(ByVal n As Integer)\n"}}},
    {"a failed compile leaves the earlier image, map and API file",
     {"--api", "prog.bas"},
     {},
     {{"prog.bas", "Public Sub Start()\nEnd Sub\n"},
      {"prog.tqb", "GOOD IMAGE\n"},
      {"prog.map", "GOOD MAP\n"},
      {"prog.api", "GOOD API\n"}},
     1,
     "",
     "Error: Cannot find the entry point public Sub \"Main\"\n",
     {{"prog.tqb", "GOOD IMAGE\n"}, {"prog.map", "GOOD MAP\n"}, {"prog.api", "GOOD API\n"}}},
    {"an image that cannot be written is an error",
     {"--out=missing/prog.tqb", "prog.bas"},
     {},
     {{"prog.bas", GoodProgram}, {"prog.map", "GOOD MAP\n"}},
     1,
     "",
     "Error: can't create output file \"missing/prog.tqb\"\n",
     {{"prog.map", "GOOD MAP\n"}}},
    {"-u with a file that is no image",
     {"-ubad.tqb"},
     {},
     {{"bad.tqb", "hello\n"}},
     1,
     "",
     "Error: file \"bad.tqb\" does not appear to be properly formatted\n  line 1: not a record\n"},
    {"-u with a missing file",
     {"-unone.tqb"},
     {},
     {},
     1,
     "",
     "Error: cannot open file \"none.tqb\" for reading\n"},
    {"-u with a damaged record",
     {"-ubad.tqb"},
     {},
     {{"bad.tqb", ":0100000006f9\n:040008560100140089\n:0100010006f9\n:00000001ff\n"}},
     1,
     "",
     "Error: file \"bad.tqb\" does not appear to be properly formatted\n  line 3: not a record\n"},
    {"-u with overlapping records",
     {"-ubad.tqb"},
     {},
     {{"bad.tqb", ":0100000006f9\n:0100000006f9\n:040008560100140089\n:00000001ff\n"}},
     1,
     "",
     "Error: file \"bad.tqb\" does not appear to be properly formatted\n  line 2: code record "
     "out of order\n"},
    {"-u with an AVR chip's image",
     {"-ublink.hex"},
     {},
     {{"blink.hex", ":0100000006f9\n:00000001ff\n"}},
     1,
     "",
     "Error: file \"blink.hex\" does not appear to be properly formatted\n  an Intel HEX file "
     "without the records of a TQVM image, such as an AVR chip's \".hex\"\n"},
    // A PBasic command's byte argument is pushed as a byte, with no word and conversion.
    {"PBasic byte arguments are pushed as bytes",
     {"--language=pbasic", "--list", "pb.bas"},
     {},
     {{"pb.bas", "HIGH 3\n"}},
     0,
     "~            HIGH 3\n0019 1a03        PSHI_B         0x03 (3)\n"
     "001b fe8d        SCALL          PIN_HIGH\n",
     ""},
    {"-fd with a source that is missing fails",
     {"-fd", "x.txt"},
     {},
     {},
     1,
     "",
     "Error: \"x.txt\" not found\n"},
    // The SDK is missing: one line says so before any tool runs; the makefile still
    // carries the model's init-data address and Flash parameters.
    {"an ESP8266 build without the SDK says so in one line",
     {"--target-device=ESP8266", "--device-parameter=flashSize,8M",
      "--device-parameter=flashMode,dio", "--keep-files", "prog.bas"},
     {},
     {{"prog.bas", GoodProgram}},
     1,
     "",
     "~ESP8266 native builds need the ESP8266 SDK, which is not installed (no \"",
     {{"vdTempDir/prog/prog.mak",
       "~\t$(FWTOOL) -e$(TARGET) -fp0x8002 --sections=.text,.data,.rodata $(BIN1) "
       "--section=.irom0.text $(BIN2)\n\t$(FWTOOL) --sparse=$(APPBIN) @$(BIN1) @$(BIN2) "
       "-a0x7fc000 $(VDLIBDIR)/esp8266/"}}},
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it has to stand in the
// same namespace as CliCase. Without it a failure would show the row as raw bytes.
void PrintTo(const CliCase& c, std::ostream* out) { *out << c.name; }

// Names the wildcard walk cannot see: a source starting with points compiles, one whose
// backslash the compiler would read as a separator is refused with the reason, and a
// directory is no source. None of them is "not found".
const CliCase OddNames[] = {
    {"a name of points", {"...bas"}, {}, {{"...bas", GoodProgram}}, 0, "~No errors.", ""},
    {"a PBasic program read as Vandrel gets the hint after the limit of its errors",
     {"stamp.bas"},
     {},
     {{"stamp.bas", LongPBasicProgram()}},
     1,
     "",
     "~stamp.bas:101: Error: expected Sub, Function, Declare, Dim, Const, Structure or Enum\n"
     "100 errors.\n"
     "stamp.bas:1: Notice: this looks like a PBasic program; compile it with "
     "--language=pbasic\n"},
    {"a backslash inside a name",
     {"./a\\b.bas"},
     {},
     {{"a\\b.bas", GoodProgram}},
     1,
     "",
     "Error: \"./a\\b.bas\": a backslash in a file name is read as a directory separator\n"},
    {"a backslash that names a folder",
     {"a\\b.bas"},
     {},
     {{"a/b.bas", GoodProgram}},
     0,
     "~No errors.",
     ""},
    {"a directory",
     {"d.bas"},
     {},
     {{"d.bas/x.bas", GoodProgram}},
     1,
     "",
     "Error: \"d.bas\" is not a regular file.\n"},
};

// A FIFO in every place that reads a file: refused at once, never waited on.
TEST(CliInputs, FifosAreRefusedAtOnce) {
    // One way for the program to come upon a FIFO. Each place is a separate run, so a place that
    // hangs or fails is named by its trace.
    struct Place {
        const char* name;
        std::vector<std::string> args;
        // Null for the places where the command line itself names the FIFO; main.bas is then not
        // written.
        const char* source;  // written as main.bas when given
        // Compared through ExpectText, with "~" before a text that is only a piece of the message.
        std::string err;
    };
    // The directive comes first and a complete program follows, so the FIFO is the only thing
    // wrong with the module.
    const std::string includer = "#include \"in.bas\"\n" + std::string(GoodProgram);
    const std::string importer = "#import C \"in.h\"\n" + std::string(GoodProgram);
    // The module and the response file are opened from the command line, the other two from within
    // a source. The header import is tried with an ATmega328P as the target.
    const Place places[] = {
        {"source",
         {"in.bas"},
         nullptr,
         "Error: \"in.bas\" is not a regular file.\n"},
        {"response file", {"-fain.rsp"}, nullptr, "~\"in.rsp\" is not a regular file."},
        {"included module",
         {"main.bas"},
         includer.c_str(),
         "~Error: \"in.bas\" is not a regular file."},
        {"imported header",
         {"--target-device=ATmega328P", "--no-code", "main.bas"},
         importer.c_str(),
         "~main.bas:1: Error: import file \"in.h\" is not a regular file."},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // A new directory for each place, so that mkfifo never meets a name left from the round
        // before.
        Sandbox box;
        // All three FIFOs are made each time, though a place reads just one. Nobody opens them for
        // writing, so a plain blocking open for reading would wait without end; that the run
        // returns at all is part of the test.
        for (const char* fifo : {"in.bas", "in.rsp", "in.h"})
            ASSERT_EQ(mkfifo((box.dir / fifo).c_str(), 0600), 0);
        // Only the two places that reach the FIFO through a source need main.bas.
        if (place.source) vdtest::WriteText(box.dir / "main.bas", place.source);
        RunResult result = box.Run(place.args, {});
        // The status and the message are both checked without stopping, so a failure shows the two
        // together and the remaining places still run.
        EXPECT_EQ(1, result.status);
        ExpectText(place.err, result.err, "stderr");
    }
}

// Holds no state of its own: it gives the two tables below a common fixture, and everything that
// belongs to a case lives in Runs.
class CliTest : public testing::TestWithParam<CliCase> {};

// Lays out the row's files, runs the program once and compares status, both streams and the files
// left over. The checks are EXPECTs, so a wrong status does not hide the message that explains it.
TEST_P(CliTest, Runs) {
    const CliCase& c = GetParam();
    Sandbox box;
    for (const auto& [name, text] : c.files) {
        // Makes the folder for a name such as "lib/x.cpp". For a plain name the parent is the
        // sandbox itself, which already exists, and the call then changes nothing.
        fs::create_directories((box.dir / name).parent_path());
        vdtest::WriteText(box.dir / name, text);
    }
    // Returns after the program has ended, so the files below are in their final state when they
    // are read.
    RunResult result = box.Run(c.args, c.env);
    EXPECT_EQ(c.status, result.status);
    ExpectText(c.out, result.out, "stdout");
    // "\x01" stands for the sandbox's own configuration file path.
    std::string err = c.err;
    // The path is known only once the sandbox exists, so a row cannot hold it. The first mark is
    // replaced, one byte by the whole path; a second mark in the same row would stay as it is.
    if (size_t at = err.find('\x01'); at != std::string::npos)
        err.replace(at, 1, (box.dir / "vandrel.cfg").string());
    ExpectText(err, result.err, "stderr");
    // Looks only at the names the row lists; other files the run has made are not compared.
    for (const auto& [name, text] : c.after)
        ExpectText(text, ReadText(box.dir / name), name.c_str());
    // Nothing half-written is left behind.
    for (const auto& entry : fs::directory_iterator(box.dir))
        EXPECT_NE(entry.path().filename().string().rfind(".vdout-", 0), 0u) << entry.path();
}

// A handle on a process that is not the test's child, for waiting on its end: the
// kernel says when it is gone, and a process id used again later is never taken for it.
struct Watched {
    // An empty text, which AwaitPidFile gives when its time runs out, leaves fd at -1, and so does
    // a failed call. The caller has to test fd to tell this from a process that goes on running.
    // The process has to be alive when the handle is opened, or its number could already belong to
    // another.
    explicit Watched(const std::string& pidText)
        : fd(pidText.empty() ? -1
                             : static_cast<int>(syscall(SYS_pidfd_open, std::stoi(pidText), 0))) {}
    // Closes the handle only; the process itself is not touched.
    ~Watched() {
        if (fd >= 0) close(fd);
    }
    // A copy would close the same descriptor a second time, perhaps after its number had been
    // given to something else.
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    // Whether the process ends within the time: a signal sent to it may take a moment to
    // act on a busy machine, and the time bounds only a process that goes on.
    bool EndsWithin(int ms) const {
        // A process handle becomes readable when its process ends, even if no parent has collected
        // it yet. Poll then answers 1; a timeout gives 0 and an error -1, and both count as not
        // ended. With 0 ms the call only asks for the present state.
        pollfd end{fd, POLLIN, 0};
        return fd >= 0 && poll(&end, 1, ms) == 1;
    }
    // Goes through the handle and not the number, so it cannot hit another process. The result is
    // ignored, since a process that has already ended is no failure here.
    void Kill() const {
        if (fd >= 0) syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    }

    // -1 when there is nothing to watch; EndsWithin is then false and Kill does nothing.
    const int fd;
};

// Reads a process id a file holds, waiting up to a minute for the file.
std::string AwaitPidFile(const fs::path& path) {
    // 600 rounds of a tenth of a second make the minute.
    for (int i = 0; i < 600; i++) {
        std::string text = ReadText(path);
        // The line break is the sign that the number is complete, as echo writes it last: "4711\n"
        // gives "4711", while a half-written "47" is read again in the next round.
        if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
        usleep(100000);
    }
    // Nothing arrived in time. The empty text turns into a Watched without a handle, and the test
    // reports that.
    return {};
}

// An interrupted native build stops the tool chain it started and removes its folder;
// the compiler then ends by the signal.
TEST(CliInterrupt, NativeBuildStopsItsToolsAndLeavesNoFolder) {
    // Each signal gets a sandbox and a compiler of its own, since a compiler that has been stopped
    // cannot be used for the next one.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        // Declared inside the loop, so the pid files of one round cannot be taken for those of the
        // next.
        Sandbox box;
        // The make beside the compiler stands in for the tool chain: it notes itself and
        // a tool it starts, then waits.
        const fs::path make = box.dir / "utils" / "bin" / "make";
        // The folder has to exist before the script can be written into it.
        fs::create_directories(make.parent_path());
        vdtest::WriteText(make,
                          "#!/bin/sh\necho $$ > build.pid\nsleep 600 &\necho $! > tool.pid\nwait\n");
        // The script is started as a program, so it needs the right to execute as well as to be
        // read.
        fs::permissions(make, fs::perms::owner_all);
        vdtest::WriteText(box.dir / "p.bas", GoodProgram);
        // The device's runtime, which the build links, from the tool chain's own folder.
        fs::create_directory_symlink(fs::path(VANDREL_BIN_DIR) / "vdlib", box.dir / "vdlib");
        // Worked out before the fork, so the child only has to use it.
        const std::string program = (box.dir / "vandrel").string();
        // Forked by hand because the test needs the compiler's process id while it is still
        // running; Sandbox::Run, as the other tests use it, gives a result only at the end.
        const pid_t compiler = fork();
        // Stops the test when no process could be made; kill with -1 further down would otherwise
        // signal every process the user may reach.
        ASSERT_GE(compiler, 0);
        if (compiler == 0) {
            // The module, the pid files and the work folder are all relative to the sandbox. The
            // child leaves by _exit, which skips the exit handlers and buffers it has inherited
            // from the test program.
            if (chdir(box.dir.c_str()) != 0) _exit(127);
            // Standard output and standard error both go here, so the compiler's messages do not
            // mix with the test's own report.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The path is given twice, first as the program to start and then as its argv[0]. The
            // list has no count, so it has to end with a null pointer of the type char*.
            execl(program.c_str(), program.c_str(), "--target-device=ATmega328P",
                  "--device-parameter=clockFreq,16000000", "p.bas", static_cast<char*>(nullptr));
            // Reached only if the program could not be started; the parent then sees an ordinary
            // exit and fails at the check for a signal.
            _exit(127);
        }
        const std::string build = AwaitPidFile(box.dir / "build.pid");
        const std::string tool = AwaitPidFile(box.dir / "tool.pid");
        // Watched while they run: the compiler waits for its make alone, and the tool
        // it started ends once it acts on the signal, maybe after the compiler is gone.
        const Watched buildEnd(build);
        // Opened before the signal is sent, while the process must still exist. Afterwards its
        // number might already be free for another process.
        const Watched toolEnd(tool);
        // Counts the names that begin with "vd_", the build's work folder; rfind with position 0
        // tests the beginning only. The link "vdlib" starts alike but has no '_' in third place,
        // so it is not counted.
        auto folders = [&] {
            int count = 0;
            for (const auto& entry : fs::directory_iterator(box.dir))
                count += entry.path().filename().string().rfind("vd_", 0) == 0;
            return count;
        };
        // Shows that there is a folder to remove. Without this the count of 0 after the signal
        // would also hold for a build that had never made one.
        EXPECT_EQ(1, folders());
        // Goes to the compiler alone, not to a process group. The make and its tool therefore end
        // only if the compiler passes the stop on to them.
        kill(compiler, signal);
        int status = 0;
        // Waits for the end and collects the child, so the checks that follow see what it has
        // finally left behind.
        ASSERT_EQ(compiler, waitpid(compiler, &status, 0));
        // The end has to come from the signal itself. A compiler that tidied up and then left with
        // an exit status would fail here, since its caller could not see that it had been
        // interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(0, folders());
        // Without a handle the checks below would fail as though the process still ran; this names
        // the real cause, a pid that never came or could not be opened.
        ASSERT_GE(buildEnd.fd, 0);
        ASSERT_GE(toolEnd.fd, 0);
        // Left alone, the tool would go on for ten minutes.
        EXPECT_TRUE(buildEnd.EndsWithin(0));
        // Thirty seconds leave room for a slow machine and are still far below the 600 seconds the
        // tool would sleep.
        EXPECT_TRUE(toolEnd.EndsWithin(30000));
        // Clears away a tool that has outlived the check, so a failed round leaves no sleeping
        // process; for one that has ended it does nothing.
        toolEnd.Kill();
    }
}

// A compile stopped by a signal while its output waits in a temporary file removes the
// file, then ends by the signal. The output is a FIFO no one reads: its text waits among
// the temporary files until the compile is stopped.
TEST(CliInterrupt, AStoppedCompileLeavesNoTemporaryFile) {
    // As above, one sandbox and one compiler for each signal.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        Sandbox box;
        vdtest::WriteText(box.dir / "p.bas", GoodProgram);
        // Stands where the image is to be written. Opening a FIFO for writing blocks until someone
        // reads it, which holds the compiler at a known point.
        ASSERT_EQ(mkfifo((box.dir / "p.tqb").c_str(), 0600), 0);
        // A folder of its own and empty at the start, so any entry in it comes from this compile,
        // and an empty folder at the end means that nothing is left.
        const fs::path temporary = box.dir / "tmp";
        fs::create_directory(temporary);
        const std::string program = (box.dir / "vandrel").string();
        const pid_t compiler = fork();
        ASSERT_GE(compiler, 0);
        if (compiler == 0) {
            // Set in the child, so the test program's own environment stays as it is. The 1
            // replaces a TMP that is already there.
            if (chdir(box.dir.c_str()) != 0 || setenv("TMP", temporary.c_str(), 1) != 0) _exit(127);
            // A default device or default arguments from the surroundings could change the target
            // or the output, and the compile would then not stop where the test needs it.
            unsetenv("VANDREL_DEFAULT_TARGET_DEVICE");
            unsetenv("VANDREL_DEFAULT_ARGS");
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The output is named outright, so the image goes to the FIFO and not to a name
            // derived from the module.
            execl(program.c_str(), program.c_str(), "--out=p.tqb", "p.bas",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Asked afresh on each call; a single entry in the folder is enough.
        auto waiting = [&] { return !fs::is_empty(temporary); };
        // 1200 rounds of 50 ms give the compile up to a minute to reach the FIFO.
        for (int i = 0; i < 1200 && !waiting(); i++) usleep(50000);
        // Proves that there was something to remove. It is an EXPECT on purpose of order: an
        // ASSERT would leave the test here with the compiler still running, neither stopped nor
        // collected.
        EXPECT_TRUE(waiting());
        // Sent even if nothing was seen waiting, so that the child ends in either case.
        kill(compiler, signal);
        int status = 0;
        ASSERT_EQ(compiler, waitpid(compiler, &status, 0));
        // Holds only for an end by this very signal; a normal exit or another signal fails and
        // prints the raw status.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // The clean-up has to be finished before the compiler ends, since nothing is left to do it
        // afterwards.
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

// Two builds that name the same work folder take turns in it: the second says that it
// waits, and its tools start only once the first build's have ended.
TEST(CliSharedFolder, ASecondBuildWaitsForTheFirst) {
    const char* const Clock = "--device-parameter=clockFreq,16000000";
    // Two command lines that lead to the same work folder by different routes.
    struct Case {
        const char* name;
        // The placeholder is needed because the sandbox's path is not known until the case runs;
        // withFolder puts it in.
        std::vector<std::string> first, second;  // arguments; "@shared@" is a folder in the box
        // Compared with the folder named in the waiting message, so it has to be written as the
        // compiler writes it: absolute in the first case, relative to the sandbox in the second.
        std::string folder;                      // the work folder both name
    };
    // In the first case two different modules, a/m.bas and b/m.bas, meet because the folder takes
    // the module's name, m, under one shared parent. In the second a single module is built for
    // two chips, and the kept folder beside it is the same for both.
    const Case cases[] = {
        {"modules named alike in two folders, one absolute --temp-dir",
         {"--temp-dir=@shared@", "--target-device=ATmega328P", Clock, "a/m.bas"},
         {"--temp-dir=@shared@", "--target-device=ATmega328P", Clock, "b/m.bas"},
         "@shared@/m"},
        {"one project for two chips with --keep-files",
         {"--keep-files", "--target-device=ATmega328P", Clock, "a/m.bas"},
         {"--keep-files", "--target-device=ATmega2560", Clock, "a/m.bas"},
         "a/vdTempDir/m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so make.log and second.err begin empty.
        Sandbox box;
        // The make beside the compiler notes when it starts and ends, and ends only once
        // the second compile has said that it waits (or after half a minute).
        const fs::path make = box.dir / "utils" / "bin" / "make";
        fs::create_directories(make.parent_path());
        // Writes "start" and "end" around a loop that watches second.err; 600 rounds of 0.05 s are
        // the half minute. The first make is thus sure to be running while the second compile
        // arrives. When the second make runs, the message is already there and it ends at once.
        // The final exit 1 makes both builds fail, so no real output is needed.
        vdtest::WriteText(make,
                          "#!/bin/sh\necho start >> make.log\ni=0\n"
                          "while ! grep -q Waiting second.err 2>/dev/null && [ $i -lt 600 ]; do\n"
                          "  sleep 0.05; i=$((i+1))\ndone\necho end >> make.log\nexit 1\n");
        // Lets the compiler start the script as a program.
        fs::permissions(make, fs::perms::owner_all);
        fs::create_directory_symlink(fs::path(VANDREL_BIN_DIR) / "vdlib", box.dir / "vdlib");
        // The same module text in both folders, so the two builds differ only in their paths and
        // options.
        for (const char* folder : {"a", "b"}) {
            fs::create_directories(box.dir / folder);
            vdtest::WriteText(box.dir / folder / "m.bas", GoodProgram);
        }
        // Takes the list by value, so the case itself keeps its placeholder. The 8 is the length
        // of "@shared@"; only the first one in an argument is replaced.
        auto withFolder = [&](std::vector<std::string> args) {
            for (std::string& arg : args)
                if (size_t at = arg.find("@shared@"); at != std::string::npos)
                    arg.replace(at, 8, (box.dir / "shared").string());
            return args;
        };
        // Filled in by the thread and read only after join, so it needs no lock.
        RunResult first;
        // Run returns only when its build is over, so the first build needs a thread of its own
        // for the second to start meanwhile. No ASSERT may stand between here and join: leaving
        // with the thread still joinable would end the whole test program.
        std::thread firstBuild([&] { first = box.Run(withFolder(c.first)); });
        // Waits up to half a minute for the first "start". From then on the first build has the
        // folder, so it is settled which of the two has to wait.
        for (int i = 0; i < 600 && ReadText(box.dir / "make.log").empty(); i++) usleep(50000);
        // The second compile's messages go to a file the make reads.
        std::vector<std::string> second = {"sh", "-c", "exec \"$0\" \"$@\" 2>second.err",
                                           (box.dir / "vandrel").string()};
        // Behind -c and its script the shell takes the program's path as $0 and these as "$@", so
        // arguments with blanks stay whole. The exec puts the compiler in the shell's place, and
        // the status is the compiler's own.
        for (const std::string& arg : withFolder(c.second)) second.push_back(arg);
        vdtest::RunOptions options;
        // second.err is a relative name, so the second run has to start in the sandbox, where the
        // script looks for it.
        options.directory = box.dir.string();
        options.environment = {"VANDREL_DEFAULT_TARGET_DEVICE", "VANDREL_DEFAULT_ARGS"};
        // Blocks until the second build has had its turn, which is after the first make has ended.
        const RunResult secondRun = vdtest::RunProgram(second, options);
        // After this the first build's result and its log lines are complete and may be read.
        firstBuild.join();
        EXPECT_EQ(1, first.status);
        EXPECT_EQ(1, secondRun.status);
        // withFolder works on a list, so the single name goes in as a list of one and comes out as
        // its first element.
        const std::string folder = withFolder({c.folder})[0];
        ExpectText("~Waiting for another build in the folder \"" + folder + "\"\n",
                   ReadText(box.dir / "second.err"), "second stderr");
        // Two makes that overlapped would give "start" twice in a row. The text also shows that
        // each build ran its make exactly once.
        EXPECT_EQ("start\nend\nstart\nend\n", ReadText(box.dir / "make.log"));
    }
}

// A test name made of the case's name.
std::string CaseName(const testing::TestParamInfo<CliCase>& info) {
    // GoogleTest accepts only letters, digits and '_' in a test's name, so "--help" becomes
    // "__help". The cast keeps isalnum within its range for a character beyond ASCII, which may be
    // negative as a plain char.
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The prefix keeps the two tables apart in the full test name, so a case's name has to be unique
// only within its own table. ValuesIn takes the whole array, and a new row becomes a test with no
// further change.
INSTANTIATE_TEST_SUITE_P(Vandrel, CliTest, testing::ValuesIn(Cases), CaseName);
// Runs through the same TEST_P, so these rows follow the same rules as those of Cases.
INSTANTIATE_TEST_SUITE_P(OddNames, CliTest, testing::ValuesIn(OddNames), CaseName);

}  // namespace
