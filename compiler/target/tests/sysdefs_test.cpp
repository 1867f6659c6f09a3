// The request and value-setting lines that the device and its processor model write into
// the system definitions of a native build.
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/target/device.h"
#include "compiler/target/esp8266.h"
#include "compiler/target/tests/sysdefs_fixture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

TEST(SystemDefinitions, RuntimeRequests) {
    Features none{}, rtc{"interval", "rtcUpdate", "pmWrite"}, updateOnly{"rtcUpdate"};
    const struct {
        const char* device;
        bool rtc, stdBootloader, prescaler;
        const StringList* features;
        const char* text;
    } cases[] = {
        {"atmega328P", false, false, false, &none.list,
         " \\\n\tVD_REQUEST_SYM(vd_avrInit); \\\n\tVD_REQUEST_SYM(vdGetResetFlags);"},
        {"atmega328P", true, false, true, &rtc.list,
         " \\\n\tVD_REQUEST_SYM(vd_avrInit); \\\n\tVD_REQUEST_ENTRY(rtc);"
         " \\\n\tVD_REQUEST_ENTRY(intervalTick); \\\n\tVD_REQUEST_ENTRY(updateRTC);"
         " \\\n\tVD_REQUEST_ENTRY(updateInterval); \\\n\tVD_REQUEST_SYM(vdGetResetFlags);"
         " \\\n\tVD_REQUEST_ENTRY(flashWrite); \\\n\tVD_REQUEST_SYM(vdInitClockPrescaler);"},
        // The standard boot loader provides the reset flags and the Flash writer.
        {"atmega328P", true, true, false, &updateOnly.list,
         " \\\n\tVD_REQUEST_SYM(vd_avrInit); \\\n\tVD_REQUEST_ENTRY(rtc);"
         " \\\n\tVD_REQUEST_ENTRY(updateRTC);"},
        {"atxmega128a1", false, false, false, &rtc.list,
         " \\\n\tVD_REQUEST_SYM(vd_xmegaInit); \\\n\tVD_REQUEST_SYM(vdGetResetFlags);"
         " \\\n\tVD_REQUEST_ENTRY(flashWrite);"},
        {"esp8266", true, false, false, &rtc.list,
         " \\\n\tVD_REQUEST_SYM(vd_xtensaInit); \\\n\tVD_REQUEST_ENTRY(rtc);"
         " \\\n\tVD_REQUEST_ENTRY(intervalTick); \\\n\tVD_REQUEST_ENTRY(updateRTC);"
         " \\\n\tVD_REQUEST_ENTRY(updateInterval);"},
        {"esp8266", false, false, false, nullptr, " \\\n\tVD_REQUEST_SYM(vd_xtensaInit);"},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device);
        d->rtcEnabled = c.rtc;
        d->stdBootloader = c.stdBootloader;
        d->clockPrescalerSet = c.prescaler;
        EXPECT_EQ(Lines([&](Code* code) { d->AddRuntimeSymbols(code, c.features); }), c.text)
            << c.device;
    }
    Make("atmega328P")->AddRuntimeSymbols(nullptr, nullptr);  // no buffer: nothing, no crash
}

TEST(SystemDefinitions, DeviceDefines) {
    Features deepSleep{"deepSleep"};
    const struct {
        const char* device;
        const StringList* features;
        const char* text;
    } cases[] = {
        {"atmega328P", nullptr,
         " \\\n\tVD_SET_VALUE(vd_ramStart, 256); \\\n\tVD_SET_VALUE(vd_ramSize, 2048);"
         " \\\n\tVD_SET_VALUE(vd_ramEnd, 2303);"
         " \\\n\tVD_SET_VALUE(vd_pinOC0A, VD_PORT(D, 6)); \\\n\tVD_SET_VALUE(vd_pinOC0B, "
         "VD_PORT(D, 5));"
         " \\\n\tVD_SET_VALUE(vd_pinOC1A, VD_PORT(B, 1)); \\\n\tVD_SET_VALUE(vd_pinOC1B, "
         "VD_PORT(B, 2));"
         " \\\n\tVD_SET_VALUE(vd_pinOC2A, VD_PORT(B, 3)); \\\n\tVD_SET_VALUE(vd_pinOC2B, "
         "VD_PORT(D, 3));"},
        {"esp8266", &deepSleep.list,
         " \\\n\tVD_SET_VALUE(vd_flashSize, 0x00080000); \\\n\tVD_SET_VALUE(vd_flashSectorSize, "
         "0x1000);"
         " \\\n\tVD_SET_VALUE(vd_flashPageShiftCnt, 12); \\\n\tVD_SET_VALUE(vd_persistStartSector, "
         "0x0010);"
         " \\\n\tVD_SET_VALUE(vd_persistStartAddr, 0x00010000); \\\n\tVD_SET_VALUE(vd_persistSize, "
         "128);"
         " \\\n\tVD_SET_VALUE(vd_firstPin, 1); \\\n\tVD_SET_VALUE(vd_pinCnt, 17);"
         " \\\n\tVD_SET_VALUE(vd_cpuMHz, 80); \\\n\tVD_SET_VALUE(vd_deepSleep, 1);"},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device);
        EXPECT_EQ(Lines([&](Code* code) { d->processor->EmitDeviceDefines(code, c.features); }),
                  c.text)
            << c.device;
    }
}

