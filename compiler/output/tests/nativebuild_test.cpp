// The native build of a program for the ATmega328P: the compiler writes the sources and
// the makefile, make runs the AVR tool chain against the runtime in build/bin/vdlib, the
// products are read back and the device image runs in the simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "compiler/target/processor.h"
#include "runtime/tests/native_run.h"
#include "testing/support/files.h"

namespace {

const std::string Program = std::string(VANDREL_BIN_DIR) + "/vandrel";

// A compiler for the ATmega328P at 16 MHz with one module whose Sub Main has the given
// C body; the build runs in dir, which keeps its files.
struct NativeProgram {
    Compiler compiler{Program.c_str()};
    Module* module = nullptr;
    Procedure* main = nullptr;

    NativeProgram(const vdtest::ScratchDir& dir, const char* body) {
        compiler.SetCodeType(2);
        compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
        Device* device = compiler.GetDevice();
        device->clockFrequency = 16000000;
        // The console on the first serial port, with queues, and its sign-on line.
        device->consoleSpeedSet = true;
        device->consoleChannel = 1;
        device->rxQueueSize = device->txQueueSize = 16;
        compiler.LinkSymbols().Add("signOn");
        compiler.SetTempDir(("@" + dir.Path()).c_str());
        compiler.SetMessageStream(stderr, nullptr);
        module = compiler.NewModule("hello", (dir / "hello.bas").c_str());
        module->SetMainModule(true);
        main = new Procedure("Main", 12, module, 0);
        compiler.GlobalTable()->Add(main);
        main->MarkUsed();
        main->CodeBuffer()->Append("void\nvf_Main(void)\n{\n");
        main->CodeBuffer()->Append(body);
        main->CodeBuffer()->Append("}\n");
        compiler.SetEntryProcedure(main);
        compiler.WriteMain(compiler.InitProcedure()->CodeBuffer(), main, false);
        compiler.CodeProcedureList().Add(compiler.InitProcedure());
        compiler.CodeProcedureList().Add(main);
    }
};

TEST(NativeBuildTest, EmptyMainBuildsIntoImagesThatRun) {
    vdtest::ScratchDir dir("vdnative");
    NativeProgram p(dir, "");
    ASSERT_EQ(p.compiler.BuildNative((dir / "hello.bas").c_str(), (dir / "hello.hex").c_str(), false), 0)
        << vdtest::ReadText(dir / "build.log") << vdtest::ReadText(dir / "hello.c");
    // The products: the image with its size and checksum, the static RAM from "_end",
    // the entry routine placed by its linked name.
    EXPECT_GT(p.compiler.CodeSize(), 0u);
    EXPECT_EQ(p.compiler.ImageCrc(), p.compiler.ProgramImage().image.Crc16());
    EXPECT_GT(p.compiler.GetDevice()->processor->nativeRamUsed, 0);
    EXPECT_TRUE(p.main->AddressKnown());

    FILE* image = std::fopen((dir / "hello.hex").c_str(), "w");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(p.compiler.WriteNativeImage(image, (dir / "hello.hex").c_str(), false), 0);
    std::fclose(image);
    // With the ".eep" loaded the sign-on byte is 0: nothing is printed; an erased EEPROM
    // asks for the sign-on line.
    vdtest::RunResult run = vdtest::RunInSimulator(dir / "hello.hex", "atmega328p", 16000000,
                                                   dir / "hello.eep");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = vdtest::RunInSimulator(dir / "hello.hex", "atmega328p", 16000000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Vandrel\r\n");
}

}  // namespace
