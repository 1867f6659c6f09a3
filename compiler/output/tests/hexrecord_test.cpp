/*
 * Checks how hex image text is parsed, written and disassembled, from single lines up to whole
 * image files. Single lines go through ParseHexImageRecord(), and what WriteHexLine() and
 * WriteHexRecord() produce is caught in a temporary file by Written(). For whole files, Record()
 * builds lines with its own checksum arithmetic and Image() joins them into a complete image, so
 * these inputs do not depend on the writer under test. The ImageFiles fixture puts such text in a
 * scratch directory, from where CountHexImageRecords() and DisassembleHexFile() read it.
 */
#include "common/util/crc16.h"
#include "common/util/numbers.h"
#include "compiler/output/hexrecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/output/disasm.h"
#include "compiler/output/tqvmimage.h"
#include "compiler/output/tests/vmcheck.h"
#include "testing/support/bytes.h"
#include "testing/support/files.h"
#include "testing/support/messages.h"

// A line is a colon, then pairs of hex digits: byte count, two address bytes, type, data,
// checksum. All the bytes together add up to 0 modulo 256: for ":0100000041be", 0x01 + 0x41 + 0xBE
// = 0x100. A type of -1 marks a line that has to be refused. In ":0g000001ff" the sum would hold
// if 'g' counted as 0, so the digits need a check of their own.
TEST(HexRecord, Lines) {
    struct {
        const char* line;
        int type;
        std::vector<uint8_t> data;
    } cases[] = {
        {":00000001ff", 0x01, {}},
        {":00000001FF", 0x01, {}},
        {":0100000041be", 0x00, {0x41}},
        {":0300100001A05Fed", 0x00, {0x01, 0xA0, 0x5F}},
        {":0400005954513400ca", 0x59, {0x54, 0x51, 0x34, 0x00}},
        {":00000001ff  \t\r\n", 0x01, {}},
        {":0100000041bf", -1, {}},    // checksum
        {" :00000001ff", -1, {}},     // leading blank
        {":0200000041be", -1, {}},    // fewer data bytes than counted
        {":0100000041be00", -1, {}},  // more than counted
        {":00000001ffx", -1, {}},     // text after the checksum
        {":00000001f", -1, {}},       // checksum cut off
        {":000000", -1, {}},
        {":0g000001ff", -1, {}},
        {"00000001ff", -1, {}},
        {":", -1, {}},
        {"", -1, {}},
    };
    for (auto& c : cases) {
        // The count field has two hex digits, so 255 bytes hold the data of the longest record.
        uint8_t data[255];
        // No case has 99 data bytes, so a parser that leaves count unset on success fails the size
        // check below.
        unsigned count = 99;
        int result = ParseHexImageRecord(c.line, data, count);
        if (c.type < 0) {
            // A fault is recognised by the low byte alone; the test leaves the higher bits open.
            EXPECT_EQ(result & 0xFF, HexRecordFault) << c.line;
            continue;
        }
        EXPECT_EQ(result, c.type) << c.line;
        // This has to stop the test on a mismatch, because the next check copies count bytes out
        // of data.
        ASSERT_EQ(count, c.data.size()) << c.line;
        EXPECT_EQ(std::vector<uint8_t>(data, data + count), c.data) << c.line;
        // Without a data buffer the line still yields its type, so a caller can check a record
        // without storing it.
        EXPECT_EQ(ParseHexImageRecord(c.line, nullptr, count), c.type) << c.line;
    }
    unsigned count;
    EXPECT_EQ(ParseHexImageRecord(nullptr, nullptr, count) & 0xFF, HexRecordFault);
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('c'), 12);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // A character that is no hex digit gives 0, just as '0' does, so the value alone cannot tell
    // the two apart.
    EXPECT_EQ(HexDigitValue('g'), 0);
}

