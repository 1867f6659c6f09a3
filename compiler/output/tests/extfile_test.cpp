// External files of a native build: how the compiler files them by extension with the
// include path and compiler options in force, and the include options, makefile rules
// and file lists that the build script writer takes from them.
#include "compiler/output/extfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/runsettings.h"

namespace {

// Copies the paths into a vector, so that one comparison checks content, order and count together.
std::vector<std::string> Paths(const ExtFileList& list) {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list.Count(); i++) paths.push_back(list.Entry(i)->Path());
    return paths;
}

std::vector<std::string> Strings(const StringList& list) {
    std::vector<std::string> strings;
    for (int i = 0; i < list.Count(); i++) strings.push_back(list.GetAt(i));
    return strings;
}

// A file without a list reads as an empty vector here, so a test that cares about the difference
// has to check IncludeDirs() for null itself.
std::vector<std::string> Dirs(const ExtFileSym& file) {
    return file.IncludeDirs() ? Strings(*file.IncludeDirs()) : std::vector<std::string>{};
}

TEST(ExtFileTest, CompilerFilesByExtension) {
    Compiler compiler("/opt/vandrel/vandrel");
    compiler.SetIncludePath("/usr/inc;/opt/my libs");
    compiler.SetGccOptions("-O2 -DX=1");
    // Extensions are matched by case: "b.C" and "f.s" end up in none of the lists checked below,
    // and neither do the header and the two names without an extension. The dot in "/w.d/j"
    // belongs to the folder and does not count. "k.txt" is filed as C because the extension passed
    // with it wins over its own. The second "a.c" and "g.o" add nothing, nor does the empty path.
    const std::vector<std::pair<const char*, const char*>> files = {
        {"/w/a.c", nullptr}, {"/w/b.C", nullptr},   {"/w/c.cxx", nullptr}, {"/w/d.cpp", nullptr},
        {"/w/e.S", nullptr}, {"/w/f.s", nullptr},   {"/w/g.o", nullptr},   {"/w/h.a", nullptr},
        {"/w/i.h", nullptr}, {"/w/noext", nullptr}, {"/w.d/j", nullptr},   {"/w/a.c", nullptr},
        {"/w/k.txt", ".c"},  {"\\w\\l.c", nullptr}, {"rel.c", nullptr},    {"/w/g.o", nullptr},
        {"", ".c"},
    };
    for (const auto& [path, extension] : files) compiler.AddExtFile(path, extension);
    // A relative path is filed under the current directory, so the expected entry can only be
    // worked out at run time.
    OwnedStr cwd(GetCurrentDir());
    const std::string relative = std::string(cwd.get()) + "/rel.c";
    EXPECT_EQ(Paths(compiler.CSources()),
              (std::vector<std::string>{"/w/a.c", "/w/k.txt", "/w/l.c", relative}));
    EXPECT_EQ(Paths(compiler.CppSources()), (std::vector<std::string>{"/w/c.cxx", "/w/d.cpp"}));
    EXPECT_EQ(Paths(compiler.AssemblySources()), (std::vector<std::string>{"/w/e.S"}));
    EXPECT_EQ(Strings(compiler.ObjectFiles()), (std::vector<std::string>{"/w/g.o"}));
    EXPECT_EQ(Strings(compiler.Libraries()), (std::vector<std::string>{"/w/h.a"}));
    EXPECT_EQ(compiler.Headers().Count(), 0);
    // Files that no list takes are passed over without a message.
    EXPECT_EQ(compiler.MessageCount(false), 0);

    // A source takes the settings in force when it is filed.
    const ExtFileSym* first = compiler.CSources().Entry(0);
    EXPECT_EQ(Dirs(*first), (std::vector<std::string>{"/usr/inc", "/opt/my libs"}));
    EXPECT_STREQ(first->Options(), "-O2 -DX=1");
    EXPECT_STREQ(first->Name(), "/w/a.c");
    EXPECT_EQ(first->Kind(), SymOther);
    // Empty settings are filed as null, not as an empty text or list. The files filed earlier are
    // not looked at again; the new one is the fifth C source, hence entry 4.
    compiler.SetGccOptions("");
    compiler.SetIncludePath("");
    compiler.AddExtFile("/w/m.c", nullptr);
    const ExtFileSym* last = compiler.CSources().Entry(4);
    EXPECT_EQ(last->Options(), nullptr);
    EXPECT_EQ(last->IncludeDirs(), nullptr);
}

// The options of the command line apply to the files named after them.
TEST(ExtFileTest, CommandLineOptions) {
    Compiler compiler(VANDREL_BIN_DIR "/vandrel");
    compiler.SetTargetDevice(1, nullptr, nullptr);
    // The order of the words is what is tested: "a.c" gets the first path and "-Os", "b.cpp" the
    // later settings. "-I/other" replaces the earlier include path, as "b.cpp" has neither "/inc"
    // nor "/more".
    std::vector<std::string> words = {"vandrel",
                                      "--include-path=/inc;/more",
                                      "--gcc-opts=-Os",
                                      "/w/a.c",
                                      "--gcc-opts=-O3 -g",
                                      "-I/other",
                                      "/w/b.cpp",
                                      "/w/c.S",
                                      "/w/d.o"};
    // The pointers lead into the strings of words, which must stay unchanged while the argument
    // source reads them.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    RunSettings settings;
    settings.compiler = &compiler;
    ArgSource source(static_cast<int>(argv.size()), argv.data(), &settings, stderr);
    EXPECT_EQ(source.Process(), 0);
    ASSERT_EQ(compiler.CSources().Count(), 1);
    EXPECT_EQ(Dirs(*compiler.CSources().Entry(0)), (std::vector<std::string>{"/inc", "/more"}));
    EXPECT_STREQ(compiler.CSources().Entry(0)->Options(), "-Os");
    ASSERT_EQ(compiler.CppSources().Count(), 1);
    EXPECT_EQ(Dirs(*compiler.CppSources().Entry(0)), (std::vector<std::string>{"/other"}));
    EXPECT_STREQ(compiler.CppSources().Entry(0)->Options(), "-O3 -g");
    EXPECT_EQ(Paths(compiler.AssemblySources()), (std::vector<std::string>{"/w/c.S"}));
    EXPECT_EQ(Strings(compiler.ObjectFiles()), (std::vector<std::string>{"/w/d.o"}));
}

