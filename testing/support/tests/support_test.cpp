// The shared test helpers, run against the system's own small programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "testing/support/bytes.h"
#include "testing/support/files.h"
#include "testing/support/messages.h"
#include "testing/support/process.h"
#include "testing/support/pty.h"

namespace {

using namespace vdtest;

TEST(RunProgram, OutputStatusInputEnvironmentAndDirectory) {
    ScratchDir dir;
    // Set in the test itself, so the child would inherit it if the bare name in the changes did
    // not remove it.
    setenv("VD_SUPPORT_GONE", "x", 1);
    RunOptions options;
    options.directory = dir.Path();
    options.environment = {"VD_SUPPORT_SET=one", "VD_SUPPORT_GONE"};
    RunResult run = RunProgram({"env"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("VD_SUPPORT_SET=one\n"), std::string::npos);
    EXPECT_EQ(run.out.find("VD_SUPPORT_GONE"), std::string::npos) << "removed";

    // The options still carry the changes from above, but a whole environment replaces them too,
    // so env prints a single line.
    options.wholeEnvironment = std::vector<std::string>{"ONLY=this"};
    EXPECT_EQ(RunProgram({"/usr/bin/env"}, options).out, "ONLY=this\n");
    // Without PWD in its environment pwd prints the physical path, so links in the temporary path
    // must be resolved for the comparison.
    EXPECT_EQ(RunProgram({"pwd"}, options).out,
              std::filesystem::canonical(dir.Path()).string() + "\n");

    RunOptions input;
    input.input = "typed text\n";
    // cat ends only because the pipe is closed after the text.
    EXPECT_EQ(RunProgram({"cat"}, input).out, "typed text\n");
    EXPECT_EQ(RunProgram({"cat"}).out, "") << "standard input is empty without text";

    RunResult missing = RunProgram({"ls", "/no/such/path"});
    // GNU ls exits with 2 when it cannot access a path named on its command line.
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(missing.err.empty());
    EXPECT_EQ(missing.signal, 0);
    RunResult unknown = RunProgram({"/no/such/program"});
    // The started flag tells a program that never ran from one that failed; status keeps its
    // initial -1.
    EXPECT_FALSE(unknown.started);
    EXPECT_EQ(unknown.status, -1);
    EXPECT_EQ(unknown.err, "cannot start /no/such/program: No such file or directory\n");
}

TEST(RunProgram, StepsSignalsAndTimeLimit) {
    RunOptions keys;
    keys.input = "first\n";
    // cat's own output drives the steps: "first" comes from the input text and releases "second",
    // which in turn releases "third" 50 ms later. Then the pipe closes and cat ends.
    keys.steps = {{"first\n", "second\n"}, {"second\n", "third\n", 0, 50}};
    EXPECT_EQ(RunProgram({"cat"}, keys).out, "first\nsecond\nthird\n");

    RunOptions interrupt;
    // The empty text matches at once, so the signal goes out about 50 ms after the watch begins,
    // long before sleep would end.
    interrupt.steps = {{"", "", SIGINT, 50}};
    RunResult stopped = RunProgram({"sleep", "30"}, interrupt);
    EXPECT_EQ(stopped.status, -1);
    EXPECT_EQ(stopped.signal, SIGINT);
    EXPECT_FALSE(stopped.timedOut);

    RunOptions limit;
    limit.timeoutMs = 200;
    RunResult hung = RunProgram({"sleep", "30"}, limit);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_EQ(hung.signal, SIGKILL);
}

TEST(RunProgram, KeysToATerminal) {
    // Cooked mode is needed, as only line editing turns the byte 4 into an end of file.
    Pty console(false);
    RunOptions options;
    options.terminalSlave = console.Slave();
    options.terminalMaster = console.Master();
    // The second step waits until cat has printed the line, so the end-of-file key comes on an
    // empty line. The terminal's echo goes to the master, which is why the output holds the line
    // once.
    options.steps = {{"", "line\n"}, {"line\n", "\x04"}};
    RunResult run = RunProgram({"cat"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "line\n");
}

TEST(RunInChild, OutputAndEnding) {
    RunResult printed = RunInChild([] {
        // Standard output is buffered on a pipe and no newline is printed, so this text arrives
        // only through the flush after the body.
        std::printf("out");
        std::fprintf(stderr, "err");
    });
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, "out");
    EXPECT_EQ(printed.err, "err");
    RunResult raised = RunInChild([] { std::raise(SIGTERM); });
    EXPECT_EQ(raised.status, -1);
    EXPECT_EQ(raised.signal, SIGTERM);
    // The body ends the child itself, before the helper's exit with status 0 is reached.
    EXPECT_EQ(RunInChild([] { _exit(3); }).status, 3);
}

TEST(ScratchDir, FilesAndRemoval) {
    std::string kept;
    {
        ScratchDir dir("vdsupport");
        kept = dir.Path();
        EXPECT_NE(kept.find("vdsupport-"), std::string::npos);
        // A zero, a byte above 0x7F and a line feed would show up any text handling on the way.
        ASSERT_TRUE(WriteBytes(dir / "data", {0, 0xFF, '\n'}));
        EXPECT_EQ(ReadBytes(dir / "data"), (Bytes{0, 0xFF, '\n'}));
        ASSERT_TRUE(WriteText(dir / "text", "two\nlines"));
        EXPECT_EQ(ReadText(dir / "text"), "two\nlines");
        // Nested directories make the removal below prove that it is recursive.
        std::filesystem::create_directories(dir / "sub/deeper");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_FALSE(WriteText("/no/such/dir/file", "x"));
    EXPECT_EQ(ReadText("/no/such/dir/file"), "");
}

TEST(Pty, RawLineBothWays) {
    Pty line;
    FILE* device = std::fopen(line.Path().c_str(), "r+");
    ASSERT_NE(device, nullptr);
    std::fputs("to the test\n", device);
    std::fflush(device);
    EXPECT_EQ(line.ReadFor(2000, "test\n"), "to the test\n") << "raw: no carriage return added";
    line.Write("x");
    // The flush above is also what lets this stream turn from writing to reading. Raw mode
    // delivers the byte without waiting for a line end.
    EXPECT_EQ(std::fgetc(device), 'x');
    std::fclose(device);
}

TEST(Bytes, HexAndLittleEndian) {
    EXPECT_EQ(HexBytes("1A 05 ff\n0e04"), (Bytes{0x1A, 0x05, 0xFF, 0x0E, 0x04}));
    EXPECT_EQ(HexBytes(""), Bytes());
    // A lone digit, a letter past F, a 0x prefix and a pair split by a space.
    for (const char* bad : {"1", "1G", "0x12", "1 2"})
        EXPECT_THROW(HexBytes(bad), std::invalid_argument) << bad;
    EXPECT_EQ(HexText(Bytes{0x1A, 0x05, 0xFF}), "1A 05 FF");
    const Bytes word = {0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(Le16(word, 0), 0x1234);
    EXPECT_EQ(Le32(word, 0), 0x56781234u);
    // From offset 1 only three of the four bytes needed are left.
    EXPECT_THROW(Le32(word, 1), std::out_of_range);
    EXPECT_EQ(TextOf(BytesOf("ab")), "ab");
}

TEST(Messages, CountLineLeftOut) {
    EXPECT_EQ(WithoutCount("a.bas:1: Error: x\n1 error.\n"), "a.bas:1: Error: x\n");
    // The last line mentions an error but does not start with a number, so it is kept.
    EXPECT_EQ(WithoutCount("a.bas:1: Error: syntax error\n"), "a.bas:1: Error: syntax error\n");
    // No newline comes before the count here, so the line starts at 0 and the whole text goes.
    EXPECT_EQ(WithoutCount("2 errors.\n"), "");
    EXPECT_EQ(WithoutCount(""), "");
    EXPECT_EQ(Capture([](FILE* f) { std::fputs("printed", f); }), "printed");
}

}  // namespace
