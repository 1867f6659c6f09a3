// The reports of a compiled program: the map file (with its called-by and calls lists),
// the API file and the size summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "compiler/core/tests/program_fixture.h"
#include "compiler/output/textline.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "testing/support/files.h"

namespace {

// Fixture for tests that compare the text of the compiler's reports. A test declares a program,
// through BuildProgram or by hand, runs Build, and then captures a report. The addresses, sizes
// and counts in the expected strings follow from the declarations made here, so a change to
// BuildProgram alters what several tests must expect.
class ReportTest : public ProgramTest {
protected:
    // Main calls Alpha; Alpha and beta take parameters; a global of each kind.
    void BuildProgram() {
        // Marked variables show a count of 1 in the map. Count takes 00a0 and 00a1, Hidden takes
        // 00a2, and Level and Flag share the host byte 00a3: the nibble in bits 0 to 3, the bit at
        // offset 4 with mask 10 hex. Saved goes to persistent memory instead.
        for (Variable* v :
             {Global("Count", DtypeInt), Global("Flag", DtypeBit), Global("Level", DtypeNibble),
              Global("Saved", DtypeLong, DeclPersistent), Global("Hidden", DtypeByte, SymPrivate)})
            v->MarkUsed();
        // Left without MarkUsed: the map still lists it with type and size, but with a blank
        // address and a count of 0.
        Global("Unused", DtypeLong);
        alpha = Sub("Alpha", 10, DtypeInt);
        alpha->AddParameter("x", DtypeByte, PassByVal, false, nullptr);
        // The byte pushed is dropped again, so the statement leaves the stack level as it found
        // it.
        Stmt(alpha, {PSHI_B, 7, DROP_B}, 11);
        Procedure* beta = Sub("beta", 20);
        beta->AddParameter("s", DtypeStr, PassByRef, false, nullptr);
        // Parameter offsets are negative and end at -5. Here s, passed by reference, takes 2 bytes
        // at -10 and n takes 4 bytes at -8; in Alpha the 2-byte result lies at -7 and x at -5.
        beta->AddParameter("n", DtypeLong, PassByVal, false, nullptr);
        Stmt(beta, {NOP}, 21);
        // Nothing calls beta, so its called-by list stays empty although the map shows a count of
        // 1.
        beta->MarkUsed();
        main = Sub("Main", 3);
        // The calling sequence written by hand: 2 makes room for Alpha's Integer result, the byte
        // 1 is pushed as x, and after the call -2 gives the result's room back. The lambda reads
        // the member alpha, which must therefore be set before it runs.
        Stmt(main, {}, 4, [this](Code* out) {
            out->EmitAddConst(2);
            out->EmitOpByte(PSHI_B, 1);
            alpha->EmitRef(out, CALL, 2);
            out->EmitAddConst(-2);
        });
        // The call emitted above is also recorded as a link from callee to caller; the call lists
        // name Main under Alpha and Alpha under Main.
        alpha->LinkCall(main);
        alpha->MarkUsed();
    }

    std::string Map() {
        return Capture([&](FILE* f) { compiler.WriteMapFile(f, CodeTypeVm); });
    }

    // The map from its module table on: what does not depend on time and place.
    std::string MapBody() {
        // The search text begins with the blank line before the module table, so the compile time
        // and file paths in the head are cut off and the result still starts with two newlines. If
        // the table is missing, the whole map comes back and a failed comparison shows it.
        std::string map = Map();
        size_t at = map.find("\n\n No.  Language");
        return at == std::string::npos ? map : map.substr(at);
    }

    // Both stay null until BuildProgram runs; tests that declare their own program must not use
    // them.
    Procedure* alpha = nullptr;
    Procedure* main = nullptr;
};

TEST_F(ReportTest, MapHeadNamesVersionSizeDeviceAndFiles) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    // The image is written before the map is taken, and its captured output is dropped; what
    // matters here is the size and CRC that the head reports afterwards.
    Capture([&](FILE* f) { compiler.WriteTqvmImage(f, "Main", false); });
    std::vector<std::string> lines = Lines(Map());
    EXPECT_EQ(lines[0], "              ---- Map File ----");
    EXPECT_EQ(lines[2], "Compiler Version: 4.3.14");
    EXPECT_EQ(lines[3].substr(0, 10), "Compiled: ");
    char size[80];
    // The expected line uses the compiler's own size and CRC, so this checks their layout and not
    // their values. Four hex digits are a minimum width, not a limit.
    std::snprintf(size, sizeof size, "Code size: %u bytes (&H%04x), CRC:&H%04x",
                  compiler.CodeSize(), compiler.CodeSize(), compiler.ImageCrc());
    EXPECT_EQ(lines[4], size);
    EXPECT_EQ(lines[5], "Target Device: TQ24, Minimum VM version: v1.1.2");
    std::string map = Map();
    EXPECT_NE(map.find("\nDevice Parameters:\n"), std::string::npos);
    EXPECT_NE(map.find("\nFiles Processed:                          \n   1  \"/src/prog.bas\"\n"),
              std::string::npos);
}

