// The ravlet program end to end: its command line, and flash operations against the
// simulated boot loader on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "ravlet/esp_loader.h"
#include "ravlet/tests/sim_loader.h"
#include "ravlet/tests/test_support.h"
#include "testing/support/pty.h"

namespace {

// Byte i is seed + 13 * i + i / 256, cut to eight bits. The last term sets 256-byte pages apart,
// so data that lands a page or a block off is noticed: Pattern(1025, 3) starts with 3, while byte
// 1024, the first of the next block, is 3 + 13312 + 4 = 7 modulo 256.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(seed + i * 13 + (i >> 8));
    return bytes;
}

// Copies the half-open range [from, from + length). The iterators are not checked, so the range
// must lie within the vector.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t length) {
    return std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(from + length));
}

// Arguments for a quiet run on the simulated loader's port that leaves the device
// in the loader.
std::vector<std::string> Quietly(const SimLoader& sim, const std::vector<std::string>& args) {
    // The common options go first because arguments are read from left to right: the port has to
    // be set by the time an operation in args needs it.
    std::vector<std::string> all = {"-p" + sim.Port(), "-q", "-r0"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

TEST(CommandLine, UsageAndOptionErrors) {
    RunResult run = RunRavlet({});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the text
    // after the prefix is left open.
    EXPECT_EQ(
        run.out.rfind(
            "Invocation:            (V0.1)\nravlet [[<options>] [<operation>] [<file>]]...\n", 0),
        0u);
    EXPECT_NE(
        run.out.find(
            "\n -ox[<file>] --extract[=<file>]     extract ELF file sections to create images\n"),
        std::string::npos);
    // Comparing with the first run's output spares repeating the usage text, and shows that -q
    // does not suppress it.
    EXPECT_EQ(RunRavlet({"-q", "/?"}).out, run.out);
    // The version is the usage's, in the form vandrel prints its own.
    RunResult version = RunRavlet({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Version 0.1\n");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row is a run of its own, and its message is compared with the whole of standard error,
    // so the program has to stop at the first error and add nothing to it. Port numbers count from
    // one while the devices count from zero: both -p99 and -pCOM99 lead to /dev/ttyS98, and 0 and
    // COM100 are refused.
    const std::vector<Case> cases = {
        {{"-p0"}, "Invalid serial channel: \"-p0\".\n"},
        {{"--port=COM100"}, "Invalid serial channel: \"--port=COM100\".\n"},
        {{"-pCOMx"}, "Invalid serial channel: \"-pCOMx\".\n"},
        // A badly formed option is shown as the usage shows it: its value is glued to it.
        {{"-e", "app.elf"},
         "Badly formed option: \"-e\".\n"
         "Usage: -e<elf>     --elf-file=<elf>       specify an ELF file to process\n"},
        {{"--runx"},
         "Badly formed option: \"--runx\".\n"
         "Usage: -r1         --run                  run device after operations (default)\n"},
        {{"-q1"},
         "Badly formed option: \"-q1\".\n"
         "Usage: -q          --quiet                suppress progress reporting\n"},
        {{"-a=0x100"},
         "Badly formed option: \"-a=0x100\".\n"
         "Usage: -a<addr>    --address=<addr>       specify the address for a later operation\n"},
        {{"-oe=4096"},
         "Badly formed option: \"-oe=4096\".\n"
         "Usage: -oe[<size>] --erase-flash[=<size>] erase all or part of Flash memory\n"},
        {{"--size="},
         "Badly formed option: \"--size=\".\n"
         "Usage: -s<size>    --size=<size>          specify the size for a later operation\n"},
        // The long forms the usage does not show ("--erase", "--write") have no line.
        {{"--writex"}, "Badly formed option: \"--writex\".\n"},
        {{"-z"}, "Unrecognized option: \"-z\".\n"},
        {{"--bogus"}, "Unrecognized option: \"--bogus\".\n"},
        {{"-a12q"}, "Invalid character in option value: \"-a12q\".\n"},
        {{"-bx100"}, "Invalid character in option value: \"-bx100\".\n"},
        {{"-s0"}, "The size must be non-zero - \"-s0\".\n"},
        {{"-x256"}, "The monitor exit code must be a byte value - \"-x256\".\n"},
        {{"-r"}, "Missing reset mode designator: \"-r\".\n"},
        {{"--reset=sideways"}, "Unrecognized reset mode designator: \"--reset=sideways\".\n"},
        {{"-fsbig"}, "Invalid flash size designator: \"-fsbig\".\n"},
        {{"-fmfast"}, "Invalid flash mode designator: \"-fmfast\".\n"},
        {{"-ff30M"}, "Invalid flash frequency designator: \"-ff30M\".\n"},
        {{"-m0"}, "The run speed must be non-zero - \"-m0\".\n"},
        {{"--monitor="}, "Missing run speed - \"--monitor=\".\n"},
        {{"--erase="}, "Missing erase size - \"--erase=\".\n"},
        {{"-oe0"}, "The size to erase must be non-zero - \"-oe0\".\n"},
        {{"--section="}, "Missing section name - \"--section=\".\n"},
        {{"-cs"}, "Missing filename for the combined image - \"-cs\".\n"},
        {{"-os"}, "No ELF file was specified.\n"},
        {{"-ox"}, "No ELF file was specified.\n"},
        {{"-e/nonexistent.elf"},
         "An error occurred attempting to open the ELF file \"/nonexistent.elf\".\n"},
        {{"-p/nonexistent/tty", "-of"},
         "Can't open port /nonexistent/tty.\n/nonexistent/tty: No such file or directory\n"},
        // The file to write is opened before the port is.
        {{"-p/nonexistent/tty", "app.bni"}, "Can't open file \"app.bni\" for reading.\n"},
        {{"-csout.bin", "@img_0xg.bin"},
         "Unable to extract an address from filename - \"@img_0xg.bin\".\n"},
        {{"-pCOM99", "-om"},
         "Can't open port /dev/ttyS98.\n/dev/ttyS98: No such file or directory\n"},
        {{"-p99", "-om"},
         "Can't open port /dev/ttyS98.\n/dev/ttyS98: No such file or directory\n"},
        {{"--port=/dev/ttyS97", "-of"},
         "Can't open port /dev/ttyS97.\n/dev/ttyS97: No such file or directory\n"},
        {{"-p/dev/null", "-of"},
         "Can't open port /dev/null.\n/dev/null: Inappropriate ioctl for device\n"},
        // An address or size that no later operation takes was meant for a missing one.
        {{"-p/nonexistent/tty", "-a0x10000"}, "No operation follows to use \"-a0x10000\".\n"},
        {{"--size=4096", "-or"}, "No operation follows to use \"--size=4096\".\n"},
        // Outputs: a directory is refused at once.
        {{"-cs."}, "Can't open file \".\" for writing.\n"},
    };
    // The runs use this directory as their working directory. The test puts no files in it, which
    // is why app.bni cannot be opened and "." is certain to be a directory.
    TempDir dir;
    for (const Case& c : cases) {
        RunResult result = RunRavlet(c.args, dir.Path());
        EXPECT_EQ(result.status, 1) << c.args[0];
        EXPECT_EQ(result.err, c.message) << c.args[0];
    }
}

// A combined file that names a device is written there, and the device stays one.
TEST(CommandLine, DevicesAreWrittenInPlace) {
    TempDir dir;
    // No input file is named, so the run only has to open, fill and close the combined output.
    RunResult run = RunRavlet({"-cs/dev/null", "-r0"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    // Fails if the output had been put in place by renaming a finished file over the name, which
    // would leave a regular file where the device was.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // An intermediate file left in the working directory would show up here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(CommandLine, RavletVariableComesFirst) {
    TempDir dir;
    // Words of the variable, quotes removed, are read before the command line.
    RunResult run = RunRavlet({"-s0"}, dir.Path(), "-q\t'-x300' \"-b9600\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The monitor exit code must be a byte value - \"-x300\".\n");
    // The roles are swapped: now the command line is valid and the variable alone has to fail the
    // run.
    run = RunRavlet({"-x3"}, dir.Path(), "-s0");
    EXPECT_EQ(run.err, "The size must be non-zero - \"-s0\".\n");
    // Without arguments the usage is printed; the variable's options are not used.
    run = RunRavlet({}, dir.Path(), "-s0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Invocation:", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, WildcardsExpandToFiles) {
    TempDir dir;
    // The smallest image that holds together: the 0xE9 mark, a count of zero segments, and padding
    // up to 16 bytes with the checksum last. The checksum starts at 0xEF and is XORed with the
    // segment data, so without any data it stays 0xEF.
    std::vector<uint8_t> image = {0xE9, 0, 0, 0, 0, 0, 0, 0};
    image.resize(16, 0);
    image.back() = 0xEF;
    WriteBytes(dir / "a1.bin", image);
    WriteBytes(dir / "a2.bin", image);
    WriteBytes(dir / ".a3.bin", image);
    // "*.none" matches nothing, and the run still has to succeed. The "?" reaches the program
    // unexpanded, as the test passes the arguments directly.
    RunResult run = RunRavlet({"-oi", dir / "a?.bin", "*.none"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(dir / "a1.bin:\n"), std::string::npos);
    EXPECT_NE(run.out.find(dir / "a2.bin:\n"), std::string::npos);
    EXPECT_EQ(run.out.find("a3.bin"), std::string::npos);
}

TEST(Device, WriteReadBackAndRun) {
    SimLoader sim;
    TempDir dir;
    // One byte more than a 1024-byte block, so the write takes two blocks and the second carries a
    // single byte of the file.
    std::vector<uint8_t> image = Pattern(1025, 3);
    image[0] = 0xE9;  // an application image: the flash parameters may be patched
    image[1] = 1;
    image[2] = 0x00;
    image[3] = 0x20;
    image[5] = 0xC0;  // frame markers and escapes inside the data
    image[6] = 0xDB;
    WriteBytes(dir / "app.bin", image);
    // There is no -q, so progress is printed, and no -r option, so the default applies and the
    // device is started afterwards.
    RunResult run = RunRavlet({"-p" + sim.Port(), "-fs4M", "-fmdout", "app.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // One sector at the start of a 64 KB block: the ROM erases no fewer than two.
    EXPECT_EQ(run.out,
              "Connecting connection established\nErasing 8192 bytes...\n"
              "\rWriting block 1 of 2 at 0x000000\rWriting block 2 of 2 at 0x000400\n"
              "1025 bytes written successfully.\n");
    std::vector<uint8_t> flash = sim.Flash();
    std::vector<uint8_t> expected = image;
    // Only the two parameter bytes may differ from the file. The mode dout makes byte 2 a 3, and
    // 4M puts a 4 in the upper half of byte 3, turning 0x20 into 0x40; the lower half, which no
    // option here sets, stays 0.
    expected[2] = 0x03;
    expected[3] = 0x40;
    EXPECT_EQ(Slice(flash, 0, 1025), expected);
    // 1025 + 1023 = 2048, so this covers the rest of the second block, which must read as erased
    // flash and not as zeros or leftovers.
    EXPECT_EQ(Slice(flash, 1025, 1023), std::vector<uint8_t>(1023, 0xFF));
    EXPECT_TRUE(sim.Rebooted());

    // Read back what was written: the file itself, parameters patched.
    run = RunRavlet({"-p" + sim.Port(), "-r0", "-s1025", "-or", "back.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1025 bytes written to \"back.bin\".\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "back.bin"), expected);
    // Counts the FLASH_END requests, the ones that start the application. The simulator's command
    // list goes on growing over successive runs, so the expected counts are totals since the test
    // began.
    auto runs = [&sim] {
        std::vector<uint8_t> commands = sim.Commands();
        return std::count(commands.begin(), commands.end(), kFlashEnd);
    };
    EXPECT_EQ(runs(), 1);  // -r0: the device was not started again
    // The later of two reset options wins. Nothing is written in this run, so the additional
    // FLASH_END can only come from starting the device.
    run = RunRavlet({"-p" + sim.Port(), "-q", "-r0", "-r1", "-of"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(runs(), 2);

    // Without patching, a read-back equals the file byte for byte; an "@" name
    // carries the address.
    WriteBytes(dir / "data_0x10000.bin", Pattern(3000, 9));
    // Write and read-back share one run and one connection. The "@" is not part of the file's
    // name, and the address and size after it are for -or, since a setting serves an operation
    // that follows it.
    run = RunRavlet(
        {"-p" + sim.Port(), "-q", "@data_0x10000.bin", "-a0x10000", "-s3000", "-or", "data.back"},
        dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Quiet mode drops the "Connecting" text and the progress but keeps this line, and it appears
    // once although there were two operations.
    EXPECT_EQ(run.out, "connection established\n");
    EXPECT_EQ(ReadBytes(dir / "data.back"), Pattern(3000, 9));
    EXPECT_EQ(Slice(sim.Flash(), 0x10000, 3000), Pattern(3000, 9));
}

TEST(Device, SparseFileGoesToItsAddresses) {
    SimLoader sim;
    TempDir dir;
    // Five bytes are not a multiple of four, so this entry has to be padded in the combined file.
    WriteBytes(dir / "one.bin", Pattern(5, 1));
    WriteBytes(dir / "two.bin", Pattern(100, 2));
    RunResult run =
        RunRavlet({"-cscombined.bin", "-a0x2000", "one.bin", "-a0x8000", "two.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> before = sim.Flash();
    // The combined file carries its own addresses, so -a0x40000 must not move it; the last check
    // looks for stray data there.
    run = RunRavlet({"-p" + sim.Port(), "-q", "-a0x40000", "combined.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> flash = sim.Flash();
    std::vector<uint8_t> one = Pattern(5, 1);
    one.resize(8, 0);  // the padding of the entry goes along
    EXPECT_EQ(Slice(flash, 0x2000, 8), one);
    // 8 + 1016 = 1024: past the padded entry, the rest of its block is blank.
    EXPECT_EQ(Slice(flash, 0x2008, 1016), std::vector<uint8_t>(1016, 0xFF));
    EXPECT_EQ(Slice(flash, 0x8000, 100), Pattern(100, 2));
    EXPECT_EQ(Slice(flash, 0x40000, 16), Slice(before, 0x40000, 16));
}

// Nothing is erased or written unless the file holds images, each of them whole,
// within the flash and starting at a whole block; nor is a region read beyond the
// flash.
TEST(Device, RefusedBeforeAnythingIsWritten) {
    SimLoader sim;
    TempDir dir;
    WriteBytes(dir / "five.bin", Pattern(5, 1));
    WriteBytes(dir / "app.bin", Pattern(2000, 1));
    // The first entry fits any flash size used here, and the second ends at 0xFFC00 + 0x7D0 =
    // 0x1003D0, just past 1 MB. Refusing the file therefore takes a look at all its entries before
    // the first one is written.
    RunResult run =
        RunRavlet({"-cssparse.bin", "-a0x1000", "five.bin", "-a0xFFC00", "app.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A combined file starts with "esp" and a count of entries; this one announces none.
    WriteBytes(dir / "none.bin", {'e', 's', 'p', 0});
    // One entry at address 0 claims 0xFFFFFFFF bytes, low byte first, but only four follow. The
    // length must not be believed before the data is there.
    WriteBytes(dir / "huge.bin",
               {'e', 's', 'p', 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4});
    // The entry is whole, four bytes for a length of four, but its address bytes 00 02 00 00 mean
    // 0x200, which lies inside a block.
    WriteBytes(dir / "odd.bin", {'e', 's', 'p', 1, 0x00, 0x02, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The limits follow from -fs: 0x7FC00 + 0x7D0 = 0x803D0 passes 512 KB, and 0x3F000 + 0x1001 =
    // 0x40001 passes 256 KB by a single byte.
    const std::vector<Case> cases = {
        {{"none.bin"}, "Download of file \"none.bin\" failed (-1).\n"},
        {{"huge.bin"},
         "An error occurred while reading the image file \"huge.bin\".\n"
         "Download of file \"huge.bin\" failed (-12).\n"},
        {{"-fs1M", "sparse.bin"},
         "The download file \"sparse.bin\" ends at 0x1003d0, beyond the end of the flash "
         "(0x100000).\nDownload of file \"sparse.bin\" failed (-4).\n"},
        {{"-fs512K", "-a0x7FC00", "app.bin"},
         "The download file \"app.bin\" ends at 0x803d0, beyond the end of the flash "
         "(0x80000).\nDownload of file \"app.bin\" failed (-4).\n"},
        {{"odd.bin"},
         "The address 0x200 is not an integral multiple of the block size (1024).\n"
         "Download of file \"odd.bin\" failed (-4).\n"},
        {{"-fs256K", "-a0x3F000", "-s0x1001", "-or", "x.bin"},
         "The region to read ends at 0x40001, beyond the end of the flash (0x40000).\n"
         "An error occurred while reading Flash (-4).\n"},
    };
    std::vector<uint8_t> flash = sim.Flash();
    for (const Case& c : cases) {
        run = RunRavlet(Quietly(sim, c.args), dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
    std::vector<uint8_t> commands = sim.Commands();
    // Unchanged contents would not reveal an erase of flash that was blank already, so the
    // requests are counted too.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kFlashBegin), 0);
    EXPECT_EQ(sim.Flash(), flash);
    // A refused read must not leave an empty output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bin"));
}

TEST(Device, EraseRegionAndChip) {
    SimLoader sim;
    TempDir dir;
    std::vector<uint8_t> before = sim.Flash();
    // One sector inside a 64 KB block: the ROM erases no fewer than two, and says so.
    RunResult run = RunRavlet(
        {"-p" + sim.Port(), "-ax1000", "-oe4K", "-a0x4000", "--erase-flash=8K"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Connecting connection established\n"
              "Erasing 8192 bytes at 0x001000 ...\nErasing 8192 bytes at 0x004000 ...\n");
    std::vector<uint8_t> flash = sim.Flash();
    EXPECT_EQ(Slice(flash, 0x0000, 0x1000), Slice(before, 0x0000, 0x1000));
    EXPECT_EQ(Slice(flash, 0x1000, 0x2000), std::vector<uint8_t>(0x2000, 0xFF));
    // The sector between the two regions shows that the first erase, widened from 4 KB to 8 KB,
    // stops at 0x3000.
    EXPECT_EQ(Slice(flash, 0x3000, 0x1000), Slice(before, 0x3000, 0x1000));
    EXPECT_EQ(Slice(flash, 0x4000, 0x2000), std::vector<uint8_t>(0x2000, 0xFF));
    EXPECT_EQ(Slice(flash, 0x6000, 0x1000), Slice(before, 0x6000, 0x1000));

    // A region that is not whole sectors, or that runs beyond the flash, is refused.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 0x1400 is 4096 + 1024, so it is not at the start of a sector, and 0xFF000 + 0x2000 =
    // 0x101000 runs one sector past 1 MB.
    const std::vector<Case> refused = {
        {{"-a0x1400", "-oe4K"},
         "The address 0x1400 to erase is not an integral multiple of the sector size (4096).\n"},
        {{"-oe1"},
         "The size to erase is not an integral multiple of the sector size (4096) - "
         "\"-oe1\".\n"},
        {{"-fs1M", "-a0xFF000", "-oe8K"},
         "The region to erase ends at 0x101000, beyond the end of the flash (0x100000).\n"
         "Flash erase failed (-4).\n"},
    };
    for (const Case& c : refused) {
        run = RunRavlet(Quietly(sim, c.args), dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(sim.Flash(), flash);

    // Without a size, -oe erases the whole chip. The read then ends at 0xFF800 + 0x800 = 0x100000,
    // exactly the end of the flash, which is still allowed.
    run = RunRavlet({"-p" + sim.Port(), "-oe", "-r0", "-s2048", "-a0xFF800", "-or", "end.bin"},
                    dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sim.Flash(), std::vector<uint8_t>(0x100000, 0xFF));
    EXPECT_EQ(ReadBytes(dir / "end.bin"), std::vector<uint8_t>(2048, 0xFF));
}

TEST(Device, IdentificationMacAndMemory) {
    SimLoader sim;
    TempDir dir;
    RunResult run = RunRavlet(
        {"-p" + sim.Port(), "-of", "-om", "-a0x3FFE8000", "-s1024", "-od", "mem.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The operations report in the order of the command line. The two addresses differ only in the
    // 0x02 bit of the first byte, which marks a locally administered address: 0x18 becomes 0x1a.
    EXPECT_EQ(run.out,
              "Connecting connection established\n"
              "Manufacturer: ef, Device: 4016.\n"
              "Station MAC is 18:fe:34:a1:0b:5d\n"
              "     AP MAC is 1a:fe:34:a1:0b:5d\n"
              "1024 bytes written to \"mem.bin\".\n");
    EXPECT_EQ(run.err, "...\n");
    std::vector<uint8_t> memory = ReadBytes(dir / "mem.bin");
    ASSERT_EQ(memory.size(), 1024u);
    // The simulator answers a memory read with the address XOR 0xA5A5A5A5. The first word is
    // 0x9A5B25A5, stored low byte first, so byte 0 is 0xA5 and byte 3 is 0x9A. Checking both ends
    // of each word pins the byte order.
    for (uint32_t i = 0; i < 1024; i += 4) {
        uint32_t value = (0x3FFE8000 + i) ^ 0xA5A5A5A5;
        EXPECT_EQ(memory[i], uint8_t(value));
        EXPECT_EQ(memory[i + 3], uint8_t(value >> 24));
    }

    // The -s4 comes after the operation and so does not count for it: a size has to stand before
    // its use.
    run = RunRavlet({"-p" + sim.Port(), "-q", "-od", "mem.bin", "-s4"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The size to dump must be specified.\n");
    run = RunRavlet({"-p" + sim.Port(), "-q", "-or", "flash.bin"}, dir.Path());
    EXPECT_EQ(run.err, "The size to read must be specified.\n");
    // Here the size is in place but no address was given, and a dump does not start from zero.
    run = RunRavlet({"-p" + sim.Port(), "-q", "-s4", "-od", "mem.bin"}, dir.Path());
    EXPECT_EQ(run.err, "The starting address to dump must be non-zero.\n");

    // The vendor code sits in bits 16 to 23 of this register: 0x00050000 gives 0x05, a code
    // without a known prefix.
    sim.SetRegister(0x3FF00054, 0x00050000);
    run = RunRavlet({"-p" + sim.Port(), "-q", "-om"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Unable to determine the OUI (code 0x05).\n");
    // The register above still holds the unknown code, yet the error changes, so a zero here is
    // noticed before the code is looked up.
    sim.SetRegister(0x3FF00058, 0);
    run = RunRavlet({"-p" + sim.Port(), "-q", "-om"}, dir.Path());
    EXPECT_EQ(run.err, "An error occurred attempting to read the MAC address (-25).\n");
}

TEST(DeviceFaults, DamagedAnswersCostRetries) {
    SimLoader sim;
    TempDir dir;
    sim.CorruptAnswers(4);  // the three answers to the first SYNC, one of the second
    RunResult run = RunRavlet({"-p" + sim.Port(), "-of"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Each failed attempt prints a dot. An undisturbed connection shows none, so two dots mean
    // that the third SYNC succeeded.
    EXPECT_EQ(run.out, "Connecting .. connection established\nManufacturer: ef, Device: 4016.\n");
}

TEST(DeviceFaults, ErrorAnswersFailTheOperation) {
    SimLoader sim;
    TempDir dir;
    // 2000 bytes make two blocks, so the output can show that the second was never begun.
    WriteBytes(dir / "app.bin", Pattern(2000, 1));
    sim.FailCommand(kFlashData);
    RunResult run = RunRavlet({"-p" + sim.Port(), "-r0", "app.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Connecting connection established\nErasing 8192 bytes...\n"
              "\rWriting block 1 of 2 at 0x000000\n");
    EXPECT_EQ(run.err, "Download of file \"app.bin\" failed (-9).\n");
    std::vector<uint8_t> commands = sim.Commands();
    // The same block is sent three times before the write is given up, while its progress line is
    // printed once.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kFlashData), 3);

    SimLoader cut;
    cut.CutStream();
    // The old contents must survive a read that breaks off, so the output may be replaced only
    // once all the data has arrived.
    WriteBytes(dir / "x.bin", {'o', 'l', 'd'});
    run = RunRavlet({"-p" + cut.Port(), "-q", "-s100", "-or", "x.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "An error occurred while reading Flash (-21).\n");
    EXPECT_EQ(ReadBytes(dir / "x.bin"), std::vector<uint8_t>({'o', 'l', 'd'}));
}

TEST(DeviceFaults, SilenceEndsWithAFailedConnection) {
    SimLoader sim;
    TempDir dir;
    sim.SetSilent(true);
    // The file has to exist because it is opened before the port; otherwise the run would end
    // without trying to connect.
    WriteBytes(dir / "app.bin", Pattern(16, 1));
    RunResult run = RunRavlet({"-p" + sim.Port(), "app.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Connecting ................ connection attempt failed\n");
    EXPECT_EQ(run.err, "No answer from the ROM boot loader on port " + sim.Port() + ".\n");
    std::vector<uint8_t> commands = sim.Commands();
    // One SYNC for each of the sixteen dots and no other request: nothing is attempted on a device
    // that never answered.
    EXPECT_EQ(commands, std::vector<uint8_t>(16, kSync));
}

TEST(Monitor, ShowsAndLogsTheDeviceAndSendsKeys) {
    SimLoader sim;
    TempDir dir;
    sim.ConsoleMode("boot\r\nready>\r\n");
    // Each pair names the output to wait for and the keys to send then, which keeps the exchange
    // in step without fixed delays. The last key, "\x03", ends the monitor because -x3 made 3 the
    // exit code.
    RunResult run = RunRavlet({"-p" + sim.Port(), "-l" + dir / "log.txt", "-m74880", "-x3"},
                              dir.Path(), nullptr, {{"ready>\n", "hi\r"}, {"typed: hi\n", "\x03"}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The device ends its lines with "\r\n"; the carriage returns are dropped from the screen and,
    // as checked next, from the log as well.
    EXPECT_EQ(run.out, "boot\nready>\ntyped: hi\n");
    std::vector<uint8_t> log = ReadBytes(dir / "log.txt");
    EXPECT_EQ(std::string(log.begin(), log.end()), run.out);
}

// The usual round: write, start the application, watch what it prints.
TEST(Monitor, FollowsAWriteOnTheSamePort) {
    SimLoader sim;
    TempDir dir;
    // The text comes only after the restart, so the monitor has to be listening on the port by
    // then or the line is lost.
    sim.ConsoleAfterReboot("app running\r\n");
    WriteBytes(dir / "app.bin", Pattern(100, 1));
    // No -x is given, so "\x04" is the default exit key, and -m without a speed is accepted.
    RunResult run = RunRavlet({"-p" + sim.Port(), "-q", "app.bin", "-m"}, dir.Path(), nullptr,
                              {{"app running\n", "\x04"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "connection established\napp running\n");
    EXPECT_EQ(Slice(sim.Flash(), 0, 100), Pattern(100, 1));
}

TEST(Monitor, StandardInputThatEnds) {
    SimLoader sim;
    TempDir dir;
    sim.ConsoleMode("hello\r\n");
    // Keys from a pipe that closes: the monitor keeps showing the device until it is
    // stopped, here a second after the device's answer.
    RunResult run = RunRavlet({"-p" + sim.Port(), "-m", "-l/nonexistent/log"}, dir.Path(), nullptr,
                              {{"", "x\r"}, {"typed: x\n", "", SIGKILL, 1000}});
    // A run ended by a signal is reported as -1. SIGKILL cannot be caught, so text still held in a
    // buffer would be lost: what the next check finds had been passed on as it arrived.
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out, "hello\ntyped: x\n");
    // A log that cannot be created is reported but does not stop the monitor.
    EXPECT_EQ(run.err, "Can't create monitor log file \"/nonexistent/log\".\n");
}

// A terminal on standard input is raw while the monitor runs and is restored when
// it ends, by the exit key or by an interrupt.
TEST(Monitor, TerminalIsRestored) {
    SimLoader sim;
    TempDir dir;
    sim.ConsoleMode("ready>\r\n");
    struct Ending {
        const char* what;
        Keystroke key;
        int status;
    };
    // The interrupt has to restore the terminal and still end the program by the signal, hence -1
    // and not 0.
    const std::vector<Ending> endings = {{"exit key", {"typed: ok\n", "\x04"}, 0},
                                         {"interrupt", {"typed: ok\n", "", SIGINT}, -1}};
    for (const Ending& ending : endings) {
        // A new terminal for each ending, so settings left over from one cannot affect the other.
        // It is opened outside the program and stays open, which lets the settings be read after
        // the program has ended.
        vdtest::Pty console(false);
        Terminal terminal = {console.Master(), console.Slave()};
        RunResult run = RunRavlet({"-p" + sim.Port(), "-m"}, dir.Path(), nullptr,
                                  {{"ready>\n", "ok\r"}, ending.key}, 60, &terminal);
        EXPECT_EQ(run.status, ending.status) << ending.what;
        EXPECT_EQ(run.out, "ready>\ntyped: ok\n") << ending.what;
        termios settings;
        ASSERT_EQ(tcgetattr(console.Slave(), &settings), 0);
        // Raw mode turns off echo and line editing, so finding both on again shows that the
        // settings were put back.
        EXPECT_TRUE(settings.c_lflag & ECHO) << ending.what;
        EXPECT_TRUE(settings.c_lflag & ICANON) << ending.what;
    }
}

}  // namespace
