// vandrel-xml run for real: avr-gcc / xtensa-lx106-elf-gcc as preprocessors and castxml
// as the declaration writer, on AVR and ESP8266 headers.
#include "testing/support/files.h"
#include "testing/support/process.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Both paths are set by the build as string macros, joined to the literals by the preprocessor.
const std::string kProgram = VANDREL_BIN_DIR "/vandrel-xml";
const std::string kData = VANDREL_TEST_DATA;

// One start tag with its attributes, their entities already decoded by expat: a value written as
// a&lt;b reads here as a<b.
struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    // A missing attribute reads as an empty string, so a test cannot tell it from one that is
    // present but empty.
    std::string operator[](const std::string& attr) const {
        auto it = attrs.find(attr);
        return it == attrs.end() ? "" : it->second;
    }
};

// The elements of a declaration file, as the compiler's reader sees them.
class Declarations {
public:
    // Parses the whole text in one call and keeps the elements as a flat list in document order, a
    // parent before its children. Nesting is not stored. After a syntax error the elements read so
    // far remain, which is why tests check wellFormed before they trust a lookup.
    explicit Declarations(const std::string& text) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, this);
        // Expat takes a plain function pointer, so the lambda captures nothing and gets the object
        // through the user data set above.
        XML_SetStartElementHandler(parser, [](void* self, const char* name, const char** attrs) {
            Element e{name, {}};
            // Expat passes names and values in turn, ended by a null pointer.
            for (; *attrs; attrs += 2) e.attrs[attrs[0]] = attrs[1];
            static_cast<Declarations*>(self)->elements.push_back(e);
        });
        wellFormed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != 0;
        XML_ParserFree(parser);
    }

    // The first element of a kind whose attribute has the value.
    const Element* Find(const std::string& kind, const std::string& attr,
                        const std::string& value) const {
        // The result points into elements, so it lasts only as long as this object. Names need not
        // be unique in a file: a caller that needs a certain one also checks its context or id.
        for (const Element& e : elements)
            if (e.name == kind && e[attr] == value) return &e;
        return nullptr;
    }

    // The elements of a kind inside the given parent, in order (Argument, EnumValue).
    std::vector<std::string> NamesIn(const Element* parent, const std::string& kind) const {
        std::vector<std::string> names;
        // The parent's index comes from its address, so parent must be a pointer that Find
        // returned on this same object, and not null. Reading stops at the first element of
        // another kind, so only children that directly follow the parent's start tag are found.
        size_t i = parent - elements.data() + 1;
        for (; i < elements.size() && elements[i].name == kind; ++i)
            names.push_back(elements[i]["name"] + "=" + elements[i]["init"]);
        return names;
    }

    // Every start tag in document order; NamesIn depends on that order.
    std::vector<Element> elements;
    bool wellFormed = false;
};

// The type that an id names, following typedefs, down to its fundamental name and size.
std::string FundamentalOf(const Declarations& d, std::string id) {
    // Each round replaces the id by the type behind the typedef and stops when the id names
    // something else. For a field of type int16_t on AVR this ends at int, giving "int/16". A
    // pointer, array or structure gives "?".
    for (const Element* e; (e = d.Find("Typedef", "id", id)) != nullptr;) id = (*e)["type"];
    const Element* t = d.Find("FundamentalType", "id", id);
    return t ? (*t)["name"] + "/" + (*t)["size"] : "?";
}

// The size in bits of a fundamental type, empty when the type is missing.
std::string SizeOf(const Declarations& d, const std::string& type) {
    const Element* t = d.Find("FundamentalType", "name", type);
    return t ? (*t)["size"] : "";
}

