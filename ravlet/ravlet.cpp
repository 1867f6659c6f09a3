// ravlet: builds, inspects and combines ESP8266 flash images from ELF files, and
// reads, writes and erases an ESP8266's flash through the chip's ROM boot loader.
// The command line is processed strictly from left to right: options set values
// that later operations and file names use.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <glob.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "common/console/console.h"
#include "common/util/files.h"
#include "common/util/serialport.h"
#include "ravlet/esp_loader.h"
#include "ravlet/report.h"

namespace {

// The highest multiple of 1024 in 32 bits, far beyond the largest flash, so it can stand for "no
// address given". TakeAddress may return it, and its callers turn it into 0 or refuse it.
constexpr uint32_t kNoAddress = 0xFFFFFC00;  // passes the alignment test of a write
// Wildcard matches with longer paths are skipped; a name given without wildcards is not measured.
constexpr size_t kMaxPath = 1024;

// What a file name on the command line does. An option sets it and it holds for the file names
// that follow, until another option changes it.
enum FileOperation { kWrite, kRead, kDump, kNewCombined, kAddCombined, kImageInfo, kSections };

// What the command line has set so far.
struct RavletSettings {
    std::string portName = "COM1";
    uint32_t baud = 115200;
    // 0 means none was given: the monitor then runs at baud.
    uint32_t runSpeed = 0;
    uint32_t exitChar = 4;
    int fileOperation = kWrite;
    // A ResetMode value, which is also the index into resetModes and into the line words of
    // ConnectIfNeeded.
    int resetMode = kResetNone;
    // A read, dump, write or combine sets this back to kNoAddress, so one address option serves
    // one file.
    uint32_t address = kNoAddress;
    // 0 means not given. Reads and dumps leave it as it is, so several of them can share one size
    // option.
    uint32_t size = 0;
    // The options that set the address and the size, until an operation takes them.
    std::string unusedAddress;
    // Both hold the option's full text, which Finish puts into its error message; an empty string
    // means nothing is pending.
    std::string unusedSize;
    uint16_t parmValue = 0;
    // The bits of parmValue that the command line has set. A write passes both on, so that a 0 bit
    // that was asked for differs from one that was not mentioned.
    uint16_t parmMask = 0;
    // Open from the option that names it until the next such option or Finish closes it. Whether
    // it is open also decides how Extract delivers its images.
    DataStream combined;
    std::string sections;
    bool padded = false;
    bool monitor = false;
    std::string logName;
    // The form of the argument in hand, which tells UsageOf whether to look for one dash or two.
    bool longForm = false;
};

enum Option {
    kOptAddress,
    kOptBaud,
    kOptDiag,
    kOptDumpMem,
    kOptElfFile,
    kOptElfInfo,
    kOptErase,
    kOptExit,
    kOptExtract,
    kOptFile,
    kOptFlashFreq,
    kOptFlashId,
    kOptFlashMode,
    kOptFlashParm,
    kOptFlashSize,
    kOptHelp,
    kOptVersion,
    kOptImageInfo,
    kOptNoRun,
    kOptPadded,
    kOptPaddedAdd,
    kOptPort,
    kOptQuiet,
    kOptReadMac,
    kOptReadFlash,
    kOptReset,
    kOptRun,
    kOptSection,
    kOptSize,
    kOptSparse,
    kOptSparseAdd,
    kOptWriteFlash,
    kOptLog,
    kOptMonitor,
    kOptUnknown
};

// How an option takes its value.
enum ValueKind {
    kNone,      // nothing may follow
    kRequired,  // a value must follow
    kOptional,  // long form: nothing, or "=" and a value
    kChecked,   // the option's handler reports a missing value itself
};

// Where the text ends in "=", the sign is part of the match: "--baud" alone is an unrecognized
// option, while "--baud=" matches and is then refused as badly formed. A text that begins with
// another entry's text must stand before it: with "read" first, "--read-flash" would become "read"
// followed by "-flash".
struct LongOption {
    const char* text;
    Option option;
    ValueKind kind;
};

// Tried in order; the first entry that is a prefix of the argument is taken.
constexpr LongOption longOptions[] = {
    {"address=", kOptAddress, kRequired},
    {"baud=", kOptBaud, kRequired},
    {"diagCode=", kOptDiag, kRequired},
    {"dump-mem", kOptDumpMem, kNone},
    {"elf-file=", kOptElfFile, kRequired},
    {"elf-info", kOptElfInfo, kNone},
    {"erase-flash", kOptErase, kOptional},
    {"erase", kOptErase, kOptional},
    {"exit=", kOptExit, kRequired},
    {"extract", kOptExtract, kOptional},
    {"file=", kOptFile, kRequired},
    {"flash-freq=", kOptFlashFreq, kRequired},
    {"flash-id", kOptFlashId, kNone},
    {"flash-mode=", kOptFlashMode, kRequired},
    {"flash-parm=", kOptFlashParm, kRequired},
    {"flash-size=", kOptFlashSize, kRequired},
    {"help", kOptHelp, kNone},
    {"version", kOptVersion, kNone},
    {"image-info", kOptImageInfo, kNone},
    {"no-run", kOptNoRun, kNone},
    {"padded=", kOptPadded, kChecked},
    {"padded+=", kOptPaddedAdd, kChecked},
    {"port=", kOptPort, kRequired},
    {"quiet", kOptQuiet, kNone},
    {"read-mac", kOptReadMac, kNone},
    {"read-flash", kOptReadFlash, kNone},
    {"read", kOptReadFlash, kNone},
    {"reset=", kOptReset, kChecked},
    {"run", kOptRun, kNone},
    {"section=", kOptSection, kChecked},
    {"sections=", kOptSection, kChecked},
    {"size=", kOptSize, kRequired},
    {"sparse=", kOptSparse, kChecked},
    {"sparse+=", kOptSparseAdd, kChecked},
    {"write-flash", kOptWriteFlash, kNone},
    {"write", kOptWriteFlash, kNone},
    // The long forms of -l and -m that the usage text names.
    {"log=", kOptLog, kRequired},
    {"monitor", kOptMonitor, kOptional},
};

// An argument decoded: the option, and its value when one was given.
struct ParsedOption {
    Option option = kOptUnknown;
    const char* name = "";  // as the table has it: "e", "elf-file="
    ValueKind kind = kNone;
    const char* value = "";
    // Whether anything followed the option's name. For "--monitor=" this is true although value is
    // empty, and so the handlers tell a missing value from an option used without one.
    bool hasValue = false;
};

// UsageOf searches these lines too, so an option must keep a space before its dashes and "<", "["
// or a space right after its name.
const char* const usage[] = {
    "ravlet [[<options>] [<operation>] [<file>]]...\n",
    " where <options> are:\n",
    " -h          --help                 display this information\n",
    " -p<port>    --port=<port>          specify the COM port, e.g. COM1 or 1\n",
    " -b<speed>   --baud=<speed>         specify the baud rate\n",
    " -a<addr>    --address=<addr>       specify the address for a later operation\n",
    " -s<size>    --size=<size>          specify the size for a later operation\n",
    " -e<elf>     --elf-file=<elf>       specify an ELF file to process\n",
    " -fs<size>   --flash-size=<size>    Flash size (256K, 512K, 1M, 2M, 4M, 8M)\n",
    " -ff<freq>   --flash-freq=<freq>    Flash frequency (20M, 26M, 40M, 80M)\n",
    " -fm<mode>   --flash-mode=<mode>    Flash mode (QIO, DIO, QOUT, DOUT)\n",
    " -fp<val>    --flash-parm=<val>     combined Flash parameters\n",
    " -l<file>    --log=<file>           log device output in monitor mode\n",
    " -m[<speed>] --monitor[=<speed>]    after operations, enter monitor mode\n",
    " -r<reset>   --reset=<reset>        set the reset mode (none, auto, ck, wifio)\n",
    " -r0         --no-run               do not run device after operations\n",
    " -r1         --run                  run device after operations (default)\n",
    " -q          --quiet                suppress progress reporting\n",
    " -x<code>    --exit=<code>          set the character code for monitor exit\n",
    "\n",
    " where <operation> is one of:\n",
    " -cp<file>   --padded=<file>        combine images into a padded image file\n",
    " -cp+<file>  --padded+=<file>       append images to an existing padded file\n",
    " -cs<file>   --sparse=<file>        combine images into a sparse image file\n",
    " -cs+<file>  --sparse+=<file>       append images to an existing sparse file\n",
    " -od         --dump-mem             write the content of memory to a file\n",
    " -oe[<size>] --erase-flash[=<size>] erase all or part of Flash memory\n",
    " -of         --flash-id             report Flash identification information\n",
    " -oi         --image-info           output information about an image\n",
    " -om         --read-mac             report the station MAC address\n",
    " -or         --read-flash           read Flash memory, write to a file\n",
    " -os         --elf-info             output section information from ELF file\n",
    " -os<sect>   --section=<sect>       extract data from sections of ELF file\n",
    " -ow         --write-flash          write files to Flash memory (default)\n",
    " -ox[<file>] --extract[=<file>]     extract ELF file sections to create images\n",
};

// In the order of ResetMode, because the index found here is stored as the mode. The search in
// Apply stops at 6, the number of names.
constexpr const char* resetModes[] = {"none", "auto", "ck", "wifio", "nodemcu", "dtronly"};

// The version the usage and --version show.
const char kVersion[] = "0.1";

// Ends the run with status 0, keeping the files made so far.
[[noreturn]] void Usage() {
    printf("Invocation:            (V%s)\n", kVersion);
    for (const char* line : usage) fputs(line, stdout);
    DataStream::KeepOutputs();
    // Leaving here skips Finish: pending addresses are not checked, the device is not started and
    // the monitor is not entered.
    exit(0);
}

[[noreturn]] void Version() {
    printf("Version %s\n", kVersion);
    DataStream::KeepOutputs();
    exit(0);
}

// The line of the usage that shows the option of the table's name ("e", "elf-file="),
// after "Usage:"; empty when the usage does not show it.
std::string UsageOf(const ParsedOption& parsed, bool longForm) {
    // The space in front anchors the match at the start of an option. "e" becomes " -e" and is
    // found in " -e<elf>"; "elf-file=" becomes " --elf-file=".
    const std::string form = (longForm ? " --" : " -") + std::string(parsed.name);
    for (const char* line : usage) {
        const char* at = strstr(line, form.c_str());
        const char next = at != nullptr ? at[form.size()] : '\0';
        // The character behind the match must end the name. " --erase" is found within "
        // --erase-flash[", but the "-" after it shows that this is a different name, so the line
        // is passed over.
        if (next == '<' || next == '[' || next == ' ') return "Usage:" + std::string(line);
    }
    return std::string();
}

// Decimal, or hexadecimal after "0x" or "x"; a final "k" multiplies by 1024.
bool ParseNumber(const char* text, uint32_t& out) {
    // A leading zero does not mean octal: "010" is ten.
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
        base = 16;
    } else if (text[0] == 'x' || text[0] == 'X') {
        text += 1;
        base = 16;
    }
    uint64_t value = 0;
    const char* digits = text;
    // In base 10 the loop stops at the first letter, which leaves a final "k" for the test below;
    // any other rest is refused there.
    for (; isxdigit(uint8_t(*text)) && (base == 16 || isdigit(uint8_t(*text))); text++) {
        value =
            value * uint64_t(base) +
            uint64_t(isdigit(uint8_t(*text)) ? *text - '0' : tolower(uint8_t(*text)) - 'a' + 10);
        // Tested after every digit, so value is below 2^32 before each multiplication and the
        // 64-bit arithmetic cannot wrap, however long the text is.
        if (value > 0xFFFFFFFFu) return false;
    }
    // No digits at all: an empty text, "0x" alone or "k" alone.
    if (text == digits) return false;
    if ((*text == 'k' || *text == 'K') && text[1] == '\0') {
        value *= 1024;
        text++;
    }
    // The range is tested again because the "k" may have passed it: "4194303k" is 0xFFFFFC00 and
    // fits, "4194304k" is 2^32 and is refused. The result is stored only on success.
    if (*text != '\0' || value > 0xFFFFFFFFu) return false;
    out = uint32_t(value);
    return true;
}