// Remappable outputs also name each output's bit and output-enable bit, the output-enable
// complement of timers 1 and up, and (ATtiny441/841) the input register of the pin's port.
TEST(SystemDefinitions, DeviceDefinesOfRemappableOutputs) {
    auto d = Make("attiny841");
    EXPECT_EQ(
        Lines([&](Code* code) { d->processor->EmitDeviceDefines(code, nullptr); }),
        " \\\n\tVD_SET_VALUE(vd_ramStart, 256); \\\n\tVD_SET_VALUE(vd_ramSize, 512);"
        " \\\n\tVD_SET_VALUE(vd_ramEnd, 767);"
        " \\\n\tVD_SET_VALUE(vd_pinOC0A, VD_PORT(A, 1)); \\\n\tVD_SET_VALUE(vd_pinOC0B, VD_PORT(A, "
        "2));"
        " \\\n\tVD_SET_VALUE(vd_pinOC1A, VD_PORT(A, 3)); \\\n\tVD_SET_VALUE(vd_pinOC1B, VD_PORT(A, "
        "4));"
        " \\\n\tVD_SET_VALUE(vd_pinOC2A, VD_PORT(A, 5)); \\\n\tVD_SET_VALUE(vd_pinOC2B, VD_PORT(A, "
        "6));"
        " \\\n\tVD_SET_VALUE(vd_maskOC0A, _BV(1)); \\\n\tVD_SET_VALUE(vd_maskOC0B, _BV(2));"
        " \\\n\tVD_SET_VALUE(vd_maskOC1A, _BV(3)); \\\n\tVD_SET_VALUE(vd_maskOC1B, _BV(4));"
        " \\\n\tVD_SET_VALUE(vd_maskOC2A, _BV(5)); \\\n\tVD_SET_VALUE(vd_maskOC2B, _BV(6));"
        " \\\n\tVD_SET_VALUE(vd_OEmaskOC0A, _BV(0)); \\\n\tVD_SET_VALUE(vd_OEmaskOC0B, _BV(1));"
        " \\\n\tVD_SET_VALUE(vd_OEmaskOC1A, _BV(2)); \\\n\tVD_SET_VALUE(vd_OEmaskOC1B, _BV(3));"
        " \\\n\tVD_SET_VALUE(vd_OEmaskOC2A, _BV(4)); \\\n\tVD_SET_VALUE(vd_OEmaskOC2B, _BV(5));"
        " \\\n\tVD_SET_VALUE(vd_OEmaskOC1A_Not, ~_BV(2)); \\\n\tVD_SET_VALUE(vd_OEmaskOC1B_Not, "
        "~_BV(3));"
        " \\\n\tVD_SET_VALUE(vd_OEmaskOC2A_Not, ~_BV(4)); \\\n\tVD_SET_VALUE(vd_OEmaskOC2B_Not, "
        "~_BV(5));"
        " \\\n\tVD_SET_VALUE(vd_portOC0A, 0x0039); \\\n\tVD_SET_VALUE(vd_portOC0B, 0x0039);"
        " \\\n\tVD_SET_VALUE(vd_portOC1A, 0x0039); \\\n\tVD_SET_VALUE(vd_portOC1B, 0x0039);"
        " \\\n\tVD_SET_VALUE(vd_portOC2A, 0x0039); \\\n\tVD_SET_VALUE(vd_portOC2B, 0x0039);"
        " \\\n\tVD_SET_VALUE(vd_mapOC, 0x0a50);");
    // A mapping parameter moves the output for this compilation: the lines follow it.
    ASSERT_EQ(d->processor->ParseOcMapping("OC1B:B.2"), 0);
    std::string moved = Lines([&](Code* code) { d->processor->EmitDeviceDefines(code, nullptr); });
    EXPECT_NE(moved.find("VD_SET_VALUE(vd_pinOC1B, VD_PORT(B, 2));"), std::string::npos);
    EXPECT_NE(moved.find("VD_SET_VALUE(vd_OEmaskOC1B, _BV(7));"), std::string::npos);
    EXPECT_NE(moved.find("VD_SET_VALUE(vd_portOC1B, 0x0036);"), std::string::npos);

    // The ATtiny828 maps without port addresses.
    auto t = Make("attiny828");
    std::string text = Lines([&](Code* code) { t->processor->EmitDeviceDefines(code, nullptr); });
    EXPECT_EQ(text.substr(text.find(" \\\n\tVD_SET_VALUE(vd_OEmaskOC1A_Not")),
              " \\\n\tVD_SET_VALUE(vd_OEmaskOC1A_Not, ~_BV(2)); "
              "\\\n\tVD_SET_VALUE(vd_OEmaskOC1B_Not, ~_BV(3));"
              " \\\n\tVD_SET_VALUE(vd_mapOC, 0x00e4);");
}

