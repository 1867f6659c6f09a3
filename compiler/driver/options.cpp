// Command-line options: what one argument of any source means, applied to the compiler,
// the run settings or the device. Long options are tried in table order, each matching
// by the start of the argument; short options are chosen by their first letter.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/files.h"
#include "common/util/numbers.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/runsettings.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"

namespace {

// Shared by --arduino and ForceOption. Options that need a wording of their own pass it to
// BeforeModules directly.
const char* const BeforeModulesText =
    "Error: this option must appear before any modules have been processed\n";

using Handler = int (*)(ArgSource& source, const char* argument, const char* value);

// A name that ends in "=" demands a value. A name without it matches the bare option too, and its
// handler must look at what follows: for "--heap-limit=64" the name is "--heap-limit" and the
// handler gets "=64".
struct LongOption {
    const char* name;
    Handler handler;
};

// Looks at the first character alone, so a name that merely starts with a space or tab counts as
// missing too.
bool IsEmptyOrBlank(const char* value) { return !*value || *value == ' ' || *value == '\t'; }

// For a device parameter without a name (most often one written "name=value"), the notice
// that shows the form, with the user's own text mended when an "=" stood for the comma.
std::string DeviceParameterForm(const char* value) {
    // A name that ends at a real, nonzero position means the form was right, so there is no notice
    // to add and the text stays empty.
    const size_t end = DeviceParameterNameEnd(value);
    if (end != std::string::npos && end != 0) return std::string();
    std::string mended = value;
    const size_t equals = mended.find('=');
    // "foo=5" is mended to "foo,5". With no "=" at all, or with one in front as in "=5", there is
    // no name to keep and the general NAME,VALUE is shown instead.
    if (equals == std::string::npos || equals == 0)
        mended = "NAME,VALUE";
    else
        mended[equals] = ',';
    return "  the form is name,value: --device-parameter=" + mended + "\n";
}

}  // namespace

// The largest value of a setting kept in a signed 32-bit field.
constexpr uint32_t SignedMax = INT32_MAX;

// A numeric option: the value read from v, within [low, high], is handed to apply.
template <typename Apply>
int Number(ArgSource& s, const char* argument, const char* v, const char* valueName, int flags,
           uint32_t low, uint32_t high, Apply apply) {
    // The terminator '\0' makes the digits, with any suffix the flags allow, run to the end of the
    // argument. The setting is touched only after every check has passed, so a refused value
    // leaves the earlier one in place.
    uint32_t value;
    if (!s.ParseNumber(argument, v, valueName, value, flags, '\0', low, high)) return -1;
    apply(value);
    return 0;
}

// The long options and their handlers, in the order they are tried.
struct ArgSource::OptionTable {
    // Declared here and defined below, because the handlers in the initializer use C and R, and
    // ValueForm walks the finished table.
    static const LongOption Long[];

    // For an option that takes "=VALUE" and was given without it (its value in the next
    // argument, as other tools take it), the notice that says how it is written.
    static std::string ValueForm(const char* argument) {
        // Reached only after no table entry matched. "--map" has 5 characters and "--map=" has 6
        // with "=" at index 5, so the notice reads --map=VALUE. An option that is merely misspelt
        // finds no such entry and gets an empty notice.
        const size_t length = strlen(argument);
        for (const LongOption* option = Long; option->name; ++option)
            if (strlen(option->name) == length + 1 && option->name[length] == '=' &&
                strncmp(option->name, argument, length) == 0)
                return "  the option takes its value after \"=\": " + std::string(option->name) +
                       "VALUE\n";
        return std::string();
    }

    // The handlers are lambdas without captures, as a plain function pointer requires, so they
    // reach the compiler and the settings through the source they are handed.
    static Compiler* C(ArgSource& s) { return s.compiler; }
    static RunSettings* R(ArgSource& s) { return s.settings; }
};

