// Downloads and verifications against the simulated device: round trips in both
// loader dialects, and every injected fault ending in its result code.
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;
using tqsim::Fault;
using tqsim::Space;

namespace {

// Runs one whole session through RunExport against the device. The returned Outcome carries the
// result code, the messages and the progress calls, so each test can check all three from a single
// call.
Outcome Download(tqsim::Device& device, const std::string& path, uint32_t flags) {
    return RunExport(TQDownloadEx, device, path, flags);
}

// Builds a text-record image for a device named "TQ24". The default version 1.0.0 is below the
// simulated firmware's 2.1.0, so the version check passes unless a test asks for a newer one.
std::string CodeImage(const std::vector<uint8_t>& code, std::vector<uint8_t> version = {1, 0, 0}) {
    return TextImage(code, "TQ24", version);
}

// Builds a five-record image: S with the device name, two code records, E with the Persistent
// bytes from address 1, and X. The code is split at byte 128, so it must hold at least 128 bytes
// or the iterators run past its end. With 300 bytes the records hold 128 and 172.
std::string TqcImage(const std::vector<uint8_t>& code, const std::vector<uint8_t>& persistent,
                     char codeLetter = 'f') {
    return TqcHeader() + TqcRecord('S', 0, {'T', 'Q', '2', '4'}) +
           TqcRecord(codeLetter, 0, std::vector<uint8_t>(code.begin(), code.begin() + 128), true) +
           TqcRecord(codeLetter, 128, std::vector<uint8_t>(code.begin() + 128, code.end()), true) +
           TqcRecord('E', 1, persistent) + TqcRecord('X', 0, {});
}

// A download with one injected fault and what must come of it.
struct FaultCase {
    const char* name;
    // The path of an image file already written, not the image text itself.
    std::string image;
    Fault fault;
    // The code the export must return. Several failures share one: 12 follows repeated N answers,
    // repeated V answers and a signature mismatch alike, so the messages are needed to tell them
    // apart.
    int32_t result;
    int arrivals;  // records the device received, repeats included
    // The whole message log in order, each message followed by '|'. It is compared as one string,
    // so an extra, missing or repeated message fails the case.
    std::string messages;
    tqsim::Dialect dialect = tqsim::Dialect::Gt;
    uint32_t flags = TQF_DOWNLOAD;
};

// Runs the cases; a download that succeeds must leave the code in Flash.
void CheckFaults(const FaultCase* begin, const FaultCase* end, const std::vector<uint8_t>& code) {
    // The checks in this loop are EXPECTs, so one failing case does not keep the later ones from
    // running; the case name in the output tells which one failed.
    for (const FaultCase* c = begin; c != end; ++c) {
        tqsim::Options options;
        options.dialect = c->dialect;
        // Each case gets a fresh device. Arrivals then count from 1 again, and Flash reads 0xFF
        // until this case's download writes it, so an earlier success cannot hide a later failure.
        tqsim::Device device(options);
        // The fault has to be in place before the session starts, because its arrival number
        // counts from the device's first record.
        device.Inject(c->fault);
        Outcome run = Download(device, c->image, kQuick | c->flags);
        EXPECT_EQ(run.result, c->result) << c->name;
        EXPECT_EQ(run.messages.All(), c->messages) << c->name;
        EXPECT_EQ(device.Arrivals(), c->arrivals) << c->name;
        // Only a successful run promises the complete code in Flash. A run that fails midway may
        // have stored some of its records, so its contents are left unchecked.
        if (c->result == 0) {
            EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code) << c->name;
        }
    }
}

}  // namespace

