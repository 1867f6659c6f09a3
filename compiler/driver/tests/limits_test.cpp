// Programs of the shapes that generated code takes to extremes, compiled by the real
// compiler: a chain of calls far deeper than the machine stack would hold walks, a Select
// Case of thousands of arms, and a sum continued over many lines. Each must
// compile as a small one does (their times are benchmark figures, scripts/bench-compile.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

// Compiles a program in a scratch folder with the device's code and RAM limits lifted (an
// image still holds no more than 64 KB of code);
// the run's result, with the folder kept for the files it left.
struct Compiled {
    vdtest::ScratchDir dir{"vdlimits"};
    vdtest::RunResult result;

    // processStackKb: the process's stack limit for the run (0: as the test's).
    Compiled(const std::string& program, const std::vector<std::string>& options = {},
             int processStackKb = 0) {
        vdtest::WriteText(dir / "prog.bas", program);
        std::vector<std::string> argv = {VANDREL_BIN_DIR "/vandrel", "--code-limit=64M",
                                         "--ram-size=0x4000000"};
        if (processStackKb)
            argv.insert(argv.begin(), {"/bin/sh", "-c",
                                       "ulimit -s " + std::to_string(processStackKb) +
                                           " && exec \"$0\" \"$@\""});
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("prog.bas");
        vdtest::RunOptions run;
        run.directory = dir.Path();
        run.environment = {"VANDREL_DEFAULT_TARGET_DEVICE", "VANDREL_DEFAULT_ARGS"};
        run.timeoutMs = 280000;
        result = vdtest::RunProgram(argv, run);
    }
};

// Each procedure calls the next: the checks, the flow passes, the stack-use walk and the
// call lists follow the chain without recursing on the machine stack per call. (Its code,
// four bytes a link, fits what an image holds.)
TEST(CompilerLimits, AChainOf15000Calls) {
    std::string program = "Public Sub Main()\n    Call Link0()\nEnd Sub\n";
    const int n = 15000;
    for (int k = 0; k < n; k++) {
        program += "Private Sub Link" + std::to_string(k) + "()\n";
        program += k + 1 < n ? "    Call Link" + std::to_string(k + 1) + "()\n"
                             : std::string("    Debug.Print \"end\"\n");
        program += "End Sub\n";
    }
    Compiled run(program, {"--calls-list", "--called-by-list"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_TRUE(run.result.out.starts_with("No errors.")) << run.result.out;
    const std::string map = vdtest::ReadText(run.dir / "prog.map");
    EXPECT_NE(map.find("Link14999"), std::string::npos);
}

// A Select Case of 20,000 arms, each a value of its own, and one arm repeating an earlier
// value: the overlap warning still names the earlier line. Its code is more than an image
// holds: the run goes through code generation and is refused at its end.
TEST(CompilerLimits, ASelectCaseOf20000Arms) {
    std::string program =
        "Public Sub Main()\n    Dim x As Long, y As Integer\n    x = 0\n    y = CInt(Register.PIND)\n"
        "    Select Case y\n";
    for (int k = 0; k < 20000; k++)
        program += "    Case " + std::to_string(k) + "\n        x = " + std::to_string(3 * k) + "\n";
    program += "    Case 7\n        x = 1\n    End Select\n    Debug.Print CStr(x)\nEnd Sub\n";
    Compiled run(program);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_TRUE(run.result.err.starts_with(
        "prog.bas:40006: Warning(10): Case expression value on line 20 takes precedence "
        "over this Case expression\nError: code size is "))
        << run.result.err;
    EXPECT_TRUE(run.result.err.ends_with(", exceeding the TQVM image limit of 65535 bytes\n"))
        << run.result.err;
}

// A sum of 1,000 terms continued over 1,000 lines, on a process stack of 256 KB: the walks
// that recurse once per operator run on the compiler's own large stack, not the process's.
// (The reader's own test takes continued lines to the limit of a logical line; a sum's
// compile time still grows faster than its terms, so this one stays short.)
TEST(CompilerLimits, ASumContinuedOver1000Lines) {
    std::string program = "Public Sub Main()\n    Dim x As Long\n    x = CLng(Register.PIND) _\n";
    for (int k = 0; k < 1000; k++) program += "+ 1 _\n";
    program += "+ 1\n    Debug.Print CStr(x)\nEnd Sub\n";
    Compiled run(program, {}, 256);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
}

// Parentheses nested 12,000 deep over continued lines: the parser's stacks stop at their
// limit, and the user is told so at the line that reached it, once, not "syntax error".
TEST(CompilerLimits, NestingPastTheParsersStack) {
    const std::string open(100, '('), close(100, ')');
    std::string program = "Public Sub Main()\n    Dim x As Long\n    x = _\n";
    for (int k = 0; k < 120; k++) program += open + " _\n";
    program += "1";
    for (int k = 0; k < 120; k++) program += " _\n" + close;
    program += "\n    Debug.Print CStr(x)\nEnd Sub\n";
    Compiled run(program);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err,
              "prog.bas:103: Error: parser stack overflow: the source is nested past the parser's "
              "limit of 10000 stack entries\n1 error.\n");
    EXPECT_EQ(run.result.out.find("Missing error recovery"), std::string::npos) << run.result.out;
}

}  // namespace
