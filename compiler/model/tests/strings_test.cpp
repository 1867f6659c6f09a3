// String variables: the classes the factories make, fixed-string literals, the C types
// and texts of the in-place kinds, and the initialisation and freeing code of all kinds.
#include "compiler/model/tests/declared_fixture.h"

#include <memory>

#include "compiler/model/alias.h"
#include "compiler/model/persistvar.h"
#include "compiler/model/strings.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/term.h"

namespace {

// Adds two helpers to the declaration fixture: one gives an in-place string its length, the other
// shows what a string variable makes of a literal meant for it. Tests that compare C text call
// Target() themselves before they declare anything.
class StringTest : public DeclaredFixture {
protected:
    // An in-place string of length n, checked, as the front end declares it.
    template <typename T>
    T* InPlace(const char* name, int32_t type, uint32_t n, const DimRecord* dims = nullptr,
               uint32_t flags = 0) {
        auto* s = Declare<T>(name, type, dims, flags);
        // The length goes in as an expression, not as a number, so the element size has to wait
        // for Check(). Each test calls Check() on the result before it reads a size or emits code.
        s->SetStringLengthExpr(ExprTerm::NewUnsignedInteger(main, n));
        return s;
    }

    // Returns the text that TypedLiteral() makes of a literal for the variable s. A null text
    // stands for the empty literal, built with an explicit length of 0. The result is taken with
    // its length, so trailing blanks count in the comparison.
    std::string Literal(Variable* s, const char* text) {
        std::unique_ptr<Expression> term(text ? ExprTerm::NewString(main, text, true)
                                              : ExprTerm::NewStringN(main, nullptr, 0));
        Expression* typed = s->TypedLiteral(term.get());
        std::string result(static_cast<ExprTerm*>(typed)->Text(),
                           static_cast<ExprTerm*>(typed)->TextLength());
        // TypedLiteral() may hand back the term it was given or a new one. The unique_ptr already
        // owns the first, so deleting without this test would free it twice. The text has been
        // copied by now, so neither object is needed any more.
        if (typed != term.get()) delete typed;
        return result;
    }
};

// Checks one row for each choice the factory makes. The same DtypeStr gives an allocated string in
// main and a bounded one in the BasicX module, unless DeclAllocStr asks for the allocated kind.
// DeclPersistent decides the class before the string type does: a persistent bounded string is a
// PersistVar and not a BoundedStr, though its StringKind() is still StrKindBounded.
TEST_F(StringTest, FactoriesPickTheClassByTypeFlagsAndLanguage) {
    Module* basicx = compiler.NewModule("bx", "/src/bx.bas");
    basicx->SetLanguage(LangBasicX);
    DimRecord four = Dims({{1, 4}});
    // The expected side of a row. StringKind() is 0 for allocated strings as well as for the
    // integer row, so the kind alone cannot tell them apart and the four class flags are needed.
    struct Case {
        Module* module;
        int32_t type;
        const DimRecord* dims;
        uint32_t flags;
        int32_t kind, stringKind;
        bool alloc, bounded, fixed, persistent;
    } cases[] = {
        {main, DtypeStr, nullptr, 0, SymVariable, 0, true, false, false, false},
        {main, DtypeStr, &four, 0, SymVariable, 0, true, false, false, false},
        {basicx, DtypeStr, nullptr, 0, SymVariable, StrKindBounded, false, true, false, false},
        {basicx, DtypeStr, nullptr, DeclAllocStr, SymVariable, 0, true, false, false, false},
        {main, DtypeStrFixed, nullptr, 0, SymVariable, StrKindFixed, false, false, true, false},
        {main, DtypeStrBounded, &four, 0, SymVariable, StrKindBounded, false, true, false, false},
        {main, DtypeStrBounded, nullptr, DeclPersistent, SymPersistent, StrKindBounded, false,
         false, false, true},
        {main, DtypeInt, nullptr, DeclPersistent, SymPersistent, 0, false, false, false, true},
    };
    for (const Case& k : cases) {
        // The test owns what the factory returns and deletes it at the end of each turn, which is
        // why all rows can use the same name. The cast is there because the factory takes a
        // non-const dimension record.
        std::unique_ptr<Symbol> s(
            k.module->NewVariable("s", k.type, const_cast<DimRecord*>(k.dims), k.flags));
        EXPECT_EQ(s->Kind(), k.kind) << k.type;
        EXPECT_EQ(s->StringKind(), k.stringKind) << k.type;
        // Comparing each cast with a flag tests both ways: a row fails if the object lacks the
        // expected class, and also if it belongs to one of the others.
        EXPECT_EQ(dynamic_cast<AllocStr*>(s.get()) != nullptr, k.alloc) << k.type;
        EXPECT_EQ(dynamic_cast<BoundedStr*>(s.get()) != nullptr, k.bounded) << k.type;
        EXPECT_EQ(dynamic_cast<FixedStr*>(s.get()) != nullptr, k.fixed) << k.type;
        EXPECT_EQ(dynamic_cast<PersistVar*>(s.get()) != nullptr, k.persistent) << k.type;
    }
    // BasicX has String arrays only as allocated strings, which its factory cannot make.
    EXPECT_EQ(InternalErrorOf([&] { basicx->NewVariable("a", DtypeStr, &four, 0); }),
              "attempted to create an unsupported array of strings");
    // NewStringVar() makes an allocated string whose element size is the descriptor size at once,
    // without a call to Check().
    std::unique_ptr<Symbol> temp(main->NewStringVar("t", DtypeStr));
    EXPECT_NE(dynamic_cast<AllocStr*>(temp.get()), nullptr);
    EXPECT_EQ(static_cast<Variable*>(temp.get())->ElementSize(), StrDescSize);
    std::unique_ptr<Symbol> alias(main->NewAliasObject(
        "a", nullptr, DtypeByte, ExprTerm::NewName(main, "x", nullptr, false, true)));
    EXPECT_EQ(alias->Kind(), SymAlias);
}

TEST_F(StringTest, FixedStringLiteralsArePaddedOrCut) {
    // Five characters of capacity, so the literals below cover a shorter text, a longer one, an
    // exact fit and the empty one.
    auto* s = InPlace<FixedStr>("s", DtypeStrFixed, 5);
    ASSERT_EQ(s->Check(), 0);
    // The element is larger than its text: 5 characters and the 2 bytes for length and type in
    // front of them make 7.
    EXPECT_EQ(s->ElementSize(), 7u);
    // Three characters are filled up with two blanks to reach 5. By the same rule the empty
    // literal below becomes five blanks, never an empty text.
    EXPECT_EQ(Literal(s, "abc"), "abc  ");
    EXPECT_EQ(Literal(s, "abcdefg"), "abcde");
    EXPECT_EQ(Literal(s, "vwxyz"), "vwxyz");
    EXPECT_EQ(Literal(s, nullptr), "     ");
    EXPECT_FALSE(s->IsIntegral());
}

// A constant kept for a bounded string (value tracking) holds what the string can.
TEST_F(StringTest, BoundedStringLiteralsAreCutNotPadded) {
    auto* s = InPlace<BoundedStr>("s", DtypeStrBounded, 4);
    ASSERT_EQ(s->Check(), 0);
    // Capacity 4 drops the last two of six characters. The shorter and the empty literal keep
    // their own length, since a bounded string stores how much of it is in use.
    EXPECT_EQ(Literal(s, "123456"), "1234");
    EXPECT_EQ(Literal(s, "ab"), "ab");
    EXPECT_EQ(Literal(s, nullptr), "");
}

// In C an in-place string has a structure type of its own length, while the run-time library takes
// vdString_t pointers. The texts below therefore carry a cast wherever the address of such a
// string is passed on.
TEST_F(StringTest, InPlaceStringsInC) {
    Target("ATmega328P", CodeTypeC);
    auto* f = InPlace<FixedStr>("f", DtypeStrFixed, 5);
    auto* b = InPlace<BoundedStr>("b", DtypeStrBounded, 10);
    for (Variable* v : {static_cast<Variable*>(f), static_cast<Variable*>(b)}) {
        ASSERT_EQ(v->Check(), 0);
        v->MarkUsed();
    }
    // Each length has one registered structure type for the whole program.
    auto* again = InPlace<FixedStr>("g", DtypeStrFixed, 5);
    ASSERT_EQ(again->Check(), 0);
    ASSERT_NE(compiler.FindCType("vdString5_t"), nullptr);
    EXPECT_EQ(
        C([&](Code* out) { compiler.FindCType("vdString5_t")->EmitCDefinition(0, &c, out, 1); }),
        "typedef struct\n{\n\tuint8_t len;\n\tuint8_t type;\n\tuint8_t chars[5];\n"
        "} vdString5_t;\n");
    // Without the last argument the address is wrapped in a vdStrDesc() call; with true it is the
    // bare cast address. EmitStrDesc() below gives the wrapped form for the bounded string too.
    EXPECT_EQ(C([&](Code* out) { f->Emit(&c, out); }), "vdStrDesc((vdString_t *)&mmain_vv_f)");
    EXPECT_EQ(C([&](Code* out) { f->Emit(&c, out, true); }), "(vdString_t *)&mmain_vv_f");
    EXPECT_EQ(C([&](Code* out) { b->EmitStrDesc(&c, out, nullptr, nullptr, false); }),
              "vdStrDesc((vdString_t *)&mmain_vv_b)");
    EXPECT_EQ(C([&](Code* out) { b->StrCast(&c, out); }), "(vdString_t *)");
    EXPECT_EQ(C([&](Code* out) { b->EmitCDefinition(0, &c, out, 1); }),
              "static vdString10_t mmain_vv_b;\n");
    // A type no declaration registered is a fault of the compiler.
    BoundedStr unchecked("u", main);
    // Size 9 means 7 characters, and the strings declared above have 5 and 10. As this object
    // never goes through Check(), nothing has registered a type for that length and EmitCType()
    // ends in the internal error.
    unchecked.SetElementSize(9);
    EXPECT_EQ(InternalErrorOf([&] { C([&](Code* out) { unchecked.EmitCType(&c, out); }); }),
              "missing registered data type");
    // The Basic declaration spells the two kinds differently and gives the length without the 2
    // header bytes. The alias is the name that the C text uses for the same variable.
    EXPECT_EQ(Capture([&](FILE* file) {
                  f->EmitDeclaration(&c, file);
                  b->EmitDeclaration(&c, file);
              }),
              "Declare f As String*5 Alias \"mmain_vv_f\"\n"
              "Declare b As BoundedString(10) Alias \"mmain_vv_b\"\n");
}

// Frame-based strings are set up at procedure entry and allocated ones freed at exit;
// static memory starts as empty bounded strings, scalars and arrays.
TEST_F(StringTest, InitialisationAndFreeingInTqvmCode) {
    DimRecord four = Dims({{1, 4}});
    auto* frameBounded = InPlace<BoundedStr>("fb", DtypeStrBounded, 10);
    auto* staticBounded = InPlace<BoundedStr>("sb", DtypeStrBounded, 10);
    auto* frameArray = InPlace<BoundedStr>("fa", DtypeStrBounded, 3, &four);
    auto* staticArray = InPlace<BoundedStr>("sa", DtypeStrBounded, 3, &four);
    auto* fixed = InPlace<FixedStr>("fx", DtypeStrFixed, 5);
    auto* names = Declare<AllocStr>("names", DtypeStr, &four);
    auto* frameNames = Declare<AllocStr>("fn", DtypeStr, &four);
    auto* one = Declare<AllocStr>("one", DtypeStr);
    // All are checked before storage and addresses are set by hand. ASSERT stops at the first
    // failure and names the variable, as the byte comparison below would say little after that.
    for (Variable* v : std::initializer_list<Variable*>{frameBounded, staticBounded, frameArray,
                                                        staticArray, fixed, names, frameNames,
                                                        one})
        ASSERT_EQ(v->Check(), 0) << v->Name();
    // Storage class decides the instruction form: the three frame variables get INITR, PSHR and
    // FREER instructions with a frame offset, the others instructions with an absolute address.
    frameBounded->SetStorageClass(StorageFrame);
    frameArray->SetStorageClass(StorageFrame);
    frameNames->SetStorageClass(StorageFrame);
    frameBounded->SetAddress(6, false);
    staticBounded->SetAddress(0x0120, false);
    frameArray->SetAddress(20, false);
    staticArray->SetAddress(0x0200, false);
    fixed->SetAddress(0x0140, false);
    names->SetAddress(0x0160, false);
    frameNames->SetAddress(10, false);
    one->SetAddress(0x0180, false);
    // Operands are words with the low byte first, so address 0x0140 appears as 0x40, 0x01. The
    // frame array of bounded strings is cleared as a block: PSHR_A 20 is its offset, and PSHI_W 20
    // is its size, 4 elements of 3 + 2 bytes, which happens to be the same number. Arrays of
    // allocated strings push their element count, 4, before the instruction that sets up or frees
    // them.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             frameBounded->EmitClear(&vm, out);
                             staticBounded->EmitInit(&vm, out);  // no code
                             frameArray->EmitClear(&vm, out);
                             staticArray->EmitInit(&vm, out);  // no code
                             fixed->EmitInit(&vm, out);
                             names->EmitInit(&vm, out);
                             frameNames->EmitClear(&vm, out);
                             frameNames->EmitDestroy(&vm, out);
                             one->EmitInit(&vm, out);
                             one->EmitDestroy(&vm, out);  // static: nothing to free
                         }),
                         // One instruction a line.
                         // clang-format off
                         Bytes({INITR_BX_STR, 6, 0,
                                PSHR_A, 20, 0,
                                PSHI_W, 20, 0,
                                PSHI_B, 0,
                                SCALL, SC_MEMSET,
                                PSHI_B, 5, INIT_BX_FSTR, 0x40, 0x01,
                                PSHI_W, 4, 0, INIT_AN_STRN, 0x60, 0x01,
                                PSHI_W, 4, 0, INITR_AN_STRN, 10, 0,
                                PSHI_W, 4, 0, FREER_STRN, 10, 0,
                                INIT_AN_STR, 0x80, 0x01}),
                         // clang-format on
                         VmFragment()));
    EXPECT_EQ(Messages(), "");
}

