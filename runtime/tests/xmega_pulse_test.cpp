// The ATxmega's pin timing routines: pulses, shifts, tones, captures, serial bytes on pins
// and 1-Wire, built into programs for one chip of each group. The simulator runs no
// ATxmega core, so the tests read the images and run the capture's routines in the tests'
// AVR core: the link succeeds, and the routines write the group's I/O timer, timer C0's
// capture channel, the event channel and the ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "runtime/tests/xmega_build.h"
#include "runtime/tests/xmega_core.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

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

// Every routine of the group, in both languages, links for every group; the pin timing's
// clock starts the group's I/O timer running free (CTRLB normal, PER 0xFFFF, the clock
// select of the second timer speed).
TEST(XmegaPulseTest, EveryGroupLinksThePinTimingOnItsIoTimer) {
    for (const IoTimerChip& chip : IoTimerChips) {
        for (const char* program : {"pulse.bas", "pulse_stamp.bas"}) {
            SCOPED_TRACE(std::string(chip.device) + " " + program);
            vdtest::ScratchDir dir("vdxp");
            XmegaBuild build = Build(dir, Data + "/xmega/" + program, chip.device);
            ASSERT_TRUE(Compiled(build));
            const uint32_t io = chip.ioTimer;
            ExpectStores(build, {{"vdPinTimeNow", io + CtrlB, 0},
                                 {"vdPinTimeNow", io + Per, 0xFF},
                                 {"vdPinTimeNow", io + Per + 1, 0xFF},
                                 {"vdPinTimeNow", io + CtrlA, -1}});
        }
    }
}

// A capture, run from the image in the tests' AVR core (xmega_core.h), routes the pin
// through event channel 0 to TCC0's channel A: port D bit 4 is event source 0x6C and its
// control register PORTD.PIN4CTRL (0x674) senses the first edge asked; channel A captures
// on channel 0's events over the full period, its buffer and flag cleared, and the timer
// counts at the pin timing's speed (the clock divided by eight, the D groups' too, whose
// tables give no prescaler code). A capture reads channel A and turns the pin to the other
// edge; the end puts back what was there. A pin of port H, which no event reaches, is left
// to polling: nothing changes.
TEST(XmegaPulseTest, CaptureRunsInEachGroup) {
    constexpr uint32_t PinD4 = 0x9C, PinH0 = 0xB8, Pin4Ctrl = 0x674, Cca = 0x28, At = 0xE000;
    for (const IoTimerChip& chip : IoTimerChips) {
        SCOPED_TRACE(chip.device);
        vdtest::ScratchDir dir("vdxp");
        XmegaBuild build = Build(dir, Data + "/xmega/pulse.bas", chip.device);
        ASSERT_TRUE(Compiled(build));
        XmegaCore core(build, dir / "pulse.hex");
        core.Data(Pin4Ctrl) = 0x18;  // a pull-up, which the capture keeps
        EXPECT_EQ(core.Call("vdCaptureOpen", {{PinD4, 1}, {0, 1}}) & 0xff, 1u) << core.error();
        EXPECT_EQ(core.LastStore(Ch0Mux), 0x6C);
        EXPECT_EQ(core.LastStore(Pin4Ctrl), 0x1A);  // falling first
        EXPECT_EQ(core.LastStore(Tcc0 + CtrlB), CcaEnable);
        EXPECT_EQ(core.LastStore(Tcc0 + CtrlD), CaptureOnChannel0);
        EXPECT_EQ(core.LastStore(Tcc0 + Per), 0xFF);
        EXPECT_EQ(core.LastStore(Tcc0 + Per + 1), 0xFF);
        EXPECT_EQ(core.LastStore(Tcc0 + CtrlGClr), CcaBufferValid);
        EXPECT_EQ(core.LastStore(Tcc0 + IntFlags), CcaFlag);
        EXPECT_EQ(core.LastStore(Tcc0 + CtrlA), 0x04);

        core.Data(Tcc0 + IntFlags) = CcaFlag;
        core.Data(Tcc0 + Cca) = 0x34;
        core.Data(Tcc0 + Cca + 1) = 0x12;
        EXPECT_EQ(core.Call("vdCaptureEdge", {{0, 2}, {0, 2}, {At, 2}}) & 0xff, 1u) << core.error();
        EXPECT_EQ(core.Data(At) | core.Data(At + 1) << 8, 0x1234);
        EXPECT_EQ(core.LastStore(Pin4Ctrl), 0x19);  // rising next

        core.ClearWrites();
        core.Call("vdCaptureClose", {});
        EXPECT_EQ(core.LastStore(Pin4Ctrl), 0x18);
        EXPECT_EQ(core.LastStore(Ch0Mux), 0);
        EXPECT_EQ(core.LastStore(Tcc0 + CtrlA), 0);

        core.ClearWrites();
        EXPECT_EQ(core.Call("vdCaptureOpen", {{PinH0, 1}, {1, 1}}) & 0xff, 0u) << core.error();
        for (const Write& w : core.writes())
            EXPECT_TRUE(w.first >= 0x2000) << std::hex << w.first;  // RAM only
    }
}

// The serial bytes' inline forms name the port's PORT_t registers (port D's OUT at 0x664
// and IN at 0x668), and the byte sent finds the pin's direction register four below OUT.
TEST(XmegaPulseTest, SerialBytesOnPinsTakeThePortsRegisters) {
    for (const char* device : {"atxmega128a1", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxp");
        XmegaBuild build = Build(dir, Data + "/xmega/pulse.bas", device);
        ASSERT_TRUE(Compiled(build));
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
    ASSERT_TRUE(Compiled(build));
    const std::string main = build.Routine("vf_Main");
    EXPECT_TRUE(LoadsWord(main, 22, 0x7C4)) << main;
    EXPECT_TRUE(LoadsWord(main, 24, 0x7C8)) << main;
    EXPECT_TRUE(Stores(RegisterWrites(main), 0x7C5, 0x04)) << main;
}

}  // namespace