// Where one name begins with another, the longer must stand first: with "--target-config" ahead of
// "--target-config-force", the shorter would match and then refuse the rest, "-force". The null
// row at the end stops both loops over the table.
const LongOption ArgSource::OptionTable::Long[] = {
    {"--version", [](ArgSource& s, const char*, const char*) {
         // Unlike the help options this does not end the run: the remaining arguments are still
         // read, and versionShown records that the version was printed.
         fprintf(stdout, "Version %s\n", C(s)->VersionString());
         R(s)->versionShown = 1;
         return 0;
     }},
    {"--directory", [](ArgSource& s, const char* a, const char* v) {
         // Without "=" the directory kept in the source is used, and if there is none the option
         // does nothing and succeeds.
         const char* target = *v == '=' ? v + 1 : s.directory;
         if (target && !ChangeDirectory(target))
             return s.Fail("Error: directory change failed - \"%s\".\n", a);
         return 0;
     }},
    {"--use-batch-file", [](ArgSource& s, const char*, const char*) {
         C(s)->SetUseBatchFile(1);
         return 0;
     }},
    {"--use-table-dispatch", [](ArgSource& s, const char*, const char*) {
         C(s)->SetUseTableDispatch(1);
         return 0;
     }},
    {"--keep-files", [](ArgSource& s, const char*, const char*) {
         C(s)->SetKeepFiles(1);
         return 0;
     }},
    {"--temp-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetTempDir(v);
         return 0;
     }},
    {"--gcc-opts=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetGccOptions(v);
         return 0;
     }},
    {"--bootloader-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetBootloaderDir(v);
         return 0;
     }},
    {"--lib-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetLibraryDir(v);
         return 0;
     }},
    {"--gcc-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetGccDir(v);
         return 0;
     }},
    {"--gccxml-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetGccXmlDir(v);
         return 0;
     }},
    {"--xml-import-file=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetXmlImportFile(v);
         return 0;
     }},
    {"--exec-dir=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetExecDir(v);
         return 0;
     }},
    {"--build-log=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetBuildLog(v);
         return 0;
     }},
    {"--help", [](ArgSource& s, const char* a, const char* v) { return s.ParseHelp(a, v); }},
    {"--no-map", [](ArgSource& s, const char*, const char*) {
         R(s)->noMap = 1;
         return 0;
     }},
    {"--no-code", [](ArgSource& s, const char*, const char*) {
         // The code type "sys" writes the same field, so whichever of the two options is read
         // later decides the mode.
         R(s)->mode = RunNoCode;
         return 0;
     }},
    {"--code-type=", [](ArgSource& s, const char*, const char* v) { return s.ParseCodeType(v); }},
    {"--class-type=", [](ArgSource& s, const char*, const char* v) {
         if (!*v)
             return s.Fail("Error: missing class type\n");
         // Case counts here: "cpp" and "C++" are accepted, "CPP" and "c++" are refused.
         if (strcmp(v, "cpp") != 0 && strcmp(v, "C++") != 0)
             return s.Fail("Error: unknown class type specified - \"%s\"\n", v);
         // The call takes no compiler, so the default is set apart from any one Compiler object.
         SetDefaultClassType(ClassCpp);
         return 0;
     }},
    {"--error=", [](ArgSource& s, const char* a, const char* v) { return s.OpenErrorFile(a, v); }},
    {"--api", [](ArgSource& s, const char* a, const char* v) { return s.ParseApi(a, v); }},
    {"--list", [](ArgSource& s, const char* a, const char* v) {
         // The name has no "=" of its own, so anything else glued to it, as in "--listing", is
         // caught here. Bare "--list" and "--list=" both pass an empty filename on, which asks for
         // a listing without a file.
         if (*v && *v != '=')
             return s.Fail("Error: badly formed option \"%s\"\n", a);
         return s.OpenListing(*v ? v + 1 : "");
     }},
    {"--map=", [](ArgSource& s, const char* a, const char* v) { return s.OpenMap(a, v); }},
    {"--called-by-list", [](ArgSource& s, const char*, const char*) {
         R(s)->calledByList = 1;
         return 0;
     }},
    {"--calls-list", [](ArgSource& s, const char*, const char*) {
         R(s)->callsList = 1;
         return 0;
     }},
    {"--out=", [](ArgSource& s, const char* a, const char* v) { return s.OpenOutput(a, v); }},
    {"--project=", [](ArgSource& s, const char* a, const char* v) {
         // Long forms share the code of the short ones by passing their letter: --project=NAME
         // acts as -fpNAME does.
         return s.ParseFileOption(a, 'p', v);
     }},
    {"--args=", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseFileOption(a, 'a', v);
     }},
    {"--optimize=", [](ArgSource& s, const char* a, const char* v) {
         if (!ParseFlagList(v, C(s), OptimizationFlags, false))
             return s.Fail("Error: unrecognized option - \"%s\"\n", a);
         return 0;
     }},
    {"--warn=", [](ArgSource& s, const char* a, const char* v) {
         if (!ParseFlagList(v, C(s), WarningFlags, true))
             return s.Fail("Error: unrecognized option - \"%s\"\n", a);
         return 0;
     }},
    {"--warning=", [](ArgSource& s, const char* a, const char* v) {
         if (!ParseFlagList(v, C(s), WarningFlags, true))
             return s.Fail("Error: unrecognized option - \"%s\"\n", a);
         return 0;
     }},
    {"--error-limit=", [](ArgSource& s, const char* a, const char* v) {
         // The upper bound is SignedMax because the value is cast to int32_t, where a larger one
         // would turn negative.
         return Number(s, a, v, "error limit", 0, 0, SignedMax,
                       [&](uint32_t n) { C(s)->Diagnostics().SetLimit(int32_t(n)); });
     }},
    {"--error-format=", [](ArgSource& s, const char* a, const char* v) {
         int length;
         const char* text = Unquote(v, length);
         // The comma expression prints the message and still returns 0, so the handler itself
         // reports no failure and the earlier format stays.
         if (!text)
             return s.Error(s.messages, "Error: missing closing quote - \"%s\"\n", a), 0;
         std::free(R(s)->errorFormat);
         // The settings own this string, so the old one is freed before it is replaced. An empty
         // format is stored as null, not as an empty string.
         R(s)->errorFormat = length ? StrDupN(text, length) : nullptr;
         return 0;
     }},
    {"--language=", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseLanguage(a, v);
     }},
    {"--target-device=", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseTargetDevice(a, v, false);
     }},
    {"--device-parameter=", [](ArgSource& s, const char*, const char* v) {
         return s.ParseDeviceParameter(v);
     }},
    {"--target-config-force", [](ArgSource& s, const char* a, const char* v) {
         // The handler gets the text after the whole name, so the force variant and the plain one
         // see the same "=NAME" or nothing; only the last argument tells them apart.
         return s.ParseTargetConfig(a, v, true);
     }},
    {"--target-config", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseTargetConfig(a, v, false);
     }},
    {"--target-CPU=", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseTargetDevice(a, v, true);
     }},
    {"--string-size=", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseStringSize(a, v);
     }},
    {"--ram-size=", [](ArgSource& s, const char* a, const char* v) {
         // The whole unsigned range is allowed, since this value is handed on without a cast to a
         // signed type. Both "0x8000" and "&H8000" are read as hexadecimal, 32768.
         return Number(s, a, v, "RAM size", NumberHexPrefix, 0, UINT32_MAX,
                       [&](uint32_t n) { C(s)->SetRamSize(n); });
     }},
    {"--ram-start=", [](ArgSource& s, const char* a, const char* v) {
         return Number(s, a, v, "RAM start", NumberHexPrefix, 0, UINT32_MAX,
                       [&](uint32_t n) { C(s)->SetRamStart(n); });
     }},
    {"--code-limit=", [](ArgSource& s, const char* a, const char* v) {
         // K and M multiply by 1024 and 1048576, so "64K" becomes 65536. The range is tested after
         // that, so "4096M", which is 4294967296, is refused and does not wrap to 0.
         return Number(s, a, v, "code limit", NumberKilo | NumberMega, 0, SignedMax,
                       [&](uint32_t n) { C(s)->SetCodeLimit(n); });
     }},
    {"--console-speed=", [](ArgSource& s, const char* a, const char* v) {
         uint32_t speed;
         if (!s.ParseNumber(a, v, "console speed", speed, 0, '\0'))
             return -1;
         // The device current at this moment judges the speed, so an option that selects another
         // device has to come earlier to be the one asked.
         if (!C(s)->GetDevice()->SetConsoleSpeed(static_cast<int32_t>(speed)))
             return s.Fail("Error: unsupported console speed - \"%s\"\n", a);
         return 0;
     }},
    {"--code-order=", [](ArgSource& s, const char* a, const char* v) {
         if (!*v)
             return s.Fail("Error: missing code order filename - \"%s\"\n", a);
         C(s)->SetCodeOrderFile(v);
         return 0;
     }},
    {"--strict=", [](ArgSource& s, const char*, const char* v) {
         return s.ParseOnOffDefault(
             v, OptStrict, "Error: strict mode value must be \"on\", \"off\" or \"default\"\n");
     }},
    {"--alloc-str=", [](ArgSource& s, const char*, const char* v) {
         return s.ParseOnOffDefault(
             v, OptAllocStr, "Error: alloc-str value must be \"on\", \"off\" or \"default\"\n");
     }},
    {"--array-base=", [](ArgSource& s, const char* a, const char* v) {
         return Number(s, a, v, "array base", 0, 0, 1,
                       [&](uint32_t n) { C(s)->SetArrayBase(n); });
     }},
    {"--include-path=", [](ArgSource& s, const char*, const char* v) {
         C(s)->SetIncludePath(v);
         return 0;
     }},
    {"--import=", [](ArgSource& s, const char*, const char* v) {
         // The same call as for --import-c=; the last argument, true here and false there, is the
         // sole difference.
         ImportHeaders(C(s), nullptr, 0, v, nullptr, 0, true);
         return 0;
     }},
    {"--import-c=", [](ArgSource& s, const char*, const char* v) {
         ImportHeaders(C(s), nullptr, 0, v, nullptr, 0, false);
         return 0;
     }},
    {"--arduino", [](ArgSource& s, const char*, const char* v) {
         // Checked before anything is set, so a late --arduino leaves the mode as it was. The text
         // after "=" is optional and null stands for its absence.
         if (!s.BeforeModules(BeforeModulesText))
             return -1;
         C(s)->SetArduinoMode(nullptr, *v == '=' ? v + 1 : nullptr);
         return 0;
     }},
    {"--x10Channels=", [](ArgSource& s, const char* a, const char* v) {
         uint32_t channels;
         if (!s.ParseNumber(a, v, "X10 channels", channels, 0, '\0'))
             return -1;
         // The limits are tested here and not in ParseNumber, so that the message can name the two
         // legal values.
         if (channels == 0 || channels > 2)
             return s.Fail("Error: X10 channels value must be 1 or 2 - \"%s\"\n", a);
         C(s)->GetDevice()->x10Channels = channels;
         return 0;
     }},
    {"--auto-temp=", [](ArgSource& s, const char*, const char* v) {
         bool on;
         if (!s.ParseOnOff(v, on))
             return s.Fail("Error: auto-temp value must be \"on\" or \"off\"\n");
         C(s)->SetAutoTemp(on ? 1 : 0);
         return 0;
     }},
    {"--add-target", [](ArgSource& s, const char*, const char*) {
         C(s)->SetAddTarget(1);
         return 0;
     }},
    {"--no-add-target", [](ArgSource& s, const char*, const char*) {
         C(s)->SetAddTarget(0);
         return 0;
     }},
    {"--no-firmware-version", [](ArgSource& s, const char*, const char*) {
         C(s)->SetFirmwareVersion(0);
         return 0;
     }},
    {"--allow-conditionals", [](ArgSource& s, const char*, const char*) {
         R(s)->allowConditionals = 1;
         return 0;
     }},
    {"--no-heap-limit", [](ArgSource& s, const char*, const char*) {
         // Has the same effect as --heap-limit=0; a bare --heap-limit passes -1 instead.
         C(s)->SetHeapLimit(0);
         return 0;
     }},
    {"--heap-limit", [](ArgSource& s, const char* a, const char* v) {
         return s.ParseHeapLimit(a, v);
     }},
    {"--heap-size=", [](ArgSource& s, const char* a, const char* v) {
         return Number(s, a, v, "heap size", NumberHexPrefix, 0, SignedMax,
                       [&](uint32_t n) { C(s)->SetHeapSize(n); });
     }},
    {"--main-task-stack-size=", [](ArgSource& s, const char* a, const char* v) {
         return Number(s, a, v, "main task stack size", NumberHexPrefix, 0, SignedMax,
                       [&](uint32_t n) { C(s)->SetMainTaskStackSize(n); });
     }},
    {"--entry=", [](ArgSource& s, const char* a, const char* v) {
         // Leading spaces are dropped first, so a name made up of spaces alone is reported as
         // missing.
         v = SkipSpace(v);
         if (!*v)
             return s.Fail("Error: missing entry point name on option \"%s\"\n", a);
         std::free(R(s)->entryName);
         R(s)->entryName = StrDupN(v);
         return 0;
     }},
    {"--diag", [](ArgSource& s, const char* a, const char* v) { return s.ParseDiag(a, v); }},
    {"--tree", [](ArgSource& s, const char* a, const char* v) {
         if (*v && *v != '=')
             return s.Fail("Error: badly formed option \"%s\"\n", a);
         return s.OpenParseTree(*v ? v + 1 : "");
     }},
    {"--quiet", [](ArgSource& s, const char*, const char*) {
         // A toggle, not a switch: given twice, for instance once in the configuration file and
         // once on the command line, it cancels itself.
         R(s)->quiet = !R(s)->quiet;
         return 0;
     }},
    {"--verbose", [](ArgSource& s, const char*, const char*) {
         C(s)->AddVerbosity();
         return 0;
     }},
    {"--create-library", [](ArgSource& s, const char* a, const char* v) {
         if (*v && *v != '=')
             return s.Fail("Error: invalid character in option - \"%s\"\n", a);
         // Set before the output is opened, so the library request stands even if the file cannot
         // be created. "--create-library=" with nothing after it reaches OpenOutput with an empty
         // name and fails there.
         R(s)->createLibrary = 1;
         return *v ? s.OpenOutput(a, v + 1) : 0;
     }},
    {"--no-analyze-stack-use", [](ArgSource& s, const char*, const char*) {
         C(s)->SetAnalyzeStackUse(0);
         return 0;
     }},
    {"--name-style=", [](ArgSource& s, const char* a, const char* v) {
         static const char* const styles[] = {"Basic", "C", "Extended"};
         // The position in the table is the style number: Basic is 0, C is 1, Extended is 2. A new
         // name must keep this order, and the bound of the loop must grow with it. The comparison
         // respects case.
         for (int32_t i = 0; i < 3; ++i) {
             if (strcmp(v, styles[i]) == 0) {
                 C(s)->SetNameStyle(i);
                 return 0;
             }
         }
         // Prints the message but returns 0, as --error-format= does; the style in force is kept.
         s.Error(s.messages, "Error: unknown identifier style - \"%s\"\n", a);
         return 0;
     }},
    {"--overload", [](ArgSource& s, const char*, const char*) {
         return s.ForceOption(OptOverload);
     }},
    {"--classes", [](ArgSource& s, const char*, const char*) { return s.ForceOption(OptObjects); }},
    {"--objects", [](ArgSource& s, const char*, const char*) { return s.ForceOption(OptObjects); }},
    {"--call-functions", [](ArgSource& s, const char*, const char* v) {
         // Bare --call-functions means on. ParseOnOff is asked only when an "=" follows, and any
         // other trailing text is refused.
         bool on = true;
         if (*v && (*v != '=' || !s.ParseOnOff(v + 1, on)))
             return s.Fail("Error: call functions value must be \"on\" or \"off\"\n");
         // The second argument of SetOptionFlags is a mode: 0 for on, 1 for off and 2 for default,
         // the order of the words in ParseOnOffDefault.
         C(s)->SetOptionFlags(OptCallFunctions, on ? 0 : 1);
         return 0;
     }},
    {"--namespaces", [](ArgSource& s, const char*, const char*) {
         return s.ForceOption(OptNamespaces);
     }},
    {"--references", [](ArgSource& s, const char*, const char*) {
         return s.ForceOption(OptReferences);
     }},
    {"--warning-is-error", [](ArgSource& s, const char*, const char*) {
         R(s)->warningIsError = 1;
         return 0;
     }},
    {nullptr, nullptr},
};

