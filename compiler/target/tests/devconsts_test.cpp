// The device's part of the system definitions of a native build: value lines, linker
// symbols and table rows, on real devices, and compiled with the AVR tool chain.
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/target/device.h"
#include "compiler/target/tests/sysdefs_fixture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Options that EmitConstants adds go into a local list and are dropped here, so a test on linker
// options has to call EmitLinkerSymbols with a list of its own.
std::string Constants(Device& device, const Features& features) {
    StringList options;
    return Lines([&](Code* code) { device.EmitConstants(code, &features.list, &options); });
}

// The value of a "VD_SET_VALUE(name, value);" line, or "(none)".
std::string ValueOf(const std::string& text, const std::string& name) {
    // The comma and blank belong to the key so that a name which is the start of another does not
    // match it: asking for vd_cpuFreq must not find the line of vd_cpuFreqFloat.
    std::string key = "VD_SET_VALUE(" + name + ", ";
    size_t at = text.find(key);
    if (at == std::string::npos) return "(none)";
    at += key.size();
    // The value runs up to the first ");" after the key. Without one, the huge length that results
    // from npos is cut by substr to the rest of the text.
    return text.substr(at, text.find(");", at) - at);
}

// Join hands over a malloc'ed string that the caller has to free. It is copied first, and a null
// result counts as an empty string, since std::string cannot be built from a null pointer.
std::string Joined(const StringList& list) {
    char* text = list.Join(' ');
    std::string joined = text ? text : "";
    free(text);
    return joined;
}
}  // namespace

