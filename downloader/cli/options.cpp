// The options of the console downloader: values glued to the letter, each error
// reported with the whole argument.
#include <cstring>
#include <strings.h>

#include "common/util/serialport.h"
#include "downloader/cli/mavrin.h"
#include "downloader/lib/mavrindll.h"

namespace {

// The limit is exclusive: ConfigOption refuses an item that would bring config_ to 50 bytes, so it
// holds 49 at most.
const size_t kMaxConfigBytes = 50;

// Digits of the radix up to the end of the text, within 32 bits.
bool ParseDigitsTo(const char* text, int radix, uint32_t* value) {
    // Wider than the result, so that a value one digit past 32 bits is still seen as too large
    // instead of wrapping.
    uint64_t v = 0;
    // Without this an empty text, as in "-f" alone, would pass as 0.
    if (!*text) return false;
    for (const char* p = text; *p; ++p) {
        // OR with 0x20 folds the letter to lower case: 'B' (0x42) becomes 'b' and gives 11. A
        // character outside the radix gives -1.
        int digit = *p >= '0' && *p <= '9'                      ? *p - '0'
                    : radix == 16 && strchr("abcdefABCDEF", *p) ? (*p | 0x20) - 'a' + 10
                                                                : -1;
        if (digit < 0) return false;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        // Checked after each digit, so v stays small enough for the next step. *value is written
        // only on success; a caller's preset value survives a failure.
        if (v > UINT32_MAX) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseDecimal(const std::string& text, uint32_t* value) {
    return ParseDigitsTo(text.c_str(), 10, value);
}

// Decimal, or hexadecimal after "0x" or "0X".
bool ParseNumber(const std::string& text, uint32_t* value) {
    // A bare "0x" is too short for this branch and fails as a decimal number at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseDigitsTo(text.c_str() + 2, 16, value);
    return ParseDecimal(text, value);
}

// A number of an option whose own message does not apply.
uint32_t OptionNumber(const char* arg, const std::string& text) {
    // Needs no initial value: it is read only after a successful parse, as Fail does not return.
    uint32_t value;
    if (!ParseNumber(text, &value)) Fail("Invalid character in option value - \"%s\"\n", arg);
    return value;
}

// Splits "first:second" at the first colon; second is empty without one.
void SplitAt(const std::string& text, char separator, std::string* first, std::string* second,
             bool* found = nullptr) {
    // Without a separator, at is npos and substr(0, npos) yields the whole text.
    size_t at = text.find(separator);
    *first = text.substr(0, at);
    *second = at == std::string::npos ? std::string() : text.substr(at + 1);
    // Tells "10" from "10:", which both leave second empty. AtnOption needs this to take the first
    // as a character and the second as a period with a bad duty cycle.
    if (found) *found = at != std::string::npos;
}

// Low byte first. Bytes above count are dropped: 0x1ff with a count of 1 appends 0xff. A count of
// 0 appends nothing.
void AppendLittleEndian(std::vector<uint8_t>* bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

[[noreturn]] void Unrecognized(const char* arg) { Fail("Unrecognized option - \"%s\".\n", arg); }

// The version the usage text and --version show.
const char kVersion[] = "1.4";

void PrintUsage() {
    printf("Invocation:            (V%s)\n", kVersion);
    fputs(
        "  mavrin [<options>] [<file>]\n"
        "    where <options> are:\n"
        "    -h                 display this information\n"
        "    -a                 enter ATN test mode\n"
        "    -a<atnChar>        specify the use of an ATN character\n"
        "    -A<atnChar>        same as above but no speed change\n"
        "    -a+                specify a high ATN idle state\n"
        "    -ar                specify using RTS for ATN\n"
        "    -a<period>:<duty>  specify the ATN signal period and duty cycle\n"
        "    -b<run>:<download> specify the baud rate for running and downloading\n"
        "    -c<port>[:<speed>] specify COM port and speed by decimal values\n"
        "    -d<family>         specify the device family\n"
        "    -f<freq>           specify the device operating frequency in Hertz\n"
        "    -i                 retrieve an identification string from the device\n"
        "    -m[<log file>]     after downloading run in monitor mode\n"
        "    -s[<charCode>]     exit monitor mode when a character code is received\n"
        "    -u                 perform a firmware update using the specified file\n"
        "    -U                 same as above but without visual feedback\n"
        "    -v                 after downloading perform a verification\n"
        "    -q                 don't provide progress feedback\n"
        "    -z<code>:<value>   set device configuration\n"
        "Example: mavrin -c2 -s0x23 -m test.tqb\n",
        stdout);
    fflush(stdout);
}

}  // namespace

// Selects by arg[1] alone and does not look at arg[0]. Options act in the order of the calls, so
// for a setting given twice the later one stands.
void Mavrin::HandleOption(const char* arg) {
    const std::string value = arg + 2;
    switch (arg[1]) {
    case 'h':
    case 'H':
    // The exception ends the run with status 0 before the arguments after this one are handled.
    case '?': PrintUsage(); throw ProgramExit{0};
    case 'a': AtnOption(arg); break;
    // Goes straight to the character, so the line choices that "-a" takes, such as '+' or 'r', are
    // refused here as a bad number.
    case 'A': AtnCharacter(arg, arg + 2, false); break;
    case 'b': BaudOption(arg); break;
    case 'c': PortOption(arg); break;
    case 'd': FamilyOption(arg); break;
    // 'e', 'u' and 'U' share one field; the last one given decides the kind of update.
    case 'e': updateLetter_ = 'e'; break;
    case 'f': ctx_.clockFrequency = OptionNumber(arg, value); break;
    case 'i': identify_ = true; break;
    case 'l': lineLimit_ = OptionNumber(arg, value); break;
    case 'm': MonitorOption(arg); break;
    case 'p':
        // The device's Persistent addresses are 16 bits wide.
        if (!ParseNumber(value, &persistentAddress_) || persistentAddress_ > 0xFFFF)
            Fail("Invalid Persistent address specified: \"%s\"\n", arg);
        persistent_ = true;
        break;
    case 'q': quiet_ = true; break;
    case 's': {
        // Set before the value is looked at: "-s" alone arms the stop and leaves stopCharacter_ as
        // it was.
        stopFlag_ = true;
        if (value.empty()) break;
        uint32_t code = OptionNumber(arg, value);
        // The cast below would turn 256 into 0, so larger codes are refused first.
        if (code > 0xFF) Fail("Invalid character in option value - \"%s\"\n", arg);
        stopCharacter_ = static_cast<uint8_t>(code);
        break;
    }
    case 't':
        testNumber_ = OptionNumber(arg, value);
        // 0 is a valid test number, so a separate flag records that a test was asked for.
        testMode_ = true;
        break;
    case 'u': updateLetter_ = 'u'; break;
    case 'U': updateLetter_ = 'U'; break;
    case 'v': verify_ = true; break;
    case 'z': ConfigOption(arg); break;
    case '#': DiagOption(arg); break;
    case '-': LongOption(arg); break;
    default: Unrecognized(arg);
    }
}

// The two long options every tool of the tool chain takes: --help (the usage, as -h
// shows it) and --version.
void Mavrin::LongOption(const char* arg) {
    // The whole argument must match; "--helpme" ends as unrecognized.
    if (strcmp(arg, "--help") == 0) {
        PrintUsage();
        throw ProgramExit{0};
    }
    if (strcmp(arg, "--version") != 0) Unrecognized(arg);
    printf("Version %s\n", kVersion);
    fflush(stdout);
    throw ProgramExit{0};
}

// "-a" alone tests the ATN line; otherwise line choices, then a period and duty or
// an ATN character.
void Mavrin::AtnOption(const char* arg) {
    const char* p = arg + 2;
    // The test mode runs right here, while the arguments are still being read, so only options
    // given before it have taken effect.
    if (!*p) {
        AtnTestMode();
        throw ProgramExit{0};
    }
    // strchr also finds the terminating zero, so without the *p check the loop would run past the
    // end. In "-a+r4" it consumes '+' and 'r' and leaves "4" as the character.
    for (; *p && strchr("+-RrDd", *p); ++p) {
        switch (*p) {
        case '+': callerFlags_ |= TQF_ATN_INVERTED; break;
        case '-': callerFlags_ &= ~TQF_ATN_INVERTED; break;
        case 'R':
        case 'r': callerFlags_ |= TQF_ATN_RTS; break;
        // Only 'D' and 'd' get here; they undo an earlier choice of RTS.
        default: callerFlags_ &= ~TQF_ATN_RTS; break;
        }
    }
    // Line choices alone, as in "-ar", leave the character and the timing as they were.
    if (!*p) return;
    std::string period, duty;
    bool timing;
    SplitAt(p, ':', &period, &duty, &timing);
    if (!timing) {
        AtnCharacter(arg, p, true);
        return;
    }
    uint32_t n;
    // Two checks in one: the text must be decimal, and TQSetParameter may still refuse the number.
    // With "-a10:100" the period is accepted and the duty cycle is refused.
    if (!ParseDecimal(period, &n) || !TQSetParameter(0, n))
        Fail("Invalid ATN period: \"%s\"\n", arg);
    if (!ParseDecimal(duty, &n) || !TQSetParameter(1, n))
        Fail("Invalid ATN duty cycle: \"%s\"\n", arg);
}

// Attention by a character, with or without the change to the download speed.
void Mavrin::AtnCharacter(const char* arg, const char* text, bool speedChange) {
    uint32_t code;
    if (!ParseNumber(text, &code) || code > 0xFF) Fail("Badly formatted option: \"%s\"\n", arg);
    TQSetParameter(2, code);
    callerFlags_ |= TQF_ATN_CHAR;
    // The flag is written both ways, so after "-A4 -a4" the later option decides about the speed
    // change.
    if (speedChange)
        callerFlags_ &= ~TQF_NO_SPEED_CHANGE;
    else
        callerFlags_ |= TQF_NO_SPEED_CHANGE;
}

void Mavrin::BaudOption(const char* arg) {
    std::string run, download;
    bool both;
    SplitAt(arg + 2, ':', &run, &download, &both);
    uint32_t baud;
    if (!ParseDecimal(run, &baud))
        Fail("Invalid character in %s baud rate value - \"%s\"\n", "run", arg);
    ctx_.runBaud = baud;
    // "-b19200" sets the run speed and leaves the download speed unchanged. "-b:57600" does not
    // get this far, because an empty run speed is an error.
    if (!both) return;
    if (!ParseDecimal(download, &baud))
        Fail("Invalid character in %s baud rate value - \"%s\"\n", "download", arg);
    ctx_.downloadBaud = baud;
}

// "-c<port>[:<speed>]": a port number or a device path, and the run speed. A path
// may hold colons itself: only a number after the last one is a speed.
void Mavrin::PortOption(const char* arg) {
    std::string port = arg + 2, speed;
    size_t colon = port.rfind(':');
    uint32_t value;
    bool isPath = !port.empty() && port[0] == '/';
    // After a port number any colon starts a speed, so "-c2:fast" is an error. After a path, a
    // tail that is no number stays part of the path.
    if (colon != std::string::npos && (!isPath || ParseNumber(port.substr(colon + 1), &value))) {
        speed = port.substr(colon + 1);
        port.erase(colon);
        // Parsed here even for a path that was parsed above: for a port number the condition skips
        // ParseNumber and value is still unset.
        if (!ParseNumber(speed, &value)) Fail("Invalid comm channel speed: \"%s\"\n", arg);
        ctx_.runBaud = value;
    }
    SetPort(port, arg);
}

// A port as ravlet takes one too: "COM<n>" or n (/dev/ttyS<n-1>) or, from a '/' on, a
// device path. Any other text ends the program with the message about what gave it.
void Mavrin::SetPort(const std::string& text, const char* shown) {
    if (!text.empty() && text[0] == '/') {
        portPath_ = text;
        return;
    }
    uint32_t number;
    if (!ComPortNumber(text.c_str(), &number)) Fail("Invalid comm channel: \"%s\"\n", shown);
    // Drops a path from an earlier call, so that it does not stay beside the new number.
    portPath_.clear();
    portNumber_ = number;
}

void Mavrin::FamilyOption(const char* arg) {
    const char* name = arg + 2;
    if (!*name) Fail("Missing device family name - \"%s\"\n", arg);
    if (strcasecmp(name, "mega") == 0 || strcasecmp(name, "atmega") == 0)
        ctx_.deviceFamily = FamilyClassic;
    else if (strcasecmp(name, "xmega") == 0 || strcasecmp(name, "atxmega") == 0)
        ctx_.deviceFamily = FamilyXmega;
    else
        Fail("Unrecognized device family name - \"%s\"\n", arg);
}

// "-m", "-m<speed>[,<settings>]" or "-m<log file>".
void Mavrin::MonitorOption(const char* arg) {
    monitor_ = true;
    const char* text = arg + 2;
    if (!*text) return;
    // The first character decides: "-m96oo" is a bad speed, not a log file. A log name that starts
    // with a digit needs a directory before it, such as "./9.log".
    if (*text >= '0' && *text <= '9') {
        std::string speed, settings;
        bool withSettings;
        SplitAt(text, ',', &speed, &settings, &withSettings);
        uint32_t baud;
        if (!ParseDecimal(speed, &baud)) Fail("Invalid character in option value - \"%s\"\n", arg);
        ctx_.runBaud = baud;
        if (withSettings) serialSettings_ = settings;
        return;
    }
    // A second log file replaces the first, which is closed here; "w" empties an existing file.
    if (log_) fclose(log_);
    log_ = fopen(text, "w");
    if (!log_) Fail("Can't create log file \"%s\".\n", text);
}

// "-z<code>:<value>" for codes 0 to 5, "-z<b|w|d>:<address>:<value>".
void Mavrin::ConfigOption(const char* arg) {
    // Value bytes for each code: "-z2:0x030201" becomes the item 02 01 02 03, the code followed by
    // three bytes.
    static const int kFixedSizes[] = {2, 2, 3, 1, 1, 1};
    const char* text = arg + 2;
    char code = text[0];
    std::vector<uint8_t> item;
    uint32_t address = 0, value = 0;
    // code is tested first, so that an empty text is not read beyond its end.
    std::string rest = code && text[1] == ':' ? text + 2 : std::string(), first, second;
    int size = 0;
    bool valid = false;
    if (code >= '0' && code <= '5' && text[1] == ':') {
        item.push_back(static_cast<uint8_t>(code - '0'));
        size = kFixedSizes[code - '0'];
        valid = ParseNumber(rest, &value);
    } else if (code && strchr("bwd", code) && text[1] == ':') {
        item.push_back(static_cast<uint8_t>(code));
        size = code == 'b' ? 1 : code == 'w' ? 2 : 4;
        bool both;
        SplitAt(rest, ':', &first, &second, &both);
        // The address limit matches the two bytes appended below. With them and the code, a 'd'
        // item takes 1 + 2 + 4 = 7 bytes.
        valid = both && ParseNumber(first, &address) && address <= 0xFFFF &&
                ParseNumber(second, &value);
        AppendLittleEndian(&item, address, 2);
    }
    AppendLittleEndian(&item, value, size);
    // An invalid item has been built up to here too, but config_ is changed only after this check,
    // so no partial item gets in.
    if (!valid || config_.size() + item.size() >= kMaxConfigBytes)
        Fail("Invalid device configuration - \"%s\"\n", arg);
    config_.insert(config_.end(), item.begin(), item.end());
}

void Mavrin::DiagOption(const char* arg) {
    const char* text = arg + 2;
    // The radix mark is 'x' without a zero: "-#x1f" gives 31, while "-#0x1f" is read as decimal
    // and fails at the 'x'.
    bool hex = *text == 'x' || *text == 'X';
    uint32_t flags;
    if (!ParseDigitsTo(hex ? text + 1 : text, hex ? 16 : 10, &flags))
        Fail("Invalid character in %sdecimal value - \"%s\"\n", hex ? "hexa" : "", arg);
    SetDiagFlags(flags);
}
