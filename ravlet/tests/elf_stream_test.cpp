// The ELF reader on the real test program and on damaged copies of it, and the data
// stream over memory blocks and files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ravlet/bytes.h"
#include "ravlet/data_stream.h"
#include "ravlet/elf_file.h"
#include "ravlet/tests/test_support.h"

namespace {

// FindSection counts from 1 so that 0 can mean no match, while the calls that take a section index
// count from 0; hence number - 1 throughout.
TEST(ElfFile, ReadsTheSectionsOfARealProgram) {
    ElfFile elf;
    ASSERT_EQ(elf.Open(TestElf().c_str()), 0);
    ASSERT_TRUE(elf.IsOpen());
    int number = elf.FindSection(".irom0.text");
    ASSERT_GT(number, 0);
    std::vector<uint8_t> irom = TestSection("irom");
    EXPECT_EQ(elf.SectionAddress(number - 1), 0x40210000u);
    EXPECT_EQ(elf.SectionSize(number - 1), irom.size());
    // The whole name has to match: a prefix of ".irom0.text" finds nothing, and neither does the
    // empty name, although an ELF table begins with a nameless null section.
    EXPECT_EQ(elf.FindSection(".irom0"), 0);
    EXPECT_EQ(elf.FindSection(""), 0);
    // An index beyond the table yields size 0 instead of a read outside it.
    EXPECT_EQ(elf.SectionSize(1000), 0u);

    DataStream stream;
    ASSERT_EQ(stream.Open("irom", "v"), 0);
    uint8_t checksum = 0;
    // CopySection returns the bytes it wrote and XORs them into the checksum passed in. Starting
    // from 0 leaves the plain XOR of the section; the minimum length 0 asks for no filling.
    EXPECT_EQ(elf.CopySection(number - 1, stream, checksum, 0), int(irom.size()));
    std::vector<uint8_t> copied(irom.size());
    // Writing has moved the stream's position on, so it goes back to the start before the copy is
    // read.
    ASSERT_EQ(stream.Seek(0, SEEK_SET), 0);
    EXPECT_EQ(stream.Read(copied.data(), 1, copied.size()), copied.size());
    EXPECT_EQ(copied, irom);
    uint8_t expected = 0;
    for (uint8_t byte : irom) expected ^= byte;
    EXPECT_EQ(checksum, expected);
}

TEST(ElfFile, CopyFillsUpToTheMinimumLength) {
    ElfFile elf;
    ASSERT_EQ(elf.Open(TestElf().c_str()), 0);
    int number = elf.FindSection(".rodata");
    std::vector<uint8_t> rodata = TestSection("rodata");
    // The 26 characters of greeting in app.c and their closing zero byte.
    ASSERT_EQ(rodata.size(), 27u);
    DataStream stream;
    stream.Open("rodata", "v");
    uint8_t checksum = 0;
    // 27 bytes are topped up with 5 zeros to reach 32, and the return value counts the filling
    // too.
    EXPECT_EQ(elf.CopySection(number - 1, stream, checksum, 32), 32);
    EXPECT_EQ(stream.Size(), 32);
    std::vector<uint8_t> copied(32);
    stream.Seek(0, SEEK_SET);
    stream.Read(copied.data(), 1, 32);
    rodata.resize(32, 0);
    EXPECT_EQ(copied, rodata);
}

TEST(ElfFile, PrintsTheSectionTable) {
    ElfFile elf;
    ASSERT_EQ(elf.Open(TestElf().c_str()), 0);
    TempDir dir;
    FILE* out = fopen((dir / "sections").c_str(), "w");
    ASSERT_EQ(elf.PrintSections(out), 0);
    fclose(out);
    std::vector<uint8_t> bytes = ReadBytes(dir / "sections");
    std::string text(bytes.begin(), bytes.end());
    // rfind with position 0 matches at the start of the text or not at all, so this checks how the
    // table begins.
    EXPECT_EQ(text.rfind("Address     Size        Name\n0x40100000  0x00000048  .text\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n0x40210000  0x00000018  .irom0.text\n"), std::string::npos);
}

// A readable file that isn't ELF is no error to Open: it returns 0, and IsOpen tells the
// difference. A missing file or an empty name returns -1.
TEST(ElfFile, ANonElfFileLeavesNothingOpen) {
    TempDir dir;
    WriteBytes(dir / "text.elf", {'h', 'e', 'l', 'l', 'o', '\n'});
    ElfFile elf;
    EXPECT_EQ(elf.Open((dir / "text.elf").c_str()), 0);
    EXPECT_FALSE(elf.IsOpen());
    EXPECT_EQ(elf.Open((dir / "missing.elf").c_str()), -1);
    EXPECT_EQ(elf.Open(""), -1);
}

// Damaged copies of the real program are refused with the reason.
TEST(ElfFile, RefusesDamagedFiles) {
    std::vector<uint8_t> good = ReadBytes(TestElf());
    // Fields of the 32-bit ELF header: the section table's offset is at byte 32 and the number of
    // its entries at 48. The cases also change the entry size at 46 and the index of the name
    // section at 50.
    uint32_t tableOffset = Get32(good.data() + 32);
    uint16_t count = Get16(good.data() + 48);
    // A section header takes 40 bytes, with the name offset at 0, the file offset at 16 and the
    // size at 20.
    auto section = [&](int index) { return tableOffset + 40u * index; };
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* reason;
    };
    // Each case changes one thing in a good file. The name index equals count, the first value out
    // of range. The offset 0xFFFFFFF0 plus a size of 16 or more wraps round in 32 bits, so a check
    // on such a sum would miss it.
    const std::vector<Damage> damages = {
        {"64-bit class", [](auto& f) { f[4] = 2; }, "not a 32-bit ELF file"},
        {"big-endian", [](auto& f) { f[5] = 2; }, "not a little-endian ELF file"},
        {"table beyond the end", [](auto& f) { Put32(f.data() + 32, 0x7FFFFFF0); },
         "section table lies beyond"},
        {"too many sections", [](auto& f) { Put16(f.data() + 48, 0xFFFF); },
         "section table lies beyond"},
        {"small headers", [](auto& f) { Put16(f.data() + 46, 8); }, "headers are too small"},
        {"name index", [&](auto& f) { Put16(f.data() + 50, count); }, "name index is out of range"},
        {"name offset", [&](auto& f) { Put32(f.data() + section(1), 0x100000); },
         "section name lies outside"},
        {"section size", [&](auto& f) { Put32(f.data() + section(1) + 20, 0x7FFFFFFF); },
         "a section lies beyond"},
        {"section offset", [&](auto& f) { Put32(f.data() + section(4) + 16, 0xFFFFFFF0); },
         "a section lies beyond"},
        {"cut short", [&](auto& f) { f.resize(tableOffset + 100); }, "section table lies beyond"},
    };
    TempDir dir;
    for (const Damage& damage : damages) {
        std::vector<uint8_t> bad = good;
        damage.apply(bad);
        WriteBytes(dir / "bad.elf", bad);
        ElfFile elf;
        // Open returns just -1; the reason goes to stderr, which is captured to compare it.
        testing::internal::CaptureStderr();
        int result = elf.Open((dir / "bad.elf").c_str());
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1) << damage.what;
        EXPECT_FALSE(elf.IsOpen()) << damage.what;
        EXPECT_NE(message.find("is not usable: "), std::string::npos) << damage.what;
        EXPECT_NE(message.find(damage.reason), std::string::npos) << damage.what << ": " << message;
    }
}

