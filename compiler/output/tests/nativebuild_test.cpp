// The native build of a program for the ATmega328P: the compiler writes the sources and
// the makefile, make runs the AVR tool chain against the runtime in build/bin/vdlib, the
// products are read back and the device image runs in the simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
// A program that prints opens its console at its start, and the chip signs on.
const std::string SignOn = "Vandrel\r\n";

// Compiles for the ATmega328P at 16 MHz in a directory, with more arguments.
vdtest::RunResult CompileIn(const vdtest::ScratchDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {Program, "--target-device=ATmega328P",
                                         "--device-parameter=clockFreq,16000000"});
    vdtest::RunOptions options;
    options.directory = dir.Path();
    return vdtest::RunProgram(arguments, options);
}

// The compiler's messages, a line each.
std::string Said(Compiler& compiler) {
    std::string said;
    for (int32_t i = 0; i < compiler.Diagnostics().Count(); i++)
        said += compiler.Diagnostics().TextOf(i) + std::string("\n");
    return said;
}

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

// The figures of a map file: each procedure's stack use and each task's stack size.
struct StackFigures {
    std::map<std::string, int> use;
    std::map<std::string, int> taskSize;
};

StackFigures ReadStackFigures(const std::string& map) {
    static const std::regex procedure(
        R"(^ (Priv|Pub) +\w+ +[0-9a-f]+ +\d+ +(\d+) +\d+ +\w+\.(\w+))");
    static const std::regex task(R"(^ +(\d+)  +-?\d+ +\d+ +\S+ +\w+\.(\w+) )");
    StackFigures figures;
    std::istringstream lines(map);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, procedure))
            figures.use[m[3]] = std::stoi(m[2]);
        else if (std::regex_search(line, m, task))
            figures.taskSize[m[2]] = std::stoi(m[1]);
    }
    return figures;
}

// The data address of a symbol in a symbol list of the linked image ("nm -n").
long DataAddress(const std::string& symbols, const std::string& name) {
    const std::regex line("(^|\n)([0-9a-f]+) [bBdD] " + name + "\n");
    std::smatch m;
    return std::regex_search(symbols, m, line) ? std::stol(m[2], nullptr, 16) & 0xFFFF : -1;
}