int ArgSource::ParseOption(const char* argument) {
    // An empty argument is skipped without a message and counts as accepted.
    if (!argument || !*argument) return 0;
    // The handlers use the settings, the compiler and its device without checking them, so this
    // test has to come before any dispatch.
    if (!settings || !compiler || !compiler->GetDevice()) return -1;
    if (*argument != '-') {
        if (strcmp(argument, "/?") == 0 || strcmp(argument, "/??") == 0) {
            PrintUsage(stdout, argument[2] == '?');
            // Not a failure: the exception unwinds to Guarded in main.cpp, which returns its
            // status 0. Nothing is compiled, but the cleanup step still runs.
            throw RunExit{0};
        }
        // "/?" followed by other text is a mistyped help request. Any other argument that begins
        // with "/" may be an absolute path and falls through to the source files.
        if (strncmp(argument, "/?", 2) == 0) return ErrorText(argument);
        return AddSourceFile(argument, false);
    }
    if (argument[1] == '-') return ParseLongOption(argument);
    return ParseShortOption(argument);
}

// The notice goes on lines of its own below the message, and must bring its own newline. It is
// passed as an argument and not joined to the format, so a "%" in the user's text is printed as it
// is.
int ArgSource::ErrorText(const char* argument, const std::string& notice) {
    return Fail("Error: unrecognized option - \"%s\"\n%s", argument, notice.c_str());
}