// A decimal number made of digits only.
bool ParseDecimal(const char* text, unsigned& out) {
    // Nine digits at most keep the number within an int, as atoi needs: 999999999 is below
    // 2147483647.
    if (*text == '\0' || strspn(text, "0123456789") != strlen(text) || strlen(text) > 9)
        return false;
    out = unsigned(atoi(text));
    return true;
}

// The hexadecimal digits after the first "0x" of a name (or, without one, after the
// first "0X"); null when the name holds neither.
const char* HexInName(const char* name) {
    // The result points into the name itself, so it must be used before the name is changed. For
    // "data_0x7c000.bin" it points at "7c000.bin", from which strtoul reads 0x7c000 and stops at
    // the dot. The whole path is searched, directories included.
    const char* at = strstr(name, "0x");
    if (at == nullptr) at = strstr(name, "0X");
    return at != nullptr ? at + 2 : nullptr;
}

// Carries out the command line one argument at a time. Some options act at once, such as erasing,
// extracting or printing the MAC; others change the settings or choose what later file names do,
// and HandleFile then does it. Finish closes the combined file, starts the device and enters the
// monitor. The port is opened by the first operation that needs it.
class Ravlet {
public:
    Ravlet() : loader(channel) {}
    int Run(int argc, char** argv);

private:
    void ProcessArgument(const char* argument);
    ParsedOption DecodeShort(const char* argument);
    ParsedOption DecodeLong(const char* argument);
    void Apply(const char* argument, const ParsedOption& parsed);
    uint32_t Number(const char* argument, const char* value);
    void SetDesignator(const char* argument, const char* value, DesignatorKind kind,
                       const char* what);
    void SetFlashParameters(uint16_t value, uint16_t mask);
    void SetPort(const char* argument, const char* value);
    void OpenCombined(const char* argument, const char* value, bool padded, bool existing);
    void Erase(const char* argument, const ParsedOption& parsed);
    void Extract(const char* argument, const ParsedOption& parsed);
    void PrintFlashId();
    void PrintMac();
    void FileArgument(const char* name);
    void HandleFile(std::string name);
    uint32_t TakeAddress(std::string& name);
    void FinishOutput(DataStream& stream, const std::string& name);
    void RequireElf();
    int ConnectIfNeeded(bool monitor);
    void Monitor();
    void Finish();

