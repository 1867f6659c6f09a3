// The download image reader that the downloader, the compiler's listing and the test
// interpreter share: every refusal of the issue list, and the images it takes.
#include "common/util/tqbimage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One record line; the checksum makes the bytes sum to zero.
std::string Record(unsigned type, unsigned address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address),
                                  uint8_t(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line = ":";
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        line += pair;
        sum += b;
    }
    std::snprintf(pair, sizeof pair, "%02x", (0x100 - sum % 0x100) % 0x100);
    return line + pair + "\n";
}

const std::string End = ":00000001ff\n";
// Three bytes of code, and the header that describes them: size 3, and the CRC-16 of
// 06 07 08 with two zero bytes behind (0x1248, worked out apart from this code).
const std::string Code = Record(0x00, 0, {6, 7, 8});
const std::string Header = Record(0x56, 8, {3, 0, 0x48, 0x12});
const std::string Device = Record(0x59, 0, {'T', 'Q', '4', '0', 0});

bool Read(const std::string& text, TqbImageReader& reader) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) reader.Line(line.c_str());
    return reader.Finish();
}

TEST(TqbImage, TakesASoundImage) {
    TqbImageReader reader;
    ASSERT_TRUE(Read("; a comment\n" + Device + Record(0x58, 0, {3, 0, 4}) + Code + Header +
                         Record(0x56, 1, {0x5a}) + End,
                     reader))
        << reader.Fault();
    const TqbImage& image = reader.Image();
    EXPECT_EQ(image.device, "TQ40");
    EXPECT_EQ(image.code, (std::vector<uint8_t>{6, 7, 8}));
    EXPECT_EQ(image.version[2], 4);
    EXPECT_EQ(image.persistent[1], 0x5a);
    EXPECT_EQ(image.records, 6u);
}

TEST(TqbImage, RefusesWhatALoaderRefuses) {
    const struct {
        const char* name;
        std::string text;
        std::string fault;
    } cases[] = {
        {"empty file", "", "no records"},
        {"text", "hello\n", "line 1: not a record"},
        {"no end record", Code + Header, "line 2: no end record"},
        {"record after the end", Code + Header + End + Code, "line 4: record after the end record"},
        {"no code records", Device + Record(0x56, 8, {0, 0, 0, 0}) + End, "no code records"},
        {"unknown record type", Code + Header + Record(0x04, 0, {0, 0}) + End,
         "line 3: unknown record type 0x04"},
        {"code size differs", Code + Record(0x56, 8, {4, 0, 0x48, 0x12}) + End,
         "code size in the header differs from the code"},
        {"code CRC differs", Code + Record(0x56, 8, {3, 0, 0x49, 0x12}) + End,
         "code CRC in the header differs from the code"},
        {"no header", Device + Code + End, "no code size and CRC in the Persistent header"},
        {"gap", Code + Record(0x00, 4, {6}) + Header + End, "line 2: code record out of order"},
        {"repeat", Code + Code + Header + End, "line 2: code record out of order"},
        {"segment", Code + Record(0x02, 0, {0x10}) + Header + End, "line 2: bad segment record"},
        {"version", Code + Record(0x58, 0, {3, 0}) + Header + End, "line 2: bad version record"},
        {"device", Record(0x59, 0, {'T', 'Q'}) + Code + Header + End,
         "line 1: device name without its zero byte"},
        {"Persistent past 64 KB", Code + Header + Record(0x02, 0, {0x10, 0}) +
                                      Record(0x56, 0, {1}) + End,
         "line 4: Persistent record beyond 64 KB"},
        {"Persistent wrapping", Code + Header + Record(0x56, 0xffff, {1, 2}) + End,
         "line 3: Persistent record beyond 64 KB"},
        {"bad checksum", Code + ":0100100006e8\n" + Header + End, "line 2: not a record"},
        {"long line", Code + ":" + std::string(120, '0') + "\n" + Header + End,
         "line 2: line too long"},
        // A chip's Flash image: records, but none of an image's own, whatever else is wrong.
        {"AVR .hex", ":100000000C9434000C943E000C943E000C943E0082\n" + End,
         "an Intel HEX file without the records of a TQVM image, such as an AVR chip's \".hex\""},
        {"AVR .hex with an address record",
         ":100000000C9434000C943E000C943E000C943E0082\n:0400000300000000F9\n" + End,
         "an Intel HEX file without the records of a TQVM image, such as an AVR chip's \".hex\""},
    };
    for (const auto& c : cases) {
        TqbImageReader reader;
        EXPECT_FALSE(Read(c.text, reader)) << c.name;
        EXPECT_EQ(reader.Fault(), c.fault) << c.name;
    }
}

// Code fills at most 64 KB: a record past it, or one whose 16-bit address wraps onto the
// first bytes, is refused.
TEST(TqbImage, CodeStaysWithin64K) {
    std::string full = Device;
    for (unsigned at = 0; at < 0xfff0; at += 16) full += Record(0x00, at, std::vector<uint8_t>(16));
    const std::string past = full + Record(0x00, 0xfff0, std::vector<uint8_t>(8)) +
                             Record(0x00, 0xfff8, std::vector<uint8_t>(16)) + End;
    const std::string wrapped = full + Record(0x00, 0xfff0, std::vector<uint8_t>(16)) +
                                Record(0x00, 0, {6}) + End;
    TqbImageReader reader;
    EXPECT_FALSE(Read(past, reader));
    EXPECT_EQ(reader.Fault(), "line 4098: code beyond 64 KB");
    TqbImageReader wraps;
    EXPECT_FALSE(Read(wrapped, wraps));
    EXPECT_EQ(wraps.Fault(), "line 4098: code record out of order");
}

// A file is read line by line; one that cannot be read is no image.
TEST(TqbImage, ReadsFiles) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string text = Code + Header + End;
    std::fputs(text.c_str(), file);
    std::rewind(file);
    TqbImageReader good;
    EXPECT_TRUE(ReadTqbImage(file, good)) << good.Fault();
    std::fclose(file);

    FILE* unreadable = std::fopen("/dev/null", "w");
    ASSERT_NE(unreadable, nullptr);
    TqbImageReader bad;
    EXPECT_FALSE(ReadTqbImage(unreadable, bad));
    EXPECT_EQ(bad.Fault(), "the file cannot be read");
    std::fclose(unreadable);
}

}  // namespace