int ArgSource::ParseLongOption(const char* argument) {
    for (const LongOption* option = OptionTable::Long; option->name; ++option) {
        size_t length = strlen(option->name);
        // The text after the matched name is handed on untouched, possibly empty, as a pointer
        // into the argument. A handler that wants to keep it has to copy it or pass it to
        // something that does.
        if (strncmp(argument, option->name, length) == 0)
            return option->handler(*this, argument, argument + length);
    }
    return ErrorText(argument, OptionTable::ValueForm(argument));
}

int ArgSource::ParseShortOption(const char* argument) {
    const char* value = argument + 2;
    switch (argument[1]) {
    // The "=" put in front makes -# share ParseDiag with --diag, so "-#x1F" is read as "=x1F" and
    // replaces the whole word; adding and clearing bits need the long form. The temporary string
    // lives until the call returns.
    case '#': return ParseDiag(argument, (std::string("=") + value).c_str());
    case 'D': return ParseDefine(argument);
    case 'U':
        if (!*value) return Fail("Error: missing symbol name - \"%s\"\n", argument);
        return Undefine(value);
    case 'I': compiler->SetIncludePath(value); return 0;
    case 'c': return ParseCodeType(value);
    case 'f':
        // Flag names are tried before file letters, so an optimization flag whose spelling
        // collides with a file option wins. If the list is refused, "-fmout.map" gives the letter
        // 'm' and the name "out.map".
        if (ParseFlagList(value, compiler, OptimizationFlags, false)) return 0;
        return ParseFileOption(argument, argument[2], argument + 3);
    case 'h': return ParseHelp(argument, value);
    case 'l': return ParseLanguage(argument, value);
    case 'o':
        return ParseFlagList(value, compiler, OptimizationFlags, false) ? 0 : ErrorText(argument);
    case 's': return ParseStringSize(argument, value);
    case 't': return OpenParseTree(value);
    case 'u': return ParseDisassemble(value);
    case 'w': return ParseFlagList(value, compiler, WarningFlags, true) ? 0 : ErrorText(argument);
    default: return ErrorText(argument);
    }
}

