// The ATxmega's pin timing routines: pulses, shifts, tones, captures, serial bytes on pins
// and 1-Wire, built into programs for one chip of each group. The simulator runs no
// ATxmega core, so the tests read the images: the link succeeds, and the routines write
// the group's I/O timer, timer C0's capture channel, the event channel and the ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "runtime/tests/xmega_build.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

// One chip of each group and the data address of its I/O timer (the device table's: A1
// TCF1, A3 and A3B TCE1, A4 and A4U TCE0, D3 TCF0, D4 TCE0).
const struct {
    const char* device;
    uint32_t ioTimer;
} Chips[] = {{"atxmega128a1", 0xB40}, {"atxmega128a3", 0xA40},  {"atxmega256a3b", 0xA40},
             {"atxmega32a4", 0xA00},  {"atxmega128a4u", 0xA00}, {"atxmega128d3", 0xB00},
             {"atxmega64d4", 0xA00}};

// TCC0's registers, EVSYS.CH0MUX and the values the capture writes.
constexpr uint32_t Tcc0 = 0x800, Ch0Mux = 0x180;
constexpr uint32_t CtrlA = 0x00, CtrlB = 0x01, CtrlD = 0x03, CtrlGClr = 0x0A, IntFlags = 0x0C,
                   Per = 0x26;
constexpr int CcaEnable = 0x10, CaptureOnChannel0 = 0x28, CcaFlag = 0x10, CcaBufferValid = 0x02;

// The instructions of a disassembly without their comments ("ldi r22, 0x64").
std::vector<std::string> Instructions(const std::string& code) {
    std::vector<std::string> texts;
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(';'));
        line.erase(line.find_last_not_of(' ') + 1);
        texts.push_back(line);
    }
    return texts;
}

bool HasInstruction(const std::string& code, const std::string& text) {
    const std::vector<std::string> texts = Instructions(code);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Whether the code loads the word into a register pair with two ldi.
bool LoadsWord(const std::string& code, int low, uint32_t value) {
    std::ostringstream lo, hi;
    lo << "ldi r" << low << ", 0x" << std::uppercase << std::hex << std::setw(2)
       << std::setfill('0') << (value & 0xFF);
    hi << "ldi r" << low + 1 << ", 0x" << std::uppercase << std::hex << std::setw(2)
       << std::setfill('0') << (value >> 8);
    return HasInstruction(code, lo.str()) && HasInstruction(code, hi.str());
}

std::string Dump(const std::string& routine, uint32_t address, const std::string& code) {
    std::ostringstream text;
    text << routine << " 0x" << std::hex << address << "\n" << code;
    return text.str();
}

// Every routine of the group, in both languages, links for every group; the pin timing's
// clock starts the group's I/O timer running free (CTRLB normal, PER 0xFFFF, the clock
// select of the second timer speed).
TEST(XmegaPulseTest, EveryGroupLinksThePinTimingOnItsIoTimer) {
    for (const auto& chip : Chips) {
        for (const char* program : {"pulse.bas", "pulse_stamp.bas"}) {
            SCOPED_TRACE(std::string(chip.device) + " " + program);
            vdtest::ScratchDir dir("vdxp");
            XmegaBuild build = Build(dir, Data + "/xmega/" + program, chip.device);
            ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
            const std::string code = build.Routine("vdPinTimeNow");
            const std::vector<Write> writes = RegisterWrites(code);
            const uint32_t io = chip.ioTimer;
            for (const Write& w : std::vector<Write>{
                     {io + CtrlB, 0}, {io + Per, 0xFF}, {io + Per + 1, 0xFF}, {io + CtrlA, -1}})
                EXPECT_TRUE(Stores(writes, w.first, w.second))
                    << Dump("vdPinTimeNow", w.first, code);
        }
    }
}

// A capture routes the pin through event channel 0 to TCC0's channel A: the timer stopped,
// channel A enabled for capture on channel 0's events, the full period, its buffer and flag
// cleared, the channel's source set, the timer started.
TEST(XmegaPulseTest, CaptureRunsOnTimerC0ThroughTheEventSystem) {
    for (const char* device : {"atxmega128a1", "atxmega32a4", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxp");
        XmegaBuild build = Build(dir, Data + "/xmega/pulse.bas", device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        const std::string open = build.Routine("vdCaptureOpen");
        const std::vector<Write> writes = RegisterWrites(open);
        const struct {
            uint32_t address;
            int value;
        } stores[] = {
            {Tcc0 + CtrlA, 0},
            {Tcc0 + CtrlB, CcaEnable},
            {Tcc0 + CtrlD, CaptureOnChannel0},
            {Tcc0 + Per, 0xFF},
            {Tcc0 + Per + 1, 0xFF},
            {Tcc0 + CtrlGClr, CcaBufferValid},
            {Tcc0 + IntFlags, CcaFlag},
            {Ch0Mux, -1},
            {Tcc0 + CtrlA, -1},
        };
        for (const auto& store : stores)
            EXPECT_TRUE(Stores(writes, store.address, store.value))
                << Dump("vdCaptureOpen", store.address, open);
        // When the capture ends the timer stops and the event channel's source is put back.
        const std::vector<Write> close = RegisterWrites(build.Routine("vdCaptureClose"));
        EXPECT_TRUE(Stores(close, Tcc0 + CtrlA) && Stores(close, Ch0Mux))
            << build.Routine("vdCaptureClose");
    }
}

// The serial bytes' inline forms name the port's PORT_t registers (port D's OUT at 0x664
// and IN at 0x668), and the byte sent finds the pin's direction register four below OUT.
TEST(XmegaPulseTest, SerialBytesOnPinsTakeThePortsRegisters) {
    for (const char* device : {"atxmega128a1", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxp");
        XmegaBuild build = Build(dir, Data + "/xmega/pulse.bas", device);
        ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
        const std::string main = build.Routine("vf_Main");
        EXPECT_TRUE(LoadsWord(main, 22, 0x664)) << main;
        EXPECT_TRUE(LoadsWord(main, 24, 0x668)) << main;
        const std::string send = build.Routine("vdSerOutByte");
        EXPECT_TRUE(HasInstruction(send, "sbiw r30, 0x04")) << send;
    }
}

// Port Q of the A1 is port 15: the inline forms name PORTQ (its OUT at 0x7C4, IN at 0x7C8,
// OUTSET at 0x7C5), not a port P.
TEST(XmegaPulseTest, PortQTakesItsOwnRegisters) {
    vdtest::ScratchDir dir("vdxp");
    XmegaBuild build = Build(dir, Data + "/xmega/pulse_portq.bas", "atxmega128a1");
    ASSERT_EQ(build.compile.status, 0) << build.compile.out << build.compile.err;
    const std::string main = build.Routine("vf_Main");
    EXPECT_TRUE(LoadsWord(main, 22, 0x7C4)) << main;
    EXPECT_TRUE(LoadsWord(main, 24, 0x7C8)) << main;
    EXPECT_TRUE(Stores(RegisterWrites(main), 0x7C5, 0x04)) << main;
}

}  // namespace