// The timer ticks of 500 us and of the rest of a half cycle of 50 Hz and 60 Hz mains, as
// whole passes of the divisor and a remainder, the zero-crossing interrupt of the
// ATtiny and ATmega chips, and the vector of the X-10 handler.
#define TICKS_2MHZ_256                                                                            \
    " \\\n\tVD_SET_VALUE(vd_x10_delta500uS, 0x00e8); \\\n\tVD_SET_VALUE(vd_x10_passCnt500uS, 3);" \
    " \\\n\tVD_SET_VALUE(vd_x10_delta50Hz, 0x003b); \\\n\tVD_SET_VALUE(vd_x10_passCnt50Hz, 18);"  \
    " \\\n\tVD_SET_VALUE(vd_x10_delta60Hz, 0x00e4); \\\n\tVD_SET_VALUE(vd_x10_passCnt60Hz, 13);"
#define ZERO_CROSS(n, pin)                                                   \
    " \\\n\tVD_SET_VALUE(vd_x10_zcIntNum, " #n                               \
    "); \\\n\tVD_SET_VALUE(vd_x10_zcIntMask, _BV(INT" #n                     \
    "));"                                                                    \
    " \\\n\tVD_SET_VALUE(vd_x10_zcIntMaskNot, ~_BV(INT" #n                   \
    "));"                                                                    \
    " \\\n\tVD_SET_VALUE(vd_x10_zcIntCfg, _BV(ISC" #n                        \
    "0));"                                                                   \
    " \\\n\tVD_SET_VALUE(vd_x10_zcIntCfgClr, ~(_BV(ISC" #n "1) | _BV(ISC" #n \
    "0)));"                                                                  \
    " \\\n\tVD_SET_VALUE(vd_x10_zcPin, VD_PORT(" pin "));"

TEST(SystemDefinitions, X10Constants) {
    const struct {
        const char* device;
        uint32_t frequency, divisor, intIndex;
        const char* feature;  // the used feature, "X10 ISR" when null
        const char* text;     // before the channel count
        const char* option;
    } cases[] = {
        {"atmega328P", 2000000, 256, 0, nullptr, TICKS_2MHZ_256 ZERO_CROSS(0, "D, 2"),
         "--defsym,__vector_1=vdHandleX10"},
        {"atmega328P", 2000000, 256, 1, nullptr, TICKS_2MHZ_256 ZERO_CROSS(1, "D, 3"),
         "--defsym,__vector_2=vdHandleX10"},
        // A divisor of 0 counts as 1: whole ticks, no remainder.
        {"atmega328P", 2000000, 0, 0, nullptr,
         " \\\n\tVD_SET_VALUE(vd_x10_delta500uS, 0x0000); \\\n\tVD_SET_VALUE(vd_x10_passCnt500uS, "
         "1000);"
         " \\\n\tVD_SET_VALUE(vd_x10_delta50Hz, 0x0000); \\\n\tVD_SET_VALUE(vd_x10_passCnt50Hz, "
         "4667);"
         " \\\n\tVD_SET_VALUE(vd_x10_delta60Hz, 0x0000); \\\n\tVD_SET_VALUE(vd_x10_passCnt60Hz, "
         "3556);" ZERO_CROSS(0, "D, 2"),
         "--defsym,__vector_1=vdHandleX10"},
        // 20 MHz does not overflow 32 bits.
        {"atmega328P", 20000000, 256, 0, nullptr,
         " \\\n\tVD_SET_VALUE(vd_x10_delta500uS, 0x0010); \\\n\tVD_SET_VALUE(vd_x10_passCnt500uS, "
         "39);"
         " \\\n\tVD_SET_VALUE(vd_x10_delta50Hz, 0x004b); \\\n\tVD_SET_VALUE(vd_x10_passCnt50Hz, "
         "182);"
         " \\\n\tVD_SET_VALUE(vd_x10_delta60Hz, 0x00e4); \\\n\tVD_SET_VALUE(vd_x10_passCnt60Hz, "
         "138);" ZERO_CROSS(0, "D, 2"),
         "--defsym,__vector_1=vdHandleX10"},
        // Without the X-10 handler in use the vector is left alone.
        {"atmega328P", 2000000, 256, 0, "interval", TICKS_2MHZ_256 ZERO_CROSS(0, "D, 2"), ""},
        // The ATxmega senses the zero crossing with analog comparator ACA 0.
        {"atxmega128a1", 2000000, 256, 0, nullptr, TICKS_2MHZ_256,
         "--defsym,__vector_68=vdHandleX10"},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device);
        d->processor->x10IntIndex = c.intIndex;
        StringList options, features;
        features.Add(c.feature ? c.feature : "X10 ISR");
        EXPECT_EQ(Lines([&](Code* code) {
                      d->processor->EmitX10Constants(code, 3, c.frequency, c.divisor, &features,
                                                     &options);
                  }),
                  std::string(c.text) + " \\\n\tVD_SET_VALUE(vd_x10ChanCnt, 3);")
            << c.device << " " << c.divisor;
        char* joined = options.Join(' ');
        EXPECT_STREQ(joined ? joined : "", c.option) << c.device;
        free(joined);
    }
    // The ESP8266 has no X-10 support.
    Code code(CodeTypeC);
    Make("esp8266")->processor->EmitX10Constants(&code, 3, 2000000, 256, nullptr, nullptr);
    EXPECT_EQ(code.Size(), 0u);
}

