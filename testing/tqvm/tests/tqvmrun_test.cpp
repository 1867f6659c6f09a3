// The tqvmrun program: its output and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

using Ran = vdtest::RunResult;
using vdtest::ReadText;

class TqvmRun : public ::testing::Test {
protected:
    vdtest::ScratchDir scratch_{"tqvmrun"};
    // Initialised from scratch_, so it must stay declared after it; members are built in order of
    // declaration.
    const std::string dir_ = scratch_.Path();

    // Every call writes the same prog.tqb, so a path kept from an earlier call names the newest
    // image. Run a program before making the next one.
    std::string Image(const std::string& text) {
        std::string path = dir_ + "/prog.tqb";
        vdtest::WriteText(path, text);
        return path;
    }
    // Runs tqvmrun with an argument vector.
    Ran Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {TQVMRUN};
        argv.insert(argv.end(), args.begin(), args.end());
        return vdtest::RunProgram(argv);
    }
};

}  // namespace

TEST_F(TqvmRun, ExitStatusAndOutput) {
    std::string ended = Image(vmasm::ImageText(
        vmasm::Assemble(tqvmtest::Boot("PSHI_B 128\n PSHI_B 1\n PUTPIN\n PSHI_D 7\n SCALL DELAY\n"
                                       "PSHI_S \"hi\"\n SCALL OUTSTR\n SCALL OUTEOL\n RET\n"))));
    Ran r = Run({"--pins", dir_ + "/pins.txt", ended});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "hi\r\n");
    EXPECT_EQ(r.err, "");
    // The delay of 7 leaves no trace of its own, because only pin changes are recorded.
    EXPECT_EQ(ReadText(dir_ + "/pins.txt"), "0 128 1\n");

    // PSHI_S takes opcode, length and 4 characters, SCALL takes 2 bytes, so DROP_W sits at 6 + 2 =
    // 8, the address in the message. Text printed before the fault still comes out.
    r = Run(
        {Image(vmasm::ImageText(vmasm::Assemble("PSHI_S \"part\"\n SCALL OUTSTR\n DROP_W\n")))});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "part");
    EXPECT_EQ(r.err, "tqvmrun: fault at 0008: stack underflow\n");

    r = Run({"--steps", "50", Image(vmasm::ImageText(vmasm::Assemble("s: BRA s\n")))});
    EXPECT_EQ(r.status, 3);

    // The loader's reader refuses a damaged image with its reason.
    std::string cut = vmasm::ImageText(vmasm::Assemble("RET\n"));
    cut.erase(cut.rfind(':'));
    r = Run({Image(cut)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 2: no end record"), std::string::npos) << r.err;

    EXPECT_EQ(Run({dir_ + "/missing.tqb"}).status, 1);
    EXPECT_EQ(Run({}).status, 1);
    EXPECT_EQ(Run({"--steps", "x", ended}).status, 1);
}

// --help shows the usage on standard output and runs nothing; a bad command line shows
// it on standard error.
TEST_F(TqvmRun, HelpAndUsage) {
    // The image does not exist, so status 0 shows that --help wins before it is opened.
    Ran help = Run({"--help", dir_ + "/missing.tqb"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tqvmrun [--pins FILE] [--steps N] [--input TEXT] IMAGE.tqb\n", 0),
              0u);
    EXPECT_NE(help.out.find("  --steps N     stop after N instructions (10000000 by default)\n"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    Ran bad = Run({"--bogus"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, help.out);
    EXPECT_EQ(bad.out, "");
}
