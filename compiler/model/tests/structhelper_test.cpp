// Structure helper procedures: made on demand, their C text, and their TQVM code run in
// the test interpreter on structures with strings, nested structures and arrays.
#include "compiler/model/structhelper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/structure.h"
#include "compiler/model/tests/declared_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/term.h"
#include "testing/support/process.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

// One row of a structure description. The defaults describe a plain scalar member, so typeName is
// given just for nested structures and count just for arrays.
struct MemberSpec {
    const char* name;
    int32_t type;
    const char* typeName = nullptr;
    int32_t count = 0;  // elements of an array member (1 To count)
};

// Builds structures from short member lists, places variables of them at chosen addresses, and
// assembles and runs the code emitted for them. The print and store helpers emit code with
// absolute addresses, so they work on variables placed by Instance().
class StructHelperTest : public DeclaredFixture {
protected:
    StructHelperTest() {
        Target("TQ24", CodeTypeVm);
        // CText chooses another target and then sets these bits again for itself.
        main->SetOptimizeBits(OptAllocStr, 0);
    }

    // Declares a structure in main, adds the members in list order and checks it. A failed check
    // is reported with EXPECT, because ASSERT cannot be used in a function that returns a value;
    // the structure is returned either way.
    Struct* Make(const char* name, std::initializer_list<MemberSpec> members) {
        auto* s = static_cast<Struct*>(main->DeclareStruct(name, false));
        for (const MemberSpec& m : members) {
            // A count of 2 becomes the bounds 1 To 2. For a scalar an empty record is passed, not
            // a null pointer.
            DimRecord dims = m.count ? Dims({{1, m.count}}) : DimRecord{};
            StructMember* member = s->AddMember(m.name, &dims, m.type, SymPublic, main, 5);
            if (m.typeName) member->SetTypeName(m.typeName);
            // Bounded members all get 6 characters, which is the 6 in VD_BX_STR_N(6) and in the
            // vdString6_t type of the C test.
            if (m.type == DtypeStrBounded) member->SetStringLengthExpr(ExprTerm::NewByte(main, 6));
        }
        EXPECT_EQ(s->Check(), 0) << name;
        return s;
    }

    // Declares a variable of a structure type, or an array 1 To count if count is not 0, at a
    // fixed address. The caller must space the addresses so that the variables do not overlap. The
    // type name is set before Check(), which needs it to find the structure.
    Variable* Instance(const char* name, const char* type, uint32_t address, int32_t count = 0) {
        DimRecord dims = count ? Dims({{1, count}}) : DimRecord{};
        Variable* v = Declare(name, DtypeStruct, count ? &dims : nullptr, 0, 8);
        v->SetTypeName(type);
        EXPECT_EQ(v->Check(), 0) << name;
        v->MarkUsed();
        v->SetAddress(address, false);
        return v;
    }

    static std::string Text(Procedure* p) { return TextOf(*p->CodeBuffer()); }

    // Runs code in the test interpreter with every helper procedure placed behind it;
    // the console output, or the fault.
    std::string Run(const std::function<void(Code*)>& emit) {
        // The code is emitted before the helper table is read, since the emitting calls are what
        // creates the helpers. Reading the table first would leave out those that this code needs.
        Code code(CodeTypeVm);
        emit(&code);
        std::vector<Procedure*> procedures;
        for (Symbol* s = compiler.HelperTable()->Head(); s; s = s->NextInTable())
            procedures.push_back(static_cast<Procedure*>(s));
        // Turns the emitted bytes into DB lines for the assembler, inside the start-up code from
        // Boot(). The RET after them keeps execution from running on into the helpers behind. The
        // lambda reads code.data anew on each call, and it is called twice.
        auto program = [&] {
            std::string text;
            for (uint32_t i = 0; i < code.length; i++)
                text += "  DB " + std::to_string(code.data[i]) + "\n";
            return vmasm::Assemble(tqvmtest::Boot(text + "  RET\n"));
        };
        // The first assembly serves for its size alone, as references are not filled in yet. One
        // byte gives one DB line whatever its value, so the second assembly has the same length
        // and the addresses given out here stay right.
        uint32_t end = static_cast<uint32_t>(program().size());
        for (Procedure* p : procedures) {
            // Every helper gets its address before any reference is resolved, because helpers call
            // each other: the array form calls the single one, and an outer structure's helper
            // calls those of its members.
            p->PlaceAt(end);
            end += p->CodeBuffer()->Size();
        }
        code.ApplySymbolRefs();
        tqvm::Image image;
        image.code = program();
        // The helpers are appended in the order in which they were placed. Another order would put
        // them at addresses that the calls do not use.
        for (Procedure* p : procedures) {
            Code* buffer = p->CodeBuffer();
            buffer->ApplySymbolRefs();
            image.code.insert(image.code.end(), buffer->data, buffer->data + buffer->length);
        }
        tqvm::RunResult result = tqvm::Run(image);
        // A fault is put in brackets in front of the console text, so a run that breaks off cannot
        // match the expected output and the failure message shows the reason.
        return result.status == tqvm::RunStatus::Ended ? result.console
                                                       : "[" + result.fault + "]" + result.console;
    }

