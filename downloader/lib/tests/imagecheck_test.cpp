// Recognising and checking download images before anything is sent.
#include <cstring>
#include <sys/stat.h>

#include "downloader/lib/imagecheck.h"
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;

namespace {

// Runs a validator over an in-memory image.
struct Checked {
    // Holds what the validator returned; the cases expect exactly 1 for an accepted image and 0
    // for a refused one.
    int valid;
    int32_t records;
    // Compared in the TQC cases alone; the text cases look at the record count only.
    uint32_t largest;
};

// Takes the text by value, so that the context points at a private copy that lives until the
// return. Any kind other than ImageTqc goes to the hex validator.
Checked Check(int32_t kind, std::string text) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ctx.imageKind = kind;
    ctx.data = text.data();
    ctx.dataLength = static_cast<int32_t>(text.size());
    int valid = kind == ImageTqc ? ValidateTqcImage(&ctx) : ValidateHexImage(&ctx);
    Checked result = {valid, ctx.recordCount, ctx.largestRecord};
    // The bytes belong to the string, not to the context, so the pointer is dropped before the
    // string is destroyed.
    ctx.data = nullptr;
    return result;
}

}  // namespace

// The step function shifts one byte into the register, so after the last message byte 16 message
// bits are still unprocessed. That is why the value after "123456789" is 0xD52E, and the CRC
// itself, 0xFEE8, appears only after two more zero bytes.
TEST(Crc16, StepIsTheUmtsCrcWithClosingZeros) {
    uint16_t reg = 0;
    for (char c : std::string("123456789")) reg = Crc16Step(static_cast<uint8_t>(c), reg);
    EXPECT_EQ(reg, 0xD52E);
    reg = Crc16Step(0, Crc16Step(0, reg));
    EXPECT_EQ(reg, 0xFEE8);
    // A message followed by its CRC (most significant byte first) leaves 0.
    uint16_t crc = Crc16Step(0, Crc16Step(0, Crc16Step('9', Crc16Step('8', 0))));
    // Starts from the register without the closing zeros, because the two CRC bytes take their
    // place. The inner call runs first, so the high byte goes in before the low one; the other
    // order would not leave 0.
    uint16_t check = Crc16Step('9', Crc16Step('8', 0));
    check = Crc16Step(static_cast<uint8_t>(crc), Crc16Step(static_cast<uint8_t>(crc >> 8), check));
    EXPECT_EQ(check, 0);
}

// The structure is the image reader's (its own tests hold every refusal): here, that the
// check takes what it takes and counts the records.
TEST(TextImage, ValidationCases) {
    // One byte of code and the header with its size and CRC (worked out by hand).
    const std::string code = ":0100000006f9\n", header = ":040008560100140089\n";
    // Still lacks an end record, so that each case can add its own ending. The checksum makes the
    // bytes of a line add up to 0 modulo 256: 01 + 06 = 07 in the code line is closed by f9. The
    // header holds size 1 as 01 00 and CRC 0x0014 as 14 00, low byte first.
    const std::string good = code + header;
    const std::string end = ":00000001ff\n";
    struct Case {
        const char* name;
        std::string text;
        int valid;
        int32_t records;
    } cases[] = {
        {"code, header and end", good + end, 1, 3},
        {"comment lines are skipped", "; made by hand\n# note\n'x\n" + good + end + "; after\n", 1,
         3},
        {"trailing white space and CR", good + ":00000001ff \r\n", 1, 3},
        {"wrong checksum", ":0100000006f8\n" + header + end, 0, 0},
        {"letter that is no digit", ":01000000g6f9\n" + header + end, 0, 0},
        {"text after the checksum", good + ":00000001ff x\n", 0, 0},
        {"blank line", good + "\n" + end, 0, 0},
        {"short record", ":040010000102\n", 0, 0},
        // Nothing to load, or no end: the device would be left half-written.
        {"empty image", "", 0, 0},
        {"end record only", end, 0, 0},
        {"Persistent data only", ":010013560492\n" + end, 0, 0},
        {"device name and version only",
         HexLine(0x59, 0, {'T', 'Q', 0}) + HexLine(0x58, 0, {1, 0, 0}) + end, 0, 0},
        {"no end record", good, 0, 0},
        {"record after the end record", good + end + good, 0, 0},
        {"code without the header (an AVR chip's image)", code + end, 0, 0},
    };
    for (const Case& c : cases) {
        Checked r = Check(ImageText, c.text);
        EXPECT_EQ(r.valid, c.valid) << c.name;
        // The record count is compared only for accepted images; what it holds after a refusal is
        // left open.
        if (c.valid) {
            EXPECT_EQ(r.records, c.records) << c.name;
        }
    }
    int length = 0;
    // The result is the byte sum of the record, so 0 means a correct checksum: 04 + 10 + 01 + 02 +
    // 03 + 04 = 1e, and e2 completes it to 100. The length is the colon and 9 digit pairs, 1 + 18
    // = 19. A line without the colon gives 0xFF instead.
    EXPECT_EQ(ParseHexRecord(":0400100001020304e2", &length), 0);
    EXPECT_EQ(length, 19);
    EXPECT_EQ(ParseHexRecord("0400100001020304e2", &length), 0xFF);
}

