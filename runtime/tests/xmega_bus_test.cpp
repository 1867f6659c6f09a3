// The ATxmega's SPI and I2C slaves and its software SPI port and I2C channels, in programs
// built with the compiler for a chip of each of the groups A1, A3, A4, D3 and D4. The simulator
// runs no ATxmega core, so the tests read the images: the slaves' registers on SPIC and TWIC, the
// program's interrupt routines on their vectors, and the software buses' pins worked through their
// ports' registers (PORT_t, counted from the input register the pin gives).
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <regex>
#include <sstream>

#include "runtime/tests/xmega_build.h"
#include "testing/support/files.h"

namespace {

using namespace vdxmega;

// The stores through a port's input register, as offsets from it, in order: the register
// pair from `first` holds it at the routine's start or, when `after` is given, once a call
// to that address returns. The pointer is followed through movw, adiw, sbiw and
// subi/sbci; a call, or any other instruction that names one of its registers first,
// loses it.
std::vector<int> PortStores(const std::string& code, int first, uint32_t after = 0) {
    std::optional<int> offset[32];
    if (!after) offset[first] = 0;
    auto reg = [](const std::string& text) {
        return text.size() > 1 && text[0] == 'r' ? std::stoi(text.substr(1)) : -1;
    };
    auto pairOf = [](char name) { return name == 'X' ? 26 : name == 'Y' ? 28 : 30; };
    std::vector<int> stores;
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        const size_t target = line.rfind("0x");
        std::istringstream fields(line.substr(0, line.find(';')));
        std::string op, a, b;
        fields >> op >> a >> b;
        if (!a.empty() && a.back() == ',') a.pop_back();
        const int d = reg(a), low = d & ~1;
        const int k = std::isdigit(static_cast<unsigned char>(b[0]))
                          ? static_cast<int>(std::stoul(b, nullptr, 0))
                          : 0;
        if (op == "call" || op == "rcall") {
            for (std::optional<int>& o : offset) o.reset();
            if (after && target != std::string::npos &&
                std::stoul(line.substr(target), nullptr, 16) == after)
                offset[first] = 0;
        } else if (op == "movw") {
            offset[d] = offset[reg(b)];
        } else if ((op == "adiw" || op == "sbiw" || op == "subi" || op == "sbci") && offset[low]) {
            const int step = op == "adiw" ? k : op == "sbci" ? -256 * k : -k;
            offset[low] = static_cast<int16_t>(*offset[low] + step);
        } else if ((op == "st" || op == "std") && offset[pairOf(a[0])]) {
            std::optional<int>& p = offset[pairOf(a[0])];
            stores.push_back(*p + (a.size() > 2 && a[1] == '+' ? std::stoi(a.substr(2)) : 0));
            if (a.size() == 2 && a[1] == '+') *p += 1;
        } else if (d >= 0 && op != "cp" && op != "cpc" && op != "cpi" && op != "tst" &&
                   op != "push") {
            offset[low].reset();
        }
    }
    return stores;
}

// The chips of the groups A1, A3, A4, D3 and D4.
const char* const Chips[] = {"atxmega128a1", "atxmega128a3", "atxmega32a4", "atxmega128d3",
                             "atxmega64d4"};

// The slaves: SPIC's pins (select, data in and clock inputs: DIRCLR 0xB0; data out C.6
// driven: OUTCLR and DIRSET 0x40), its interrupt level and its control register enabled
// as slave with the setting's order and mode; TWIC's slave address and mask registers and
// its first control register (the low interrupt level, the data, address and stop
// interrupts, enabled: 0x7C). The program's routines serve TWIC's slave vector (12) and
// SPIC's (24).
TEST(XmegaBusTest, SlavesTakeSpicAndTwicAtTheRuntimesLevel) {
    for (const char* device : Chips) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/spi_i2c_slaves.bas", device);
        ASSERT_TRUE(Compiled(build));
        // {routine, register address, value (-1: any)}.
        const std::vector<Store> stores = {
            {"vdOpenSPISlave", 0x0642, 0xB0}, {"vdOpenSPISlave", 0x0646, 0x40},
            {"vdOpenSPISlave", 0x0641, 0x40}, {"vdOpenSPISlave", 0x08C1, -1},
            {"vdOpenSPISlave", 0x08C0, -1},   {"vdOpenI2CSlaveEx", 0x048B, -1},
            {"vdOpenI2CSlaveEx", 0x048D, -1}, {"vdOpenI2CSlaveEx", 0x0488, 0x7C},
            {"vdOpenI2CSlave", 0x048B, -1},
        };
        ExpectStores(build, stores);
        // The control register: the order and mode bits kept, the enable bit set and the
        // master bit not.
        const std::string spi = build.Routine("vdOpenSPISlave");
        EXPECT_TRUE(std::regex_search(spi, std::regex("andi r\\d+, 0x2C"))) << spi;
        EXPECT_TRUE(std::regex_search(spi, std::regex("ori r\\d+, 0x40\\b"))) << spi;
        EXPECT_TRUE(build.Serves(12, "__vector_12"));
        EXPECT_TRUE(build.Serves(24, "__vector_24"));
    }
}

// The I2C routines give the channels 1 to 4 to the software masters, whose lines take the
// port's registers: a line is let go through DIR (8 below IN) before OUT (4 below), and
// pulled through OUT before DIR, and opened with its pull-up in the pin's control register
// (vdPutPin's mode 3). DefineSPI makes the data-in pin an input through DIR.
TEST(XmegaBusTest, SoftwareChannelsDriveTheirPinsThroughThePortRegisters) {
    for (const char* device : Chips) {
        SCOPED_TRACE(device);
        vdtest::ScratchDir dir("vdxm");
        XmegaBuild build = Build(dir, Data + "/xmega/spi_i2c_slaves.bas", device);
        ASSERT_TRUE(Compiled(build));
        const std::pair<const char*, const char*> calls[] = {
            {"vdOpenI2C", "vdSwI2COpen"},   {"vdCloseI2C", "vdSwI2CClose"},
            {"vdStartI2C", "vdSwI2CStart"}, {"vdStopI2C", "vdSwI2CStop"},
            {"vdSendI2C", "vdSwI2CSend"},   {"vdRecvI2C", "vdSwI2CRecv"},
            {"vdLineOpen", "vdPutPin"},
        };
        for (const auto& [routine, callee] : calls) {
            ASSERT_TRUE(build.symbols.count(callee)) << callee;
            EXPECT_TRUE(build.Calls(routine, callee)) << routine << "\n" << build.Routine(routine);
        }
        EXPECT_TRUE(std::regex_search(build.Routine("vdLineOpen"), std::regex("ldi r22, 0x03")));
        EXPECT_EQ(PortStores(build.Routine("vdLineLet"), 22), (std::vector<int>{-8, -4}));
        EXPECT_EQ(PortStores(build.Routine("vdLinePull"), 22), (std::vector<int>{-4, -8}));
        EXPECT_EQ(PortStores(build.Routine("vdDefineSPI"), 24, build.symbols["vdPinInput"]),
                  (std::vector<int>{-8}));
    }
}

}  // namespace