// The full line that holds the first match, without its line end, or an empty string when there is
// none. A match on the first line works because rfind then gives npos, and npos + 1 wraps to 0.
std::string LineOf(const std::string& text, const std::string& needle) {
    size_t at = text.find(needle);
    if (at == std::string::npos) return "";
    size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

// Temporary files of the program in a scratch directory of the test, run in a folder.
vdtest::RunOptions TmpIn(const vdtest::ScratchDir& tmp, const std::string& folder = "") {
    // TMP moves the program's temporary files into the test's own directory, where leftovers can
    // be counted.
    vdtest::RunOptions options;
    options.environment = {"TMP=" + tmp.Path()};
    options.directory = folder;
    return options;
}

// Each test gets two fresh directories: dir for the output and tmp for the temporary files.
// Keeping them apart lets a test check what a run leaves behind in each.
class ProgramTest : public ::testing::Test {
protected:
    // Runs the program on a fixture header; the declaration file's text.
    std::string Extract(const std::string& header, const std::vector<std::string>& options) {
        std::vector<std::string> args = {kProgram, "-i" + kData + "/" + header, "-o" + out};
        args.insert(args.end(), options.begin(), options.end());
        vdtest::RunResult r = vdtest::RunProgram(args, TmpIn(tmp));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        err = r.err;
        return vdtest::ReadText(out);
    }

    // These must stay above out, whose initial value is built from dir: members are initialized in
    // the order of their declaration.
    vdtest::ScratchDir dir, tmp;
    std::string err;  // standard error of the last run
    std::string out = dir / "decl.xml";
};

TEST_F(ProgramTest, AvrHeaderDeclarations) {
    // The option -lc names the language C here, not a library.
    Declarations d(Extract("device.h", {"-mavr:atmega328p", "-lc"}));
    ASSERT_TRUE(d.wellFormed);
    // AVR type sizes.
    EXPECT_EQ(SizeOf(d, "int"), "16");
    EXPECT_EQ(SizeOf(d, "long int"), "32");
    // The File elements name the real headers, and declarations point into them.
    const Element* file = d.Find("File", "name", kData + "/device.h");
    ASSERT_TRUE(file);
    const Element* add = d.Find("Function", "name", "add");
    ASSERT_TRUE(add);
    // Declarations refer to their file by id, so this ties add to the header's own File element
    // and not just to a file of some name.
    EXPECT_EQ((*add)["file"], (*file)["id"]);
    // The line of add in device.h, counted from its include guard; a line added above add changes
    // it.
    EXPECT_EQ((*add)["line"], "25");
    EXPECT_EQ(FundamentalOf(d, (*add)["returns"]), "int/16");
    // NamesIn writes each child as name=init. An Argument has no init, so nothing follows the
    // equals sign.
    EXPECT_EQ(d.NamesIn(add, "Argument"), (std::vector<std::string>{"a=", "b="}));
    EXPECT_TRUE(d.Find("Function", "name", "imported_only"));  // VANDREL_IMPORT is defined
    const Element* uint8 = d.Find("Typedef", "name", "uint8_t");
    ASSERT_TRUE(uint8);
    const Element* stdint = d.Find("File", "id", (*uint8)["file"]);
    ASSERT_TRUE(stdint);
    EXPECT_TRUE((*stdint)["name"].ends_with("/stdint.h"));
    // Structures, fields, arrays, qualifiers, enumerations, variables.
    const Element* point = d.Find("Struct", "name", "point");
    ASSERT_TRUE(point);
    const Element* y = d.Find("Field", "name", "y");
    ASSERT_TRUE(y);
    // Find gives the first field named y in the whole file, headers included, so the context must
    // show that it belongs to point.
    EXPECT_EQ((*y)["context"], (*point)["id"]);
    EXPECT_EQ(FundamentalOf(d, (*y)["type"]), "int/16");
    const Element* name = d.Find("Field", "name", "name");
    ASSERT_TRUE(name);
    const Element* array = d.Find("ArrayType", "id", (*name)["type"]);
    ASSERT_TRUE(array);
    // The attribute max is the last index, not the length: char name[10] gives 9.
    EXPECT_EQ((*array)["max"], "9");
    EXPECT_TRUE(d.Find("Typedef", "name", "record_t"));
    const Element* reg = d.Find("Field", "name", "reg");
    ASSERT_TRUE(reg);
    // The type of reg is reached in steps: the field names a pointer, and the pointer names a
    // qualified type that carries both const and volatile.
    const Element* pointer = d.Find("PointerType", "id", (*reg)["type"]);
    ASSERT_TRUE(pointer);
    EXPECT_EQ((*pointer)["size"], "16");
    const Element* cv = d.Find("CvQualifiedType", "id", (*pointer)["type"]);
    ASSERT_TRUE(cv);
    // Joining two flags checks both at once: each must be "1".
    EXPECT_EQ((*cv)["const"] + (*cv)["volatile"], "11");
    const Element* mode = d.Find("Enumeration", "name", "mode");
    ASSERT_TRUE(mode);
    // MODE_AUTO has no value of its own in the header, so it follows MODE_ON: 5 + 1 = 6.
    EXPECT_EQ(d.NamesIn(mode, "EnumValue"),
              (std::vector<std::string>{"MODE_OFF=0", "MODE_ON=5", "MODE_AUTO=6"}));
    EXPECT_TRUE(d.Find("Variable", "name", "counter"));
}

TEST_F(ProgramTest, AvrHeaderDefines) {
    // No -l here, so the header is read as C++, the default of languageOption.
    std::string text = Extract("device.h", {"-mavr:atmega328p"});
    Declarations d(text);
    ASSERT_TRUE(d.wellFormed);
    struct Expected {
        const char* name;
        const char* type;  // null: no element
        const char* value;
    };
    // RAMEND and SIGNATURE_0 come from the chip's own header, which avr/io.h picks by the mcu:
    // 0x8FF is 2303 and 0x1E is 30. So macros of included headers are written too. PORTB has no
    // element, since its body is an expression. DEVICE_H, the include guard, has an empty body and
    // so counts as 1.
    const Expected expected[] = {
        {"LIMIT", "N", "100"},
        {"MASK", "N", "31"},
        {"UPPER_MASK", "N", "31"},
        {"FLAG", "N", "1"},
        {"DEVICE_H", "N", "1"},
        {"PI", "F", "3.14"},
        {"LETTER", "C", "65"},
        {"TEXT", "S", "a&lt;b"},
        {"OFFSET", "N", "-5"},
        {"WIDE", "N", "100"},
        {"RAMEND", "N", "2303"},
        {"SIGNATURE_0", "N", "30"},
        {"SUM", nullptr, nullptr},
        {"DIFF", nullptr, nullptr},
        {"SQUARE", nullptr, nullptr},
        {"ALIAS", nullptr, nullptr},
        {"PORTB", nullptr, nullptr},
        {"HUGE", nullptr, nullptr},
        // Built-in macros come before the marker.
        {"__AVR__", nullptr, nullptr},
        {"__GNUC__", nullptr, nullptr},
        {"VANDREL_IMPORT", nullptr, nullptr},
        {"__vandrel", nullptr, nullptr},
    };
    for (const Expected& e : expected) {
        // The closing quote is part of the search text, so a short name such as PI cannot match a
        // longer one that begins with it.
        std::string line = LineOf(text, "<Define name=\"" + std::string(e.name) + "\"");
        if (!e.type) {
            EXPECT_EQ(line, "") << e.name;
            continue;
        }
        // The raw line is compared and not the parsed element, because expat would decode the
        // entities and hide how TEXT was escaped.
        EXPECT_EQ(line, "  <Define name=\"" + std::string(e.name) + "\" type=\"" + e.type +
                            "\" value=\"" + e.value + "\"/>");
    }
    EXPECT_EQ(err, "Warning: macro HUGE left out: number out of range\n");
    // The escaped quotes of the macro become \@22 and its backslash \@5c, while &, ' and > become
    // entities.
    EXPECT_EQ(LineOf(text, "name=\"QUOTED\""),
              "  <Define name=\"QUOTED\" type=\"S\" value=\"say \\@22hi\\@22 &amp; "
              "&apos;go&apos;&gt;\\@5c\"/>");
    // The elements close the file, right before its closing line.
    size_t defines = text.find("  <Define ");
    ASSERT_NE(defines, std::string::npos);
    std::string tail = text.substr(defines);
    EXPECT_TRUE(tail.ends_with("/>\n</GCC_XML>\n"));
    // The closing line with its line end is 11 characters long, so the loop visits each line start
    // before it. Each of these lines must begin with the 10 characters of "  <Define ", which
    // shows that no other element is mixed in.
    for (size_t at = 0; at < tail.size() - 11; at = tail.find('\n', at) + 1)
        EXPECT_EQ(tail.compare(at, 10, "  <Define "), 0) << tail.substr(at, 40);
}

TEST_F(ProgramTest, EspCppHeader) {
    Declarations d(Extract("shapes.hpp", {"-mesp", "-lc++"}));
    ASSERT_TRUE(d.wellFormed);
    // ESP8266 type sizes.
    EXPECT_EQ(SizeOf(d, "int"), "32");
    EXPECT_EQ(SizeOf(d, "long int"), "32");
    // On this target wchar_t has 16 bits, half the size of int.
    EXPECT_EQ(SizeOf(d, "wchar_t"), "16");
    const Element* geo = d.Find("Namespace", "name", "geo");
    ASSERT_TRUE(geo);
    const Element* shape = d.Find("Class", "name", "Shape");
    ASSERT_TRUE(shape);
    EXPECT_EQ((*shape)["context"], (*geo)["id"]);
    // A constructor is looked up by the id of its class. A class can have more than one, and Find
    // gives the first in the file, which must be the declared one with its sides argument.
    const Element* ctor = d.Find("Constructor", "context", (*shape)["id"]);
    ASSERT_TRUE(ctor);
    EXPECT_EQ(d.NamesIn(ctor, "Argument"), std::vector<std::string>{"sides="});
    EXPECT_TRUE(d.Find("Destructor", "context", (*shape)["id"]));
    const Element* area = d.Find("Method", "name", "area");
    ASSERT_TRUE(area);
    // Three attributes joined: pure_virtual "1", const "1" and access "public".
    EXPECT_EQ((*area)["pure_virtual"] + (*area)["const"] + (*area)["access"], "11public");
    ASSERT_TRUE(d.Find("Field", "name", "n"));
    EXPECT_EQ((*d.Find("Field", "name", "n"))["access"], "protected");
    EXPECT_TRUE(d.Find("Struct", "name", "Size"));
    ASSERT_TRUE(d.Find("Define", "name", "SHAPES_MAX"));
    EXPECT_EQ((*d.Find("Define", "name", "SHAPES_MAX"))["value"], "16");
}

TEST_F(ProgramTest, StartSymbolsLimitTheDeclarations) {
    // The two -t options add up to the single list "add,counter".
    Declarations d(Extract("device.h", {"-mavr:atmega328p", "-tadd", "-tcounter"}));
    ASSERT_TRUE(d.wellFormed);
    EXPECT_TRUE(d.Find("Function", "name", "add"));
    EXPECT_TRUE(d.Find("Variable", "name", "counter"));
    // With move left out, point goes too, as neither add nor counter uses it.
    EXPECT_FALSE(d.Find("Function", "name", "move"));
    EXPECT_FALSE(d.Find("Struct", "name", "point"));
    // Start symbols limit only the declarations; the macros are still written.
    EXPECT_TRUE(d.Find("Define", "name", "LIMIT"));
}

// A start symbol the header does not declare is named: castxml passes over it silently.
TEST_F(ProgramTest, AMissingStartSymbolIsNamed) {
    // A missing symbol is only a warning: Extract still expects status 0, and add is written as
    // usual.
    Declarations d(Extract("device.h", {"-mavr:atmega328p", "-tadd", "-tnosuch"}));
    EXPECT_TRUE(d.Find("Function", "name", "add"));
    EXPECT_EQ(err, "Warning: macro HUGE left out: number out of range\n"
                   "Warning: \"nosuch\" is not declared in \"" + kData + "/device.h\"\n");
}

// Nothing is lost: an output that is the input is refused before any tool runs, and an
// output that cannot be written whole (a full device, a file past the size the system
// allows, a directory) fails the run with its name and leaves no part behind.
TEST_F(ProgramTest, OutputsThatCannotBeWritten) {
    const std::string header = dir / "own.h";
    vdtest::WriteText(header, "int own(void);\n");
    // The link's target is relative to the link, so alias.h leads to own.h beside it. Comparing
    // the two paths as text would miss that they are one file.
    std::filesystem::create_symlink("own.h", dir / "alias.h");
    std::filesystem::create_directory(dir / "sub");
    vdtest::WriteText(out, "old\n");
    // The messages also show how far each run got. The macro scan has already warned of HUGE when
    // /dev/full refuses the data, whereas a directory is refused before that warning.
    const struct {
        const char* name;
        std::string input, output;
        std::string err;
    } cases[] = {
        {"the header itself", header, header,
         "Error: the output file \"" + header + "\" is the input header \"" + header + "\"\n"},
        {"the header under another name", header, dir / "alias.h",
         "Error: the output file \"" + (dir / "alias.h") + "\" is the input header \"" + header +
             "\"\n"},
        {"a full device", kData + "/device.h", "/dev/full",
         "Warning: macro HUGE left out: number out of range\nError: can't write \"/dev/full\"\n"},
        {"a directory", kData + "/device.h", dir / "sub",
         "Error: can't write \"" + (dir / "sub") + "\"\n"},
    };
    for (const auto& c : cases) {
        vdtest::RunResult r = vdtest::RunProgram(
            {kProgram, "-i" + c.input, "-o" + c.output, "-mavr:atmega328p"}, TmpIn(tmp));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
    // Two cases named this header as their output, so it must still hold its text.
    EXPECT_EQ(vdtest::ReadText(header), "int own(void);\n");
    // The system refuses to let a file grow past 64 KB: the tools' own files and the
    // preprocessed header fit, the declarations do not.
    std::string many;
    // A declaration is 22 to 24 bytes long, so the header is about 24 KB and stays under the
    // limit.
    for (int i = 0; i < 1000; i++) many += "int f" + std::to_string(i) + "(int a, int b);\n";
    vdtest::WriteText(dir / "many.h", many);
    vdtest::RunResult r = vdtest::RunProgram(
        {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 128; exec \"$0\" \"$@\"", kProgram,
         "-i" + (dir / "many.h"), "-o" + out, "-mavr:atmega328p"},
        TmpIn(tmp));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: can't write \"" + out + "\"\n");
    // This text was written before all the runs, and the failed one with -o set to this path must
    // not have replaced or shortened it.
    EXPECT_EQ(vdtest::ReadText(out), "old\n");
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // The full list shows that no partial output was left next to the target.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"alias.h", "decl.xml", "many.h", "own.h", "sub"}));
}

TEST_F(ProgramTest, TemporaryFilesAreRemovedUnlessKept) {
    Extract("device.h", {"-mavr:atmega328p"});
    // This must come before the second run: with tmp known to be empty, the files counted below
    // all come from the run with -k.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    Extract("device.h", {"-mavr:atmega328p", "-k"});
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
        kept.push_back(vdtest::ReadText(entry.path()));
    ASSERT_EQ(kept.size(), 2u);
    int dumps = 0;
    // The comparison adds 0 or 1, so dumps counts the files that hold the marker line. Of the two
    // kept files, exactly one is the macro dump.
    for (const std::string& text : kept)
        dumps += text.find("#define __vandrel 1") != std::string::npos;
    EXPECT_EQ(dumps, 1);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path())->path().filename(), "decl.xml");
}

