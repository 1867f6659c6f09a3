// ravlet against the chip's own rules, through the simulated loader: the ROM's
// erase of FLASH_BEGIN, a flash that starts out full of data, slow erases, reads
// damaged on the line and the MAC address's layout in eFuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ravlet/esp_loader.h"
#include "ravlet/tests/sim_loader.h"
#include "ravlet/tests/test_support.h"

namespace {

constexpr uint32_t kSector = 4096;
constexpr uint32_t kBlockSectors = 16;

std::vector<uint8_t> Data(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(seed + i * 31 + (i >> 9));
    return bytes;
}

// One write of a test: its data from a sector onwards.
struct Write {
    uint32_t sector;
    uint32_t sectors;  // the sectors its data touches
    std::string file;
    std::vector<uint8_t> data;
};

// The ROM erases up to the end of the first 64 KB block on top of what it is asked
// for, so the tool can ask for half of an odd number of sectors at best: one
// sector more is erased when their count is odd and below twice the part of them
// in the first block.
bool ForcesOneMore(uint32_t sector, uint32_t sectors) {
    uint32_t head = std::min(kBlockSectors - sector % kBlockSectors, sectors);
    return sectors % 2 == 1 && sectors < 2 * head;
}

// The flash as it must be after the writes: each write's sectors erased, the one
// further sector where the ROM forces it, then the data.
std::vector<uint8_t> Expected(std::vector<uint8_t> flash, const std::vector<Write>& writes) {
    for (const Write& write : writes) {
        uint32_t erased = write.sectors + (ForcesOneMore(write.sector, write.sectors) ? 1 : 0);
        std::fill_n(flash.begin() + long(write.sector * kSector), erased * kSector, 0xFF);
        std::copy(write.data.begin(), write.data.end(),
                  flash.begin() + long(write.sector * kSector));
    }
    return flash;
}

// Points at the first byte that differs, rather than printing megabytes.
std::string FirstDifference(const std::vector<uint8_t>& actual,
                            const std::vector<uint8_t>& expected) {
    for (size_t i = 0; i < actual.size(); i++)
        if (actual[i] != expected[i]) {
            char text[96];
            snprintf(text, sizeof text, "flash at 0x%06zx is 0x%02x, not 0x%02x", i, actual[i],
                     expected[i]);
            return text;
        }
    return "";
}

// Writes at every sector of a 64 KB block, of sizes that stay inside the block and
// that cross a block's end, change only their own sectors and the one the ROM
// forces. Each write has a window of three blocks of its own; two runs share the
// sixteen starting sectors.
TEST(RomErase, WritesChangeOnlyTheirOwnSectors) {
    SimLoader sim(0x1000000);
    TempDir dir;
    const uint32_t sizes[] = {1, 2, 3, 8, 9, 17, 20};
    for (uint32_t firstOffset = 0; firstOffset < kBlockSectors; firstOffset += 8) {
        std::vector<Write> writes;
        std::vector<std::string> args = {"-p" + sim.Port(), "-q", "-r0"};
        for (uint32_t offset = firstOffset; offset < firstOffset + 8; offset++) {
            for (uint32_t size : sizes) {
                uint32_t sector = uint32_t(writes.size() * 3 + 1) * kBlockSectors + offset;
                // The last sector holds data in its first kilobyte only.
                std::vector<uint8_t> data = Data((size - 1) * kSector + 1024, uint8_t(sector));
                std::string file = "w" + std::to_string(writes.size()) + ".bin";
                WriteBytes(dir / file, data);
                writes.push_back({sector, size, file, data});
                args.push_back("-a" + std::to_string(sector * kSector));
                args.push_back(file);
            }
        }
        std::vector<uint8_t> before = sim.Flash();
        RunResult run = RunRavlet(args, dir.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(FirstDifference(sim.Flash(), Expected(before, writes)), "");
    }
}

// Two images side by side, the second written after the first and below it.
TEST(RomErase, AnImageBelowLeavesTheOneAboveWhole) {
    SimLoader sim;
    TempDir dir;
    WriteBytes(dir / "high.bin", Data(50 * 1024, 1));
    WriteBytes(dir / "low.bin", Data(40 * 1024, 2));
    RunResult run = RunRavlet({"-p" + sim.Port(), "-r0", "-a0x10000", "high.bin", "-a0", "low.bin"},
                              dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // 13 sectors from the start of a block: the ROM erases 14.
    EXPECT_NE(run.out.find("Erasing 57344 bytes...\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Erasing 40960 bytes...\n"), std::string::npos) << run.out;
    std::vector<uint8_t> flash = sim.Flash();
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x10000, flash.begin() + 0x10000 + 50 * 1024),
              Data(50 * 1024, 1));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin(), flash.begin() + 40 * 1024), Data(40 * 1024, 2));
}

