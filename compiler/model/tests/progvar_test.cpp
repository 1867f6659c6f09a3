// Program-memory items: the text and raw initializers with their messages, string tables
// in both entry forms, address entries, placement, and the access code.
#include "compiler/model/tests/declared_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "compiler/model/progvar.h"
#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "testing/support/files.h"
#include "testing/support/process.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

// Both flag sets carry DeclProgMem, so they work as declaration flags for the module's factory as
// well as attributes for items declared directly in these tests.
const uint32_t Vector = DeclProgMem | ProgAttrVector;
const uint32_t Table = DeclProgMem | ProgAttrTable;

// A test makes an item with Item, which gives it a data file, and passes it to Data, which checks
// it, builds its bytes and returns a copy. NewMessages then returns what was reported on the way.
// Run goes further and executes access code against the built items, so each item given to it must
// have been through Data first, or its size and buffer are not filled in.
class ProgVarTest : public DeclaredFixture {
protected:
    // The default target is the virtual machine. Tests of C output or of other targets call Target
    // again before they declare their items.
    ProgVarTest() { Target("TQ24", CodeTypeVm); }
    // The string table mode is static, so it outlives the test that changed it. Without this
    // reset, a test that sets mode 0 would leave four-byte entries to the tests after it, which
    // expect the two-byte form.
    ~ProgVarTest() override { ProgVar::SetStringTableMode(1); }

    // An item whose data file holds the text, or raw bytes.
    ProgVar* Item(const char* name, int32_t type, uint32_t attributes, const std::string& text,
                  const DimRecord* dims = nullptr) {
        // The file is named after the item, which is why the expected messages speak of "v0.dat"
        // or "v10.dat". Names must differ within a test, since a second item of the same name
        // would overwrite the first one's file.
        const std::string path = dir / (std::string(name) + ".dat");
        vdtest::WriteText(path, text);
        auto* v = Declare<ProgVar>(name, type, dims, attributes, 3);
        // With start and length both 0 the entire file is read. The in-line test passes a real
        // start and length to read only a piece.
        v->SetInitFile(path.c_str(), 0, 0);
        return v;
    }

    // Read in both modes: the data, or "errors: n".
    Bytes Data(ProgVar* v) {
        // CheckAfterParse reads the initializer and Check validates the item as a whole. Both are
        // run even if the first fails, and their error counts are added, so an error reported by
        // either shows in the sum.
        int32_t errors = v->CheckAfterParse();
        errors += v->Check();
        // Failure is returned as the marker 0xEE and the count, so a test can expect {0xEE, 1} for
        // exactly one error in the same comparison that it uses for data.
        if (errors) return Bytes({0xEE, static_cast<uint8_t>(errors)});
        // No output buffer is passed: the bytes go to the item's own code buffer, which is read
        // next.
        v->EmitValue(&vm, nullptr, DtypeAny);
        const Code* data = v->CodeBuffer();
        // The bytes are copied out, so a later PlaceAt, which patches addresses in the item's
        // buffer, leaves the returned value alone.
        return Bytes(std::vector<uint8_t>(data->data, data->data + data->length));
    }

    // The messages filed since the last call, with the scratch directory as "@".
    std::string NewMessages() {
        // The list holds all messages so far and `seen` is the length already handed out, so the
        // rest is new. The length is taken from the unshortened list; taking it from `fresh` after
        // the replacement below would put the next call at a wrong offset.
        std::string all = MessageList();
        std::string fresh = all.substr(seen);
        seen = all.size();
        // The scratch path differs from run to run, so each occurrence becomes "@" to keep the
        // expected texts constant. Searching from the start again ends, because every pass removes
        // one occurrence.
        for (size_t at; (at = fresh.find(dir.Path())) != std::string::npos;)
            fresh.replace(at, dir.Path().size(), "@");
        return fresh;
    }

    // Writes the bounds of each dimension in order, such as "(1 To 3)(1 To 2)" for three columns
    // and two rows; an item without dimensions gives an empty text.
    std::string DimsOf(ProgVar* v) {
        std::string text;
        for (uint32_t i = 0; i < v->DimensionCount(); i++)
            text += "(" + std::to_string(v->LowBound(i)) + " To " +
                    std::to_string(v->HighBound(i)) + ")";
        return text;
    }

    // Runs the code in the test interpreter, the items' data placed behind it; the
    // console output, or the fault.
    std::string Run(const std::vector<ProgVar*>& items, const std::function<void(Code*)>& emit) {
        // The program is assembled twice, because the code contains the items' addresses and those
        // depend on the length of the code. The first pass only measures and the second has the
        // real addresses. This holds only if `emit` produces the same number of bytes each time,
        // so it must not choose its instructions by address or change state between calls.
        auto program = [&] {
            std::string text;
            // The emitted bytes are passed to the assembler as plain data lines, with a RET behind
            // them to end the program.
            for (uint8_t b : Vm(emit)) text += "  DB " + std::to_string(b) + "\n";
            return vmasm::Assemble(tqvmtest::Boot(text + "  RET\n"));
        };
        // The first item starts right after the code, and each further one right after the data of
        // the item before it.
        uint32_t end = static_cast<uint32_t>(program().size());
        for (ProgVar* v : items) {
            // Placing also patches the addresses held inside the item, such as the entries of a
            // string table, so it must come before the buffer is copied into the image.
            v->PlaceAt(end);
            end += v->DataSize();
        }
        tqvm::Image image;
        // Assembled again now that the items are placed, so the addresses in the code are final.
        image.code = program();
        for (ProgVar* v : items) {
            const Code* data = v->CodeBuffer();
            // Data is appended in the order in which it was placed. Any other order, or a gap,
            // would make the addresses in the code point at the wrong item.
            image.code.insert(image.code.end(), data->data, data->data + data->length);
        }
        tqvm::RunResult result = tqvm::Run(image);
        // A fault is returned in brackets in place of the console output, so a failed comparison
        // shows the reason at once.
        return result.status == tqvm::RunStatus::Ended ? result.console : "[" + result.fault + "]";
    }