    // Shared by all the steps: what one argument leaves here is what the next one finds.
    RavletSettings settings;
    SerialChannel channel;
    // Holds a reference to channel, which is declared before it and so outlives it. A copied
    // Ravlet would have a loader that still uses the first one's channel.
    EspLoader loader;
    // Set by failures that do not end the run at once, so that it still ends with 1.
    bool failed = false;
};

// Splits RAVLET into words at spaces and tabs; quotes around a word are removed.
std::vector<std::string> SplitWords(const char* text) {
    // A quote counts only at the start of a word. "-emy file" in quotes is one word, but -e"my
    // file" splits at the space and keeps its quotes. Without a closing quote the word runs to the
    // end of the text, and an empty pair of quotes gives an empty word.
    std::vector<std::string> words;
    while (*text != '\0') {
        while (*text == ' ' || *text == '\t') text++;
        if (*text == '\0') break;
        std::string word;
        if (*text == '"' || *text == '\'') {
            char quote = *text++;
            while (*text != '\0' && *text != quote) word += *text++;
            if (*text == quote) text++;
        } else {
            while (*text != '\0' && *text != ' ' && *text != '\t') word += *text++;
        }
        words.push_back(word);
    }
    return words;
}

int Ravlet::Run(int argc, char** argv) {
    // Default options in RAVLET do not make a command: without arguments, the usage.
    if (argc < 2) Usage();
    const char* environment = getenv("RAVLET");
    std::vector<std::string> words =
        environment ? SplitWords(environment) : std::vector<std::string>();
    // The words of RAVLET go first, so that options on the command line can replace what they set.
    // They may also be operations or file names, which are carried out before the command line is
    // looked at.
    for (const std::string& word : words) ProcessArgument(word.c_str());
    for (int i = 1; i < argc; i++) ProcessArgument(argv[i]);
    Finish();
    return failed ? 1 : 0;
}

void Ravlet::ProcessArgument(const char* argument) {
    // These must be recognized before the test for a dash, which would take them for file names.
    if (strcmp(argument, "/?") == 0 || strcmp(argument, "/H") == 0 || strcmp(argument, "/h") == 0)
        Usage();
    // Anything without a leading dash is a file name, an empty argument included. A single "-" is
    // not: it matches no option and is refused.
    if (argument[0] != '-') {
        FileArgument(argument);
        return;
    }
    settings.longForm = argument[1] == '-';
    ParsedOption parsed = settings.longForm ? DecodeLong(argument) : DecodeShort(argument);
    if (parsed.option == kOptUnknown) FatalError("Unrecognized option: \"%s\".\n", argument);
    // Refuses text behind an option that takes none ("-qx", "--quietly"), a required value that is
    // missing ("-b"), and a "=" in the short form ("-b=9600"), where the value follows directly.
    // For kChecked a missing value passes, so that the handler can give a message of its own.
    bool badlyFormed = (parsed.kind == kNone && *parsed.value != '\0') ||
                       (parsed.kind == kRequired && *parsed.value == '\0') ||
                       (!settings.longForm && *parsed.value == '=');
    // The option's line of the usage shows how its value is written.
    if (badlyFormed)
        FatalError("Badly formed option: \"%s\".\n%s", argument,
                   UsageOf(parsed, settings.longForm).c_str());
    Apply(argument, parsed);
}