// The 100 code bytes take seven records of up to 16 bytes (six full, one of 4). With the version,
// device name, Persistent header and end records that makes the 11 counted below. Verification
// repeats the pass, giving 2 x 11 progress calls.
TEST(TextDownload, RoundTripWithVerifyInBothDialects) {
    TempDir dir;
    std::vector<uint8_t> code = Pattern(100, 5);
    // The leading comment line must be skipped by the image reader and must not count as a record;
    // the progress total of 11 would show it if it did.
    std::string path = dir.Write("prog.tqb", "; made by the tests\n" + CodeImage(code));
    for (tqsim::Dialect dialect : {tqsim::Dialect::Gt, tqsim::Dialect::Percent}) {
        tqsim::Options options;
        options.dialect = dialect;
        tqsim::Device device(options);
        Outcome run = Download(device, path, kQuick | TQF_DOWNLOAD | TQF_VERIFY);
        // Fatal on purpose: after a failed session the memory and progress checks below would only
        // add noise.
        ASSERT_EQ(run.result, 0) << run.messages.All();
        EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code);
        // The header: the code's size, 100, and the CRC-16 of the code and two zero bytes,
        // 0x4085 (worked out apart from this code).
        EXPECT_EQ(device.Read(Space::Persistent, 8, 4),
                  std::vector<uint8_t>({0x64, 0x00, 0x85, 0x40}));
        EXPECT_EQ(run.messages.All(),
                  "Download completed successfully.|Verification completed successfully.|");
        // 11 records counted, the device name record never sent: 10 per pass plus completion.
        ASSERT_EQ(run.progress.calls.size(), 22u);
        // The first call of the download pass; calls[10] is the last one of that pass, where the
        // count reaches the total. The size check above must stay fatal, since it guards these
        // indexes.
        EXPECT_EQ(run.progress.calls[0], (std::array<uint32_t, 3>{1, 11, 0}));
        EXPECT_EQ(run.progress.calls[10], (std::array<uint32_t, 3>{11, 11, 0}));
        // The start of the device name record as it stands in the image: count 05, address 0000,
        // type 59, then 54 51 32 34, which is "TQ24" in ASCII. Looking through every byte the
        // device received proves that the record was held back.
        EXPECT_EQ(device.Received().find(":0500005954513234"), std::string::npos);
        // Without TQF_STAY_IN_LOADER a finished session must leave the device running its program.
        EXPECT_FALSE(device.InLoader());
    }
}

// The flags here leave out kQuick so that the speed change takes place and its commands can be
// checked. The 300 code bytes go out as 128 and 172, which appear as the hex counts 0080 and 00ac
// in the '%' commands; the 5 Persistent bytes appear as 0005 at address 0001.
TEST(TqcDownload, RoundTripWithVerifyInBothDialects) {
    TempDir dir;
    std::vector<uint8_t> code = Pattern(300, 9);
    std::vector<uint8_t> persistent = {7, 6, 5, 4, 3};
    struct Case {
        tqsim::Dialect dialect;
        uint32_t flags;
        // For '%', the upper-case F and E commands write and the lower-case f and e commands
        // verify. The B commands end in hex 0f and 5f, the divisors 15 and 95.
        std::vector<std::string> commands;  // the loader commands of the session
    } cases[] = {
        // Binary records after "L" and "V"; speed changes with '>' and '<'.
        {tqsim::Dialect::Gt, TQF_HANDLE | TQF_ATN_CHAR, {">", "L", "V", "<", "!"}},
        // Text commands; the speed change sends baud divisors 15 and 95.
        {tqsim::Dialect::Percent,
         TQF_HANDLE | TQF_ATN_CHAR,
         {"B 1000f", "A 0000", "F 0080", "A 0080", "F 00ac", "A 0001", "E 0005", "f 00ac", "e 0005",
          "B 1005f", "X"}},
    };
    std::string path = dir.Write("prog.tqc", TqcImage(code, persistent));
    for (const Case& c : cases) {
        tqsim::Options options;
        options.dialect = c.dialect;
        tqsim::Device device(options);
        Outcome run = Download(device, path, c.flags | TQF_DOWNLOAD | TQF_VERIFY);
        ASSERT_EQ(run.result, 0) << run.messages.All();
        EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code);
        EXPECT_EQ(device.Read(Space::Persistent, 1, persistent.size()), persistent);
        EXPECT_EQ(run.messages.All(),
                  "Download completed successfully.|Verification completed successfully.|");
        // The last progress call belongs to the verification pass and counts all five records: S,
        // two code records, E and X.
        EXPECT_EQ(run.progress.calls.back(), (std::array<uint32_t, 3>{5, 5, 0}));
        std::vector<std::string> commands = device.Commands();
        // Each command only has to occur somewhere in the session. Neither its position nor the
        // number of repeats is checked, so the lists may leave out commands such as the
        // verification of the first code record.
        for (const std::string& command : c.commands)
            EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
                << command;
        EXPECT_FALSE(device.InLoader());
    }
}