    // An index list of one term.
    static std::unique_ptr<ExprList> Index(Expression* index) {
        // The type is inferred before the term goes into the list, so the list can be used for
        // code generation without a check of its own. Callers hand over a fresh or released
        // pointer and do not delete it.
        index->InferType(0);
        return std::make_unique<ExprList>(index);
    }

    vdtest::ScratchDir dir{"progvar"};
    // Length of the part of the message list that NewMessages has already returned.
    size_t seen = 0;
};

// The module's factory makes an item of each type, with the attributes of its flags.
TEST_F(ProgVarTest, DeclarationsMakeItems) {
    // The rows show how type and flags combine. A plain String stays a single bounded string,
    // while a bounded String with the vector flag becomes a String table of two-byte entries. An
    // initialized item is read-only unless the writable attribute is given, and one without
    // initialization is writable.
    struct Case {
        int32_t type;
        uint32_t flags;
        int32_t dataType, stringKind;
        uint32_t elementSize;
        bool initialized, writable;
    } cases[] = {
        {DtypeLong, DeclProgMem, DtypeLong, 0, 4, false, true},
        {DtypeStr, DeclProgMem, DtypeStr, DtypeStrBounded, 2, false, true},
        {DtypeStrBounded, Vector, DtypeStr, 0, 2, true, false},
        {DtypeByte, Table | ProgAttrWritable, DtypeByte, 0, 1, true, true},
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string name = "p" + std::to_string(n++);
        // The factory returns a general variable; the cast gives null if it chose another class
        // for these flags, and the assertion then stops before the pointer is used.
        auto* v =
            dynamic_cast<ProgVar*>(main->DeclareVariable(name.c_str(), k.type, nullptr, k.flags));
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->Kind(), SymProgMem);
        EXPECT_STREQ(v->KindName(), "Program Memory item");
        EXPECT_EQ(v->DataType(), k.dataType) << name;
        EXPECT_EQ(v->StringKind(), k.stringKind) << name;
        EXPECT_EQ(v->ElementSize(), k.elementSize) << name;
        EXPECT_EQ(v->IsInitialized(), k.initialized) << name;
        // For these items the state flag tells whether the program may write to them.
        EXPECT_EQ(v->StateFlag(), k.writable) << name;
        EXPECT_EQ(v->StorageClass(), StorageStatic);
    }
    // A String variable is a bounded string of its declared length.
    auto* s =
        static_cast<ProgVar*>(main->DeclareVariable("s", DtypeStrBounded, nullptr, DeclProgMem));
    // The length has to be set before Check, which works out the size: 20 characters and two more
    // bytes make 22. Before that, a String item reports only the two bytes.
    s->SetStringLengthExpr(ExprTerm::NewByte(main, 20));
    EXPECT_EQ(s->Check(), 0);
    EXPECT_EQ(s->ElementSize(), 22u);
    EXPECT_EQ(s->DataSize(), 22u);
    EXPECT_EQ(NewMessages(), "");
}

// ---- Text initializers ----

TEST_F(ProgVarTest, TextValuesOfEachType) {
    // Expected data is little-endian: 70000 is 0x00011170 and gives 0x70, 0x11, 1, 0. A negative
    // value is cut to its element size, so -1 as Byte is 0xFF and -2 as Integer is 0xFE, 0xFF. In
    // a table the first dimension counts the entries of a line and the second the lines, so two
    // lines of three values give (1 To 3)(1 To 2), stored line by line.
    struct Case {
        int32_t type;
        uint32_t attributes;
        const char* text;
        std::vector<uint8_t> data;
        const char* dims;
    } cases[] = {
        {DtypeByte, Vector, "1, 2, &H10, &B1_0, -1\n", {1, 2, 0x10, 2, 0xFF}, "(1 To 5)"},
        // Signs toggle, comments and empty lines are skipped, a comma may end a line.
        {DtypeInt,
         Vector,
         "- -3 +4 ' note\n' comment\n\n  0x7FFF, -2,\n",
         {3, 0, 4, 0, 0xFF, 0x7F, 0xFE, 0xFF},
         "(1 To 4)"},
        {DtypeLong,
         Vector,
         "&HFFFFFFFF 70000",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0},
         "(1 To 2)"},
        {DtypeSng, Vector, "1.5 -2", {0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}, "(1 To 2)"},
        // A quoted text is its characters, one value each.
        {DtypeByte, Vector, "\"A\"\"B\" 3\n", {0x41, 0x22, 0x42, 3}, "(1 To 4)"},
        // A blank and "_" end the values of a line.
        {DtypeByte, Vector, "1 2 _ ' more\n3\n", {1, 2, 3}, "(1 To 3)"},
        {DtypeByte, Table, "1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}, "(1 To 3)(1 To 2)"},
        // A table line ends silently at what is no value once it has entries.
        {DtypeUInt, Table, "1 2 ; rest\n3 4\n", {1, 0, 2, 0, 3, 0, 4, 0}, "(1 To 2)(1 To 2)"},
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string name = "v" + std::to_string(n++);
        ProgVar* v = Item(name.c_str(), k.type, k.attributes, k.text);
        // Data has to come before the two checks below, since the item has no bounds or size until
        // its text has been read and counted.
        EXPECT_EQ(Data(v), Bytes(k.data)) << k.text;
        EXPECT_EQ(DimsOf(v), k.dims) << k.text;
        EXPECT_EQ(v->TotalSize(), k.data.size()) << k.text;
    }
    // Checked once after the loop, this shows that no case reported anything, including the table
    // line that ends early at a semicolon.
    EXPECT_EQ(NewMessages(), "");
}