// The stack figures of a program with the main task and two tasks of different depth,
// against the stack each really used in the simulator (the lowest stack pointer inside
// each task's stack array, and inside the RAM above the static data for the main task).
// A figure is the deepest path the analysis finds, plus the reserve for a context saved
// by an interrupt or the switcher at any point, plus the task's record (12 bytes). So:
// - the figure covers the bytes used and, for a task, its 10-byte record in the array;
// - the deepest path alone (the procedure's stack use) is no more than the run used:
//   the program runs every path, so the analysis may add nothing beyond its reserves;
// - the two tasks sleep at their deepest point, where the switcher saves all 35 bytes
//   of context: there the run also fills the reserve, and the figure may exceed the use
//   only by what the reserve and the record round up (a few bytes, 8 at most).
TEST(NativeBuildTest, StackFiguresCoverWhatTheTasksReallyUse) {
    vdtest::ScratchDir dir("vdtaskstacks");
    const std::string source = vdtest::ReadText(std::string(VANDREL_SOURCE_DIR) +
                                                "/testing/programs/native/stack/tasks.bas");
    ASSERT_TRUE(vdtest::WriteText(dir / "tasks.bas", source));
    const vdtest::RunResult built =
        CompileIn(dir, {"--device-parameter=rtcFreq,1000", "--temp-dir=@" + (dir / "work"),
                        "--map=tasks.map", "tasks.bas"});
    ASSERT_EQ(built.status, 0) << built.err << built.out
                               << vdtest::ReadText(dir / "work/build.log");
    const StackFigures figures = ReadStackFigures(vdtest::ReadText(dir / "tasks.map"));
    const std::string symbols = vdtest::ReadText(dir / "work/tasks.sym");

    struct Stack {
        const char* task;
        const char* array;  // its stack array, none for the main task
        long size;
    };
    const long ramEnd = 0x8FF;  // the ATmega328P's last RAM byte
    const long staticEnd = DataAddress(symbols, "_end");
    ASSERT_GT(staticEnd, 0) << symbols;
    const Stack stacks[] = {{"Main", nullptr, ramEnd + 1 - staticEnd},
                            {"Shallow", "mtasks_vv_shallowStack", 150},
                            {"Deep", "mtasks_vv_deepStack", 300}};
    std::vector<std::string> argv = {std::string(VANDREL_BIN_DIR) + "/../tests/avrsim",
                                     "-m",
                                     "atmega328p",
                                     "-f",
                                     "16000000",
                                     "-e",
                                     dir / "tasks.eep"};
    for (const Stack& s : stacks) {
        const long address = s.array ? DataAddress(symbols, s.array) : staticEnd;
        ASSERT_GT(address, 0) << s.task;
        argv.insert(argv.end(), {"-r", std::string(s.task) + "=" + std::to_string(address) + "," +
                                           std::to_string(s.size)});
    }
    argv.push_back(dir / "tasks.hex");
    const vdtest::RunResult run = vdtest::RunProgram(argv);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, SignOn + "total 82\r\n");

    for (const Stack& s : stacks) {
        SCOPED_TRACE(s.task);
        const std::string mark = std::string("stack ") + s.task + ": ";
        const size_t at = run.err.find(mark);
        ASSERT_NE(at, std::string::npos) << run.err;
        const int used = std::atoi(run.err.c_str() + at + mark.size());
        const int record = s.array ? 10 : 0;
        ASSERT_TRUE(figures.taskSize.count(s.task) && figures.use.count(s.task));
        const int size = figures.taskSize.at(s.task);
        EXPECT_GT(used, 0);
        EXPECT_GE(size, used + record) << "used " << used;
        EXPECT_LE(figures.use.at(s.task), used);
        if (s.array) {
            EXPECT_LE(size, used + record + 8) << "used " << used;
        }
    }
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
    const vdtest::RunResult built =
        CompileIn(dir, {"--build-log=build.log", "first.bas", "second.bas"});
    ASSERT_EQ(built.status, 0) << built.err << built.out;
    // The log is written, though a clean build leaves it empty.
    EXPECT_TRUE(std::ifstream(dir / "build.log").good());
    const std::string log = vdtest::ReadText(dir / "build.log");
    EXPECT_EQ(log.find("implicit declaration"), std::string::npos) << log;
    const vdtest::RunResult run =
        vdtest::RunInSimulator(dir / "first.hex", "atmega328p", 16000000, dir / "first.eep");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, SignOn + "[   ]\r\n[hey]\r\n");
}

// The tool chain has nothing to warn about in the link of a program with Persistent
// variables, on chips of three architectures.
TEST(NativeBuildTest, TheLinkLogHoldsNoWarning) {
    for (const char* chip : {"ATmega328P", "ATmega2560", "ATxmega128A1"}) {
        SCOPED_TRACE(chip);
        vdtest::ScratchDir dir("vdlinklog");
        ASSERT_TRUE(vdtest::WriteText(dir / "kept.bas",
                                      "Option EmitUserPersistent 1\n"
                                      "Public Count As Persistent Integer\n"
                                      "Public Sub Main()\n"
                                      "    Count = Count + 1\n"
                                      "    Debug.Print Count\n"
                                      "End Sub\n"));
        vdtest::RunOptions options;
        options.directory = dir.Path();
        const vdtest::RunResult built = vdtest::RunProgram(
            {Program, std::string("--target-device=") + chip,
             "--device-parameter=clockFreq,16000000", "--build-log=build.log", "kept.bas"},
            options);
        ASSERT_EQ(built.status, 0) << built.err << built.out;
        const std::string log = vdtest::ReadText(dir / "build.log");
        EXPECT_EQ(log.find("warning"), std::string::npos) << log;
        EXPECT_NE(vdtest::ReadText(dir / "kept.eep"), "");
    }
}

