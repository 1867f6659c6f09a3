// PWM, the pin DAC and sounds on the ATxmega. The program pwm_sound.bas calls every one of
// these routines; it links for a chip of each group, and the routines run in the image
// tests' AVR core (xmega_core.h) from its image, so that the stores they make to the timers
// and ports can be checked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/tests/xmega_build.h"
#include "runtime/tests/xmega_core.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

// A program built for a chip, with the core that runs its routines.
struct Image {
    vdtest::ScratchDir dir{"vdxa"};
    XmegaBuild build;
    std::unique_ptr<XmegaCore> core;

    explicit Image(const std::string& device) {
        build = Build(dir, Data + "/xmega/pwm_sound.bas", device);
        if (Compiled(build)) core = std::make_unique<XmegaCore>(build, dir / "pwm_sound.hex");
    }
};

XmegaCore::Arg Byte(uint32_t v) { return {v, 1}; }
XmegaCore::Arg Word(uint32_t v) { return {v, 2}; }
XmegaCore::Arg Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return {bits, 4};
}

// The stores to an address, in order.
std::vector<int> StoresTo(const XmegaCore& core, uint32_t address) {
    std::vector<int> values;
    for (const Write& w : core.writes())
        if (w.first == address) values.push_back(w.second);
    return values;
}

bool StoresBetween(const XmegaCore& core, uint32_t first, uint32_t last) {
    for (const Write& w : core.writes())
        if (w.first >= first && w.first <= last) return true;
    return false;
}

// Pin codes as the compiler writes them: 0x80 | port << 3 | bit (A = 0).
constexpr uint32_t PinD1 = 0x99;
// The accumulator of the pin DAC, somewhere no routine keeps anything.
constexpr uint32_t Accumulator = 0xE000;
// Data addresses: a timer's registers from its CTRLA on, a port's from DIR on.
constexpr uint32_t CtrlA = 0x00, CtrlB = 0x01, CtrlFSet = 0x09, Per = 0x26, CcA = 0x28;
constexpr uint32_t DirSet = 0x01, Out = 0x04, OutClr = 0x06;
constexpr uint32_t PortD = 0x660;

// The program links for every group, and a sound starts the I/O timer of the chip's group
// (TCF1 on the A1, TCE1 on the A3 and A3B, TCE0 on the A4 and D4, TCF0 on the D3), its
// period the whole count, the clock divided by eight. The sound then waits on the timer's
// count, which stands still in the core: its first steps are enough.
TEST(XmegaAnalogTest, EveryRoutineLinksInEachGroup) {
    for (const IoTimerChip& chip : IoTimerChips) {
        SCOPED_TRACE(chip.device);
        Image image(chip.device);
        ASSERT_TRUE(Compiled(image.build));
        for (const char* name :
             {"vdOpenPWM", "vdStartPWM", "vdClosePWM", "vdOpenPWM8", "vdStartPWM8", "vdClosePWM8",
              "vdPutDAC", "vdPinDACEx", "vdPlaySound"})
            EXPECT_TRUE(image.build.symbols.count(name)) << name;
        XmegaCore& core = *image.core;
        core.Call("vdPlaySound", {Byte(PinD1), Word(0), Word(4), Word(8000), Word(1)}, 20000);
        EXPECT_EQ(core.LastStore(chip.ioTimer + Per), 0xFF);
        EXPECT_EQ(core.LastStore(chip.ioTimer + Per + 1), 0xFF);
        EXPECT_EQ(core.LastStore(chip.ioTimer + CtrlA), 0x04);
    }
}