ParsedOption Ravlet::DecodeLong(const char* argument) {
    const char* name = argument + 2;
    ParsedOption parsed;
    for (const LongOption& entry : longOptions) {
        size_t length = strlen(entry.text);
        if (length == 0 || strncmp(name, entry.text, length) != 0) continue;
        parsed.option = entry.option;
        parsed.name = entry.text;
        parsed.kind = entry.kind;
        parsed.value = name + length;
        parsed.hasValue = *parsed.value != '\0';
        if (entry.kind == kOptional) {
            // Nothing, or "=" and the value.
            if (*parsed.value == '=') {
                // "--erase-flash=4096" leaves "4096" as the value. With kChecked an empty value
                // after the "=" gets through to the handler, which names what is missing.
                parsed.value++;
                parsed.kind = kChecked;
            } else {
                // Whatever follows is not a value. "--erased" matches "erase" with "d" left over,
                // and kNone makes ProcessArgument refuse it; after plain "--erase" nothing is left
                // and it passes.
                parsed.kind = kNone;
            }
        }
        break;
    }
    return parsed;
}

ParsedOption Ravlet::DecodeShort(const char* argument) {
    struct ShortOption {
        const char* text;
        Option option;
        ValueKind kind;
    };
    // Longer forms first, so that "-cp+" is not read as "-cp".
    static const ShortOption shortOptions[] = {
        {"a", kOptAddress, kRequired},    {"b", kOptBaud, kRequired},
        {"#", kOptDiag, kRequired},       {"e", kOptElfFile, kRequired},
        {"x", kOptExit, kRequired},       {"p", kOptPort, kRequired},
        {"s", kOptSize, kRequired},       {"l", kOptLog, kRequired},
        {"q", kOptQuiet, kNone},          {"h", kOptHelp, kNone},
        {"H", kOptHelp, kNone},           {"?", kOptHelp, kNone},
        {"m", kOptMonitor, kChecked},     {"od", kOptDumpMem, kNone},
        {"oe", kOptErase, kChecked},      {"ob", kOptErase, kChecked},
        {"of", kOptFlashId, kNone},       {"oi", kOptImageInfo, kNone},
        {"om", kOptReadMac, kNone},       {"or", kOptReadFlash, kNone},
        {"os", kOptSection, kChecked},    {"ow", kOptWriteFlash, kNone},
        {"ox", kOptExtract, kChecked},    {"fs", kOptFlashSize, kRequired},
        {"ff", kOptFlashFreq, kRequired}, {"fm", kOptFlashMode, kRequired},
        {"fp", kOptFlashParm, kRequired}, {"r0", kOptNoRun, kNone},
        {"r1", kOptRun, kNone},           {"r", kOptReset, kChecked},
        {"cp+", kOptPaddedAdd, kChecked}, {"cp", kOptPadded, kChecked},
        {"cs+", kOptSparseAdd, kChecked}, {"cs", kOptSparse, kChecked},
    };
    // The first entry that begins the text wins and the rest is the value: "-oe4096" gives "oe"
    // and "4096", "-cp+all.bin" gives "cp+" and "all.bin".
    const char* name = argument + 1;
    ParsedOption parsed;
    for (const ShortOption& entry : shortOptions) {
        size_t length = strlen(entry.text);
        if (strncmp(name, entry.text, length) != 0) continue;
        // "-r0x" names the reset mode "0x", not -r0 with something behind it.
        if (entry.option == kOptNoRun || entry.option == kOptRun) {
            // Goes on to the later entry "r", which takes the whole rest as the name of a reset
            // mode.
            if (name[length] != '\0') continue;
        }
        parsed.option = entry.option;
        parsed.name = entry.text;
        parsed.kind = entry.kind;
        parsed.value = name + length;
        parsed.hasValue = *parsed.value != '\0';
        break;
    }
    // -os alone prints the ELF file's sections.
    if (parsed.option == kOptSection && !parsed.hasValue) parsed.option = kOptElfInfo;
    return parsed;
}

// Reads an option's number or ends the run with a message that quotes the whole argument, so
// callers use the result without a test.
uint32_t Ravlet::Number(const char* argument, const char* value) {
    uint32_t number = 0;
    if (!ParseNumber(value, number))
        FatalError("Invalid character in option value: \"%s\".\n", argument);
    return number;
}

void Ravlet::SetDesignator(const char* argument, const char* value, DesignatorKind kind,
                           const char* what) {
    int found = FindDesignator(kind, value);
    if (found < 0) FatalError("Invalid flash %s designator: \"%s\".\n", what, argument);
    // Must come before the bits are set: 0xFFFF under the size mask would switch on every size bit
    // instead of reporting that there is no code.
    if (found == kNoFlashCode)
        FatalError("The ESP8266 has no code for the flash size: \"%s\".\n", argument);
    SetFlashParameters(uint16_t(found), DesignatorMask(kind));
}