// A record refused with N or V is sent three times in all before the download gives up. N at
// arrivals 3, 4 and 5 therefore ends with 5 arrivals and result 12, while two N answers add two
// repeats to the 7 records and succeed with 9. A lost byte or a missing answer is not repeated:
// the wait runs out with result 9.
TEST(TextDownload, InjectedFaults) {
    TempDir dir;
    std::string path = dir.Write("prog.tqb", CodeImage(Pattern(64, 1)));
    // Asks for firmware 3.0.4 while the simulated device has 2.1.0. Its case uses a fault at
    // arrival 99, which is never reached, so the refusal comes from the version record alone.
    std::string oldFirmware = dir.Write("new.tqb", CodeImage(Pattern(16, 1), {3, 0, 4}));
    std::string shortVersion =
        dir.Write("short.tqb", HexLine(0x58, 0, {3}) + HexLine(0, 0, {1}) + ":00000001ff\n");
    // Verification goes on with the arrival count but numbers its records from 1 again. V at
    // arrivals 8 and 9 makes 14 + 2 = 16 arrivals; a third V at arrival 10 stops the run with an
    // error that names record 1.
    const uint32_t verify = TQF_DOWNLOAD | TQF_VERIFY;
    // Completion of the download is reported before verification begins, so this message stays in
    // the log even when the verification then fails.
    const std::string downloaded = "Download completed successfully.|";
    // Records sent: 1 version, 2 to 5 code, 6 Persistent, 7 end; verification 8 to 14.
    const FaultCase cases[] = {
        {"three N answers",
         path,
         {Fault::Answer, 3, 3, 'N'},
         12,
         5,
         "Negative acknowledgement from device, record 3.|"},
        {"N, N, A goes on",
         path,
         {Fault::Answer, 3, 2, 'N'},
         0,
         9,
         "Download completed successfully.|"},
        // A device that floods the line gets one message for the whole run of bytes.
        {"a flood of stray bytes",
         path,
         {Fault::Flood, 3, 1, 'x', 20000},
         0,
         7,
         "Unexpected device response (0x78 and 19999 more bytes), record 3.\r\n|" + downloaded},
        {"three V answers to code",
         path,
         {Fault::Answer, 2, 3, 'V'},
         12,
         4,
         "Verification error, record 2.|"},
        {"firmware too old",
         oldFirmware,
         {Fault::Answer, 99, 1, 'A'},
         11,
         1,
         "Device failed firmware version check, v3.0.4 or later is required.|"},
        // A version record of one byte is no record of an image: refused before the port.
        {"version record with one byte",
         shortVersion,
         {Fault::Answer, 1, 1, 'V'},
         3,
         0,
         "File \"" + shortVersion +
             "\" does not contain a proper download image (line 1: bad version record).|"},
        {"V to the version record while verifying is retried",
         path,
         {Fault::Answer, 8, 2, 'V'},
         0,
         16,
         downloaded + "Verification completed successfully.|",
         tqsim::Dialect::Gt,
         verify},
        {"three V to the version record while verifying",
         path,
         {Fault::Answer, 8, 3, 'V'},
         12,
         10,
         downloaded + "Verification error, record 1.|",
         tqsim::Dialect::Gt,
         verify},
        {"silent on the version check",
         path,
         {Fault::StopAnswering, 1},
         10,
         1,
         "No response to firmware version check.  Please update your firmware.|"},
        {"device stops mid-transfer",
         path,
         {Fault::StopAnswering, 4},
         9,
         4,
         "No response from device, record 4.|"},
        {"dropped byte",
         path,
         {Fault::DropByte, 3, 1, 'N', 12},
         9,
         3,
         "No response from device, record 3.|"},
        {"corrupted byte is retried",
         path,
         {Fault::CorruptByte, 3, 1, 'N', 12},
         0,
         8,
         "Download completed successfully.|"},
        {"unexpected answer",
         path,
         {Fault::Answer, 5, 1, 'Q'},
         9,
         5,
         "Unexpected device response (0x51), record 5.\r\n|No response from device, record 5.|"},
        // A line that goes dead is the port's failure, whatever record it meets.
        {"port closes at the version check",
         path,
         {Fault::ClosePort, 1},
         5,
         1,
         "Serial port closed or failed, record 1.|"},
        {"port closes mid-transfer",
         path,
         {Fault::ClosePort, 3},
         5,
         3,
         "Serial port closed or failed, record 3.|"},
    };
    // The code must match the pattern written to prog.tqb, the image behind every case that
    // expects success. The other two images are always refused, so their contents are never
    // compared.
    CheckFaults(std::begin(cases), std::end(cases), Pattern(64, 1));
}

