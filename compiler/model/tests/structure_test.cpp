// Structures and unions as the module's factories declare them: the layout of their
// members, what they need at run time, the messages of their checks, their C typedefs,
// source form and listing.
#include "compiler/model/structure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "testing/support/process.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/term.h"

namespace {

using testing::HasSubstr;

// One member as the front end declares it: a type code, an optional type name and an
// optional dimension.
struct MemberSpec {
    const char* name;
    int32_t type;
    const char* typeName = nullptr;
    // An upper bound below the lower one stands for a member without a dimension; {1, 12} gives
    // twelve elements.
    std::pair<int32_t, int32_t> dims = {0, -1};
    uint32_t flags = SymPublic;
};

// Make declares a structure or union in Main with its members and leaves the check to the test,
// because sizes, offsets and string storage are settled when Check resolves the members.
class StructureTest : public CompilerTest {
protected:
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    Native_CodeGen c;

    Struct* Make(const char* name, std::initializer_list<MemberSpec> members, bool isUnion = false,
                 bool makePrivate = false) {
        auto* s = static_cast<Struct*>(isUnion ? main->DeclareUnion(name, makePrivate)
                                               : main->DeclareStruct(name, makePrivate));
        uint32_t line = 10;
        for (const MemberSpec& m : members) {
            // A fresh record for each member, so bounds do not carry over from the one before.
            // Without bounds its count is left as constructed, and the member is a scalar although
            // a record is passed.
            DimRecord dims;
            if (m.dims.second >= m.dims.first) {
                dims.count = 1;
                dims.lowBounds[0].number = m.dims.first;
                dims.highBounds[0].number = m.dims.second;
            }
            StructMember* member = s->AddMember(m.name, &dims, m.type, m.flags, main, line++);
            // ASSERT_NE cannot be used in a function that returns a value, so a failed declaration
            // is recorded here and the next line has to test for null.
            EXPECT_NE(member, nullptr) << m.name;
            if (member && m.typeName) member->SetTypeName(m.typeName);
        }
        return s;
    }

    StructMember* Member(Struct* s, const char* name) {
        return static_cast<StructMember*>(s->FindMember(name, 0));
    }

