// Identification, configuration items and Persistent reads against the simulated device.
#include "downloader/lib/devinfo.h"
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/operations.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;
using tqsim::Space;

namespace {

// With tqcRecords off the device still speaks the default '>' dialect, but Configure then goes
// through text records and ends with a message of its own.
tqsim::Options GtWithoutRecords() {
    tqsim::Options options;
    options.tqcRecords = false;
    return options;
}

tqsim::Options Percent() {
    tqsim::Options options;
    options.dialect = tqsim::Dialect::Percent;
    return options;
}

}  // namespace

// Both devices get the same identity text, yet the '%' loader is known by its signature, so its id
// is 1e950f and not TQ24.
TEST(Identify, BothDialects) {
    struct Case {
        const char* name;
        tqsim::Options options;
        std::string message;
        std::string id;
    } cases[] = {
        // The echo, the text, and the prompt after it.
        {"'>' loader", tqsim::Options(), "TQ24 v2.1.0", "TQ24"},
        // Signature, version, and the code size and checksum words of the header.
        {"'%' loader", Percent(), "1e950f v2.1 0120,beef", "1e950f"},
    };
    for (Case& c : cases) {
        c.options.identity = "TQ24 v2.1.0";
        tqsim::Device device(c.options);
        // Two words, low byte first: 0x20 0x01 shows as 0120 and 0xef 0xbe as beef in the '%'
        // message. TextImage puts the code size and CRC at the same address 8 in the same order.
        device.Fill(Space::Persistent, 8, {0x20, 0x01, 0xef, 0xbe});
        Port port(device);
        Messages messages;
        DownloadContext ctx;
        InitDownloadContext(&ctx, Messages::Callback, &messages, nullptr, nullptr);
        EXPECT_EQ(IdentifyDeviceCore(&ctx, port.Handle(), kQuick), 0) << c.name;
        // All() closes each line with "|", so equality also proves that exactly one message came.
        EXPECT_EQ(messages.All(), c.message + "|") << c.name;
        EXPECT_STREQ(ctx.deviceId, c.id.c_str()) << c.name;
        // An answer is not enough: the session must also be ended, and a device left in its loader
        // fails here.
        EXPECT_FALSE(device.InLoader()) << c.name;
    }
}

// A line break inside the text becomes one space, and the message then ends in \r\n, as the second
// case shows. The id stops at the first space, and a long word is cut after nine characters:
// ATmega1284P-20 gives ATmega128.
TEST(Identify, TextCleanup) {
    struct Case {
        const char* identity;
        const char* message;
        const char* id;
    } cases[] = {
        {"TQ24 v1.2", "TQ24 v1.2", "TQ24"},
        {"TQ24 v1.2\r\nBoot 3", "TQ24 v1.2 Boot 3\r\n", "TQ24"},
        {"ATmega1284P-20", "ATmega1284P-20", "ATmega128"},
    };
    for (const Case& c : cases) {
        tqsim::Options options;
        options.identity = c.identity;
        tqsim::Device device(options);
        Port port(device);
        Messages messages;
        DownloadContext ctx;
        InitDownloadContext(&ctx, Messages::Callback, &messages, nullptr, nullptr);
        EXPECT_EQ(IdentifyDeviceCore(&ctx, port.Handle(), kQuick), 0);
        EXPECT_EQ(messages.All(), std::string(c.message) + "|");
        EXPECT_STREQ(ctx.deviceId, c.id);
    }
}

TEST(Identify, NoAnswerIsAFailure) {
    // The device gives its prompt but never says what it is.
    tqsim::Options options;
    options.identifies = false;
    tqsim::Device device(options);
    Port port(device);
    Messages messages;
    // Result 9 stands for a missing answer; TQGetPersistent gives the same one below when a read
    // record goes unanswered.
    EXPECT_EQ(TQIdentify(port.Handle(), kQuick, Messages::Callback, &messages), 9);
    EXPECT_EQ(messages.All(), "No response to identification request.|");
    EXPECT_FALSE(device.InLoader());
}

