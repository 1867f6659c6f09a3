// The build script of a native build: the rows the templates give for a program, and
// the batch file that is written but never run here.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "testing/support/files.h"
#include "testing/support/messages.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// gtest builds a new fixture for each test, so the link options, device and compiler options set
// in one test do not reach the next. The library folder the scripts name, /opt/vandrel/vdlib,
// follows from the program path given to the compiler here.
struct ScriptTest : testing::Test {
    Compiler compiler{"/opt/vandrel/vandrel"};
    Module* module = nullptr;
    vdtest::ScratchDir dir{"vdscript"};

    ScriptTest() {
        compiler.SetCodeType(2);
        compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
        // Set after the device is chosen, because the field belongs to the device object; it comes
        // out as the F_CPU row.
        compiler.GetDevice()->clockFrequency = 16000000;
        module = compiler.NewModule("blink", "/src/blink.bas");
    }

    // Writes the build steps into the scratch folder and returns them as text. The tests pass mode
    // 0 for makefile rows and 1 for batch file rows.
    std::string Script(uint32_t mode) {
        const std::string path = dir / "blink.script";
        FILE* file = std::fopen(path.c_str(), "w");
        compiler.WriteBuildSteps(file, dir.Path().c_str(), "blink", module, "/out/blink.hex", mode);
        // The file has to be closed before it is read back, or buffered rows could be missing from
        // the text.
        std::fclose(file);
        return vdtest::ReadText(path);
    }
};

TEST_F(ScriptTest, MakefileNamesTheRuntimeOfTheDevice) {
    // Each link option gets a "MAPSYM +=" row of its own, in the order added.
    compiler.LinkOptions().Add("--defsym,vdSendByte=vdSendByteHW");
    compiler.LinkOptions().Add("--defsym,vdGetChar=vdGetCharHW");
    const std::string text = Script(0);
    // One long substring checks more than the rows themselves: it also fixes their order and that
    // nothing stands between them.
    EXPECT_THAT(text,
                HasSubstr("TARGET = blink.bin\nMCU = atmega328p\nF_CPU = 16000000\n"
                          "VDLIBDIR = /opt/vandrel/vdlib\nLDSDIR = $(VDLIBDIR)/avr/ldscripts\n"
                          "TASKLIB = \"$(VDLIBDIR)/avr/ST/libST_mega328p.a\"\n"
                          "DEVLIB = \"$(VDLIBDIR)/avr/lib/libmega328p.a\"\n"
                          "LDSCRIPT = -Wl,-L,\"$(LDSDIR)\" -Wl,-T,vandrel_avr5.lds\n"
                          "MAPSYM = \nMAPSYM += -Wl,--defsym,vdSendByte=vdSendByteHW\n"
                          "MAPSYM += -Wl,--defsym,vdGetChar=vdGetCharHW\n"));
    EXPECT_THAT(text, HasSubstr("CSRC = \\\nblink.c\n"));
    EXPECT_THAT(text, HasSubstr("STUB = \"$(VDLIBDIR)/avr/arch/vandrel_avr5.o\"\n"));
    EXPECT_THAT(text, HasSubstr("LDLIBS = -Wl,--start-group $(TASKLIB) $(DEVLIB)\n"));
    EXPECT_THAT(text, HasSubstr("all : $(TARGET) $(EEPROM) $(basename $(TARGET)).sym\n"));
    // No external headers: the row disappears; no debug build: no map row.
    EXPECT_THAT(text, Not(HasSubstr("FLAGS +=\n")));
    EXPECT_THAT(text, Not(HasSubstr("-Map=")));
}

