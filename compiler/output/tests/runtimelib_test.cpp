// The runtime of a device that the library folder does not ship: built on the first
// compile for it into the user's cache (once, whoever else waits for it), taken from
// there afterwards, and refused in one line where the tool chain cannot build it; the
// chip's facts it is built with come from the device tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compiler/output/runtimelib.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "runtime/tests/native_run.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

using testing::HasSubstr;
using testing::Not;

namespace {

const std::string Program = std::string(VANDREL_BIN_DIR) + "/vandrel";
const char* const Building = "Building the runtime library for the ";

const char* const Source =
    "Public Sub Main()\n"
    "    Dim s As String, i As Integer\n"
    "    For i = 1 To 3\n"
    "        s = s & CStr(i)\n"
    "    Next\n"
    "    Debug.Print \"runs \"; s\n"
    "End Sub\n";
// What it prints: it uses the console, which opens at its default speed and signs on.
const char* const Printed = "Vandrel\r\nruns 123\r\n";

// Compiles the program for a chip at 8 MHz in the directory, the runtime's cache in it.
vdtest::RunResult Compile(const vdtest::ScratchDir& dir, const std::string& device,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {Program, "--target-device=" + device,
                                     "--device-parameter=clockFreq,8000000"};
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back("prog.bas");
    vdtest::RunOptions options;
    options.directory = dir.Path();
    options.environment = {"XDG_CACHE_HOME=" + (dir / "cache"), "MAKEFLAGS=-j2"};
    options.timeoutMs = 600000;
    return vdtest::RunProgram(argv, options);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// The facts a device's runtime is built with (vdchip.h).
std::string FactsOf(const char* name) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(name)));
    vdtest::ScratchDir dir("vdfacts");
    RuntimeRecipe(*device, false).WriteConfig(dir.Path());
    return vdtest::ReadText(dir / "vdchip.h");
}

TEST(RuntimeLibTest, AChipsFirstCompileBuildsItsRuntimeOnceAndLaterOnesTakeIt) {
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    // Two compiles at once: one builds, the other waits for it.
    vdtest::RunResult first, second;
    std::thread other([&] { second = Compile(dir, "atmega644P"); });
    first = Compile(dir, "atmega644P");
    other.join();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(Count(first.err + second.err, Building), 1u) << first.err << second.err;
    EXPECT_THAT(first.err + second.err, HasSubstr("Building the runtime library for the "
                                                  "atmega644P, once, into \"" +
                                                  dir.Path() + "/cache/vandrel/runtime/mega644p-"));
    // The third finds it in the cache.
    const vdtest::RunResult third = Compile(dir, "atmega644P");
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_THAT(third.err, Not(HasSubstr(Building)));
    const vdtest::RunResult run =
        vdtest::RunInSimulator(dir / "prog.hex", "atmega644p", 8000000, dir / "prog.eep");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Printed);
}

// The cache entry a compile's message names.
std::filesystem::path EntryNamed(const std::string& messages) {
    const std::string into = ", once, into \"";
    const size_t at = messages.find(into);
    if (at == std::string::npos) return {};
    const size_t from = at + into.size();
    return messages.substr(from, messages.find('"', from) - from);
}