// Names of constants can stand where a literal can, with a sign or as part of a string sum.
TEST_F(ProgVarTest, ConstantsAndPinsAsValues) {
    main->DeclareConstant("Five", DtypeByte, ExprTerm::NewByte(main, 5), false);
    main->DeclareConstant("Title", DtypeStr, ExprTerm::NewString(main, "Hi", true), false);
    ProgVar* v = Item("v", DtypeByte, Vector, "Five -Five\n");
    // The sign applies to the constant's value: -5 in one byte is 256 - 5 = 251, or 0xFB.
    EXPECT_EQ(Data(v), Bytes({5, 0xFB}));
    ProgVar* s = Item("s", DtypeStr, Vector, "Title + \"!\"\n");
    // The sum is joined before it is stored, so there is one string: its entry (offset 0, as the
    // table is not placed yet), its length 3 as a word, and the three characters.
    EXPECT_EQ(Data(s), Bytes({0, 0, 3, 0, 'H', 'i', '!'}));
    EXPECT_EQ(NewMessages(), "");
}

// Each case must produce exactly the text given, so an additional follow-up message fails the test
// as surely as a missing one.
TEST_F(ProgVarTest, TextMessages) {
    // The names used by the cases: a String constant, a Byte constant, a variable and a procedure.
    // The name "x" is left undeclared on purpose for the first case.
    main->DeclareConstant("Title", DtypeStr, ExprTerm::NewString(main, "Hi", true), false);
    main->DeclareConstant("k", DtypeByte, ExprTerm::NewByte(main, 3), false);
    Declare("w", DtypeInt, nullptr, 0, 2);
    auto* proc = new Procedure("Run", DtypeSub, main, 0);
    main->DeclareProcedure(proc, false);
    // The "3:" is the line of the item's declaration, while line and column inside the message
    // belong to the data file and count from 1: in "1, x" the x is at column 4. A table takes its
    // width from the first line, so the third line with two entries is reported against an
    // expected three. An address needs more than a byte, hence the size mismatch for "@Run" in a
    // Byte item.
    struct Case {
        int32_t type;
        uint32_t attributes;
        const char* text;
        const char* messages;
    } cases[] = {
        {DtypeByte, Vector, "1, x\n",
         "3: file \"@/v0.dat\", line 1, column 4: use of undefined constant \"x\"\n"},
        {DtypeByte, Vector, "1 ;\n",
         "3: expected Program Memory item, file \"@/v1.dat\", line 1, column 3\n"},
        {DtypeByte, Vector, "\n\"AB\n",
         "3: missing closing quote, file \"@/v2.dat\", line 2, column 1\n"},
        {DtypeByte, Vector, "1 -' x\n",
         "3: file \"@/v3.dat\", line 1, column 4: expected a value preceding comment\n"
         "3: expected Program Memory item, file \"@/v3.dat\", line 1, column 4\n"},
        {DtypeByte, Vector, "' nothing\n",
         "3: initializer for Program Memory item \"v4\" contains no data\n"},
        {DtypeInt, Table, "1 2 3\n4 5 6\n7 8\n",
         "3: file \"@/v5.dat\", line 3, has 2 entries, expected 3\n"},
        {DtypeByte, Vector, "@Run\n",
         "3: file \"@/v6.dat\", line 1, column 1: type size mismatch, symbol \"Run\"\n"},
        {DtypeUInt, Vector, "@k\n",
         "3: file \"@/v7.dat\", line 1, column 1: invalid use of the \"address of\" operator "
         "with a constant \"k\"\n"},
        {DtypeUInt, Vector, "w\n",
         "3: file \"@/v8.dat\", line 1, column 1: identifier \"w\" is not a constant\n"},
        {DtypeByte, Vector, "Title\n",
         "3: file \"@/v9.dat\", line 1, column 1: type mismatch, constant \"Title\"\n"},
        {DtypeStr, Vector, "\"A\" + ;\n",
         "3: expected quoted string, file \"@/v10.dat\", line 1, column 7\n"},
        {DtypeUInt, Vector, "@Run(1)\n",
         "3: index list can only be used with array type, file \"@/v11.dat\", line 1, column "
         "5\n"},
        // After a quoted text the data is checked as Byte.
        {DtypeUInt, Vector, "\"A\" @Run\n",
         "3: file \"@/v12.dat\", line 1, column 5: type size mismatch, symbol \"Run\"\n"},
    };
    int n = 0;
    // Drops anything reported by the declarations above, so the first case compares only its own
    // messages.
    NewMessages();
    for (const Case& k : cases) {
        const std::string name = "v" + std::to_string(n++);
        ProgVar* v = Item(name.c_str(), k.type, k.attributes, k.text);
        // The text is read in CheckAfterParse, so the messages must be there already without a
        // call of Check.
        EXPECT_NE(v->CheckAfterParse(), 0) << k.text;
        EXPECT_EQ(NewMessages(), k.messages) << k.text;
        // A reading with errors builds no data.
        v->EmitValue(&vm, nullptr, DtypeAny);
        EXPECT_EQ(v->DataSize(), 0u) << k.text;
    }
}