    // The mask selects the pass of the C output that is being written: 0x2 writes public types and
    // 0x200 private ones. A type that does not belong to the pass gives an empty string.
    std::string CDefinition(Struct* s, uint32_t select = 0x2) {
        Code out(CodeTypeC);
        s->EmitCDefinition(0, &c, &out, select);
        return TextOf(out);
    }
};

TEST_F(StructureTest, Layout) {
    struct Case {
        const char* name;
        std::initializer_list<MemberSpec> members;
        bool isUnion;
        uint32_t size;
        std::vector<std::pair<uint32_t, uint32_t>> places;  // offset, bit offset
    } cases[] = {
        {"ByteInt", {{"a", DtypeByte}, {"b", DtypeInt}}, false, 3, {{0, 0}, {1, 0}}},
        // Every member starts a byte of its own.
        {"Bits",
         {{"x", DtypeBit}, {"y", DtypeBit}, {"z", DtypeByte}},
         false,
         3,
         {{0, 0}, {1, 0}, {2, 0}}},
        // The elements of an array member are packed by bits and nibbles.
        {"BitArray",
         {{"f", DtypeBit, nullptr, {1, 12}}, {"b", DtypeByte}},
         false,
         3,
         {{0, 0}, {2, 0}}},
        {"Nibbles", {{"g", DtypeNibble, nullptr, {0, 2}}}, false, 2, {{0, 0}}},
        {"Longs",
         {{"l", DtypeLong, nullptr, {0, 3}}, {"s", DtypeSng}},
         false,
         20,
         {{0, 0}, {16, 0}}},
        {"Union",
         {{"a", DtypeByte}, {"b", DtypeLong}, {"c", DtypeInt}},
         true,
         4,
         {{0, 0}, {0, 0}, {0, 0}}},
        {"BitUnion",
         {{"f", DtypeBit, nullptr, {0, 11}}, {"a", DtypeByte}},
         true,
         2,
         {{0, 0}, {0, 0}}},
    };
    // The expected sizes follow from rounding each member up to whole bytes. Twelve bits take two
    // bytes, so "b" in BitArray is at 2 and the size is 3; three nibbles also take two. A
    // structure adds the sizes, 16 + 4 = 20 for Longs, while a union takes the largest, 4 for
    // Union and 2 for BitUnion.
    for (const Case& k : cases) {
        Struct* s = Make(k.name, k.members, k.isUnion);
        EXPECT_EQ(s->Check(), 0) << k.name;
        EXPECT_EQ(s->DataSize(), k.size) << k.name;
        size_t i = 0;
        for (Symbol* m = s->MemberSymTab()->Head(); m; m = m->NextInTable(), i++) {
            auto* member = static_cast<StructMember*>(m);
            ASSERT_LT(i, k.places.size()) << k.name;
            EXPECT_EQ(member->Offset(), k.places[i].first) << k.name << "." << m->Name();
            EXPECT_EQ(member->BitOffset(), k.places[i].second) << k.name << "." << m->Name();
        }
    }
    EXPECT_EQ(Messages(), "");
}

// A nested structure counts with its size; a variable of the outer type takes it too.
TEST_F(StructureTest, NestedStructureAndVariable) {
    Struct* point = Make("Point", {{"x", DtypeInt}, {"y", DtypeInt}});
    Struct* line = Make("Segment", {{"tag", DtypeByte}, {"ends", DtypeStruct, "Point", {0, 1}}});
    EXPECT_EQ(line->Check(), 0);
    // One byte for "tag" and two Points of four bytes each: 1 + 2 * 4 = 9. The test does not check
    // Point itself, so its size has to be settled while Segment is checked.
    EXPECT_EQ(line->DataSize(), 9u);
    EXPECT_EQ(Member(line, "ends")->Offset(), 1u);
    EXPECT_TRUE(line->DependsOn(point, true));
    auto* v = static_cast<Variable*>(main->DeclareVariable("seg", DtypeStruct, nullptr, 0));
    v->SetTypeName("Segment");
    EXPECT_EQ(v->Check(), 0);
    EXPECT_EQ(v->StructType(), line);
    EXPECT_EQ(v->TotalSize(), 9u);
    EXPECT_FALSE(v->IsValueTracked());
    // Using the variable keeps both structure types in use.
    v->MarkUsed();
    // The mark goes from the variable to Segment and from there to Point. Dropping it has to go
    // the same way, or an unused type would be kept.
    EXPECT_TRUE(line->IsReferenced());
    EXPECT_TRUE(point->IsReferenced());
    v->MarkUnused();
    EXPECT_FALSE(point->IsReferenced());
}

TEST_F(StructureTest, RunTimeNeeds) {
    main->SetOptimizeBits(OptAllocStr, 0);
    Struct* alloc = Make("Alloc", {{"n", DtypeByte}, {"s", DtypeStr}});
    Struct* fixed = Make("Fixed", {{"s", DtypeStrFixed}});
    Struct* bounded = Make("Bounded", {{"s", DtypeStrBounded}});
    Struct* outer = Make("Outer", {{"inner", DtypeStruct, "Alloc"}});
    Struct* plain = Make("Plain", {{"b", DtypeBit}});
    for (Struct* s : {alloc, fixed, bounded, outer, plain}) EXPECT_EQ(s->Check(), 0) << s->Name();
    // The needs are a set of bits. The allocated string sets all three seen here, the in-place
    // strings just the lowest, and a bit member none. Outer has no string itself and takes over
    // the value of Alloc.
    EXPECT_EQ(alloc->Needs(), 0x7u);
    EXPECT_EQ(fixed->Needs(), 0x1u);
    EXPECT_EQ(bounded->Needs(), 0x1u);
    EXPECT_EQ(outer->Needs(), 0x7u);
    EXPECT_EQ(plain->Needs(), 0u);
    EXPECT_EQ(Member(alloc, "s")->StringKind(), DtypeStrKind42);
    EXPECT_EQ(Member(alloc, "s")->DataType(), DtypeStr);
    // An allocated string member holds a descriptor.
    EXPECT_EQ(alloc->DataSize(), 1 + StrDescSize);
    // The attribute queries run through nested structures.
    EXPECT_TRUE(outer->NeedsAttr(AttrStrKind42));
    EXPECT_TRUE(outer->NeedsAttr(AttrString));
    EXPECT_FALSE(fixed->NeedsAttr(AttrStrKind42));
    EXPECT_TRUE(plain->NeedsAttr(AttrBit));
    EXPECT_FALSE(plain->NeedsAttr(AttrString));
}

TEST_F(StructureTest, CheckMessages) {
    // A structure that contains itself: reported once, the member becomes Undefined.
    Struct* self = Make("Node", {{"value", DtypeInt}, {"next", DtypeStruct, "Node"}});
    EXPECT_EQ(self->Check(), 1);
    EXPECT_EQ(Member(self, "next")->DataType(), DtypeUndefined);
    EXPECT_EQ(self->Check(), 0);  // once only

    Struct* empty = Make("Nothing", {});
    EXPECT_EQ(empty->Check(), 1);
    Struct* emptyUnion = Make("NoUnion", {}, true);
    EXPECT_EQ(emptyUnion->Check(), 1);
    // A structure read from a declaration file may be empty.
    Struct* imported = Make("Opaque", {});
    imported->SetFlags(imported->Flags() | SymExternalFile);
    EXPECT_EQ(imported->Check(), 0);

    // Union members that need work at run time are refused, each once.
    Union* u = static_cast<Union*>(
        Make("Mixed", {{"a", DtypeByte}, {"s", DtypeStrFixed}, {"t", DtypeStrBounded}}, true));
    EXPECT_EQ(u->Check(), 2);

    // A member of an unknown type.
    Struct* unknown = Make("Unknown", {{"p", DtypeStruct, "Missing"}});
    EXPECT_EQ(unknown->Check(), 1);

    EXPECT_EQ(Messages(),
              "/src/Main.bas:0: Error: Structure \"Nothing\" contains no members\n"
              "/src/Main.bas:0: Error: Union \"NoUnion\" contains no members\n"
              "/src/Main.bas:10: Error: \"Missing\" is not a known type, structure or "
              "enumeration\n"
              "/src/Main.bas:11: Error: structure member \"next\" creates a recursive definition\n"
              "/src/Main.bas:11: Error: member \"s\" requires special initialization, "
              "assignment or de-initialization and thus cannot be part of a union\n"
              "/src/Main.bas:12: Error: member \"t\" requires special initialization, "
              "assignment or de-initialization and thus cannot be part of a union\n"
              "6 errors.\n");
}

TEST_F(StructureTest, Declarations) {
    Struct* s = Make("Pair", {{"a", DtypeByte}});
    // Names are compared without regard to case, so "A" repeats "a". This refusal leaves a
    // message; the empty name and the null scope that follow return null silently, which is why
    // just one error is expected below.
    EXPECT_EQ(s->AddMember("A", nullptr, DtypeInt, SymPublic, main, 42), nullptr);
    EXPECT_EQ(s->AddMember("", nullptr, DtypeInt, SymPublic, main, 43), nullptr);
    EXPECT_EQ(s->AddMember("b", nullptr, DtypeInt, SymPublic, nullptr, 44), nullptr);
    StructMember* hidden = s->AddMember("h", nullptr, DtypeByte, DeclVolatile, main, 45);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->IsPrivate());
    EXPECT_TRUE(hidden->IsVolatile());
    EXPECT_FALSE(Member(s, "a")->IsPrivate());
    EXPECT_EQ(hidden->OwnerType(), s);
    EXPECT_STREQ(hidden->QualifiedName(false), "Pair.h");
    EXPECT_STREQ(hidden->QualifiedName(true), "Main.Pair.h");
    // A member declared inside a procedure carries the procedure's name.
    auto* tally = new Procedure("Tally", DtypeSub, main, 0);
    ASSERT_EQ(main->DeclareProcedure(tally, false), tally);
    // The scope passed in, and not that of the structure, supplies the procedure's part of the
    // name: Pair was declared in Main, but "n" is Main.Tally.Pair.n.
    StructMember* local = s->AddMember("n", nullptr, DtypeByte, 0, tally->Body(), 46);
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->QualifiedName(true), "Main.Tally.Pair.n");
    EXPECT_EQ(Messages(),
              "/src/Main.bas:42: Error: structure member \"A\" already defined at "
              "line 10\n1 error.\n");
    // A structure name is declared once per scope.
    EXPECT_THROW(main->DeclareUnion("pair", false), SymException);
    EXPECT_STREQ(s->TypeName(false), "Struct Pair");
    EXPECT_STREQ(static_cast<Struct*>(main->DeclareUnion("U", false))->TypeName(false), "Union U");
}