// --help and -h: the texts go to standard output and end the run.
int ArgSource::ParseHelp(const char* argument, const char* suffix) {
    // One method serves both spellings: "--help-all" arrives with the suffix "-all" and "-ha" with
    // "a", and the second character of the argument tells which column to compare with.
    bool isShort = argument[1] != '-';
    auto is = [&](const char* longForm, const char* shortForm) {
        return strcmp(suffix, isShort ? shortForm : longForm) == 0;
    };
    if (is("", "")) {
        PrintUsage(stdout, false);
    } else if (is("-all", "a")) {
        PrintUsage(stdout, true);
    } else if (is("-optimize", "o")) {
        fputs("Optimization flags (add prefix no- to deassert)\n", stdout);
        PrintOptimizationFlags(stdout, nullptr);
    } else if (is("-warning", "w") || (!isShort && strcmp(suffix, "-warn") == 0)) {
        fputs("Warning flags (add prefix no- to deassert)\n", stdout);
        PrintWarningFlags(stdout, nullptr);
    } else {
        return ErrorText(argument);
    }
    // Every help text that was printed ends here; an unknown suffix has already returned, so it is
    // reported as an ordinary option error and does not end the run with status 0.
    throw RunExit{0};
}

// Modules are parsed as they are named, so a setting that affects parsing would apply to only some
// of them if it came later. Callers return -1 on false and need no message of their own.
bool ArgSource::BeforeModules(const char* message) {
    if (compiler->ModuleCount() == 0) return true;
    Error(messages, "%s", message);
    return false;
}

int ArgSource::ForceOption(uint32_t mask) {
    if (!BeforeModules(BeforeModulesText)) return -1;
    // Mode 0 switches the option on.
    compiler->SetOptionFlags(mask, 0);
    return 0;
}

bool ArgSource::ParseNumber(const char* option, const char* cursor, const char* valueName,
                            uint32_t& value, int flags, char terminator, uint32_t low,
                            uint32_t high) {
    // A prefix counts only when a hexadecimal digit follows it. "0x1F" gives 31, while "0xg" stays
    // decimal: the 0 is read, the cursor stops at "x", and the message speaks of an invalid
    // character, not of a missing value.
    int radix = 10;
    if ((flags & NumberHexPrefix) &&
        ((cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) ||
         (cursor[0] == '&' && (cursor[1] == 'h' || cursor[1] == 'H'))) &&
        isxdigit(static_cast<unsigned char>(cursor[2]))) {
        radix = 16;
        cursor += 2;
    } else if ((flags & NumberHexX) && (cursor[0] == 'x' || cursor[0] == 'X') &&
               isxdigit(static_cast<unsigned char>(cursor[1]))) {
        radix = 16;
        cursor += 1;
    }
    value = 0;
    bool overflow;
    if (!ParseDigits(cursor, value, radix, nullptr, &overflow)) {
        Error(messages, "Error: missing %s value - \"%s\"\n", valueName, option);
        return false;
    }
    // The arithmetic goes on in 64 bits. A number too large for 32 becomes UINT64_MAX, which is
    // above any limit a caller can pass, so it always ends in the range message below.
    uint64_t exact = overflow ? UINT64_MAX : value;
    // The suffix is taken only when the terminator comes right after it. In "64KB" the K is left
    // unread and is then reported as an invalid character.
    if ((flags & NumberKilo) && toupper(static_cast<unsigned char>(cursor[0])) == 'K' &&
        cursor[1] == terminator) {
        exact = overflow ? exact : exact * 1024;
        ++cursor;
    } else if ((flags & NumberMega) && toupper(static_cast<unsigned char>(cursor[0])) == 'M' &&
               cursor[1] == terminator) {
        exact = overflow ? exact : exact * 1048576;
        ++cursor;
    }
    if (*cursor != terminator) {
        Error(messages, "Error: invalid character in %s value - \"%s\"\n", valueName, option);
        return false;
    }
    if (exact < low || exact > high) {
        Error(messages, "Error: %s value must be in the range %u to %u - \"%s\"\n", valueName, low,
              high, option);
        return false;
    }
    // The range test has bounded the value by high, which is itself 32 bits wide, so the cast
    // loses nothing.
    value = static_cast<uint32_t>(exact);
    return true;
}