// An in-line list counts the lines and columns of its module.
TEST_F(ProgVarTest, InlineListsReadTheirPartOfTheModule) {
    // One file serves all three items of this test; they differ in the piece of it they read and
    // in the language mode in force.
    const std::string path = dir / "prog.bas";
    const std::string source = "Dim t As ByteVectorData ({ 1, 2\n  3 q })\nDim u As Byte\n";
    vdtest::WriteText(path, source);
    Module* prog = compiler.NewModule("prog", path.c_str());
    auto* t = static_cast<ProgVar*>(prog->DeclareVariable("t", DtypeByte, nullptr, Vector));
    t->SetLine(1);
    // Start and length are character offsets into the module's file. The piece runs from just
    // behind "({" up to "})" and so includes the line break between the 2 and the 3.
    const auto start = static_cast<uint32_t>(source.find("({") + 2);
    t->SetInitFile(path.c_str(), start, static_cast<int32_t>(source.find("})") - start));
    EXPECT_EQ(t->CheckAfterParse(), 1);
    EXPECT_EQ(NewMessages(),
              "1: file \"@/prog.bas\", line 2, column 5: use of undefined constant \"q\"\n");

    auto* u = static_cast<ProgVar*>(prog->DeclareVariable("u", DtypeByte, nullptr, Vector));
    u->SetLine(1);
    // The same start with a shorter length stops right before the "q". This shows that reading
    // respects the end of the piece, and that a line break separates values like a blank.
    u->SetInitFile(path.c_str(), start, static_cast<int32_t>(source.find("q") - start));
    EXPECT_EQ(Data(u), Bytes({1, 2, 3}));
    EXPECT_EQ(NewMessages(), "");

    // Changes the language of the whole module, so it comes after the two items that are expected
    // to be read.
    prog->SetLanguage(LangBasicX);
    auto* b = static_cast<ProgVar*>(prog->DeclareVariable("b", DtypeByte, nullptr, Vector));
    b->SetLine(1);
    // Three characters, " 1,", would be a valid list, as a comma may end it. The one error
    // therefore comes from the language mode and not from the text.
    b->SetInitFile(path.c_str(), start, 3);
    EXPECT_EQ(b->CheckAfterParse(), 1);
    EXPECT_EQ(NewMessages(),
              "1: in-line initializers are only supported in Vandrel language mode\n");
}

// ---- String tables ----

TEST_F(ProgVarTest, StringTablesInBothEntryForms) {
    // Three strings: A, B and the character of code 13; C, a quote and D, where the doubled quote
    // stands for one; and an empty string.
    const char* text = "\"AB\" + 13, \"C\"\"D\"\n\"\"\n";
    ProgVar* two = Item("two", DtypeStr, Vector, text);
    // In the two-byte form an entry is the offset of its string behind the entries, and each
    // string begins with its length as a word. The first two take 2 + 3 = 5 bytes each, hence the
    // offsets 0, 5 and 10. The empty string is kept as a zero length word.
    EXPECT_EQ(Data(two), Bytes({0, 0, 5, 0, 10, 0,  // entries
                                3, 0, 'A', 'B', 13, 3, 0, 'C', '"', 'D', 0, 0}));
    EXPECT_EQ(two->EntriesSize(), 6u);
    // Placing turns offsets into addresses: the strings begin after six bytes of entries, so the
    // entries become 0x1000 + 6 + 0 = 0x1006 and 0x1000 + 6 + 5 = 0x100B.
    two->PlaceAt(0x1000);
    EXPECT_EQ(two->CodeBuffer()->WordAt(0), 0x1006);
    EXPECT_EQ(two->CodeBuffer()->WordAt(2), 0x100B);
    EXPECT_EQ(two->Address(), 0x1000u);

    // Set before the next item is made and built. The table above is already finished and is not
    // looked at again.
    ProgVar::SetStringTableMode(0);
    ProgVar* four = Item("four", DtypeStr, Vector, text);
    // In the four-byte form the length moves into the entry, in front of 0xE2 and the offset, and
    // the characters follow each other without length words. The offsets are therefore 0, 3 and 6,
    // and the empty string takes no room behind the entries.
    EXPECT_EQ(Data(four),
              Bytes({3, 0xE2, 0, 0, 3, 0xE2, 3, 0, 0, 0xE2, 6, 0, 'A', 'B', 13, 'C', '"', 'D'}));
    four->PlaceAt(0x2000);
    // Three entries of four bytes put the text at 0x2000 + 12 = 0x200C, and the second string
    // three characters later at 0x200F. The length half of an entry is left as it was.
    EXPECT_EQ(four->CodeBuffer()->WordAt(2), 0x200C);
    EXPECT_EQ(four->CodeBuffer()->WordAt(6), 0x200F);
    EXPECT_EQ(NewMessages(), "");
}

// ---- Raw data files ----

TEST_F(ProgVarTest, RawFiles) {
    const uint32_t raw = Vector | ProgAttrRaw;
    // Seven bytes cannot be divided into two-byte elements, so the item is refused and not cut or
    // padded.
    ProgVar* odd = Item("odd", DtypeInt, raw, "1234567");
    EXPECT_EQ(Data(odd), Bytes({0xEE, 1}));
    ProgVar* words = Item("words", DtypeInt, raw, "ABCD");
    // Raw content is taken byte for byte: the letters are not parsed as text values. Four bytes at
    // two per element give the bounds 1 To 2.
    EXPECT_EQ(Data(words), Bytes({'A', 'B', 'C', 'D'}));
    EXPECT_EQ(DimsOf(words), "(1 To 2)");
    // The size of a file tells how many elements there are but not how long a line is, so a table
    // cannot derive its dimensions and needs them declared.
    ProgVar* table = Item("table", DtypeByte, Table | ProgAttrRaw, "ABCD");
    EXPECT_EQ(Data(table), Bytes({0xEE, 1}));
    DimRecord dims = Dims({{1, 2}, {1, 3}});
    // The declared 2 by 3 elements of one byte match the six bytes of the file; the five bytes of
    // the next item do not.
    ProgVar* sized = Item("sized", DtypeByte, Table | ProgAttrRaw, "ABCDEF", &dims);
    EXPECT_EQ(Data(sized), Bytes({'A', 'B', 'C', 'D', 'E', 'F'}));
    EXPECT_EQ(DimsOf(sized), "(1 To 2)(1 To 3)");
    ProgVar* mismatch = Item("mismatch", DtypeByte, Table | ProgAttrRaw, "ABCDE", &dims);
    EXPECT_EQ(Data(mismatch), Bytes({0xEE, 1}));
    EXPECT_EQ(NewMessages(),
              "3: the size of the raw data file must be an integral multiple of the data element "
              "size\n"
              "3: the dimensions must be given for a raw data table\n"
              "3: the size of the raw data file does not match the specified dimensions\n");
}