// Channels are numbered over the compare outputs of the group's timers in timer order:
// a unit 0 timer's CCA to CCD drive pins 0 to 3 of its port, a unit 1 timer's CCA and CCB
// pins 4 and 5. Opening a channel sets its timer's mode (single slope, or dual slope
// updated at the bottom), period and prescaler, restarts it and makes the pin an output;
// the duty sets the compare register and enables the output; the 8-bit form counts to 255
// on the same output and the duty carries over; closing stops the timer and leaves the pin
// low. The 16-bit form's prescaler comes from the build's table.
TEST(XmegaAnalogTest, PwmChannelsDriveTheirTimersComparePins) {
    const struct {
        const char* device;
        uint32_t channel, timer, letter, port, mask;
    } cases[] = {
        {"atxmega128a1", 1, 0x800, 0, 0x640, 0x01},  {"atxmega128a1", 10, 0x900, 3, 0x660, 0x08},
        {"atxmega128a1", 18, 0xA40, 1, 0x680, 0x20}, {"atxmega128a1", 22, 0xB00, 3, 0x6A0, 0x08},
        {"atxmega128a3", 19, 0xB00, 0, 0x6A0, 0x01}, {"atxmega32a4", 8, 0x900, 1, 0x660, 0x02},
        {"atxmega128d3", 13, 0xA00, 2, 0x680, 0x04}, {"atxmega64d4", 4, 0x800, 3, 0x640, 0x08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " channel " + std::to_string(c.channel));
        Image image(c.device);
        ASSERT_TRUE(Compiled(image.build));
        XmegaCore& core = *image.core;
        const uint32_t busy = image.build.symbols["vdTimerBusyFlags"] - 0x800000;
        const uint32_t timerNumber = (c.timer - 0x800) / 0x100 * 2 + (c.timer & 0x40 ? 1 : 0);
        const uint32_t enable = 0x10u << c.letter, compare = c.timer + CcA + 2 * c.letter;

        // 8 kHz fast: 4000 counts of the undivided 32 MHz clock.
        EXPECT_EQ(core.Call("vdOpenPWM", {Byte(c.channel), Float(8000.0f), Byte(0)}) & 0xff, 0xFFu)
            << core.error();
        EXPECT_EQ(StoresTo(core, c.timer + CtrlA), (std::vector<int>{0, 1}));
        EXPECT_EQ(core.LastStore(c.timer + CtrlB) & 7, 3);
        EXPECT_EQ(core.LastStore(c.timer + Per), 0x9F);
        EXPECT_EQ(core.LastStore(c.timer + Per + 1), 0x0F);
        EXPECT_EQ(core.LastStore(c.timer + CtrlFSet), 0x08);
        EXPECT_EQ(core.LastStore(c.port + DirSet), static_cast<int>(c.mask));
        EXPECT_EQ(core.LastStore(busy + timerNumber), 0xFF);

        core.ClearWrites();
        EXPECT_EQ(core.Call("vdStartPWM", {Byte(c.channel), Word(2500)}) & 0xff, 0xFFu);
        EXPECT_EQ(core.LastStore(compare), 0xE8);  // 1000, a quarter of the period
        EXPECT_EQ(core.LastStore(compare + 1), 0x03);
        EXPECT_EQ(core.LastStore(c.timer + CtrlB) & enable, static_cast<int>(enable));

        // 1 kHz phase correct on 255: 62.7 of the clock's 510-count periods, the
        // prescaler 64; a quarter of 255 up and down.
        core.ClearWrites();
        EXPECT_EQ(core.Call("vdOpenPWM8", {Byte(c.channel), Float(1000.0f), Byte(1)}) & 0xff, 0xFFu)
            << core.error();
        EXPECT_EQ(core.LastStore(c.timer + CtrlB), static_cast<int>(enable | 7));
        EXPECT_EQ(core.LastStore(c.timer + Per), 0xFF);
        EXPECT_EQ(core.LastStore(c.timer + Per + 1), 0x00);
        EXPECT_EQ(core.LastStore(compare), 64);
        EXPECT_EQ(core.LastStore(c.timer + CtrlA), 5);

        core.ClearWrites();
        EXPECT_EQ(core.Call("vdClosePWM8", {Byte(c.channel)}) & 0xff, 0xFFu);
        EXPECT_EQ(core.LastStore(c.timer + CtrlA), 0);
        EXPECT_EQ(core.LastStore(c.timer + CtrlB), 0);
        EXPECT_EQ(core.LastStore(c.port + OutClr), static_cast<int>(c.mask));
        EXPECT_EQ(core.LastStore(busy + timerNumber), 0);

        // 50 Hz phase and frequency correct: the build's table gives the first prescaler
        // that reaches it, 8, and 40000 counts up and down.
        core.ClearWrites();
        EXPECT_EQ(core.Call("vdOpenPWM", {Byte(c.channel), Float(50.0f), Byte(1)}) & 0xff, 0xFFu)
            << core.error();
        EXPECT_EQ(core.LastStore(c.timer + CtrlB) & 7, 7);
        EXPECT_EQ(core.LastStore(c.timer + Per), 0x40);
        EXPECT_EQ(core.LastStore(c.timer + Per + 1), 0x9C);
        EXPECT_EQ(core.LastStore(c.timer + CtrlA), 4);
    }
}

