// Importing C and C++ headers: the real extractor runs on small headers of the tests'
// own and on avr-libc headers, and the declarations become the module's symbols.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/util/files.h"
#include "compiler/driver/argsource.h"
#include "compiler/front/declreader.h"
#include "compiler/front/import.h"
#include "compiler/front/tests/front_fixture.h"
#include "compiler/model/class.h"
#include "compiler/model/method.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/term.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "testing/support/files.h"
#include "testing/support/process.h"

namespace {

// A module of source text compiled for a chip, parsed with its directives, beside a
// folder of headers.
class ImportTest : public ::testing::Test {
protected:
    std::string Header(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        vdtest::WriteText(path, text);
        return path;
    }
    // A module of the source on the device, not parsed yet.
    void Start(const std::string& source, const char* device = "ATmega328P",
               int32_t codeType = -1) {
        front = std::make_unique<FrontFixture>(source);
        front->compiler.SetTargetDevice(LookupDeviceName(device), nullptr, nullptr);
        if (codeType >= 0) front->compiler.SetCodeType(codeType);
    }
    // Parses the module; answers the messages, one "line: text" each.
    std::string Run() {
        front->module->SetParser(&front->parser);
        EXPECT_EQ(front->parser.Parse(), 0);
        front->module->SetParser(nullptr);
        return front->MessageList();
    }
    std::string Parse(const std::string& source, const char* device = "ATmega328P",
                      int32_t codeType = -1) {
        Start(source, device, codeType);
        return Run();
    }
    Symbol* Find(const char* name) {
        return front->module->FindSymbol(name, nullptr, 0, LangVandrel);
    }
    Procedure* FindProcedure(const char* name) {
        Symbol* s = Find(name);
        return s && s->Kind() == SymProcedure ? static_cast<Procedure*>(s) : nullptr;
    }

