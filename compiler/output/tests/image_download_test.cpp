// A compiled program's image goes to the simulated TQ device through the console
// downloader: the device receives the placed code in Flash and the header's code size
// and CRC in its Persistent memory. The test interpreter loads and runs the same image.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compiler/core/tests/program_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "downloader/lib/tests/tqsim.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

class ImageDownloadTest : public ProgramTest {};

TEST_F(ImageDownloadTest, TheDownloaderSendsTheImageToTheDevice) {
    Global("Total", DtypeLong)->MarkUsed();
    Global("Saved", DtypeInt, DeclPersistent)->MarkUsed();
    Procedure* main = Sub("Main");
    Stmt(main, Bytes(40, NOP));
    ASSERT_EQ(Build(), 0) << Messages();
    vdtest::ScratchDir dir;
    const std::string image = dir / "prog.tqb";
    ASSERT_TRUE(vdtest::WriteText(image, Image()));
    const Bytes code = PlacedCode();

    tqsim::Device device;
    vdtest::RunOptions options;
    options.environment.push_back("MAVRIN_PORT");
    vdtest::RunResult run = vdtest::RunProgram(
        {VANDREL_BIN_DIR "/mavrin", "-c" + device.Path(), "-A4", image}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(device.Read(tqsim::Space::Flash, 0, code.size()), code);
    const uint16_t crc = ReferenceCrc16(code);
    EXPECT_EQ(device.Read(tqsim::Space::Persistent, 8, 4),
              Bytes({static_cast<uint8_t>(code.size()), static_cast<uint8_t>(code.size() >> 8),
                     static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)}));
    EXPECT_EQ(device.Read(tqsim::Space::Persistent, 1, 1), Bytes({0xFF}));
}

TEST_F(ImageDownloadTest, TheTestInterpreterRunsTheImageToItsEnd) {
    Global("Total", DtypeLong)->MarkUsed();
    Stmt(Sub("Main"), {PSHI_B, 7, DROP_B});
    ASSERT_EQ(Build(), 0) << Messages();
    vdtest::ScratchDir dir;
    const std::string image = dir / "prog.tqb";
    ASSERT_TRUE(vdtest::WriteText(image, Image()));
    vdtest::RunResult run = vdtest::RunProgram({TQVMRUN_PATH, image});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
