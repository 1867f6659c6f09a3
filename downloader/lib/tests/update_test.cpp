// Firmware update files: the integrity check and the transfer with its retries.
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/update.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;
using tqsim::Fault;

namespace {

// Runs the check alone, with no callbacks set. The image kind has to be set before the call, since
// ValidateUpdateFile returns 0 for any other kind without reading a line. The record count is
// copied out before the context is freed.
int Validate(const std::string& path, int32_t* records = nullptr) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ctx.imageKind = ImageUpdate;
    ctx.file = fopen(path.c_str(), "r");
    int valid = ValidateUpdateFile(&ctx);
    if (records) *records = ctx.recordCount;
    FreeDownloadContext(&ctx);
    return valid;
}

Outcome Update(tqsim::Device& device, const std::string& path, uint32_t flags) {
    return RunExport(TQUpdateEx, device, path, flags);
}

// The 60 bytes of these three records give 12 length digits and 120 data digits; with the 8 digits
// of the final record the text has 140 digits.
const std::vector<std::vector<uint8_t>> kRecords = {Pattern(20, 1), Pattern(7, 2), Pattern(33, 3)};

}  // namespace

TEST(UpdateFile, IntegrityCheckCases) {
    TempDir dir;
    std::string good = UpdateDigits(kRecords);
    std::string wrongCheck = good;
    // Picks a digit that differs from the present last one, so that the lengths and data still
    // parse and only the comparison of the check value can fail.
    wrongCheck.back() = wrongCheck.back() == '0' ? '1' : '0';
    std::string longest = UpdateDigits({Pattern(300, 1)});
    std::string tooLong = longest;
    // 012D is 301, one above the longest allowed length of 300. The parser refuses it at the
    // fourth length digit, before it stores a data digit.
    tooLong.replace(0, 4, "012D");
    struct Case {
        const char* name;
        std::string text;
        int valid;
        int32_t records;
    } cases[] = {
        {"records over lines at byte boundaries", UpdateFile(good, 10), 1, 3},
        {"one line per record", UpdateFile(good, good.size()), 1, 3},
        {"final record alone", "00000000\n", 1, 0},
        {"length 300", UpdateFile(longest, 64), 1, 1},
        {"length 301", UpdateFile(tooLong, 64), 0, 0},
        {"wrong check value", UpdateFile(wrongCheck, 10), 0, 0},
        {"line ends inside a byte", UpdateFile(good, 9), 0, 0},
        {"digit after the check value", UpdateFile(good + "00", 10), 0, 0},
        {"no final record", UpdateFile(good.substr(0, good.size() - 8), 10), 0, 0},
        {"blank inside a line", "0002 abcd\n00000000\n", 0, 0},
        {"empty file", "", 0, 0},
    };
    for (const Case& c : cases) {
        int32_t records = -1;
        EXPECT_EQ(Validate(dir.Write("u.txt", c.text), &records), c.valid) << c.name;
        // The count is compared for accepted files only. A refused file can have counted records
        // too: with the wrong check value all 3 are counted before the mismatch is met, so the 0
        // in that row is not what the context holds.
        if (c.valid) {
            EXPECT_EQ(records, c.records) << c.name;
        }
    }
    Messages messages;
    std::string bad = dir.Write("bad.txt", UpdateFile(wrongCheck, 10));
    // Through the exported call the same bad text gives result 4 and a single message. In the
    // collected text a bar closes each message.
    EXPECT_EQ(TQUpdateEx(bad.c_str(), 250, 0, nullptr, nullptr, Messages::Callback, &messages), 4);
    EXPECT_EQ(messages.All(), "Update file \"" + bad + "\" failed integrity check.|");
}

TEST(UpdateTransfer, RoundTripAndStartCommands) {
    TempDir dir;
    // Lines of 284 characters: the check and the transfer read them the same way.
    std::vector<std::vector<uint8_t>> records = {Pattern(140, 5), Pattern(140, 6), Pattern(3, 7)};
    // A record of 140 bytes takes 4 + 280 = 284 digits, so each of the first two fills a line
    // exactly, and the third shares the last line with the final record.
    std::string digits = UpdateDigits(records);
    std::string path = dir.Write("fw.txt", UpdateFile(digits, 284));
    struct Case {
        uint32_t flags;
        bool waiting;
        const char* start;  // the start command the device gets, if any
    } cases[] = {
        {kQuick, false, "U"},
        {kQuick | TQF_QUIET_UPDATE, false, "u"},
        {kQuick | TQF_DEVICE_WAITING, true, nullptr},
    };
    for (const Case& c : cases) {
        tqsim::Options options;
        // The simulated device must be in the state that the flag claims: with TQF_DEVICE_WAITING
        // the sender writes no start command, so nothing else would bring the device to expect
        // records.
        options.waitingForUpdate = c.waiting;
        tqsim::Device device(options);
        Outcome out = Update(device, path, c.flags);
        EXPECT_EQ(out.result, 0) << out.messages.All();
        EXPECT_EQ(device.UpdateRecords(), records);
        EXPECT_EQ(out.messages.All(), "Firmware update completed successfully.|");
        // One call for each accepted record, then one for the final record, which repeats the
        // total and carries a retried count of 0.
        EXPECT_EQ(out.progress.calls, (std::vector<std::array<uint32_t, 3>>{
                                          {1, 3, 0}, {2, 3, 0}, {3, 3, 0}, {3, 3, 0}}));
        std::vector<std::string> commands = device.Commands();
        if (c.start) {
            EXPECT_EQ(commands.at(0), c.start);
        } else {
            EXPECT_EQ(device.Received().find('\x04'), std::string::npos) << "no attention expected";
        }
    }
}