TEST(DataStream, MemoryBlockGrowsAndStaysWithinItsData) {
    DataStream stream;
    ASSERT_EQ(stream.Open("block", "v"), 0);
    std::vector<uint8_t> data(150);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i);
    EXPECT_EQ(stream.Write(data.data(), 1, 150), 150u);
    // One element of 10 bytes: like fwrite, Write returns elements, not bytes. The block now holds
    // 0 to 149 followed by 0 to 9.
    EXPECT_EQ(stream.Write(data.data(), 10, 1), 1u);
    EXPECT_EQ(stream.Size(), 160);
    // The position may stand at the end of the data but not beyond it, unlike fseek on a file.
    EXPECT_EQ(stream.Seek(0, SEEK_END), 0);
    EXPECT_EQ(stream.Seek(1, SEEK_END), -1);
    EXPECT_EQ(stream.Seek(-1, SEEK_SET), -1);
    // Position 154 of 160 leaves 6 bytes, the values 4 to 9. Two elements of 4 don't fit, so one
    // is read.
    ASSERT_EQ(stream.Seek(-6, SEEK_END), 0);
    // Only whole elements up to the data end.
    uint8_t out[8] = {};
    EXPECT_EQ(stream.Read(out, 4, 2), 1u);
    EXPECT_EQ(memcmp(out, data.data() + 4, 4), 0);
    ASSERT_EQ(stream.Seek(2, SEEK_SET), 0);
    // Peek returns bytes and leaves the position at 2, where the value is 2 as well.
    EXPECT_EQ(stream.Peek(out, 3), 3);
    EXPECT_EQ(stream.Tell(), 2);
    EXPECT_EQ(out[0], 2);
    // Writing inside the data overwrites without moving the end.
    EXPECT_EQ(stream.Fill(0xEE, 3), 0);
    // The three bytes went to positions 2 to 4, so the position moves to 5 and the size stays.
    EXPECT_EQ(stream.Size(), 160);
    EXPECT_EQ(stream.Tell(), 5);
}

TEST(DataStream, FileAndClosedStreams) {
    TempDir dir;
    DataStream stream;
    // A failed Open leaves the stream closed, and a closed stream answers -1 for position and
    // size.
    EXPECT_EQ(stream.Open("", "wb"), -1);
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Size(), -1);
    EXPECT_EQ(stream.Open((dir / "missing").c_str(), "rb"), -1);
    ASSERT_EQ(stream.Open((dir / "file").c_str(), "w+b"), 0);
    EXPECT_EQ(stream.Fill(0xAB, 700), 0);
    EXPECT_EQ(stream.Size(), 700);
    EXPECT_EQ(stream.Tell(), 700);
    // ReadBytes opens the file on its own, so the stream is closed first: bytes still in a buffer
    // would be missing.
    stream.Close();
    EXPECT_EQ(ReadBytes(dir / "file"), std::vector<uint8_t>(700, 0xAB));
}

}  // namespace
