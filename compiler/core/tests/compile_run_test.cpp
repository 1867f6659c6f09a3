// The compile run on programs built in code: entry points, memory options, Persistent
// space, placement with and without a code order file, the code-size limit and the RAM
// and task-stack checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "compiler/core/tests/program_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"

namespace {

// Most cases build a program with the inherited helpers, run Build and compare the whole text of
// Messages, so an extra diagnostic fails a test as surely as a missing one. Build returns 0 when
// there are only warnings.
class CompileRunTest : public ProgramTest {
protected:
    // The name matches the entry point that Build looks for by default. The procedure is returned
    // so that a test can query its stack size after the build.
    Procedure* MainOf(Bytes body) {
        Procedure* main = Sub("Main");
        Stmt(main, std::move(body));
        return main;
    }

    // The names of the placed code items in address order.
    std::string Placement() {
        // Items are joined by single spaces with none at the front, so a test can compare the full
        // order, as in "$init Main Helper". The list must hold Symbols, since the cast is
        // unchecked.
        std::string names;
        for (int32_t i = 0; i < compiler.PlacedItems().Count(); i++) {
            auto* item = static_cast<Symbol*>(compiler.PlacedItems().GetAt(i));
            names += (names.empty() ? "" : " ") + std::string(item->Name());
        }
        return names;
    }