// The file options: -fa, -fd, -fe, -fl, -fm, -fo, -fp and their long forms.
int ArgSource::ParseFileOption(const char* argument, char letter, const char* name) {
    // The long options --args= and --project= come here with a fixed letter, while -f passes
    // whatever character follows it. For a bare "-f" that is '\0', which lands on the default
    // case, where the name is not read.
    switch (letter) {
    case 'a':
        if (InResponseFile())
            return Fail("Error: nesting of response files is not allowed - \"%s\"\n", name);
        if (IsEmptyOrBlank(name))
            return Fail("Error: missing response file on option \"%s\"\n", argument);
        return ReadResponseFile(name, true);
    case 'p':
        if (InProjectFile())
            return Fail("Error: nesting of project files is not allowed - \"%s\"\n", name);
        if (IsEmptyOrBlank(name))
            return Fail("Error: missing project file on option \"%s\"\n", argument);
        return ReadProjectFile(name, true);
    case 'd': return OpenDeviceParamFile(name);
    case 'e': return OpenErrorFile(argument, name);
    case 'l': return OpenListing(name);
    case 'm': return OpenMap(argument, name);
    case 'o': return OpenOutput(argument, name);
    default: return ErrorText(argument);
    }
}

int ArgSource::OpenOutput(const char* argument, const char* name) {
    // A later output option replaces the earlier one completely, so the file and both names are
    // dropped before the new name is looked at, even if it then proves unusable. The pointers are
    // cleared because the returns below would otherwise leave them pointing at freed memory.
    settings->outputFile.Discard();
    std::free(settings->outputName);
    std::free(settings->outputDirectory);
    settings->outputName = settings->outputDirectory = nullptr;
    if (!*name) return Fail("Missing output filename - \"%s\"\n", argument);
    // An existing directory is only remembered, and no file is opened for it. After success
    // exactly one of outputDirectory and outputName is set.
    if (IsDirectory(name)) {
        settings->outputDirectory = StrDupN(name);
        return 0;
    }
    if (!settings->outputFile.Open(name))
        return Fail("Error: can't create output file \"%s\"\n", name);
    settings->outputName = StrDupN(name);
    return 0;
}

int ArgSource::OpenMap(const char* argument, const char* name) {
    // A repeated option gives up the map file opened before, even when the new name is missing or
    // cannot be created.
    settings->mapFile.Discard();
    if (!*name) return Fail("Error: missing map filename - \"%s\"\n", argument);
    if (!settings->mapFile.Open(name)) return Fail("Error: can't create map file \"%s\"\n", name);
    return 0;
}

int ArgSource::OpenErrorFile(const char* argument, const char* name) {
    if (!*name) return Fail("Error: missing error filename - \"%s\"\n", argument);
    // The new file is opened before the old one is closed, so a failure leaves the old stream in
    // use and the error message still has somewhere to go.
    FILE* file = fopen(name, "w");
    if (!file) return Fail("Error: can't create error file \"%s\"\n", name);
    settings->CloseErrorFile();
    settings->errorFile = file;
    // Every source that led here writes to the new file: the old one is closed.
    for (ArgSource* source = this; source; source = source->parent) source->messages = file;
    // The compiler keeps a message stream of its own and has to be moved along with the sources,
    // or it would go on writing to the closed file.
    compiler->SetMessageStream(file, name);
    return 0;
}

int ArgSource::OpenListing(const char* name) {
    settings->listingRequested = 1;
    // An empty name still asks for a listing, one that has no file of its own.
    compiler->SetListingWithoutFile(*name ? 0 : 1);
    settings->listingFile.Discard();
    if (*name && !settings->listingFile.Open(name))
        return Fail("Error: can't create listing file \"%s\"\n", name);
    if (!BeforeModules("Error: the listing file request must appear before any modules are "
                       "processed\n"))
        return -1;
    // The scratch file is created once and kept when the option is repeated; only the listing file
    // itself is replaced.
    if (!settings->listingScratchFile) {
        settings->listingScratchFile = tmpfile();
        compiler->SetListingEventFile(settings->listingScratchFile);
    }
    return 0;
}

int ArgSource::OpenParseTree(const char* name) {
    settings->parseTree = 1;
    settings->parseTreeFile.Discard();
    if (*name && !settings->parseTreeFile.Open(name))
        return Fail("Error: can't create parse tree file \"%s\"\n", name);
    return 0;
}

