// Building ATxmega programs for the image tests, and reading what the build leaves.
#include "runtime/tests/xmega_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>

namespace vdxmega {
namespace {

const std::string Compiler = std::string(VANDREL_BIN_DIR) + "/vandrel";

// The words of a program's first line ("' vandrel: OPTIONS"), {dir} its folder.
std::vector<std::string> FirstLineOptions(const std::string& program) {
    std::istringstream text(vdtest::ReadText(program));
    std::string line, word;
    std::getline(text, line);
    const std::string mark = "' vandrel:";
    std::vector<std::string> options;
    if (line.rfind(mark, 0) != 0) return options;
    std::istringstream words(line.substr(mark.size()));
    const std::string folder = program.substr(0, program.rfind('/'));
    while (words >> word) {
        for (size_t at; (at = word.find("{dir}")) != std::string::npos;)
            word.replace(at, 5, folder);
        options.push_back(word);
    }
    return options;
}

// "nm -n" lines: address, type letter, name; the absolute values are left out, for they
// are no places in the image.
std::map<std::string, uint32_t> ReadSymbols(const std::string& path) {
    std::map<std::string, uint32_t> symbols;
    std::istringstream lines(vdtest::ReadText(path));
    std::string address, type, name;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        if (fields >> address >> type >> name && address.size() == 8 && type != "A")
            symbols[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    }
    return symbols;
}

// The image's instructions, as the tool chain's disassembler reads the Intel HEX file.
std::vector<Instruction> Disassemble(const std::string& hex) {
    vdtest::RunResult r =
        vdtest::RunProgram({"avr-objdump", "-D", "-b", "ihex", "-m", "avr:107", hex});
    std::vector<Instruction> code;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(":\t");
        const size_t tab = line.find('\t', colon + 2);
        if (colon == std::string::npos || tab == std::string::npos) continue;
        std::string text = line.substr(tab + 1);
        for (char& c : text)
            if (c == '\t') c = ' ';
        code.push_back(
            {static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16)), text});
    }
    return code;
}

}  // namespace

// The stores of a run of straight-line code, read the way the chip does them: through an
// absolute address (sts), an I/O address (out, the same as the data address on these
// chips) or a pointer register pair loaded with constants (st, std). Register values are
// followed through ldi, mov and movw; any other instruction that names a register first
// makes it unknown, and a call makes every register unknown.
std::vector<Write> RegisterWrites(const std::string& code) {
    std::vector<Write> writes;
    int reg[32];
    std::fill(std::begin(reg), std::end(reg), -1);
    auto number = [](const std::string& text) {
        return static_cast<int>(std::stoul(text, nullptr, 0));
    };
    auto regOf = [](const std::string& text) {
        return text.size() > 1 && text[0] == 'r' ? std::stoi(text.substr(1)) : -1;
    };
    auto pointer = [&](char name) {
        const int low = name == 'X' ? 26 : name == 'Y' ? 28 : 30;
        return reg[low] < 0 || reg[low + 1] < 0 ? -1 : reg[low] | reg[low + 1] << 8;
    };
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(';'));
        std::istringstream fields(line);
        std::string op, a, b;
        fields >> op >> a >> b;
        if (!a.empty() && a.back() == ',') a.pop_back();
        const int d = regOf(a), r = regOf(b);
        if (op == "ldi") {
            reg[d] = number(b);
        } else if (op == "mov") {
            reg[d] = reg[r];
        } else if (op == "movw") {
            reg[d] = reg[r];
            reg[d + 1] = reg[r + 1];
        } else if (op == "sts" || op == "out") {
            // r1 is the compiler's zero register.
            writes.push_back({static_cast<uint32_t>(number(a)), r == 1 ? 0 : reg[r]});
        } else if (op == "st" || op == "std") {
            const int base = pointer(a[0]);
            const int offset = a.size() > 2 && a[1] == '+' ? number(a.substr(2)) : 0;
            writes.push_back(
                {base < 0 ? UINT32_MAX : static_cast<uint32_t>(base + offset), reg[r]});
            if (a.size() == 2 && a[1] == '+') {
                const int low = a[0] == 'X' ? 26 : a[0] == 'Y' ? 28 : 30;
                reg[low] = reg[low + 1] = -1;
            }
        } else if (op == "call" || op == "rcall" || op == "icall" || op == "eicall") {
            std::fill(std::begin(reg), std::end(reg), -1);
        } else if (d >= 0 && op != "cp" && op != "cpc" && op != "cpi" && op != "tst" &&
                   op != "sbrc" && op != "sbrs" && op != "push") {
            reg[d] = -1;
            if ((op == "adiw" || op == "sbiw") && d < 31) reg[d + 1] = -1;
            // A load through a pointer that steps (X+, -X) changes the pointer; one at a
            // displacement (Z+6) does not.
            if (!b.empty() && (b.back() == '+' || b.front() == '-'))
                std::fill(std::begin(reg) + 26, std::end(reg), -1);
        }
    }
    return writes;
}

bool XmegaBuild::Calls(const std::string& routine, const std::string& symbol) const {
    auto found = symbols.find(symbol);
    if (found == symbols.end()) return false;
    std::ostringstream address;
    address << "0x" << std::hex << found->second << "\\b";
    return std::regex_search(Routine(routine), std::regex(address.str()));
}

testing::AssertionResult Compiled(const XmegaBuild& build) {
    if (build.compile.status == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status " << build.compile.status << "\n"
                                       << build.compile.out << build.compile.err;
}

// Whether the stores hold one to the address, of the value when it is not -1.
bool Stores(const std::vector<Write>& writes, uint32_t address, int value) {
    for (const Write& w : writes)
        if (w.first == address && (value < 0 || w.second == value)) return true;
    return false;
}

void ExpectStores(const XmegaBuild& build, const std::vector<Store>& stores) {
    for (const Store& store : stores) {
        const std::string code = build.Routine(store.routine);
        EXPECT_TRUE(Stores(RegisterWrites(code), store.address, store.value))
            << store.routine << " 0x" << std::hex << store.address << "\n"
            << code;
    }
}

// Compiles a program for the device after the options of its first line, a chip at 32 MHz
// with a 1 kHz clock tick (a TQ model keeps its own clock), and reads its symbols and its
// image.
XmegaBuild Build(const vdtest::ScratchDir& dir, const std::string& program,
                 const std::string& device, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {Compiler};
    for (const std::string& option : FirstLineOptions(program)) argv.push_back(option);
    argv.push_back("--target-device=" + device);
    if (device.rfind("TQ", 0) != 0) {
        argv.push_back("--device-parameter=clockFreq,32000000");
        argv.push_back("--device-parameter=rtcFreq,1000");
    }
    for (const std::string& option :
         {"--temp-dir=@" + dir.Path() + "/work", "--out=" + dir.Path() + "/"})
        argv.push_back(option);
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(program);
    XmegaBuild build;
    build.compile = vdtest::RunProgram(argv);
    const std::string base =
        program.substr(program.rfind('/') + 1, program.rfind('.') - program.rfind('/') - 1);
    build.symbols = ReadSymbols(dir / ("work/" + base + ".sym"));
    build.code = Disassemble(dir / (base + ".hex"));
    build.map = vdtest::ReadText(dir / (base + ".map"));
    build.eeprom = vdtest::ReadText(dir / (base + ".eep"));
    return build;
}

}  // namespace vdxmega
