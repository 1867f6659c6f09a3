// The runtime on the simulated ATmega328P: programs of the shape the compiler writes,
// built with the AVR tool chain and run.
#include <gtest/gtest.h>

#include "runtime/tests/native_run.h"
#include "testing/support/files.h"
#include "testing/tqvm/format.h"

namespace {

const std::string Data = VANDREL_TEST_DATA;

// Copies a fixture program into a scratch directory and builds and runs it there.
vdtest::NativeRun RunFixture(const vdtest::ScratchDir& dir, const std::string& name,
                             const std::vector<std::string>& files, bool multiTask = false) {
    std::vector<std::string> sources;
    for (const std::string& file : files) {
        vdtest::WriteText(dir / file, vdtest::ReadText(Data + "/" + name + "/" + file));
        if (file.size() > 2 && file.compare(file.size() - 2, 2, ".c") == 0) sources.push_back(file);
    }
    return vdtest::BuildAndRunNative(dir.Path(), sources, "atmega328p", 16000000, multiTask);
}

// An empty Sub Main: start-up, console opening, the main task, and the program's end.
// The simulated EEPROM is erased, so the sign-on byte asks for the sign-on line.
TEST(RuntimeTest, EmptyMainStartsSignsOnAndStops) {
    vdtest::ScratchDir dir("vdrt");
    vdtest::NativeRun result = RunFixture(dir, "empty", {"empty.h", "empty.c"});
    ASSERT_TRUE(result.built) << result.buildLog;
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
    for (float f : {3.0f, 0.5f, 123456789.0f, 0.00001f, -2.5f, 1.0f / 3.0f, 1234567.0f,
                    0.0001234f, 100.0f, -0.0f})
        singles += tqvm::FormatSingle(f) + " ";
    singles += tqvm::FormatSingle(1.0f / 3.0f, 3);
    EXPECT_EQ(result.run.out,
              tqvm::FormatBoolean(0xFF) + " " + tqvm::FormatBoolean(0) + "\r\n" +
                  tqvm::FormatUnsigned(255) + " " + tqvm::FormatSigned(-32768) + " " +
                  tqvm::FormatUnsigned(65535) + " " + tqvm::FormatSigned(INT32_MIN) + " " +
                  tqvm::FormatUnsigned(4294967295u) + " " + tqvm::FormatSigned(0) + "\r\n" +
                  singles + "\r\n" + "-32 2 4 -2\r\nend\r\n");
}

}  // namespace