TEST_F(StructureTest, CDefinitions) {
    Struct* point = Make("Point", {{"x", DtypeInt}, {"y", DtypeInt}});
    StructMember* ref = nullptr;
    // The offsets add up as 2 bytes for twelve bits, 2 for three nibbles and 4 * 4 for the Points,
    // so "count" is at 20 and, after its four bytes, "next" at 24.
    Struct* shape = Make("Shape", {{"flags", DtypeBit, nullptr, {1, 12}},
                                   {"levels", DtypeNibble, nullptr, {0, 2}},
                                   {"corner", DtypeStruct, "Point", {1, 4}},
                                   {"count", DtypeULong}});
    ref = shape->AddMember("next", nullptr, DtypeByte, SymPublic | VarByRef, main, 20);
    shape->AddMember("port", nullptr, DtypeByte, SymPublic | DeclVolatile, main, 21);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(shape->Check(), 0);
    EXPECT_EQ(Member(shape, "count")->Offset(), 2u + 2u + 16u);
    EXPECT_EQ(ref->Offset(), 24u);
    // A by-reference member takes the size of a target address and not that of the byte it refers
    // to; the volatile byte after it adds 1.
    EXPECT_EQ(shape->DataSize(), 24u + DataTypeSize(TargetAddrType) + 1u);
    EXPECT_EQ(CDefinition(point),
              "typedef struct\n{\n\tint16_t vm_x;\n\tint16_t vm_y;\n} vs_Point;\n");
    // Packed bits and nibbles become byte arrays of the packed size, and dimensions are written as
    // element counts, so 1 to 4 becomes [4]. Point is used by its typedef name, which means that
    // its definition has to come earlier in the C output.
    EXPECT_EQ(CDefinition(shape),
              "typedef struct\n{\n"
              "\tuint8_t vm_flags[2];\n"
              "\tuint8_t vm_levels[2];\n"
              "\tvs_Point vm_corner[4];\n"
              "\tuint32_t vm_count;\n"
              "\tuint8_t *vm_next;\n"
              "\tvolatile uint8_t vm_port;\n"
              "} vs_Shape;\n");
    // A public structure is written in the public pass only; a private one in the other,
    // with its module's prefix.
    EXPECT_EQ(CDefinition(point, 0x200), "");
    EXPECT_EQ(CDefinition(point, 0), "");
    // Strings: an allocated one holds a descriptor, an in-place one the type of its length.
    main->SetOptimizeBits(OptAllocStr, 0);
    Struct* texts = Make(
        "Texts",
        {{"any", DtypeStr}, {"name", DtypeStrFixed}, {"tags", DtypeStrBounded, nullptr, {0, 1}}});
    // The length is set before Check resolves the string's storage. It gives "name" the type
    // vdString8_t, whereas "tags" has no length of its own and takes the module's string size.
    Member(texts, "name")->SetStringLengthExpr(ExprTerm::NewByte(main, 8));
    EXPECT_EQ(texts->Check(), 0);
    EXPECT_EQ(CDefinition(texts),
              "typedef struct\n{\n\tvdString_t vm_any;\n\tvdString8_t vm_name;\n\tvdString" +
                  std::to_string(main->StringSize()) + "_t vm_tags[2];\n} vs_Texts;\n");
    Struct* own = Make("Own", {{"a", DtypeByte}}, true, true);
    EXPECT_EQ(own->Check(), 0);
    EXPECT_EQ(CDefinition(own), "");
    EXPECT_EQ(CDefinition(own, 0x200), "typedef union\n{\n\tuint8_t vm_a;\n} mMain_vu_Own;\n");
}