// In the '>' dialect every record is an arrival, so arrival and record numbers agree until a
// repeat. In the '%' dialect only data commands count: S and X cause none, so arrival 1 is record
// 2 and arrival 2 is record 3. An unexpected answer ends these downloads at once with 13, where a
// text download goes on waiting and ends with 9.
TEST(TqcDownload, InjectedFaults) {
    TempDir dir;
    // 256 bytes fill both code records with exactly 128 bytes each.
    std::vector<uint8_t> code = Pattern(256, 2);
    std::string path = dir.Write("prog.tqc", TqcImage(code, {1, 2}));
    // The same image with code letter 'F' instead of 'f'. The '%' loader case must stop at record
    // 2 before any data command goes out, hence its 0 arrivals.
    std::string scrambled = dir.Write("scrambled.tqc", TqcImage(code, {1, 2}, 'F'));
    // Records: 1 S, 2 and 3 code, 4 E, 5 X.
    const FaultCase cases[] = {
        {"three N answers",
         path,
         {Fault::Answer, 2, 3, 'N'},
         12,
         4,
         "Negative acknowledgement from device, record 2.|"},
        {"three V answers",
         path,
         {Fault::Answer, 3, 3, 'V'},
         12,
         5,
         "Verification error, record 3.|"},
        {"signature mismatch",
         path,
         {Fault::Answer, 1, 1, 'S'},
         12,
         1,
         "Device signature mismatch.|"},
        {"unexpected answer",
         path,
         {Fault::Answer, 2, 1, '?'},
         13,
         2,
         "Unexpected device response (0x3f), record 2.\r\n|"},
        {"dropped byte",
         path,
         {Fault::DropByte, 3, 1, 'N', 40},
         9,
         3,
         "No response from device, record 3.|"},
        {"corrupted byte is retried",
         path,
         {Fault::CorruptByte, 2, 1, 'N', 40},
         0,
         6,
         "Download completed successfully.|"},
        {"device stops mid-transfer",
         path,
         {Fault::StopAnswering, 2},
         9,
         2,
         "No response from device, record 3.|",
         tqsim::Dialect::Percent},
        {"'%' data refused three times",
         path,
         {Fault::Answer, 1, 3, 'N'},
         12,
         3,
         "Negative acknowledgement from device, record 2.|",
         tqsim::Dialect::Percent},
        {"'%' unexpected answer",
         path,
         {Fault::Answer, 1, 1, 'Z'},
         13,
         1,
         "Unexpected device response (0x5a), record 2\r\n.\r\n|",
         tqsim::Dialect::Percent},
        {"port closes mid-transfer",
         path,
         {Fault::ClosePort, 2},
         5,
         2,
         "Serial port closed or failed, record 2.|"},
        {"'%' port closes mid-transfer",
         path,
         {Fault::ClosePort, 2},
         5,
         2,
         "Serial port closed or failed, record 3.|",
         tqsim::Dialect::Percent},
        {"scrambled code on a '%' loader",
         scrambled,
         {Fault::Answer, 99},
         9,
         0,
         "Unexpected record type, record 2.|",
         tqsim::Dialect::Percent},
        // Data altered on its way in is acknowledged, then caught by reading it back.
        {"'%' verify catches altered data",
         path,
         {Fault::CorruptByte, 1, 1, 'N', 40},
         12,
         6,
         "Download completed successfully.|Verification error, record 2.|",
         tqsim::Dialect::Percent,
         TQF_DOWNLOAD | TQF_VERIFY},
    };
    // In the '%' case with altered data, the download takes 3 arrivals (two code, one Persistent).
    // The first code record then fails verification three times, at arrivals 4 to 6, which gives
    // the 6 expected.
    CheckFaults(std::begin(cases), std::end(cases), code);
}

