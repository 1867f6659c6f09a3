// vdverify: runs the compiler on one test program and checks what it says against the
// expectations written in the program's comments (testing/README.md gives the format):
// every message with its line, the exit status, and the console output (and pin changes)
// of the compiled program in the test interpreter, or, built for an AVR chip, the console
// output in the simulator. Exit 0 when all hold, 1 when not, 77 when the console output
// cannot be checked yet (no interpreter or no image), 2 on a usage fault.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExitPassed = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitSkipped = 77;

// A message as the compiler prints it, or as a comment expects it. An empty file is
// the program's own file; line 0 is a message without a place.
struct Message {
    std::string file;
    unsigned line = 0;
    std::string kind;  // "Error", "Warning", "Warning(7)", "Notice", "Internal Error"
    std::string text;

    bool operator==(const Message&) const = default;
    bool operator<(const Message& other) const {
        return std::tie(file, line, kind, text) <
               std::tie(other.file, other.line, other.kind, other.text);
    }
    std::string Show() const {
        std::string place = (file.empty() ? "" : file + ":") + std::to_string(line);
        return place + ": " + kind + ": " + text;
    }
};

struct Expectations {
    std::vector<std::string> options;
    std::vector<Message> messages;
    std::optional<int> exitStatus;
    std::vector<std::string> console;
    std::vector<std::string> pins;    // lines of the interpreter's pin trace
    std::string input;                // what the program's console receives
    std::vector<std::string> buildWarnings;  // texts of warnings the native build may log
    std::vector<std::string> faults;  // malformed expectation comments
};

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "expect-error", "expect-warning(7)" ...: the kind of message, or empty.
std::string KindOfWord(const std::string& word) {
    if (word == "expect-error" || word == "expect-syntax-error") return "Error";
    if (word == "expect-notice") return "Notice";
    if (word == "expect-internal-error") return "Internal Error";
    if (word.rfind("expect-warning", 0) == 0) {
        const std::string number = word.substr(std::strlen("expect-warning"));
        if (number.empty()) return "Warning";
        if (number.size() > 2 && number.front() == '(' && number.back() == ')')
            return "Warning" + number;
    }
    return "";
}

// One expectation: "expect-KIND[@PLACE]: text" written on line. PLACE is +n or -n
// (relative), n (absolute), 0 (no place) or file:n (a line of another file).
bool ParseExpectation(const std::string& item, unsigned line, Expectations& out) {
    const size_t colon = item.find(':');
    std::string head = Trim(item.substr(0, colon));
    std::string text = colon == std::string::npos ? "" : Trim(item.substr(colon + 1));
    std::string place;
    if (const size_t at = head.find('@'); at != std::string::npos) {
        place = head.substr(at + 1);
        head = head.substr(0, at);
        // A place with a file name holds a colon of its own.
        if (!place.empty() && !std::isdigit(static_cast<unsigned char>(place[0])) &&
            place[0] != '+' && place[0] != '-' && colon != std::string::npos) {
            const size_t next = item.find(':', colon + 1);
            if (next == std::string::npos) return false;
            place = Trim(item.substr(item.find('@') + 1, next - item.find('@') - 1));
            text = Trim(item.substr(next + 1));
        }
    }
    if (head == "expect-exit") {
        out.exitStatus = std::atoi(text.c_str());
        return true;
    }
    if (head == "expect-build-warning") {
        out.buildWarnings.push_back(text);
        return true;
    }
    if (head == "expect-pins") {
        out.pins.push_back(text);
        return true;
    }
    if (head == "expect-input") {
        // A line typed at the console, ended as a terminal ends it.
        std::string typed = colon == std::string::npos ? "" : item.substr(colon + 1);
        if (!typed.empty() && typed[0] == ' ') typed.erase(0, 1);
        out.input += typed + "\r\n";
        return true;
    }
    if (head == "expect-console") {
        // The line as printed: only the blank after the colon is not part of it.
        std::string printed = colon == std::string::npos ? "" : item.substr(colon + 1);
        if (!printed.empty() && printed[0] == ' ') printed.erase(0, 1);
        out.console.push_back(printed);
        return true;
    }
    const std::string kind = KindOfWord(head);
    if (kind.empty()) return false;
    if (head == "expect-syntax-error") text = "syntax error";
    Message message{"", line, kind, text};
    if (!place.empty()) {
        if (place[0] == '+' || place[0] == '-')
            message.line = static_cast<unsigned>(static_cast<int>(line) + std::atoi(place.c_str()));
        else if (std::isdigit(static_cast<unsigned char>(place[0])))
            message.line = static_cast<unsigned>(std::atoi(place.c_str()));
        else if (const size_t sep = place.rfind(':'); sep != std::string::npos) {
            message.file = place.substr(0, sep);
            message.line = static_cast<unsigned>(std::atoi(place.c_str() + sep + 1));
        } else {
            return false;
        }
    }
    out.messages.push_back(message);
    return true;
}