// Items lie back to back with no count or separator, so the type byte alone fixes each length.
// Types 3, 0 and 2 have a fixed address and take one, two and three data bytes. 'b', 'w' and 'd'
// carry a two-byte address, low byte first, then one, two or four data bytes. A wrong length for
// one item would shift the start of those after it.
TEST(Configure, ItemsReachPersistentMemoryInEveryRecordForm) {
    // Items: 3 = 0x04 (address 19), 'w' 0x0123 = 0x34 0x12, 0 = 0x0102 (address 6),
    // 'd' 0x0200 = 4 bytes, 2 = 3 bytes (address 16), 'b' 0x0300 = 0x5a.
    const std::vector<uint8_t> items = {3,    0x04, 'w',  0x23, 0x01, 0x34, 0x12, 0, 0x02,
                                        0x01, 'd',  0x00, 0x02, 1,    2,    3,    4, 2,
                                        7,    8,    9,    'b',  0x00, 0x03, 0x5a};
    struct Case {
        const char* name;
        tqsim::Options options;
        std::string message;
    } cases[] = {
        {"text records", GtWithoutRecords(), "Configuration completed successfully.|"},
        {"binary records", tqsim::Options(), "Download completed successfully.|"},
        {"'%' commands", Percent(), "Download completed successfully.|"},
    };
    for (const Case& c : cases) {
        // A fresh device for each case, so that bytes written in one record form can't satisfy the
        // reads of the next.
        tqsim::Device device(c.options);
        Port port(device);
        Messages messages;
        EXPECT_EQ(TQConfigure(items.data(), static_cast<int32_t>(items.size()), port.Handle(),
                              kQuick, Messages::Callback, &messages),
                  0)
            << c.name;
        EXPECT_EQ(messages.All(), c.message) << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 19, 1), std::vector<uint8_t>{0x04}) << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 0x123, 2), (std::vector<uint8_t>{0x34, 0x12}))
            << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 6, 2), (std::vector<uint8_t>{0x02, 0x01}))
            << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 0x200, 4), (std::vector<uint8_t>{1, 2, 3, 4}))
            << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 16, 3), (std::vector<uint8_t>{7, 8, 9})) << c.name;
        EXPECT_EQ(device.Read(Space::Persistent, 0x300, 1), std::vector<uint8_t>{0x5a}) << c.name;
    }
}

TEST(Configure, ImageTextAndRefusedData) {
    tqsim::Device device(GtWithoutRecords());
    Port port(device);
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    // BuildConfigImage is called here without a session before it, so the handle and the dialect
    // are filled in by hand.
    ctx.handle = port.Fd();
    ctx.dialect = DialectGt;
    const uint8_t item[] = {3, 0x04};
    ASSERT_EQ(BuildConfigImage(&ctx, item, 2), 0);
    // The record reads as length 01, address 0013 (19, where item type 3 goes), type 56, data 04
    // and checksum 92. The first five bytes add up to 0x6e, and 0x92 brings the sum to 0x100,
    // which is zero in a byte.
    EXPECT_EQ(std::string(ctx.data, static_cast<size_t>(ctx.dataLength)),
              ":010013560492\n:00000001ff\n");
    // The end record counts too: one item gives two records.
    EXPECT_EQ(ctx.recordCount, 2);
    // Port owns the descriptor and closes it in its destructor, and the cases below still use it,
    // so the context gives it up before it is freed.
    ctx.handle = InvalidPort;
    FreeDownloadContext(&ctx);

    char tqc[64];
    const uint8_t data[] = {0x34, 0x12};
    // The harness builds the expected record on its own: the letter, then 000123 for the address,
    // 0002 for the length, 3412, four CRC digits and a line end, 20 characters in all.
    int n = FormatTqcRecord(tqc, data, 2, 0x123, 'E');
    EXPECT_EQ(std::string(tqc, static_cast<size_t>(n)), TqcRecord('E', 0x123, {0x34, 0x12}));
    // A count of 17, one more than TextImage puts on a line, is refused with length 0.
    EXPECT_EQ(FormatHexRecord(tqc, nullptr, 17, 0, 0), 0);

    // The first two cases start with a complete item of type 3, so the error is met after good
    // data. In the first, 'd' wants four data bytes for address 0x0010 and just one follows.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int32_t result;
        std::string messages;
    } cases[] = {
        {"ends inside an item",
         {3, 1, 'd', 0x10, 0x00, 0x05},
         16,
         "missing configuration data - 4 bytes\n|"},
        {"unknown type", {3, 1, 9, 1}, 16, "unexpected configuration data type - 9\n|"},
        {"type 5", {5, 1}, 16, "unexpected configuration data type - 5\n|"},
        {"no data", {}, 1, ""},
    };
    for (const Case& c : cases) {
        Messages messages;
        // An empty case passes a null pointer with length 0. That is an argument error, result 1
        // without a message, while bad contents give 16 and say why.
        EXPECT_EQ(TQConfigure(c.data.empty() ? nullptr : c.data.data(),
                              static_cast<int32_t>(c.data.size()), port.Handle(), kQuick,
                              Messages::Callback, &messages),
                  c.result)
            << c.name;
        EXPECT_EQ(messages.All(), c.messages) << c.name;
    }
    // A length far beyond any configuration is refused before anything is read or sent.
    const std::string before = device.Received();
    Messages messages;
    // The array holds two bytes, so reading up to the claimed length would run far past it. The
    // length is also 15 below the int32_t maximum, where adding a little more for a header would
    // overflow.
    EXPECT_EQ(TQConfigure(item, 0x7FFFFFF0, port.Handle(), kQuick, Messages::Callback, &messages),
              16);
    EXPECT_EQ(messages.All(), "configuration data too long - 2147483632 bytes\n|");
    EXPECT_EQ(device.Received(), before);
    // The device was made at the top of the test, so this covers the image built above as well as
    // the refused calls.
    EXPECT_EQ(device.Arrivals(), 0) << "nothing may be sent for refused data";
}