// A megabyte takes the flash 11.5 s to erase at 45 ms a sector, its data sheet's
// usual time: longer than a fixed wait of 10 s.
TEST(RomErase, TheWaitGrowsWithTheSizeErased) {
    SimLoader sim;
    TempDir dir;
    sim.SlowErase(45);
    RunResult run =
        RunRavlet({"-p" + sim.Port(), "-q", "-r0", "-oe1024K"}, dir.Path(), nullptr, {}, 300);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sim.Flash(), std::vector<uint8_t>(0x100000, 0xFF));
}

// The chip's CRC of what it read finds a byte damaged on the line; the file named
// keeps what it held.
TEST(FlashRead, ADamagedByteFailsTheRead) {
    SimLoader sim;
    TempDir dir;
    std::vector<uint8_t> flash = sim.Flash();
    RunResult run = RunRavlet(
        {"-p" + sim.Port(), "-q", "-r0", "-a0x3000", "-s3000", "-or", "good.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "good.bin"),
              std::vector<uint8_t>(flash.begin() + 0x3000, flash.begin() + 0x3000 + 3000));

    sim.DamageRead();
    WriteBytes(dir / "x.bin", {'o', 'l', 'd'});
    run = RunRavlet({"-p" + sim.Port(), "-q", "-r0", "-s100", "-or", "x.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "The data received does not match the CRC computed on the chip: it was "
              "damaged on the line.\n"
              "An error occurred while reading Flash (-27).\n");
    EXPECT_EQ(ReadBytes(dir / "x.bin"), std::vector<uint8_t>({'o', 'l', 'd'}));
}

// The eFuse words at 0x3FF00050, 54, 58 and 5C: a prefix of its own in 5C, else a
// code in 54 that selects one of two.
TEST(MacAddress, FromTheEfuseWords) {
    SimLoader sim;
    TempDir dir;
    struct Case {
        uint32_t words[4];
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{0x5D000000, 0x0000A10B, 0x8000, 0},
         "Station MAC is 18:fe:34:a1:0b:5d\n     AP MAC is 1a:fe:34:a1:0b:5d\n",
         ""},
        {{0x5D000000, 0x0001A10B, 0x8000, 0},
         "Station MAC is ac:d0:74:a1:0b:5d\n     AP MAC is ac:d0:74:a1:0b:5d\n",
         ""},
        {{0x5D000000, 0x0000A10B, 0x8000, 0x005CCF7F},
         "Station MAC is 5c:cf:7f:a1:0b:5d\n     AP MAC is 5e:cf:7f:a1:0b:5d\n",
         ""},
        // With a prefix in eFuse the code is not used.
        {{0x01000000, 0x00070203, 0x8000, 0x00600194},
         "Station MAC is 60:01:94:02:03:01\n     AP MAC is 62:01:94:02:03:01\n",
         ""},
        {{0x5D000000, 0x0005A10B, 0x8000, 0}, "", "Unable to determine the OUI (code 0x05).\n"},
        {{0x5D000000, 0x0000A10B, 0x0000, 0x005CCF7F},
         "",
         "An error occurred attempting to read the MAC address (-25).\n"},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 4; i++) sim.SetRegister(0x3FF00050 + 4 * i, c.words[i]);
        RunResult run = RunRavlet({"-p" + sim.Port(), "-q", "-r0", "-om"}, dir.Path());
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 1) << c.out << c.err;
        EXPECT_EQ(run.out, "connection established\n" + c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
