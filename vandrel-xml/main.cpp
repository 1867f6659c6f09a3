// vandrel-xml: writes the declarations and literal macros of a C or C++ header as a
// GCC-XML file for the compiler's Import directive.
#include "vandrel-xml/extract.h"

#include <cstdio>
#include <cstring>

#include "common/util/files.h"
#include "common/util/outfile.h"

namespace {

const char kVersion[] = "1.2";

const char kUsage[] =
    "Usage: vandrel-xml -i<header> -o<xml> -m<device> [options]\n"
    "Writes the declarations and literal macros of a C or C++ header as a GCC-XML file\n"
    "for the compiler's Import directive.\n"
    "  -i<header>    the header to read\n"
    "  -o<xml>       the declaration file to write\n"
    "  -mavr:<mcu>   an AVR chip, by its avr-gcc name (-mavr:atmega328p)\n"
    "  -mesp         the ESP8266\n"
    "  -l<lang>      the header's language, given to the preprocessor as -x <lang>\n"
    "  -t<symbols>   only these declarations and what they use (repeatable)\n"
    "  -I<dir>       an include directory (repeatable)\n"
    "  -k            keep the temporary files\n"
    "  -v            echo the command line on standard error (-v -v: each tool's too)\n"
    "  --version     the version\n"
    "  -h, --help    this text\n"
    "A value follows its option without a blank: -isensor.h, not -i sensor.h.\n";

// An option that the command line does not know, or a stray argument: always said, as
// a value written apart from its option would otherwise vanish without a word.
void ReportBadArgument(const char* format, const char* arg) { fprintf(stderr, format, arg); }

// "-m<device>[:<mcu>]".
void SetDevice(Settings& settings, const char* value) {
    const char* colon = strchr(value, ':');
    settings.device.assign(value, colon ? colon - value : strlen(value));
    settings.mcu = colon ? colon + 1 : "";
}

// Applies one option; false for an unknown one.
bool ApplyOption(Settings& settings, const char* arg) {
    const char* value = arg + 2;
    switch (arg[1]) {
    case 'I': settings.includeOptions.push_back(arg); return true;
    case 'i': settings.inputHeader = value; return true;
    case 'k': settings.keepFlag = true; return arg[2] == '\0';
    case 'l': settings.languageOption = value; return true;
    case 'm': SetDevice(settings, value); return true;
    case 'o': settings.outputXmlFile = value; return true;
    case 't':
        if (!settings.startSymbols.empty()) settings.startSymbols += ',';
        settings.startSymbols += value;
        return true;
    case 'v': ++settings.verbosity; return arg[2] == '\0';
    }
    return false;
}

// Reads the command line into the settings; false when any argument was bad.
bool ReadOptions(int argc, char** argv, Settings& settings) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            ReportBadArgument("unexpected command line element: [%s]\n", arg);
            ok = false;
        } else if (!ApplyOption(settings, arg)) {
            ReportBadArgument("unrecognized option: [%s]\n", arg);
            ok = false;
        }
    }
    return ok;
}

// What is wrong with the "-m" option, or null.
const char* DeviceError(const Settings& settings) {
    if (settings.device.empty()) return "no device specified";
    if (settings.device == "avr") return settings.mcu.empty() ? "no avr mcu specified" : nullptr;
    return settings.device == "esp" ? nullptr : "no recognized device specified";
}

// Reports every missing or unusable setting; false when there was one.
bool CheckSettings(const Settings& settings) {
    bool ok = true;
    bool notRegular = false;
    if (settings.inputHeader.empty()) {
        fprintf(stderr, "Error: no input header file specified\n");
        ok = false;
    } else if (FILE* header = OpenRegularFile(settings.inputHeader.c_str(), "r", &notRegular)) {
        fclose(header);
    } else {
        // A FIFO would be waited on, a directory read as nothing.
        fprintf(stderr,
                notRegular ? "Error: \"%s\" is not a regular file.\n"
                           : "Error: can't open file \"%s\" for reading\n",
                settings.inputHeader.c_str());
        ok = false;
    }
    if (settings.outputXmlFile.empty()) {
        fprintf(stderr, "Error: no output XML file specified\n");
        ok = false;
    } else if (SameFile(settings.outputXmlFile.c_str(), settings.inputHeader.c_str())) {
        fprintf(stderr, "Error: the output file \"%s\" is the input header \"%s\"\n",
                settings.outputXmlFile.c_str(), settings.inputHeader.c_str());
        ok = false;
    }
    if (const char* deviceError = DeviceError(settings)) {
        fprintf(stderr, "Error: %s\n", deviceError);
        ok = false;
    }
    return ok;
}

// Whether any argument is the given one.
bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], wanted) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--version")) {
        fprintf(stderr, "vandrel-xml v%s\n", kVersion);
        return 0;
    }
    if (HasArgument(argc, argv, "-h") || HasArgument(argc, argv, "--help")) {
        fputs(kUsage, stdout);
        return 0;
    }
    Settings settings;
    bool ok = ReadOptions(argc, argv, settings);
    if (settings.verbosity >= 1)
        fprintf(stderr, "%s\n", CommandText(std::vector<std::string>(argv, argv + argc)).c_str());
    ok = CheckSettings(settings) && ok;
    return ok ? ExtractDeclarations(settings) : 1;
}