    // Pushes the address of the string itself, with PSHI_W, for SC_OUTSTR to print.
    static void PrintString(Code* out, uint32_t address) {
        out->EmitOpWord(PSHI_W, address);
        out->EmitOpByte(SCALL, SC_OUTSTR);
        out->EmitOpByte(SCALL, SC_OUTEOL);
    }

    // Pushes the value stored at the address, with PSHA_B, and converts it to a string before
    // printing.
    static void PrintByte(Code* out, uint32_t address) {
        out->EmitOpWord(PSHA_B, address);
        out->EmitOpByte(SCALL, SC_CVTS_B);
        out->EmitOpByte(SCALL, SC_OUTSTR);
        out->EmitOpByte(SCALL, SC_OUTEOL);
    }

    // Pushes the literal and stores it in the string at the address. The test sets up its strings
    // with EmitInit() before it stores into them.
    static void SetString(Code* out, const char* text, uint32_t address) {
        EmitVmStringLiteral(text, out, -1);
        out->EmitOpWord(POPA_S, address);
    }
};

TEST_F(StructHelperTest, NamesAndRegistration) {
    Struct* rec = Make("Rec", {{"a", DtypeByte}, {"s", DtypeStr}});
    // With a null target InitProc() just looks the helper up, so the result is null here. Once the
    // call with &vm has made it, the null form finds the same object, as checked below for the
    // array form.
    EXPECT_EQ(rec->InitProc(nullptr, false), nullptr);
    StructHelperProc* init = rec->InitProc(&vm, false);
    StructHelperProc* initN = rec->InitProc(&vm, true);
    ASSERT_TRUE(init && initN);
    EXPECT_STREQ(init->Name(), "$initStruct_main_Rec");
    EXPECT_STREQ(initN->Name(), "$initStructN_main_Rec");
    EXPECT_EQ(initN->Single(), init);
    EXPECT_EQ(rec->InitProc(nullptr, true), initN);
    // An address takes 2 bytes and so does a count: 2 for init, 4 with the count, and 6 for an
    // array assignment with two addresses and a count.
    EXPECT_EQ(init->ParamBytes(), 2);
    EXPECT_EQ(initN->ParamBytes(), 4);
    EXPECT_EQ(rec->AssignProc(&vm, true)->ParamBytes(), 6);
    EXPECT_EQ(compiler.HelperTable()->Lookup("$assignStruct_main_Rec"),
              rec->AssignProc(&vm, false));
    // An array form in use keeps its single helper in use.
    initN->MarkUsed();
    // The array form does its work by calling the single one for each element. Were the mark not
    // passed on, the single helper could be left out while it is still called.
    EXPECT_TRUE(init->IsReferenced());
    OwnedStr cName(rec->HelperName(main, &c, "assignStruct", true));
    EXPECT_STREQ(cName.get(), "assignStructN_main_Rec");
}