// The AVR compiler packs the typedefs as the layout does: every size and offset agrees.
TEST_F(StructureTest, AvrCompilerAgreesWithTheLayout) {
    // Point is 3 bytes long and, as an array element in Shape, starts at the odd offset 5. A
    // compiler that aligned 16-bit integers would insert padding there and fail the assertions.
    Struct* point = Make("Point", {{"x", DtypeInt}, {"y", DtypeByte}});
    Struct* shape = Make("Shape", {{"flags", DtypeBit, nullptr, {1, 12}},
                                   {"levels", DtypeNibble, nullptr, {0, 4}},
                                   {"corner", DtypeStruct, "Point", {1, 3}},
                                   {"ratio", DtypeSng},
                                   {"count", DtypeULong, nullptr, {0, 2}}});
    shape->AddMember("next", nullptr, DtypeByte, SymPublic | VarByRef, main, 30);
    Struct* either =
        Make("Either", {{"b", DtypeByte}, {"p", DtypeStruct, "Point"}, {"l", DtypeLong}}, true);
    std::string source = "#include <stdint.h>\n#include <stddef.h>\n";
    // Point comes first because Shape and Either use its typedef. The layout has to be settled
    // before the definition is written, so a failed check ends the test here.
    for (Struct* s : {point, shape, either}) {
        ASSERT_EQ(s->Check(), 0) << s->Name();
        source += CDefinition(s);
    }
    for (Struct* s : {point, shape, either}) {
        Code name(CodeTypeC);
        s->EmitCName(&c, &name, 0);
        source += "_Static_assert(sizeof(" + TextOf(name) +
                  ") == " + std::to_string(s->DataSize()) + ", \"size of " + s->Name() + "\");\n";
        for (Symbol* m = s->MemberSymTab()->Head(); m; m = m->NextInTable())
            source += "_Static_assert(offsetof(" + TextOf(name) + ", vm_" + m->Name() +
                      ") == " + std::to_string(static_cast<StructMember*>(m)->Offset()) +
                      ", \"offset of " + m->Name() + "\");\n";
    }
    // With -fsyntax-only the compiler evaluates the static assertions and writes no object file,
    // so the test needs avr-gcc but no device. The source is printed on failure, as the assertions
    // are generated.
    vdtest::RunResult build = vdtest::BuildAndRun(
        source, {"avr-gcc", "-mmcu=atmega328p", "-std=c11", "-fsyntax-only"}, false);
    EXPECT_EQ(build.status, 0) << build.err << source;
}