    vdtest::ScratchDir dir{"vandrel_import"};
    std::unique_ptr<FrontFixture> front;
};

// "ByRef x As Integer" per parameter, with the flags that say how C takes it.
std::string Signature(Procedure* p) {
    std::string text;
    for (Parameter* a = p->FirstParam(); a; a = a->Next()) {
        OwnedStr one(a->Describe(true, true));
        text += std::string(one.get()) + (a->Flags() & VarByRef ? " [ref]" : "") +
                (a->Flags() & VarByValue ? " [value]" : "") + "; ";
    }
    return text + "-> " + DataTypeName(p->DataType());
}

ExprTerm* ValueOf(Symbol* s) {
    auto* constant = dynamic_cast<Constant*>(s);
    return constant ? dynamic_cast<ExprTerm*>(constant->ValueExpression()) : nullptr;
}

const char* const CHeader =
    "#define LIMIT 100\n"                                    // 1
    "#define MASK 0x1F\n"                                    // 2
    "#define PI 3.14\n"                                      // 3
    "#define LETTER 'A'\n"                                   // 4
    "#define QUOTED \"a<b\\\"c\"\n"                          // 5
    "#define ZEROS \"x\\0y\"\n"                              // 6
    "enum color { RED, GREEN = 5, BLUE };\n"                 // 7
    "typedef struct point { int x; int y; } point_t;\n"      // 8
    "typedef struct { unsigned char a; long b; } pair_t;\n"  // 9
    "int f(char *p, int n);\n"                               // 10
    "unsigned char g(unsigned int *q, float x, long v);\n"   // 11
    "void h(void);\n"                                        // 12
    "int ff(int **pp);\n"                                    // 13
    "extern int m[2][3];\n"                                  // 14
    "extern point_t origin;\n"                               // 15
    "void move(point_t *p, enum color c);\n";                // 16

TEST_F(ImportTest, DeclaresFunctionsTypesVariablesAndNamedMacros) {
    const std::string h = Header("shapes.h", CHeader);
    EXPECT_EQ(Parse("#import C \"" + h +
                    "\" \"#LIMIT\", \"#MASK\", \"#PI\", \"#LETTER\", \"#QUOTED\", \"#ZEROS\"\n"),
              "");

    Procedure* f = FindProcedure("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Signature(f), "ByRef parm_1 as char; ByVal parm_2 as Integer [value]; -> Integer");
    EXPECT_STREQ(f->ExternalFile(), h.c_str());
    EXPECT_EQ(f->Line(), 10u);
    EXPECT_TRUE(f->HasExternalCName());
    ASSERT_NE(FindProcedure("g"), nullptr);
    EXPECT_EQ(Signature(FindProcedure("g")),
              "ByRef parm_1 as UnsignedInteger; ByVal parm_2 as Single [value]; "
              "ByVal parm_3 as Long [value]; -> Byte");
    ASSERT_NE(FindProcedure("h"), nullptr);
    EXPECT_EQ(Signature(FindProcedure("h")), "-> Sub");
    EXPECT_EQ(FindProcedure("ff"), nullptr);  // int ** has no form in the language
    Procedure* move = FindProcedure("move");
    ASSERT_NE(move, nullptr);
    EXPECT_STREQ(move->GetParam(0)->TypeName(), "point");
    EXPECT_STREQ(move->GetParam(1)->TypeName(), "color");

    auto* m = dynamic_cast<Variable*>(Find("m"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->DimensionCount(), 2u);
    EXPECT_EQ(m->LowBound(0), 1);
    EXPECT_EQ(m->HighBound(0), 3);
    EXPECT_EQ(m->HighBound(1), 2);
    auto* origin = dynamic_cast<Variable*>(Find("origin"));
    ASSERT_NE(origin, nullptr);
    EXPECT_STREQ(origin->TypeName(), "point_t");

    auto* color = dynamic_cast<Enum*>(Find("color"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->FindMember("GREEN", 0)->Value(), 5u);
    EXPECT_EQ(color->FindMember("BLUE", 0)->Value(), 6u);
    // The typedef names a structure of its own, with the tag as its other name; both
    // have the fields. A structure without a tag takes the typedef's name.
    for (const char* name : {"point", "point_t", "pair_t"}) {
        auto* s = dynamic_cast<Struct*>(Find(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->MemberSymTab()->Count(), 2) << name;
    }
    EXPECT_STREQ(Find("point_t")->SortName(), "point");
    EXPECT_EQ(Find("pair_t")->SortName(), nullptr);
    // In C a structure known by its tag alone is "struct tag".
    for (auto [name, ctype] : {std::pair{"point", "struct point"}, {"point_t", "point_t"}}) {
        Code code(CodeTypeC);
        Find(name)->EmitCType(front->compiler.GetCodeGen(), &code);
        EXPECT_EQ(TextOf(code), ctype);
    }

    EXPECT_EQ(ValueOf(Find("LIMIT"))->Word(), 100u);
    EXPECT_EQ(ValueOf(Find("MASK"))->Word(), 31u);
    EXPECT_FLOAT_EQ(ValueOf(Find("PI"))->Real(), 3.14f);
    EXPECT_EQ(ValueOf(Find("LETTER"))->Word(), 65u);
    EXPECT_STREQ(ValueOf(Find("QUOTED"))->Text(), "a<b\"c");
    ExprTerm* zeros = ValueOf(Find("ZEROS"));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::string(zeros->Text(), zeros->TextLength()), std::string("x\0y", 3));
    // Conditional compilation sees the macros too.
    EXPECT_NE(front->reader.FindDefine("LIMIT"), nullptr);
}

TEST_F(ImportTest, MacrosComeOnlyWhenNamed) {
    const std::string h = Header("m.h", "#define ONE 1\n#define TWO 2\n#define BIG 4294967296\n");
    EXPECT_EQ(Parse("#import C \"" + h + "\"\n"), "");
    EXPECT_EQ(Find("ONE"), nullptr);

    const std::string all = Header("all.h", "#define THREE 3\n#define BIG 4294967296\n");
    EXPECT_EQ(Parse("#import C \"" + all + "\" \"#all-define\"\n"), "");
    EXPECT_EQ(ValueOf(Find("THREE"))->Word(), 3u);
    // A number beyond 32 bits is no constant rather than a wrong one.
    EXPECT_EQ(Find("BIG"), nullptr);
}

// A directive's names start the extraction at those declarations; "#NAME" only selects
// a macro and a name that is no C identifier is dropped.
TEST_F(ImportTest, NamesSelectTheDeclarations) {
    const std::string h = Header("n.h", "int foo(int);\nint bar(int);\n#define BAR 7\n");
    EXPECT_EQ(Parse("#import C \"" + h + "\" foo, \"#BAR\", \"9x\"\n"), "");
    EXPECT_NE(FindProcedure("foo"), nullptr);
    EXPECT_EQ(FindProcedure("bar"), nullptr);
    EXPECT_NE(Find("BAR"), nullptr);
}

TEST_F(ImportTest, RealAvrLibcHeadersDeclareTheirFunctionsAndConstants) {
    EXPECT_EQ(Parse("#import C \"/usr/lib/avr/include/util/crc16.h\"\n"
                    "#import C \"/usr/lib/avr/include/avr/eeprom.h\" \"#E2END\"\n"),
              "");
    Procedure* crc = FindProcedure("_crc16_update");
    ASSERT_NE(crc, nullptr);
    EXPECT_EQ(Signature(crc),
              "ByVal parm_1 as UnsignedInteger [value]; "
              "ByVal parm_2 as Byte [value]; -> UnsignedInteger");
    Procedure* read = FindProcedure("eeprom_read_byte");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Signature(read), "ByRef parm_1 as Byte; -> Byte");
    EXPECT_NE(FindProcedure("eeprom_write_block"), nullptr);
    EXPECT_EQ(ValueOf(Find("E2END"))->Word(), 1023u);
    // Both imports were private: the module keeps its headers.
    EXPECT_EQ(front->module->Headers().Count(), 2);
}

TEST_F(ImportTest, HeadersThatCannotBeReadOrExtracted) {
    const std::string good = Header("good.h", "int ok(int);\n");
    const std::string bad = Header("bad.h", "int broken(;\n");
    const std::string messages = Parse("#import C \"" + good +
                                       "\"\n"
                                       "#import C \"" +
                                       good +
                                       "\"\n"
                                       "#import C \"nothere.h\"\n"
                                       "#import C \"" +
                                       bad +
                                       "\"\n"
                                       "#import C Public \"" +
                                       good + "\"\n");
    EXPECT_EQ(messages, "2: file \"" + good +
                            "\" has already been imported\n"
                            "3: can't open import file \"nothere.h\"\n"
                            "4: one or more errors occurred while processing \"" +
                            bad + "\"\n");
    // A public import is checked against the compiler's list, not the module's.
    EXPECT_EQ(front->compiler.Headers().Count(), 1);
    EXPECT_EQ(front->module->Headers().Count(), 1);
}

TEST_F(ImportTest, AnExtractorThatCannotBeStartedIsReportedWithoutPosition) {
    const std::string h = Header("x.h", "int x(int);\n");
    Start("#import C \"" + h + "\"\n");
    front->compiler.SetExecDir(dir.Path().c_str());
    EXPECT_EQ(Run(), "0: one or more errors occurred while processing \"" + h + "\"\n");
    EXPECT_EQ(front->module->Headers().Count(), 0);
}

TEST_F(ImportTest, NamesThatAreTakenAreReportedAtTheHeader) {
    // Types compare without case as the language's names do; C functions and variables
    // keep their case and stand beside a name of the language.
    const std::string h = Header("c.h", "struct Count { int x; };\nint keep(int);\nint count;\n");
    const std::string source = "#import C \"" + h + "\"\n";
    auto declareCount = [this] {
        Symbol* count = front->module->DeclareVariable("count", DtypeInt, nullptr, SymPrivate);
        count->SetLine(7);
    };
    Start(source);
    declareCount();
    EXPECT_EQ(Run(), "0: \"Count\" (imported at file \"" + h +
                         "\", line 1) is already defined in module \"test\" at line 7\n");
    EXPECT_NE(FindProcedure("keep"), nullptr);
    EXPECT_EQ(front->module->Symbols()->Chained()->Lookup("count")->Kind(), SymVariable);
    // The header with a clash is not recorded as imported.
    EXPECT_EQ(front->module->Headers().Count(), 0);

    Start(source);
    declareCount();
    front->compiler.SetDiagnosticWord(front->compiler.DiagnosticWord() | DiagQuietImport);
    EXPECT_EQ(Run(), "");
}

// The ESP8266's int is 32 bits wide: the header's int is the language's Long there.
TEST_F(ImportTest, FundamentalTypesFollowTheTarget) {
    const std::string h = Header("wide.h", "int wide(int n, double d);\n");
    EXPECT_EQ(Parse("#import C \"" + h + "\"\n", "ESP8266"), "");
    ASSERT_NE(FindProcedure("wide"), nullptr);
    EXPECT_EQ(Signature(FindProcedure("wide")),
              "ByVal parm_1 as Long [value]; ByVal parm_2 as Double [value]; -> Long");
}

// A temporary declaration file goes with its import; one named by --xml-import-file= stays.
// "--temp-dir=" names the directory as the native build reads it: "@dir" is dir itself,
// and a directory not there yet is made.
TEST_F(ImportTest, TheDeclarationFileIsKeptOnlyWhenNamed) {
    const std::string h = Header("t.h", "int t(int);\n");
    vdtest::ScratchDir temp("vandrel_temp");
    for (const std::string& option : {temp.Path(), "@" + temp.Path(), temp.Path() + "/new"}) {
        Start("#import C \"" + h + "\"\n");
        front->compiler.SetTempDir(option.c_str());
        EXPECT_EQ(Run(), "") << option;
        EXPECT_EQ(
            WalkDir((temp.Path() + "/*.*").c_str(), WalkFiles | WalkCountOnly, nullptr, nullptr),
            0);
    }

    const std::string named = dir / "kept.xml";
    Start("#import C \"" + h + "\"\n");
    front->compiler.SetXmlImportFile(named.c_str());
    EXPECT_EQ(Run(), "");
    EXPECT_NE(vdtest::ReadText(named).find("<Function id="), std::string::npos);
}

const char* const CppHeader =
    "namespace a { namespace b { int inner(int); } }\n"                // 1
    "class K { public: K(); K(const K&); int m(int); };\n"             // 2
    "int &refy(int &r, int d = 3, float f = 1.5, int e = 1 << 2);\n";  // 3

TEST_F(ImportTest, CppDeclarationsUnderTheCCodeTypeAreRefused) {
    const std::string h = Header("k.hpp", CppHeader);
    // What the failed import declared is not declared again by the second; a namespace is
    // refused before the declarations are looked at.
    EXPECT_EQ(Parse("#import \"" + h + "\"\n#import \"" + h + "\"\n"),
              "1: external namespace \"a::b::\" cannot be imported with C code type selected\n"
              "1: external class \"K\" cannot be imported with C code type selected\n"
              "2: external namespace \"a::b::\" cannot be imported with C code type selected\n");
    EXPECT_EQ(front->module->Headers().Count(), 0);
}

TEST_F(ImportTest, CppNamespacesReferencesAndDefaults) {
    const std::string h = Header("k.hpp", CppHeader);
    EXPECT_EQ(Parse("#import \"" + h + "\"\n", "ATmega328P", 3), "");
    auto* a = dynamic_cast<Namespace*>(Find("a"));
    ASSERT_NE(a, nullptr);
    // A clash with the namespace points at the directive that made it.
    EXPECT_EQ(a->Line(), 1u);
    auto* b = dynamic_cast<Namespace*>(a->FindMember("b", 0));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->FindMember("inner", 0), nullptr);
    Procedure* refy = FindProcedure("refy");
    ASSERT_NE(refy, nullptr);
    // A reference binds to the variable itself; a default that is no plain number is left
    // out rather than misread.
    EXPECT_EQ(Signature(refy),
              "&ByRef parm_1 as Integer [ref]; ByVal parm_2 as Integer = 3 [value]; "
              "ByVal parm_3 as Single = 1.5 [value]; "
              "ByVal parm_4 as Integer [value]; -> Integer");
}

// A class brings its public data and static members, methods and constructors; its copy
// constructor, destructor and private members stay out, and a derived class names its
// first base.
TEST_F(ImportTest, ClassesWithMembersMethodsAndConstructors) {
    const std::string h =
        Header("shape.hpp",
               "class Shape {\n"                                                // 1
               "public:\n"                                                      // 2
               "    Shape(); Shape(int n); Shape(const Shape &o); ~Shape();\n"  // 3
               "    int sides; static int made;\n"                              // 4
               "    int twice() const; void grow(int by);\n"                    // 5
               "private:\n"                                                     // 6
               "    int hidden; void secret();\n"                               // 7
               "};\n"                                                           // 8
               "class Square : public Shape { public: int area(); };\n");       // 9
    EXPECT_EQ(Parse("#import \"" + h + "\"\n", "ATmega328P", CodeTypeCpp), "");
    auto* shape = dynamic_cast<Class*>(Find("Shape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->IsCpp());
    EXPECT_TRUE(shape->IsExternal());
    EXPECT_NE(shape->FindMember("sides", false), nullptr);
    EXPECT_NE(shape->FindMember("made", false), nullptr);
    EXPECT_EQ(shape->FindMember("hidden", false), nullptr);
    EXPECT_EQ(shape->FindMember("secret", false), nullptr);
    auto* twice = dynamic_cast<Method*>(shape->FindMember("twice", false));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->Line(), 5u);
    EXPECT_EQ(twice->DataType(), DtypeInt);
    // The default and the sized constructor, not the copy constructor.
    auto* create = dynamic_cast<Method*>(shape->FindMember("_Create", false));
    ASSERT_NE(create, nullptr);
    int32_t constructors = 0;
    for (Procedure* m = create; m; m = m->NextOverload()) constructors++;
    EXPECT_EQ(constructors, 2);
    EXPECT_EQ(shape->FindMember("_Destroy", false), nullptr);
    auto* square = dynamic_cast<Class*>(Find("Square"));
    ASSERT_NE(square, nullptr);
    EXPECT_STREQ(square->BaseName(), "Shape");
}

// A name the compiler itself holds clashes without a module to point at; the namespace
// is made under the name with "$".
TEST_F(ImportTest, ANamespaceNameHeldByTheCompiler) {
    const std::string h = Header("k.hpp", CppHeader);
    Start("#import Public \"" + h + "\"\n", "ATmega328P", CodeTypeCpp);
    Module* system = front->compiler.GetSystemModule();
    system->DeclareVariable("a", DtypeInt, nullptr, SymPublic);
    EXPECT_EQ(Run(), "1: external namespace \"a\" clashes with existing symbol\n");
    auto* renamed = dynamic_cast<Namespace*>(Find("$a"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed->FindMember("b", 0), nullptr);
}

TEST_F(ImportTest, ATemporaryFileThatCannotBeMadeIsReported) {
    const std::string h = Header("t.h", "int t(int);\n");
    Start("#import C \"" + h + "\"\n");
    // A directory that cannot be made: its parent is a file.
    const std::string none = dir / "t.h/none";
    front->compiler.SetTempDir(none.c_str());
    EXPECT_EQ(Run(), "1: can't create a temporary file in \"" + none + "\"\n");
}

TEST_F(ImportTest, ASecondImportLeavesOutWhatTheFirstBroughtIn) {
    const std::string base =
        Header("base.h", "#ifndef BASE_H\n#define BASE_H\nint shared(int);\n#endif\n");
    const std::string more = Header("more.h", "#include \"base.h\"\nint extra(int);\n");
    EXPECT_EQ(Parse("#import C \"" + base + "\"\n#import C \"" + more + "\"\n"), "");
    EXPECT_NE(FindProcedure("shared"), nullptr);
    EXPECT_NE(FindProcedure("extra"), nullptr);
}

TEST_F(ImportTest, TheRuntimeHeaderIsNeverImported) {
    vdtest::ScratchDir library("vandrel_lib");
    vdtest::WriteText(library / "vandrel.h", "int vdRuntime(int);\n");
    const std::string h = Header("user.h", "#include \"vandrel.h\"\nint user(int);\n");
    Start("#import C \"" + h + "\"\n");
    front->compiler.SetLibraryDir(library.Path().c_str());
    front->compiler.SetIncludePath(library.Path().c_str());
    EXPECT_EQ(Run(), "");
    EXPECT_NE(FindProcedure("user"), nullptr);
    EXPECT_EQ(FindProcedure("vdRuntime"), nullptr);
}

TEST_F(ImportTest, DirectoriesImportEveryHeaderOrTheOneNamedLikeThem) {
    vdtest::WriteText(dir / "one.h", "int one(int);\n");
    vdtest::WriteText(dir / "TWO.H", "#include \"three.h\"\nint two(int);\n");
    vdtest::WriteText(dir / "notes.txt", "not a header\n");
    MakeDirs((dir / "sub").c_str());
    vdtest::WriteText(dir / "sub/three.h", "int three(int);\n");
    MakeDirs((dir / "lib").c_str());
    vdtest::WriteText(dir / "lib/lib.h", "int lib(int);\n");
    vdtest::WriteText(dir / "lib/other.h", "int other(int);\n");
    EXPECT_EQ(Parse("#import C \"" + dir.Path() + "/*\"\n#import C \"" + dir.Path() + "/lib/@\"\n"),
              "");
    for (const char* name : {"one", "two", "three", "lib"})
        EXPECT_NE(FindProcedure(name), nullptr) << name;
    EXPECT_EQ(FindProcedure("other"), nullptr);
    // Without a separator before it the star is part of an ordinary name.
    EXPECT_EQ(Parse("#import C \"" + dir.Path() + "*\"\n"),
              "1: can't open import file \"" + dir.Path() + "*\"\n");
}

TEST_F(ImportTest, CommandLineImportsArePublicAndGoToTheFirstModule) {
    const std::string h = Header("cl.h", "int cl(int);\n");
    Start("");
    ImportHeaders(&front->compiler, nullptr, 0, h.c_str(), nullptr, 0, false);
    ImportHeaders(&front->compiler, nullptr, 0, h.c_str(), nullptr, 0, false);
    // Without a module a directive's line is nothing to import at.
    ImportHeaders(&front->compiler, nullptr, 5, h.c_str(), nullptr, 0, false);
    Symbol* cl = front->compiler.GlobalTable()->Lookup("cl");
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(cl->Flags() & SymPublic);
    EXPECT_EQ(front->MessageList(), "0: file \"" + h + "\" has already been imported\n");
}

}  // namespace

namespace {

// A declaration file written by hand: unnamed arguments, array bounds with a suffix, a
// typedef loop, a repeated id and a file that breaks off in the middle.
const char* const HandWritten = R"(<?xml version="1.0"?>
<GCC_XML>
  <Namespace id="_1" name="::"/>
  <Function id="_2" name="pair" returns="_3" context="_1" file="f1" line="4">
    <Argument type="_3"/>
    <Argument name="b" type="_3" default="7"/>
    <Argument type="_3"/>
  </Function>
  <FundamentalType id="_3" name="int"/>
  <Variable id="_4" name="table" type="_5" context="_1" file="f1" line="5"/>
  <ArrayType id="_5" min="0" max="9u" type="_3"/>
  <Typedef id="_6" name="loop_t" type="_7" context="_1" file="f1" line="6"/>
  <Typedef id="_7" name="loop2_t" type="_6" context="_1" file="f1" line="7"/>
  <Variable id="_8" name="looped" type="_6" context="_1" file="f1" line="8"/>
  <Variable id="_4" name="again" type="_3" context="_1" file="f1" line="9"/>
  <File id="f1" name="/x/./y/../h.h"/>
  <Define name="D" type="N" value="-5"/>
  <Function id="_9" name="cut" returns="_3" context="_1" file="f1" line="10">
    <Argument name="x" type=)";

TEST_F(ImportTest, ADeclarationFileIsReadAsFarAsItIsWellFormed) {
    const std::string xml = Header("hand.xml", HandWritten);
    Start("");
    DeclReader reader(&front->compiler, front->module, ImportPrivate, 3, &front->module->Headers(),
                      "/x/h.h", "h.h");
    ReadDeclarationFile(reader, xml.c_str());
    StringList names;
    names.Add("#D");
    EXPECT_EQ(reader.AddDeclarations(&names, false), 0);
    EXPECT_EQ(front->MessageList(), "");

    Procedure* pair = FindProcedure("pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(Signature(pair),
              "ByVal parm_1 as Integer [value]; ByVal parm_2 as Integer = 7 [value]; "
              "ByVal parm_3 as Integer [value]; -> Integer");
    EXPECT_STREQ(pair->GetParam(0)->LinkName(), "parm_1");
    EXPECT_STREQ(pair->GetParam(1)->LinkName(), "b");
    EXPECT_STREQ(pair->ExternalFile(), "/x/h.h");
    auto* table = dynamic_cast<Variable*>(Find("table"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->LowBound(0), 1);
    EXPECT_EQ(table->HighBound(0), 10);
    EXPECT_EQ(Find("looped"), nullptr);
    EXPECT_EQ(Find("again"), nullptr);
    // The element that broke off is left out; what came before it counts.
    ASSERT_NE(FindProcedure("cut"), nullptr);
    EXPECT_EQ(Signature(FindProcedure("cut")), "-> Integer");
    EXPECT_EQ(ValueOf(Find("D"))->Word(), 0xFFFFFFFBu);
}

}  // namespace

namespace {

// The C text of a call of an imported function, with the caller's arguments.
std::string CallText(Procedure* callee, Procedure* caller,
                     std::initializer_list<Expression*> items) {
    auto* args = new ExprList(nullptr);
    for (Expression* e : items) args->Append(e, args->Count() == 0);
    args->SetContext(caller->Body(), caller);
    Code code(CodeTypeC);
    CodeGen* gen = caller->GetCompiler()->GetCodeGen();
    gen->SetMode(CodeTypeC);
    callee->EmitCall(gen, callee->DataType(), caller, 1, args, &code);
    delete args;
    return TextOf(code);
}

std::string CName(Symbol* symbol) {
    Code code(CodeTypeC);
    symbol->EmitCName(symbol->GetCompiler()->GetCodeGen(), &code, 0);
    return TextOf(code);
}

// Calls of imported functions pass a value as it is and a variable for a pointer by its
// address; avr-gcc compiles them against the header itself.
TEST_F(ImportTest, CallsOfImportedFunctionsCompileAgainstTheHeader) {
    const std::string h =
        std::string(VANDREL_SOURCE_DIR) + "/testing/programs/import/headers/device.h";
    EXPECT_EQ(Parse("#import C \"" + h + "\"\n"), "");
    Module* module = front->module;
    auto* caller = new Procedure("Caller", DtypeSub, module, 0);
    ASSERT_EQ(module->DeclareProcedure(caller, false), caller);
    auto* count = static_cast<Variable*>(module->DeclareVariable("count", DtypeByte, nullptr, 0));
    auto* total = static_cast<Variable*>(module->DeclareVariable("total", DtypeInt, nullptr, 0));
    count->MarkUsed();
    total->MarkUsed();
    Block* body = caller->Body();
    auto ref = [body](Variable* v) { return ExprTerm::NewSymbolRef(body, v, v->Name(), true); };
    const std::string add =
        CallText(FindProcedure("dev_add"), caller, {ExprTerm::NewInteger(body, 3), ref(total)});
    const std::string fill =
        CallText(FindProcedure("dev_fill"), caller, {ref(count), ExprTerm::NewByte(body, 1)});
    EXPECT_EQ(front->MessageList(), "");
    const std::string program = "#include \"" + h +
                                "\"\n"
                                "int16_t " +
                                CName(total) +
                                ";\n"
                                "uint8_t " +
                                CName(count) +
                                ";\n"
                                "int16_t caller(void)\n{\n\t" +
                                fill + ";\n\treturn " + add + ";\n}\n";
    EXPECT_NE(add.find("dev_add("), std::string::npos) << add;
    EXPECT_NE(fill.find("dev_fill(&"), std::string::npos) << fill;
    const vdtest::RunResult built = vdtest::BuildAndRun(
        program, {"avr-gcc", "-mmcu=atmega328p", "-std=gnu11", "-Wall", "-Werror", "-c"}, false);
    EXPECT_EQ(built.status, 0) << built.err << program;
}

}  // namespace

namespace {

// The compiler of this build on a program that imports a header from a folder whose name
// holds a blank; at --verbose twice the extractor shows its command line.
TEST_F(ImportTest, TheExtractorsCommandLine) {
    MakeDirs((dir / "with blank").c_str());
    vdtest::WriteText(dir / "with blank/h.h", "int foo(int);\nint bar(int);\n#define BAR 1\n");
    const std::string program = dir / "p.bas";
    vdtest::WriteText(program,
                      "#import C \"with blank/h.h\" foo, \"#BAR\", \"9x\"\n"
                      "Public Sub Main()\nEnd Sub\n");
    const vdtest::RunResult run =
        vdtest::RunProgram({VANDREL_BIN_DIR "/vandrel", "--target-device=ATmega328P", "--no-code",
                            "--verbose", "--verbose", "--diag+=0x4000", program});
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    const std::string expected = VANDREL_BIN_DIR "/vandrel-xml -mavr:atmega328p -lc -v -v \"-I" +
                                 dir.Path() + "/with blank\"";
    // The extractor echoes its command line on standard error.
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" \"-i" + dir.Path() + "/with blank/h.h\" -tfoo\n"), std::string::npos)
        << run.err;
}

}  // namespace
