// The runtime on the simulated ATmega328P: programs of the shape the compiler writes,
// built with the AVR tool chain and run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "runtime/tests/native_run.h"
#include "testing/support/files.h"
#include "testing/tqvm/format.h"

namespace {

const std::string Data = VANDREL_TEST_DATA;

// Copies a fixture program into a scratch directory and builds and runs it there.
vdtest::NativeRun RunFixture(const vdtest::ScratchDir& dir, const std::string& name,
                             const std::vector<std::string>& files, bool multiTask = false,
                             const std::string& device = "atmega328p") {
    std::vector<std::string> sources;
    for (const std::string& file : files) {
        vdtest::WriteText(dir / file, vdtest::ReadText(Data + "/" + name + "/" + file));
        if (file.size() > 2 && file.compare(file.size() - 2, 2, ".c") == 0) sources.push_back(file);
    }
    return vdtest::BuildAndRunNative(dir.Path(), sources, device, 16000000, multiTask);
}

// An empty Sub Main: start-up, console opening, the main task, and the program's end.
// The simulated EEPROM is erased, so the sign-on byte asks for the sign-on line. The
// Persistent user area, declared in the header and defined in the program, builds without
// a warning.
TEST(RuntimeTest, EmptyMainStartsSignsOnAndStops) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "empty", {"empty.h", "empty.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
    EXPECT_EQ(result.buildLog.find("attribute ignored"), std::string::npos) << result.buildLog;
    EXPECT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(result.run.out, "Vandrel\r\n");
    EXPECT_GT(vdtest::SimulatedStackUse(result.run), 0);
}

// Numbers on the console read exactly as the interpreter's console prints them.
TEST(RuntimeTest, ConsoleNumbersReadAsTheInterpreterPrintsThem) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "print", {"print.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    std::string singles;
    for (float f : {3.0f, 0.5f, 123456789.0f, 0.00001f, -2.5f, 1.0f / 3.0f, 1234567.0f, 0.0001234f,
                    100.0f, -0.0f})
        singles += tqvm::FormatSingle(f) + " ";
    singles += tqvm::FormatSingle(1.0f / 3.0f, 3) + "\r\n";
    for (float f : {12345675.0f, 21495.125f, 0.001f, 9988493.0f, 9988494.0f, 0.009988493f,
                    0.009988494f, 3.4028235e38f, 1.1754944e-38f, 1.4e-45f, 99999999.0f,
                    9.9999999f, 0.0625f, 4.6875f, 2.5f, 1.0e30f, 0.00999f, 123.456f, -7.0e-10f,
                    0.0f})
        singles += tqvm::FormatSingle(f) + " " + tqvm::FormatSingle(f, 0) + " " +
                   tqvm::FormatSingle(f, 3) + " " + tqvm::FormatSingle(f, 6) + "\r\n";
    uint32_t pattern = 1;
    for (unsigned i = 0; i < 60; i++) {
        pattern = pattern * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &pattern, sizeof f);
        singles += tqvm::FormatSingle(f) + " " + tqvm::FormatSingle(f, i % 7) + "\r\n";
    }
    EXPECT_EQ(result.run.out, tqvm::FormatBoolean(0xFF) + " " + tqvm::FormatBoolean(0) + "\r\n" +
                                  tqvm::FormatUnsigned(255) + " " + tqvm::FormatSigned(-32768) +
                                  " " + tqvm::FormatUnsigned(65535) + " " +
                                  tqvm::FormatSigned(INT32_MIN) + " " +
                                  tqvm::FormatUnsigned(4294967295u) + " " + tqvm::FormatSigned(0) +
                                  "\r\n" + singles + "-32 2 4 -2\r\nend\r\n");
}