// ---- Sources ----

TEST_F(ProgVarTest, SourcesAndTheirMessages) {
    // The items of this test have different declaration lines, 5 to 8, so the number in front of a
    // message tells which item it is about.
    auto* none = Declare<ProgVar>("none", DtypeByte, nullptr, Vector, 5);
    // A missing source is no error while reading, as there is nothing to read yet; Check reports
    // it later.
    EXPECT_EQ(none->CheckAfterParse(), 0);
    EXPECT_EQ(none->Check(), 1);
    auto* lost = Declare<ProgVar>("lost", DtypeByte, nullptr, Vector, 6);
    // This form of setting a file does not report that it is absent. The error appears only in
    // Check, at the item's own line.
    lost->SetInitFile("nowhere.dat", 0, 0);
    EXPECT_EQ(lost->CheckAfterParse(), 0);
    EXPECT_EQ(lost->Check(), 1);
    vdtest::WriteText(dir / "twice.dat", "1\n");
    auto* twice = Declare<ProgVar>("twice", DtypeByte, nullptr, Vector, 7);
    // The checked form reports at once and returns the number of errors. The first call succeeds
    // and gives the item its source, so both attempts below count as a second one.
    EXPECT_EQ(twice->SetInitFileChecked((dir / "twice.dat").c_str(), 0), 0);
    EXPECT_EQ(twice->SetInitFileChecked((dir / "twice.dat").c_str(), 9), 1);
    // An initializer in the source text is refused too once a file has been set. It returns an
    // error although its message is the same as the one before and is listed only once.
    EXPECT_EQ(twice->ParseInitializer(true), 1);
    auto* missing = Declare<ProgVar>("missing", DtypeByte, nullptr, Vector, 8);
    EXPECT_EQ(missing->SetInitFileChecked("nowhere.dat", 11), 1);
    EXPECT_EQ(NewMessages(),
              "5: Program Memory item \"none\" has no initialization\n"
              "6: can't locate Program Memory initialization file \"nowhere.dat\"\n"
              // Both second initialisations report at the item's line: held once.
              "7: Program Memory item \"twice\" is initialized more than once\n"
              "11: can't locate Program Memory initialization file \"nowhere.dat\"\n");
}

// Targets without program-memory forms take initialized read-only data only.
TEST_F(ProgVarTest, TargetsWithoutProgramMemoryForms) {
    // Replaces the target set by the constructor, before any item is declared.
    Target("ESP8266", CodeTypeC);
    auto* plain = Declare<ProgVar>("plain", DtypeByte, nullptr, DeclProgMem, 4);
    EXPECT_EQ(plain->Check(), 1);
    ProgVar* rw = Item("rw", DtypeByte, Vector | ProgAttrWritable, "1\n");
    // Reading the data succeeds on this target; the writable attribute is refused in Check.
    EXPECT_EQ(rw->CheckAfterParse(), 0);
    EXPECT_EQ(rw->Check(), 1);
    EXPECT_EQ(NewMessages(),
              "4: this ProgMem type is not supported for the esp8266\n"
              "3: writable vector items are not supported for the esp8266\n");
}

// Program memory holds plain bytes: no packed bits, no allocated or fixed strings.
TEST_F(ProgVarTest, StructureContent) {
    auto* flags = static_cast<Struct*>(main->DeclareStruct("Flags", true));
    flags->AddMember("on", nullptr, DtypeBit, SymPublic, main, 2);
    auto* plain = static_cast<Struct*>(main->DeclareStruct("Plain", true));
    plain->AddMember("n", nullptr, DtypeInt, SymPublic, main, 2);
    auto* bits = Declare<ProgVar>("bits", DtypeStruct, nullptr, DeclProgMem, 10);
    // The type is given by name and must be set before Check, which needs the structure's members
    // to judge them and to work out the size.
    bits->SetTypeName("Flags");
    EXPECT_EQ(bits->Check(), 1);
    auto* fine = Declare<ProgVar>("fine", DtypeStruct, nullptr, DeclProgMem, 11);
    fine->SetTypeName("Plain");
    EXPECT_EQ(fine->Check(), 0);
    // One Integer member makes two bytes.
    EXPECT_EQ(fine->DataSize(), 2u);
    EXPECT_EQ(NewMessages(), "10: a ProgMem structure may not contain Bit or Nibble members\n");
}

// ---- Addresses ----