// A build that fails after compiling an external C file (here the link: the file
// defines main() a second time) leaves no object beside that file.
TEST(NativeBuildTest, AFailedBuildLeavesNoObjectBesideAnExternalSource) {
    vdtest::ScratchDir dir("vdextobj");
    ASSERT_TRUE(vdtest::WriteText(dir / "prog.bas", "Public Sub Main()\nEnd Sub\n"));
    ASSERT_TRUE(vdtest::WriteText(dir / "second.c", "int main(void) { return 0; }\n"));
    const vdtest::RunResult built = CompileIn(dir, {"prog.bas", "second.c"});
    EXPECT_EQ(built.status, 1) << built.err << built.out;
    EXPECT_NE((built.out + built.err).find("multiple definition of `main'"), std::string::npos)
        << built.out << built.err;
    EXPECT_EQ(vdtest::ReadBytes(dir / "second.o").size(), 0u);
}

// A main module named like a header of the C library ("math.bas" has the master header
// "math.h"): the library's header is still the one that the runtime's includes find,
// so its routines are declared.
TEST(NativeBuildTest, AModuleNamedLikeALibraryHeaderHidesNoHeader) {
    vdtest::ScratchDir dir("vdheadername");
    ASSERT_TRUE(vdtest::WriteText(dir / "math.bas",
                                  "Public Sub Main()\n"
                                  "    Dim s As Single\n"
                                  "    s = 0.5\n"
                                  "    Debug.Print CStr(Sin(s)); \" \"; CStr(Exp(s))\n"
                                  "End Sub\n"));
    const vdtest::RunResult built = CompileIn(dir, {"--build-log=build.log", "math.bas"});
    ASSERT_EQ(built.status, 0) << built.err << built.out;
    const std::string log = vdtest::ReadText(dir / "build.log");
    EXPECT_EQ(log.find("implicit declaration"), std::string::npos) << log;
    const vdtest::RunResult run =
        vdtest::RunInSimulator(dir / "math.hex", "atmega328p", 16000000, dir / "math.eep");
    EXPECT_EQ(run.out, SignOn + "0.4794255 1.648721\r\n");
}

// The C text of register reads in expressions: a 16-bit register is read whole, by the
// atomic macro in ordinary code and the plain one in an Atomic block and an interrupt
// routine; a port register of a pin known only at run time goes through the runtime.
TEST(NativeBuildTest, RegisterReadsInExpressionsTakeTheirAccessForms) {
    vdtest::ScratchDir dir("vdregread");
    ASSERT_TRUE(vdtest::WriteText(dir / "regs.bas",
                                  "Private p As Byte, u As UnsignedInteger, b As Byte\n"
                                  "ISR Timer1_Ovf()\n"
                                  "    u = Register.TCNT1 + 1\n"
                                  "End ISR\n"
                                  "Public Sub Main()\n"
                                  "    u = Register.TCNT1 \\ 2\n"
                                  "    Atomic\n"
                                  "        u = u + Register.ICR1\n"
                                  "    End Atomic\n"
                                  "    b = Register.Pin(p) + Register.PORTB\n"
                                  "    Register.Port(p) = b\n"
                                  "End Sub\n"));
    const vdtest::RunResult built = CompileIn(dir, {"--temp-dir=@work", "regs.bas"});
    ASSERT_EQ(built.status, 0) << built.err << built.out;
    const std::string c = vdtest::ReadText(dir / "work/regs.c");
    const auto has = [&](const char* text) { return c.find(text) != std::string::npos; };
    EXPECT_TRUE(has("VD_RD_WORD_ATOMIC(&TCNT1)")) << c;
    EXPECT_TRUE(has("VD_RD_WORD(&ICR1)")) << c;
    EXPECT_TRUE(has("VD_RD_WORD(&TCNT1)")) << c;
    EXPECT_TRUE(has("*vdGetPortAddress(")) << c;
    EXPECT_TRUE(has("PORTB")) << c;
    EXPECT_FALSE(std::regex_search(c, std::regex("[^&]TCNT1[^)]|[^&]ICR1[^)]"))) << c;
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
        EXPECT_EQ(
            Said(compiler),
            clock ? "the RTC ISR (\"~TIMER0_COMPA\") cannot be replaced by the application\n" : "");
        delete isr;
        delete vector;
    }
}

