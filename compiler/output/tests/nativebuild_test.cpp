// The native build of a program for the ATmega328P: the compiler writes the sources and
// the makefile, make runs the AVR tool chain against the runtime in build/bin/vdlib, the
// products are read back and the device image runs in the simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/routines/isr.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/regsym.h"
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
    ASSERT_EQ(
        p.compiler.BuildNative((dir / "hello.bas").c_str(), (dir / "hello.hex").c_str(), false), 0)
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
    vdtest::RunResult run =
        vdtest::RunInSimulator(dir / "hello.hex", "atmega328p", 16000000, dir / "hello.eep");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = vdtest::RunInSimulator(dir / "hello.hex", "atmega328p", 16000000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Vandrel\r\n");
}

// The task stack figure the compiler works out from the linked image covers what the
// task really takes of its stack area when the program runs: the program measures the
// bytes its worker task never wrote and prints what it used.
TEST(NativeBuildTest, TaskStackFigureCoversWhatTheTaskUses) {
    vdtest::ScratchDir dir("vdstack");
    const std::string source =
        std::string(VANDREL_SOURCE_DIR) + "/testing/programs/native/stack/worker.bas";
    Compiler compiler(Program.c_str());
    compiler.SetMessageStream(stderr, nullptr);
    compiler.SetCodeType(2);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    for (const char* parameter : {"clockFreq,16000000", "rtcFreq,1000"})
        ASSERT_EQ(OwnedStr(compiler.SetDeviceParameter(parameter)), nullptr) << parameter;
    compiler.SetTempDir(("@" + dir.Path()).c_str());
    ASSERT_EQ(compiler.AddModule(source.c_str(), nullptr, 1), 0);
    const std::string hex = dir / "worker.hex";
    ASSERT_EQ(compiler.CheckOptions("Main", false), 0);
    compiler.Compile(source.c_str(), hex.c_str(), "Main", 0, false);
    ASSERT_EQ(compiler.MessageCount(true), 0) << vdtest::ReadText(dir / "build.log");
    FILE* image = std::fopen(hex.c_str(), "w");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(compiler.WriteOutput(source.c_str(), image, hex.c_str(), "Main", false, false), 0);
    std::fclose(image);

    Symbol* found = compiler.FindModule("worker")->Symbols()->Lookup("Worker");
    ASSERT_NE(found, nullptr);
    bool uncertain = true;
    const int32_t need = static_cast<Procedure*>(found)->TaskStackNeed(false, &uncertain);
    EXPECT_FALSE(uncertain);

    vdtest::RunResult run = vdtest::RunInSimulator(hex, "atmega328p", 16000000, dir / "worker.eep");
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t at = run.out.find("worker used ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const int used = std::atoi(run.out.c_str() + at + 12);
    EXPECT_GT(used, 0);
    EXPECT_GE(need, used) << run.out;
    // ... and it is no more than the 160 bytes the program gives the task.
    EXPECT_LE(need, 160);
}

// A program of two modules: each module's set-up runs from its own file, the second
// module's through the declaration the master header gives main().
TEST(NativeBuildTest, EveryModuleIsSetUpOnce) {
    vdtest::ScratchDir dir("vdmodules");
    ASSERT_TRUE(vdtest::WriteText(
        dir / "first.bas", "Public Sub Main()\n    Call Hello()\n    Call Hello()\nEnd Sub\n"));
    ASSERT_TRUE(vdtest::WriteText(dir / "second.bas",
                                  "Private greeting As String * 3\n"
                                  "Public Sub Hello()\n"
                                  "    Debug.Print \"[\"; greeting; \"]\"\n"
                                  "    greeting = \"hey\"\n"
                                  "End Sub\n"));
    vdtest::RunOptions options;
    options.directory = dir.Path();
    const vdtest::RunResult built = vdtest::RunProgram(
        {Program, "--target-device=ATmega328P", "--device-parameter=clockFreq,16000000",
         "--build-log=build.log", "first.bas", "second.bas"},
        options);
    ASSERT_EQ(built.status, 0) << built.err << built.out;
    const std::string log = vdtest::ReadText(dir / "build.log");
    EXPECT_NE(log, "");
    EXPECT_EQ(log.find("implicit declaration"), std::string::npos) << log;
    const vdtest::RunResult run =
        vdtest::RunInSimulator(dir / "first.hex", "atmega328p", 16000000, dir / "first.eep");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "[   ]\r\n[hey]\r\n");
}

// While the real-time clock runs, its timer's compare vector is the runtime's: an
// application ISR there is refused; without the clock the vector is the program's.
TEST(NativeBuildTest, TheClockTickIsNotTheApplications) {
    for (bool clock : {true, false}) {
        Compiler compiler(Program.c_str());
        compiler.SetCodeType(2);
        compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
        ASSERT_EQ(OwnedStr(compiler.SetDeviceParameter("clockFreq,16000000")), nullptr);
        if (clock) {
            ASSERT_EQ(OwnedStr(compiler.SetDeviceParameter("rtcFreq,1000")), nullptr);
        }
        Module* module = compiler.NewModule("tick", "/src/tick.bas");
        uint32_t index = 0;
        ASSERT_NE(compiler.GetDevice()->processor->FindVector("TIMER0_COMPA", index), nullptr);
        auto* vector = new VectSym("TIMER0_COMPA", index, "TIMER0_COMPA_vect", 0);
        auto* isr = new ISR("~TIMER0_COMPA", "TIMER0_COMPA_vect", vector, module, 0);
        compiler.AddIsr(isr);
        EXPECT_EQ(compiler.CheckIsrs(), clock ? 1 : 0);
        std::string said;
        for (int32_t i = 0; i < compiler.Diagnostics().Count(); i++)
            said += compiler.Diagnostics().TextOf(i);
        EXPECT_EQ(
            said,
            clock ? "the RTC ISR (\"~TIMER0_COMPA\") cannot be replaced by the application" : "");
        delete isr;
        delete vector;
    }
}

}  // namespace
