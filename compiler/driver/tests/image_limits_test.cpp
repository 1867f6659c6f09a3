// Program Memory data and TQVM code at the limits that the image and the array bounds
// set: at the limit a program builds and its image runs; past it the compiler refuses the
// program with the limit named, and the earlier image stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/driver/tests/sandbox.h"
#include "testing/support/files.h"

namespace fs = std::filesystem;

namespace {

using vdcli::Sandbox;

const char* const OldImage = "GOOD IMAGE\n";

// Text data of `count` values (the entry's number modulo 256), `perLine` to a line.
std::string TextData(uint32_t count, uint32_t perLine) {
    std::string text;
    for (uint32_t i = 1; i <= count; i++) {
        text += std::to_string(i % 256);
        text += i % perLine == 0 || i == count ? "\n" : ",";
    }
    return text;
}

// The test interpreter, built beside the tests.
std::string Interpreter() {
    return (fs::path(VANDREL_BIN_DIR).parent_path() / "tests" / "tqvmrun").string();
}

// Runs the image in the interpreter; its output, or the failure.
std::string RunImage(const Sandbox& box, const char* image) {
    const vdtest::RunResult run = vdtest::RunProgram({Interpreter(), (box.dir / image).string()});
    return run.status == 0 ? run.out : "status " + std::to_string(run.status) + ": " + run.err;
}

// A refused build: status 1, the message, the image from before untouched and no map.
void ExpectRefused(const Sandbox& box, const std::vector<std::string>& args,
                   const std::string& message) {
    vdtest::WriteText(box.dir / "prog.tqb", OldImage);
    fs::remove(box.dir / "prog.map");
    const vdtest::RunResult result = box.Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, message);
    EXPECT_EQ(vdtest::ReadText(box.dir / "prog.tqb"), OldImage);
    EXPECT_FALSE(fs::exists(box.dir / "prog.map"));
}

// A vector of as many entries as a bound holds is read whole; one entry more, or a table
// of one row more, is refused where it once stopped with an internal error or wrapped its
// bound: from a text file, an in-line list's sibling, and from a raw file.
TEST(ImageLimits, DataDimensionsUpToTheBoundBuildAndPastItAreRefused) {
    Sandbox box;
    vdtest::WriteText(box.dir / "prog.bas",
                      "Dim readings As ByteVectorData(\"readings.txt\")\n"
                      "Public Sub Main()\n"
                      "    Debug.Print CStr(readings(1)); \" \"; CStr(readings(32767))\n"
                      "End Sub\n");
    vdtest::WriteText(box.dir / "readings.txt", TextData(32767, 200));
    const vdtest::RunResult built = box.Run({"prog.bas"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(RunImage(box, "prog.tqb"), "1 255\r\n");

    const std::string tooMany =
        "prog.bas:1: Error: initializer for Program Memory item \"readings\" has %s, more than "
        "the limit of 32767\n";
    const struct {
        const char* name;
        const char* declaration;
        std::string data;
        const char* counted;
    } cases[] = {
        {"a vector", "ByteVectorData(\"readings.txt\")", TextData(32768, 200), "32768 entries"},
        {"a vector whose bound wrapped", "ByteVectorData(\"readings.txt\")", TextData(65537, 200),
         "65537 entries"},
        {"a table", "ByteTableData(\"readings.txt\")", TextData(2 * 32768, 2), "32768 rows"},
        {"raw data", "ByteVectorData(\"readings.txt\") Attribute(Raw)", std::string(32768, 'x'),
         "32768 entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vdtest::WriteText(box.dir / "prog.bas", std::string("Dim readings As ") + c.declaration +
                                                    "\nPublic Sub Main()\nEnd Sub\n");
        vdtest::WriteText(box.dir / "readings.txt", c.data);
        std::string message = tooMany;
        message.replace(message.find("%s"), 2, c.counted);
        ExpectRefused(box, {"prog.bas"}, message + "1 error.\n");
    }
}

// A program of two raw data items, the second read at its last entry: its code size
// follows the data's size one for one.
void WriteSizedProgram(const Sandbox& box, uint32_t second) {
    vdtest::WriteText(box.dir / "prog.bas",
                      "Dim first As ByteVectorData(\"first.bin\") Attribute(Raw)\n"
                      "Dim second As ByteVectorData(\"second.bin\") Attribute(Raw)\n"
                      "Public Sub Main()\n"
                      "    Debug.Print CStr(first(1)); \" \"; CStr(second(" +
                          std::to_string(second) + "))\n"
                      "End Sub\n");
    vdtest::WriteText(box.dir / "first.bin", std::string(32767, 'a'));
    vdtest::WriteText(box.dir / "second.bin", std::string(second - 1, 'b') + "z");
}

// The code size that the summary line reports, or 0.
uint32_t ReportedCodeSize(const std::string& out) {
    const size_t at = out.find("Code: ");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(out.substr(at + 6)));
}

// An image's code is at most 65535 bytes: its header keeps the size in 16 bits and its
// addresses are 16 bits wide. Code of that size builds and runs; one byte more is refused
// whatever the device's default or a --code-limit above it would allow.
TEST(ImageLimits, CodeUpToWhatTheImageHoldsBuildsAndOneByteMoreIsRefused) {
    Sandbox box;
    WriteSizedProgram(box, 1000);
    const vdtest::RunResult probe = box.Run({"prog.bas"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const uint32_t overhead = ReportedCodeSize(probe.out) - 32767 - 1000;
    auto secondFor = [&](uint32_t codeSize) { return codeSize - overhead - 32767; };

    WriteSizedProgram(box, secondFor(65535));
    const vdtest::RunResult built = box.Run({"prog.bas"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(ReportedCodeSize(built.out), 65535u);
    EXPECT_EQ(RunImage(box, "prog.tqb"), "97 122\r\n");

    const struct {
        const char* name;
        uint32_t codeSize;
        std::vector<std::string> args;
    } cases[] = {
        {"one byte more on a device of 64 KB", 65536, {"prog.bas"}},
        {"a limit above what the image holds", 65536, {"--code-limit=100000", "prog.bas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSizedProgram(box, secondFor(c.codeSize));
        ExpectRefused(box, c.args,
                      "Error: code size is " + std::to_string(c.codeSize) +
                          ", exceeding the TQVM image limit of 65535 bytes\n");
    }
}

}  // namespace