// The comments of the program: the first line may give the options; every "' expect-"
// on a line starts one expectation, which runs to the next one or the line's end.
Expectations ReadExpectations(const fs::path& program) {
    Expectations out;
    std::ifstream in(program, std::ios::binary);
    std::string text;
    for (unsigned line = 1; std::getline(in, text); line++) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (line == 1) {
            const size_t at = text.find("' vandrel:");
            if (at != std::string::npos) out.options = SplitWords(text.substr(at + 10));
        }
        const std::string mark = "' expect-";
        for (size_t at = text.find(mark); at != std::string::npos;) {
            const size_t next = text.find(mark, at + 1);
            const std::string item =
                text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            if (!ParseExpectation(item, line, out))
                out.faults.push_back("line " + std::to_string(line) + ": " + Trim(item));
            at = next;
        }
    }
    return out;
}

// Separates the fields of a message's place, so that any path can be read back.
constexpr const char* PlaceFormat = "--error-format=%f\x1f%l\x1f";

// The text with every occurrence of the folder's path written as "{dir}".
std::string WithFolderWord(std::string text, const std::string& folder) {
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 5))
        text.replace(at, folder.size(), "{dir}");
    return text;
}

// The messages in the compiler's output; other lines (summaries) are not messages. A
// path in the program's folder that a message quotes reads "{dir}/name".
std::vector<Message> ReadMessages(const std::string& output, const fs::path& program) {
    static const char* const kinds[] = {"Error", "Internal Error", "Notice", "Warning"};
    std::vector<Message> messages;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        Message message;
        std::string rest = line;
        const size_t first = line.find('\x1f');
        if (first != std::string::npos) {
            const size_t second = line.find('\x1f', first + 1);
            if (second == std::string::npos) continue;
            const std::string file = line.substr(0, first);
            message.line = static_cast<unsigned>(std::atoi(line.c_str() + first + 1));
            std::error_code error;
            if (!fs::equivalent(file, program, error)) message.file = fs::path(file).filename();
            rest = line.substr(second + 1);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        }
        for (const char* kind : kinds) {
            const std::string word = kind;
            if (rest.rfind(word, 0) != 0) continue;
            size_t end = word.size();
            if (word == "Warning" && end < rest.size() && rest[end] == '(')
                end = rest.find(')', end) + 1;
            if (rest.compare(end, 2, ": ") != 0) continue;
            message.kind = rest.substr(0, end);
            message.text = WithFolderWord(rest.substr(end + 2), program.parent_path().string());
            messages.push_back(message);
            break;
        }
    }
    return messages;
}

// The device ends its console lines with CR LF; a terminal also starts a new line at a
// lone CR (PBasic's DEBUG CR) or LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); i++) {
        const char ch = text[i];
        if (ch != '\r' && ch != '\n') {
            line += ch;
            continue;
        }
        if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines of a file; none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void ShowLines(const char* title, const std::vector<std::string>& lines) {
    std::cout << title << "\n";
    for (const std::string& line : lines) std::cout << "  |" << line << "\n";
}

void ShowList(const char* title, const std::vector<Message>& messages) {
    std::cout << title << (messages.empty() ? " (none)\n" : "\n");
    for (const Message& message : messages) std::cout << "  " << message.Show() << "\n";
}

