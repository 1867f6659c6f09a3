// Native programs built for ATxmega chips. The simulator runs no ATxmega core, so these
// tests build real programs with the compiler and look at what can be seen without
// running them: the link succeeds, and the image holds the runtime's start-up, clock,
// console, clock timer and Flash-writing code where the chip and the build expect them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

const std::string Data = VANDREL_TEST_DATA;
const std::string Source = VANDREL_SOURCE_DIR;
const std::string Compiler = std::string(VANDREL_BIN_DIR) + "/vandrel";

// One instruction of a disassembly: its address and its text ("sts 0x08A6, r24").
struct Instruction {
    uint32_t address;
    std::string text;
};

// A store to data memory: its address and the value stored, -1 when the tracker does not
// know it.
using Write = std::pair<uint32_t, int>;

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

// Whether the stores hold one to the address, of the value when it is not -1.
bool Stores(const std::vector<Write>& writes, uint32_t address, int value = -1) {
    for (const Write& w : writes)
        if (w.first == address && (value < 0 || w.second == value)) return true;
    return false;
}

struct XmegaBuild {
    vdtest::RunResult compile;
    std::map<std::string, uint32_t> symbols;
    std::vector<Instruction> code;
    std::string map, eeprom;  // the map file and the ".eep" beside the image

    // The instructions from a symbol to the next symbol of the image.
    std::string Routine(const std::string& name) const {
        auto found = symbols.find(name);
        if (found == symbols.end()) return "";
        uint32_t end = UINT32_MAX;
        for (const auto& [other, address] : symbols)
            if (address > found->second && address < end) end = address;
        std::string text;
        for (const Instruction& i : code)
            if (i.address >= found->second && i.address < end) text += i.text + "\n";
        return text;
    }

    // Whether the interrupt vector jumps to the routine, which is not the start-up code's
    // catch-all (the weak vectors of a chip are all aliases of that).
    bool Serves(uint32_t vector, const std::string& routine) const {
        auto found = symbols.find(routine), other = symbols.find("__bad_interrupt");
        return found != symbols.end() && JumpTarget(vector * 4) == found->second &&
               (other == symbols.end() || other->second != found->second);
    }

    // The target of the jump at an address, or 0.
    uint32_t JumpTarget(uint32_t address) const {
        for (const Instruction& i : code) {
            if (i.address != address) continue;
            const size_t at = i.text.rfind("0x");
            if (i.text.find("jmp") == std::string::npos || at == std::string::npos) return 0;
            return static_cast<uint32_t>(std::stoul(i.text.substr(at), nullptr, 16));
        }
        return 0;
    }
};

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