TEST(Download, SessionEdgeCases) {
    TempDir dir;
    std::string empty = dir.Write("empty.tqb", "");
    std::string image = dir.Write("prog.tqb", CodeImage(Pattern(20, 3)));
    {
        // An empty image has nothing to load: refused before the port is touched.
        tqsim::Device device;
        Outcome run = Download(device, empty, kQuick | TQF_DOWNLOAD);
        EXPECT_EQ(run.result, 3);
        EXPECT_EQ(run.messages.All(),
                  "File \"" + empty + "\" does not contain a proper download image (no records).|");
        // Stronger than checking for zero arrivals: not even an attention character or a loader
        // command may have been sent.
        EXPECT_EQ(device.Received(), "");
    }
    {
        // Verify alone sends nothing.
        tqsim::Device device;
        Outcome run = Download(device, image, kQuick | TQF_VERIFY);
        EXPECT_EQ(run.result, 0);
        // The list must match exactly, so no load or verify command went out. Result 0 here
        // therefore does not mean that the device's memory was compared with the image.
        EXPECT_EQ(device.Commands(), std::vector<std::string>{"!"});
    }
    {
        // The progress callback cancels before the record goes out.
        tqsim::Device device;
        // The port is opened by hand here because the progress object needs its cancel point set
        // before the transfer starts.
        Port port(device);
        Progress progress;
        // Progress is reported before its record is sent. Cancelling at 2 lets the first record
        // through and holds back the second, hence one arrival and result 14.
        progress.cancelAt = 2;
        EXPECT_EQ(TQDownload(image.c_str(), port.Handle(), kQuick | TQF_DOWNLOAD,
                             Progress::Callback, &progress),
                  14);
        EXPECT_EQ(device.Arrivals(), 1);
    }
    {
        // The image's device name against the identified device.
        tqsim::Options options;
        // Only the name in front of the version takes part in the comparison, as the message
        // quotes "TQ40" alone. The mismatch must be found before any record is sent, so the
        // arrivals stay at 0.
        options.identity = "TQ40 v2.0";
        tqsim::Device device(options);
        Outcome run = Download(device, image, kQuick | TQF_DOWNLOAD | TQF_CHECK_ID);
        EXPECT_EQ(run.result, 17);
        EXPECT_EQ(run.messages.All(),
                  "Download image is for \"TQ24\", device identified as \"TQ40\".|");
        EXPECT_EQ(device.Arrivals(), 0);
    }
    {
        // Identification reported, then the download; the session stays open with 0x2000.
        tqsim::Device device;
        Outcome run =
            Download(device, image,
                     kQuick | TQF_DOWNLOAD | TQF_REPORT_ID | TQF_CHECK_ID | TQF_STAY_IN_LOADER);
        EXPECT_EQ(run.result, 0);
        // The report gives the identity in full, version included, and comes before the download's
        // own message.
        EXPECT_EQ(run.messages.All(), "TQ24 v2.1.0|Download completed successfully.|");
        EXPECT_TRUE(device.InLoader());
    }
}

// A silent device enters its loader but never prompts, so the session must end with 7 before any
// record is sent.
TEST(Download, SilentDeviceFailsAttention) {
    TempDir dir;
    std::string image = dir.Write("prog.tqb", CodeImage(Pattern(20, 3)));
    tqsim::Options options;
    options.silent = true;
    tqsim::Device device(options);
    uint64_t start = MonotonicUs();
    // With a speed change the device gets a second wait at the run speed.
    Outcome run = Download(device, image, TQF_HANDLE | TQF_ATN_CHAR | TQF_DOWNLOAD);
    EXPECT_EQ(run.result, 7);
    // Only a lower bound is checked, showing that the waits really took place. An upper bound
    // would make the test depend on how busy the machine is.
    EXPECT_GE(MonotonicUs() - start, 1000000u);
    EXPECT_EQ(run.messages.All(), "Device failed to respond to the ATN signal.|");
    EXPECT_EQ(device.Arrivals(), 0);
}

TEST(Download, SimulatedDeviceAnswersAreNotAwaited) {
    TempDir dir;
    std::vector<uint8_t> code = Pattern(40, 4);
    std::string image = dir.Write("prog.tqb", CodeImage(code));
    tqsim::Device device;
    // Whatever the ATN flags, a simulated device is attended by the ATN character.
    device.Inject({Fault::StopAnswering, 1});
    // The device falls silent only from the first record on, so it still answers the attention
    // character. Success then shows that neither pass waits for record answers.
    Outcome run = Download(device, image, TQF_HANDLE | TQF_SIMULATED | TQF_DOWNLOAD | TQF_VERIFY);
    EXPECT_EQ(run.result, 0) << run.messages.All();
    // As the host does not wait for answers, its last bytes may still be on their way when it
    // returns. Read first lets the device take in everything sent, so this comparison does not
    // race with the device's thread.
    EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code);

    tqsim::Options options;
    options.silent = true;
    tqsim::Device silent(options);
    // The prompt after the attention character is still required with TQF_SIMULATED: a device that
    // is silent from the start fails with 7.
    EXPECT_EQ(Download(silent, image, TQF_HANDLE | TQF_SIMULATED | TQF_DOWNLOAD).result, 7);
}

