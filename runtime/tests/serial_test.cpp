// The console routines of the serial library on the simulated ATmega328P, in programs of
// the shape the compiler writes.
#include <gtest/gtest.h>

#include "runtime/tests/native_run.h"
#include "testing/support/files.h"

namespace {

// A value printed as hexadecimal digits reads as the String CStrHex makes of it; a Single
// prints the bits it is stored in.
TEST(SerialTest, HexOnTheConsoleReadsAsCStrHex) {
    vdtest::ScratchDir dir("vdser");
    const std::string name = "sendhex.c";
    vdtest::WriteText(dir / name,
                      vdtest::ReadText(std::string(VANDREL_TEST_DATA) + "/sendhex/" + name));
    vdtest::NativeRun result =
        vdtest::BuildAndRunNative(dir.Path(), {name}, "atmega328p", 16000000, false);
    ASSERT_TRUE(result.built) << result.buildLog;
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(result.run.out, "0a beef 0123abcd bf000000\r\n0a beef 0123abcd\r\n");
}

}  // namespace