TEST(ExtFileTest, IncludeDirectories) {
    // The path is split at semicolons, blanks and tabs around each piece are trimmed, and empty
    // pieces and the second "a" are dropped. Backslashes become slashes, in the file's path as
    // well.
    ExtFileSym file("C:\\src\\x.c", " a;b\\c ;;\ta; ", nullptr);
    EXPECT_STREQ(file.Path(), "C:/src/x.c");
    EXPECT_EQ(Dirs(file), (std::vector<std::string>{"a", "b/c"}));
    StringList more;
    // An entry of the added list may itself hold several directories: "d;a" is split, and only "d"
    // is new.
    more.Add("d;a");
    more.Add("");
    file.AddIncludeDirList(&more);
    EXPECT_EQ(Dirs(file), (std::vector<std::string>{"a", "b/c", "d"}));
    // The file's own directory comes first, each directory once.
    StringList collected;
    // With "d" already collected, the file's directories go behind it and its own "d" is not
    // repeated.
    collected.Add("d");
    file.CollectIncludeDirs(&collected);
    EXPECT_EQ(Strings(collected), (std::vector<std::string>{"d", "C:/src", "a", "b/c"}));

    Code out(CodeTypeC);
    ExtFileSym spaced("/my src/y.c", "/inc dir;/plain", nullptr);
    // Quotes are put around the whole option, "-I" included, and only where the directory has a
    // space in it.
    spaced.WriteIncludeOptions(&out);
    EXPECT_EQ(TextOf(out), " \"-I/my src\" \"-I/inc dir\" -I/plain");
}

TEST(ExtFileTest, MakeRules) {
    ExtFileList list(true);
    list.Add("/w/plain.c", nullptr, nullptr);
    // Options alone or an include path alone is enough to earn a rule. The file's own folder leads
    // its flags, giving "-I/w -Os" for this one.
    list.Add("/w/tuned.c", nullptr, "-Os");
    list.Add("/w/sub/inc.cpp", "/inc", nullptr);
    Code rules(CodeTypeC);
    list.WriteMakeRules(&rules, "CFLAGS");
    // A file without settings of its own is left to the pattern rule.
    EXPECT_EQ(TextOf(rules),
              "/w/tuned.o : BLD_FLAGS=$(CFLAGS) -I/w -Os\n"
              "/w/tuned.o : /w/tuned.c\n"
              "\t$(build-obj)\n"
              "/w/sub/inc.o : BLD_FLAGS=$(CFLAGS) -I/w/sub -I/inc\n"
              "/w/sub/inc.o : /w/sub/inc.cpp\n"
              "\t$(build-obj)\n");

    Code lines(CodeTypeC);
    list.WriteIncludeLines(&lines);
    EXPECT_EQ(TextOf(lines),
              "#include \"/w/plain.c\"\n#include \"/w/tuned.c\"\n#include \"/w/sub/inc.cpp\"\n");
    Code all(CodeTypeC);
    // Directories are gathered over the whole list before writing, so the "/w" shared by two files
    // appears once; WriteIncludeOptionsEach below goes file by file and repeats it.
    list.WriteAllIncludeOptions(&all, "iFLAGS +=", "\n");
    EXPECT_EQ(TextOf(all), "iFLAGS += -I/w -I/w/sub -I/inc\n");
    Code each(CodeTypeC);
    list.WriteIncludeOptionsEach(&each);
    EXPECT_EQ(TextOf(each), " -I/w -I/w -I/w/sub -I/inc");
    ExtFileList empty(true);
    Code none(CodeTypeC);
    // With no directories to write, the prefix and the closing newline are left out too, so no
    // bare "iFLAGS +=" row appears.
    empty.WriteAllIncludeOptions(&none, "iFLAGS +=", "\n");
    EXPECT_EQ(TextOf(none), "");

    // The continuation goes before each name, not after it, so the last row ends without a
    // backslash. The final argument decides whether a newline closes the list.
    EXPECT_EQ(Capture([&](FILE* f) { list.WriteSourceList(f, "CSRC =", true); }),
              "CSRC = \\\n/w/plain.c \\\n/w/tuned.c \\\n/w/sub/inc.cpp\n");
    EXPECT_EQ(Capture([&](FILE* f) { list.WriteSourceList(f, "", false); }),
              " \\\n/w/plain.c \\\n/w/tuned.c \\\n/w/sub/inc.cpp");
    // The separator also stands before the first name, and ".o" takes the place of each source's
    // extension.
    EXPECT_EQ(Capture([&](FILE* f) { list.WriteObjectNames(f, " ", ".o"); }),
              " /w/plain.o /w/tuned.o /w/sub/inc.o");
}

}  // namespace