// A Static local string is defined once at module level under its static-local name and
// initialised with the module's start-up code.
TEST_F(StringTest, StaticLocalsAreKeptAtModuleLevel) {
    Target("ATmega328P", CodeTypeC);
    Procedure proc("Tick", DtypeVoid, main, 0);
    AllocStr local("s", proc.Body());
    AllocStr frame("t", proc.Body());
    // Static storage is set before Check(), so the check already sees it. The string t keeps its
    // default storage and serves as the contrast.
    local.SetStorageClass(StorageStatic);
    ASSERT_EQ(local.Check(), 0);
    ASSERT_EQ(frame.Check(), 0);
    local.MarkUsed();
    ASSERT_NE(main->InitVariables(), nullptr);
    // Just one entry: the static local is in the module's list and the ordinary local t is not.
    EXPECT_EQ(main->InitVariables()->Count(), 1);
    // The procedure body must not define the static string, so the call writes nothing and returns
    // false. The lambda checks the return value, the outer comparison the text.
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(local.EmitCDefinition(1, &c, out, 1)); }), "");
    // The emitted name joins the procedure's name and the variable's, which keeps apart static
    // locals of the same name in different procedures.
    EXPECT_EQ(C([&](Code* out) { local.EmitStaticDefinition(0, &c, out, 1); }),
              "static vdString_t vvs_Tick_s;\n");
    EXPECT_EQ(C([&](Code* out) { local.EmitInit(&c, out); }),
              "\tvdStrInit(&vvs_Tick_s, VD_AN_STR);\n");
    // The reverse case: an ordinary local has no definition at module level.
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(frame.EmitStaticDefinition(0, &c, out, 1)); }), "");
}

