// The #include and #import directives: which file and language they name, where they
// may appear, and what they hand on to the compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "compiler/front/tests/front_fixture.h"
#include "compiler/target/devtables.h"
#include "testing/support/files.h"

namespace {

std::string Parse(FrontFixture& front) {
    EXPECT_EQ(front.parser.Parse(), 0);
    return front.MessageList();
}

TEST(Include, FindsTheFileAndAddsItsModule) {
    vdtest::ScratchDir directory("vandrel_include");
    const std::string path = directory / "extra.bas";
    vdtest::WriteText(path, "Option Explicit\n");
    FrontFixture front("#include \"" + path +
                       "\"\n#include \"nowhere.bas\"\n"
                       "#include Pascal \"x.p\"\n");
    const std::string messages = Parse(front);
    EXPECT_TRUE(front.compiler.HasModule("extra"));
    EXPECT_NE(messages.find("2: can't locate file \"nowhere.bas\"\n"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("3: unrecognized language designator \"Pascal\"\n"), std::string::npos)
        << messages;
}

TEST(Import, ChecksTheTargetAndTheDesignator) {
    FrontFixture vm("#import \"h.h\"\n");
    EXPECT_EQ(Parse(vm), "1: the Import directive can only be used with native code devices\n");

    // A wrong designator is reported and the header is read as C++.
    FrontFixture native("#import Pascal Public \"h.h\" f, g\n");
    native.compiler.SetTargetDevice(LookupDeviceName("TQ24n"), nullptr, nullptr);
    const std::string messages = Parse(native);
    EXPECT_NE(messages.find("1: unrecognized language designator \"Pascal\"\n"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("1: can't open import file \"h.h\""), std::string::npos) << messages;
}

}  // namespace