// Sets the bits of the flash parameter word under a mask; a size among them also
// bounds the images and regions of later operations.
void Ravlet::SetFlashParameters(uint16_t value, uint16_t mask) {
    settings.parmMask |= mask;
    // Replaces just the bits under the mask, so mode, size and frequency can be given in separate
    // options, in any order, and the last one given for a bit counts.
    settings.parmValue = uint16_t((settings.parmValue & ~mask) | (value & mask));
    uint32_t bytes = FlashSizeBytes(settings.parmValue);
    // The limit changes only when size bits were among those set. A word that declares no size
    // puts back the largest limit.
    if (mask & DesignatorMask(kFlashSize)) loader.flashSize = bytes != 0 ? bytes : kMaxFlashSize;
}

// "COM<n>", "/dev/ttyS<n-1>" or <n> name port n, which is /dev/ttyS<n-1>; any other
// path is a serial device of its own (a USB adapter, a pseudo-terminal).
void Ravlet::SetPort(const char* argument, const char* value) {
    uint32_t number = 0;
    bool numbered = true;
    // Must precede the test for "/", which would keep the path as it is. "/dev/ttyS0" becomes port
    // 1 here. A name such as "/dev/ttyUSB0" does not match, and one with more than digits behind
    // "ttyS" fails ParseDecimal; both are then kept as paths.
    if (strncasecmp(value, "/dev/ttyS", 9) == 0 && ParseDecimal(value + 9, number))
        number++;
    else if (value[0] == '/') {
        settings.portName = value;
        return;
    } else
        numbered = ComPortNumber(value, &number);
    // Holds for both numbered forms, after the increment: "/dev/ttyS98" is port 99 and passes,
    // "/dev/ttyS99" would be port 100 and is refused.
    if (!numbered || number < 1 || number > 99)
        FatalError("Invalid serial channel: \"%s\".\n", argument);
    settings.portName = ComPortPath(number);
}

void Ravlet::OpenCombined(const char* argument, const char* value, bool padded, bool existing) {
    if (*value == '\0') FatalError("Missing filename for the combined image - \"%s\".\n", argument);
    // The combined file of an earlier option is complete.
    std::string previous = settings.combined.Name();
    // Closing must succeed also when no combined file has been opened yet, since the first such
    // option comes through here too. The name is fetched beforehand for the message.
    if (settings.combined.Close() != 0)
        FatalError("An error occurred writing the file \"%s\".\n", previous.c_str());
    if (settings.combined.Open(value, existing ? "r+b" : "w+b") != 0)
        FatalError("Can't open file \"%s\" for %s.\n", value, existing ? "appending" : "writing");
    // combinedEnd belongs to the file just closed and must not carry over to the new one.
    loader.combinedEnd = 0;
    settings.padded = padded;
    // The file names that follow are now images to add. HandleFile treats the two values alike;
    // the difference lies in how the file was opened above.
    settings.fileOperation = existing ? kAddCombined : kNewCombined;
}

void Ravlet::Apply(const char* argument, const ParsedOption& parsed) {
    const char* value = parsed.value;
    switch (parsed.option) {
    case kOptAddress:
        // Taken as it is: whether it must be a multiple of 1024 or of 4096 depends on the
        // operation that uses it.
        settings.address = Number(argument, value);
        settings.unusedAddress = argument;
        break;
    case kOptBaud:
        // Narrower than ParseNumber, which would also accept "x" and hexadecimal digits. A final
        // "k" still means 1024: "-b115k" is 117760 baud, not 115200.
        if (!isdigit(uint8_t(*value)))
            FatalError("Invalid character in option value: \"%s\".\n", argument);
        settings.baud = Number(argument, value);
        break;
    case kOptDiag: loader.diagCode = uint16_t(Number(argument, value)); break;
    case kOptDumpMem: settings.fileOperation = kDump; break;
    case kOptElfFile:
        if (loader.elf.Open(value) < 0)
            FatalError("An error occurred attempting to open the ELF file \"%s\".\n", value);
        break;
    case kOptElfInfo:
        RequireElf();
        loader.elf.PrintSections(stdout);
        break;
    case kOptErase: Erase(argument, parsed); break;
    case kOptExit:
        settings.exitChar = Number(argument, value);
        if (settings.exitChar > 255)
            FatalError("The monitor exit code must be a byte value - \"%s\".\n", argument);
        break;
    case kOptExtract: Extract(argument, parsed); break;
    case kOptFile: FileArgument(value); break;
    case kOptFlashFreq: SetDesignator(argument, value, kFlashFreq, "frequency"); break;
    case kOptFlashMode: SetDesignator(argument, value, kFlashMode, "mode"); break;
    case kOptFlashSize: SetDesignator(argument, value, kFlashSize, "size"); break;
    // Sets the whole word at once, but only the bits in 0xFF03 are taken over: 0x12FE gives
    // 0x1202. Those bits then all count as set by the user, also the zero ones.
    case kOptFlashParm: SetFlashParameters(uint16_t(Number(argument, value)), 0xFF03); break;
    case kOptFlashId: PrintFlashId(); break;
    // Usage and Version do not return, so these cases need no break.
    case kOptHelp: Usage();
    case kOptVersion: Version();
    case kOptImageInfo: settings.fileOperation = kImageInfo; break;
    case kOptNoRun: loader.optionFlags &= ~kRunAfter; break;
    case kOptRun: loader.optionFlags |= kRunAfter; break;
    case kOptPadded:
    case kOptPaddedAdd:
    case kOptSparse:
    case kOptSparseAdd:
        OpenCombined(argument, value, parsed.option == kOptPadded || parsed.option == kOptPaddedAdd,
                     parsed.option == kOptPaddedAdd || parsed.option == kOptSparseAdd);
        break;
    case kOptPort: SetPort(argument, value); break;
    case kOptQuiet: loader.optionFlags |= kQuiet; break;
    case kOptReadMac: PrintMac(); break;
    case kOptReadFlash: settings.fileOperation = kRead; break;
    case kOptReset: {
        if (*value == '\0') FatalError("Missing reset mode designator: \"%s\".\n", argument);
        // The index at which the name is found, compared without regard to case, becomes the
        // ResetMode; 6 means that no name matched.
        int mode = 0;
        while (mode < 6 && strcasecmp(resetModes[mode], value) != 0) mode++;
        if (mode == 6) FatalError("Unrecognized reset mode designator: \"%s\".\n", argument);
        settings.resetMode = mode;
        break;
    }
    case kOptSection:
        if (*value == '\0') FatalError("Missing section name - \"%s\".\n", argument);
        settings.sections = value;
        // The next file name is now the output file that receives these sections.
        settings.fileOperation = kSections;
        break;
    case kOptSize:
        settings.size = Number(argument, value);
        // Zero is refused because the settings use it for "no size given".
        if (settings.size == 0) FatalError("The size must be non-zero - \"%s\".\n", argument);
        settings.unusedSize = argument;
        break;
    case kOptWriteFlash: settings.fileOperation = kWrite; break;
    case kOptLog: settings.logName = value; break;
    case kOptMonitor:
        settings.monitor = true;
        if (parsed.hasValue) {
            // Reached by "--monitor=" alone; "-m" and "--monitor" have no value and leave the
            // speed at that of the port.
            if (*value == '\0') FatalError("Missing run speed - \"%s\".\n", argument);
            settings.runSpeed = Number(argument, value);
            if (settings.runSpeed == 0)
                FatalError("The run speed must be non-zero - \"%s\".\n", argument);
        }
        break;
    case kOptUnknown: break;
    }
}