TEST_F(ProgVarTest, AddressEntriesArePatchedWhenPlaced) {
    auto* proc = new Procedure("Run", DtypeSub, main, 0);
    main->DeclareProcedure(proc, false);
    DimRecord three = Dims({{1, 3}});
    Variable* arr = Declare("arr", DtypeInt, &three, 0, 2);
    ASSERT_EQ(arr->Check(), 0);
    ProgVar* v = Item("v", DtypeUInt, Vector, "@Run, Run.CodeAddress, @arr(3), 7\n");
    // Before placement the procedure entries are 0, while the array entry already holds the offset
    // of its element: (3 - 1) * 2 = 4 from a base of 0. The plain 7 needs no address and is final.
    EXPECT_EQ(Data(v), Bytes({0, 0, 0, 0, 4, 0, 7, 0}));
    // Taking its address counts as a use of the procedure, even if no code calls it.
    EXPECT_TRUE(proc->IsReferenced());
    proc->PlaceAt(0x1234);
    arr->SetAddress(0x0200, false);
    // The item is read and built again after its targets are placed: 0x1234 appears low byte
    // first, and the array entry becomes 0x0200 + 4 = 0x0204. The values replace the earlier ones
    // and are not added to them.
    EXPECT_EQ(Data(v), Bytes({0x34, 0x12, 0x34, 0x12, 0x04, 0x02, 7, 0}));
    // Tables that hold each other's addresses are used together.
    ProgVar* ping = Item("ping", DtypeUInt, Vector, "@pong\n");
    ProgVar* pong = Item("pong", DtypeUInt, Vector, "@ping\n");
    // Reading waits until both items are declared, since the first one names the second.
    EXPECT_EQ(ping->CheckAfterParse() + pong->CheckAfterParse(), 0);
    // Clears a mark that reading may have left, so the one seen below can only come from marking
    // the other table. As the two refer to each other, marking also has to end on a cycle.
    pong->MarkUnused();
    ping->MarkUsed();
    EXPECT_TRUE(pong->IsReferenced());
    EXPECT_EQ(NewMessages(), "");
}

// ---- TQVM access ----

TEST_F(ProgVarTest, TqvmReadsAndWrites) {
    ProgVar* bytes = Item("bytes", DtypeByte, Vector, "7 8 9\n");
    ProgVar* rw = Item("rw", DtypeInt, Vector | ProgAttrWritable, "1 2\n");
    ProgVar* texts = Item("texts", DtypeStr, Vector, "\"short\" \"longer text\"\n");
    // The data must be built before code is emitted, as constant elements are taken from it, and
    // the addresses below must be set because they are written into the code.
    for (ProgVar* v : {bytes, rw, texts}) {
        Data(v);
        v->MarkUsed();
    }
    bytes->PlaceAt(0x0300);
    rw->PlaceAt(0x0310);
    // Two entries take four bytes, so "short" begins at 0x0324 with its length word and ends after
    // 2 + 5 bytes. "longer text" then begins at 0x032B and its characters at 0x032D, the address
    // expected in the descriptor.
    texts->PlaceAt(0x0320);
    auto two = Index(ExprTerm::NewConstant(main, DtypeIntegral, 2));
    auto one = Index(ExprTerm::NewConstant(main, DtypeIntegral, 1));
    // A read-only element at a constant index is its value; a writable one is read.
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { bytes->EmitVmAddress(&vm, DtypeByte, out, two.get(), 0); }),
                 Bytes({PSHI_B, 8}), VmFragment(0, 1)));
    // Element 2 lies two bytes behind the start, at 0x0310 + 2 = 0x0312. Its value may have
    // changed at run time, so the code pushes this address and the size 2 and calls the read
    // function.
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { rw->EmitVmAddress(&vm, DtypeInt, out, two.get(), 0); }),
                 Bytes({PSHI_W, 0x12, 0x03, PSHI_B, 2, SCALL, SC_PROG_READ}), VmFragment(0, 2)));
    // A String longer than six characters is a descriptor of its text in program memory.
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { texts->EmitVmAddress(&vm, DtypeStr, out, two.get(), 0); }),
                 Bytes({PSHI_D, 11, 0xE2, 0x2D, 0x03, STK_STR}), VmFragment(0, 2)));
    // A short one folds; its address is the string's own.
    auto shortText = std::unique_ptr<ExprTerm>(texts->ConstElementValue(one.get()));
    // The call can give null for an element that has no constant value, so this is asserted before
    // the text is used.
    ASSERT_TRUE(shortText);
    EXPECT_STREQ(shortText->Text(), "short");
    // Asked for a reference, the table gives 0x0324, where the length word of the string is, and
    // not the address of the entry.
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { texts->EmitVmAddress(&vm, DtypeRef, out, one.get(), 0); }),
                 Bytes({PSHI_W, 0x24, 0x03}), VmFragment(0, 2)));
    // At a varying index the entry gives the string.
    Variable* i = Declare("i", DtypeByte, nullptr, 0, 2);
    ASSERT_EQ(i->Check(), 0);
    i->SetAddress(0x0100, false);
    std::unique_ptr<Expression> iTerm(ExprTerm::NewSymbolRef(main, i, "i", true));
    auto varying = Index(iTerm.release());
    // The code for the offset is generated from the item's own index expression and put into the
    // expected bytes. The test thus fixes what surrounds the offset, not how the offset is
    // calculated.
    Bytes indexCode = Vm([&](Code* out) {
        std::unique_ptr<Expression> offset(texts->BuildIndexExpr(varying.get(), 0));
        offset->GenerateCode(&vm, TargetAddrType, out, 0);
    });
    // The table's address plus the offset is the address of the entry. The system call then
    // fetches the string through it.
    Bytes read = vdtest::Concat(
        {Bytes({PSHI_W, 0x20, 0x03}), indexCode, Bytes({ADD_W, SCALL, SC_PSHIS_S, STK_STR})});
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { texts->EmitVmAddress(&vm, DtypeStr, out, varying.get(), 0); }),
                 read, VmFragment(0, 2)));
    // A store: the value, the address, the size.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             out->EmitOpWord(PSHI_W, 5);
                             rw->EmitVmStoreElement(&vm, DtypeInt, out, one.get(), 0);
                         }),
                         Bytes({PSHI_W, 5, 0, PSHI_W, 0x10, 0x03, PSHI_B, 2, SCALL, SC_PROG_WRITE}),
                         VmFragment(0, 0)));
    // A structure cannot be pushed as a value, so asking for one is an internal error and not a
    // message to the user.
    EXPECT_EQ(InternalErrorOf([&] {
                  Vm([&](Code* out) { bytes->EmitVmLoad(&vm, DtypeStruct, out, nullptr, 0); });
              }),
              "unsupported Program Memory item type");
    EXPECT_EQ(NewMessages(), "");
}

