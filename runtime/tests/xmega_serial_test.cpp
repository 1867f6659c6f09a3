// The software serial channels and X-10 built for ATxmega chips. The simulator runs no
// ATxmega core, so these tests build real programs and read their images: the link
// succeeds on every group, the vectors reach the runtime's routines, and the routines write
// the registers of the timers, the comparator and the ports the group gives them.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/tests/xmega_build.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

// The software channels' settings of a generic chip, which has none of its own.
const std::vector<std::string> SwUartSettings = {"--device-parameter=swUartDivisor,8",
                                                 "--device-parameter=swUartMinSpeed,300",
                                                 "--device-parameter=swUartMaxSpeed,19200"};

// The text of a store to an absolute address, as the disassembly writes it.
std::string Sts(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "sts 0x%04X", address);
    return text;
}

// How many times the part stands in the text.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// The software channels run on the group's software serial timer (TCD1 at 0x940 on the A
// groups, TCD0 at 0x900 on the D groups) and its compare A vector (85, 79): the timer
// stopped and set to normal counting, its count cleared, its period and compare A set to a
// third of a bit, compare A's flag cleared and its interrupt level set before the clock
// starts at the program's divisor; ComChannels(0) stops it. The pins go through the port
// registers counted from the input register (PORT_t.IN): the send pin's output 4 and its
// direction 8 bytes below it, the receive pin's control register (its pull-up) 8 above it
// and on by the pin.
TEST(XmegaSerialTest, SoftwareChannelsRunOnTheGroupsTimer) {
    const struct {
        const char* device;
        uint32_t timer, vector;
    } chips[] = {{"atxmega128a1", 0x940, 85},  {"atxmega128a3", 0x940, 85},
                 {"atxmega256a3b", 0x940, 85}, {"atxmega32a4", 0x940, 85},
                 {"atxmega128a4u", 0x940, 85}, {"atxmega128d3", 0x900, 79},
                 {"atxmega64d4", 0x900, 79}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.device);
        vdtest::ScratchDir dir("vdxs");
        XmegaBuild build = Build(dir, Data + "/xmega/swuart.bas", chip.device, SwUartSettings);
        ASSERT_TRUE(Compiled(build));
        for (const char* name : {"vdDefineComSW", "vdOpenComSW", "vdCloseComSW", "vdStatusComSW",
                                 "vdCtrlComSW", "vdSetComParm"})
            EXPECT_TRUE(build.symbols.count(name)) << name;
        const std::string vector = "__vector_" + std::to_string(chip.vector);
        EXPECT_TRUE(build.Serves(chip.vector, vector));
        const uint32_t t = chip.timer;
        ExpectStores(build, {{"StartTimer", t + 0x00, 0x00},
                             {"StartTimer", t + 0x01, 0x00},
                             {"StartTimer", t + 0x20, 0x00},
                             {"StartTimer", t + 0x26, -1},
                             {"StartTimer", t + 0x27, -1},
                             {"StartTimer", t + 0x28, -1},
                             {"StartTimer", t + 0x29, -1},
                             {"StartTimer", t + 0x0C, 0x10},
                             {"StartTimer", t + 0x07, -1},
                             {"vdSetComParm", t + 0x07, -1},
                             {"vdSetComParm", t + 0x00, 0x00}});
        const std::string code = build.Routine("StartTimer");
        EXPECT_LT(code.find(Sts(t + 0x07)), code.rfind(Sts(t))) << code;
        const std::string open = build.Routine("vdOpenComSW");
        for (const char* offset : {"sbiw r30, 0x04", "sbiw r30, 0x08", "adiw r30, 0x08"})
            EXPECT_NE(open.find(offset), std::string::npos) << offset << "\n" << open;
    }
}

// X-10 on every group: the commands and the channels link; the clock timer's compare B
// vector (TCC1, 23) reaches the channels' step routine and the first comparator of ACA (68)
// their zero-crossing routine. Opening a channel sets the comparator up on pin A.1 (an
// input) against half the supply, on both edges with a little hysteresis, its flag cleared
// before its interrupt level is set; the steps take TCC1's compare B (its value, its flag,
// its interrupt level) from the count the crossing reads; the last channel closed stops
// both. The pins go through the port registers counted from the input register.
TEST(XmegaSerialTest, X10TakesTheClockTimersCompareBAndTheFirstComparator) {
    for (const char* device : {"atxmega128a1", "atxmega128a3", "atxmega256a3b", "atxmega32a4",
                               "atxmega128a4u", "atxmega128d3", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxs");
        XmegaBuild build = Build(dir, Data + "/xmega/x10.bas", device);
        ASSERT_TRUE(Compiled(build));
        for (const char* name : {"vdX10Cmd", "vdDefineX10", "vdDefineX10Ex", "vdOpenX10",
                                 "vdCloseX10", "vdResetX10", "vdSetQueueX10", "vdStatusX10"})
            EXPECT_TRUE(build.symbols.count(name)) << name;
        EXPECT_TRUE(build.Serves(23, "__vector_23"));
        EXPECT_TRUE(build.Serves(68, "vdHandleX10"));
        EXPECT_NE(build.Routine("__vector_23").find("jmp"), std::string::npos);
        ExpectStores(build, {{"vdOpenX10", 0x0602, 0x02},
                             {"vdOpenX10", 0x0385, 0x1F},
                             {"vdOpenX10", 0x0382, 0x0F},
                             {"vdOpenX10", 0x0380, 0x03},
                             {"vdOpenX10", 0x0387, 0x01},
                             {"Schedule", 0x086A, -1},
                             {"Schedule", 0x086B, -1},
                             {"Schedule", 0x084C, 0x20},
                             {"Schedule", 0x0847, -1},
                             {"vdStepX10", 0x0847, -1},
                             {"vdCloseX10", 0x0380, 0x00},
                             {"vdCloseX10", 0x0847, -1}});
        const std::string open = build.Routine("vdOpenX10");
        EXPECT_LT(open.find(Sts(0x0387)), open.rfind(Sts(0x0380))) << open;
        EXPECT_NE(build.Routine("vdHandleX10").find(", 0x0860"), std::string::npos);
        // Both pins of each (the mode pin an output, the other an input) reach their
        // direction registers.
        for (const char* routine : {"vdX10Cmd", "vdDefineX10Ex"}) {
            const std::string code = build.Routine(routine);
            EXPECT_GE(Occurrences(code, "sbiw r30, 0x08"), 2u) << routine << "\n" << code;
        }
    }
}

// A program that gives both of the interface's routines has its own at the two vectors,
// and the runtime's are not linked.
TEST(XmegaSerialTest, X10RoutinesOfTheProgramTakeBothVectors) {
    vdtest::ScratchDir dir("vdxs");
    XmegaBuild build = Build(dir, Data + "/xmega/x10_isrs.bas", "atxmega128a1");
    ASSERT_TRUE(Compiled(build));
    EXPECT_TRUE(build.Serves(23, "__vector_23"));
    EXPECT_TRUE(build.Serves(68, "__vector_68"));
    for (const char* name : {"vdHandleX10", "vdStepX10"})
        EXPECT_FALSE(build.symbols.count(name)) << name;
    EXPECT_NE(build.Routine("__vector_68").find("reti"), std::string::npos);
}

}  // namespace