TEST(Persistent, ReadsInChunks) {
    // The pattern grows by 114 (mod 256) over 16 bytes, so a piece that is repeated, swapped or
    // read from the wrong place shows up in the comparison.
    std::vector<uint8_t> memory = Pattern(64, 11);
    tqsim::Options noMemoryCommand;
    noMemoryCommand.memoryCommand = false;
    struct Case {
        const char* name;
        tqsim::Options options;
    } cases[] = {
        {"'>' memory command", tqsim::Options()},
        {"'>' read records", noMemoryCommand},
        {"'%' commands", Percent()},
    };
    for (const Case& c : cases) {
        tqsim::Device device(c.options);
        device.Fill(Space::Persistent, 0x100, memory);
        Port port(device);
        // The start 0x105 is off a 16-byte boundary and 40 is no multiple of 16, so the pieces
        // can't all be full and aligned.
        std::vector<uint8_t> buffer(40, 0);
        EXPECT_EQ(
            TQGetPersistent(port.Handle(), kQuick, 0x105, 40, buffer.data(), nullptr, nullptr), 0)
            << c.name;
        // Memory was filled from 0x100, so address 0x105 is index 5 and the 40 bytes end before
        // index 45.
        EXPECT_EQ(buffer, std::vector<uint8_t>(memory.begin() + 5, memory.begin() + 45)) << c.name;
        EXPECT_FALSE(device.InLoader()) << c.name;
    }
}

// The first reply has ten digits, hence five bytes. The second has the full 32 characters, but its
// third pair is "0x", so the count stops at two. Bytes after a bad digit are not counted.
TEST(Persistent, ShortOrGarbledAnswersFail) {
    struct Case {
        const char* name;
        std::string reply;
        std::string message;
    } cases[] = {
        {"fewer bytes than asked", "0102030405",
         "Device answered 5 of 16 bytes at Persistent address 0x0100.|"},
        {"a character that is no digit", "01020x0405060708090a0b0c0d0e0f10",
         "Device answered 2 of 16 bytes at Persistent address 0x0100.|"},
    };
    for (const Case& c : cases) {
        tqsim::Options options;
        options.memoryReply = c.reply;
        tqsim::Device device(options);
        Port port(device);
        Messages messages;
        // Twenty bytes take more than one request, as the message speaks of 16. The single message
        // shows that the read ends at the first bad piece.
        std::vector<uint8_t> buffer(20, 0);
        EXPECT_EQ(TQGetPersistent(port.Handle(), kQuick, 0x100, 20, buffer.data(),
                                  Messages::Callback, &messages),
                  13)
            << c.name;
        EXPECT_EQ(messages.All(), c.message) << c.name;
        EXPECT_FALSE(device.InLoader()) << c.name;
    }
}

TEST(Persistent, ArgumentsFailuresAndSimulation) {
    tqsim::Device device;
    Port port(device);
    uint8_t buffer[20] = {};
    EXPECT_EQ(TQGetPersistent(port.Handle(), kQuick, 0, 0, buffer, nullptr, nullptr), 1);
    EXPECT_EQ(TQGetPersistent(port.Handle(), kQuick, 0, -1, buffer, nullptr, nullptr), 1);
    EXPECT_EQ(TQGetPersistent(port.Handle(), kQuick, 0, 4, nullptr, nullptr, nullptr), 1);
    // The device's memory was not filled, so the rising values 0 to 19 come from the simulation
    // flag.
    EXPECT_EQ(
        TQGetPersistent(port.Handle(), kQuick | TQF_SIMULATED, 0, 20, buffer, nullptr, nullptr), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], i);

    // A read record that is never answered ends the read with its error.
    tqsim::Options options;
    // Without the memory command the read falls back to read records, which the fault below can
    // leave unanswered.
    options.memoryCommand = false;
    tqsim::Device mute(options);
    mute.Inject({tqsim::Fault::StopAnswering, 1});
    Port mutePort(mute);
    Messages messages;
    EXPECT_EQ(
        TQGetPersistent(mutePort.Handle(), kQuick, 0, 4, buffer, Messages::Callback, &messages), 9);
    EXPECT_EQ(messages.All(), "No response from device, record 1.|");
}