void Ravlet::RequireElf() {
    if (!loader.elf.IsOpen()) FatalError("No ELF file was specified.\n");
}

// Erases the region of the given size, or the whole chip when no size was given. All arguments are
// checked before the device is contacted, so a mistake in them changes nothing in the flash.
void Ravlet::Erase(const char* argument, const ParsedOption& parsed) {
    uint32_t size = 0;
    if (parsed.hasValue) {
        if (*parsed.value == '\0') FatalError("Missing erase size - \"%s\".\n", argument);
        size = Number(argument, parsed.value);
        if (size == 0) FatalError("The size to erase must be non-zero - \"%s\".\n", argument);
    }
    // The flash erases whole sectors: a region that is not made of them is refused
    // rather than erased beyond what was asked.
    uint32_t address = settings.address == kNoAddress ? 0 : settings.address;
    // Erasing the whole chip makes no use of the address, so the option stays pending for a later
    // operation, and Finish complains if none takes it.
    if (size != 0) settings.unusedAddress.clear();
    if (size != 0 && address % kSectorSize != 0)
        FatalError(
            "The address 0x%x to erase is not an integral multiple of the sector size "
            "(%u).\n",
            address, kSectorSize);
    // A size of 0, meaning the whole chip, passes this test. 6144 does not, as it leaves 2048
    // over.
    if (size % kSectorSize != 0)
        FatalError(
            "The size to erase is not an integral multiple of the sector size (%u) - "
            "\"%s\".\n",
            kSectorSize, argument);
    int result = ConnectIfNeeded(false);
    if (result == 0) result = size != 0 ? loader.EraseRegion(address, size) : loader.EraseChip();
    if (result != 0) FatalError("Flash erase failed (%d).\n", result);
}

void Ravlet::Extract(const char* argument, const ParsedOption& parsed) {
    RequireElf();
    const char* additional = nullptr;
    uint32_t address = 0;
    if (parsed.hasValue) {
        if (*parsed.value == '\0')
            FatalError("Missing additional image filename - \"%s\".\n", argument);
        // The additional file is an image to be merged with the extracted ones, so there must be a
        // combined file to take it.
        if (!settings.combined.IsOpen())
            FatalError(
                "An additional image file is allowed only when combining the extracted "
                "images - \"%s\".\n",
                argument);
        additional = parsed.value;
        // Else an address written into the name, as in "data_0x7c000.bin".
        const char* digits = HexInName(additional);
        settings.unusedAddress.clear();
        // An address option goes before the number in the file name; with neither, the address is
        // 0.
        if (settings.address != kNoAddress)
            address = settings.address;
        else if (digits != nullptr)
            address = uint32_t(strtoul(digits, nullptr, 16));
    }
    // A null pointer tells ExtractImages that there is no combined file to put the images into.
    DataStream* combined = settings.combined.IsOpen() ? &settings.combined : nullptr;
    // A failure here does not stop the later arguments, but it makes the exit status 1 and keeps
    // Finish from calling KeepOutputs.
    if (loader.ExtractImages(combined, settings.parmValue, settings.padded, additional, address) !=
        0)
        failed = true;
}

void Ravlet::PrintFlashId() {
    uint32_t id = 0;
    int result = ConnectIfNeeded(false);
    if (result == 0) result = loader.FlashId(&id);
    if (result != 0) FatalError("Failed to get Flash ID (%d).\n", result);
    // The manufacturer is in the lowest byte and the two device bytes follow upwards: an id of
    // 0x1640EF prints as "Manufacturer: ef, Device: 4016".
    printf("Manufacturer: %02x, Device: %02x%02x.\n", id & 0xFF, (id >> 8) & 0xFF,
           (id >> 16) & 0xFF);
}

void Ravlet::PrintMac() {
    // Two addresses of six bytes, the station's first and the access point's from index 6.
    uint8_t mac[12];
    int result = ConnectIfNeeded(false);
    if (result == 0) result = loader.ReadMac(mac, sizeof mac);
    // Tested before the general failure, because in this case mac[0] holds the code to be shown.
    if (result == kErrMacPrefix) FatalError("Unable to determine the OUI (code 0x%02x).\n", mac[0]);
    if (result != 0)
        FatalError("An error occurred attempting to read the MAC address (%d).\n", result);
    const char* labels[] = {"Station MAC is", "     AP MAC is"};
    for (int which = 0; which < 2; which++) {
        printf("%s", labels[which]);
        for (int i = 0; i < 6; i++) printf("%c%02x", i == 0 ? ' ' : ':', mac[6 * which + i]);
        printf("\n");
    }
}