int ArgSource::OpenDeviceParamFile(const char* name) {
    settings->deviceParamFile.Discard();
    // A bare -fd writes the parameters to standard output. That stream is attached, not opened by
    // name.
    if (!*name)
        settings->deviceParamFile.Attach(stdout);
    else if (!settings->deviceParamFile.Open(name))
        return Fail("Error: can't create device parameter file \"%s\"\n", name);
    // The option flag is raised only once there is a stream to write to; a file that cannot be
    // created returns before this.
    compiler->SetOptionFlags(OptDeviceParamFile, 0);
    return 0;
}

int ArgSource::ParseCodeType(const char* value) {
    if (!BeforeModules("Error: the code type option must appear before any modules have been "
                       "processed\n"))
        return -1;
    bool sys = strcmp(value, "sys") == 0;
    bool lib = strcmp(value, "lib") == 0;
    // "lib" names no code type of its own: it keeps the current one, which must still pass the
    // device test below.
    int32_t codeType = compiler->CodeGenKind();
    if (sys || strcmp(value, "tqvm") == 0)
        codeType = 0;
    else if (strcmp(value, "c") == 0 || strcmp(value, "C") == 0)
        codeType = 2;
    else if (strcmp(value, "cpp") == 0 || strcmp(value, "C++") == 0)
        codeType = 3;
    else if (!lib)
        return Fail("Error: unknown code type specified - \"%s\"\n", value);
    // A VM device takes code type 0 alone, so "cpp", which is 3, is refused there, while a native
    // device needs one of the C types. The test uses the device selected so far, so the device
    // option belongs before this one.
    bool native = compiler->TargetIsNative();
    if (native ? !IsCCodeType(codeType) : codeType != 0)
        return Fail("Error: invalid code type specified for a %s device - \"%s\"\n",
                    native ? "native" : "VM", value);
    // The side effects wait until the type has been accepted, so a refused value changes neither
    // the mode nor the flags. Mode 1 here switches string pooling off.
    if (sys) {
        compiler->SetOptionFlags(OptStringPooling, 1);
        compiler->SetSystemLibraryBuild(1);
        settings->mode = RunSystemLibrary;
    }
    if (lib) settings->createLibrary = 1;
    compiler->SetCodeType(codeType);
    return 0;
}

int ArgSource::ParseStringSize(const char* argument, const char* value) {
    return Number(*this, argument, value, "string size", 0, 1, Compiler::MaxStringSize,
                  [&](uint32_t n) { compiler->SetDefaultStringSize(int32_t(n)); });
}

int ArgSource::ParseLanguage(const char* argument, const char* value) {
    static const char* const names[] = {"vandrel", "basicx", "pbasic"};
    if (!*value) return Fail("Error: missing language name - \"%s\"\n", argument);
    // The index of the name is the language mode: vandrel is 0, basicx is 1 and pbasic is 2.
    // Letter case is ignored.
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (CompareNoCase(value, names[mode]) == 0) {
            compiler->SetLanguageMode(mode);
            return 0;
        }
    }
    return Fail("Error: unrecognized language name \"%s\"\n", value);
}

int ArgSource::ParseTargetDevice(const char* argument, const char* value, bool cpuOnly) {
    if (!BeforeModules(cpuOnly ? "Error: the target CPU specification must appear before any "
                                 "modules have been processed\n"
                               : "Error: the target device specification must appear before "
                                 "any modules have been processed\n"))
        return -1;
    uint32_t id = LookupDeviceName(value);
    if (!id) {
        // A misspelt name gets the names it may have meant on a line of its own, a far-off
        // one where the names are listed.
        const std::string nearest = "  " + DeviceNameHint(value) + "\n";
        return Fail(cpuOnly ? "Error: unrecognized target CPU - \"%s\"\n%s"
                            : "Error: unrecognized target device - \"%s\"\n%s",
                    argument, nearest.c_str());
    }
    // A name can be known and still have no processor model, which gets a message of its own. The
    // device is switched only after both tests.
    if (!HasProcessorModel(id))
        return Fail(cpuOnly ? "Error: unsupported target CPU - \"%s\"\n"
                            : "Error: unsupported target device - \"%s\"\n",
                    argument);
    compiler->SetTargetDevice(id, nullptr, nullptr);
    // Depends on the order of the options: the flag is cleared only if the device parameter file
    // is already open when the device is selected. --target-CPU= leaves it alone.
    if (!cpuOnly && settings->deviceParamFile.IsOpen())
        compiler->GetDevice()->reportParamErrors = false;
    return 0;
}

int ArgSource::ParseDeviceParameter(const char* value) {
    if (!BeforeModules("Error: the device parameter specification must appear before any "
                       "modules have been processed\n"))
        return -1;
    // A null result means success. Otherwise the text may hold several messages, one to a line,
    // and OwnedStr releases it on return.
    OwnedStr errors(compiler->SetDeviceParameter(value));
    if (!errors) return 0;
    const std::string form = DeviceParameterForm(value);
    for (char* line = strtok(errors.get(), "\n"); line;) {
        // The next line is fetched before the current one is printed, so that the last can be
        // recognised and the notice about the form appears once, below all the messages. strtok
        // cuts the text in place.
        char* next = strtok(nullptr, "\n");
        Error(messages, "Error: %s\n%s", line, next ? "" : form.c_str());
        line = next;
    }
    return -1;
}

