// The C text of each group of library routines compiles with avr-gcc for an ATmega328P:
// the library's test programs, built by vandrel as a library (compiled, not linked: the
// runtime does not define every routine yet), with the warnings of an undeclared routine
// or an argument of the wrong kind made errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

TEST(LibraryCText, EveryGroupCompilesForTheATmega328P) {
    const char* const groups[] = {"math",       "conversions", "strings", "pins",        "memory",
                                  "persistent", "queues",      "tasks",   "bits",        "full_vm",
                                  "system",     "builtins",    "progmem", "device_calls"};
    for (const char* group : groups) {
        vdtest::ScratchDir dir("vdlibc");
        // A module named after a C header ("math") would hide that header: the copy is
        // named apart.
        const std::string name = std::string("group_") + group;
        const std::string source = vdtest::ReadText(std::string(VANDREL_SOURCE_DIR) +
                                                    "/testing/programs/lib/" + group + ".bas");
        ASSERT_FALSE(source.empty()) << group;
        ASSERT_TRUE(vdtest::WriteText(dir / (name + ".bas"), source));
        vdtest::RunOptions options;
        options.directory = dir.Path();
        const vdtest::RunResult built = vdtest::RunProgram(
            {VANDREL_BIN_DIR "/vandrel", "--target-device=ATmega328P",
             "--device-parameter=clockFreq,16000000", "--device-parameter=rtcFreq,1000",
             "--code-type=lib",
             "--gcc-opts=-Werror=implicit-function-declaration -Werror=incompatible-pointer-types "
             "-Werror=int-conversion",
             "--out=" + dir.Path(), name + ".bas"},
            options);
        EXPECT_EQ(built.status, 0) << group << "\n" << built.out << built.err;
        EXPECT_TRUE(std::filesystem::exists(dir / (name + ".a"))) << group;
    }
}

}  // namespace