// Each expected message must be said once; what is said beyond them is a failure too.
bool CompareMessages(std::vector<Message> expected, std::vector<Message> actual) {
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    std::vector<Message> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    if (missing.empty() && extra.empty()) return true;
    ShowList("expected messages:", expected);
    ShowList("messages said:", actual);
    ShowList("missing:", missing);
    ShowList("not expected:", extra);
    return false;
}

// Leaves out the warnings: a run with other optimisations may find other things to warn
// about, while its errors and what it prints must stay the same.
void DropWarnings(std::vector<Message>& messages) {
    std::erase_if(messages, [](const Message& m) { return m.kind.rfind("Warning", 0) == 0; });
}

int Usage() {
    std::cerr << "usage: vdverify --vandrel PROGRAM [--tqvmrun PROGRAM] [--avrsim PROGRAM]\n"
                 "                [--option OPTION]... [--no-warnings] FILE.bas\n";
    return ExitUsage;
}

// The value of an option "NAME=value" among the options, or empty; the last one counts,
// as it does for the compiler.
std::string OptionValue(const std::vector<std::string>& options, const std::string& name) {
    std::string value;
    for (const std::string& option : options)
        if (option.rfind(name + "=", 0) == 0) value = option.substr(name.size() + 1);
    return value;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The lines of a build log that warn without an expectation, and the expected warnings
// it does not hold; none when there is no log (no native build).
std::vector<std::string> LogWarnings(const fs::path& log, const std::vector<std::string>& expected) {
    std::vector<std::string> wrong;
    std::vector<bool> seen(expected.size(), false);
    for (const std::string& line : ReadLines(log.string())) {
        if (Lower(line).find("warning") == std::string::npos) continue;
        bool known = false;
        for (size_t i = 0; i < expected.size(); i++)
            if (line.find(expected[i]) != std::string::npos) known = seen[i] = true;
        if (!known) wrong.push_back(line);
    }
    for (size_t i = 0; i < expected.size(); i++)
        if (!seen[i] && fs::exists(log)) wrong.push_back("(expected, not logged) " + expected[i]);
    return wrong;
}

// The text after a map line's label, its leading blanks and, when it is there, the
// parameter's symbol; empty when no line has the label.
std::string MapValue(const std::vector<std::string>& map, const std::string& label,
                     const std::string& symbol) {
    for (const std::string& line : map) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, label.size(), label) != 0)
            continue;
        std::istringstream rest(line.substr(start + label.size()));
        std::string word, value;
        while (rest >> word)
            if (word != symbol) value += (value.empty() ? "" : " ") + word;
        return value;
    }
    return "";
}

// A frequency as the map writes it ("7.3728 MHz") in Hz.
std::string MapFrequency(const std::string& text) {
    std::istringstream in(text);
    double value = 0;
    std::string unit;
    if (!(in >> value >> unit)) return "";
    const double scale = unit == "MHz" ? 1e6 : unit == "KHz" ? 1e3 : 1;
    return std::to_string(static_cast<long>(value * scale + 0.5));
}

// The terminal's speed when none is set, as the compiler's.
constexpr const char* DefaultConsoleSpeed = "19200";

// The speed of the terminal that reads a native program's console (its first hardware
// serial port): the console speed the program sets ("Option ConsoleSpeed" or "Option
// Com1Speed", else --console-speed), 19200 without one. A console on another channel
// leaves that port to the program, which opens it at the default speed.
std::string TerminalSpeed(const fs::path& program, const std::vector<std::string>& options) {
    std::string speed = OptionValue(options, "--console-speed");
    bool elsewhere = false;
    for (const std::string& line : ReadLines(program.string())) {
        std::vector<std::string> words = SplitWords(Lower(line));
        if (words.size() < 3 || words[0] != "option") continue;
        if (words[1] == "consolespeed" || words[1] == "com1speed")
            speed = words[2] == "default" ? DefaultConsoleSpeed : words[2];
        if (words[1] == "console" && words[2].rfind("com", 0) == 0 && words[2] != "com1")
            elsewhere = true;
    }
    return speed.empty() || elsewhere ? DefaultConsoleSpeed : speed;
}