// Strings of every kind through the operations the generated code calls: a fixed string
// is filled or cut, a bounded one takes what fits its capacity (also an element of an
// array set up from its element size, and through a ByRef parameter), a ByVal parameter
// is the procedure's own, a String function's result reaches its caller, and every
// character allocated goes back to the heap. A string never set up takes nothing.
TEST(RuntimeTest, StringsKeepTheirCapacitiesAndGiveTheirCharactersBack) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "strings", {"strings.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(result.run.out,
              "abc-42\r\n"
              "[xy   ]toolo\r\n"
              "hell ab abcd bcd 1234 0\r\n"
              "abcabc [[ abc fill filled\r\n"
              "True True True True\r\n"
              "low blank else \r\n" +
                  tqvm::FormatBoolean(0xFF) + " " + tqvm::FormatSigned(-32768) + " " +
                  tqvm::FormatUnsigned(4294967295u) + " " + tqvm::FormatSigned(-7) + " " +
                  tqvm::FormatSingle(3.5f) + " " + tqvm::FormatSingle(1.0f / 3.0f, 3) + "\r\n" +
                  "ab,42,,,ABC-42,in,A,98,3,2,aXYZW2\r\n"
                  "255\r\n"
                  "0 90\r\n"
                  "heap ok\r\n");
}

// The expression helpers, loops, If and Select Case, ByVal and ByRef calls and recursion,
// in the forms the generated code writes them.
TEST(RuntimeTest, ExpressionHelpersCallsAndBranches) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "exprs", {"exprs.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(result.run.out,
              "22 122 3628800 81 2147483648 0 -1\r\n"
              "True False 240 -25536 -5 13330 1 15\r\n"
              "161 2 1 10 0\r\n"
              "-1 ababcd 254 255 -2 -4 8388608\r\n"
              "zero small small three big \r\n");
}

// Tasks started with arguments (a Byte and an Integer constant, a String of the task's
// own), sleeping on the clock, a task that never gives up the processor and still lets
// the others run, and the end of the program with its last task; also with the
// three-byte program counter of the ATmega2560 and its clock on timer 2.
TEST(RuntimeTest, TasksSleepYieldAndShareTheProcessorOnTheClockTick) {
    for (const char* device : {"atmega328p", "atmega2560"}) {
        vdtest::ScratchDir dir("vdrt");
        vdtest::NativeRun result = RunFixture(dir, "tasks", {"tasks.c"}, true, device);
        ASSERT_TRUE(result.built) << result.buildLog;
        ASSERT_EQ(result.run.status, 0) << device << result.run.err;
        EXPECT_EQ(result.run.out,
                  "main True\r\n"
                  "task 7.1\r\n"
                  "task 7.2\r\n"
                  "task 7.3\r\n"
                  "spun 255 heap ok\r\n")
            << device;
    }
}

// Busy delays take exactly the cycles their forms promise (3n, 4k + 1, 5k + 2, one to
// three); a sleep lasts its clock ticks, a delay in seconds the ticks it comes to.
TEST(RuntimeTest, BusyDelaysAreCycleExactAndSleepsCountClockTicks) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "delays", {"delays.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(result.run.out, "1 2 3 9 765 765 40001 60002 32\r\n100 256\r\n");
}

// The Flash-writing routine works only from the boot section: a program that leaves it
// anywhere else is refused at link time with the reason, never built to fail on the chip.
TEST(RuntimeTest, FlashWritesOutsideTheBootSectionFailToLink) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "flashwrite", {"flashwrite.c"});
    EXPECT_FALSE(result.built);
    EXPECT_NE(result.buildLog.find("program memory writes need the Flash-writing code in the "
                                   "boot section"),
              std::string::npos)
        << result.buildLog;
}

// Every member of every runtime archive the build ships keeps its constant data in Flash:
// .rodata lies in RAM on these chips, and would link the start-up loop that copies it
// there into every program that uses the member (variables with a first value are .data,
// and need that loop by right).
TEST(RuntimeTest, ArchivesKeepTheirConstantsInFlash) {
    int archives = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(vdtest::RuntimeLibraryDir())) {
        if (entry.path().extension() != ".a") continue;
        archives++;
        vdtest::RunResult dump = vdtest::RunProgram({"avr-objdump", "-h", entry.path().string()});
        ASSERT_EQ(dump.status, 0) << dump.err;
        std::istringstream lines(dump.out);
        std::string line, member;
        while (std::getline(lines, line)) {
            if (line.find(":     file format") != std::string::npos) member = line;
            std::istringstream words(line);
            std::string index, name, size;
            if (!(words >> index >> name >> size)) continue;
            const bool constant = name.rfind(".rodata", 0) == 0;
            EXPECT_FALSE(constant && std::stoul(size, nullptr, 16) != 0)
                << entry.path().filename().string() << ", " << member << ": " << name;
        }
    }
    EXPECT_GT(archives, 0);
}

}  // namespace
