// The boot loader's framing and answers, checked at the byte level: requests are
// captured by a port that records what is written and how the modem lines move,
// answers come through a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <thread>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "ravlet/esp_loader.h"
#include "ravlet/tests/test_support.h"
#include "testing/support/pty.h"

namespace {

// A port that is never opened: it keeps what is written, modem-line words and breaks.
class RecordingChannel : public SerialChannel {
public:
    bool IsOpen() const override { return true; }
    int Write(const uint8_t* bytes, size_t count) override {
        written.insert(written.end(), bytes, bytes + count);
        return 0;
    }
    int SetModemLines(uint16_t lineWord) override {
        events.push_back(lineWord);
        return 0;
    }
    int SendBreak(unsigned milliseconds) override {
        events.push_back(int(0x10000 + milliseconds));
        return 0;
    }
    std::vector<uint8_t> written;
    std::vector<int> events;
};

TEST(Framing, SyncRequestBytes) {
    RecordingChannel channel;
    EspLoader loader(channel);
    uint8_t data[36] = {0x07, 0x07, 0x12, 0x20};
    memset(data + 4, 0x55, 32);
    DataPiece piece = {data, sizeof data};
    ASSERT_EQ(loader.SendRequest(kSync, 0, &piece, 1), 0);
    std::vector<uint8_t> expected = {0xC0, 0x00, 0x08, 0x24, 0, 0, 0, 0, 0, 0x07, 0x07, 0x12, 0x20};
    expected.insert(expected.end(), 32, 0x55);
    expected.push_back(0xC0);
    EXPECT_EQ(channel.written, expected);
    channel.written.clear();
    EXPECT_EQ(loader.SendRequest(0, 0, &piece, 1), 0);
    EXPECT_TRUE(channel.written.empty());
}

TEST(Framing, EscapesInHeaderAndData) {
    RecordingChannel channel;
    EspLoader loader(channel);
    const uint8_t data[] = {0xC0, 0x01, 0xDB, 0xDC};
    // The checksum field 0x0000DBC0 needs escapes too.
    DataPiece piece = {data, sizeof data};
    ASSERT_EQ(loader.SendRequest(kMemData, 0xDBC0, &piece, 1), 0);
    const std::vector<uint8_t> expected = {0xC0, 0x00, 0x07, 0x04, 0x00, 0xDB, 0xDC, 0xDB, 0xDD,
                                           0x00, 0x00, 0xDB, 0xDC, 0x01, 0xDB, 0xDD, 0xDC, 0xC0};
    EXPECT_EQ(channel.written, expected);
    EXPECT_EQ(EspLoader::Checksum(data, sizeof data), uint8_t(0xEF ^ 0xC0 ^ 0x01 ^ 0xDB ^ 0xDC));
}

// A loader on a pseudo-terminal whose answers the test writes by hand.
class PtyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(channel.Open(line.Path().c_str(), 115200, 0), 0); }
    void TearDown() override { channel.Close(); }
    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(write(line.Master(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
        usleep(20000);
    }

    vdtest::Pty line{false};
    SerialChannel channel;
    EspLoader loader{channel};
};

TEST_F(PtyTest, Answers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        int result;
        uint32_t value;
    };
    const std::vector<Case> cases = {
        {"success",
         {0xC0, 0x01, 0x0A, 0x02, 0x00, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC0},
         2,
         0x12345678},
        {"escaped value",
         {0xC0, 0x01, 0x0A, 0x02, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0, 0, 0, 0, 0xC0},
         2,
         0xDBC0},
        {"error body", {0xC0, 0x01, 0x0A, 0x02, 0x00, 0, 0, 0, 0, 0x01, 0x05, 0xC0}, 0, 0},
        {"long body", {0xC0, 0x01, 0x0A, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0xC0}, 0, 0},
        {"wrong direction",
         {0xC0, 0x00, 0x0A, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0xC0},
         kErrDirection,
         0},
        {"wrong command", {0xC0, 0x01, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0xC0}, kErrDirection, 0},
        {"no start", {0x01, 0x0A, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0xC0}, kErrFraming, 0},
        {"bad escape",
         {0xC0, 0x01, 0xDB, 0x00, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0xC0},
         kErrFraming,
         0},
        {"end inside", {0xC0, 0x01, 0x0A, 0xC0, 0xC0}, kErrFraming, 0},
        {"cut short", {0xC0, 0x01, 0x0A, 0x02, 0x00, 0, 0}, kErrFrameShort, 0},
        {"no end", {0xC0, 0x01, 0x0A, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0x55, 0x55}, kErrFraming, 0},
        {"silence", {}, kErrTimeout, 0},
    };
    for (const Case& c : cases) {
        channel.Rx().Purge();
        if (!c.answer.empty()) Send(c.answer);
        uint32_t value = 0;
        EXPECT_EQ(loader.ReadResponse(kReadReg, &value, 200), c.result) << c.what;
        if (c.result == 2) {
            EXPECT_EQ(value, c.value) << c.what;
        }
    }
}