// What a line buffer writes, read back from its file.
template <typename Write>
static std::string Written(Write write) {
    FILE* file = std::tmpfile();
    if (file == nullptr) return "<no temporary file>";
    {
        // The inner block ends the buffer's life before the file is rewound, so text it hands over
        // only at its end is read back too.
        HexLineBuffer out(file);
        write(out);
    }
    // Room for 4096 characters; longer output would be cut off here. The resize below trims the
    // string to what was really read.
    std::string text(4096, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// Both image writers' lines: the same bytes in either case, each one read back whole.
TEST(HexRecord, OneLineWriterForBothCases) {
    struct {
        uint8_t type;
        uint32_t address;
        std::vector<uint8_t> data;
        const char* lower;
    } cases[] = {
        {0x01, 0, {}, ":00000001ff"},
        {0x00, 0x0010, {0x01, 0xA0, 0x5F}, ":0300100001a05fed"},
        {0x02, 0, {0x10, 0x00}, ":020000021000ec"},
        {0x00, 0x12345, {0xAB}, ":01234500abec"},  // the address field holds 16 bits
        {0x59, 0, {'T', 'Q', '4', 0}, ":0400005954513400ca"},
    };
    for (auto& c : cases) {
        for (HexCase letters : {HexCase::Lower, HexCase::Upper}) {
            std::string expected = c.lower;
            // The colon and the decimal digits pass through toupper() unchanged, so the two forms
            // differ only in the letters a to f.
            if (letters == HexCase::Upper)
                for (char& ch : expected) ch = static_cast<char>(std::toupper(ch));
            const std::string line = Written([&](HexLineBuffer& out) {
                WriteHexLine(out, c.type, c.address, c.data.data(), uint32_t(c.data.size()),
                             letters);
            });
            EXPECT_EQ(line, expected + "\n");
            uint8_t data[255];
            unsigned count = 0, address = 0;
            EXPECT_EQ(ParseHexImageRecord(expected.c_str(), data, count, &address), c.type)
                << expected;
            // For 0x12345 the line holds 2345, so the parser can return only 0x2345; the bits
            // above 16 need a segment record.
            EXPECT_EQ(address, c.address & 0xFFFF) << expected;
            EXPECT_EQ(std::vector<uint8_t>(data, data + count), c.data) << expected;
        }
    }
}

// The TQVM records that carry no data of their own: the end, and the segment of an
// address past 64 KB (the address divided by 16, its low 12 bits dropped).
TEST(HexRecord, TqvmEndAndSegmentRecords) {
    // 0x12345 / 16 is 0x1234, which becomes 0x1000 without its low 12 bits. The segment line's
    // bytes 0x02 + 0x02 + 0x10 make 0x14, hence the checksum 0xEC.
    uint32_t count = 0, address = 0x12345;
    EXPECT_EQ(Written([&](HexLineBuffer& out) {
                  WriteHexRecord(out, nullptr, count, address, HexSegment);
                  // A code record with a count of 0 writes no line: the expected text goes
                  // straight from the segment to the end record.
                  WriteHexRecord(out, nullptr, count, address, HexCode);
                  WriteHexRecord(out, nullptr, count, address, HexEnd);
              }),
              ":020000021000ec\n:00000001ff\n");
    EXPECT_EQ(address, 0x12345u);
}

// A scratch directory for image files, removed with what it holds.
class ImageFiles : public ::testing::Test {
protected:
    // Returns the path so that a test can write a file and open it in one expression. The result
    // of the write is not checked here; a failure shows when the file is read.
    std::string Write(const char* name, const std::string& text) {
        std::string path = Path(name);
        vdtest::WriteText(path, text);
        return path;
    }
    std::string Path(const char* name) { return dir_ / name; }

private:
    vdtest::ScratchDir dir_{"vdhex"};
};

// One record line as the image writer makes it.
static std::string Record(unsigned type, unsigned address, const std::vector<uint8_t>& data) {
    // The longest piece is the nine-character head, such as ":01000000", and its terminating zero.
    // That holds for at most 255 data bytes and a 16-bit address, since the widths in the format
    // are minimums.
    char text[12];
    unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + type;
    snprintf(text, sizeof text, ":%02x%04x%02x", unsigned(data.size()), address, type);
    std::string line = text;
    for (uint8_t b : data) {
        snprintf(text, sizeof text, "%02x", b);
        line += text;
        sum += b;
    }
    // The negated sum, cut to a byte, brings the total to 0 modulo 256. One byte 0x06 at address 0
    // sums to 0x01 + 0x06 = 0x07, so the line is ":0100000006f9".
    snprintf(text, sizeof text, "%02x\n", -sum & 0xFF);
    return line + text;
}

// A TQVM image: device and version records, the code in records of 16 bytes,
// some Persistent bytes with the code size and CRC, the end record.
static std::string Image(const std::vector<uint8_t>& code) {
    std::string text = Record(0x59, 0, {'T', 'Q', '4', '0', 0}) + Record(0x58, 0, {3, 0, 4});
    // 24 bytes of code give a record of 16 bytes at address 0 and one of 8 at address 16; empty
    // code gives none.
    for (size_t at = 0; at < code.size(); at += 16) {
        size_t n = std::min<size_t>(16, code.size() - at);
        text += Record(0x00, unsigned(at),
                       std::vector<uint8_t>(code.begin() + at, code.begin() + at + n));
    }
    uint16_t crc = 0;
    const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(crc, code.data(), int(code.size()));
    // The CRC runs on over two zero bytes after the code. They count in the CRC but not in the
    // size stored beside it.
    Crc16UpdateBlock(crc, zeros, 2);
    const auto size = unsigned(code.size());
    // Size and CRC go to Persistent address 8 with the low byte first: 653 bytes of code (0x028D)
    // are stored as 8D 02.
    return text + Record(0x56, 1, {0x5A}) +
           Record(0x56, 8, {uint8_t(size), uint8_t(size >> 8), uint8_t(crc), uint8_t(crc >> 8)}) +
           ":00000001ff\n";
}

// The end record counts like the others, and it needs no newline after it. Good records that
// follow a bad line are not counted.
TEST_F(ImageFiles, CountStopsAtTheFirstBadLine) {
    std::string good = Record(0x00, 0, {0x06});
    struct {
        std::string text;
        unsigned records;
    } cases[] = {
        {good + good + ":00000001ff\n", 3},
        {good + " " + good + good, 1},
        {good + std::string(100, 'x') + "\n" + good, 1},
        {good + ":00000001ff", 2},
        {"", 0},
        {"hello\n" + good, 0},
    };
    for (auto& c : cases) {
        FILE* f = fopen(Write("count.tqb", c.text).c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CountHexImageRecords(f), c.records) << c.text;
        // Counting leaves the file at its start, so the caller can go on to read the same records.
        EXPECT_EQ(ftell(f), 0) << c.text;
        fclose(f);
    }
}

TEST_F(ImageFiles, ListsTheCodeRecords) {
    // A counted string that crosses a record boundary, a call, a return.
    std::vector<uint8_t> code = {0x1A, 0x05, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x05, 'H',
                                 'e',  'l',  'l',  'o',  0x05, 0x00, 0x02, 0x06};
    std::string path = Write("prog.tqb", Image(code));
    VmTestContext placed;
    // The call's operand bytes 00 02 are the address 0x0200, low byte first. The procedure placed
    // there gives the listing its name, "Main (0200)".
    placed.procs = {{0x0200, "", "Main", 0, 0}};
    vdtest::CaptureStream out;
    EXPECT_EQ(DisassembleHexFile(path.c_str(), out.File(), &placed), 0);
    // The code column takes five bytes. The string instruction has seven (opcode, length, five
    // letters), so 6c6f goes on a line of its own. Its first letter ends the first record, at
    // 0x000f.
    EXPECT_EQ(out.Text(),
              "0000 1a05        PSHI_B         0x05 (5)\n"
              "0002 12          DROP_B\n"
              "0003 00          NOP\n0004 00          NOP\n0005 00          NOP\n"
              "0006 00          NOP\n0007 00          NOP\n0008 00          NOP\n"
              "0009 00          NOP\n000a 00          NOP\n000b 00          NOP\n"
              "000c 00          NOP\n"
              "000d 090548656c  PSHI_S         \"Hello\"\n     6c6f\n"
              "0014 050002      CALL           Main (0200)\n"
              "0017 06          RET\n");

    // Without a file the listing goes to the message stream.
    vdtest::CaptureStream messages;
    placed.messages = messages.File();
    EXPECT_EQ(DisassembleHexFile(path.c_str(), nullptr, &placed), 0);
    EXPECT_EQ(messages.Text(), out.Text());
}

// Code longer than what is kept waiting is listed whole, across refills.
TEST_F(ImageFiles, ListsLongCode) {
    // 150 pushes of three bytes end at 450 (0x01c2), where the string starts. Opcode, length and
    // 200 letters then put the return at 652 (0x028c).
    std::vector<uint8_t> code;
    for (int i = 0; i < 150; ++i) code.insert(code.end(), {0x1B, uint8_t(i), 0x00});
    code.push_back(0x09);
    code.push_back(200);
    code.insert(code.end(), 200, 'x');
    code.push_back(0x06);
    vdtest::CaptureStream out;
    EXPECT_EQ(DisassembleHexFile(Write("long.tqb", Image(code)).c_str(), out.File(), nullptr), 0);
    std::string text = out.Text();
    EXPECT_NE(text.find("0000 1b0000      PSHI_W         0x0000 (0)\n"), std::string::npos);
    EXPECT_NE(text.find("01bf 1b9500      PSHI_W         0x0095 (149)\n"), std::string::npos);
    EXPECT_NE(text.find("01c2 09c8787878  PSHI_S         \"" + std::string(200, 'x') + "\""),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("028c 06          RET\n")) << text.substr(text.size() - 80);
}

// Code that ends inside a counted string shows what is there and stops.
TEST_F(ImageFiles, CodeEndingInsideAString) {
    vdtest::CaptureStream out;
    // The length byte asks for 32 characters and only two follow. The listing still counts as a
    // success.
    std::string path = Write("cut.tqb", Image({0x12, 0x09, 0x20, 'a', 'b'}));
    EXPECT_EQ(DisassembleHexFile(path.c_str(), out.File(), nullptr), 0);
    EXPECT_EQ(out.Text(), "0000 12          DROP_B\n0001 09206162    PSHI_S         \"ab\"\n");
}

// A damaged image is refused whole, with the image reader's fault (the reader's own
// tests hold the faults).
TEST_F(ImageFiles, DamagedImagesAreNotListed) {
    std::string good = Image({0x06, 0x06});
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"garbage line", "hello\n" + good, "line 1: not a record"},
        {"code gap", Record(0x00, 2, {0x06}) + good, "line 1: code record out of order"},
        {"no end record", good.substr(0, good.rfind(':')), "line 5: no end record"},
    };
    for (const auto& c : cases) {
        vdtest::CaptureStream out;
        std::string fault;
        EXPECT_EQ(DisassembleHexFile(Write("bad.tqb", c.text).c_str(), out.File(), nullptr, &fault),
                  HexFileFault)
            << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        // The missing end shows only after the last line, yet no code has been listed by then: the
        // whole image has to pass before the first instruction is written.
        EXPECT_EQ(out.Text(), "") << c.name << ": nothing is listed";
    }
}

// Results for files that cannot be listed (the -u option's messages are tested with
// the program).
TEST_F(ImageFiles, UnlistableFiles) {
    // A file that can be read but holds no image, even an empty one, gives HexFileFault. A path
    // with no readable file behind it gives -1.
    std::string bad = Write("bad.tqb", "this is not an image\n");
    std::string empty = Write("empty.tqb", "");
    std::string missing = Path("missing.tqb");
    EXPECT_EQ(DisassembleHexFile(empty.c_str(), nullptr, nullptr), HexFileFault);
    EXPECT_EQ(DisassembleHexFile(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(DisassembleHexFile("/tmp", nullptr, nullptr), -1);
    EXPECT_EQ(DisassembleHexFile(missing.c_str(), nullptr, nullptr), -1);
    EXPECT_EQ(DisassembleHexFile(bad.c_str(), nullptr, nullptr), HexFileFault);
}