// Comparing the body as one string also pins column widths, blank lines and section order. Code
// addresses add up: Main starts at 25 with 8 bytes, so Alpha starts at 33, and its 11 bytes put
// beta at 44.
TEST_F(ReportTest, MapListsModulesVariablesProceduresTasksAndPersistentData) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    // Alpha never sets its result, so its code stores 0 in it first (6 bytes).
    EXPECT_EQ(MapBody(),
              "\n\n No.  Language  Strict Base  Module Name\n"
              " ---  --------  ------ ----  -----------------------\n"
              "   1  Vandrel     Off   0    prog                \n"
              "\n\n --- Statically Allocated RAM Variables\n"
              "   Address         Size\n"
              "  Hex   Dec  Type  Bytes  Ref.  Module.[Procedure.]Name\n"
              " ----  ----  ----  -----  ----  ------------------------\n"
              " 00a0   160  int       2     1  prog.Count\n"
              " 00a2   162  byte      1     1  prog.Hidden\n"
              "             long      4     0  prog.Unused\n"
              " 00a3   163  byte      1     1  @sys.~globalBitNibHost\n"
              "\n\n --- Statically Allocated Bit/Nibble Variables\n"
              "         Address\n"
              "  Hex   Dec  Ofst  Mask  Type  Ref.  Module.Name\n"
              " ----  ----  ----  ----  ----  ----  ------------------------\n"
              " 00a3   163     0  &H0f  nib      1  prog.Level\n"
              " 00a3   163     4  &H10  bit      1  prog.Flag\n"
              "\n\n --- Local Variables and Parameters\n"
              " Type       Addr   Size  Ref.  Module.Procedure.Name\n"
              " ---------  ----  -----  ----  ------------------------\n"
              " ret  int     -7     2      0  prog.Alpha.Alpha\n"
              " par  byte    -5     1      0  prog.Alpha.x\n"
              " par  str    -10     2      1  prog.beta.s\n"
              " par  long    -8     4      0  prog.beta.n\n"
              "\n\n --- Procedures\n"
              "             Code Addr   Size  Stack\n"
              " Type        Hex   Dec  Bytes    Use  Ref.  Module.Procedure\n"
              " ---------  ----------  -----  -----  ----  ------------------------\n"
              " Priv sub   0000     0     25      0     1  @sys.$init\n"
              " Pub  sub   0019    25      8      4     1  prog.Main\n"
              " Pub  int   0021    33     11      7     1  prog.Alpha\n"
              " Pub  sub   002c    44      3     10     1  prog.beta\n"
              "\n\n --- Task Invocations and Stack Information\n"
              " Stack           Min.   Act.\n"
              "  Size  Margin   Size   Size  Module.TaskName             Invoked at\n"
              " -----  ------  -----  -----  --------------------------  ---------------\n"
              "    18       0     18   1276  prog.Main                   [startup]\n"
              "\n\n --- Persistent Variables\n"
              "   Address    Size\n"
              "  Hex   Dec  Bytes  Ref.  Module.Name\n"
              " ----  ----  -----  ----  ------------------------\n"
              " 0020    32      4     1  prog.Saved\n"
              "\n\n --- Program Memory Data Items\n"
              "             Code Addr  Size\n"
              " Type        Hex   Dec Bytes  Ref.  Module.Name\n"
              " ---------  ---------- -----  ----  ------------------------\n");
}