TEST_F(PtyTest, CommandsFailWithoutAValidAnswer) {
    // The request goes out first and purges what came before; the answer follows.
    std::thread loader_side([this] {
        usleep(50000);
        Send({0xC0, 0x01, 0x0A, 0x02, 0x00, 0, 0, 0, 0, 0x01, 0x05, 0xC0});
    });
    uint32_t value = 0;
    EXPECT_EQ(loader.ReadReg(0x3FF00050, &value), kErrCommand);
    loader_side.join();
    // A silent loader: a FLASH_BEGIN without erasing waits half a second, not the ten
    // seconds of an erase (the bound in between leaves room for a busy machine).
    uint64_t start = NowMs();
    EXPECT_EQ(loader.FlashBegin(0, 0), kErrCommand);
    uint64_t waited = NowMs() - start;
    EXPECT_GE(waited, 450u);
    EXPECT_LT(waited, 5000u);
}

// A line that hangs up brings no answer: the wait ends at once, even where answers are
// awaited without a time-out.
TEST_F(PtyTest, HungUpLineEndsTheWait) {
    loader.diagCode = 1;
    line.Hangup();
    uint32_t value = 0;
    EXPECT_EQ(loader.ReadResponse(kReadReg, &value, 200), kErrTimeout);
}

TEST(Reset, SequencesOnTheModemLines) {
    const int brk = 0x10000;
    struct Case {
        int mode;
        bool run;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {kResetNone, false, {}},
        {kResetNone, true, {}},
        {kResetAuto, false, {kRtsSet | kDtrClear, kDtrSet, kDtrClear, kRtsClear}},
        {kResetAuto, true, {kDtrSet, kDtrClear}},
        {kResetCk, false, {kRtsSet | kDtrSet, kRtsClear, kDtrClear}},
        {kResetCk, true, {kRtsSet | kDtrClear, kRtsClear}},
        {kResetWifio, false, {kDtrClear, kDtrSet, kDtrClear, brk + 250}},
        {kResetWifio, true, {kDtrClear, kDtrSet, kDtrClear}},
        {kResetNodemcu, false, {kRtsSet | kDtrClear, kRtsClear | kDtrSet, kRtsSet}},
        {kResetNodemcu, true, {kRtsSet | kDtrClear, kRtsClear | kDtrClear}},
        {kResetDtrOnly, false, {kDtrSet, kDtrClear}},
        {kResetDtrOnly, true, {kDtrSet, kDtrClear}},
    };
    for (const Case& c : cases) {
        RecordingChannel channel;
        EspLoader loader(channel);
        EXPECT_EQ(loader.ResetDevice(c.mode, c.run), 0);
        EXPECT_EQ(channel.events, c.events) << "mode " << c.mode << (c.run ? " run" : " loader");
    }
}

TEST(Reset, ConnectedLoaderSendsNothing) {
    RecordingChannel channel;
    EspLoader loader(channel);
    loader.connected = true;
    EXPECT_EQ(loader.Connect(kResetAuto), 0);
    EXPECT_TRUE(channel.written.empty());
    EXPECT_TRUE(channel.events.empty());
}

// The loader jumps to the flash reader at a fixed entry, and the tool fills in the
// first three words.
TEST(FlashReader, EntryAndParameterWords) {
    RunResult run =
        vdtest::RunProgram({"xtensa-lx106-elf-nm", RAVLET_TEST_BUILD "/../flashread.elf"});
    ASSERT_EQ(run.status, 0) << run.err;
    char entry[32];
    snprintf(entry, sizeof entry, "%08x T entry\n", kStubEntry);
    for (const char* symbol : {"40100000 t p_addr\n", "40100004 t p_size\n", "40100008 t p_count\n",
                               static_cast<const char*>(entry)})
        EXPECT_NE(run.out.find(symbol), std::string::npos) << symbol << run.out;
}

TEST(SerialChannel, PortNames) {
    EXPECT_EQ(SerialChannel::DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(SerialChannel::DevicePath("//./COM12"), "/dev/ttyS11");
    EXPECT_EQ(SerialChannel::DevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    SerialChannel channel;
    EXPECT_EQ(channel.Open("/nonexistent/tty", 115200, 0), -1);
    EXPECT_FALSE(channel.IsOpen());
}

}  // namespace