TEST(TqcImage, ValidationCases) {
    const std::string s = TqcRecord('S', 0, {'T', 'Q', '2', '4'});
    const std::string f = TqcRecord('f', 0x80, Pattern(40, 1), true);
    const std::string x = TqcRecord('X', 0, {});
    std::string twoOnOneLine = TqcRecord('E', 8, {1, 2});
    // Removes the line end, so that the end record follows on the line that holds the CRC.
    twoOnOneLine.pop_back();
    twoOnOneLine += x;
    std::string lowerE = TqcRecord('E', 8, {1, 2});
    // Changes the letter of a finished record and leaves the rest as it was built.
    lowerE[0] = 'e';
    std::string badCrc = TqcRecord('E', 8, {1, 2});
    // The last character is the line end, so this is the final CRC digit. It becomes 1 if it was 0
    // and 0 otherwise, which always differs from the correct digit.
    badCrc[badCrc.size() - 2] = badCrc[badCrc.size() - 2] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string text;
        int valid;
        int32_t records;
        // Counts the whole record in bytes, that is 8 more than its data: 40 data bytes give 48,
        // and 4 give 12. The end record counts as a record too, so S, f and X make 3.
        uint32_t largest;
    } cases[] = {
        {"header, records over several lines", TqcHeader() + s + f + x, 1, 3, 48},
        {"scrambled code letter F", TqcHeader() + TqcRecord('F', 0, {9}) + x, 1, 2, 9},
        {"indented records", "// TQC\n  " + s + "\t" + TqcRecord('E', 8, {1}) + " " + x, 1, 3, 12},
        {"no data record", TqcHeader() + s + x, 0, 0, 0},
        {"end record only", TqcHeader() + x, 0, 0, 0},
        {"no end record", TqcHeader() + s + f, 0, 0, 0},
        {"record after the end record", TqcHeader() + f + x + f, 0, 0, 0},
        {"letter e", TqcHeader() + lowerE, 0, 0, 0},
        {"another record on the CRC's line", TqcHeader() + twoOnOneLine, 0, 0, 0},
        {"wrong CRC", TqcHeader() + badCrc, 0, 0, 0},
        {"ends inside a record", TqcHeader() + s + f.substr(0, 30), 0, 0, 0},
        {"555 data bytes", TqcHeader() + TqcRecord('f', 0, Pattern(555, 3), true) + x, 1, 2, 563},
    };
    // The record with 555 data bytes passes here and only has its size of 563 reported. The limit
    // on the size is applied by the download, which refuses the same record in the next test.
    for (const Case& c : cases) {
        Checked r = Check(ImageTqc, c.text);
        EXPECT_EQ(r.valid, c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(r.records, c.records) << c.name;
            EXPECT_EQ(r.largest, c.largest) << c.name;
        }
    }
}