TEST(UpdateTransfer, RetriesAndTheirLimit) {
    TempDir dir;
    // Lines of 16 digits make records begin in mid-line and run over line ends. Record 0 takes
    // digits 0 to 43, so record 1 begins at column 12 of the third line and ends in the fourth:
    // repeating it needs a seek into an earlier line, not just to the start of the current one.
    std::string path = dir.Write("fw.txt", UpdateFile(UpdateDigits(kRecords), 16));
    std::string crc = "Device reports CRC error, record 1.|";
    struct Case {
        const char* name;
        // The first number of a fault counts attempts, repeats included: answers set for attempts
        // 1 and 3 hit records 0 and 1, because attempt 2 repeats record 0. For an answer, the
        // second number is how many attempts in a row get it.
        std::vector<Fault> faults;
        int32_t result;
        std::string messages;
        uint32_t retriedAtEnd;  // the retried count of the last record's progress call
    } cases[] = {
        {"five failures, then accepted",
         {{Fault::Answer, 2, 5, 'C'}},
         0,
         crc + crc + crc + crc + crc + "Firmware update completed successfully (with 1 retry).|",
         1},
        {"sixth failure aborts",
         {{Fault::Answer, 2, 6, 'C'}},
         8,
         crc + crc + crc + crc + crc + crc + "Retry limit exceeded, aborting update.|",
         0},
        {"T retries silently",
         {{Fault::Answer, 1, 1, 'T'}, {Fault::Answer, 3, 1, 'T'}, {Fault::Answer, 5, 1, 'T'}},
         0,
         "Firmware update completed successfully (with 3 retries).|",
         3},
        {"bad signature, unexpected answer",
         {{Fault::Answer, 1, 1, 'S'}, {Fault::Answer, 3, 1, '?'}},
         0,
         "Device reports bad signature, record 0.|Unexpected device response - 0x3f, record 1.|"
         "Firmware update completed successfully (with 2 retries).|",
         2},
        {"dropped byte times out",
         {{Fault::DropByte, 3, 1, 'N', 6}},
         0,
         "Device failed to timely acknowledge record 2.\n|"
         "Firmware update completed successfully (with 1 retry).|",
         1},
        {"port closes", {{Fault::ClosePort, 2}}, 5, "Serial port closed or failed, record 1.|", 0},
    };
    for (const Case& c : cases) {
        tqsim::Device device;
        for (const Fault& f : c.faults) device.Inject(f);
        Outcome out = Update(device, path, kQuick);
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(out.messages.All(), c.messages) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(device.UpdateRecords(), kRecords) << c.name;
            // Keeps the index below from wrapping around when there are fewer than two calls.
            ASSERT_GE(out.progress.calls.size(), 2u);
            // The last call belongs to the final record and reports 0, so the count is taken from
            // the call before it. Five refusals of one record still give 1 there, since records
            // are counted and not attempts.
            EXPECT_EQ(out.progress.calls[out.progress.calls.size() - 2][2], c.retriedAtEnd)
                << c.name;
        }
    }
}

TEST(UpdateTransfer, FinalRecordAloneSendsOnlyTheStart) {
    TempDir dir;
    // The first line is skipped because it does not begin with a hexadecimal digit. What is left
    // is the length 0000 and the check value 0000, which matches the CRC's starting value of 0 as
    // no digit comes before the final record.
    std::string path = dir.Write("empty.txt", "# nothing to update\n00000000\n");
    tqsim::Device device;
    Outcome out = Update(device, path, kQuick);
    EXPECT_EQ(out.result, 0) << out.messages.All();
    EXPECT_EQ(out.messages.All(), "Firmware update completed successfully.|");
    EXPECT_EQ(out.progress.calls, (std::vector<std::array<uint32_t, 3>>{{0, 0, 0}}));
    // The final record's length never goes out: after the start command only the
    // session end follows.
    std::string received = device.Received();
    size_t start = received.find("U\n");
    // Must stop the test here: substr throws when it is given npos as its start.
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(received.substr(start), "U\n!\r");
    EXPECT_TRUE(device.UpdateRecords().empty());
}

TEST(UpdateTransfer, FileChangedAfterItsCheckIsNoSuccess) {
    // The sender meets a file that no longer passes the check: records cut short of
    // the final record, or a character that is no digit.
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        // Counts whole records only. For the text with 0001zz the length 0001 has already gone out
        // when the first z is met, but no data follows it, so the device still holds just the
        // first record.
        size_t recordsSent;
    } cases[] = {
        {"no final record", "0002abcd\n", 1},
        {"not a digit", "0002abcd\n0001zz\n", 1},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("changed.txt", c.text);
        tqsim::Options options;
        options.waitingForUpdate = true;
        tqsim::Device device(options);
        Port port(device);
        Messages messages;
        DownloadContext ctx;
        InitDownloadContext(&ctx, Messages::Callback, &messages, nullptr, nullptr);
        ctx.imageKind = ImageUpdate;
        // The sender reads through the open file; the path is needed for the text of the failure
        // message.
        ctx.path = path.c_str();
        ctx.file = fopen(path.c_str(), "r");
        ctx.handle = port.Fd();
        uint32_t retried = 0;
        // Calls the sender directly, without ValidateUpdateFile before it, which stands for a file
        // that was altered between the two passes.
        EXPECT_EQ(SendUpdateFile(&ctx, TQF_DEVICE_WAITING, &retried), 4) << c.name;
        EXPECT_EQ(messages.All(), "Update file \"" + path + "\" failed integrity check.|")
            << c.name;
        EXPECT_EQ(device.UpdateRecords().size(), c.recordsSent) << c.name;
        FreeDownloadContext(&ctx);
    }
}