// Allocated strings, a bounded string and a nested structure (alone and as an array):
// set up, copied deep, released; an array of structures is set up element by element.
TEST_F(StructHelperTest, HelpersRunInTheInterpreter) {
    Make("Inner", {{"t", DtypeStr}, {"n", DtypeInt}});
    Struct* rec = Make("Rec", {{"a", DtypeByte},
                               {"s", DtypeStr},
                               {"b", DtypeInt},
                               {"in", DtypeStruct, "Inner"},
                               {"pair", DtypeStruct, "Inner", 2},
                               {"name", DtypeStrBounded},
                               {"z", DtypeLong}});
    // The members of Rec add up to 37 bytes (1 + 4 + 2 + 6 + 12 + 8 + 4). So x ends before 0x0140,
    // y ends before 0x0180, and the three elements of arr take the 111 bytes from there.
    const uint32_t x = 0x0100, y = 0x0140, arr = 0x0180;
    const uint32_t size = rec->DataSize();
    Variable* vx = Instance("x", "Rec", x);
    Variable* vy = Instance("y", "Rec", y);
    Variable* varr = Instance("arr", "Rec", arr, 3);
    ASSERT_GT(vx->StringMemberCount(), 1u);
    // The name must be that of a member of Rec, as the result of the lookup is used untested.
    auto offset = [&](const char* name) {
        return static_cast<AggregateMbr*>(rec->FindMember(name, 0))->Offset();
    };
    const uint32_t inT = offset("in"), pair = offset("pair");
    EXPECT_EQ(Run([&](Code* out) {
                  // All strings must be set up before the first store, since storing into a string
                  // works on the descriptor already there.
                  for (Variable* v : {vx, vy, varr}) v->EmitInit(&vm, out);
                  out->EmitOpByte(PSHI_B, 7);
                  out->EmitOpWord(POPA_B, x + offset("a"));
                  SetString(out, "hello", x + offset("s"));
                  out->EmitOpWord(PSHI_W, 300);
                  out->EmitOpWord(POPA_W, x + offset("b"));
                  SetString(out, "inner", x + inT);
                  // An Inner takes 6 bytes, 4 for the descriptor of t and 2 for n, so pair + 6 is
                  // the string t of the second element.
                  SetString(out, "second", x + pair + 6);
                  SetString(out, "bound", x + offset("name"));
                  // The Long z is written and read back through its low word only; 0x1234 prints
                  // as 4660.
                  out->EmitOpWord(PSHI_W, 0x1234);
                  out->EmitOpWord(POPA_W, x + offset("z"));
                  // y = x
                  out->EmitOpWord(PSHI_W, y);
                  // The destination address is pushed first and the source second, the order of
                  // the parameters in the C form of the helper.
                  out->EmitOpWord(PSHI_W, x);
                  vy->EmitStructAssignCall(&vm, out, nullptr, false);
                  // The source changes after the copy. If y merely shared the texts of x, it would
                  // print "changed" and "other" instead of "hello" and "second".
                  SetString(out, "changed", x + offset("s"));
                  SetString(out, "other", x + pair + 6);
                  PrintByte(out, y + offset("a"));
                  PrintString(out, y + offset("s"));
                  out->EmitOpWord(PSHA_W, y + offset("b"));
                  out->EmitOpByte(SCALL, SC_CVTS_W);
                  out->EmitOpByte(SCALL, SC_OUTSTR);
                  out->EmitOpByte(SCALL, SC_OUTEOL);
                  PrintString(out, y + inT);
                  PrintString(out, y + pair + 6);
                  PrintString(out, y + offset("name"));
                  out->EmitOpWord(PSHA_W, y + offset("z"));
                  out->EmitOpByte(SCALL, SC_CVTS_W);
                  out->EmitOpByte(SCALL, SC_OUTSTR);
                  out->EmitOpByte(SCALL, SC_OUTEOL);
                  // Every element of the array got its strings set up (0xE0: allocated).
                  for (uint32_t n = 0; n < 3; n++) PrintByte(out, arr + n * size + offset("s") + 1);
                  // Each copy is released with what it owns (a shared text would be freed
                  // twice, which the interpreter refuses).
                  for (uint32_t n = 0; n < 3; n++)
                      SetString(out, "e", arr + n * size + offset("s"));
                  for (Variable* v : {vx, vy, varr}) {
                      // The address is pushed here by hand, for the array too; its element count
                      // is left to EmitStructDeleteCall().
                      v->EmitVmAddressOf(&vm, out, nullptr, 0);
                      v->EmitStructDeleteCall(&vm, out, nullptr, false);
                  }
              }),
              "7\r\nhello\r\n300\r\ninner\r\nsecond\r\nbound\r\n4660\r\n224\r\n224\r\n224\r\n");
    EXPECT_EQ(Messages(), "");
}