// One device serves all the calls, so the single check at the end covers every refusal. The
// results tell the causes apart: 3 for a file whose content is refused, 2 for one that is not read
// at all, 1 for a missing name.
TEST(DownloadImage, RefusedImagesNeverReachThePort) {
    TempDir dir;
    tqsim::Device device;
    Port port(device);
    struct Case {
        const char* name;
        std::string text;
        // The part after the file name. Text images are refused with a reason and often a line
        // number, TQC images without either.
        std::string message;
    } cases[] = {
        {"bad.tqb", ":0400100001020304e3\n",
         "does not contain a proper download image (line 1: not a record)."},
        {"cut.tqc", TqcHeader() + TqcRecord('S', 0, {'T', 'Q'}) + "f000000",
         "does not contain a proper download image."},
        {"empty.tqb", "", "does not contain a proper download image (no records)."},
        {"end.tqb", ":00000001ff\n", "does not contain a proper download image (no code records)."},
        {"open.tqb", ":0100000006f9\n:040008560100140089\n",
         "does not contain a proper download image (line 2: no end record)."},
        {"blink.hex", ":0100000006f9\n:00000001ff\n",
         "does not contain a proper download image (an Intel HEX file without the records of a "
         "TQVM image, such as an AVR chip's \".hex\")."},
        {"open.tqc", TqcHeader() + TqcRecord('f', 0, {1, 2}),
         "does not contain a proper download image."},
        {"big.tqc", TqcHeader() + TqcRecord('f', 0, Pattern(555, 3), true) + TqcRecord('X', 0, {}),
         "contains records that are too large to be handled."},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write(c.name, c.text);
        // A new collector for each case, so the comparison also proves that exactly one message
        // came.
        Messages messages;
        EXPECT_EQ(TQDownloadEx(path.c_str(), port.Handle(), kQuick | TQF_DOWNLOAD, nullptr, nullptr,
                               Messages::Callback, &messages),
                  3)
            << c.name;
        EXPECT_EQ(messages.All(), "File \"" + path + "\" " + c.message + "|") << c.name;
    }
    // From here on one collector is shared, so its lines must be cleared before each call that is
    // compared.
    Messages messages;
    EXPECT_EQ(TQDownloadEx("/nonexistent/x.tqb", port.Handle(), kQuick | TQF_DOWNLOAD, nullptr,
                           nullptr, Messages::Callback, &messages),
              2);
    EXPECT_EQ(messages.All(), "Can't open file \"/nonexistent/x.tqb\" for reading.|");
    messages.lines.clear();
    // A directory can be opened for reading on Linux, so a successful open alone would not refuse
    // it.
    EXPECT_EQ(TQDownloadEx(dir.Path().c_str(), port.Handle(), kQuick | TQF_DOWNLOAD, nullptr,
                           nullptr, Messages::Callback, &messages),
              2);
    EXPECT_EQ(messages.All(), "File \"" + dir.Path() + "\" is not a regular file.|");
    // A FIFO would block the open until a writer came; nothing but a regular file is read.
    std::string fifo = dir.Path() + "/fifo.tqb";
    // Stops the test on failure, since the calls below would otherwise meet a missing file and
    // check something else.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    messages.lines.clear();
    EXPECT_EQ(TQDownloadEx(fifo.c_str(), port.Handle(), kQuick | TQF_DOWNLOAD, nullptr, nullptr,
                           Messages::Callback, &messages),
              2);
    EXPECT_EQ(messages.All(), "File \"" + fifo + "\" is not a regular file.|");
    messages.lines.clear();
    // The update entry point has to make the same check before it opens the file, or this call
    // would hang.
    EXPECT_EQ(TQUpdateEx(fifo.c_str(), port.Handle(), kQuick, nullptr, nullptr, Messages::Callback,
                         &messages),
              2);
    EXPECT_EQ(messages.All(), "File \"" + fifo + "\" is not a regular file.|");
    unlink(fifo.c_str());
    // An empty name and a null one are refused alike, here without any callback to report to.
    EXPECT_EQ(TQDownloadEx("", port.Handle(), kQuick, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(TQDownloadEx(nullptr, port.Handle(), kQuick, nullptr, nullptr, nullptr, nullptr), 1);
    // Received waits until the device has taken in what was sent, so bytes still on their way
    // would be noticed as well.
    EXPECT_EQ(device.Received(), "");
}

// The file name has no extension, so the content alone decides. White space after the mark is
// accepted, but a blank before it, a missing blank inside it or an empty file makes the image a
// text image.
TEST(DownloadImage, KindComesFromTheFirstLine) {
    TempDir dir;
    struct Case {
        std::string first;
        int32_t kind;
    } cases[] = {{"// TQC\n", ImageTqc},
                 {"// TQC  \t\r\n", ImageTqc},
                 {"//TQC\n", ImageText},
                 {"", ImageText},
                 {" // TQC\n", ImageText}};
    for (const Case& c : cases) {
        std::string path = dir.Write("k", c.first);
        DownloadContext ctx;
        InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
        ctx.file = fopen(path.c_str(), "r");
        DetectImageKind(&ctx);
        EXPECT_EQ(ctx.imageKind, c.kind) << c.first;
        // The detection must leave the file at its start, because the first line is still to be
        // read as part of the image.
        EXPECT_EQ(ftell(ctx.file), 0);
        FreeDownloadContext(&ctx);
    }
}