TEST_F(ReportTest, ModuleTableShowsLanguageStrictnessAndCutsLongNames) {
    Module* basicx = compiler.NewModule("AVeryLongModuleNameOfMoreThanTwenty", "/src/x.bas");
    basicx->SetLanguage(LangBasicX);
    Stmt(Sub("Main"), {NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    std::string map = MapBody();
    EXPECT_NE(map.find("\n   1  Vandrel     Off   0    prog                \n"), std::string::npos)
        << map;
    // The name column is 20 characters wide: the long name loses everything after its 20th
    // character, while "prog" above is padded with 16 spaces. The BasicX module shows strict mode
    // as On.
    EXPECT_NE(map.find("\n   2   BasicX     On    0    AVeryLongModuleNameO\n"), std::string::npos)
        << map;
}

TEST_F(ReportTest, UncertainTaskStackShowsQuestionMarksAndTheRemark) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    // Set after Build, which works out a stack size of its own, 18 for this same program. The
    // flag, not the 0, is what makes the map print question marks.
    main->SetTaskStackSize(0, true);
    std::string map = Map();
    EXPECT_NE(map.find("\n   ???*      0  "), std::string::npos) << map;
    // The backslash keeps two question marks and the closing quote from being read as a trigraph,
    // which would turn them into a caret.
    EXPECT_NE(map.find("prog.Main                   [startup]\n* When the stack size is shown as "
                       "'??\?', the stack size could not be determined.\n"),
              std::string::npos)
        << map;
}

TEST_F(ReportTest, CallListsAreSortedWithoutRegardToCase) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    // In plain character order Main would come before beta, since capitals sort first; the
    // expected order Alpha, beta, Main shows that case is ignored.
    std::string lists = Capture([&](FILE* f) { compiler.WriteCallLists(f, true, true); });
    // Alpha never sets its result, so its code stores 0 in it first: a 2-byte push.
    EXPECT_EQ(lists,
              "\n\n --- Procedures and Their \"called-by\" Lists\n"
              "\nprog.Alpha\n    prog.Main\n"
              "\nprog.beta\n"
              "\nprog.Main\n    [entry point]\n"
              "\n\n --- Procedures and Their \"calls\" Lists\n"
              "     (including stack use for each call)\n"
              "\nprog.Alpha\n    [none]\n"
              "\nprog.beta\n    [none]\n"
              "\nprog.Main\n      7 prog.Alpha\n");
    // With both lists switched off not even a heading is written.
    EXPECT_EQ(Capture([&](FILE* f) { compiler.WriteCallLists(f, false, false); }), "");
}

TEST_F(ReportTest, ApiFileListsEveryProcedureButTheEntry) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    // The entry is given as "main" but declared as "Main", so leaving it out depends on a match
    // that ignores case. Alpha's result type does not appear in this format.
    EXPECT_EQ(Capture([&](FILE* f) { compiler.WriteApiFile(f, "main", 80); }),
              "Alpha(ByVal x As Byte)\n"
              "beta(ByRef s As String, ByVal n As Long)\n");
}

// The include file of a library names the library and declares its public procedures; one
// that cannot be created is a fault of the build.
TEST_F(ReportTest, LibraryIncludeDeclaresThePublicProcedures) {
    BuildProgram();
    ASSERT_EQ(Build(), 0) << Messages();
    vdtest::ScratchDir dir;
    Messages();  // what the build said
    // Only the file name of the library path reaches the Option line. Unlike the API file, the
    // include file declares Main too, and each alias is the procedure's name, case kept, behind
    // "vf_".
    ASSERT_EQ(compiler.WriteLibraryInclude((dir / "prog.a").c_str(), (dir / "prog.inc").c_str()),
              0);
    EXPECT_EQ(vdtest::ReadText(dir / "prog.inc"),
              "Option Library \"prog.a\"\n"
              "Declare Function Alpha(ByVal x As Byte) As Integer Attribute(\"Alias:vf_Alpha\")\n"
              "Declare Sub beta(ByRef s As String, ByVal n As Long) Attribute(\"Alias:vf_beta\")\n"
              "Declare Sub Main() Attribute(\"Alias:vf_Main\")\n");
    EXPECT_EQ(Messages(), "");
    // The folder "none" does not exist, so the file cannot be created and the call returns 1.
    EXPECT_EQ(compiler.WriteLibraryInclude("prog.a", (dir / "none/prog.inc").c_str()), 1);
    EXPECT_NE(Messages().find("cannot create include file"), std::string::npos) << Messages();
}