// How a native image runs in the simulator: the chip and the clock the options name
// ("--target-device=ATmega328P --device-parameter=clockFreq,16000000") or, for a TQ
// model, which names neither, those of its map's device parameters, as its user reads them;
// and the terminal at the program's console speed.
std::vector<std::string> SimulatorArguments(const fs::path& program,
                                            const std::vector<std::string>& options,
                                            const fs::path& map) {
    std::string clock;
    for (const std::string& option : options) {
        const std::string value = Lower(option);
        const std::string prefix = "--device-parameter=clockfreq,";
        if (value.rfind(prefix, 0) == 0) clock = option.substr(prefix.size());
    }
    const std::string speed = TerminalSpeed(program, options);
    if (!clock.empty())
        return {"-m", OptionValue(options, "--target-device"), "-f", clock, "-b", speed};
    const std::vector<std::string> lines = ReadLines(map.string());
    return {"-m", MapValue(lines, "Processor", ""), "-f",
            MapFrequency(MapValue(lines, "Clock Frequency", "F_CPU")), "-b", speed};
}

// A chip signs on as its start-up opens the console, before the program runs (the TQ
// devices' interpreter does not): the expectations, shared by both back ends, leave that
// line out unless they name it.
void DropSignOn(vdtest::RunResult& run, const Expectations& expected) {
    const std::string signOn = "Vandrel\r\n";
    if (run.out.rfind(signOn, 0) == 0 &&
        (expected.console.empty() || expected.console.front() != "Vandrel"))
        run.out.erase(0, signOn.size());
}

