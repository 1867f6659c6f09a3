// Native programs built for ATxmega chips. The simulator runs no ATxmega core, so these
// tests build real programs with the compiler and look at what can be seen without
// running them: the link succeeds, and the image holds the runtime's start-up, clock,
// console, clock timer and Flash-writing code where the chip and the build expect them.
#include <gtest/gtest.h>

#include "runtime/tests/xmega_build.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

// Programs of the test suites and the samples that the compiler takes for an ATxmega (no
// classic registers, ISRs or device parameters of their own) link for the A1 and A3.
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
        "testing/programs/nativelib/dac.bas",
        "testing/programs/nativelib/dates.bas",
        "testing/programs/nativelib/memories.bas",
        "testing/programs/nativelib/onewire.bas",
        "testing/programs/nativelib/persistent_strings.bas",
        "testing/programs/nativelib/progmem_writes.bas",
        "testing/programs/nativelib/pulses.bas",
        "testing/programs/nativelib/pwm_status.bas",
        "testing/programs/nativelib/queue_tasks.bas",
        "testing/programs/nativelib/random.bas",
        "testing/programs/nativelib/serial_console.bas",
        "testing/programs/nativelib/serial_console_input.bas",
        "testing/programs/nativelib/serial_ports.bas",
        "testing/programs/nativelib/serial.bas",
        "testing/programs/nativelib/spi.bas",
        "testing/programs/nativelib/stamp_pins.bas",
        "testing/programs/nativelib/system_watchdog.bas",
        "testing/programs/nativelib/x10.bas",
        "testing/programs/nativelib/x10_channel.bas",
        "testing/programs/nativelib/x10_stamp.bas",
        "examples/blink.bas",
        "examples/count.bas",
        "examples/pbasic_blink.bas",
    };
    for (const char* device : {"atxmega128a1", "atxmega128a3"}) {
        for (const char* program : programs) {
            SCOPED_TRACE(std::string(device) + " " + program);
            vdtest::ScratchDir dir("vdxm");
            XmegaBuild build = Build(dir, Source + "/" + program, device);
            EXPECT_TRUE(Compiled(build));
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
        EXPECT_TRUE(Compiled(build));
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
        EXPECT_TRUE(Compiled(build));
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
        ASSERT_TRUE(Compiled(build));
        std::map<std::string, uint32_t>& s = build.symbols;
        for (const char* name : {"vdSysInit", "vd_xmegaInit", "rtc", "vdOpenCom1", "main",
                                 "vdOpenConsolePort", "vdSendByteHW", "__vector_22", "vdRtcTick",
                                 "vd_rtc", "flashWrite", "vdPortConfigEx_P"})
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
        const std::vector<Store> stores = {
            {"vd_xmegaInit", 0x0052, 0xCB},
            {"vd_xmegaInit", 0x0050, -1},
            {"vd_xmegaInit", 0x0055, 0xC8},
            {"vd_xmegaInit", 0x0034, 0xD8},
            {"vd_xmegaInit", 0x0041, 0x03},
            {"vd_xmegaInit", 0x0040, 0x04},
            {"vd_xmegaInit", 0x00A2, 0x07},
            {"vdOpenConsolePort", 0x08A6, -1},
            {"vdOpenConsolePort", 0x08A7, -1},
            {"vdOpenConsolePort", 0x08A5, 0x03},
            {"vdOpenConsolePort", 0x08A4, 0x1C},
            {"rtc", 0x0866, 0xFF},
            {"rtc", 0x0867, 0x7C},
            {"rtc", 0x0868, 0xFF},
            {"rtc", 0x0869, 0x7C},
            {"rtc", 0x0847, 0x01},
            {"rtc", 0x0840, 0x01},
        };
        ExpectStores(build, stores);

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
        ASSERT_TRUE(Compiled(build));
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
        ASSERT_TRUE(Compiled(build));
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
    ASSERT_TRUE(Compiled(build));
    const struct {
        const char* handler;
        uint32_t vector;
    } waits[] = {{"vd_pcintC0_ISR", 2}, {"vd_anaCompA1_ISR", 69}};
    for (const auto& wait : waits)
        EXPECT_TRUE(build.Serves(wait.vector, wait.handler)) << wait.handler;
    EXPECT_FALSE(build.symbols.count("vd_pcintC1_ISR"));
    const std::vector<Store> stores = {{"vdOpenWatchDog", 0x0034, 0xD8},
                                       {"vdOpenWatchDog", 0x0080, -1},
                                       {"vdCPUSleep", 0x0048, -1},
                                       {"vdResetProc", 0x0034, 0xD8},
                                       {"vdResetProc", 0x0079, 0x01}};
    ExpectStores(build, stores);
}

// The hardware DAC's routines link on the chips with a converter; the D groups have none,
// and the compiler refuses the calls.
TEST(XmegaTest, DacRoutinesLinkWhereTheChipHasAConverter) {
    for (const char* device : {"atxmega128a1", "atxmega128a3", "atxmega32a4"}) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/dac.bas", device);
        EXPECT_TRUE(Compiled(build));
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
        ASSERT_TRUE(Compiled(build));
        for (const char* name :
             {"vdCtrlComHW", "vdFlowDefine", "vdComFlowTick", "vdComFlowTickSaved"})
            ASSERT_TRUE(build.symbols.count(name)) << name;
        const std::string define = build.Routine("vdFlowDefine");
        EXPECT_NE(define.find("sbiw r30, 0x08"), std::string::npos) << define;
        // The clock's interrupt (TCC1_CCA, vector 22) calls the channels' look at their
        // transmit lines, through the entry that saves what a C routine may change.
        EXPECT_TRUE(build.Calls("__vector_22", "vdComFlowTickSaved"))
            << build.Routine("__vector_22");
        EXPECT_TRUE(build.Calls("vdComFlowTickSaved", "vdComFlowTick"))
            << build.Routine("vdComFlowTickSaved");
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
        ASSERT_TRUE(Compiled(build));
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
        ASSERT_TRUE(Compiled(build));
        // {routine, register address, value (-1: any)}.
        const std::vector<Store> stores = {
            {"vdSpiPortOpen", 0x0645, 0x10},   {"vdSpiPortOpen", 0x0641, 0xB0},
            {"vdSpiPortOpen", 0x0642, 0x40},   {"vdSpiPortSetUp", 0x08C0, -1},
            {"vdSpiPortTransfer", 0x08C3, -1}, {"vdSpiPortClose", 0x08C0, 0x00},
            {"vdOpenI2C", 0x0485, -1},         {"vdOpenI2C", 0x0481, 0x08},
            {"vdOpenI2C", 0x0484, 0x01},       {"vdSendI2C", 0x0486, -1},
            {"vdSendI2C", 0x0487, -1},         {"vdRecvI2C", 0x0483, -1},
            {"vdStopI2C", 0x0483, -1},         {"vdCloseI2C", 0x0481, 0x00},
        };
        ExpectStores(build, stores);
        for (const char* name :
             {"vdCmdSPI", "vdSendByteSPI", "vdGetDataSPI", "vdCmdI2C", "vdSendI2C", "vdRecvI2C"})
            EXPECT_TRUE(build.symbols.count(name)) << name;
    }
}

}  // namespace