// A file name, with wildcards in its last part expanded.
void Ravlet::FileArgument(const char* name) {
    const char* slash = strrchr(name, '/');
    const char* last = slash != nullptr ? slash + 1 : name;
    if (strpbrk(last, "*?") == nullptr) {
        HandleFile(name);
        return;
    }
    glob_t matches;
    // glob returns the paths sorted, so the files are handled in that order. A pattern that
    // matches nothing handles no file and is not an error.
    if (glob(name, 0, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; i++) {
            const char* path = matches.gl_pathv[i];
            const char* base = strrchr(path, '/');
            struct stat info;
            // glob leaves out names with a leading dot unless the pattern starts with one; this
            // test drops them in that case too.
            bool hidden = (base != nullptr ? base[1] : path[0]) == '.';
            if (hidden || strlen(path) > kMaxPath || stat(path, &info) != 0 ||
                S_ISDIR(info.st_mode))
                continue;
            HandleFile(path);
        }
    }
    globfree(&matches);
}

// The flash address of a write or combine: the address option, else the hexadecimal
// number in a name that starts with "@" (the "@" is dropped then).
uint32_t Ravlet::TakeAddress(std::string& name) {
    uint32_t address = settings.address;
    // From here on the address option counts as used, although its value stays in the settings
    // until HandleFile has opened the file.
    settings.unusedAddress.clear();
    const char* digits = HexInName(name.c_str());
    // "@0x10000.bin" gives the address 0x10000 and leaves "0x10000.bin" as the file to open. If an
    // address option was given, it counts instead and the "@" remains part of the name. The "@"
    // must be the first character of the whole path.
    if (address == kNoAddress && name[0] == '@' && digits != nullptr) {
        // strtoul would turn a name like "@0xyz" into address 0 without complaint.
        if (!isxdigit(uint8_t(*digits)))
            FatalError("Unable to extract an address from filename - \"%s\".\n", name.c_str());
        address = uint32_t(strtoul(digits, nullptr, 16));
        name.erase(0, 1);
    }
    // kNoAddress is a multiple of 1024 and passes, so the caller can still see that no address was
    // found.
    if (address % kFlashBlockSize != 0)
        FatalError("The address 0x%x is not an integral multiple of the block size (%u).\n",
                   address, kFlashBlockSize);
    return address;
}

// Does the current operation on one file. The name is a copy of its own, because TakeAddress may
// remove the "@" from it.
void Ravlet::HandleFile(std::string name) {
    int operation = settings.fileOperation;
    // Connecting comes before the output file is opened, so a device that does not answer leaves
    // no file behind. The run goes on with the next argument but ends with status 1.
    if ((operation == kRead || operation == kDump) && ConnectIfNeeded(false) != 0) {
        failed = true;
        return;
    }
    DataStream stream;
    if (operation == kRead || operation == kDump) {
        if (settings.size == 0)
            FatalError("The size to %s must be specified.\n", operation == kRead ? "read" : "dump");
        uint32_t address = settings.address == kNoAddress ? 0 : settings.address;
        settings.address = kNoAddress;
        settings.unusedAddress.clear();
        settings.unusedSize.clear();
        // A dump has no default start: leaving the address out gives 0 as well and is refused
        // here, while a flash read starts at 0.
        if (operation == kDump && address == 0)
            FatalError("The starting address to dump must be non-zero.\n");
        if (stream.Open(name.c_str(), "wb") != 0)
            FatalError("Can't open file \"%s\" for writing.\n", name.c_str());
        if (operation == kDump) {
            loader.DumpMemory(stream, address, settings.size, stderr);
        } else if (int error = loader.ReadFlash(stream, address, settings.size)) {
            FatalError("An error occurred while reading Flash (%d).\n", error);
        }
        FinishOutput(stream, name);
        return;
    }
    if (operation == kSections) {
        RequireElf();
        if (stream.Open(name.c_str(), "wb") != 0)
            FatalError("Can't open file \"%s\" for writing.\n", name.c_str());
        if (loader.BuildImage(stream, settings.sections.c_str(), settings.parmValue, false) < 0)
            exit(1);
        FinishOutput(stream, name);
        return;
    }
    // Must come before the file is opened, since it may change the name. Image information needs
    // no address, so there a leading "@" stays in the name.
    uint32_t address = operation == kImageInfo ? 0 : TakeAddress(name);
    if (stream.Open(name.c_str(), "rb") != 0)
        FatalError("Can't open file \"%s\" for reading.\n", name.c_str());
    if (operation == kImageInfo) {
        if (loader.PrintFileInfo(stream, stdout) < 0) exit(1);
        return;
    }
    // The address was for this file alone. A second file without one is written to 0 or, when
    // combining, refused once the combined file has content.
    settings.address = kNoAddress;
    if (operation == kWrite) {
        // The file to send is opened before the port: a misspelt name is said at once.
        if (ConnectIfNeeded(false) != 0) {
            failed = true;
            return;
        }
        int error = loader.WriteDownloadFile(stream, address == kNoAddress ? 0 : address,
                                             settings.parmValue, settings.parmMask);
        if (error != 0) FatalError("Download of file \"%s\" failed (%d).\n", name.c_str(), error);
        return;
    }
    if (address == kNoAddress) {
        // Only the first image of an empty combined file may go without an address and is put at
        // 0. Any later one, or one appended to a file with content, could otherwise land on data
        // already there.
        if (settings.combined.Size() > 0)
            FatalError("No Flash address was specified for the image file \"%s\".\n", name.c_str());
        address = 0;
    }
    if (loader.AddToCombined(settings.combined, stream, address, settings.padded) != 0)
        failed = true;
}

