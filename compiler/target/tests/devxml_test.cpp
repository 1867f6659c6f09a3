#include "compiler/target/devtables.h"
#include "compiler/target/processor.h"
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <regex>

#include "testing/support/process.h"

namespace {
// A model that reads one of the reader's fixtures instead of its own file.
std::unique_ptr<Processor> FixtureModel(const char* file) {
    auto p = CreateProcessor(24, 2);
    p->SelectFirstPackage();  // PDIP-28
    p->includeDir = "";
    p->xmlFileName = file;
    p->targetName = "chipA";
    return p;
}

uint32_t Address(const Processor& p, const char* name) { return uint32_t(p.RegisterAddress(name)); }

const char* AliasOf(const Processor& p, const char* name) {
    int32_t address;
    const char* alias = nullptr;
    p.RegisterInfo(name, address, alias);
    return alias;
}
}  // namespace

TEST(DeviceXml, SelectsByTargetAttributesAndPins) {
    auto p = FixtureModel("group");
    ASSERT_TRUE(p->ReadDeviceXml(VANDREL_TEST_DATA)) << p->deviceFileProblem;
    const struct {
        const char* name;
        int32_t address;
    } cases[] = {
        {"COMMON", 0x20}, {"LISTED", 0x21},      {"OTHERS", -1},
        {"WITH_X", 0x23}, {"WITH_Y", -1},        {"UNKNOWN_ATTR", 0x25},
        {"PINS28", 0x26}, {"PINS32", -1},        {"WIDE", 40},
        {"OUTSIDE", -1},  {"SKIPPED_BLOCK", -1}, {"A_VERY_LONG_REGISTER_NAME_THA", 0x2E},
        {"common", 0x20},
    };
    for (const auto& c : cases) EXPECT_EQ(p->RegisterAddress(c.name), c.address) << c.name;
    int32_t address;
    const char* alias;
    EXPECT_EQ(p->RegisterInfo("WIDE", address, alias), RegLong);
    EXPECT_EQ(p->RegisterInfo("PINS28", address, alias), RegWord);
    EXPECT_EQ(p->RegisterInfo("NOPE", address, alias), 0);
    // The second Target of the same name does not select: HAS_Y stays off.
    ASSERT_NE(p->attributes, nullptr);
    EXPECT_EQ(p->attributes->Find("HAS_Y")->bit, 2u);
    EXPECT_FALSE(p->features & 3);  // the file's attributes do not change the model
}

TEST(DeviceXml, AliasesResolveAndCyclesEnd) {
    auto p = FixtureModel("group");
    ASSERT_TRUE(p->ReadDeviceXml(VANDREL_TEST_DATA));
    EXPECT_STREQ(AliasOf(*p, "ALIAS1"), "COMMON");
    EXPECT_STREQ(AliasOf(*p, "ALIAS2"), "COMMON");
    EXPECT_EQ(AliasOf(*p, "ALIAS3"), nullptr);
    EXPECT_STREQ(AliasOf(*p, "LOOP1"), "LOOP2");
    EXPECT_STREQ(AliasOf(*p, "LOOP2"), "LOOP1");
    EXPECT_EQ(AliasOf(*p, "COMMON"), nullptr);
}

TEST(DeviceXml, Vectors) {
    auto p = FixtureModel("group");
    ASSERT_TRUE(p->ReadDeviceXml(VANDREL_TEST_DATA));
    uint32_t value = 99;
    EXPECT_STREQ(p->FindVector("int0", value), "INT0_vect");
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(p->FindVector("NONAME", value), nullptr);
    EXPECT_EQ(value, 0u);
    EXPECT_STREQ(p->VectorNameOf(0x20), "LAST");
    EXPECT_EQ(p->VectorNameOf(5), nullptr);
    EXPECT_EQ(p->LastVector(), 0x20u);
}

TEST(DeviceXml, OtherTargetSkipsListedElements) {
    auto p = FixtureModel("group");
    p->targetName = "unknownChip";
    ASSERT_TRUE(p->ReadDeviceXml(VANDREL_TEST_DATA));
    EXPECT_EQ(Address(*p, "COMMON"), 0x20u);
    EXPECT_EQ(p->RegisterAddress("LISTED"), -1);
    EXPECT_EQ(p->RegisterAddress("WITH_X"), -1);
}

TEST(DeviceXml, MissingAndMalformedFilesAreReported) {
    auto missing = FixtureModel("no-such-file");
    EXPECT_FALSE(missing->ReadDeviceXml(VANDREL_TEST_DATA));
    EXPECT_NE(missing->deviceFileProblem.find("no-such-file.xml"), std::string::npos);
    ASSERT_NE(missing->registers, nullptr);
    EXPECT_EQ(missing->registers->Count(), 0u);
    EXPECT_EQ(missing->attributes, nullptr);

    auto broken = FixtureModel("broken");
    EXPECT_FALSE(broken->ReadDeviceXml(VANDREL_TEST_DATA));
    EXPECT_NE(broken->deviceFileProblem.find("broken.xml\" is malformed (line 7"),
              std::string::npos)
        << broken->deviceFileProblem;
    EXPECT_EQ(Address(*broken, "FIRST"), 0x20u);
    EXPECT_EQ(broken->RegisterAddress("SECOND"), -1);

    // Without a directory nothing is read and nothing is wrong.
    auto none = FixtureModel("group");
    EXPECT_TRUE(none->ReadDeviceXml(nullptr));
    EXPECT_EQ(none->registers->Count(), 0u);
}

