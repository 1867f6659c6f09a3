// The listing file: the recorded listing events played back against the source, with
// the code of each statement, the declarations and the messages at their lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "compiler/core/tests/program_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

// Gives each test a real source file and a compiler that records listing events. The order is
// Record(), Build(), then Listing(): the events are recorded before the code has addresses, and
// the listing shows the addresses that Build() assigned.
class ListingTest : public ProgramTest {
protected:
    ListingTest() {
        // mkstemp() replaces the six X's in place, so the name is copied to source only after the
        // call. The file has to exist on disk because the listing reads the source lines from it.
        char name[] = "/tmp/vandrel-listXXXXXX";
        int fd = mkstemp(name);
        source = name;
        FILE* file = fdopen(fd, "w");
        std::fputs(
            "' counts\n"
            "Public Count As Integer\n"
            "Public Sub Main()\n"
            "    Count = 1 _\n"
            "        + 2\n"
            "End Sub\n",
            file);
        std::fclose(file);
        // The compiler writes its events to this file and reads them back for the listing, so it
        // stays open until the destructor.
        events = std::tmpfile();
        compiler.SetListingEventFile(events);
        listed = compiler.NewModule("listed", source.c_str());
    }
    // One test has already removed the source file; unlink() then just fails, and its result is
    // ignored.
    ~ListingTest() override {
        std::fclose(events);
        unlink(source.c_str());
    }

    // What the parsers record for the source: the module, the variable, the procedure
    // with its one statement, and the procedure's end.
    Procedure* Record(Bytes body) {
        Variable* count =
            static_cast<Variable*>(listed->DeclareVariable("Count", DtypeInt, nullptr, 0));
        count->MarkUsed();
        main = Sub("Main", 3, DtypeSub, listed);
        statement = Stmt(main, std::move(body), 4);
        compiler.Trace(1, listed, 0);
        compiler.Trace(3, count, 2);
        compiler.Trace(7, main, 3);
        compiler.Trace(2, statement, 4);
        compiler.Trace(13, main, 6);
        return main;
    }

    // Needs a finished Build() to show placed code. The text is returned whole, totals included.
    std::string Listing() {
        return Capture([&](FILE* f) { compiler.WriteListing(f); });
    }

    std::string source;
    FILE* events;
    // The module that stands for the source file; events and messages have to name it to appear
    // among its lines.
    Module* listed;
    // Both stay null until Record() has run.
    Procedure* main = nullptr;
    FixedStmt* statement = nullptr;
};

TEST_F(ListingTest, SourceLinesCarryTheirCodeDeclarationsAndMessages) {
    // The body pushes 3, the value of 1 + 2, and stores it at 0x00a0, the address that Count is
    // given as the first variable.
    Record({PSHI_B, 3, POPA_W, 0xa0, 0x00});
    ASSERT_EQ(Build(), 0) << Messages();
    compiler.Message(listed, 4, MsgWarning, "%u|value is truncated", 4u);
    // The same warning a second time: the listing shows it once. The figure before the bar becomes
    // the one in parentheses, while the notice below, which has no bar, gets none. Both messages
    // stand after the source text of their line, the warning after the continuation as well.
    compiler.Message(listed, 4, MsgWarning, "%u|value is truncated", 4u);
    compiler.Message(listed, 6, MsgNotice, "end of program");
    Capture([&](FILE* f) { compiler.WriteTqvmImage(f, "Main", false); });
    // The start-up code, listed ahead of the first procedure. It takes 25 bytes, so Main begins at
    // 0x0019, the address it pushes for the task start. 0x00a2 is the first RAM byte after the two
    // of Count. The closing branch holds fd ff, which is -3 from the next instruction at 0x0019,
    // so it jumps to itself at 0x0016.
    const std::string init =
        "$init:\n"
        "0000 10a200      LODSP          0x00a2 (162)\n"
        "0003 eb0200      INIT_VAR       0x0002 (2)\n"
        "0006 1b1900      PSHI_W         0x0019 (25)\n"
        "0009 1ba200      PSHI_W         0x00a2 (162)\n"
        "000c 1b0000      PSHI_W         0x0000 (0)\n"
        "000f fe4a        SCALL          TASK_START\n"
        "0011 1ba200      PSHI_W         0x00a2 (162)\n"
        "0014 fe6f        SCALL          TASK_EXIT\n"
        "0016 01fdff      BRA            0016\n\n";
    // The return belongs to the procedure's end event and so follows "End Sub". Main's six bytes,
    // from 0x0019 to 0x001e, and the 25 of the start-up code make the total of 31.
    EXPECT_EQ(Listing(), "===== file: " + source +
                             "\n"
                             "            ' counts\n"
                             "            Public Count As Integer\n"
                             "00a0 160   var:Count (2 bytes)\n" +
                             init +
                             "            Public Sub Main()\n"
                             "                Count = 1 _\n"
                             "                    + 2\n"
                             "*** Warning(4): value is truncated\n"
                             "0019 1a03        PSHI_B         0x03 (3)\n"
                             "001b 21a000      POPA_W         0x00a0 (160)\n"
                             "            End Sub\n"
                             "*** Notice: end of program\n"
                             "001e 06          RET\n"
                             "\n"
                             "Code: 31 bytes, RAM: 2 bytes, Persistent memory: 0 bytes\n"
                             "Target Device: TQ24, Minimum VM version: v1.1.2\n"
                             "RAM size: 1536, heap size: 256\n");
}