// A written file takes its name only when it is complete.
void Ravlet::FinishOutput(DataStream& stream, const std::string& name) {
    if (stream.Close() != 0)
        FatalError("An error occurred writing the file \"%s\".\n", name.c_str());
}

// Opens the port at the first call and sets its speed at later ones, then connects to the boot
// loader. No answer is reported here and also returned, so that the caller decides whether to end
// the run. A port that cannot be opened ends it at once.
int Ravlet::ConnectIfNeeded(bool monitor) {
    // The run speed applies to the monitor alone; talk with the boot loader stays at baud.
    uint32_t baud = monitor && settings.runSpeed != 0 ? settings.runSpeed : settings.baud;
    if (!channel.IsOpen()) {
        // One word for each reset mode, in the order of ResetMode; a new mode needs an entry here
        // too.
        static const uint16_t lineWords[] = {0, 0x2200, 0x2200, 0x0200, 0x2200, 0x0200};
        if (channel.Open(settings.portName.c_str(), baud, lineWords[settings.resetMode]) != 0) {
            // Saved at once, because the calls that follow may overwrite errno.
            int error = errno;
            std::string path = SerialChannel::DevicePath(settings.portName.c_str());
            FatalError("Can't open port %s.\n%s\n", path.c_str(),
                       PortOpenReason(path, error).c_str());
        }
    } else if (channel.SetBaud(baud) != 0) {
        FatalError("Can't set port %s to %u baud.\n",
                   SerialChannel::DevicePath(settings.portName.c_str()).c_str(), baud);
    }
    // The monitor listens to the running application, so it needs the port and its speed but no
    // boot loader.
    if (monitor) return 0;
    int result = loader.Connect(settings.resetMode);
    if (result != 0)
        ReportError("No answer from the ROM boot loader on port %s.\n",
                    SerialChannel::DevicePath(settings.portName.c_str()).c_str());
    return result;
}

// Shows what the device sends and sends what the user types, until the exit key.
void Ravlet::Monitor() {
    FILE* log = nullptr;
    if (!settings.logName.empty()) {
        log = fopen(settings.logName.c_str(), "wb");
        if (log == nullptr)
            ReportError("Can't create monitor log file \"%s\".\n", settings.logName.c_str());
    }
    // Done before console::Begin, so that a port that fails to open ends the run before the
    // console is switched over.
    ConnectIfNeeded(true);
    console::Begin();
    RxQueue& rx = channel.Rx();
    for (;;) {
        int available = rx.Available();
        // What has been received goes first: the keyboard is looked at only when the queue is
        // empty.
        if (available > 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(available));
            int got = rx.Read(bytes.data(), bytes.size());
            for (int i = 0; i < got; i++) {
                // Carriage returns are left out of both the screen and the log, so a line ending
                // in CR LF arrives as LF alone.
                if (bytes[i] == '\r') continue;
                fputc(bytes[i], stdout);
                if (log != nullptr) fputc(bytes[i], log);
            }
            // Flushed after each batch, so that a prompt without a line end shows at once and the
            // log is up to date if the program is stopped.
            fflush(stdout);
            if (log != nullptr) fflush(log);
            continue;
        }
        if (console::KeyPressed()) {
            int key = console::ReadKey();
            if (key < 0) continue;
            if (key == '\r') key = '\n';
            // The exit key ends the monitor and is not sent to the device.
            if (uint32_t(key) == settings.exitChar) break;
            uint8_t byte = uint8_t(key);
            channel.Write(&byte, 1);
            continue;
        }
        // Standard input that has ended would wake the wait at once, again and again.
        pollfd waits[2] = {{channel.Handle(), POLLIN, 0},
                           {console::InputOpen() ? 0 : -1, POLLIN, 0}};
        // Waits for at most 20 ms and then looks at the queue and the keyboard again, whatever
        // woke it. poll ignores an entry whose descriptor is -1.
        poll(waits, 2, 20);
        // The loss is reported only when the queue is empty, so the last bytes before a hang-up
        // are still shown.
        if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) && rx.Available() == 0) {
            ReportError("The connection to port %s was lost.\n",
                        SerialChannel::DevicePath(settings.portName.c_str()).c_str());
            failed = true;
            break;
        }
    }
    // Every way out of the loop is a break, so the console is always restored here.
    console::End();
    if (log != nullptr) fclose(log);
}

void Ravlet::Finish() {
    // An address or a size that no operation took was meant for one that is missing.
    for (const std::string* option : {&settings.unusedAddress, &settings.unusedSize})
        if (!option->empty())
            FatalError("No operation follows to use \"%s\".\n", option->c_str());
    // Read before Close, for the message if closing fails.
    std::string combinedName = settings.combined.Name();
    if (settings.combined.Close() != 0) {
        ReportError("An error occurred writing the file \"%s\".\n", combinedName.c_str());
        failed = true;
    }
    // Files made by a run with an error are undone when the program ends.
    if (!failed) DataStream::KeepOutputs();
    // The device is started after the files are settled, so trouble with it cannot undo them. With
    // a reset mode the chip is restarted by a reset; without one the boot loader is asked to run
    // the application, which needs a connection made earlier in the run.
    if (loader.optionFlags & kRunAfter) {
        if (settings.resetMode != kResetNone)
            loader.ResetDevice(settings.resetMode, true);
        else if (loader.connected)
            loader.RunApplication();
    }
    // Comes last because it may change the port's speed and lasts until the exit key. A connection
    // lost there still gives status 1, but the files have been kept by then.
    if (settings.monitor) Monitor();
}

}  // namespace

int main(int argc, char** argv) {
    Ravlet ravlet;
    return ravlet.Run(argc, argv);
}