// An entry emptied, changed or incomplete is built again by the next compile, once, and
// the one after takes it; every program links and runs.
TEST(RuntimeLibTest, ADamagedEntryIsBuiltAgainOnce) {
    namespace fs = std::filesystem;
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    const vdtest::RunResult built = Compile(dir, "atmega644P");
    ASSERT_EQ(built.status, 0) << built.err;
    const fs::path entry = EntryNamed(built.err);
    ASSERT_FALSE(entry.empty()) << built.err;
    const fs::path singleTask = entry / "avr/ST/libST_mega644p.a";
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"an archive emptied", [&] { fs::resize_file(singleTask, 0); }},
        {"an archive replaced by junk of its size",
         [&] {
             vdtest::WriteText(singleTask, std::string(fs::file_size(singleTask), 'j'));
         }},
        {"an archive missing", [&] { fs::remove(entry / "avr/MT/libMT_mega644p.a"); }},
        {"the stamp missing", [&] { fs::remove(entry / "stamp"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const vdtest::RunResult again = Compile(dir, "atmega644P");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_THAT(again.err, HasSubstr("The runtime library in \"" + entry.string() +
                                         "\" is damaged: building it again\n"));
        EXPECT_EQ(Count(again.err, Building), 1u) << again.err;
        const vdtest::RunResult run =
            vdtest::RunInSimulator(dir / "prog.hex", "atmega644p", 8000000, dir / "prog.eep");
        EXPECT_EQ(run.out, Printed) << run.err;
        const vdtest::RunResult after = Compile(dir, "atmega644P");
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_THAT(after.err, Not(HasSubstr(Building)));
    }
}

// Runs a compile with the runtime's cache on a small file system of its own, made for it
// (a tmpfs in a mount namespace) and prepared by a shell command ($m is its folder). The
// files then left in it follow a line "left:" on standard output. Skipped where this
// system refuses such mounts.
vdtest::RunResult CompileOnSmallDisk(const vdtest::ScratchDir& dir, const std::string& prepare,
                                     const std::string& device = "atmega644P",
                                     const std::vector<std::string>& more = {}) {
    const std::string cache = dir / "cache";
    std::filesystem::create_directories(cache);
    const std::string script =
        "m=$1; shift; mount -t tmpfs -o size=16k tmpfs \"$m\" || exit 77\n" + prepare +
        "\n\"$@\"; status=$?; echo left:; cd \"$m\" && find . -mindepth 1 ! -name filler | sort\n"
        "exit $status\n";
    std::vector<std::string> argv = {"unshare", "-rm", "sh", "-c", script, "sh", cache, Program,
                                     "--target-device=" + device,
                                     "--device-parameter=clockFreq,8000000"};
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back("prog.bas");
    vdtest::RunOptions options;
    options.directory = dir.Path();
    options.environment = {"XDG_CACHE_HOME=" + cache, "MAKEFLAGS=-j2"};
    options.timeoutMs = 600000;
    return vdtest::RunProgram(argv, options);
}

// A work folder on a full disk is said to be so, whichever of the build's files meets it.
TEST(RuntimeLibTest, AWorkFolderOnAFullDiskIsSaidSo) {
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    const std::string work = dir / "cache";
    const struct {
        const char* name;
        std::string prepare;
        std::string message;
    } cases[] = {
        {"no room at all", "head -c 1M /dev/zero > \"$m/filler\" 2>/dev/null",
         "Error: the disk is full: \"" + work + "/prog.h\" cannot be written (No space left on "
         "device)\n"},
        {"room for the sources alone",
         "head -c 1M /dev/zero > \"$m/filler\" 2>/dev/null; rm \"$m/filler\"; "
         "head -c 4096 /dev/zero > \"$m/filler\"",
         "Error: the back-end build for \"prog.hex\" failed: the disk is full: \"" + work +
             "\" cannot be written (No space left on device)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vdtest::RunResult result =
            CompileOnSmallDisk(dir, c.prepare, "atmega328P", {"--temp-dir=@" + work});
        if (result.status == 77 || result.err.find("unshare:") != std::string::npos)
            GTEST_SKIP() << "no mount namespace here: " << result.err;
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "prog.hex"));
    }
}

// A cache that cannot be written is said to be so, with its path, and leaves nothing half
// made: a full disk, whether the chip's facts or the tools' files are what meet it, and
// a read-only one, where no lock file can be made.
TEST(RuntimeLibTest, ACacheThatCannotBeWrittenIsSaidSo) {
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    const std::string cache = dir / "cache";
    const std::string runtime = cache + "/vandrel/runtime";
    const std::string fail = "Error: the runtime library for the atmega644P cannot be built: ";
    const struct {
        const char* name;
        std::string prepare;
        std::string message;  // a part of the error line
    } cases[] = {
        {"a full disk", "head -c 1M /dev/zero > \"$m/filler\" 2>/dev/null",
         fail + "the disk is full: \"" + runtime + "/mega644p-"},
        {"room for the chip's facts alone",
         "head -c 1M /dev/zero > \"$m/filler\" 2>/dev/null; rm \"$m/filler\"; "
         "head -c 4096 /dev/zero > \"$m/filler\"",
         fail + "the disk is full: \"" + runtime + "\" cannot be written (No space left on device)\n"},
        {"a read-only cache", "mkdir -p \"$m/vandrel/runtime\" && mount -o remount,ro \"$m\"",
         fail + "its lock file \"" + runtime + "/mega644p-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vdtest::RunResult result = CompileOnSmallDisk(dir, c.prepare);
        if (result.status == 77 || result.err.find("unshare:") != std::string::npos)
            GTEST_SKIP() << "no mount namespace here: " << result.err;
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(Count(result.err, "Error"), 1u) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("Waiting")));
        EXPECT_THAT(result.err, Not(HasSubstr("do not compile")));
        // Nothing but the entry's lock file is left.
        EXPECT_THAT(result.out, testing::MatchesRegex(
                                    "left:\n(\\./vandrel\n\\./vandrel/runtime\n"
                                    "(\\./vandrel/runtime/mega644p-[0-9a-f]+\\.lock\n)?)?"));
    }
}