// The reads and writes run: constant and varying indexes, String tables in both entry
// forms, a write read back.
TEST_F(ProgVarTest, AccessRunsInTheInterpreter) {
    ProgVar* bytes = Item("bytes", DtypeByte, Vector, "7 8 9\n");
    ProgVar* rw = Item("rw", DtypeUInt, Vector | ProgAttrWritable, "1 2\n");
    ProgVar* texts = Item("texts", DtypeStr, Vector, "\"short\" \"longer text\" \"\"\n");
    // The first table is made with mode 1 in force and the second after the switch to mode 0.
    ProgVar::SetStringTableMode(0);
    ProgVar* fours = Item("fours", DtypeStr, Vector, "\"one\", \"two\"\n");
    for (ProgVar* v : {bytes, rw, texts, fours}) {
        Data(v);
        v->MarkUsed();
    }
    Variable* i = Declare("i", DtypeByte, nullptr, 0, 2);
    ASSERT_EQ(i->Check(), 0);
    // The variable needs its address before code is emitted, because SetI stores to this same
    // 0x0100 while the program runs.
    i->SetAddress(0x0100, false);
    auto atI = Index(ExprTerm::NewSymbolRef(main, i, "i", true));
    auto two = Index(ExprTerm::NewConstant(main, DtypeIntegral, 2));
    // Source and destination of the block copy at the end. Both need their context or type set
    // here, since they are passed to the generator directly.
    std::unique_ptr<Expression> from(ExprTerm::NewSymbolRef(main, bytes, "bytes", true));
    std::unique_ptr<Expression> to(ExprTerm::NewUnsignedInteger(main, 0x0150));
    from->SetContext(main, nullptr);
    to->InferType(0);
    // Prints the string on the stack and ends the line. Numbers therefore have to be converted to
    // a string first.
    auto Print = [](Code* out) {
        out->EmitOpByte(SCALL, SC_OUTSTR);
        out->EmitOpByte(SCALL, SC_OUTEOL);
    };
    auto SetI = [](Code* out, uint32_t n) {
        out->EmitOpByte(PSHI_B, n);
        out->EmitOpWord(POPA_B, 0x0100);
    };
    EXPECT_EQ(Run({bytes, rw, texts, fours},
                  [&](Code* out) {
                      texts->EmitVmAddress(&vm, DtypeStr, out, two.get(), 0);
                      Print(out);
                      // The order 1, 3, 2 covers a short, an empty and a long string and leaves
                      // the variable at 2, which the accesses after the loop rely on: "two", 8 and
                      // the element written.
                      for (uint32_t n : {1, 3, 2}) {
                          SetI(out, n);
                          texts->EmitVmAddress(&vm, DtypeStr, out, atI.get(), 0);
                          Print(out);
                      }
                      fours->EmitVmAddress(&vm, DtypeStr, out, atI.get(), 0);
                      Print(out);
                      bytes->EmitVmAddress(&vm, DtypeByte, out, atI.get(), 0);
                      out->EmitOpByte(SCALL, SC_CVTS_B);
                      Print(out);
                      // 4660 is 0x1234, whose two bytes differ, so a write of only one byte or in
                      // the wrong order would show when it is read back.
                      out->EmitOpWord(PSHI_W, 4660);
                      rw->EmitVmStoreElement(&vm, DtypeUInt, out, atI.get(), 0);
                      rw->EmitVmAddress(&vm, DtypeUInt, out, atI.get(), 0);
                      out->EmitOpByte(SCALL, SC_CVTS_W);
                      Print(out);
                      // A block of the table copied to RAM at 0x0150.
                      bytes->EmitVmBlockRead(&vm, out, from.get(), to.get(), 3);
                      // The third byte of the copy, 9, shows that the block was copied to its last
                      // element.
                      out->EmitOpWord(PSHA_B, 0x0152);
                      out->EmitOpByte(SCALL, SC_CVTS_B);
                      Print(out);
                  }),
              "longer text\r\nshort\r\n\r\nlonger text\r\ntwo\r\n8\r\n4660\r\n9\r\n");
    EXPECT_EQ(NewMessages(), "");
}

// ---- C output ----