TEST_F(StructHelperTest, CText) {
    Target("ATmega328P", CodeTypeC);
    main->SetOptimizeBits(OptAllocStr, 0);
    // The member order matters to the text expected below: b, c and d are neighbours without
    // strings, while a stands alone between the start and the string s.
    Struct* rec = Make("Rec", {{"a", DtypeByte},
                               {"s", DtypeStr},
                               {"b", DtypeInt},
                               {"c", DtypeLong},
                               {"d", DtypeByte, nullptr, 3},
                               {"names", DtypeStr, nullptr, 2}});
    Struct* outer =
        Make("Outer",
             {{"r", DtypeStruct, "Rec"}, {"rs", DtypeStruct, "Rec", 2}, {"t", DtypeStrBounded}});
    // Neighbouring plain members are copied in one block: it starts at offset 5, after a (1 byte)
    // and s (4), and covers 2 + 4 + 3 = 9 bytes. The single byte a is a plain assignment, and each
    // string member ends a block because its text has to be copied by the run-time library.
    EXPECT_EQ(Text(rec->AssignProc(&c, false)),
              "void\nassignStruct_main_Rec(vs_Rec *vp_dst, const vs_Rec *vp_src)\n{\n"
              "\tvp_dst->vm_a = vp_src->vm_a;\n"
              "\tvdStrCopy(&vp_dst->vm_s, vdStrDesc(&vp_src->vm_s));\n"
              "\tvdMemCopy((uint8_t *)vp_dst + 5, (uint8_t *)vp_src + 5, 9);\n"
              "\tvdStrCopyN(vp_dst->vm_names, vp_src->vm_names, 2);\n"
              "}\n");
    // A nested structure is handed to its own helper, an array of them to the array form with its
    // count.
    EXPECT_EQ(Text(outer->InitProc(&c, false)),
              "void\ninitStruct_main_Outer(vs_Outer *vp_st)\n{\n"
              "\tinitStruct_main_Rec(&vp_st->vm_r);\n"
              "\tinitStructN_main_Rec(vp_st->vm_rs, 2);\n"
              "\tvdStrInit((vdString_t *)&vp_st->vm_t, VD_BX_STR_N(6));\n"
              "}\n");
    // The loop tests the count before lowering it, so a count of 0 makes no call and a count of 2
    // makes two.
    EXPECT_EQ(Text(outer->DeleteProc(&c, true)),
              "void\ndeleteStructN_main_Outer(vs_Outer *vp_st, uint16_t vp_cnt)\n{\n"
              "\twhile (vp_cnt--)\n\t\tdeleteStruct_main_Outer(vp_st++);\n}\n");

    // The AVR compiler takes the helpers with the run-time calls they make.
    std::string source =
        "#include <stdint.h>\n"
        "typedef struct { uint8_t len, type; uint8_t *data; } vdString_t;\n"
        "typedef struct { uint8_t len, type; uint8_t chars[6]; } vdString6_t;\n"
        "enum { VD_BX_STR = 0, VD_AN_STR = 0xE0 };\n"
        "#define VD_BX_STR_N(n) (VD_BX_STR | (n))\n"
        "void vdStrInit(vdString_t *s, uint8_t type);\n"
        "void vdStrInitN(vdString_t *s, uint8_t type, uint16_t size, uint16_t n);\n"
        "void vdStrFree(vdString_t *s);\nvoid vdStrFreeN(vdString_t *s, uint16_t n);\n"
        "const vdString_t *vdStrDesc(const vdString_t *s);\n"
        "void vdStrCopy(vdString_t *d, const vdString_t *s);\n"
        "void vdStrCopyN(vdString_t *d, const vdString_t *s, uint16_t n);\n"
        "void vdMemCopy(void *d, const void *s, uint16_t n);\n";
    // Rec comes before Outer because Outer holds it by value, and C needs the complete type by
    // then.
    for (Struct* s : {rec, outer}) {
        Code type(CodeTypeC);
        s->EmitCDefinition(0, &c, &type, DefExtern);
        source += TextOf(type);
    }
    // The order again follows the calls: Rec's helpers before Outer's, and the single forms before
    // the array forms that call them. A call to a function not yet declared would be a warning,
    // and -Werror turns that into a failure.
    for (Struct* s : {rec, outer})
        for (bool array : {false, true})
            for (StructHelperProc* p :
                 {s->InitProc(&c, array), s->DeleteProc(&c, array), s->AssignProc(&c, array)})
                source += Text(p);
    // With -c the compiler stops at an object file, so the run-time functions need declarations
    // but no bodies.
    vdtest::RunResult build = vdtest::BuildAndRun(
        source, {"avr-gcc", "-mmcu=atmega328p", "-std=gnu11", "-Wall", "-Werror", "-c"}, false);
    EXPECT_EQ(build.status, 0) << build.err << source;
    EXPECT_EQ(Messages(), "");
}

}  // namespace