TEST(RuntimeLibTest, AChipTheToolChainCannotBuildForIsRefusedInOneLine) {
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    const vdtest::RunResult result = Compile(dir, "atmega328PB");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err,
                HasSubstr("Error: the runtime library for the atmega328PB cannot be built: "
                          "avr-libc has no device header for the atmega328pb\n"));
    EXPECT_EQ(Count(result.err, "Error"), 1u) << result.err;
    // Nothing half made stays in the cache; the next compile tries again.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "cache/vandrel/runtime"))
        EXPECT_THAT(entry.path().filename().string(), testing::EndsWith(".lock"));
}

TEST(RuntimeLibTest, ARelativeLibraryFolderIsTheCurrentFoldersOwn) {
    vdtest::ScratchDir dir("vdruntime");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", Source));
    std::filesystem::create_directory_symlink(std::string(VANDREL_BIN_DIR) + "/vdlib", dir / "lib");
    const vdtest::RunResult result = Compile(dir, "atmega328P", {"--lib-dir=lib"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr(Building)));
}

// The chip's facts come from its tables: the timers, the clock selects of the software
// serial timer's speeds, the pin-change groups by register and the PWM outputs in the
// compiler's channel order.
TEST(RuntimeLibTest, TheChipsFactsAreItsTables) {
    const std::string mega328 = FactsOf("atmega328P");
    EXPECT_THAT(mega328,
                HasSubstr("#define VD_RTC_TIMER 0\n#define VD_IO_TIMER 1\n"
                          "#define VD_SWUART_TIMER 2\n#define VD_SWUART_SELECT_8 2\n"
                          "#define VD_SWUART_SELECT_64 4\n#define VD_SWUART_SELECT_256 6\n"));
    EXPECT_THAT(mega328, HasSubstr("#define VD_SIGNATURE 30, 149, 15\n"));
    EXPECT_THAT(mega328, HasSubstr("#define VD_TIMER2_DIVISORS 1, 8, 32, 64, 128, 256, 1024\n"));
    EXPECT_THAT(mega328, HasSubstr("#define VD_PWM8_CHANNELS(X) X(0, A) X(0, B) X(2, A) X(2, B)\n"
                                   "#define VD_PWM16_CHANNELS(X) X(1, A) X(1, B)\n"));
    EXPECT_THAT(mega328,
                HasSubstr("#define VD_PCINT0_PORT 1\n#define VD_PCINT0_NAME vd_pcintA1_ISR\n"));
    // The ATmega644's groups start at port A; the ATmega2560's serve ports B, J and K.
    EXPECT_THAT(FactsOf("atmega644P"),
                HasSubstr("#define VD_PCINT0_PORT 0\n#define VD_PCINT0_NAME vd_pcintA0_ISR\n"));
    EXPECT_THAT(FactsOf("atmega2560"),
                HasSubstr("#define VD_PCINT1_PORT 9\n#define VD_PCINT1_NAME vd_pcintE1_ISR\n"
                          "#define VD_PCINT2_PORT 10\n#define VD_PCINT2_NAME vd_pcintF0_ISR\n"));
    // The ATmega128's asynchronous timer is timer 0; the ATmega32U4's software serial
    // channels run on its high-speed timer 4, whose prescaler divides by powers of two.
    EXPECT_THAT(FactsOf("atmega128"), HasSubstr("#define VD_TIMER0_DIVISORS 1, 8, 32, 64"));
    EXPECT_THAT(FactsOf("atmega32u4"),
                HasSubstr("#define VD_SWUART_TIMER 4\n#define VD_SWUART_SELECT_8 4\n"
                          "#define VD_SWUART_SELECT_64 7\n#define VD_SWUART_SELECT_256 9\n"));
    EXPECT_THAT(FactsOf("attiny2313"), HasSubstr("#define VD_ATTINY 1\n"));
}

}  // namespace