    // A code order file of the given lines; removed with the test.
    void CodeOrder(const std::string& text) {
        // mkstemp overwrites the X characters in place, so the name has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/vandrel-orderXXXXXX";
        int fd = mkstemp(name);
        orderFile = name;
        // The stream takes over the descriptor, so fclose closes both and flushes the text before
        // the compiler opens the file.
        FILE* file = fdopen(fd, "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        // The pointer refers to the member string, not to the local array, and so stays valid
        // after this helper returns. Call it once per test: a second call would replace the name
        // that the destructor removes.
        compiler.SetCodeOrderFile(orderFile.c_str());
    }
    ~CompileRunTest() override {
        // A failed ASSERT returns from the test body early; removing the file here covers that
        // path too.
        if (!orderFile.empty()) unlink(orderFile.c_str());
    }

    std::string orderFile;
};

TEST_F(CompileRunTest, AMissingEntryPointIsReportedByName) {
    Stmt(Sub("Start"), {NOP});
    EXPECT_EQ(Build(), 1);
    EXPECT_EQ(Messages(), "Error: Cannot find the entry point public Sub \"Main\"\n");
    // The second argument names the entry point to look for, and the message repeats it. Messages
    // then holds the text of this second build alone.
    EXPECT_EQ(Build(0, "Begin"), 1);
    EXPECT_EQ(Messages(), "Error: Cannot find the entry point public Sub \"Begin\"\n");
}

TEST_F(CompileRunTest, ATqvmBuildWithoutEntryIsAnInternalError) {
    // Compile is called directly here because the entry name is null. That is an internal error,
    // unlike a name that is given but not found, which is an ordinary message.
    EXPECT_EQ(InternalErrorOf([&] { compiler.Compile("p.bas", "p.tqb", nullptr, 0, false); }),
              "missing entry point");
}

TEST_F(CompileRunTest, MemoryOptionsThatExcludeEachOther) {
    struct Case {
        // The limit is signed because -1 is also a valid setting, used further down to switch the
        // heap limit on.
        uint32_t stack;
        int32_t limit;
        uint32_t heap;
        const char* message;
    };
    // The second row sets all three options and still expects one message, which pins the order of
    // the checks: stack against limit comes first. In the last two rows a zero limit or stack
    // counts as not specified.
    const Case cases[] = {
        {200, 0x400, 0, "the heap limit and Main() task stack size cannot both be specified"},
        {200, 0x400, 100, "the heap limit and Main() task stack size cannot both be specified"},
        {200, 0, 100, "the heap size and Main() task stack size cannot both be specified"},
        {0, 0x400, 100, "the heap size and heap limit cannot both be specified"},
    };
    for (const Case& c : cases) {
        // A fresh compiler for each row keeps options and messages of the row before from leaking
        // in.
        Compiler local{VANDREL_BIN_DIR "/vandrel"};
        local.SetTargetDevice(1, nullptr, nullptr);
        local.SetMainTaskStackSize(c.stack);
        local.SetHeapLimit(c.limit);
        if (c.heap) local.SetHeapSize(c.heap);
        EXPECT_EQ(local.CheckOptions(nullptr, false), 1) << c.message;
        EXPECT_EQ(Capture([&](FILE* f) { local.PrintMessages(f, nullptr); }),
                  std::string("Error: ") + c.message + "\n");
    }
}

TEST_F(CompileRunTest, PersistentVariablesBeyondTheDeviceAreRefused) {
    // Room is what the EEPROM leaves behind the start offset. Longs take four bytes, so room / 4
    // of them fill it when it is a multiple of four: 2000 bytes would take 500 longs, and the
    // extra byte makes 2001.
    const uint32_t room = compiler.GetDevice()->processor->eepromSize - compiler.PersistentStart();
    for (uint32_t i = 0; i < room / 4; i++)
        Global(("P" + std::to_string(i)).c_str(), DtypeLong, DeclPersistent);
    Global("OneTooMany", DtypeByte, DeclPersistent);
    MainOf({NOP});
    EXPECT_EQ(Build(), 1);
    EXPECT_EQ(Messages(),
              "Error: the aggregate size of Persistent variables exceeds the available "
              "space (" +
                  std::to_string(room) + " bytes)\n");
}

TEST_F(CompileRunTest, WithoutCodeOrderFileTheStartUpCodeComesFirst) {
    Procedure* helper = Sub("Helper", 9);
    Stmt(helper, {NOP});
    // Main holds nothing but a NOP, so this mark takes the place of a call to Helper.
    helper->MarkUsed();
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    EXPECT_EQ(Placement(), "$init Main Helper");
    // In the default order the start-up code itself lies at address 0, so no boot jump is placed
    // in front of it.
    EXPECT_EQ(compiler.InitProcedure()->Address(), 0u);
}

// A library routine the program calls is written in line: the built-in table joins the
// code without placing an item of its own.
TEST_F(CompileRunTest, TheLibrarysRoutinesPlaceNoCodeOfTheirOwn) {
    Symbol* len = FindBuiltInSymbol(&compiler, "Len", 0, nullptr);
    ASSERT_NE(len, nullptr);
    len->MarkUsed();
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    EXPECT_EQ(Placement(), "$init Main");
    DeleteBuiltInSymTab();
}

TEST_F(CompileRunTest, ACodeOrderFilePlacesItsItemsFirstBehindTheBootJump) {
    Procedure* helper = Sub("Helper", 9);
    Stmt(helper, {NOP});
    helper->MarkUsed();
    MainOf({NOP});
    CodeOrder(
        "# items\n"
        "  ' first the helper\n"
        "prog.Helper\n"
        "Missing\n"
        "prog.\n"
        "nomodule.*\n"
        "\n"
        "$INIT\n");
    // Bad entries in the order file give warnings only, and the build still succeeds.
    ASSERT_EQ(Build(), 0) << Messages();
    EXPECT_EQ(Placement(), "$boot Helper $init Main");
    // The boot jump goes to the start-up code wherever that lies.
    Code* boot = compiler.BootProcedure()->CodeBuffer();
    EXPECT_EQ(boot->ByteAt(0), JMP);
    EXPECT_EQ(boot->WordAt(1), compiler.InitProcedure()->Address());
    EXPECT_EQ(Messages(), "Warning: " + orderFile + ":4: code item \"Missing\" not found\n" +
                              "Warning: " + orderFile +
                              ":5: invalid code item specification \"prog.\"\n" +
                              "Warning: " + orderFile + ":6: can't locate module \"nomodule\"\n");
}

TEST_F(CompileRunTest, AnUnreadableCodeOrderFileKeepsTheDefaultOrder) {
    MainOf({NOP});
    compiler.SetCodeOrderFile("/nonexistent-dir/order.txt");
    ASSERT_EQ(Build(), 0) << Messages();
    EXPECT_EQ(Placement(), "$init Main");
    EXPECT_EQ(Messages(), "Warning: can't open code order file \"/nonexistent-dir/order.txt\"\n");
}

// A program whose Main is the given code, on a device.
struct MainProgram : Program {
    // Unlike the fixture, this can be created several times within one test, each with its own
    // compiler and options.
    explicit MainProgram(Bytes body, const char* device = nullptr) : Program(device) {
        Stmt(Sub("Main"), std::move(body));
    }
};

TEST_F(CompileRunTest, TheCodeLimitAcceptsItsOwnSizeAndNotOneByteMore) {
    MainOf(Bytes(40, NOP));
    ASSERT_EQ(Build(), 0) << Messages();
    // The size is measured rather than written down, because it includes the start-up code as well
    // as the 40 NOPs. The rebuilds below use the same body and so reach the same size.
    const uint32_t size = compiler.CodeSize();
    for (uint32_t limit : {size, size - 1}) {
        MainProgram again(Bytes(40, NOP));
        again.compiler.SetCodeLimit(limit);
        again.Build();
        const std::string expected = limit == size ? ""
                                                   : "Error: code size is " + std::to_string(size) +
                                                         ", exceeding the specified limit of " +
                                                         std::to_string(limit) + " bytes\n";
        EXPECT_EQ(again.Messages(), expected);
    }
}

TEST_F(CompileRunTest, StaticDataThatFillsTheRamIsAnErrorOrWithExternalRamAWarning) {
    for (const char* device : {"TQ24", "TQ128"}) {
        MainProgram run({NOP}, device);
        // The numbers meet exactly: 50 longs of 4 bytes are 200, and with the heap of 100 they use
        // up all 300 bytes, leaving nothing for a stack.
        run.compiler.SetRamSize(300);
        run.compiler.SetHeapSize(100);
        for (int i = 0; i < 50; i++)
            run.Global(("V" + std::to_string(i)).c_str(), DtypeLong)->MarkUsed();
        run.Build();
        const bool external = std::string(device) == "TQ128";
        EXPECT_EQ(run.Messages(),
                  std::string(external ? "Warning" : "Error") +
                      ": statically allocated variables consume all available RAM, see 'Option "
                      "HeapSize'" +
                      (external ? " and 'Option RamSize'" : "") + "\n")
            << device;
    }
}

TEST_F(CompileRunTest, ATooSmallMainTaskStackIsAWarningWithItsNumber) {
    compiler.SetMainTaskStackSize(10);
    MainOf({PSHI_B, 1, DROP_B});
    // The body drops the byte it pushes, so its stack is level again at the end; the 19 bytes are
    // a peak and not a final depth.
    EXPECT_EQ(Build(), 0);
    EXPECT_EQ(Messages(),
              "/src/prog.bas:3: Warning(13): task stack for \"Main\" is too small, "
              "19 bytes needed, 10 bytes available\n");
}

}  // namespace

namespace {

TEST_F(CompileRunTest, HeapLimitOnPutsTheHeapAboveTheEntryTaskStack) {
    compiler.SetHeapLimit(-1);
    Global("Value", DtypeLong)->MarkUsed();
    Procedure* main = MainOf({PSHI_B, 1, DROP_B});
    ASSERT_EQ(Build(), 0) << Messages();
    // The start-up code is checked byte by byte: LODSP with its word at 1, PSHI_W with its word at
    // 4, then SCALL with a one-byte operand at 7.
    Code* init = compiler.InitProcedure()->CodeBuffer();
    const uint32_t dataEnd = compiler.StaticDataEnd();
    EXPECT_EQ(init->ByteAt(0), LODSP);
    EXPECT_EQ(init->WordAt(1), dataEnd);
    EXPECT_EQ(init->ByteAt(3), PSHI_W);
    // The stack starts where static data ends and the heap follows the entry task's stack. With
    // data ending at 100 and a stack of 30 bytes, the pushed word would be 130.
    EXPECT_EQ(init->WordAt(4), dataEnd + static_cast<uint32_t>(main->TaskStackSize(true)));
    EXPECT_EQ(init->ByteAt(6), SCALL);
    EXPECT_EQ(init->ByteAt(7), 185);
    uint32_t major = 0, minor = 0, build = 0;
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build),
              "2.4.0");
}

