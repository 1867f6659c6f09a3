// What a run of the compiler leaves on disk: an option or module it refuses ends the run
// with status 1 and writes nothing; an output that names a device or a FIFO is written
// there, one that names a directory is refused, a regular file is replaced whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "compiler/driver/tests/sandbox.h"
#include "testing/support/files.h"

namespace fs = std::filesystem;

namespace {

using vdcli::ExpectText;
using vdcli::Sandbox;

const char* const Program = "Public Sub Main()\n    Debug.Print \"hi\"\nEnd Sub\n";
const char* const OldImage = "GOOD IMAGE\n";

// The names in the sandbox, the program's copy and its description files left out.
std::vector<std::string> Names(const Sandbox& box) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(box.dir)) {
        std::string name = entry.path().filename().string();
        if (name != "vandrel" && name != "xml") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every option or module refused, whether or not reading went on behind it: status 1,
// the message, and the earlier image and nothing else on disk.
TEST(CompilerOutputs, RefusedOptionsAndModulesWriteNothing) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"unknown name style", {"--name-style=abc", "prog.bas"},
         "Error: unknown identifier style - \"--name-style=abc\"\n"},
        {"API file without a name", {"--api=", "prog.bas"},
         "Error: missing filename on option \"--api=\"\n"},
        {"symbol without a value", {"-DX=", "prog.bas"}, "Error: missing symbol value - \"-DX=\"\n"},
        {"a directory as a module", {"dir.bas", "prog.bas"},
         "Error: \"dir.bas\" is not a regular file.\n"},
        {"a FIFO as a module", {"prog.bas", "fifo.bas"},
         "Error: \"fifo.bas\" is not a regular file.\n"},
        {"a directory as the map", {"--map=dir.bas", "prog.bas"},
         "Error: can't create map file \"dir.bas\"\n"},
        {"a directory as the parameter file", {"-fddir.bas"},
         "Error: can't create device parameter file \"dir.bas\"\n"},
    };
    Sandbox box;
    vdtest::WriteText(box.dir / "prog.bas", Program);
    fs::create_directory(box.dir / "dir.bas");
    ASSERT_EQ(mkfifo((box.dir / "fifo.bas").c_str(), 0600), 0);
    const std::vector<std::string> before = {"dir.bas", "fifo.bas", "prog.bas", "prog.tqb"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vdtest::WriteText(box.dir / "prog.tqb", OldImage);
        vdtest::RunResult result = box.Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(vdtest::ReadText(box.dir / "prog.tqb"), OldImage);
        EXPECT_EQ(Names(box), before);
        EXPECT_TRUE(fs::is_empty(box.dir / "dir.bas"));
    }
}

// The configuration file beside the program is an option source like the others.
TEST(CompilerOutputs, ARefusedConfigurationOptionFailsTheRun) {
    Sandbox box;
    vdtest::WriteText(box.dir / "prog.bas", Program);
    vdtest::WriteText(box.dir / "vandrel.cfg", "--bogus\n");
    vdtest::RunResult result = box.Run({"prog.bas"});
    EXPECT_EQ(result.status, 1);
    ExpectText("~Error: unrecognized option - \"--bogus\"\n", result.err, "stderr");
    EXPECT_EQ(Names(box), (std::vector<std::string>{"prog.bas", "vandrel.cfg"}));
}

// A device stays a device, a FIFO a FIFO: each gets the text in place.
TEST(CompilerOutputs, DevicesAndFifosAreWrittenInPlace) {
    Sandbox box;
    vdtest::WriteText(box.dir / "prog.bas", Program);
    const std::string fifo = (box.dir / "image.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string image;
    std::thread reader([&] { image = vdtest::ReadText(fifo); });
    vdtest::RunResult result = box.Run(
        {"--out=" + fifo, "--map=/dev/null", "-fl/dev/null", "--api=/dev/null", "prog.bas"});
    // A run that never opened the FIFO must not leave the reader waiting.
    if (int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
    reader.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(image.starts_with(":")) << image;
    EXPECT_TRUE(image.ends_with(":00000001ff\n")) << image;
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(Names(box), (std::vector<std::string>{"image.fifo", "prog.bas"}));
}

// An output that cannot be written whole fails the run, and none of its outputs stays.
TEST(CompilerOutputs, AFullDeviceFailsTheRun) {
    Sandbox box;
    vdtest::WriteText(box.dir / "prog.bas", Program);
    vdtest::RunResult result = box.Run({"--map=/dev/full", "prog.bas"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error: can't create map file \"/dev/full\"\n");
    EXPECT_EQ(Names(box), std::vector<std::string>{"prog.bas"});
}

}  // namespace