int ArgSource::ParseTargetConfig(const char* argument, const char* rest, bool force) {
    if (*rest && *rest != '=') return ErrorText(argument);
    if (!BeforeModules("Error: the --target-config option must appear before any modules have "
                       "been processed\n"))
        return -1;
    // For a TQ target the plain option is accepted and ignored, even with its filename missing.
    // --target-config-force goes on regardless.
    if (compiler->TargetIsTQ() && !force) return 0;
    if (*rest == '=') {
        if (!rest[1]) return Fail("Error: missing target configuration filename\n");
        return ReadResponseFile(rest + 1, true);
    }
    // Without a filename the configuration is looked for under the project's name, with the
    // extension changed: "demo.prj" leads to "demo.cfg". This works only if the project was named
    // earlier.
    OwnedStr name(settings->projectName ? ReplaceExtension(nullptr, settings->projectName, ".cfg")
                                        : nullptr);
    if (!name)
        return Fail(
            "Error: no project file has been specified from which to infer "
            "the target configuration filename\n");
    return ReadResponseFile(name.get(), true);
}

int ArgSource::ParseApi(const char* argument, const char* rest) {
    // The request is recorded before the rest is examined, so it stands even if the width or the
    // filename is refused.
    settings->apiFile = 1;
    if (*rest == '(') {
        const char* close = strchr(rest, ')');
        if (!close) return Fail("Error: badly formed option \"%s\"\n", argument);
        uint32_t width;
        // The terminator is ")", so in "--api(40)=x.txt" the number has to fill the parentheses
        // exactly; "(40 )" is refused. The width is stored only on success, and reading goes on
        // behind the parenthesis with "=x.txt".
        if (!ParseNumber(argument, rest + 1, "API width", width, 0, ')', 1, SignedMax)) return -1;
        settings->apiWidth = static_cast<int32_t>(width);
        rest = close + 1;
    }
    if (*rest == '=') {
        if (!rest[1])
            return Error(messages, "Error: missing filename on option \"%s\"\n", argument), 0;
        std::free(settings->apiFileName);
        settings->apiFileName = StrDupN(rest + 1);
    } else if (*rest) {
        // Text that is neither a width nor a filename gets a message, but the method still returns
        // 0.
        Error(messages, "Error: badly formed option \"%s\"\n", argument);
    }
    return 0;
}

bool ArgSource::ParseOnOff(const char* value, bool& on) {
    // Writes to the caller's variable even when the value is refused, where it becomes false, so
    // the result has to be tested before the variable is used.
    on = CompareNoCase(value, "on") == 0;
    return on || CompareNoCase(value, "off") == 0;
}

// The index of the word is passed on as the mode, so the order of the three words must not change:
// on is 0, off is 1, default is 2.
int ArgSource::ParseOnOffDefault(const char* value, uint32_t mask, const char* message) {
    static const char* const modes[] = {"on", "off", "default"};
    for (int mode = 0; mode < 3; ++mode) {
        if (CompareNoCase(value, modes[mode]) == 0) {
            compiler->SetOptionFlags(mask, mode);
            return 0;
        }
    }
    Error(messages, "%s", message);
    return -1;
}

// --diag=, --diag+=, --diag-= and -#: set, add or clear bits of the diagnostic word.
int ArgSource::ParseDiag(const char* argument, const char* rest) {
    // The sign is consumed here, so that "=" must come next in all three forms; "--diag+4" is
    // refused.
    char how = *rest == '+' || *rest == '-' ? *rest++ : '=';
    if (*rest != '=') return ErrorText(argument);
    uint32_t bits;
    if (!ParseNumber(argument, rest + 1, "diagnostic code", bits, NumberHexPrefix | NumberHexX,
                     '\0'))
        return -1;
    uint32_t word = compiler->DiagnosticWord();
    // With the word at 5, "+=2" gives 7, "-=4" gives 1 and "=2" gives 2 whatever it was before.
    compiler->SetDiagnosticWord(how == '+' ? word | bits : how == '-' ? word & ~bits : bits);
    return 0;
}

int ArgSource::ParseHeapLimit(const char* argument, const char* rest) {
    if (!*rest) {
        // -1 lies outside the range that "=VALUE" accepts, so the bare option cannot be confused
        // with a given limit.
        compiler->SetHeapLimit(-1);
        return 0;
    }
    if (*rest != '=')
        return Fail("Error: invalid character in heap limit value - \"%s\"\n", argument);
    uint32_t limit;
    if (!ParseNumber(argument, rest + 1, "heap limit", limit, NumberHexPrefix, '\0', 0, SignedMax))
        return -1;
    compiler->SetHeapLimit(static_cast<int32_t>(limit));
    return 0;
}

int ArgSource::ParseDefine(const char* argument) {
    const char* name = argument + 2;
    const char* equals = strchr(name, '=');
    if (name == equals || !*name) return Fail("Error: missing symbol name - \"%s\"\n", argument);
    // A symbol without "=" is defined as the number 1, so -DDEBUG and -DDEBUG=1 both give it a
    // value, though through different methods.
    if (!equals) return DefineNumber(name, 1);
    // "-DX=" defines nothing: the message is printed and 0 returned, whereas the missing name in
    // "-D=3" goes through Fail above.
    if (!equals[1]) {
        Error(messages, "Error: missing symbol value - \"%s\"\n", argument);
        return 0;
    }
    // The name is copied because the argument is constant and cannot be cut at the "=". Only the
    // first "=" divides it, so "-DX=a=b" gives X the value "a=b".
    std::string symbol(name, equals);
    return DefineSymbol(symbol.c_str(), equals + 1, argument);
}