// Compiles a program for the device after the options of its first line, a chip at 32 MHz
// with a 1 kHz clock tick (a TQ model keeps its own clock), and reads its symbols and its
// image.
XmegaBuild Build(const vdtest::ScratchDir& dir, const std::string& program,
                 const std::string& device, const std::vector<std::string>& extra = {}) {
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

// Programs of the test suites and the samples that use no routine the ATxmega runtime
// leaves out (software serial, pulses, shifts, the software SPI port and I2C channels,
// 1-Wire).
TEST(XmegaTest, RepresentativeProgramsLinkForTheA1AndA3) {
    const char* const programs[] = {
        "testing/programs/native/persistent.bas",
        "testing/programs/native/pins.bas",
        "testing/programs/native/progmem_reads.bas",
        "testing/programs/native/strings.bas",
        "testing/programs/native/table_loops.bas",
        "testing/programs/native/tasks.bas",
        "testing/programs/native/stored_targets.bas",
        "testing/programs/nativelib/analog.bas",
        "testing/programs/nativelib/dates.bas",
        "testing/programs/nativelib/memories.bas",
        "testing/programs/nativelib/persistent_strings.bas",
        "testing/programs/nativelib/progmem_writes.bas",
        "testing/programs/nativelib/queue_tasks.bas",
        "testing/programs/nativelib/random.bas",
        "testing/programs/nativelib/serial_console.bas",
        "testing/programs/nativelib/serial_console_input.bas",
        "testing/programs/nativelib/serial_ports.bas",
        "testing/programs/nativelib/serial.bas",
        "testing/programs/nativelib/system_watchdog.bas",
        "examples/blink.bas",
        "examples/count.bas",
        "examples/pbasic_blink.bas",
    };
    for (const char* device : {"atxmega128a1", "atxmega128a3"}) {
        for (const char* program : programs) {
            SCOPED_TRACE(std::string(device) + " " + program);
            vdtest::ScratchDir dir("vdxm");
            XmegaBuild build = Build(dir, Source + "/" + program, device);
            EXPECT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
            EXPECT_TRUE(build.symbols.count("vd_xmegaInit")) << build.compile.out;
            EXPECT_FALSE(build.code.empty());
            EXPECT_NE(build.map.find("Target Device: " + std::string(device)), std::string::npos);
        }
    }
}

// A program built as C++ links with the same runtime.
TEST(XmegaTest, CppBuildsLink) {
    for (const char* device : {"atxmega128a1", "atxmega32a4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/device.bas", device, {"--code-type=cpp"});
        EXPECT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        EXPECT_TRUE(build.symbols.count("vd_xmegaInit"));
    }
}

// The TQ models built on an ATxmega link natively with the runtime of their chip, started by
// the ATxmega's start-up code with the clock settings of the model.
TEST(XmegaTest, TqModelsOnAnAtxmegaLink) {
    for (const char* device : {"TQ24x", "TQ24u", "TQ32a4", "TQ128a4u", "TQ128a1"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/dac.bas", device);
        EXPECT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        EXPECT_TRUE(build.symbols.count("vd_xmegaInit"));
    }
}

// One chip of each group, its clock system set from the device parameters: the start-up
// code writes the oscillator, PLL, prescaler and clock registers (the protected ones after
// the change-protection key) and enables the interrupt levels before the clock timer and
// the console are set up; the clock timer's compare interrupt (TCC1, vector 22) reaches
// the runtime's routine; the console's port is USARTC0; the Flash-writing code lies at the
// start of the boot section, and the image holds it there.
TEST(XmegaTest, EveryGroupStartsItsClockTimerAndConsole) {
    const struct {
        const char* device;
        uint32_t bootSection;
    } chips[] = {{"atxmega128a1", 0x20000}, {"atxmega128a3", 0x20000}, {"atxmega256a3b", 0x40000},
                 {"atxmega32a4", 0x8000},   {"atxmega128d3", 0x20000}, {"atxmega64d4", 0x10000}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/device.bas", chip.device,
                                 {"--device-parameter=xoscCtrl,203", "--device-parameter=oscCtrl,8",
                                  "--device-parameter=pllCtrl,200", "--device-parameter=psCtrl,3",
                                  "--device-parameter=clkCtrl,4"});
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        std::map<std::string, uint32_t>& s = build.symbols;
        for (const char* name : {"vdSysInit", "vd_xmegaInit", "rtc", "vdOpenCom1", "main",
                                 "vdInitComN", "vdSendByteHW", "__vector_22", "vdRtcTick", "vd_rtc",
                                 "flashWrite", "vdPortConfigEx_P"})
            ASSERT_TRUE(s.count(name)) << name;
        EXPECT_LT(s["vdSysInit"], s["vd_xmegaInit"]);
        EXPECT_LT(s["vd_xmegaInit"], s["rtc"]);
        EXPECT_LT(s["rtc"], s["vdOpenCom1"]);
        EXPECT_LT(s["vdOpenCom1"], s["main"]);

        // {routine, register address, value (-1: any)}: OSC.XOSCCTRL, OSC.CTRL,
        // OSC.PLLCTRL, the change-protection key, CLK.PSCTRL, CLK.CTRL, PMIC.CTRL; the
        // USARTC0 baud control bytes, CTRLC (8 bits) and CTRLB (both directions, double
        // speed); TCC1's period and compare A (31999 counts of the 32 MHz clock a tick),
        // its compare A interrupt level (low) and its prescaler (the clock undivided).
        const struct {
            const char* routine;
            uint32_t address;
            int value;
        } stores[] = {
            {"vd_xmegaInit", 0x0052, 0xCB}, {"vd_xmegaInit", 0x0050, -1},
            {"vd_xmegaInit", 0x0055, 0xC8}, {"vd_xmegaInit", 0x0034, 0xD8},
            {"vd_xmegaInit", 0x0041, 0x03}, {"vd_xmegaInit", 0x0040, 0x04},
            {"vd_xmegaInit", 0x00A2, 0x07}, {"vdInitComN", 0x08A6, -1},
            {"vdInitComN", 0x08A7, -1},     {"vdInitComN", 0x08A5, 0x03},
            {"vdInitComN", 0x08A4, 0x1C},   {"rtc", 0x0866, 0xFF},
            {"rtc", 0x0867, 0x7C},          {"rtc", 0x0868, 0xFF},
            {"rtc", 0x0869, 0x7C},          {"rtc", 0x0847, 0x01},
            {"rtc", 0x0840, 0x01},
        };
        for (const auto& store : stores) {
            const std::string code = build.Routine(store.routine);
            EXPECT_TRUE(Stores(RegisterWrites(code), store.address, store.value))
                << store.routine << " 0x" << std::hex << store.address << "\n"
                << code;
        }

        EXPECT_TRUE(build.Serves(22, "__vector_22"));
        // The clock's timer (1, TCC1) marked busy, in RAM (data addresses from 0x800000).
        ASSERT_TRUE(s.count("vdTimerBusyFlags"));
        EXPECT_TRUE(Stores(RegisterWrites(build.Routine("rtc")),
                           s["vdTimerBusyFlags"] - 0x800000 + 1, 0xFF));
        EXPECT_EQ(s["flashWrite"], chip.bootSection);
        // The Persistent system area and the program's Persistent Integer, in the ".eep".
        EXPECT_EQ(build.eeprom.rfind(":10000000", 0), 0u) << build.eeprom;
        bool bootCode = false;
        for (const Instruction& i : build.code) bootCode |= i.address == chip.bootSection;
        EXPECT_TRUE(bootCode);
    }
}

// A serial channel over queues takes the USART the compiler's channel list names for it,
// whose receive and send interrupts reach the runtime: Com2 is USARTC1 on an A1 and USARTD0
// on a D4; Com7, the third USART, is USARTD0 on an A1 and USARTE0 on a D3.
TEST(XmegaTest, SerialChannelsTakeTheUsartsOfTheChannelLists) {
    const struct {
        const char* device;
        std::string program;
        uint32_t received, empty;
    } cases[] = {
        {"atxmega128a1", Source + "/testing/programs/nativelib/serial.bas", 28, 29},
        {"atxmega64d4", Source + "/testing/programs/nativelib/serial.bas", 88, 89},
        {"atxmega128a1", Data + "/xmega/channel7.bas", 88, 89},
        {"atxmega128d3", Data + "/xmega/channel7.bas", 58, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.program);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, c.program, c.device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        for (uint32_t vector : {c.received, c.empty})
            EXPECT_TRUE(build.Serves(vector, "__vector_" + std::to_string(vector))) << vector;
    }
}

// A speed known at run time only takes the divisor routine the build maps: the table of
// baud control words for a clock that is no multiple of 115200 (32 MHz), the plain
// arithmetic for one that is (29.4912 MHz).
TEST(XmegaTest, BaudDivisorsFollowTheClock) {
    const struct {
        const char* clock;
        const char* routine;
    } cases[] = {{"32000000", "vdBaudDivTable"}, {"29491200", "vdBaudDivSimple"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/baud.bas", "atxmega128a3",
                                 {std::string("--device-parameter=clockFreq,") + c.clock});
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        ASSERT_TRUE(build.symbols.count(c.routine)) << c.routine;
        EXPECT_EQ(build.symbols["vdBaudDivisor"], build.symbols[c.routine]);
    }
}

// The watchdog, sleep and reset take the ATxmega's own registers, the protected ones after
// the change-protection key: WDT.CTRL, SLEEP.CTRL (power-down and the enable bit) and
// RST.CTRL (the software reset). The waits for port C's interrupt 0 (vector 2) and for
// comparator ACA 1 (vector 69) link the handlers the program requests, which the vectors
// reach, and no other.
TEST(XmegaTest, WatchdogSleepResetAndWaitsTakeTheChipsRegisters) {
    vdtest::ScratchDir dir("vdxm");
    XmegaBuild build = Build(dir, Data + "/xmega/system.bas", "atxmega128a1");
    ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
    const struct {
        const char* handler;
        uint32_t vector;
    } waits[] = {{"vd_pcintC0_ISR", 2}, {"vd_anaCompA1_ISR", 69}};
    for (const auto& wait : waits)
        EXPECT_TRUE(build.Serves(wait.vector, wait.handler)) << wait.handler;
    EXPECT_FALSE(build.symbols.count("vd_pcintC1_ISR"));
    const struct {
        const char* routine;
        uint32_t address;
        int value;
    } stores[] = {{"vdOpenWatchDog", 0x0034, 0xD8},
                  {"vdOpenWatchDog", 0x0080, -1},
                  {"vdCPUSleep", 0x0048, -1},
                  {"vdResetProc", 0x0034, 0xD8},
                  {"vdResetProc", 0x0079, 0x01}};
    for (const auto& store : stores) {
        const std::string code = build.Routine(store.routine);
        EXPECT_TRUE(Stores(RegisterWrites(code), store.address, store.value))
            << store.routine << " 0x" << std::hex << store.address << "\n"
            << code;
    }
}

// The hardware DAC's routines link on the chips with a converter; the D groups have none,
// and the compiler refuses the calls.
TEST(XmegaTest, DacRoutinesLinkWhereTheChipHasAConverter) {
    for (const char* device : {"atxmega128a1", "atxmega128a3", "atxmega32a4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/dac.bas", device);
        EXPECT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        for (const char* name : {"vdOpenDAC", "vdSetDAC", "vdCloseDAC"})
            EXPECT_TRUE(build.symbols.count(name)) << name;
    }
    vdtest::ScratchDir dir("vdxm");
    XmegaBuild build = Build(dir, Data + "/xmega/dac.bas", "atxmega64d4");
    const std::string messages = build.compile.out + build.compile.err;
    EXPECT_NE(messages.find("\"OpenDAC\" is not available for the atxmega64d4"), std::string::npos)
        << messages;
}

// ControlCom on a USART channel: the flow lines are port pins, reached from the port's
// input register (PORT_t.IN) as DIR 8 bytes below it; the clock's tick looks at the
// transmit line again.
TEST(XmegaTest, ControlComDrivesFlowLinesThroughThePortRegisters) {
    for (const char* device : {"atxmega128a1", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/ctl_flow.bas", device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        for (const char* name : {"vdCtrlComHW", "vdFlowDefine", "vdComFlowTick"})
            ASSERT_TRUE(build.symbols.count(name)) << name;
        const std::string define = build.Routine("vdFlowDefine");
        EXPECT_NE(define.find("sbiw r30, 0x08"), std::string::npos) << define;
        // The tick calls the channels' look at their transmit lines.
        std::ostringstream target;
        target << std::hex << build.symbols["vdComFlowTick"];
        const std::string tick = build.Routine("vdRtcTick");
        EXPECT_NE(tick.find("0x" + target.str()), std::string::npos) << tick;
    }
}

// WaitForInterrupt on the comparators' windows: the handlers the program requests serve the
// window vectors (ACA 70, and ACB 38 on an A1; a D4 has no ACB) and disarm the window's
// interrupt level (WINCTRL); the wait arms it and clears the window's flag (STATUS).
TEST(XmegaTest, WaitsOnTheComparatorsWindows) {
    const struct {
        const char* device;
        bool hasB;
    } chips[] = {{"atxmega128a1", true}, {"atxmega64d4", false}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/wait_window.bas", chip.device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        EXPECT_TRUE(build.Serves(70, "vd_anaCompAW_ISR"));
        EXPECT_TRUE(Stores(RegisterWrites(build.Routine("vd_anaCompAW_ISR")), 0x0386));
        EXPECT_EQ(build.Serves(38, "vd_anaCompBW_ISR"), chip.hasB);
        if (chip.hasB) {
            EXPECT_TRUE(Stores(RegisterWrites(build.Routine("vd_anaCompBW_ISR")), 0x0396));
        }
        EXPECT_FALSE(build.symbols.count("vd_anaCompA0_ISR"));
        const std::string wait = build.Routine("vdWaitForInterrupt");
        const std::vector<Write> writes = RegisterWrites(wait);
        EXPECT_TRUE(Stores(writes, 0x0386)) << wait;
        EXPECT_TRUE(Stores(writes, 0x0387, 0x04)) << wait;
    }
}

// The SPI master on SPIC and the I2C master on TWIC link on an A1 and an A3 and set the ports
// up: SPIC's pins (select C.4 driven high, data out C.5 and clock C.7 outputs, data in
// C.6 an input) and its control register, enabled as master with the channel's settings
// and cleared when the last channel closes; TWIC's master enabled, its bus made idle and
// its baud register set, the commands given through its third control register, the
// address and data registers written, and the master cleared on CloseI2C.
TEST(XmegaTest, SpiAndI2cMastersDriveTheFirstPorts) {
    for (const char* device : {"atxmega128a1", "atxmega128a3"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/spi_i2c.bas", device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        // {routine, register address, value (-1: any)}.
        const struct {
            const char* routine;
            uint32_t address;
            int value;
        } stores[] = {
            {"vdSpiPortOpen", 0x0645, 0x10},   {"vdSpiPortOpen", 0x0641, 0xB0},
            {"vdSpiPortOpen", 0x0642, 0x40},   {"vdSpiPortSetUp", 0x08C0, -1},
            {"vdSpiPortTransfer", 0x08C3, -1}, {"vdSpiPortClose", 0x08C0, 0x00},
            {"vdOpenI2C", 0x0485, -1},         {"vdOpenI2C", 0x0481, 0x08},
            {"vdOpenI2C", 0x0484, 0x01},       {"vdSendI2C", 0x0486, -1},
            {"vdSendI2C", 0x0487, -1},         {"vdRecvI2C", 0x0483, -1},
            {"vdStopI2C", 0x0483, -1},         {"vdCloseI2C", 0x0481, 0x00},
        };
        for (const auto& store : stores) {
            const std::string code = build.Routine(store.routine);
            EXPECT_TRUE(Stores(RegisterWrites(code), store.address, store.value))
                << store.routine << " 0x" << std::hex << store.address << "\n"
                << code;
        }
        for (const char* name :
             {"vdCmdSPI", "vdSendByteSPI", "vdGetDataSPI", "vdCmdI2C", "vdSendI2C", "vdRecvI2C"})
            EXPECT_TRUE(build.symbols.count(name)) << name;
    }
}

}  // namespace