// With TQF_CHECK_ID the S record is compared on the host's side: as a name with '>', where "tq24"
// matches "TQ24" regardless of case, and as raw signature bytes with '%'. A mismatch gives 17,
// unlike the 12 that follows when the device itself answers the record with S.
TEST(TqcDownload, SignatureRecordAgainstTheIdentifiedDevice) {
    TempDir dir;
    std::string x = TqcRecord('X', 0, {});
    struct Case {
        const char* name;
        tqsim::Options options;
        std::string signature;  // the S record's data
        int32_t result;
        std::string messages;
    } cases[] = {
        {"'>' name matches", tqsim::Options(), "tq24", 0, "Download completed successfully.|"},
        {"'>' name differs", tqsim::Options(), "TQ40", 17,
         "Download image is for \"TQ40\", device identified as \"TQ24\".|"},
        {"'%' signature bytes match", tqsim::Options(), "\x1e\x95\x0f", 0,
         "Download completed successfully.|"},
        {"'%' signature bytes differ", tqsim::Options(), "\x1e\x95\x02", 17,
         "Download image is for a device with signature \"1e9502\", the actual device signature is "
         "\"1e950f\".|"},
    };
    // The last two cases need the '%' dialect. The indexes depend on the order of the table, so a
    // case inserted before them has to be reflected here.
    cases[2].options.dialect = cases[3].options.dialect = tqsim::Dialect::Percent;
    for (const Case& c : cases) {
        std::string path = dir.Write(
            "s.tqc",
            TqcHeader() +
                TqcRecord('S', 0, std::vector<uint8_t>(c.signature.begin(), c.signature.end())) +
                TqcRecord('E', 4, {9}) + x);
        tqsim::Device device(c.options);
        Outcome run = Download(device, path, kQuick | TQF_DOWNLOAD | TQF_CHECK_ID);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(run.messages.All(), c.messages) << c.name;
        // The E record writes 9 to Persistent address 4. After a mismatch the byte must still read
        // 0xFF, as never written, which proves that the session stopped before changing the
        // device.
        EXPECT_EQ(device.Read(Space::Persistent, 4, 1),
                  std::vector<uint8_t>{c.result == 0 ? uint8_t{9} : uint8_t{0xFF}})
            << c.name;
    }
}

TEST(Download, DiagnosticFlags) {
    TempDir dir;
    std::string path = dir.Write("p.tqb", CodeImage({1, 2}));
    tqsim::Device device;
    // SetDiagFlags names no session or device: the setting applies to the downloads that follow
    // until it is changed again.
    SetDiagFlags(DiagReportAcks);
    Outcome run = Download(device, path, kQuick | TQF_DOWNLOAD);
    // A simulated device's records are acknowledged alike; its load command is not awaited.
    Outcome simulated = Download(device, path, kQuick | TQF_SIMULATED | TQF_DOWNLOAD);
    // Bit 0: waits never time out.
    SetDiagFlags(DiagNoTimeouts);
    // A deadline of zero would normally have expired at once, which makes it the quickest probe of
    // the flag without a real wait.
    EXPECT_FALSE(Deadline(0).Expired());
    // Must be cleared before the test ends, or later tests that rely on a timeout could wait
    // forever. The check above is not fatal, so this line is reached even when it fails.
    SetDiagFlags(0);
    EXPECT_TRUE(Deadline(0).Expired());
    EXPECT_EQ(run.result, 0);
    // Two code bytes fit in one record, so four are sent: version, code, Persistent header and
    // end. The simulated run below reports the same four but has no line for the load command.
    EXPECT_EQ(run.messages.All(),
              "Received ack for download command.\n|Affirmative response, record 1.|"
              "Affirmative response, record 2.|Affirmative response, record 3.|"
              "Affirmative response, record 4.|Download completed successfully.|");
    EXPECT_EQ(simulated.result, 0);
    EXPECT_EQ(simulated.messages.All(),
              "Affirmative response, record 1.|Affirmative response, record 2.|"
              "Affirmative response, record 3.|Affirmative response, record 4.|"
              "Download completed successfully.|");
}