TEST_F(StructureTest, SourceFormAndListing) {
    Make("Point", {{"x", DtypeInt}});
    Struct* s = Make("Rec", {{"id", DtypeUInt, nullptr, {1, 4}},
                             {"name", DtypeStrFixed},
                             {"label", DtypeStrBounded},
                             {"at", DtypeStruct, "Point", {0, -1}, 0}});
    Member(s, "name")->SetStringLengthExpr(ExprTerm::NewByte(main, 8));
    EXPECT_EQ(s->Check(), 0);
    const uint32_t labelLength = static_cast<uint32_t>(main->StringSize());
    EXPECT_EQ(Capture([&](FILE* f) { s->EmitDeclarationAt(f, 1); }),
              "\tPublic Structure Rec\n"
              "\t\tPublic id(1 to 4) As UnsignedInteger\n"
              "\t\tPublic name As String*8\n"
              "\t\tPublic label As BoundedString(" +
                  std::to_string(labelLength) +
                  ")\n"
                  "\t\tPrivate at As Point\n"
                  "\tEnd Structure\n");
    // Here the argument counts spaces, not tabs as above. The listing gives names without types,
    // indents members by two more and ends without a newline.
    EXPECT_EQ(Capture([&](FILE* f) { s->WriteListingAt(f, 2); }),
              "  Struct Rec\n    id\n    name\n    label\n    at\n  End Struct");
    Struct* u = Make("Either", {{"a", DtypeByte}}, true, true);
    // No check has run on this union: its source form and listing come from the declaration alone.
    EXPECT_EQ(Capture([&](FILE* f) { u->EmitDeclaration(nullptr, f); }),
              "Private Union Either\n\tPublic a As Byte\nEnd Union\n");
    EXPECT_EQ(Capture([&](FILE* f) { u->WriteListing(f); }), "Union Either\n  a\nEnd Union");
}

}  // namespace