// Runs the compiled image: a ".tqb" in the test interpreter, a ".hex" (with its ".eep")
// in the simulator, either with the console's input when there is any. The interpreter
// writes its pin changes to trace. Empty with the reason in skipped when neither can run.
std::optional<vdtest::RunResult> RunImage(const fs::path& scratch, const fs::path& program,
                                          const fs::path& tqvmrun, const fs::path& avrsim,
                                          const Expectations& expected,
                                          const vdtest::RunOptions& runOptions,
                                          const fs::path& trace, std::string& skipped) {
    std::error_code error;
    const std::vector<std::string>& options = expected.options;
    const std::string stem = program.stem().string();
    const fs::path tqb = scratch / (stem + ".tqb");
    const fs::path hex = scratch / (stem + ".hex");
    const fs::path eep = scratch / (stem + ".eep");
    if (fs::exists(hex, error)) {
        if (avrsim.empty() || !fs::exists(avrsim, error)) {
            skipped = "no simulator";
            return std::nullopt;
        }
        std::vector<std::string> args = {avrsim.string()};
        for (const std::string& arg :
             SimulatorArguments(program, options, scratch / (stem + ".map")))
            args.push_back(arg);
        if (fs::exists(eep, error)) args.insert(args.end(), {"-e", eep.string()});
        if (!expected.input.empty()) args.insert(args.end(), {"-i", expected.input});
        args.push_back(hex.string());
        vdtest::RunResult run = vdtest::RunProgram(args, runOptions);
        DropSignOn(run, expected);
        return run;
    }
    if (!fs::exists(tqb, error)) {
        skipped = "no image written";
        return std::nullopt;
    }
    if (tqvmrun.empty() || !fs::exists(tqvmrun, error)) {
        skipped = "no test interpreter";
        return std::nullopt;
    }
    std::vector<std::string> args = {tqvmrun.string(), "--pins", trace.string()};
    if (!expected.input.empty()) args.insert(args.end(), {"--input", expected.input});
    args.push_back(tqb.string());
    return vdtest::RunProgram(args, runOptions);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path vandrel, tqvmrun, avrsim, program;
    std::vector<std::string> addedOptions;
    bool noWarnings = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--vandrel" && i + 1 < argc)
            vandrel = fs::absolute(argv[++i]);
        else if (arg == "--tqvmrun" && i + 1 < argc)
            tqvmrun = fs::absolute(argv[++i]);
        else if (arg == "--avrsim" && i + 1 < argc)
            avrsim = fs::absolute(argv[++i]);
        else if (arg == "--option" && i + 1 < argc)
            addedOptions.push_back(argv[++i]);
        else if (arg == "--no-warnings")
            noWarnings = true;
        else if (!arg.empty() && arg[0] != '-' && program.empty())
            program = fs::absolute(arg);
        else
            return Usage();
    }
    if (vandrel.empty() || program.empty()) return Usage();
    Expectations expected = ReadExpectations(program);
    expected.options.insert(expected.options.end(), addedOptions.begin(), addedOptions.end());
    // An option may name a file of the program's folder: "{dir}/parts/other.bas".
    for (std::string& option : expected.options)
        for (size_t at = option.find("{dir}"); at != std::string::npos;
             at = option.find("{dir}", at))
            option.replace(at, 5, program.parent_path().string());
    if (!expected.faults.empty()) {
        for (const std::string& fault : expected.faults)
            std::cout << "malformed expectation, " << fault << "\n";
        return ExitFailed;
    }
    const bool console = !expected.console.empty() || !expected.pins.empty();
    if (console && std::find(expected.options.begin(), expected.options.end(), "--no-code") !=
                       expected.options.end()) {
        std::cout << "expect-console and expect-pins need a compiled program: the options hold "
                     "--no-code\n";
        return ExitFailed;
    }

    const vdtest::ScratchDir scratch("vdverify");
    vdtest::RunOptions options;
    options.directory = scratch.Path();
    options.environment = {"VANDREL_DEFAULT_ARGS", "VANDREL_DEFAULT_TARGET_DEVICE"};
    // A native build works in a folder of the scratch directory, which keeps its build log.
    const fs::path buildDir = fs::path(scratch.Path()) / "build";
    std::vector<std::string> args = {vandrel.string(), PlaceFormat,
                                     "--out=" + scratch.Path() + "/",
                                     "--temp-dir=@" + buildDir.string()};
    args.insert(args.end(), expected.options.begin(), expected.options.end());
    args.push_back(program.string());
    const vdtest::RunResult compiled = vdtest::RunProgram(args, options);
    const std::string output = compiled.err + compiled.out;

    bool passed = true;
    std::vector<Message> said = ReadMessages(output, program);
    if (noWarnings) {
        DropWarnings(expected.messages);
        DropWarnings(said);
    }
    if (!CompareMessages(expected.messages, said)) passed = false;
    const bool anyError = std::any_of(
        expected.messages.begin(), expected.messages.end(),
        [](const Message& m) { return m.kind == "Error" || m.kind == "Internal Error"; });
    const int wantedStatus = expected.exitStatus.value_or(anyError ? 1 : 0);
    if (compiled.status != wantedStatus) {
        std::cout << "exit status " << compiled.status << ", expected " << wantedStatus << "\n";
        passed = false;
    }

    // A clean native build logs no warning: one that always warns would hide new ones.
    if (compiled.status == 0) {
        const std::vector<std::string> warned =
            LogWarnings(buildDir / "build.log", expected.buildWarnings);
        if (!warned.empty()) {
            ShowLines("the native build logged warnings:", warned);
            passed = false;
        }
    }

    // A leak or a memory fault of the compiler fails the program, whatever it printed.
    if (output.find("ERROR: LeakSanitizer") != std::string::npos ||
        output.find("ERROR: AddressSanitizer") != std::string::npos) {
        std::cout << "the compiler's sanitizer report:\n" << compiled.err;
        passed = false;
    }

    int result = passed ? ExitPassed : ExitFailed;
    if (passed && console) {
        std::string skipped;
        const fs::path trace = fs::path(scratch.Path()) / "pins.txt";
        const std::optional<vdtest::RunResult> ran =
            RunImage(scratch.Path(), program, tqvmrun, avrsim, expected, options,
                     trace, skipped);
        if (!ran) {
            std::cout << "console output not checked: " << skipped << "\n";
            result = ExitSkipped;
        } else {
            const std::vector<std::string> lines = Lines(ran->out);
            const std::vector<std::string> pins = ReadLines(trace);
            if (ran->status != 0 || lines != expected.console ||
                (!expected.pins.empty() && pins != expected.pins)) {
                std::cout << "program exit status " << ran->status << "\n" << ran->err;
                ShowLines("expected console:", expected.console);
                ShowLines("console said:", lines);
                if (!expected.pins.empty()) {
                    ShowLines("expected pins:", expected.pins);
                    ShowLines("pins changed:", pins);
                }
                result = ExitFailed;
            }
        }
    }
    if (result == ExitFailed) std::cout << "compiler output:\n" << output;
    return result;
}