namespace {
// The output of a tool run with an argument vector; false when it fails.
bool RunTool(const std::vector<std::string>& args, std::string& out) {
    vdtest::RunResult run = vdtest::RunProgram(args);
    out = run.out;
    return run.status == 0;
}

struct ToolChainChip {
    std::map<std::string, uint32_t> registers;  // data-space addresses
    std::map<std::string, uint32_t> vectors;
};

// The registers and vectors of a tool-chain chip; null when the tool chain fails.
const ToolChainChip* ReadToolChain(const std::string& mcu) {
    // Several rows share a chip: run the tool chain once per chip.
    static std::map<std::string, ToolChainChip> cache;
    if (auto found = cache.find(mcu); found != cache.end()) return &found->second;
    std::string out;
    if (!RunTool({"avr-gcc", "-mmcu=at" + mcu, "-E", "-dM", "-include", "avr/io.h", "-"}, out))
        return nullptr;
    ToolChainChip& chip = cache[mcu];
    static const std::regex sfr(
        R"(#define (\w+) _SFR_(IO|MEM)(8|16|32)\((0[xX][0-9A-Fa-f]+|\d+)\))");
    static const std::regex vect(R"(#define (\w+)_vect _VECTOR\((\d+)\))");
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        // The regular expressions are slow in a checked build: try only likely lines.
        if (line.find("_SFR_") == std::string::npos && line.find("_VECTOR(") == std::string::npos)
            continue;
        if (std::regex_match(line, m, sfr))
            chip.registers[m[1]] =
                uint32_t(std::stoul(m[4], nullptr, 0)) + (m[2] == "IO" ? 0x20 : 0);
        else if (std::regex_match(line, m, vect))
            chip.vectors[m[1]] = uint32_t(std::stoul(m[2]));
    }
    return &chip;
}

// The tool-chain chips of the rows that share each target name of a description file.
std::map<std::string, std::vector<std::string>> ChipsOfTargets() {
    std::map<std::string, std::vector<std::string>> chips;
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (p && p->IsAVR() && p->targetName) chips[p->targetName].push_back(row->mcuName);
    }
    return chips;
}

// The file's target covers several chips (later revisions): an element of the target is
// right when one of its chips has the register at that address (the vector at that index).
using ToolChainTable = std::map<std::string, uint32_t> ToolChainChip::*;
bool SomeChipHas(const std::vector<std::string>& mcus, ToolChainTable table,
                 const std::string& name, uint32_t value) {
    for (const std::string& mcu : mcus) {
        const ToolChainChip* chip = ReadToolChain(mcu);
        if (!chip) continue;
        auto found = (chip->*table).find(name);
        if (found != (chip->*table).end() && found->second == value) return true;
    }
    return false;
}
}  // namespace

// Every chip whose group has a description file loads it, and what it reads agrees with
// the AVR tool chain's device header of that chip, in both directions.
TEST(DeviceXml, AgreesWithTheToolChainHeaders) {
    std::string probe;
    if (!RunTool({"avr-gcc", "--version"}, probe)) GTEST_SKIP() << "avr-gcc is not installed";
    auto targetChips = ChipsOfTargets();
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (!p || !p->IsAVR()) continue;
        SCOPED_TRACE(row->fullName);
        p->SelectFirstPackage();
        ASSERT_TRUE(p->ReadDeviceXml(VANDREL_BIN_DIR "/xml")) << p->deviceFileProblem;
        EXPECT_GT(p->registers->Count(), 20u);
        EXPECT_GT(p->vectors->Count(), 10u);
        const ToolChainChip* found = ReadToolChain(row->mcuName);
        ASSERT_NE(found, nullptr);
        const ToolChainChip& chip = *found;
        // A stub header (the ATmega328PB's) has nothing to compare with.
        if (chip.registers.size() < 10) continue;
        for (const auto& reg : p->registers->Items()) {
            if (!reg->alias.empty()) continue;
            EXPECT_TRUE(SomeChipHas(targetChips[p->targetName], &ToolChainChip::registers,
                                    reg->name, reg->address))
                << reg->name;
        }
        for (const auto& [name, address] : chip.registers)
            EXPECT_EQ(p->RegisterAddress(name.c_str()), int32_t(address)) << "missing " << name;
        for (const auto& vector : p->vectors->Items()) {
            EXPECT_TRUE(SomeChipHas(targetChips[p->targetName], &ToolChainChip::vectors,
                                    vector->name, vector->value))
                << vector->name;
            EXPECT_EQ(vector->cName, vector->name + "_vect");
        }
        for (const auto& [name, index] : chip.vectors) {
            uint32_t value = 0;
            EXPECT_NE(p->FindVector(name.c_str(), value), nullptr) << "missing " << name;
            EXPECT_EQ(value, index) << name;
        }
        // The external interrupt rows of the chip tables name the vectors of INTn.
        for (uint32_t i = 0; i < p->peripheralPinCount; i++) {
            const PeripheralPinInfo& pin = p->peripheralPins[i];
            if (pin.key < 12 || pin.key > 19 || pin.key - 12 > p->maxExtInterrupt) continue;
            std::string name = "INT" + std::to_string(pin.key - 12);
            uint32_t index;
            if (p->FindVector(name.c_str(), index)) {
                EXPECT_EQ(index, pin.vector) << name;
            }
        }
    }
}

TEST(DeviceXml, Esp8266FileLoads) {
    auto p = CreateProcessor(104, 0);
    ASSERT_TRUE(p->ReadDeviceXml(VANDREL_BIN_DIR "/xml")) << p->deviceFileProblem;
    EXPECT_EQ(Address(*p, "GPIO_OUT"), 0x60000300u);
    uint32_t index;
    EXPECT_STREQ(p->FindVector("GPIO", index), "ETS_GPIO_INUM");
    EXPECT_EQ(index, 4u);
}