// The clock's timer (TCC1), the pin timing routines' and the software serial channels'
// (see xmega.h) are never PWM's, nor is a channel past the group's last output: both forms
// answer False and touch no timer and no port.
TEST(XmegaAnalogTest, PwmRefusesTheTimersTheRuntimeKeeps) {
    const struct {
        const char* device;
        std::vector<uint32_t> channels;
    } cases[] = {
        {"atxmega128a1", {5, 12, 23, 25}},  // TCC1, TCD1, TCF1, none
        {"atxmega32a4", {6, 11, 13, 17}},   // TCC1, TCD1, TCE0, none
        {"atxmega128d3", {7, 15, 19}},      // TCD0, TCF0, none
        {"atxmega64d4", {10, 11, 15}},      // TCD0, TCE0, none
    };
    for (const auto& c : cases) {
        Image image(c.device);
        ASSERT_TRUE(Compiled(image.build));
        XmegaCore& core = *image.core;
        for (uint32_t channel : c.channels) {
            SCOPED_TRACE(std::string(c.device) + " channel " + std::to_string(channel));
            core.ClearWrites();
            EXPECT_EQ(core.Call("vdOpenPWM", {Byte(channel), Float(8000.0f), Byte(0)}) & 0xff, 0u)
                << core.error();
            EXPECT_EQ(core.Call("vdOpenPWM8", {Byte(channel), Float(1000.0f), Byte(0)}) & 0xff, 0u)
                << core.error();
            EXPECT_FALSE(StoresBetween(core, 0x600, 0xBFF));
        }
    }
}

// The pin DAC drives its pin through the port's direction and output registers and lets it
// go, without pull-up, at the end: a value of 64 carries on every fourth step.
TEST(XmegaAnalogTest, PinDacStepsThroughThePortRegisters) {
    for (const char* device : {"atxmega128a1", "atxmega64d4"}) {
        SCOPED_TRACE(device);
        Image image(device);
        ASSERT_TRUE(Compiled(image.build));
        XmegaCore& core = *image.core;
        core.Call("vdPutDAC", {Byte(PinD1), Byte(64), Word(Accumulator), Byte(8)});
        ASSERT_EQ(core.error(), "");
        const std::vector<int> out = StoresTo(core, PortD + Out);
        int high = 0;
        for (int v : out) high += (v & 0x02) ? 1 : 0;
        EXPECT_EQ(high, 2);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back() & 0x02, 0);
        std::vector<int> dir;
        for (int v : StoresTo(core, PortD)) dir.push_back(v & 0x02);
        EXPECT_EQ(dir, (std::vector<int>{2, 0}));
        EXPECT_EQ(core.LastStore(PortD + 0x11), 0);  // PIN1CTRL: totem pole, no pull-up
        EXPECT_EQ(core.Data(Accumulator), 0);
    }
}

}  // namespace
