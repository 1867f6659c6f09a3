// Classes compiled by the real compiler: the messages whose text goes on over several
// lines, which the test programs' runner compares only by their first line.
#include <gtest/gtest.h>

#include <string>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

// What the compiler says about one module (on its standard error).
std::string Compile(const std::string& source) {
    vdtest::ScratchDir dir("vdclass");
    EXPECT_TRUE(vdtest::WriteText(dir / "shapes.bas", source));
    vdtest::RunOptions options;
    options.directory = dir.Path();
    vdtest::RunResult run = vdtest::RunProgram(
        {VANDREL_BIN_DIR "/vandrel", "--objects", "--no-code", "shapes.bas"}, options);
    return run.err;
}

// A base class with nothing but the constructor the compiler gave it lists that one as
// the candidate that does not take the arguments.
TEST(ClassConstructors, AGeneratedBaseConstructorIsTheListedCandidate) {
    EXPECT_EQ(Compile("Class Base\n"
                      "    Dim v As Integer\n"
                      "End Class\n"
                      "Class Child Extends Base\n"
                      "    Public Sub _Create(ByVal a As Integer) : _Create(a)\n"
                      "    End Sub\n"
                      "End Class\n"
                      "Public Sub Main()\n"
                      "End Sub\n"),
              "shapes.bas:5: Error: no base class constructor matches the parameter list, "
              "available candidates:\n"
              "  module \"shapes\", line 1: _Create()\n"
              "1 error.\n");
}

}  // namespace