TEST_F(CompileRunTest, TheDumpShowsSymbolsStartUpCodeProceduresAndModules) {
    Global("Shown", DtypeInt)->MarkUsed();
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    std::string dump = Capture([&](FILE* f) { compiler.Dump(f, 0); });
    // Searching backwards from position 0 can match only at the start, so this tests that the dump
    // begins with the heading.
    EXPECT_EQ(dump.rfind("Public Symbols:\n", 0), 0u) << dump;
    for (const char* part :
         {"\n-- Startup Code ---------------------------------------------\n", "LODSP",
          "TASK_START", "\n-- End Startup Code -----------------------------------------\n\n",
          "Public Procedures:\n", "Module prog\n"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
}

}  // namespace

namespace {

TEST_F(CompileRunTest, AUsedSystemRoutineIsPlacedAndItsAddressesMoveWithIt) {
    SysFunc* pwm = SysFunc::Get("$OpenPWM8", prog);
    ASSERT_NE(pwm, nullptr);
    // The call is emitted by a callback while code is generated, since the routine has no address
    // yet; the reference is filled in once it is placed.
    Stmt(Sub("Main"), {}, 4, [pwm](Code* out) { pwm->EmitRef(out, CALL, 2); });
    pwm->MarkUsed();
    ASSERT_EQ(Build(), 0) << Messages();
    EXPECT_EQ(Placement(), "$init Main $OpenPWM8");
    const uint32_t at = pwm->Address();
    const SysFuncRow& row = pwm->Row();
    Bytes code = PlacedCode();
    // The routine is the last item, so the code has to end exactly where its table row says it
    // does.
    ASSERT_EQ(code.size(), at + static_cast<uint32_t>(row.length));
    // The call in Main reaches the routine; the routine's own addresses moved with it.
    Code* main = compiler.EntryProcedure()->CodeBuffer();
    EXPECT_EQ(main->ByteAt(0), CALL);
    EXPECT_EQ(main->WordAt(1), at);
    // Without at least one fixup the loop below would check nothing and pass.
    ASSERT_TRUE(row.fixups && *row.fixups);
    for (const char* p = row.fixups; *p;) {
        char* end = nullptr;
        const auto offset = static_cast<uint32_t>(std::strtoul(p, &end, 10));
        // The list holds decimal offsets separated by commas, each of a word stored low byte
        // first. The table's code is written as if it began at 0, so a word of 0x0020 in a routine
        // placed at 0x0100 must read 0x0120.
        const uint32_t original = row.code[offset] | row.code[offset + 1] << 8;
        EXPECT_EQ(code[at + offset] | code[at + offset + 1] << 8, original + at) << offset;
        p = *end == ',' ? end + 1 : end;
    }
    uint32_t major = 0, minor = 0, build = 0;
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(major * 10000 + minor * 100 + build, 20400u);
}

}  // namespace

namespace {

TEST_F(CompileRunTest, IndirectCallTargetsGiveTheLargestUseAndAgreeOnTheirEffect) {
    // One and Two both take a Byte, while Wide takes an Int, so a call to Wide has a different
    // effect on the caller's stack. Two pushes a word where One pushes a byte, which gives Two the
    // larger use.
    Procedure* one = Sub("One", 9);
    Stmt(one, {PSHI_B, 1, DROP_B});
    one->AddParameter("a", DtypeByte, PassByVal, false, nullptr);
    Procedure* two = Sub("Two", 12);
    Stmt(two, {PSHI_W, 1, 0, DROP_W});
    two->AddParameter("b", DtypeByte, PassByVal, false, nullptr);
    Procedure* wide = Sub("Wide", 15);
    Stmt(wide, {NOP});
    wide->AddParameter("c", DtypeInt, PassByVal, false, nullptr);
    for (Procedure* p : {one, two, wide}) p->MarkUsed();
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();

    ObjPtrList same;
    same.Add(one);
    same.Add(two);
    int32_t use = 0;
    // Starts as true so that the check for false proves the call wrote it.
    bool undetermined = true;
    EXPECT_EQ(compiler.CallTargetsStackUse(&same, use, undetermined), -1);
    EXPECT_FALSE(undetermined);
    // One target runs per call, so the result is the larger use and not the sum.
    EXPECT_EQ(use, two->StackUse(true));

    ObjPtrList differing;
    differing.Add(one);
    differing.Add(wide);
    compiler.CallTargetsStackUse(&differing, use, undetermined);
    EXPECT_TRUE(undetermined);

    ObjPtrList none;
    compiler.CallTargetsStackUse(&none, use, undetermined);
    EXPECT_TRUE(undetermined);
    EXPECT_EQ(use, 0);

    // A direct call finds its callee by the address it calls.
    EXPECT_EQ(compiler.ProcedureStackUseAt(two->Address(), use), -1);
    EXPECT_EQ(use, two->StackUse(true));
    // The address must be the exact start of a procedure. One byte further on finds nothing, and
    // the use left from the call before is reset to 0.
    EXPECT_EQ(compiler.ProcedureStackUseAt(two->Address() + 1, use), 0);
    EXPECT_EQ(use, 0);
}

}  // namespace