// Paths reach the tools as they are: blanks, shell characters and a leading dash.
TEST_F(ProgramTest, PathsAreNeverInterpreted) {
    // The name would break a command line built as text: it starts like an option, and it holds
    // blanks, a semicolon and a command substitution.
    std::string header = "-odd $(touch pwned); name.h";
    vdtest::WriteText(dir / header, "#define ODD 1\nint odd(void);\n");
    vdtest::RunResult r = vdtest::RunProgram(
        {kProgram, "-i" + header, "-oout file.xml", "-mavr:atmega328p", "-I" + dir.Path()},
        TmpIn(tmp, dir.Path()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Declarations d(vdtest::ReadText(dir / "out file.xml"));
    EXPECT_TRUE(d.Find("Function", "name", "odd"));
    EXPECT_TRUE(d.Find("Define", "name", "ODD"));
    // If a shell had read the name, its touch command would have created this file in the working
    // folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// A failing tool ends the run with its status and leaves the old output file alone.
TEST_F(ProgramTest, ToolFailureKeepsTheOldOutput) {
    // The two headers fail at different stages: stop.h in the preprocessor through #error,
    // broken.h only when its declaration is parsed.
    for (const char* header : {"broken.h", "stop.h"}) {
        // Written anew for each header, so one case cannot hide damage done by the other.
        vdtest::WriteText(out, "old\n");
        vdtest::RunResult r = vdtest::RunProgram(
            {kProgram, "-i" + kData + "/" + header, "-o" + out, "-mavr:atmega328p"}, TmpIn(tmp));
        EXPECT_EQ(r.status, 1) << header;
        EXPECT_NE(r.err.find("error"), std::string::npos) << header << ": " << r.err;
        EXPECT_EQ(vdtest::ReadText(out), "old\n") << header;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << header;
        // Only the old output may be in the folder. The empty braces stand for the end iterator.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << header;
    }
}

// These cases end before any tool is started, so they need neither the fixture nor a temporary
// directory, and no output file may appear.
TEST(ProgramOptions, ErrorsVersionAndStatus) {
    vdtest::ScratchDir dir;
    std::string header = "-i" + kData + "/device.h", out = "-o" + (dir / "decl.xml");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // The version goes to standard error and wins over an unknown option beside it. Settings are
    // checked even after a bad argument, so both kinds of message can appear in one run: "-i"
    // alone leaves the header empty, and device.h is then a stray element. With -v the command
    // line is echoed after the complaints about single arguments, because verbosity is known only
    // once all of them are read. "-kk" is refused, as -k takes no value.
    const Case cases[] = {
        {{"--version"}, 0, "", "vandrel-xml v1.2\n"},
        {{header, out, "--version", "-x"}, 0, "", "vandrel-xml v1.2\n"},
        {{},
         1,
         "",
         "Error: no input header file specified\nError: no output XML file specified\n"
         "Error: no device specified\n"},
        {{header, out, "-mavr"}, 1, "", "Error: no avr mcu specified\n"},
        {{header, out, "-mavr:"}, 1, "", "Error: no avr mcu specified\n"},
        {{header, out, "-mpic:16f84"}, 1, "", "Error: no recognized device specified\n"},
        {{header, out}, 1, "", "Error: no device specified\n"},
        {{header, "-mesp"}, 1, "", "Error: no output XML file specified\n"},
        {{"-i" + kData + "/missing.h", out, "-mesp"},
         1,
         "",
         "Error: can't open file \"" + kData + "/missing.h\" for reading\n"},
        // Every bad argument is said and fails the run; a value written apart from its
        // option is one.
        {{header, out, "-mesp", "-x"}, 1, "", "unrecognized option: [-x]\n"},
        {{"-i", "device.h", out, "-mesp"},
         1,
         "",
         "unexpected command line element: [device.h]\n"
         "Error: no input header file specified\n"},
        {{"-v", header, out, "-mesp", "-x", "-kk", "stray"},
         1,
         "",
         "unrecognized option: [-x]\nunrecognized option: [-kk]\n"
         "unexpected command line element: [stray]\n" +
             kProgram + " -v " + header + " " + out + " -mesp -x -kk stray\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {kProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        vdtest::RunResult r = vdtest::RunProgram(args);
        // Names the failing case by its last argument; args always holds the program itself, so
        // size 1 means that none was given.
        std::string what = args.size() > 1 ? args.back() : "(none)";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
        EXPECT_FALSE(std::filesystem::exists(dir / "decl.xml")) << what;
    }
    for (const char* help : {"-h", "--help"}) {
        vdtest::RunResult r = vdtest::RunProgram({kProgram, help, "-x"});
        EXPECT_EQ(r.status, 0) << help;
        // A match at position 0, searched from 0, tests that the text begins with the usage line.
        // Help goes to standard output, unlike the version, and the unknown -x beside it is not
        // reported.
        EXPECT_EQ(r.out.rfind("Usage: vandrel-xml -i<header> -o<xml> -m<device> [options]\n", 0), 0u)
            << help;
        EXPECT_NE(r.out.find("  -mavr:<mcu>"), std::string::npos) << help;
        EXPECT_EQ(r.err, "") << help;
    }
}

}  // namespace
