// The compiler object's run settings: option constant values, memory settings and the
// listing event file, on real devices.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/predefined.h"
#include "compiler/driver/runsettings.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/devtables.h"
#include "testing/support/files.h"

namespace {

// Checks how the compiler object turns its settings into values, names and messages, and how
// RunCompile turns a loaded program into files, printed lines and an exit status. One fixture
// holds a bare compiler with a device and a code type already chosen; another adds a module with
// an empty Main in a scratch directory, points the run settings at that compiler and captures what
// the run prints. GoogleTest builds a new fixture for each test, so settings do not pass from one
// test to the next. Within a test the order counts: device, code type and flags are set before
// NewModule, because a module takes settings over when it is made.
class DriverCompilerTest : public testing::Test {
protected:
    DriverCompilerTest() : compiler(VANDREL_BIN_DIR "/vandrel") {
        // Device 1 is the one that reports itself as "TQ24", and code type 0 as "TQVM". With a
        // null module and reader no pin symbols are defined.
        compiler.SetTargetDevice(1, nullptr, nullptr);
        compiler.SetCodeType(0);
    }

    // Non-fatal check, since a helper that returns a value cannot use ASSERT. A value of another
    // kind marks the test failed, yet its text is still returned and compared by the caller.
    std::string Text(const char* name, const Module* module = nullptr) {
        OptionValue value = OptionConstantValue(&compiler, module, Id(name));
        EXPECT_EQ(OptionValue::Text, value.kind) << name;
        return value.text;
    }

    // Finds the id by searching the option table for the name, so the tests do not depend on the
    // numbering. An unknown name fails the test and gives -1, which the caller still passes on.
    static int32_t Id(const char* name) {
        for (const OptionConstantInfo& row : OptionConstants)
            if (std::string(row.name) == name) return row.id;
        ADD_FAILURE() << "no option constant " << name;
        return -1;
    }