// A TQ model's runtime has a name of its own, but its chip is what avr-gcc builds for;
// archives built on first use are named where they lie.
TEST_F(ScriptTest, ATqModelBuildsForItsChipWithItsOwnRuntime) {
    // Replaces the ATmega328P that the fixture chose.
    compiler.SetTargetDevice(LookupDeviceName("TQ128ne"), nullptr, nullptr);
    compiler.RuntimeArchives() = "/home/u/.cache/vandrel/runtime/tq128ne-0123456789abcdef";
    const std::string text = Script(0);
    EXPECT_THAT(text, HasSubstr("MCU = atmega128\n"));
    EXPECT_THAT(text, HasSubstr("TASKLIB = \"/home/u/.cache/vandrel/runtime/"
                                "tq128ne-0123456789abcdef/avr/ST/libST_tq128ne.a\"\n"
                                "DEVLIB = \"/home/u/.cache/vandrel/runtime/"
                                "tq128ne-0123456789abcdef/avr/lib/libtq128ne.a\"\n"));
    // Only the two archives move to the cache folder; the linker scripts are still taken from the
    // library folder.
    EXPECT_THAT(text, HasSubstr("LDSDIR = $(VDLIBDIR)/avr/ldscripts\n"));
}

// The compiler options row: the processor's own options, then the user's; a leading "~"
// puts the user's in their place.
TEST_F(ScriptTest, TheUsersCompilerOptionsFollowOrReplaceTheProcessors) {
    // Set by hand, so that the expected rows do not depend on what the device tables hold for this
    // processor.
    compiler.GetDevice()->processor->defaultCompilerOptions = "-mcall-prologues";
    const struct {
        const char* user;
        // Each text starts with the end of the row before and stops at the start of the row after,
        // so an extra or missing FLAGS row in between fails the match.
        const char* rows;
    } cases[] = {
        {nullptr, "fdata-sections\nFLAGS +=-mcall-prologues\nAFLAGS"},
        {"-Os", "fdata-sections\nFLAGS +=-mcall-prologues\nFLAGS +=-Os\nAFLAGS"},
        {"~-Os", "fdata-sections\nFLAGS +=-Os\nAFLAGS"},
    };
    for (const auto& c : cases) {
        // The same compiler serves all three cases, so this also shows that new options replace
        // the earlier ones instead of adding to them.
        compiler.SetGccOptions(c.user);
        const std::string text = Script(0);
        EXPECT_THAT(text, HasSubstr(c.rows)) << (c.user ? c.user : "none");
        if (c.user && *c.user == '~') {
            EXPECT_THAT(text, Not(HasSubstr("-mcall-prologues")));
        }
    }
}

TEST_F(ScriptTest, BatchFileIsWrittenButNotRun) {
    compiler.SetUseBatchFile(1);
    compiler.LinkOptions().Add("--defsym,a=b");
    compiler.LinkOptions().Add("--defsym,c=d");
    ASSERT_NE(module->OpenOutputFile(dir.Path().c_str(), ".c"), nullptr);
    const std::string text = Script(1);
    // A batch file gets both options in a single "set" row, where the makefile has a row for each.
    EXPECT_THAT(text, HasSubstr("set MAPSYM=-Wl,--defsym,a=b -Wl,--defsym,c=d\n"));
    EXPECT_THAT(text, HasSubstr("set OBJ=blink.o\n"));
    EXPECT_THAT(text, HasSubstr("set CMD=%CC% -c %CFLAGS% -DVD_MOD_NAME=blink blink.c -o blink.o\n"
                                "echo %CMD%\n%CMD%\nif %ERRORLEVEL% NEQ 0 goto error\n"));

    vdtest::CaptureStream capture;
    compiler.SetMessageStream(capture.File(), nullptr);
    EXPECT_EQ(
        compiler.CreateBuildFile(dir.Path().c_str(), "blink", module, "/out/blink.hex", false), 1);
    // Position 0 means that the file begins with this line; text found further down, or not at
    // all, would fail.
    EXPECT_EQ(vdtest::ReadText(dir / "blink.bat").find("@echo off\n"), 0u);
    // The reason for not running the file is a compiler message, so it is looked for in what
    // PrintMessages writes to the capture.
    compiler.PrintMessages(capture.File(), "%f:%l:");
    EXPECT_THAT(capture.Text(),
                HasSubstr("is a batch file, which this system writes but does not run"));
}

}  // namespace
