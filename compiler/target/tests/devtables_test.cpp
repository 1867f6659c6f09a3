/*
 * Checks the device and chip tables through their lookup functions. Name lookups must give the id
 * of the row they came from, the id ranges of the two tables must not overlap, and TQ rows must
 * lead to a chip row and a boot size. The table walks stop at a row whose name is null.
 */
#include "compiler/target/devtables.h"
#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {
std::string WithCase(const char* name, int (*convert)(int)) {
    std::string text(name);
    // The cast matters because toupper and tolower are undefined for a negative char.
    for (char& c : text) c = char(convert(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

TEST(LookupDeviceName, EveryNameOfBothTablesInAnyCase) {
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++)
        for (const std::string& name :
             {std::string(row->name), WithCase(row->name, toupper), WithCase(row->name, tolower)})
            EXPECT_EQ(LookupDeviceName(name.c_str()), row->deviceId) << name;
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        for (const std::string& name :
             {std::string(row->fullName), WithCase(row->fullName, toupper)})
            EXPECT_EQ(LookupDeviceName(name.c_str()), row->deviceId) << name;
}

TEST(LookupDeviceName, Cases) {
    // Id 0 means not found, which covers null, empty text, a missing "at" prefix ("mega328p") and
    // a trailing extra letter ("TQ24nx").
    const struct {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"tq24N", 15},     {"ATMEGA328P", 100}, {"mega328p", 0}, {"atmega48PA", 87},
        {"atmega8A", 136}, {"esp8266", 205},    {"", 0},         {nullptr, 0},
        {"TQ24nx", 0},     {"TQ24", 1},         {"tb2560", 60},  {"atxmega128a1", 175},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupDeviceName(c.name), c.id) << (c.name ? c.name : "(null)");
}

TEST(DeviceTables, IdsAreUniqueAndComplete) {
    std::set<uint32_t> tq;
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++)
        EXPECT_TRUE(tq.insert(row->deviceId).second) << row->name;
    // 61 distinct ids with minimum 1 and maximum 61 leave no gap.
    EXPECT_EQ(tq.size(), 61u);
    EXPECT_EQ(*tq.begin(), 1u);
    EXPECT_EQ(*tq.rbegin(), 61u);
    size_t chips = 0;
    for (const ChipInfo* row = ChipTable; row->fullName; row++, chips++) {
        EXPECT_GE(row->deviceId, 62u);
        EXPECT_LE(row->deviceId, 205u);
        EXPECT_FALSE(tq.count(row->deviceId));
    }
    // Ids 62 to 205 less the four unused ones make 140, so 145 rows mean that some share an id.
    EXPECT_EQ(chips, 145u);
    for (uint32_t unused : {160u, 161u, 190u, 191u}) EXPECT_EQ(FindChipRow(unused), nullptr);
}

// Every TQ module is built on a chip row and has a boot size.
TEST(DeviceTables, TQRowsResolveToTheirChip) {
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++) {
        EXPECT_NE(ChipRowForTQ(*row), nullptr) << row->name;
        uint32_t size;
        EXPECT_TRUE(BootSizeOf(row->chipIndex, size)) << row->name;
    }
    const TQDeviceInfo* tq1281 = FindTQDeviceRow(LookupDeviceName("TQ1281n"));
    ASSERT_NE(tq1281, nullptr);
    EXPECT_EQ(tq1281->variant, 4u);
    EXPECT_STREQ(ChipRowForTQ(*tq1281)->fullName, "atmega1281");
    // The constructor takes the first chip row of a shared id.
    EXPECT_STREQ(FindChipRow(87)->fullName, "atmega48P");
}

TEST(DeviceTables, BootSizes) {
    const struct {
        uint32_t chipIndex, size;
        bool found;
    } cases[] = {
        {35, 2048, true}, {39, 4096, true}, {72, 0, true}, {23, 2048, true}, {17, 0, false}};
    for (const auto& c : cases) {
        // The preset 99 shows that a failed lookup still writes 0. Chip 72 is found with size 0,
        // so only the return value tells the two apart.
        uint32_t size = 99;
        EXPECT_EQ(BootSizeOf(c.chipIndex, size), c.found) << c.chipIndex;
        EXPECT_EQ(size, c.size) << c.chipIndex;
    }
}