// The ADC's vector while the program sends conversions to the serial port, as the
// library's ADCToCom1 does: the system's alone.
TEST(NativeBuildTest, TheAdcTransfersVectorIsTheSystems) {
    Compiler compiler(Program.c_str());
    compiler.SetCodeType(2);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    ASSERT_EQ(OwnedStr(compiler.SetDeviceParameter("clockFreq,16000000")), nullptr);
    Module* module = compiler.NewModule("adc", "/src/adc.bas");
    auto* main = new Procedure("Main", 12, module, 0);
    compiler.GlobalTable()->Add(main);
    main->AddSystemIsrs(78);
    compiler.CodeProcedureList().Add(main);
    auto* isr = new ISR("~ADC", "ADC_vect", nullptr, module, 0);
    compiler.AddIsr(isr);
    EXPECT_EQ(compiler.CheckIsrs(), 2);
    EXPECT_EQ(Said(compiler),
              "the ISR for Com1ToDAC() and ADCToCom1() (\"~ADC\") cannot be replaced by the "
              "application\n"
              "the application-provided ISR \"~ADC\" replaces the one provided by the system\n");
    delete isr;
}

// The software UART's timer shared with the clock or with 8-bit PWM, and a divisor its
// timer cannot take.
TEST(NativeBuildTest, TheSoftwareUartsTimerIsItsOwn) {
    const struct {
        bool clockTimer;
        bool pwm8;
        int32_t divisor;
        const char* said;
    } cases[] = {
        {false, false, 64, ""},
        {true, false, 64,
         "an application cannot use both the software UART and RTC on the atmega328P\n"},
        {false, true, 64,
         "an application cannot use both the software UART and 8-bit PWM on the atmega328P\n"},
        {true, true, 64,
         "an application cannot use both the software UART and RTC on the atmega328P\n"
         "an application cannot use both the software UART and 8-bit PWM on the atmega328P\n"
         "an application cannot use both the RTC and 8-bit PWM on the atmega328P\n"},
        {false, false, 3,
         "the divisor specified for the SW UART is not valid for the \"atmega328P\"\n"},
    };
    for (const auto& c : cases) {
        Compiler compiler(Program.c_str());
        compiler.SetCodeType(2);
        compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
        for (const char* parameter :
             {"clockFreq,16000000", "rtcFreq,1000", "swUartMinSpeed,1200", "swUartMaxSpeed,9600"})
            ASSERT_EQ(OwnedStr(compiler.SetDeviceParameter(parameter)), nullptr) << parameter;
        Device* device = compiler.GetDevice();
        device->swUartDivisor = c.divisor;
        if (c.clockTimer) device->swUartTimer = device->rtcTimer;
        if (c.pwm8) compiler.LinkSymbols().Add("pwm8");
        Module* module = compiler.NewModule("serial", "/src/serial.bas");
        auto* main = new Procedure("Main", 12, module, 0);
        compiler.GlobalTable()->Add(main);
        main->AddSystemIsrs(10);
        compiler.CodeProcedureList().Add(main);
        compiler.SetEntryProcedure(main);
        EXPECT_EQ(compiler.CheckIsrs() == 0, *c.said == 0);
        EXPECT_EQ(Said(compiler), c.said);
    }
}

}  // namespace