TEST(DeviceTables, GreatestCommonDivisor) {
    // A zero operand gives the other one, and two zeros give 0, so a caller that divides by the
    // result has to exclude that pair. The last row needs full unsigned 32-bit arithmetic:
    // 4294967295 = 65535 * 65537. The first two rows show that the order of the arguments does not
    // matter.
    const uint32_t cases[][3] = {
        {512, 1000, 8},
        {1000, 512, 8},
        {500, 1000, 500},
        {0, 7, 7},
        {7, 0, 7},
        {0, 0, 0},
        {4294967295u, 65535, 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GreatestCommonDivisor(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// Pin numbers with gaps get "0x00" entries; a TQ module's leading rows of pins it does
// not bring out are skipped, later ones written as "0x00"; eight entries to a line.
TEST(DeviceTables, PinTable) {
    // The first field is the pin number, the second the byte that is written. Pin 3 is missing, so
    // its place becomes 0x00, while A.5 with pin number 0 gets no entry at all. The row with -1
    // ends the table.
    static const DevicePinInfo gap[] = {{1, 0x81, "A.1", 1, 0},
                                        {2, 0x82, "A.2", 1, 0},
                                        {4, 0x84, "A.4", 1, 0},
                                        {0, 0x85, "A.5", 1, 0},
                                        {-1, 0, nullptr, 0, 0}};
    // Ten pins starting at number 3: the line breaks after the eighth entry, and the first pin
    // number is reported as 3 instead of the table being padded from pin 1.
    static const DevicePinInfo ten[] = {
        {3, 0x80, "A.0", 1, 0},  {4, 0x81, "A.1", 1, 0},  {5, 0x82, "A.2", 1, 0},
        {6, 0x83, "A.3", 1, 0},  {7, 0x84, "A.4", 1, 0},  {8, 0x85, "A.5", 1, 0},
        {9, 0x86, "A.6", 1, 0},  {10, 0x87, "A.7", 1, 0}, {11, 0x88, "B.0", 1, 0},
        {12, 0x89, "B.1", 1, 0}, {-1, 0, nullptr, 0, 0}};
    // The rows with 4 in the fourth field are those a TQ module leaves out. With isTQDevice set,
    // pins 1 and 2 vanish and the table starts at 3, but pin 4 lies between two used pins and must
    // keep its place as 0x00. Without the flag all five bytes are written.
    static const DevicePinInfo notOnTQ[] = {{1, 0x90, "C.0", 4, 0}, {2, 0x91, "C.1", 4, 0},
                                            {3, 0x92, "C.2", 1, 0}, {4, 0x93, "C.3", 4, 0},
                                            {5, 0x94, "C.4", 1, 0}, {-1, 0, nullptr, 0, 0}};
    // A table whose rows all have pin number 0 still gives a line end, whereas a null table gives
    // no text. Both report first pin 0 and count 0.
    static const DevicePinInfo none[] = {{0, 0x90, "C.0", 1, 0}, {-1, 0, nullptr, 0, 0}};
    const struct {
        const DevicePinInfo* table;
        bool tq;
        const char* text;
        uint32_t first, count;
    } cases[] = {
        {gap, false, "\t0x81, 0x82, 0x00, 0x84\n", 1, 4},
        {ten, false, "\t0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,\n\t0x88, 0x89\n", 3, 10},
        {notOnTQ, true, "\t0x92, 0x00, 0x94\n", 3, 3},
        {notOnTQ, false, "\t0x90, 0x91, 0x92, 0x93, 0x94\n", 1, 5},
        {none, false, "\n", 0, 0},
        {nullptr, false, "", 0, 0},
    };
    auto d = Make("atmega328P");
    for (const auto& c : cases) {
        d->pinTable = c.table;
        d->isTQDevice = c.tq;
        // Both start at 99, so an expected 0 can come only from the call and not from an untouched
        // variable.
        uint32_t first = 99, count = 99;
        EXPECT_EQ(Lines([&](Code* code) { count = d->EmitPinTable(code, first); }), c.text);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }

    // Rows must come in ascending pin order, because gaps are filled from one number to the next.
    // Pin 1 after pin 2 is an internal error, not a case for sorting.
    static const DevicePinInfo descending[] = {
        {2, 0x81, "A.1", 1, 0}, {1, 0x80, "A.0", 1, 0}, {-1, 0, nullptr, 0, 0}};
    d->pinTable = descending;
    Code code(CodeTypeC);
    uint32_t first;
    // InternalError is thrown as a pointer, so it has to be caught as one, and the handler deletes
    // it.
    try {
        d->EmitPinTable(&code, first);
        ADD_FAILURE() << "no internal error";
    } catch (InternalError* error) {
        EXPECT_STREQ(error->Message(), "unexpected pin table entry");
        delete error;
    }
}

TEST(DeviceTables, SoftwareUartBaudTable) {
    // A base speed of 0 starts the table at the minimum, any other base replaces the minimum, and
    // speeds double up to the maximum: 300, 600, ... 19200 makes 7 rows. With divisor 8 the count
    // is clock / (32 * speed) - 1, so 14745600 / 9600 - 1 = 1535 for 300 baud and 24 - 1 = 23 for
    // 19200. No start speed, no divisor or a base above the maximum gives no rows.
    const struct {
        int32_t base, minimum;
        uint32_t maximum;
        int32_t divisor;
        uint32_t rows;
        const char* firstRows;
    } cases[] = {
        {0, 300, 19200, 8, 7, "\t{ 300,\t\t1535 },\n\t{ 600,\t\t767 },\n"},
        {1200, 300, 9600, 8, 4, "\t{ 1200,\t\t383 },\n"},
        {19200, 300, 38400, 8, 2, "\t{ 19200,\t23 },\n\t{ 38400,\t11 },\n"},
        {0, 0, 19200, 8, 0, ""},
        {0, 300, 19200, 0, 0, ""},
        {38400, 300, 19200, 8, 0, ""},
    };
    auto d = Make("TQ24n", 14745600);
    for (const auto& c : cases) {
        d->swUartBaseSpeed = c.base;
        d->swUartMinSpeed = c.minimum;
        d->swUartMaxSpeed = c.maximum;
        d->swUartDivisor = c.divisor;
        uint32_t rows = 99;
        std::string text = Lines([&](Code* code) { rows = d->EmitSwUartBaudTable(code); });
        EXPECT_EQ(rows, c.rows) << c.base << " " << c.minimum;
        // The leading rows are compared as text; the rows behind them are covered by the row count
        // above.
        EXPECT_EQ(text.substr(0, strlen(c.firstRows)), c.firstRows);
        EXPECT_EQ(d->EmitSwUartBaudTable(nullptr), c.rows);  // counting needs no buffer
    }
}

// An ATxmega whose clock is not a multiple of 115200 looks its divisors up in a table;
// the count the runtime walks it by is its row count.
TEST(DeviceTables, HardwareUartBaudTable) {
    // 32000000 / 115200 is about 277.8, not a whole number, so this clock needs the table.
    auto d = Make("atxmega128a1", 32000000);
    uint32_t rows = 0;
    std::string table = Lines([&](Code* code) { rows = d->EmitXmegaBaudTable(code); });
    EXPECT_GT(rows, 0u);
    // Rows are separated by commas with none after the last one, and speeds are padded with blanks
    // on the left, which is why 300 appears behind four blanks in the check below.
    EXPECT_TRUE(std::regex_match(table, std::regex("(\t\\{ +[0-9]+,\t0x[0-9a-f]{4} \\},\n)*"
                                                   "\t\\{ +[0-9]+,\t0x[0-9a-f]{4} \\}\n")))
        << table;
    EXPECT_EQ(table.substr(0, 13), "\t{    300,\t0x");
    EXPECT_EQ(ValueOf(Constants(*d, {}), "vd_uartBaudTableCnt"), std::to_string(rows));

    // A rate without a divisor at this clock has no row.
    d->clockFrequency = 2000000;
    // One of the 15 speeds drops out at 2 MHz. The constant must follow the 14 rows written and
    // not the 15 speeds, or a walk over the table would run past its end.
    EXPECT_EQ(d->EmitXmegaBaudTable(nullptr), 14u);
    EXPECT_EQ(d->HwUartSpeedCount(), 15u);
    EXPECT_EQ(ValueOf(Constants(*d, {}), "vd_uartBaudTableCnt"), "14");

    // Given speeds are sorted.
    d->hwUartSpeeds.Add(38400);
    d->hwUartSpeeds.Add(9600);
    table = Lines([&](Code* code) { d->EmitXmegaBaudTable(code); });
    EXPECT_EQ(table.substr(0, 10), "\t{   9600,");
    EXPECT_EQ(table.substr(table.find('\n') + 1, 10), "\t{  38400,");
    EXPECT_EQ(d->HwUartSpeedCount(), 2u);

    // 29491200 is 256 * 115200, so no table is written, yet the constant is still there and now
    // gives the number of speeds, 2. A device that is no ATxmega has no rows at any rate.
    d->clockFrequency = 29491200;
    EXPECT_EQ(Lines([&](Code* code) { EXPECT_EQ(d->EmitXmegaBaudTable(code), 0u); }), "");
    EXPECT_EQ(ValueOf(Constants(*d, {}), "vd_uartBaudTableCnt"), "2");
    EXPECT_EQ(Make("atmega328P", 16000000)->EmitXmegaBaudTable(nullptr), 0u);
}

// Delays in cycles of the clock (half the clock on an ATxmega), computed once.
TEST(DeviceTables, OneWireDelays) {
    // Cycles at 16 MHz: 96 is 6 microseconds, 7680 is 480 and 24 is 1.5. An ATxmega at 32 MHz
    // counts at half its clock and must therefore give the same eighteen numbers.
    const char* at16MHz =
        "\t    96,   240,  1120,\n"
        "\t    96,   960,  1120,\n"
        "\t  7680,  8800, 15360,\n"
        "\t    24,    36,   160,\n"
        "\t    24,   120,   160,\n"
        "\t  1120,  1256,  1896\n";
    for (auto [name, clock] : {std::pair{"atmega328P", 16000000u}, {"atxmega128a1", 32000000u}}) {
        auto d = Make(name, clock);
        uint32_t count = 0;
        EXPECT_EQ(Lines([&](Code* code) { count = d->EmitOneWireDelays(code); }), at16MHz);
        EXPECT_EQ(count, 18u);
        // The delays were stored by the first call, so a clock changed afterwards has no effect on
        // them. Code that needs other delays must set the clock before anything asks for them.
        d->clockFrequency = 8000000;
        EXPECT_EQ(Lines([&](Code* code) { d->EmitOneWireDelays(code); }), at16MHz);
    }
}

TEST(DeviceConstants, ClockDerivedValues) {
    // At 14745600 Hz a tenth of a second is 1474560 cycles, one cycle lasts 678 tenths of a
    // nanosecond, and a millisecond is 14745.6 ticks, rounded to 14746. At 1 MHz the loop count
    // for one microsecond is still 1, not 0. Float values are written as their IEEE single bits:
    // 0x4b742400 is 16000000.0.
    const struct {
        const char* device;
        uint32_t clock;
        const char* name;
        const char* value;
    } cases[] = {
        {"atmega328P", 14745600, "vd_1us_loopCount", "4"},
        {"atmega328P", 14745600, "vd_10us_loopCount", "49"},
        {"atmega328P", 14745600, "vd_100us_loopCount", "368"},
        {"atmega328P", 14745600, "vd_delay2_sec", "1474560"},
        {"atmega328P", 14745600, "vd_deci_ns_per_cycle", "678"},
        {"atmega328P", 14745600, "vd_ioTicksPerMS", "14746"},
        {"atmega328P", 14745600, "vd_ioScaling", "0"},  // not a TQ device
        {"atmega328P", 1000000, "vd_1us_loopCount", "1"},
        {"atmega328P", 1000000, "vd_usDelay_min", "14"},
        {"atmega328P", 1000000, "vd_1us_adjust", "10"},
        {"atmega328P", 16000000, "vd_cpuFreqFloat", "0x4b742400"},
        // A clock below 100 Hz has no whole hundreds to divide by.
        {"atmega328P", 50, "vd_deci_ns_per_cycle", "0"},
        {"TQ24n", 14745600, "vd_ioScaling", "2"},
        {"esp8266", 80000000, "vd_1us_loopCount", "(none)"},  // AVR only
        {"esp8266", 80000000, "vd_cpuFreq", "80000000"},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device, c.clock);
        EXPECT_EQ(ValueOf(Constants(*d, {}), c.name), c.value) << c.device << " " << c.clock;
    }
    auto tq = Make("TQ24n");
    // A null return means that the parameter was accepted; otherwise the result is a message that
    // the caller frees. Freeing null is allowed, so one free serves both outcomes.
    char* message = ParseDeviceParameter(tq.get(), "clockPrescaler", "2");
    EXPECT_EQ(message, nullptr) << message;
    free(message);
    std::string text = Constants(*tq, {});
    // The constants use the clock after the prescaler: 14745600 / 2 = 7372800. The scaling follows
    // it and falls from 2, the value for the same module at full speed, to 0.
    EXPECT_EQ(ValueOf(text, "vd_cpuFreq"), "7372800");
    EXPECT_EQ(ValueOf(text, "vd_ioScaling"), "0");
}

TEST(DeviceConstants, RtcValues) {
    // A tick is 1000 / frequency milliseconds, kept as a reduced fraction: 1000 / 512 has the
    // common divisor 8 and becomes 125 / 64. Microseconds per tick are rounded, 976.56 to 977 for
    // 1024 Hz, and a day is 86400 * frequency ticks.
    const struct {
        uint32_t frequency;
        const char *msMul, *msDiv, *tickUS, *ticksPerDay;
    } cases[] = {
        {512, "125", "64", "1953", "44236800"},
        {500, "2", "1", "2000", "43200000"},
        {1024, "125", "128", "977", "88473600"},
    };
    for (const auto& c : cases) {
        auto d = Make("atmega328P", 14745600);
        // The frequency is set before the RTC is enabled, because the timer settings read below,
        // rtcCompare and rtcTimerFrequency, depend on it. Keep this order in new tests.
        d->rtcFrequency = c.frequency;
        d->SetRtcEnabled(true);
        std::string text = Constants(*d, {});
        EXPECT_EQ(ValueOf(text, "vd_msMul"), c.msMul) << c.frequency;
        EXPECT_EQ(ValueOf(text, "vd_msDiv"), c.msDiv) << c.frequency;
        EXPECT_EQ(ValueOf(text, "vd_rtcTickUS"), c.tickUS) << c.frequency;
        EXPECT_EQ(ValueOf(text, "vd_ticksPerDay"), c.ticksPerDay) << c.frequency;
        // The timer counts from 0 up to and including the compare value, so its period is one more
        // than that value.
        EXPECT_EQ(ValueOf(text, "vd_rtcModulus"), std::to_string(d->rtcCompare + 1));
        EXPECT_EQ(ValueOf(text, "vd_rtcTimerRatio"),
                  std::to_string(d->rtcTimerFrequency / c.frequency));
    }
    // Without the RTC none of its values, and the RTC timer stays available.
    auto d = Make("atmega328P", 14745600);
    std::string text = Constants(*d, {});
    EXPECT_EQ(ValueOf(text, "vd_rtcFreq"), "(none)");
    // The value is a bit mask of free timers. All three are free here; with the RTC and the
    // software UART in use, 0x0002 below leaves just the middle bit.
    EXPECT_EQ(ValueOf(text, "vd_timerAvail"), "0x0007");
    d->rtcFrequency = 512;
    d->SetRtcEnabled(true);
    EXPECT_EQ(ValueOf(Constants(*d, {"swUART"}), "vd_timerAvail"), "0x0002");
}

// The steps come in their order, each under its condition.
TEST(DeviceConstants, OrderOfTheSteps) {
    auto d = Make("TQ24n");
    d->rtcFrequency = 512;
    d->SetRtcEnabled(true);
    // The modulation value is set wider than a byte on purpose: 0x1ff has to come out as 255.
    d->ocModulateSet = true;
    d->ocModulate = 0x1ff;
    // The features listed here switch on the optional steps. A name in the order list whose
    // condition is not met fails as missing, so a new conditional step needs its feature or device
    // setting here as well.
    std::string text = Constants(
        *d, {"pmWrite", "swUART", "Arduino", "freqOut", "pwm16", "pwm8", "X-10", "openCom"});
    const char* order[] = {
        "vd_bootLoader",
        "vd_writeFlashWord",
        "vd_writeFlashPage",
        "vd_ramStart",
        "vd_pinSDA",
        "vd_cpuFreq",
        "vd_cpuFreqFloat",
        "vd_consoleChan",
        "vd_uartUsed",
        "vd_com1AlwaysOpen",
        "vd_defBaud",
        "vd_defBaudDiv",
        "vd_defBaudDivFast",
        "vd_rtcTimerFreq",
        "vd_rtcTimerFreqFloat",
        "vd_rtcFreq",
        "vd_rtcFreqFloat",
        "vd_rtcTimerRatio",
        "vd_rtcScale",
        "vd_rtcTickUS",
        "vd_rtcTickMS",
        "vd_rtcTimerTickNS",
        "vd_rtcTimerTickUS",
        "vd_rtcClkSel",
        "vd_rtcDivisor",
        "vd_rtcOCR",
        "vd_rtcModulus",
        "vd_msMul",
        "vd_msDiv",
        "vd_ticksPerMin",
        "vd_ticksPerHour",
        "vd_ticksPerDay",
        "vd_fastTicksPerSec",
        "vd_fastTicksPerDay",
        "vd_timerRTC",
        "vd_timerIO",
        "vd_timerUART",
        "vd_timerAvail",
        "vd_clkSelPWM0",
        "vd_delay2_sec",
        "vd_deci_ns_per_cycle",
        "vd_usDelay_min",
        "vd_1us_adjust",
        "vd_1us_loopCount",
        "vd_10us_loopCount",
        "vd_100us_loopCount",
        "vd_deci_us_rtc_tick",
        "vd_swUartChanCnt",
        "vd_swUartMinSpeed",
        "vd_swUartMaxSpeed",
        "vd_swUartClkSel",
        "vd_swUartDivisor",
        "vd_swUartBaseSpeed",
        "vd_swUartBaudTableCnt",
        "vd_timerSpeed1_divisor",
        "vd_timerSpeed1_clkSel",
        "vd_timerSpeed2_divisor",
        "vd_timerSpeed2_clkSel",
        "vd_ioScaling",
        "vd_ioTicksPerMS",
        "vd_i2cStdRateSW",
        "vd_i2cStdRateHW",
        "vd_sioStdBitTime",
        "vd_adcChanCnt",
        "vd_adcClkSel",
        "vd_sineCyclesPerMS",
        "vd_ocModTimerEnbl",
        "vd_pwm16_maxFreqPFC",
        "vd_pwm16_maxFreqFast",
        "vd_pwm8_baseFreqPFC",
        "vd_pwm8_baseFreqFast",
        "vd_x10_delta500uS",
        "vd_x10ChanCnt",
    };
    size_t last = 0;
    for (const char* name : order) {
        // The comma after the name keeps vd_rtcFreq from being found at vd_rtcFreqFloat. The first
        // line starts with a continuation, so even the first match lies above position 0, where
        // last begins.
        size_t at = text.find(std::string("VD_SET_VALUE(") + name + ",");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(ValueOf(text, "vd_ocModTimerEnbl"), "255");
    EXPECT_EQ(ValueOf(text, "vd_swUartBaudTableCnt"), "7");
    // These names depend on conditions that this device does not meet: vd_serOutPort, for example,
    // needs a console on a port pin, and vd_uartBaudTableCnt an ATxmega.
    for (const char* absent : {"vd_getBootVersion", "vd_cpuPrescale", "vd_serOutPort",
                               "vd_uartBaudTableCnt", "vd_xoscCtrl"})
        EXPECT_EQ(ValueOf(text, absent), "(none)") << absent;
}

TEST(DeviceConstants, BootLoader) {
    // A standard boot loader at 0x7000 has its entries at fixed offsets: version at 2, word write
    // at 4, page write at 6, monitor at 8. On a TQ device without pmWrite just the flag remains.
    // Without a standard boot loader the given word and page addresses are used as they are. A
    // standard one with address 0 counts as absent, and then a given word address is not written
    // either.
    const struct {
        bool stdBootloader, tq, pmWrite;
        uint32_t address, word, page;
        const char* text;
    } cases[] = {
        {true, false, true, 0x7000, 0, 0,
         " \\\n\tVD_SET_VALUE(vd_bootLoader, 1); \\\n\tVD_SET_VALUE(vd_getBootVersion, 0x00007002);"
         " \\\n\tVD_SET_VALUE(vd_execMonitor, 0x00007008);"
         " \\\n\tVD_SET_VALUE(vd_writeFlashWord, 0x00007004);"
         " \\\n\tVD_SET_VALUE(vd_writeFlashPage, 0x00007006);"},
        {true, true, false, 0x7000, 0, 0, " \\\n\tVD_SET_VALUE(vd_bootLoader, 1);"},
        {false, false, true, 0x7000, 0x7e00, 0x7e04,
         " \\\n\tVD_SET_VALUE(vd_bootLoader, 1); \\\n\tVD_SET_VALUE(vd_writeFlashWord, 0x00007e00);"
         " \\\n\tVD_SET_VALUE(vd_writeFlashPage, 0x00007e04);"},
        {true, false, true, 0, 0x7e00, 0, ""},
    };
    for (const auto& c : cases) {
        auto d = Make("atmega328P", 16000000);
        d->stdBootloader = c.stdBootloader;
        d->isTQDevice = c.tq;
        d->bootloaderAddress = c.address;
        d->writeWordAddress = c.word;
        d->writePageAddress = c.page;
        Features features{c.pmWrite ? "pmWrite" : "none"};
        std::string text = Constants(*d, features);
        // vd_ramStart is the step right behind the boot loader, so the text before it is exactly
        // what the boot loader step wrote, empty if it wrote nothing.
        EXPECT_EQ(text.substr(0, text.find(" \\\n\tVD_SET_VALUE(vd_ramStart")), c.text);
    }
}

// A software console writes through a port pin; a serial read toggles another pin.
TEST(DeviceConstants, ConsoleAndStrobePins) {
    auto d = Make("atmega328P", 14745600);
    // Pin codes start at 0x80 for A.0 with eight to a port, as in the pin tables above. 0x99 is
    // 0x80 + 3 * 8 + 1, so port D and bit 1, and the mask is 1 << 1 = 0x02.
    d->consolePin = 0x99;        // D.1
    d->serialReadStrobe = 0x9a;  // D.2
    std::string text = Constants(*d, {});
    // Room for "0x", four hex digits and the terminating zero. The expected address is looked up
    // in the processor model by register name, so the test does not fix it as a number.
    char port[8];
    snprintf(port, sizeof port, "0x%04x", d->processor->RegisterAddress("PIND"));
    EXPECT_EQ(ValueOf(text, "vd_serOutPort"), port);
    EXPECT_EQ(ValueOf(text, "vd_serOutMask"), "0x02");
    EXPECT_EQ(ValueOf(text, "vd_serOutDelayCnt"), "188");
    EXPECT_EQ(ValueOf(text, "vd_serInStrobePort"), port);
    EXPECT_EQ(ValueOf(text, "vd_serInStrobeMask"), "0x04");

    auto x = Make("atxmega128a1", 32000000);
    // An ATxmega toggles a pin through the port's OUTTGL register, where the ATmega does it by
    // writing to PIND. Bit 3 gives the mask 0x08.
    x->serialReadStrobe = 0x93;  // C.3
    snprintf(port, sizeof port, "0x%04x", x->processor->RegisterAddress("PORTC_OUTTGL"));
    text = Constants(*x, {});
    EXPECT_EQ(ValueOf(text, "vd_serInStrobePort"), port);
    EXPECT_EQ(ValueOf(text, "vd_serInStrobeMask"), "0x08");

    d->consolePin = 0x7f;  // no such pin: nothing
    d->serialReadStrobe = 0;
    text = Constants(*d, {});
    EXPECT_EQ(ValueOf(text, "vd_serOutPort"), "(none)");
    EXPECT_EQ(ValueOf(text, "vd_serInStrobePort"), "(none)");
}

TEST(DeviceLinkerSymbols, ConsoleBaudDivisorAndChannels) {
    // The start of the array that all cases with a non-empty text share. A chosen function appears
    // twice, by its address in this array and as the target of a --defsym option. vdBaudDivNull is
    // the exception: it has an option but no array entry, so that case expects no text.
    const char* hwFix = "const vdAddress_t vd_mapSymFix[] =\n{\n";
    // Channel 1 selects the hardware routines, channel 4 of the ATmega the software ones, and a
    // console pin the pin sender, with no receiver even if getChar is used. The baud divisor is
    // simple where the clock is a multiple of 115200, as 14745600 is; at 16 MHz the ATmega needs
    // the complex one and the ATxmega at 32 MHz the table. On the esp8266, X-10 adds no symbol.
    const struct {
        const char* device;
        uint32_t clock, channel;
        int32_t pin, speed, debugChannel;
        Features features;
        std::string text;
        const char* options;
    } cases[] = {
        {"atmega328P",
         14745600,
         1,
         0,
         19200,
         -1,
         {"signOn", "getChar", "baudDiv"},
         std::string(hwFix) + "\t(vdAddress_t)&vdSendByteHW,\n\t(vdAddress_t)&vdGetCharHW,\n"
                              "\t(vdAddress_t)&vdBaudDivSimple,\n};\nVD_MAP_SYM_FIX;\n",
         "--defsym,vdSendByte=vdSendByteHW --defsym,vdGetChar=vdGetCharHW "
         "--defsym,vdBaudDivisor=vdBaudDivSimple"},
        {"atmega328P",
         16000000,
         4,
         0,
         9600,
         -1,
         {"dbgPrint", "getChar", "Arduino"},
         std::string(hwFix) + "\t(vdAddress_t)&vdSendByteSW,\n\t(vdAddress_t)&vdGetCharSW,\n"
                              "\t(vdAddress_t)&vdBaudDivComplex,\n};\nVD_MAP_SYM_FIX;\n",
         "--defsym,vdSendByte=vdSendByteSW --defsym,vdGetChar=vdGetCharSW "
         "--defsym,vdBaudDivisor=vdBaudDivComplex"},
        {"atmega328P",
         16000000,
         0,
         0x99,
         9600,
         -1,
         {"signOn", "getChar"},
         std::string(hwFix) + "\t(vdAddress_t)&vdSendBytePin,\n};\nVD_MAP_SYM_FIX;\n",
         "--defsym,vdSendByte=vdSendBytePin"},
        {"atmega328P",
         16000000,
         1,
         0,
         0,
         -1,
         {"signOn", "openCom"},
         "",
         "--defsym,vdBaudDivisor=vdBaudDivNull"},
        {"atxmega128a1",
         32000000,
         7,
         0,
         19200,
         -1,
         {"signOn", "baudDiv", "X-10"},
         std::string(hwFix) + "\t(vdAddress_t)&vdSendByteHW,\n\t(vdAddress_t)&vdBaudDivTable,\n"
                              "\t(vdAddress_t)&vd_x10_Data1,\n};\nVD_MAP_SYM_FIX;\n",
         "--defsym,vdSendByte=vdSendByteHW --defsym,vdBaudDivisor=vdBaudDivTable "
         "--defsym,vd_x10_Data=vd_x10_Data1"},
        {"atxmega128a1",
         29491200,
         1,
         0,
         19200,
         -1,
         {"baudDiv"},
         std::string(hwFix) + "\t(vdAddress_t)&vdBaudDivSimple,\n};\nVD_MAP_SYM_FIX;\n",
         "--defsym,vdBaudDivisor=vdBaudDivSimple"},
        {"esp8266",
         80000000,
         1,
         0,
         115200,
         1,
         {"signOn", "baudDivDirect", "comChan", "X-10"},
         std::string(hwFix) + "\t(vdAddress_t)&vdDbgChar,\n\t(vdAddress_t)&vdBaudDivDirect,\n"
                              "\t(vdAddress_t)&vdUartData2,\n};\n#define VD_USE_MAP_SYM_FIX\n",
         "--defsym,vdSendByte=vdDbgChar --defsym,vdBaudDivisor=vdBaudDivDirect "
         "--defsym,vdUartData=vdUartData2"},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device, c.clock);
        d->consoleChannel = c.channel;
        d->consolePin = c.pin;
        d->consoleSpeed = c.speed;
        d->consoleSpeedSet = c.speed != 0;
        // A sign-on selects a sender only if there is a transmit queue, so the size must not be 0
        // here.
        d->txQueueSize = 25;
        d->debugChannel = c.debugChannel;
        StringList options;
        EXPECT_EQ(
            Lines([&](Code* code) { d->EmitLinkerSymbols(code, &c.features.list, &options); }),
            c.text)
            << c.device << " " << c.channel;
        // Each option once, however often the symbols are selected.
        d->EmitLinkerSymbols(nullptr, &c.features.list, &options);
        EXPECT_EQ(Joined(options), c.options) << c.device << " " << c.channel;
    }
}

// A sign-on needs the console's sender only where the start-up opens the console for
// output: with no console speed, or no transmit queue, an AVR program never signs on.
TEST(DeviceLinkerSymbols, SignOnSelectsTheSenderOnlyWhereTheConsoleOpens) {
    const Features signOn{"signOn"};
    const struct {
        bool speedSet;
        uint32_t txQueue;
        const char* options;
    } cases[] = {{true, 25, "--defsym,vdSendByte=vdSendByteHW"}, {false, 25, ""}, {true, 0, ""}};
    for (const auto& c : cases) {
        auto d = Make("atmega328P", 16000000);
        d->consoleChannel = 1;
        d->consoleSpeed = 19200;
        d->consoleSpeedSet = c.speedSet;
        d->txQueueSize = c.txQueue;
        // With no receive queue the console can open for output alone, so the result depends on
        // just the two conditions that the rows vary.
        d->rxQueueSize = 0;
        StringList options;
        d->EmitLinkerSymbols(nullptr, &signOn.list, &options);
        EXPECT_EQ(Joined(options), c.options) << c.speedSet << " " << c.txQueue;
    }
}

TEST(DeviceTables, RtcTimerDefinitions) {
    auto d = Make("atmega328P", 16000000);
    // Without the RTC the call returns false and writes nothing; a caller can use the result to
    // tell whether the register names exist.
    EXPECT_EQ(Lines([&](Code* code) { EXPECT_FALSE(d->EmitRtcDefines(code)); }), "");
    d->rtcFrequency = 1000;
    d->SetRtcEnabled(true);
    std::string text = Lines([&](Code* code) { EXPECT_TRUE(d->EmitRtcDefines(code)); });
    EXPECT_NE(text.find("#define VD_RTC_TCNT      TCNT" + std::to_string(d->rtcTimer) + "\n"),
              std::string::npos)
        << text;
    auto e = Make("esp8266");
    // The flag is set directly, without SetRtcEnabled, to show that even an enabled RTC gives no
    // timer registers on a device that is not an AVR.
    e->rtcEnabled = true;
    EXPECT_EQ(Lines([&](Code* code) { EXPECT_FALSE(e->EmitRtcDefines(code)); }), "");
}

namespace {
// The system definitions of every AVR device's table-related parts as a C file: the
// value list as variables, the tables with their runtime types as the runtime declares
// them, and the RTC timer registers read once.
std::string SystemDefinitionsFile(Device& device) {
    Features features{"pmWrite", "swUART", "Arduino", "freqOut", "pwm16", "pwm8", "openCom"};
    StringList options;
    uint32_t firstPin = 0;
    std::string values = Constants(device, features);
    std::string pins = Lines([&](Code* code) { device.EmitPinTable(code, firstPin); });
    std::string uart = Lines([&](Code* code) { device.EmitXmegaBaudTable(code); });
    std::string swUart = Lines([&](Code* code) { device.EmitSwUartBaudTable(code); });
    std::string pwm = Lines([&](Code* code) { device.EmitPwm16Table(code); });
    std::string oneWire = Lines([&](Code* code) { device.EmitOneWireDelays(code); });
    std::string rtc = Lines([&](Code* code) { device.EmitRtcDefines(code); });
    // The value lines start with a backslash and a line end, so they continue the #define and form
    // one macro, which values() expands. rtcTimer() uses the register macros because the compiler
    // does not check a macro that is never expanded. Both functions depend on RAMEND, which the
    // chip's header defines. The typedefs fix the field widths that the table values have to fit.
    std::string source =
        "#include <avr/io.h>\n"
        "#include <stdint.h>\n" +
        rtc + ValueMacroStandIns + "#define VD_VALUES" + values +
        "\n"
        "typedef struct { uint32_t baud; uint16_t divisor; } vdBaudRateSelect_t;\n"
        "typedef struct { uint32_t speed; uint16_t count; } vdSW_UART_BaudTable_t;\n"
        "typedef struct { float maxFreq; uint16_t divisor; } vd_PWM16_timerData_t;\n"
        "#ifdef RAMEND\n"
        "void values(void) { VD_VALUES }\n"
        "uint8_t rtcTimer(void) { return VD_RTC_TCNT + (VD_RTC_TIFR & _BV(VD_RTC_OCF_BIT)); }\n"
        "#endif\n";
    // A table without rows is left out, since an array with an empty initializer list is not
    // standard C here. The one-wire delays are written for any AVR device and need no such test.
    if (!pins.empty()) source += "const uint8_t vd_pinTable[] =\n{\n" + pins + "};\n";
    if (!uart.empty())
        source += "const vdBaudRateSelect_t vd_uartBaudTable[] =\n{\n" + uart + "};\n";
    if (!swUart.empty())
        source += "const vdSW_UART_BaudTable_t vd_swUartBaudTable[] = {\n" + swUart + "};\n";
    if (!pwm.empty())
        source += "const vd_PWM16_timerData_t vd_pwm16_timerTable[] =\n{\n" + pwm + "};\n";
    source += "const uint16_t vd_oneWireDelays[] =\n{\n" + oneWire + "};\n";
    return source;
}
}  // namespace

// Every AVR device's value lines, tables and RTC timer registers compile for its chip
// without a warning: names exist, values fit their fields, rows are well formed.
TEST(DeviceTables, CompileWithTheToolChain) {
    if (!HaveAvrGcc()) GTEST_SKIP() << "avr-gcc is not installed";
    std::set<std::pair<std::string, const DevicePinInfo*>> done;  // one compile per chip layout
    auto check = [&done](uint32_t id, const char* name) {
        std::unique_ptr<Device> d(Device::Create(id));
        // The order of the conditions matters: the name must be known not to be null before it
        // becomes a string, and insert must come last so that just the devices really compiled are
        // recorded. Its second result is false for a combination already done.
        if (!d->processor || !d->processor->IsAVR() || !d->chipMcuName ||
            !done.insert({d->chipMcuName, d->pinTable}).second)
            return;
        d->LoadDeviceFile(VANDREL_BIN_DIR "/xml");
        bool xmega = d->processor->family == FamilyATxmega;
        // 32 MHz is no multiple of 115200, so an ATxmega writes its baud rate table and the
        // compiler gets to see it. The software UART settings below are non-zero for the same
        // reason.
        d->clockFrequency = xmega ? 32000000 : 14745600;
        d->rtcFrequency = 1024;
        d->SetRtcEnabled(true);
        d->swUartMinSpeed = 1200;
        d->swUartMaxSpeed = 38400;
        d->swUartDivisor = 8;
        // With -Werror a value too large for its field fails the test. -Wno-cpp exempts #warning
        // lines, which the chip headers themselves may contain.
        EXPECT_TRUE(AvrGccCompiles(d->chipMcuName, SystemDefinitionsFile(*d),
                                   {"-Wall", "-Werror", "-Wno-cpp"}))
            << name << " (" << d->chipMcuName << ")";
    };
    // Both tables end with a row whose name is null. A module and the bare chip it carries are
    // compiled separately if their pin tables differ.
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++) check(row->deviceId, row->name);
    for (const ChipInfo* row = ChipTable; row->fullName; row++) check(row->deviceId, row->fullName);
}

// A chip without a processor model writes only what needs none, and no table.
TEST(DeviceConstants, WithoutAProcessorModel) {
    auto d = Make("atxmega384d3", 32000000);
    ASSERT_EQ(d->processor, nullptr);
    // The RTC fields are set by hand, without SetRtcEnabled, so that the values can be checked
    // with a timer frequency of 0.
    d->rtcEnabled = true;
    d->rtcFrequency = 500;
    d->rtcTimerFrequency = 0;
    d->swUartMinSpeed = 300;
    d->swUartMaxSpeed = 1200;
    d->swUartDivisor = 8;
    std::string text = Constants(*d, {"swUART", "pmWrite", "pwm16"});
    EXPECT_EQ(ValueOf(text, "vd_cpuFreq"), "32000000");
    // This needs nothing but the RTC frequency, 1000 / 500 = 2, whereas divisors and clock
    // selections come from the processor model and are missing.
    EXPECT_EQ(ValueOf(text, "vd_msMul"), "2");
    EXPECT_EQ(ValueOf(text, "vd_rtcTimerTickNS"), "0");  // no timer frequency to divide by
    EXPECT_EQ(ValueOf(text, "vd_rtcDivisor"), "(none)");
    EXPECT_EQ(ValueOf(text, "vd_swUartMaxSpeed"), "1200");
    EXPECT_EQ(ValueOf(text, "vd_swUartClkSel"), "(none)");
    EXPECT_EQ(ValueOf(text, "vd_timerSpeed1_clkSel"), "(none)");
    EXPECT_EQ(ValueOf(text, "vd_i2cStdRateSW"), "(none)");
    uint32_t first = 99;
    EXPECT_EQ(Lines([&](Code* code) {
                  EXPECT_EQ(d->EmitPinTable(code, first), 0u);
                  EXPECT_EQ(d->EmitXmegaBaudTable(code), 0u);
                  EXPECT_EQ(d->EmitPwm16Table(code), 0u);
                  EXPECT_EQ(d->EmitOneWireDelays(code), 0u);
                  EXPECT_FALSE(d->EmitRtcDefines(code));
              }),
              "");
    // The first pin is set to 0 even if there is no table to write.
    EXPECT_EQ(first, 0u);
    // The software UART table is the exception: it needs just the clock, the speeds and the
    // divisor, and gives 300, 600 and 1200.
    EXPECT_EQ(d->EmitSwUartBaudTable(nullptr), 3u);
}