// The prescaler code of a divisor for each timer: 64 is code 3 of the standard list and
// code 4 of the ATmega328P's asynchronous timer 2; models without timer rows write nothing.
TEST(SystemDefinitions, ClockSelects) {
    const struct {
        const char* device;
        uint32_t divisor;
        const char* text;
    } cases[] = {
        {"atmega328P", 64,
         " \\\n\tVD_SET_VALUE(vd_clkSelPWM0, 3); \\\n\tVD_SET_VALUE(vd_clkSelPWM1, 3);"
         " \\\n\tVD_SET_VALUE(vd_clkSelPWM2, 4);"},
        {"atmega328P", 32,
         " \\\n\tVD_SET_VALUE(vd_clkSelPWM0, 0); \\\n\tVD_SET_VALUE(vd_clkSelPWM1, 0);"
         " \\\n\tVD_SET_VALUE(vd_clkSelPWM2, 3);"},
        {"atxmega128a1", 64, ""},
        {"esp8266", 16, ""},
    };
    for (const auto& c : cases) {
        auto d = Make(c.device);
        EXPECT_EQ(Lines([&](Code* code) { d->processor->EmitClockSelects(code, c.divisor); }),
                  c.text)
            << c.device << " " << c.divisor;
    }
}

namespace {
// Compiles the lines with the AVR tool chain for the chip, with stand-ins of the runtime
// macros that make every register, bit and port name the lines use be looked up. A stub
// header (the ATmega328PB's) declares nothing to check against.
bool CompilesForChip(const std::string& mcu, const std::string& lines) {
    std::string source = std::string("#include <avr/io.h>\n") + ValueMacroStandIns +
                         "#define VD_VALUES" + lines +
                         "\n"
                         "#ifdef RAMEND\n"
                         "void values(void) { VD_VALUES }\n"
                         "#endif\n";
    return AvrGccCompiles(mcu, source, {"-Wno-cpp"});
}
}  // namespace

// The names that the device defines and the X-10 lines write exist in every AVR chip's
// tool-chain header: ports of the output-compare and zero-crossing pins, INTn and ISCn0.
TEST(SystemDefinitions, CompileWithTheToolChain) {
    if (!HaveAvrGcc()) GTEST_SKIP() << "avr-gcc is not installed";
    std::set<std::string> done;
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (!p || !p->IsAVR()) continue;
        p->LoadDeviceFile(VANDREL_BIN_DIR "/xml");
        std::string lines = Lines([&](Code* code) {
            p->EmitDeviceDefines(code, nullptr);
            p->EmitX10Constants(code, 1, 1000000, 256, nullptr, nullptr);
        });
        if (done.insert(std::string(row->mcuName) + lines).second) {
            EXPECT_TRUE(CompilesForChip(row->mcuName, lines)) << row->fullName << lines;
        }
    }
}