    Compiler compiler;
};

TEST_F(DriverCompilerTest, TargetTextsFollowTheDeviceAndCodeType) {
    EXPECT_STREQ("4.3.14", compiler.VersionString());
    EXPECT_EQ("TQVM", Text("TargetCode"));
    EXPECT_EQ("", Text("NativeCodeType"));
    EXPECT_EQ("TQ24", Text("TargetDevice"));
    EXPECT_EQ("", Text("TargetPackage"));
    // ClassType has no value without a module, so it is queried directly: Text() would fail on a
    // value of kind None.
    EXPECT_EQ(OptionValue::None, OptionConstantValue(&compiler, nullptr, Id("ClassType")).kind);

    compiler.SetTargetDevice(LookupDeviceName("TQ24n"), nullptr, nullptr);
    // Code types 2 and 3 both report "Native" as target code and differ in the language, C for 2
    // and C++ for 3. A native TQ device still counts as a TQ target, so both predicates hold at
    // the end.
    compiler.SetCodeType(2);
    EXPECT_EQ("Native", Text("TargetCode"));
    EXPECT_EQ("C", Text("NativeCodeType"));
    compiler.SetCodeType(3);
    EXPECT_EQ("C++", Text("NativeCodeType"));
    EXPECT_TRUE(compiler.TargetIsNative());
    EXPECT_TRUE(compiler.TargetIsTQ());
}

TEST_F(DriverCompilerTest, ModuleValuesFollowTheSettingsTheModuleCopied) {
    compiler.SetOptionFlags(OptAllocStr, 0);
    compiler.SetArrayBase(1);
    compiler.SetLanguageMode(1);
    Module* module = compiler.NewModule("m", "m.bas");
    compiler.SetOptionFlags(OptAllocStr, 1);
    OptionValue allocStr = OptionConstantValue(&compiler, module, Id("AllocStr"));
    EXPECT_EQ(OptionValue::Boolean, allocStr.kind);
    EXPECT_EQ(1u, allocStr.number);
    EXPECT_EQ(1u, OptionConstantValue(&compiler, module, Id("Base")).number);
    EXPECT_EQ("BasicX", Text("Language", module));
}

// Each flag name, alias and all-flags name forces its own bits of the modules made later;
// without a list the modules start from the default words (a Vandrel module adds
// allocated strings, 0x800000).
TEST(FlagListTest, ForcesTheBitsOfLaterModules) {
    // The expected word is the default with the listed bits forced. For example,
    // "unused-param,unused-procedure" adds 0x2020 to 0x1FDF, giving 0x3FFF, and the two "no-"
    // names in the next row take 0x44 away again, giving 0x3FBB. After "no-warnings" the word is
    // empty, so the names behind it show their own bits. "warnings" sets all 32 bits, while
    // "optimize" and "no-optimize" leave the upper 0x80C00000 alone.
    struct Case {
        bool warnings;
        const char* list;
        uint32_t word;
    } cases[] = {
        {false, nullptr, 0x80C01FDF},
        {true, nullptr, 0x1FDF},
        {true, "no-warnings,undefined-var", 0x2},
        {true, "no-warnings,undefined-variable,calltask-byref", 0x3},
        {true, "no-warnings,hidden-data,questionable-code,never-returns,array-bounds", 0x198},
        {true, "no-warnings,case-overlap,for-loop-termination,structure-compare", 0xE00},
        {true, "no-warnings,task-stack-size", 0x1000},
        {true, "unused-param,unused-procedure", 0x3FFF},
        {true, "unused-parameter,unused-proc,no-data-range,no-useless-code", 0x3FBB},
        {true, "warnings", 0xFFFFFFFF},
        {false, "no-optimize", 0x80C00000},
        {false, "optimize", 0x80C03FDF},
        {false, "preserve-parens,no-jump-reduction,no-string-pooling", 0x80C007FF},
        {false,
         "no-strength-reduction,no-constant-folding,no-constant-propagation,no-use-identities,"
         "no-expression-order,no-unreferenced-vars,no-unreferenced-code,no-unreachable-code,"
         "no-useless-code,no-inline",
         0x80C01800},
    };
    for (const Case& c : cases) {
        // A new compiler for each row keeps the bits forced by one list out of the next row's
        // module.
        Compiler compiler(VANDREL_BIN_DIR "/vandrel");
        // Rows with a null list skip the parser and so check the default words.
        if (c.list) {
            EXPECT_TRUE(ParseFlagList(c.list, &compiler,
                                      c.warnings ? WarningFlags : OptimizationFlags, c.warnings))
                << c.list;
        }
        Module* module = compiler.NewModule("m", "m.bas");
        EXPECT_EQ(c.word, c.warnings ? module->WarningWord() : module->OptionWord())
            << (c.list ? c.list : "defaults");
    }
}

TEST_F(DriverCompilerTest, HeapSizeFromTheHeapLimit) {
    compiler.SetRamStart(0x100);
    compiler.SetRamSize(0x800);
    compiler.SetHeapLimit(0x800);
    // RAM runs from 0x100 to 0x8FF, and the heap takes everything from the limit to that last
    // address: 0x8FF - 0x800 + 1 = 0x100 bytes.
    EXPECT_EQ(0x8FFu - 0x800 + 1, compiler.HeapSize());
    // A limit beyond the last RAM address gives an empty heap; the unsigned subtraction must not
    // wrap to a huge size.
    compiler.SetHeapLimit(0x1000);
    EXPECT_EQ(0u, compiler.HeapSize());
    // An explicit size replaces the one derived from the limit. It is clamped to 16 bits, not
    // truncated, which would have given 0x2345.
    compiler.SetHeapSize(0x12345);
    EXPECT_EQ(0xFFFFu, compiler.HeapSize());
}

TEST_F(DriverCompilerTest, PinNamesFollowThePortPinEncoding) {
    uint32_t code = compiler.PinFromNameAs("C.7", true);
    // The port and pin code is 0x80 plus eight per port plus the pin. Port C is index 2, so C.7 is
    // 0x80 + 16 + 7 = 0x97.
    EXPECT_EQ(0x80u + 2 * 8 + 7, code);
    uint32_t number = compiler.PinFromNameAs("C.7", false);
    EXPECT_NE(0u, number);
    // A plain pin number leaves bit 0x80 clear, which tells the two forms apart. Zero is the
    // answer for an unknown name, as "Q.9" shows below, so a real pin must not be 0.
    EXPECT_EQ(0u, number & 0x80);
    // The setting decides which of the two forms PinFromName answers with.
    compiler.SetPortPinEncoding(true);
    EXPECT_EQ(code, compiler.PinFromName("C.7"));
    compiler.SetPortPinEncoding(false);
    EXPECT_EQ(number, compiler.PinFromName("C.7"));
    EXPECT_EQ(0u, compiler.PinFromName("Q.9"));
}

TEST_F(DriverCompilerTest, ArduinoModeTakesTheDirectoryAndItsHeaderFolders) {
    vdtest::ScratchDir scratch("vdarduino");
    const std::string root = scratch.Path();
    // The parent comes first because mkdir makes one level at a time. Of the three subfolders just
    // Servo should reach the include path: "empty" gets no header, and ".hidden" has one but its
    // name starts with a dot.
    for (const char* dir : {"/lib", "/lib/Servo", "/lib/empty", "/lib/.hidden"})
        mkdir((root + dir).c_str(), 0700);
    fclose(fopen((root + "/lib/Servo/Servo.h").c_str(), "w"));
    fclose(fopen((root + "/lib/.hidden/x.h").c_str(), "w"));
    compiler.SetTargetDevice(LookupDeviceName("TQ24n"), nullptr, nullptr);
    // The leading blanks and trailing slashes must be stripped from the directory before it is
    // stored.
    compiler.SetArduinoMode(nullptr, ("  " + root + "/lib//").c_str());
    EXPECT_EQ(root + "/lib", compiler.ArduinoDir());
    std::string path = compiler.ArduinoIncludePath();
    EXPECT_NE(path.find(root + "/lib/Servo"), std::string::npos) << path;
    EXPECT_EQ(path.find("empty"), std::string::npos) << path;
    EXPECT_EQ(path.find(".hidden"), std::string::npos) << path;
    EXPECT_EQ(0, compiler.LinkSymbols().Find("Arduino"));
    EXPECT_EQ(3, compiler.CodeGenKind());
    // The sketch's entry points carry the names the Arduino core calls, made once.
    Symbol* setup = compiler.LookupLocal("arduino_setup", 0);
    ASSERT_NE(nullptr, setup);
    EXPECT_EQ(SymProcedure, setup->Kind());
    EXPECT_EQ(DtypeSub, setup->DataType());
    EXPECT_STREQ("setup", setup->ExplicitCName());
    EXPECT_EQ(0x81u, setup->Flags() & 0xFF);
    // A second call with no directory clears the stored one but must find the existing entry
    // symbols, not make new ones; the same pointer for arduino_setup proves it.
    compiler.SetArduinoMode(nullptr, nullptr);
    EXPECT_EQ(setup, compiler.LookupLocal("arduino_setup", 0));
    EXPECT_STREQ("loop", compiler.LookupLocal("arduino_loop", 0)->ExplicitCName());
    EXPECT_EQ(nullptr, compiler.ArduinoDir());
    std::filesystem::remove_all(root);
}

TEST_F(DriverCompilerTest, ListingEventLines) {
    char* text = nullptr;
    size_t size = 0;
    FILE* events = open_memstream(&text, &size);
    compiler.Trace(2, nullptr, 5);  // no file yet: nothing
    compiler.SetListingEventFile(events);
    // The made-up address is printed, not followed. A line is the event in two hex digits, the
    // address in eight and the number in decimal.
    compiler.Trace(2, reinterpret_cast<const void*>(uintptr_t{0x1234}), 17);
    compiler.Trace(0x1d, nullptr, 0);
    // The stream's buffer and size are certain to be current after a flush or close, so the file
    // is closed before the text is compared. The buffer then belongs to the test, which frees it.
    fclose(events);
    EXPECT_STREQ("02,00001234,17\n1d,00000000,0\n", text);
    free(text);
}

TEST_F(DriverCompilerTest, MisusedAndRedefinedNames) {
    Module* module = compiler.NewModule("m", "m.bas");
    Symbol local("X", DtypeInt, module, 0);
    local.SetLine(12);
    Symbol imported("Y", DtypeInt, module, 0);
    imported.SetLine(7);
    // With an external file set, the message names that file in place of the module.
    imported.SetExternalFile("lib.h");
    // The reason selects the wording. Reasons 0 and 2 need no symbol, since they mention no
    // earlier definition. Reason 3 without a noun says "identifier", reason 4 puts the noun before
    // the name and reason 7 puts it after.
    struct {
        int32_t reason;
        const char* name;
        const char* noun;
        Symbol* symbol;
        const char* message;
    } cases[] = {
        {0, "If", nullptr, nullptr, "illegal use of reserved word \"If\""},
        {2, "Foo", nullptr, nullptr, "illegal use of procedure name \"Foo\""},
        {4, "X", "variable", &local,
         "variable \"X\" is already defined in module \"m\" at line 12"},
        {3, "Y", nullptr, &imported,
         "identifier \"Y\" is already defined in file \"lib.h\" at line 7"},
        {7, "X", "label", &local, "\"X\" label is already defined in module \"m\" at line 12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(1, compiler.CheckIdentifier(module, 3, c.name, c.noun, c.reason, c.symbol));
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        compiler.PrintMessages(out, nullptr);
        fclose(out);
        // The cases share one compiler, so the output is searched for the message; this holds even
        // if messages of earlier cases are printed again.
        EXPECT_NE(std::string(text).find(c.message), std::string::npos) << text;
        free(text);
    }
}

// The compile driver over a loaded module: names of the outputs, the closing line and
// the exit status.
class DriverRunTest : public testing::Test {
protected:
    DriverRunTest() { Load(compiler); }

    // The program of a run: one module with an empty Main, on the default device.
    void Load(Compiler& target) {
        // Run() uses whichever compiler was loaded last, which lets a test swap in one of its own.
        settings.compiler = &target;
        target.SetTargetDevice(1, nullptr, nullptr);
        target.SetCodeType(0);
        Module* module = target.NewModule("prog", (dir + "/prog.bas").c_str());
        auto* main = new Procedure("Main", DtypeSub, module, SymPublic);
        module->DeclareProcedure(main, false);
    }

    // Runs the driver; answers the status, with what it printed in out and err.
    int Run() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // RunCompile writes its messages to the stderr handed to it, which is being captured by
        // then. Both captures must be ended by their Get calls before another Run, as GoogleTest
        // allows one capture per stream at a time.
        int status = RunCompile(stderr, &settings);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    bool Exists(const char* name) const { return std::filesystem::exists(dir + "/" + name); }

    // Members are initialized in the order declared: dir reads its path from scratch, and all of
    // them exist before the constructor body calls Load.
    vdtest::ScratchDir scratch{"vdrun"};
    const std::string dir = scratch.Path();
    Compiler compiler{VANDREL_BIN_DIR "/vandrel"};
    RunSettings settings;
    std::string out, err;
};

TEST_F(DriverRunTest, OutputsAreNamedAfterTheFirstModule) {
    EXPECT_EQ(0, Run());
    // The code size is exact, so a change in what the compiler emits for an empty Main changes
    // this line.
    EXPECT_EQ(
        "No errors.  Target device: TQ24, Code: 23 bytes, RAM: 0 bytes, Persistent memory: "
        "0 bytes\n",
        out);
    EXPECT_TRUE(Exists("prog.tqb"));
    EXPECT_TRUE(Exists("prog.map"));
}

TEST_F(DriverRunTest, WarningsEndWithTwoWhenTheyCountAsErrors) {
    compiler.Error(MsgWarning, "careful");
    settings.warningIsError = 1;
    // Quiet drops the closing line from stdout, but the warning still reaches stderr. Status 2
    // keeps warnings counted as errors apart from real errors, which end with 1.
    settings.quiet = 1;
    EXPECT_EQ(2, Run());
    EXPECT_EQ("", out);
    EXPECT_NE(err.find("Warning: careful"), std::string::npos) << err;
}

TEST_F(DriverRunTest, AnOutputThatCannotBeCreatedIsAnError) {
    // The settings hold heap strings that are released with free, so a literal has to be copied
    // first.
    settings.outputDirectory = StrDupN("/nonexistent-dir");
    settings.apiFile = 1;
    // On a VM target this option brings just a warning and the run goes on, so the error for the
    // API file follows it.
    settings.createLibrary = 1;
    EXPECT_EQ(1, Run());
    EXPECT_EQ("", out);
    EXPECT_EQ(
        "Warning: \"--create-library\" option is valid only with native mode targets\n"
        "Error: can't open \"/nonexistent-dir/prog.api\" for writing\n",
        err);
}

// Every output the run cannot write is an error, and an image of an earlier run stays
// as it was whenever any output of the run fails: the outputs go in place together.
TEST_F(DriverRunTest, OutputsThatFailLeaveTheEarlierImage) {
    struct Case {
        const char* name;
        const char* outputName;       // relative to the run's directory unless absolute
        const char* outputDirectory;  // the map is derived from it
        bool compileError;
        const char* message;
        const char* imageAfter;  // how the image file starts after the run
    };
    // In the first row the image itself cannot be created. In the second the image could be
    // written but the map cannot, so the image must not be replaced ahead of the map. In the third
    // an error is already recorded when the run starts.
    const Case cases[] = {
        {"image", "/nonexistent-dir/prog.tqb", nullptr, false,
         "Error: can't create output file \"/nonexistent-dir/prog.tqb\"\n", "GOOD IMAGE\n"},
        {"map", "prog.tqb", "/nonexistent-dir", false,
         "Error: can't create map file \"/nonexistent-dir/prog.map\"\n", "GOOD IMAGE\n"},
        {"failed compile", "prog.tqb", nullptr, true, "Error: broken\n", "GOOD IMAGE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run has its own compiler, as each run of the program has.
        Compiler runCompiler{VANDREL_BIN_DIR "/vandrel"};
        Load(runCompiler);
        std::string image = dir + "/prog.tqb";
        FILE* old = fopen(image.c_str(), "w");
        ASSERT_NE(old, nullptr);
        fputs("GOOD IMAGE\n", old);
        fclose(old);
        free(settings.outputName);
        free(settings.outputDirectory);
        // A relative name is turned into a full path in the scratch directory; otherwise the run
        // would resolve it against the working directory.
        settings.outputName =
            c.outputName[0] == '/' ? StrDupN(c.outputName) : StrDupN(image.c_str());
        settings.outputDirectory = c.outputDirectory ? StrDupN(c.outputDirectory) : nullptr;
        if (c.compileError) runCompiler.Error(MsgError, "broken");
        EXPECT_EQ(1, Run());
        EXPECT_EQ("", out);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        std::ifstream in(image);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The comparison covers just the length of the expected start. A missing image reads as
        // empty text and fails too.
        EXPECT_EQ(c.imageAfter, text.substr(0, std::strlen(c.imageAfter)));
    }
}

TEST_F(DriverRunTest, NoCodeWritesNothing) {
    // Without code generation the run still succeeds and prints its summary, with a code size of 0
    // bytes.
    settings.mode = RunNoCode;
    EXPECT_EQ(0, Run());
    EXPECT_EQ(
        "No errors.  Target device: TQ24, Code: 0 bytes, RAM: 0 bytes, Persistent memory: "
        "0 bytes\n",
        out);
    EXPECT_FALSE(Exists("prog.tqb"));
    EXPECT_FALSE(Exists("prog.map"));
}

TEST(DriverIsrList, GroupsAddTheirMembersOnce) {
    ISR_List list;
    // 82 stands for a group: adding it puts in 12 members, 65 and 77 among them.
    list.Add(82);
    EXPECT_EQ(12, list.Count());
    EXPECT_TRUE(list.Contains(65));
    EXPECT_TRUE(list.Contains(77));
    EXPECT_FALSE(list.Contains(71));
    // A member already present and the number 0 are both ignored, so the count stays at 12.
    list.Add(65);
    list.Add(0);
    EXPECT_EQ(12, list.Count());
    EXPECT_FALSE(list.Contains(0));
    ISR_List other;
    other.Add(84);
    // Merging the list built from group 84 adds five entries, 12 + 5 = 17.
    list.AddAll(other);
    EXPECT_EQ(17, list.Count());
    // Replace answers true because 51 came in with one of the groups; 99 takes its place.
    EXPECT_TRUE(list.Replace(51, 99));
    EXPECT_TRUE(list.Contains(99));
    EXPECT_FALSE(list.Contains(51));
}

}  // namespace