// A string temporary holds an argument of a call in TQVM code only: the C of the
// procedure declares it not, an ordinary String local it does.
TEST_F(StringTest, StringTemporariesAreNotDeclaredInC) {
    Target("ATmega328P", CodeTypeC);
    Procedure proc("Tick", DtypeVoid, main, 0);
    AllocStr temp("~strTemp00", proc.Body());
    AllocStr local("t", proc.Body());
    // This flag is what the test is about. Both strings are checked and marked used alike, so the
    // missing definition of temp cannot come from its being unused.
    temp.SetStringTemp(true);
    for (AllocStr* s : {&temp, &local}) {
        ASSERT_EQ(s->Check(), 0);
        s->MarkUsed();
    }
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(temp.EmitCDefinition(1, &c, out, 1)); }), "");
    // The first argument is the indentation level: 1 puts one tab in front, 0 in the module-level
    // definitions puts none.
    EXPECT_EQ(C([&](Code* out) { local.EmitCDefinition(1, &c, out, 1); }), "\tvdString_t vv_t;\n");
}

// Every bounded string is set up with its capacity, static ones too: the run-time
// library cuts what is copied into it there.
TEST_F(StringTest, InitialisationAndFreeingInC) {
    Target("ATmega328P", CodeTypeC);
    DimRecord four = Dims({{1, 4}});
    auto* frameBounded = InPlace<BoundedStr>("fb", DtypeStrBounded, 10);
    auto* staticBounded = InPlace<BoundedStr>("sb", DtypeStrBounded, 3);
    auto* staticValue = InPlace<BoundedStr>("sv", DtypeStrBounded, 4);
    auto* staticArray = InPlace<BoundedStr>("sa", DtypeStrBounded, 6, &four);
    // Initial values are set before Check() and MarkUsed(). The text "hi" is used twice but stored
    // once: both uses refer to VD_STRTBL(0), and "x" follows at 3.
    staticValue->SetInitValue(ExprTerm::NewString(main, "hi", true));
    auto* fixed = InPlace<FixedStr>("fx", DtypeStrFixed, 5);
    auto* frameNames = Declare<AllocStr>("fn", DtypeStr, &four);
    auto* one = Declare<AllocStr>("one", DtypeStr);
    auto* result = Declare<AllocStr>("result", DtypeStr);
    fixed->SetInitValue(ExprTerm::NewString(main, "hi", true));
    one->SetInitValue(ExprTerm::NewString(main, "x", true));
    // A function result is set up as VD_TMP_STR instead of VD_AN_STR, yet it is released with
    // vdStrFree() like other allocated strings.
    result->SetStringType(StrTypeReturn);
    for (Variable* v :
         std::initializer_list<Variable*>{frameBounded, staticBounded, staticValue, staticArray,
                                          fixed, frameNames, one, result}) {
        ASSERT_EQ(v->Check(), 0) << v->Name();
        v->MarkUsed();
    }
    frameBounded->SetStorageClass(StorageFrame);
    frameNames->SetStorageClass(StorageFrame);
    result->SetStorageClass(StorageFrame);
    // A bounded string takes its initial value in a single vdStrInitStr() call, while the fixed
    // one is set up first and then copied into; the copy needs the length that the first call
    // stores. The bounded array passes its element size, 8 for 6 characters and 2 header bytes,
    // and its count, 4. Array names go without an ampersand, as C already turns them into
    // pointers.
    EXPECT_EQ(C([&](Code* out) {
                  frameBounded->EmitClear(&c, out);
                  staticBounded->EmitInit(&c, out);
                  staticValue->EmitInit(&c, out);
                  staticArray->EmitInit(&c, out);
                  fixed->EmitInit(&c, out);
                  frameNames->EmitClear(&c, out);
                  frameNames->EmitDestroy(&c, out);
                  one->EmitInit(&c, out);
                  result->EmitClear(&c, out);
                  result->EmitDestroy(&c, out);
              }),
              "\tvdStrInit((vdString_t *)&mmain_vv_fb, VD_BX_STR_N(10));\n"
              "\tvdStrInit((vdString_t *)&mmain_vv_sb, VD_BX_STR_N(3));\n"
              "\tvdStrInitStr((vdString_t *)&mmain_vv_sv, VD_BX_STR_N(4), VD_STRTBL(0));\n"
              "\tvdStrInitN((vdString_t *)mmain_vv_sa, VD_BX_STR, 8, 4);\n"
              "\tvdStrInitFixed((vdString_t *)&mmain_vv_fx, 5);\n"
              "\tvdStrCopy((vdString_t *)&mmain_vv_fx, VD_STRTBL(0));\n"
              "\tvdStrInitN(mmain_vv_fn, VD_AN_STR, sizeof(vdString_t), 4);\n"
              "\tvdStrFreeN(mmain_vv_fn, 4);\n"
              "\tvdStrInitStr(&mmain_vv_one, VD_AN_STR, VD_STRTBL(3));\n"
              "\tvdStrInit(&mmain_vv_result, VD_TMP_STR);\n"
              "\tvdStrFree(&mmain_vv_result);\n");
}

}  // namespace