TEST_F(ListingTest, StackDepthsFollowStatementsWithTheDiagnosticBit) {
    // Bit 0x80 adds the stack depth lines. It is combined with the present word so that the other
    // diagnostic bits keep their values.
    compiler.SetDiagnosticWord(compiler.DiagnosticWord() | 0x80);
    // The push takes one byte of stack and the drop gives it back: the depth reaches 1 and the
    // statement's net change is 0.
    Record({PSHI_B, 3, DROP_B});
    ASSERT_EQ(Build(), 0) << Messages();
    std::string listing = Listing();
    EXPECT_NE(listing.find("--- stack depth = 1, delta = 0\n"), std::string::npos) << listing;
}

TEST_F(ListingTest, AMissingSourceFileIsReportedInTheListing) {
    Record({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    // Removed only after the build, so that the listing alone runs into the missing file.
    unlink(source.c_str());
    // The totals follow the error directly: without the source, neither declarations nor statement
    // code are listed, but the listing is still completed.
    const std::string error = "Error: can't open source file \"" + source + "\"\n\nCode: ";
    EXPECT_EQ(Listing().substr(0, error.size()), error);
}

// A whole program compiled by the compiler: the class events (the table pointer before
// the first member, the members taken over from an included class, the special procedures
// the class was given, its size and its tables) and a Program Memory item's entries and
// bytes.
TEST(ListingOfClasses, ClassesTablesAndProgramMemoryData) {
    // Named takes 4 bytes, its table pointer at 0 and tag at 2. In Square the part taken over from
    // Named starts at 2, behind the two bytes of side, and 2 + 4 gives the total of 6. The table
    // of that part has to name Square::Kind(), since Square replaces the function. Two integers
    // make the 4 bytes of sides.
    vdtest::ScratchDir dir("vdlisting");
    ASSERT_TRUE(vdtest::WriteText(dir / "shapes.bas",
                                  "Class Named\n"
                                  "    Public tag As Integer\n"
                                  "    Public Function Kind() As Integer\n"
                                  "        Kind = 1\n"
                                  "    End Function\n"
                                  "End Class\n"
                                  "Class Square Includes Named\n"
                                  "    Public side As Integer\n"
                                  "    Public Function Kind() As Integer\n"
                                  "        Kind = 4\n"
                                  "    End Function\n"
                                  "    Public Sub _Destroy()\n"
                                  "        side = 0\n"
                                  "    End Sub\n"
                                  "End Class\n"
                                  "Dim sides As IntegerVectorData({ 3, 4 })\n"
                                  "Public Sub Main()\n"
                                  "    Dim s As Square\n"
                                  "    Debug.Print s.Kind(); sides(1)\n"
                                  "End Sub\n"));
    vdtest::RunOptions options;
    // The compiler runs inside the scratch directory, so the plain file names on its command line
    // refer to files there.
    options.directory = dir.Path();
    vdtest::RunResult run = vdtest::RunProgram(
        {VANDREL_BIN_DIR "/vandrel", "--objects", "--list=shapes.lst", "shapes.bas"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string listing = vdtest::ReadText(dir / "shapes.lst");
    // Each part has to appear as one unbroken run of lines, but the order of the parts among
    // themselves is not checked.
    for (const char* part :
         {"            Class Named\n"
          "> @vtbl-ptr\n"
          "> size = 2 bytes, offset = 0\n"
          "                Public tag As Integer\n"
          "> size = 2 bytes, offset = 2\n",
          "            End Class\n"
          "> _mixin_Named As Named (auto-generated)\n"
          "> size = 4 bytes, offset = 2\n"
          "\n@shapes_Square_Create: (auto-generated)\n",
          "--- total size = 6 bytes\n", "prg:sides (4 bytes, 2 entries)\n",
          "\nVirtual Table: $shapes.Square._mixin_Named.vtbl\n", " - Square::Kind()\n"})
        EXPECT_NE(listing.find(part), std::string::npos) << "lacks:\n"
                                                         << part << "\nin:\n"
                                                         << listing;
    // A special procedure written by the user is listed with its class, not again; one
    // that is not in the program is not listed.
    EXPECT_EQ(listing.find("@shapes_Square_Destroy"), std::string::npos) << listing;
    // Named declares no _Destroy, so this name must not turn up at all.
    EXPECT_EQ(listing.find("@shapes_Named_Destroy"), std::string::npos) << listing;
}

// A statement continued over two lines is listed whole, and the code of every later
// statement follows its own line.
TEST(ListingOfContinuedLines, LaterStatementsKeepTheirCode) {
    vdtest::ScratchDir dir("vdlisting");
    ASSERT_TRUE(vdtest::WriteText(dir / "sums.bas",
                                  "Public a As Integer\n"
                                  "Public b As Integer\n"
                                  "Public Sub Main()\n"
                                  "    a = 1 + _\n"
                                  "        2\n"
                                  "    b = 7\n"
                                  "    a = 9\n"
                                  "End Sub\n"));
    vdtest::RunOptions options;
    options.directory = dir.Path();
    vdtest::RunResult run = vdtest::RunProgram(
        {VANDREL_BIN_DIR "/vandrel", "--list=sums.lst", "sums.bas"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string listing = vdtest::ReadText(dir / "sums.lst");
    // Each assignment takes 6 bytes, 3 of them for the push, so the three start at 0x0019, 0x001f
    // and 0x0025. The first pushes 3, the folded sum of 1 + 2.
    for (const char* part : {"                a = 1 + _\n"
                             "                    2\n"
                             "0019 1b0300      PSHI_W         0x0003 (3)\n",
                             "                b = 7\n"
                             "001f 1b0700      PSHI_W         0x0007 (7)\n",
                             "                a = 9\n"
                             "0025 1b0900      PSHI_W         0x0009 (9)\n"})
        EXPECT_NE(listing.find(part), std::string::npos) << "lacks:\n"
                                                         << part << "\nin:\n"
                                                         << listing;
}

}  // namespace

// A Mid of constants printed as an item is listed as the text it folds to; CStr of an
// untyped constant keeps the code that converts it at run time.
TEST(ListingOfFoldedCalls, PrintedMidOfConstantsIsItsText) {
    vdtest::ScratchDir dir("vdlisting");
    // Mid counts from 1, so three characters from position 2 of "abcdef" are "bcd". Position 0
    // lies before the text and gives an empty string.
    ASSERT_TRUE(vdtest::WriteText(dir / "mid.bas",
                                  "Private Const kS As String = \"abcdef\"\n"
                                  "Public Sub Main()\n"
                                  "    Debug.Print Mid(kS, 2, 3); Mid(\"xyz\", 0)\n"
                                  "    Debug.Print CStr(&HFFFFFFFF)\n"
                                  "End Sub\n"));
    vdtest::RunOptions options;
    options.directory = dir.Path();
    vdtest::RunResult run = vdtest::RunProgram(
        {VANDREL_BIN_DIR "/vandrel", "--list=mid.lst", "mid.bas"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string listing = vdtest::ReadText(dir / "mid.lst");
    EXPECT_NE(listing.find("PSHI_S         \"bcd\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("PSHI_S         \"\""), std::string::npos) << listing;
    // If either call were left for run time, its STRMID instruction would be in the listing.
    EXPECT_EQ(listing.find("STRMID"), std::string::npos) << listing;
    // Source lines are indented and code lines begin with their address, so a 0 straight after the
    // newline shows that code follows the statement.
    EXPECT_NE(listing.find("CStr(&HFFFFFFFF)\n0"), std::string::npos) << listing;
}