TEST_F(ReportTest, SummaryCountsCodeRamAndPersistentBytes) {
    // One used byte gives the singular "1 byte", while the persistent count of 0 takes the plural.
    Global("One", DtypeByte)->MarkUsed();
    Stmt(Sub("Main"), {NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    Capture([&](FILE* f) { compiler.WriteTqvmImage(f, "Main", false); });
    char expected[100];
    std::snprintf(expected, sizeof expected,
                  ", Code: %u bytes, RAM: 1 byte, Persistent memory: 0 bytes\n",
                  compiler.CodeSize());
    EXPECT_EQ(Capture([&](FILE* f) { compiler.WriteSummary(f, ", ", 1); }), expected);
}

}  // namespace

// The report columns are written without printf; every case is checked against what the
// printf format the column stands for writes.
TEST(TextLineTest, ColumnsMatchTheirPrintfFormats) {
    char expected[64];
    struct Number {
        int64_t value;
        int width;
        bool plus;
    };
    // The width is a minimum: 12345 in width 3 keeps its five digits. With the plus sign, 0
    // becomes "  +0", 100 fills the column as "+100", and 1000 runs over it as "+1000". The two
    // largest magnitudes lie at the edges of the 32-bit types.
    for (const Number& n : std::initializer_list<Number>{{0, 4, false},
                                                         {7, 3, false},
                                                         {12345, 3, false},
                                                         {4294967295LL, 4, false},
                                                         {-5, 4, false},
                                                         {-2147483647LL - 1, 4, true},
                                                         {0, 4, true},
                                                         {100, 4, true},
                                                         {-100, 4, true},
                                                         {1000, 4, true}}) {
        std::snprintf(expected, sizeof expected, n.plus ? "%+*lld" : "%*lld", n.width,
                      static_cast<long long>(n.value));
        TextLine line;
        EXPECT_EQ(line.Right(n.value, n.width, n.plus).Text(), expected) << n.value;
    }
    // Short values are filled with zeros, as 0xA gives "000a"; 0x1a2b3 keeps all five digits.
    for (uint32_t value : {0u, 0xAu, 0x1a2bu, 0x1a2b3u, 0xFFFFFFFFu}) {
        std::snprintf(expected, sizeof expected, "%04x", value);
        TextLine line;
        EXPECT_EQ(line.Hex(value, 4).Text(), expected) << value;
    }
    struct Cut {
        const char* text;
        int width;
        int precision;
    };
    // A precision of -1 stands for no cut, so the text is just padded. The bar added after each
    // column makes trailing spaces visible in a failure.
    for (const Cut& c : std::initializer_list<Cut>{
             {"", 4, 4}, {"ab", 4, 4}, {"abcd", 4, 4}, {"abcdef", 4, 4}, {"abcdef", 10, -1}}) {
        if (c.precision < 0)
            std::snprintf(expected, sizeof expected, "%-*s|", c.width, c.text);
        else
            std::snprintf(expected, sizeof expected, "%-*.*s|", c.width, c.precision, c.text);
        TextLine line;
        EXPECT_EQ(line.Left(c.text, c.width, c.precision).Add('|').Text(), expected) << c.text;
        // The same column built in place behind other text and then fitted to its width.
        if (c.precision != c.width) continue;
        // Fit takes the column's start and one width, for padding and cutting alike, so cases with
        // a different precision are skipped. From position 2, "abcdef" is cut to "abcd", giving
        // "ababcd|", and the "ab" in front stays untouched.
        TextLine fitted;
        fitted.Add("ab");
        EXPECT_EQ(fitted.Add(c.text).Fit(2, c.width).Add('|').Text(), "ab" + std::string(expected))
            << c.text;
    }
    // A line longer than the local store keeps all of its text.
    TextLine longLine;
    const std::string longText(1000, 'x');
    longLine.Add("<").Add(longText.c_str()).Right(42, 5);
    EXPECT_EQ(longLine.Text(), "<" + longText + "   42");
    // Writing hands the whole line over and starts the next one empty.
    std::string written = vdtest::Capture([](FILE* f) {
        TextLine line;
        // Adding null adds nothing. If Write kept the old text, the second call would write
        // "onetwo" and the file would hold "oneonetwo".
        line.Add("one").Add(nullptr).Write(f);
        line.Add("two").Write(f);
    });
    EXPECT_EQ(written, "onetwo");
}