TEST_F(ProgVarTest, CDefinitionsAndReads) {
    Target("ATmega328P", CodeTypeC);
    auto* proc = new Procedure("Run", DtypeSub, main, 0);
    main->DeclareProcedure(proc, false);
    ProgVar* bytes = Item("bytes", DtypeByte, Vector, "7 8 9\n");
    ProgVar* texts = Item("texts", DtypeStr, Vector, "\"AB\" \"C\"\n");
    ProgVar* jumps = Item("jumps", DtypeUInt, Vector, "@Run, @texts(2), 5\n");
    auto* plain = Declare<ProgVar>("plain", DtypeLong, nullptr, DeclProgMem, 4);
    for (ProgVar* v : {bytes, texts, jumps, plain}) {
        // Called for its effect of checking and building the items; the bytes are not compared
        // here.
        Data(v);
        v->MarkUsed();
    }
    auto definition = [&](ProgVar* v) {
        return C([&](Code* out) { EXPECT_TRUE(v->EmitCDefinition(0, &c, out, DefDefinition)); });
    };
    // Byte data is written as 16-bit words with the first byte low: 7 and 8 make 0x0807, and the
    // odd 9 is filled up with a zero byte to 0x0009.
    EXPECT_EQ(definition(bytes),
              "static const uint16_t mmain_vv_bytes[] VD_PROGMEM =\n{\n\t0x0807,\n\t0x0009\n};\n"
              "VD_PUB_NAME(__vv_04main_bytes, mmain_vv_bytes);\n");
    // The table becomes a structure of pointers and characters, so the C compiler fills in the
    // addresses. "AB" takes a length word and two characters, which puts "C" at offset 4 and the
    // total at 7.
    EXPECT_EQ(definition(texts),
              "typedef struct\n{\n\tconst uint8_t *vd_ptr[2];\n\tconst uint8_t vd_chars[7];\n"
              "} mvv_texts_StringTable;\n"
              "static const mvv_texts_StringTable mmain_vv_texts VD_PROGMEM =\n{\n"
              "\t// string table index\n\t{\n"
              "\t\tmmain_vv_texts.vd_chars + 0,\n\t\tmmain_vv_texts.vd_chars + 4\n\t},\n"
              "\t{\n\t\t// 0 - \"AB\"\n\t\t0x02, 0x00, 0x41, 0x42,\n\n"
              "\t\t// 4 - \"C\"\n\t\t0x01, 0x00, 0x43\n\t}\n};\n"
              "VD_PUB_NAME(__vv_04main_texts, mmain_vv_texts);\n");
    // Addresses are left to the C toolchain as expressions. The second element of the string table
    // is named by its offset 4 in the characters, matching the definition above.
    EXPECT_EQ(definition(jumps),
              "static const uint16_t mmain_vv_jumps[] VD_PROGMEM =\n{\n\t(uint16_t)&vf_Run,\n"
              "\t(uint16_t)&mmain_vv_texts.vd_chars + 4,\n\t0x0005\n};\n"
              "VD_PUB_NAME(__vv_04main_jumps, mmain_vv_jumps);\n");
    EXPECT_EQ(definition(plain), "static const int32_t mmain_vv_plain VD_PROGMEM = 0;\n");
    auto two = Index(ExprTerm::NewConstant(main, DtypeIntegral, 2));
    auto read = [&](ProgVar* v, ExprList* indexes) {
        return C([&](Code* out) { v->EmitStrDesc(&c, out, indexes, nullptr, false); });
    };
    // Element 2 is one byte behind the start. The cast to a byte pointer is needed because the
    // array is declared in words, where adding 1 would move two bytes.
    EXPECT_EQ(read(bytes, two.get()),
              "vdProgMemReadByte(VD_PROG_MEM((uint8_t *)&mmain_vv_bytes + 1))");
    EXPECT_EQ(read(texts, two.get()),
              "vdProgMemReadStringTbl(VD_PROG_MEM(&mmain_vv_texts.vd_ptr[1]))");
    EXPECT_EQ(read(plain, nullptr), "(int32_t)vdProgMemReadDword(VD_PROG_MEM(&mmain_vv_plain))");
    // A write goes through the runtime's writer, which the procedure being written links.
    std::unique_ptr<Expression> five(ExprTerm::NewByte(main, 5));
    // The current procedure must be set before the write is generated, since the link to the
    // writer is recorded with it and counted below.
    c.currentProcedure = proc;
    EXPECT_EQ(C([&](Code* out) {
                  plain->EmitStrAssign(&c, out, DtypeLong, nullptr, nullptr, five.get());
              }),
              "vdProgMemWriteDword(VD_PROG_MEM(&mmain_vv_plain), 5L);");
    StringList links;
    proc->CollectLinkSyms(&links);
    EXPECT_EQ(links.Count(), 1);

    // The AVR compiler takes the definitions and the reads.
    std::string source =
        "#include <stdint.h>\n#include <avr/pgmspace.h>\n"
        "#define VD_PROGMEM PROGMEM\n#define VD_UNUSED __attribute__((unused))\n"
        "#define VD_PUB_NAME(id, cname) __asm__(\".global \" #id \"\\n\\t.set \" #id \", \" "
        "#cname)\n"
        "#define VD_PROG_MEM(a) ((uint16_t)(a))\n"
        "uint8_t vdProgMemReadByte(uint16_t);\nuint16_t vdProgMemReadStringTbl(uint16_t);\n"
        "uint32_t vdProgMemReadDword(uint16_t);\nvoid vf_Run(void) {}\n";
    // The string table comes before the item that holds an address in it, because C needs the name
    // declared first. Each definition is produced a second time here and must come out in full
    // again.
    for (ProgVar* v : {bytes, texts, jumps, plain}) source += definition(v);
    source += "uint32_t Use(void) { return " + read(bytes, two.get()) + " + " +
              read(texts, two.get()) + " + " + read(plain, nullptr) + "; }\n";
    // With -c the source is only compiled, and the last argument keeps it from being run. As
    // -Werror is set, a mere warning about a definition or read fails the test.
    vdtest::RunResult build = vdtest::BuildAndRun(
        source, {"avr-gcc", "-mmcu=atmega328p", "-std=gnu11", "-Wall", "-Werror", "-c"}, false);
    EXPECT_EQ(build.status, 0) << build.err << source;
    EXPECT_EQ(NewMessages(), "");
}

}  // namespace
