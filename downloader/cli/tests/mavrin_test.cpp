// The console downloader run as a program against the simulated TQ device and plain
// pseudo-terminals.
#include <csignal>
#include <fstream>
#include <future>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "downloader/lib/tests/harness.h"
#include "testing/support/files.h"
#include "testing/support/process.h"
#include "testing/support/pty.h"
#include "testing/support/tqbtext.h"

using harness::Pattern;
using harness::TempDir;
using tqsim::Fault;
using tqsim::Space;
using vdtest::Pty;
using vdtest::ReadText;
using vdtest::RunOptions;
using vdtest::RunResult;

namespace {

// The code of an image of `records` records: lines of 16 bytes, two records fewer.
std::vector<uint8_t> CodeBytes(int records, uint8_t seed = 1) {
    std::vector<uint8_t> bytes;
    // The two records left out are the header and the end record that CodeImage adds. For 5
    // records this gives 3 lines, 48 bytes; for 2 or fewer it gives none.
    for (int i = 0; i + 2 < records; ++i) {
        // Each line gets the next seed, so lines that are swapped or written twice show up when
        // the flash is compared.
        std::vector<uint8_t> line = Pattern(16, static_cast<uint8_t>(seed + i));
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

// A text-record image of `records` records: code lines of 16 bytes, the Persistent
// header with the code's size and CRC, and the end record.
std::string CodeImage(int records, uint8_t seed = 1) {
    const std::vector<uint8_t> code = CodeBytes(records, seed);
    // CodeBytes with the same arguments gives the expected flash content, which is how the tests
    // check a download of this image.
    return vdtest::CodeRecordLines(code) + vdtest::CodeHeaderLine(code) + vdtest::EndRecordLine;
}

// The device is named by its path, so the program takes it as a device path and not as a COM
// number.
std::string Port(const tqsim::Device& device) { return "-c" + device.Path(); }

// Runs build/bin/mavrin with MAVRIN_PORT set to the port, or unset.
RunResult RunMavrin(const std::vector<std::string>& args, RunOptions options = {},
                    const char* port = nullptr) {
    // The entry without '=' stands for the unset case. It keeps a MAVRIN_PORT of the surrounding
    // environment from supplying a port to tests that expect none.
    options.environment.push_back(port ? std::string("MAVRIN_PORT=") + port : "MAVRIN_PORT");
    std::vector<std::string> argv = {VANDREL_BIN_DIR "/mavrin"};
    argv.insert(argv.end(), args.begin(), args.end());
    return vdtest::RunProgram(argv, options);
}

// SIGINT once standard output holds the text.
RunOptions InterruptWhen(const std::string& text, unsigned afterMs = 0) {
    // The program then ends by the signal and not with a status, so callers check run.signal.
    RunOptions options;
    options.steps = {{text, "", SIGINT, afterMs}};
    return options;
}

// With this device an operation that needs the loader fails at the attention sequence.
tqsim::Options Silent() {
    tqsim::Options options;
    options.silent = true;
    return options;
}

// The device still answers the attention character; only the identification request stays without
// a reply.
tqsim::Options Unidentified() {
    tqsim::Options options;
    options.identifies = false;
    return options;
}

tqsim::Options ShortMemoryAnswers() {
    tqsim::Options options;
    // Far less than the 16 bytes a "-p" read prints, so the read has to count as failed.
    options.memoryReply = "0102";
    return options;
}

// Lengths and seeds differ, so a record that is lost, cut or out of order makes the comparison
// with UpdateRecords fail. The number of records also fixes the progress line that FirmwareUpdates
// expects.
const std::vector<std::vector<uint8_t>> kUpdateRecords = {Pattern(20, 1), Pattern(7, 2),
                                                          Pattern(33, 3)};

// A separate copy of the text in PrintUsage, with the version written out. A change to the
// options' help or to kVersion has to be made here too, or the first test fails.
const char kUsage[] =
    "Invocation:            (V1.4)\n"
    "  mavrin [<options>] [<file>]\n"
    "    where <options> are:\n"
    "    -h                 display this information\n"
    "    -a                 enter ATN test mode\n"
    "    -a<atnChar>        specify the use of an ATN character\n"
    "    -A<atnChar>        same as above but no speed change\n"
    "    -a+                specify a high ATN idle state\n"
    "    -ar                specify using RTS for ATN\n"
    "    -a<period>:<duty>  specify the ATN signal period and duty cycle\n"
    "    -b<run>:<download> specify the baud rate for running and downloading\n"
    "    -c<port>[:<speed>] specify COM port and speed by decimal values\n"
    "    -d<family>         specify the device family\n"
    "    -f<freq>           specify the device operating frequency in Hertz\n"
    "    -i                 retrieve an identification string from the device\n"
    "    -m[<log file>]     after downloading run in monitor mode\n"
    "    -s[<charCode>]     exit monitor mode when a character code is received\n"
    "    -u                 perform a firmware update using the specified file\n"
    "    -U                 same as above but without visual feedback\n"
    "    -v                 after downloading perform a verification\n"
    "    -q                 don't provide progress feedback\n"
    "    -z<code>:<value>   set device configuration\n"
    "Example: mavrin -c2 -s0x23 -m test.tqb\n";

}  // namespace

TEST(Mavrin, UsageAndMissingWork) {
    // The forms with '/' show that the program takes a slash before an option letter as it takes a
    // dash.
    for (const char* ask : {"-h", "-H", "-?", "/h", "/H", "/?", "--help"}) {
        // "-x" would be an error with status 1. Status 0 and an empty standard error show that the
        // program ended at the request for help.
        RunResult run = RunMavrin({ask, "-x"});
        EXPECT_EQ(run.status, 0) << ask;
        EXPECT_EQ(run.out, kUsage) << ask;
        EXPECT_EQ(run.err, "") << ask;
    }
    // The version is the usage's, in the form vandrel prints its own.
    RunResult version = RunMavrin({"--version", "-x"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Version 1.4\n");
    EXPECT_EQ(version.err, "");
    // Without arguments there is neither a file nor another operation, which is an error and not a
    // request for help: status 1, and the message goes to standard error.
    RunResult none = RunMavrin({});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "No file specified to download.  Use -h for help.\n");
    EXPECT_EQ(none.out, "");
}

TEST(Mavrin, OptionErrors) {
    std::vector<std::string> fullConfig(7, "-zd:0:1");  // 7 items of 7 bytes: 49
    // Some rows mark limits. Periods of 4 and 26 are refused while 10 passes, as "-a10:100" fails
    // only at its duty cycle. In "-ar26:50" the 'r' is taken as a line choice before the period is
    // read. "-c0x2" shows that a port number is not read as hexadecimal. {"-x", "-h"} shows that
    // the first bad option ends the run before the usage is printed.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-x"}, "Unrecognized option - \"-x\".\n"},
        {{"-"}, "Unrecognized option - \"-\".\n"},
        {{"-x", "-h"}, "Unrecognized option - \"-x\".\n"},
        {{"-a4:50"}, "Invalid ATN period: \"-a4:50\"\n"},
        {{"-ar26:50"}, "Invalid ATN period: \"-ar26:50\"\n"},
        {{"-a10:100"}, "Invalid ATN duty cycle: \"-a10:100\"\n"},
        {{"-a10:"}, "Invalid ATN duty cycle: \"-a10:\"\n"},
        {{"-aq"}, "Badly formatted option: \"-aq\"\n"},
        {{"-a+0x"}, "Badly formatted option: \"-a+0x\"\n"},
        {{"-A"}, "Badly formatted option: \"-A\"\n"},
        {{"-A0x100"}, "Badly formatted option: \"-A0x100\"\n"},
        {{"-b96k"}, "Invalid character in run baud rate value - \"-b96k\"\n"},
        {{"-b9600:0x10"}, "Invalid character in download baud rate value - \"-b9600:0x10\"\n"},
        {{"-cX"}, "Invalid comm channel: \"-cX\"\n"},
        {{"-cCOMx"}, "Invalid comm channel: \"-cCOMx\"\n"},
        {{"-cCOM"}, "Invalid comm channel: \"-cCOM\"\n"},
        {{"--helpme"}, "Unrecognized option - \"--helpme\".\n"},
        {{"-c0x2"}, "Invalid comm channel: \"-c0x2\"\n"},
        {{"-c2:fast"}, "Invalid comm channel speed: \"-c2:fast\"\n"},
        {{"-d"}, "Missing device family name - \"-d\"\n"},
        {{"-dpic"}, "Unrecognized device family name - \"-dpic\"\n"},
        {{"-f14.7e6"}, "Invalid character in option value - \"-f14.7e6\"\n"},
        {{"-f99999999999"}, "Invalid character in option value - \"-f99999999999\"\n"},
        {{"-l"}, "Invalid character in option value - \"-l\"\n"},
        {{"-t1x"}, "Invalid character in option value - \"-t1x\"\n"},
        {{"-s0x"}, "Invalid character in option value - \"-s0x\"\n"},
        {{"-s256"}, "Invalid character in option value - \"-s256\"\n"},
        {{"-m96oo"}, "Invalid character in option value - \"-m96oo\"\n"},
        {{"-p"}, "Invalid Persistent address specified: \"-p\"\n"},
        {{"-p0x10000"}, "Invalid Persistent address specified: \"-p0x10000\"\n"},
        {{"-z6:1"}, "Invalid device configuration - \"-z6:1\"\n"},
        {{"-z3"}, "Invalid device configuration - \"-z3\"\n"},
        {{"-z3:x"}, "Invalid device configuration - \"-z3:x\"\n"},
        {{"-zw:0x10"}, "Invalid device configuration - \"-zw:0x10\"\n"},
        {{"-zb:0x10000:1"}, "Invalid device configuration - \"-zb:0x10000:1\"\n"},
        {{"-#12a"}, "Invalid character in decimal value - \"-#12a\"\n"},
        {{"-#xfg"}, "Invalid character in hexadecimal value - \"-#xfg\"\n"},
        {{"-m/no/such/dir/log"}, "Can't create log file \"/no/such/dir/log\".\n"},
        {{""}, "Can't open file \"\" for reading.\n"},
        {{"-u", ""}, "Can't open file \"\" for reading.\n"},
    };
    for (const Case& c : cases) {
        // No port is given by option or variable, so these messages have to come before the
        // program needs one.
        RunResult run = RunMavrin(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        // The whole of standard error is compared, so a second message after the first would fail
        // the case as well.
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
    }
    // The configuration bytes must stay below 50.
    std::vector<std::string> tooMany = fullConfig;
    // "-z3:1" is an item of 2 bytes, the code and one value byte: 49 + 2 = 51, which is over the
    // limit.
    tooMany.push_back("-z3:1");
    RunResult run = RunMavrin(tooMany);
    EXPECT_EQ(run.err, "Invalid device configuration - \"-z3:1\"\n");
    // Shows that 49 bytes are still accepted: the seven items pass and the error reported is that
    // of the bad option after them. No device is needed for this.
    fullConfig.push_back("-#x1g");
    EXPECT_EQ(RunMavrin(fullConfig).err, "Invalid character in hexadecimal value - \"-#x1g\"\n");
}

TEST(Mavrin, DownloadProgressMarks) {
    TempDir dir;
    const std::string done = "Download completed successfully.\n";
    const std::string verified = "Verification completed successfully.\n";
    // With 64 records, the last one falls on a mark, and PrintProgressCB tests for a mark before
    // it tests for the end, so no " 100%" is printed. The count stays at 2, the message therefore
    // starts with a line feed, and the completion call for record 64 prints one more mark after
    // it.
    struct Case {
        // 73 * 32 + 10 is 2346 records. The 73rd mark comes at record 2336, where (233600 + 50) /
        // 2346 gives 99 in whole numbers. That resets the count of marks, so the last record,
        // which is no multiple of 32, finds no open line and prints nothing.
        int records;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        // Marks at records 32 and 64 and, after the message, at the completion call.
        {64, {}, "..\n" + done + "."},
        // The last record closes the line of marks.
        {70, {}, ".. 100%\n" + done},
        {70, {"-v"}, ".. 100%\n" + done + ".. 100%\n" + verified},
        {70, {"-q", "-v"}, ""},
        // The 73rd mark ends the line with the percentage; the completion adds nothing.
        {73 * 32 + 10, {}, std::string(73, '.') + " 99%\n" + done},
    };
    for (const Case& c : cases) {
        // A new device for each case, so flash written by an earlier case cannot satisfy the
        // comparison below.
        tqsim::Device device;
        std::string image = dir.Write("prog.tqb", CodeImage(c.records));
        // "-A4" asks for attention by the character 4 without a speed change. A pseudo-terminal
        // carries no ATN line to the simulated device, so the tests that need its loader use a
        // character.
        std::vector<std::string> args = {Port(device), "-A4"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(image);
        RunResult run = RunMavrin(args);
        EXPECT_EQ(run.status, 0) << c.records << run.err;
        EXPECT_EQ(run.err, c.err) << c.records;
        // Marks and messages both go to standard error; a download leaves standard output empty.
        EXPECT_EQ(run.out, "");
        std::vector<uint8_t> code = CodeBytes(c.records);
        EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code) << c.records;
        // The program has to end the loader session itself; a device left in its loader would not
        // run the new code.
        EXPECT_FALSE(device.InLoader());
    }
}

// A device that keeps sending holds no flush of the input for longer than a moment: each
// says how many bytes it dropped, as other stray bytes are said, and the run goes on to
// its end; this device still acknowledges every record amid its bytes.
TEST(Mavrin, ADeviceThatKeepsSendingIsReportedAndTheRunEnds) {
    TempDir dir;
    tqsim::Device device;
    // 'x' is the byte the device repeats; the message below shows it as 0x78.
    device.Inject({Fault::Babble, 3, 1, 'x'});
    std::string image = dir.Write("prog.tqb", CodeImage(4));
    RunResult run = RunMavrin({Port(device), "-A4", image});
    // Checked on its own, so that a run that hangs is told apart from one that ends with an error.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // How many bytes are dropped depends on timing, so the pattern asks only for a number that
    // does not start with 0.
    EXPECT_THAT(run.err, testing::ContainsRegex("Unexpected device response \\(0x78 and "
                                                "[1-9][0-9]* more bytes\\): the device keeps "
                                                "sending\\."));
    EXPECT_THAT(run.err, testing::HasSubstr("Download completed successfully.\n"));
    std::vector<uint8_t> code = CodeBytes(4);
    EXPECT_EQ(device.Read(Space::Flash, 0, code.size()), code);
}

TEST(Mavrin, FilesShareOneLoaderSession) {
    TempDir dir;
    tqsim::Device device;
    // 40 bytes at 0x100, while the first file fills only 16 bytes from 0. The ranges do not
    // overlap, so each comparison below vouches for its own file.
    std::vector<uint8_t> tqcCode = Pattern(40, 3);
    std::string first = dir.Write("a.tqb", CodeImage(3, 7));
    std::string second =
        dir.Write("b.tqc", harness::TqcHeader() + harness::TqcRecord('F', 0x100, tqcCode) +
                               harness::TqcRecord('X', 0, {}));
    RunResult run = RunMavrin({Port(device), "-A4", "-q", first, second});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(device.Read(Space::Flash, 0, 16), CodeBytes(3, 7));
    EXPECT_EQ(device.Read(Space::Flash, 0x100, tqcCode.size()), tqcCode);
    // Each file has its attention sequence; the session ends once, after the last.
    std::string received = device.Received();
    // 0x04 is the character chosen with "-A4". The count holds only as long as the files' data
    // brings no such byte onto the line.
    EXPECT_EQ(std::count(received.begin(), received.end(), '\x04'), 2);
    std::vector<std::string> commands = device.Commands();
    // A second "!" would mean that the session was closed and opened again between the files.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "!"), 1);
    EXPECT_EQ(commands.back(), "!");
}

TEST(Mavrin, PortFromEnvironmentOrOption) {
    TempDir dir;
    std::string image = dir.Write("prog.tqb", CodeImage(3));
    tqsim::Device device;
    // There is no "-c" here; the device's path comes from MAVRIN_PORT alone.
    RunResult run = RunMavrin({"-A4", image}, {}, device.Path().c_str());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Download completed successfully.\n");

    // A port that cannot be opened: the port's device path and the system's reason follow;
    // a Persistent read says only that it failed, an update's message keeps quiet with -q.
    // A missing file is said before the port is tried.
    // A damaged image, or a file of another kind (an AVR chip's ".hex"), is said in one
    // line before the port is tried.
    const std::string missing = dir.Path() + "/prgo.tqb";
    const std::string avrHex =
        dir.Write("blink.hex", ":100000000C9434000C943E000C943E000C943E0082\n:00000001FF\n");
    const std::string gap = dir.Write(
        "gap.tqb", ":020000000606f2\n:0100040006f5\n:040008560100140089\n:00000001ff\n");
    // The variable names port 250 in each case, so COM250 in a message means the variable was
    // used, and another name means "-c" took its place. COM<n> is /dev/ttyS<n-1>, hence ttyS249
    // for COM250. The cases count on the machine having no /dev/ttyS249 to /dev/ttyS251.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-A4", image}, "Can't open COM250.\n/dev/ttyS249: No such file or directory\n"},
        {{"-c251:0x4b00", "-A4", image},
         "Can't open COM251.\n/dev/ttyS250: No such file or directory\n"},
        // The names ravlet takes: COM<n> in either case.
        {{"-cCOM251", "-A4", image},
         "Can't open COM251.\n/dev/ttyS250: No such file or directory\n"},
        {{"-ccom252:9600", "-A4", image},
         "Can't open COM252.\n/dev/ttyS251: No such file or directory\n"},
        {{"-c/dev/no-such-port:9600", "-i"},
         "Can't open /dev/no-such-port.\n/dev/no-such-port: No such file or directory\n"},
        {{"-c/dev/null", "-i"}, "Can't open /dev/null.\n/dev/null: Inappropriate ioctl for device\n"},
        {{"-p0"}, "attempt to read device EEPROM failed.\n"},
        {{"-u", image}, "Can't open COM250.\n/dev/ttyS249: No such file or directory\n"},
        {{"-q", "-u", image}, ""},
        {{"-A4", missing, image}, "Can't open file \"" + missing + "\" for reading.\n"},
        {{"-A4", dir.Path()}, "File \"" + dir.Path() + "\" is not a regular file.\n"},
        {{"-A4", avrHex},
         "File \"" + avrHex + "\" does not contain a proper download image.\n"},
        {{"-A4", gap},
         "File \"" + gap + "\" does not contain a proper download image.\n"},
    };
    for (const Case& c : cases) {
        run = RunMavrin(c.args, {}, "250");
        // For the update with "-q" the status is the only sign of failure, as its message is
        // suppressed.
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
    }
    // The variable takes the same names; one it cannot take is said as the option's is.
    EXPECT_EQ(RunMavrin({"-A4", image}, {}, "com250").err,
              "Can't open COM250.\n/dev/ttyS249: No such file or directory\n");
    // Without a leading '/' the name is not taken as a path, and it is no COM number either. The
    // message shows the variable with its value, in the place where an option would be shown.
    run = RunMavrin({"-A4", image}, {}, "ttyUSB0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Invalid comm channel: \"MAVRIN_PORT=ttyUSB0\"\n");
}

TEST(Mavrin, FirmwareUpdates) {
    TempDir dir;
    std::string file =
        dir.Write("fw.upd", harness::UpdateFile(harness::UpdateDigits(kUpdateRecords), 16));
    // Three records give one mark: UpdateMarkMask is 1, so record 2 prints it, and record 3, odd
    // and the last, closes the line with " 100%".
    const std::string finished = ". 100%\nFirmware update completed successfully.\n";
    struct Case {
        std::vector<std::string> options;
        // Such a device is past the attention sequence, so "-e" comes without "-A4".
        bool waiting;         // the device already waits for update data
        // The letters are crossed: "-u" starts the update with the command "U", and "-U" with "u".
        // Empty means that no command may be sent.
        std::string command;  // the command that starts the update
    } cases[] = {
        {{"-A4", "-u"}, false, "U"},
        {{"-A4", "-U"}, false, "u"},
        {{"-e"}, true, ""},
    };
    for (const Case& c : cases) {
        tqsim::Options options;
        options.waitingForUpdate = c.waiting;
        tqsim::Device device(options);
        std::vector<std::string> args = {Port(device)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The program ends with the update: the second file is never looked at.
        args.insert(args.end(), {file, "/no/such/file"});
        // Standard error is compared in full, so an attempt to open the second file would show
        // there as well as in the status.
        RunResult run = RunMavrin(args);
        EXPECT_EQ(run.status, 0) << c.options.back() << run.err;
        EXPECT_EQ(run.err, finished) << c.options.back();
        EXPECT_EQ(device.UpdateRecords(), kUpdateRecords) << c.options.back();
        std::vector<std::string> commands = device.Commands();
        // Without a command the device must have received none. Otherwise it is enough that the
        // command is among those received, since the session may need others around it.
        EXPECT_EQ(c.command.empty()
                      ? commands.empty()
                      : std::find(commands.begin(), commands.end(), c.command) != commands.end(),
                  true)
            << c.options.back();
    }
}

// Speeds, family and frequency apply to updates and Persistent reads as to downloads:
// the '%' loader hears them as baud divisors.
TEST(Mavrin, DeviceSettingsApplyToEveryOperation) {
    TempDir dir;
    std::string file =
        dir.Write("fw.upd", harness::UpdateFile(harness::UpdateDigits(kUpdateRecords), 16));
    std::string image = dir.Write("prog.tqb", CodeImage(3));
    // The same rows serve for the three kinds of work, so an operation that ignored a setting
    // would open its session with the divisor of another row.
    struct Case {
        std::vector<std::string> options;
        std::string divisor;  // the speed command of the session's start
    } cases[] = {
        {{}, "B 1000f"},
        {{"-b19200:57600"}, "B 1001f"},
        {{"-f7372800"}, "B 10007"},
        {{"-dxmega", "-f32000000"}, "B 1b437"},
    };
    // An update, a Persistent read and a download. The first needs its file as a further argument,
    // which is added below.
    for (const std::string& work : {std::string("-u"), std::string("-p0"), image}) {
        for (const Case& c : cases) {
            tqsim::Options options;
            options.dialect = tqsim::Dialect::Percent;
            tqsim::Device device(options);
            // "-a4" and not "-A4": the capital letter sets the flag against a speed change, and
            // this test is about the speed command.
            std::vector<std::string> args = {Port(device), "-a4", "-q"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(work);
            if (work == "-u") args.push_back(file);
            RunResult run = RunMavrin(args);
            EXPECT_EQ(run.status, 0) << work << " " << c.divisor << run.err;
            std::vector<std::string> commands = device.Commands();
            // An assertion that stops the test, because front() of an empty vector is undefined.
            ASSERT_FALSE(commands.empty()) << work;
            // Only the first command is compared: the speed has to be set before the operation's
            // own commands follow.
            EXPECT_EQ(commands.front(), c.divisor) << work;
        }
    }
}

TEST(Mavrin, IdentificationConfigurationAndPersistentRead) {
    {
        tqsim::Device device;
        // "-q" silences progress but not the identification, which is the result asked for. It is
        // printed on standard error.
        RunResult run = RunMavrin({Port(device), "-A4", "-q", "-i"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "TQ24 v2.1.0\n");
        EXPECT_FALSE(device.InLoader());
    }
    {
        tqsim::Device device;
        // Values go out low byte first: 0x1234 is read back as 34 12. Codes 0, 2 and 3 name fixed
        // places, while 'w', 'd' and 'b' carry their own address. The several items are collected
        // and written in one session.
        RunResult run = RunMavrin({Port(device), "-A4", "-z0:0x1234", "-z2:0x030201", "-z3:4",
                                   "-zw:0x123:0x5678", "-zd:0x200:0x01020304", "-zb:0x300:0x1ff"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(device.Read(Space::Persistent, 6, 2), std::vector<uint8_t>({0x34, 0x12}));
        // Covers two items: the three bytes of code 2, 01 02 03, and right behind them the single
        // byte of code 3, 04.
        EXPECT_EQ(device.Read(Space::Persistent, 16, 4), std::vector<uint8_t>({1, 2, 3, 4}));
        EXPECT_EQ(device.Read(Space::Persistent, 0x123, 2), std::vector<uint8_t>({0x78, 0x56}));
        EXPECT_EQ(device.Read(Space::Persistent, 0x200, 4), std::vector<uint8_t>({4, 3, 2, 1}));
        // One byte is stored for 'b', so 0x1ff keeps only its low part, 0xff.
        EXPECT_EQ(device.Read(Space::Persistent, 0x300, 1), std::vector<uint8_t>({0xff}));
        EXPECT_FALSE(device.InLoader());
    }
    // The read has to print the same bytes whichever of the two loader dialects the device speaks.
    for (tqsim::Dialect dialect : {tqsim::Dialect::Gt, tqsim::Dialect::Percent}) {
        tqsim::Options options;
        options.dialect = dialect;
        tqsim::Device device(options);
        device.Fill(Space::Persistent, 0x40, Pattern(16, 0xa0));
        RunResult run = RunMavrin({Port(device), "-A4", "-p0x40"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The 16 bytes from the address given, on standard output and without a line feed at the
        // end.
        EXPECT_EQ(run.out, "a0 a7 ae b5 bc c3 ca d1 d9 e0 e7 ee f5 fc 03 0a");
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(device.InLoader());
    }
}

TEST(Mavrin, FailedOperationsEndWithStatusOne) {
    TempDir dir;
    std::string image = dir.Write("prog.tqb", CodeImage(5));
    std::string junk = dir.Write("junk.tqb", "not an image\n");
    std::string badUpdate = dir.Write("bad.upd", "0001ff\n00000000\n");
    // The port that did not answer is named ({port}: the simulated device's).
    const std::string noAttention =
        "Device failed to respond to the ATN signal.\n"
        "No answer on port {port}; -c<port> or MAVRIN_PORT names another.\n";
    // The cases differ in where they fail: before the port is used, at the attention sequence, or
    // in the middle of an operation. In "unanswered verification" the download has finished, and
    // the message names record 1 because the verification counts its records anew.
    struct Case {
        const char* name;
        tqsim::Options options;
        std::vector<std::string> args;
        std::string err;
        // Has a default, so that rows for a device without faults can leave it out.
        std::vector<Fault> faults = {};
    } cases[] = {
        {"missing image",
         {},
         {"-A4", dir.Path() + "/none.tqb"},
         "Can't open file \"" + dir.Path() + "/none.tqb\" for reading.\n"},
        {"not an image",
         {},
         {"-A4", junk},
         "File \"" + junk + "\" does not contain a proper download image.\n"},
        {"unanswered download", Silent(), {"-A4", image}, noAttention},
        // The ATN line of a pseudo-terminal reaches no device.
        {"no ATN line", {}, {image}, noAttention},
        {"unanswered verification",
         {},
         {"-A4", "-v", image},
         "Download completed successfully.\nNo response from device, record 1.\n",
         {Fault{Fault::StopAnswering, 6}}},
        {"unanswered identification", Silent(), {"-A4", "-i"}, noAttention},
        {"no identification",
         Unidentified(),
         {"-A4", "-i"},
         "No response to identification request.\n"},
        {"refused configuration item",
         {},
         {"-A4", "-z5:1"},
         "unexpected configuration data type - 5\n\n"},
        {"unanswered configuration", Silent(), {"-A4", "-z3:1"}, noAttention},
        {"unanswered Persistent read",
         Silent(),
         {"-A4", "-p0"},
         "attempt to read device EEPROM failed.\n"},
        {"short Persistent answer",
         ShortMemoryAnswers(),
         {"-A4", "-p0"},
         "attempt to read device EEPROM failed.\n"},
        {"bad update file",
         {},
         {"-A4", "-u", badUpdate},
         "Update file \"" + badUpdate + "\" failed integrity check.\n"},
        {"unanswered link test", Silent(), {"-A4", "-t1"}, noAttention},
        {"port closes in the link test",
         {},
         {"-A4", "-t1"},
         "Serial port closed or failed.\n",
         {Fault{Fault::ClosePort, 2}}},
        {"unanswered Persistent test", Silent(), {"-A4", "-t2"}, noAttention},
    };
    for (const Case& c : cases) {
        tqsim::Device device(c.options);
        // The faults must be in place before the program starts, because it talks to the device at
        // once.
        for (const Fault& f : c.faults) device.Inject(f);
        std::vector<std::string> args = {Port(device)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = RunMavrin(args);
        std::string err = c.err;
        const size_t port = err.find("{port}");
        // The path is known only once the device exists, which is after the table was built. 6 is
        // the length of "{port}".
        if (port != std::string::npos) err.replace(port, 6, device.Path());
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, err) << c.name;
    }
}

// The run speed can come from "-c<port>:<speed>" or from "-b<run>"; both have to end in the same
// message, with the port's path and the speed asked for.
TEST(Mavrin, UnsupportedSpeedIsNamed) {
    tqsim::Device device;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c" + device.Path() + ":12345", "-A4", "-i"},
          std::vector<std::string>{Port(device), "-b12345", "-A4", "-i"}}) {
        RunResult run = RunMavrin(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Can't set " + device.Path() + " to 12345 baud.\n");
    }
    // The speed is refused before the attention character goes out, so the device has seen nothing
    // from either run.
    EXPECT_EQ(device.Received(), "");
}

// The link test has no end of its own. Each case waits for a count in the output and then
// interrupts the program.
TEST(Mavrin, LinkTestCountsAnswersUntilInterrupted) {
    struct Case {
        const char* name;
        // A device that answers with 'N' raises #nak and leaves #ack alone. Any other byte is
        // reported on standard error and counted as neither, so in the "unexpected" case the first
        // line shown is already 0x1f with #ack=1.
        std::vector<Fault> faults;
        // Has to be text from the last expected line, or the interrupt could come before the
        // output is complete.
        std::string stopAt;
        std::string out;
        std::string err;
    } cases[] = {
        {"acknowledged",
         {},
         "#ack=3",
         "ACK 0x0f, #ack=1, #nak=0\nACK 0x1f, #ack=2, #nak=0\nACK 0x2f, #ack=3, #nak=0\n",
         ""},
        {"refused",
         {Fault{Fault::Answer, 2, 1, 'N'}},
         "#ack=2",
         "ACK 0x0f, #ack=1, #nak=0\nNAK 0x1f, #ack=1, #nak=1\nACK 0x2f, #ack=2, #nak=1\n",
         ""},
        {"unexpected",
         {Fault{Fault::Answer, 1, 1, 'x'}},
         "#ack=1",
         "ACK 0x1f, #ack=1, #nak=0\n",
         "unexpected device response - 0x78\n"},
    };
    for (const Case& c : cases) {
        tqsim::Device device;
        for (const Fault& f : c.faults) device.Inject(f);
        RunResult run = RunMavrin({Port(device), "-a4", "-t1"}, InterruptWhen(c.stopAt));
        EXPECT_EQ(run.signal, SIGINT) << c.name;
        // Only the beginning is compared, as more lines can arrive between the awaited text and
        // the signal.
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        std::vector<std::string> commands = device.Commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "@"), commands.end()) << c.name;
    }
}

TEST(Mavrin, TestModesOfTheAtnLineAndPersistentHeader) {
    {
        // Test 0 pulses until it is stopped.
        Pty line;
        // Test 0 prints nothing that could be waited for, so the step has an empty text and relies
        // on the 500 ms to let the pulses start.
        RunResult run = RunMavrin({"-c" + line.Path(), "-t0"}, InterruptWhen("", 500));
        EXPECT_EQ(run.signal, SIGINT);
        EXPECT_EQ(run.out + run.err, "");
        // Test 0 needs its port: one that cannot be opened is an error, unlike with the unknown
        // test 9 below.
        EXPECT_EQ(RunMavrin({"-t0"}, {}, "250").err,
                  "Can't open COM250.\n/dev/ttyS249: No such file or directory\n");
    }
    {
        // Test 2 prints the Persistent header from address 6.
        tqsim::Device device;
        device.Fill(Space::Persistent, 6, Pattern(32, 0));
        // The run ends by itself although "-m" is given without a line limit, so test 2 does not
        // go on to the monitor.
        RunResult run = RunMavrin({Port(device), "-A4", "-t2", "-m"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out,
                  "00 07 0e 15 1c 23 2a 31 39 40 47 4e 55 5c 63 6a\n"
                  "72 79 80 87 8e 95 9c a3 ab b2 b9 c0 c7 ce d5 dc\n");
    }
    {
        // Test 3 pulses the line and hands the port to the monitor; unknown tests
        // do nothing and skip the monitor.
        Pty line;
        // Written before the program starts. The monitor must still find it, so neither opening
        // the port nor pulsing the line may discard waiting input.
        line.Write("after the pulses\r\n");
        // "-l1" ends the monitor after one line; without a limit it would go on waiting for input.
        RunResult run = RunMavrin({"-c" + line.Path(), "-t3", "-m", "-l1"});
        EXPECT_EQ(run.status, 0);
        // The carriage return is left out of the output; only the line feed is printed.
        EXPECT_EQ(run.out, "after the pulses\n");
        // The port does not exist, yet the run succeeds without a message: an unknown test does
        // not open it.
        run = RunMavrin({"-c/dev/no-such-port", "-t9", "-m"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out + run.err, "");
    }
}

TEST(Mavrin, AtnTestModeTogglesDtrAtEachEnter) {
    const std::string head =
        "\n                ATN Test Mode\n"
        "The DTR line will be toggled each time you press Enter.\n"
        "Press Ctrl-Break to exit when finished testing.\n";
    // The first state, printed before any key is pressed; each Enter then prints the opposite one.
    const std::string low = "\nThe voltage level on DTR should now be -3 to -12 volts.\n";
    const std::string high = "\nThe voltage level on DTR should now be +3 to +12 volts.\n";
    Pty line;
    RunOptions twice;
    // Two presses give three messages: low at the start, then high, then low again.
    twice.input = "\n\n";
    // The mode ends with its input; later arguments are never reached.
    RunResult run = RunMavrin({"-c" + line.Path(), "-a", "-x"}, twice);
    // "-x" would have ended the run with status 1 had it been reached.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, head + low + high + low);
    // With no input the mode ends right after its first message.
    run = RunMavrin({"-c" + line.Path(), "-a"});
    EXPECT_EQ(run.out, head + low);
}

TEST(Mavrin, MonitorEndsAtLineLimitOrStopCharacter) {
    TempDir dir;
    std::string log = dir.Path() + "/monitor.log";
    // Each case ends the monitor in one of two ways, by "-l" or by "-s". The stop character itself
    // is not printed: "ab#cd" with 0x23, which is '#', gives "ab". "-s" without a code stops at
    // 0x04.
    struct Case {
        std::vector<std::string> options;
        // Strings with \x04 are split before the next letter, because 'b' and 'c' are hexadecimal
        // digits and would become part of the escape.
        std::string received;
        std::string out;
        bool twoStopBits = false;
    } cases[] = {
        {{"-m", "-l2"}, "one\r\ntwo\r\nthree\r\n", "one\ntwo\n"},
        {{"-m" + log, "-l1"}, "logged\r\nnot\r\n", "logged\n"},
        // Without -s the stop character is just another byte.
        {{"-m", "-l1"},
         "a\x04"
         "b\r\n",
         "a\x04"
         "b\n"},
        {{"-m", "-s0x23"}, "ab#cd\n", "ab"},
        // Speed and settings text of the monitor's port.
        {{"-s", "-m19200,N,8,2"},
         "ab\x04"
         "cd\n",
         "ab",
         true},
    };
    for (const Case& c : cases) {
        Pty line;
        // The whole input waits on the line before the program opens it, so the text after the
        // limit or stop character is there to be printed by mistake.
        line.Write(c.received);
        std::vector<std::string> args = {"-c" + line.Path()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult run = RunMavrin(args);
        EXPECT_EQ(run.status, 0) << c.options[0] << run.err;
        EXPECT_EQ(run.out, c.out) << c.options[0];
        termios tio;
        // Read through the test's own slave end, which is still open after the program has gone,
        // so the settings it made can be seen.
        tcgetattr(line.Slave(), &tio);
        // Checked for each case: two stop bits must appear with "N,8,2" and must not appear
        // without it.
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.options[0];
    }
    // The log holds what was printed up to the line limit; the second line, "not", must be
    // missing.
    EXPECT_EQ(ReadText(log), "logged\n");
}

TEST(Mavrin, MonitorSendsKeys) {
    // From a pipe: a carriage return goes out as a line feed. A line that hangs up
    // ends the monitor with an error.
    {
        Pty line;
        RunOptions keys;
        keys.input = "hi\r";
        // RunMavrin returns only when the program has ended, so it runs on another thread while
        // the test plays the device's side.
        auto pending = std::async(std::launch::async, [&] {
            return RunMavrin({"-c" + line.Path(), "-m"}, keys);
        });
        EXPECT_EQ(line.ReadFor(10000, "hi\n"), "hi\n");
        // The end of the piped keys does not end the monitor; without the hangup pending.get()
        // would go on waiting.
        line.Hangup();
        RunResult run = pending.get();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "The connection to " + line.Path() + " was lost.\n");
    }
    // From a terminal: raw and unechoed while the monitor runs, restored when it
    // ends by the stop character or by SIGINT.
    for (bool interrupt : {false, true}) {
        Pty line;
        // Has to start with echo and line mode on, since the last check expects both bits to be
        // set again.
        Pty console(false);
        RunOptions keys = interrupt ? InterruptWhen("ready") : RunOptions();
        // Gives the program a real terminal as its console, which the pipe above was not.
        keys.terminalSlave = console.Slave();
        auto pending = std::async(std::launch::async, [&] {
            return RunMavrin({"-c" + line.Path(), "-m", "-s"}, keys);
        });
        termios tio;
        // Waits up to 3000 * 10 ms = 30 seconds for the monitor to switch echo off. Keys written
        // earlier would still be echoed and spoil the check below.
        for (int i = 0; i < 3000; ++i) {
            tcgetattr(console.Slave(), &tio);
            if (!(tio.c_lflag & ECHO)) break;
            usleep(10000);
        }
        ASSERT_FALSE(tio.c_lflag & (ECHO | ICANON));
        console.Write("k\r");
        // The carriage return becomes a line feed here as it does with keys from a pipe.
        EXPECT_EQ(line.ReadFor(10000, "k\n"), "k\n");
        EXPECT_EQ(console.ReadFor(100), "");  // no echo
        // "ready" is printed by the monitor and so sets off the interrupt; 0x04 is the stop
        // character that "-s" uses without a code.
        line.Write(interrupt ? "ready\r\n" : "\x04");
        RunResult run = pending.get();
        // A program ended by a signal has no exit status, which is given as -1.
        EXPECT_EQ(run.status, interrupt ? -1 : 0);
        EXPECT_EQ(run.signal, interrupt ? SIGINT : 0);
        tcgetattr(console.Slave(), &tio);
        // Compared with both bits and not just tested for nonzero, so restoring only one of them
        // would fail.
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON)) << interrupt;
    }
}
