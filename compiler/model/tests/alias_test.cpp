// Aliases: host resolution and its messages, recursion, placement in the host, TQVM
// access through the host and the C pointer macro.
#include "compiler/model/tests/declared_fixture.h"

#include "compiler/model/alias.h"
#include "compiler/model/persistvar.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Builds on the declared-variable fixture and adds a way to make aliases. The tests declare hosts
// and aliases first, then call Check, which resolves the host, and only then look at addresses,
// generated code or messages.
class AliasTest : public DeclaredFixture {
protected:
    // An alias of the module over a host named by a term, at line 5.
    Alias* AliasOf(const char* name, int32_t type, const char* host, ExprList* indexes = nullptr,
                   DimRecord* dims = nullptr) {
        // The host is given only by name here, so it need not exist yet; the recursion test relies
        // on this. With indexes the term names one element, without them the whole variable.
        auto* term = ExprTerm::NewName(main, host, indexes, indexes != nullptr, true);
        auto* alias = static_cast<Alias*>(main->DeclareAlias(name, dims, type, term, true));
        // The expected messages carry this number, as in "/src/main.bas:5:".
        alias->SetLine(5);
        return alias;
    }
};

TEST_F(AliasTest, ScalarAliasesShareTheHostsStorage) {
    Variable* l = Declare("l", DtypeLong);
    Alias* low = AliasOf("low", DtypeInt, "l");
    Alias* flag = AliasOf("flag", DtypeBit, "l");
    ASSERT_EQ(low->Check(), 0);
    ASSERT_EQ(flag->Check(), 0);
    EXPECT_EQ(low->Host(), l);
    EXPECT_EQ(low->Kind(), SymAlias);
    EXPECT_STREQ(low->KindName(), "alias");
    EXPECT_TRUE(l->HasAliases());
    EXPECT_TRUE(low->HasAliases());  // aliased storage is volatile to value tracking
    // The host gets its address only after both aliases were checked, so the expectations below
    // hold only if an alias follows its host instead of keeping an address from Check.
    l->SetAddress(0x0150, false);
    EXPECT_TRUE(low->AddressKnown());
    EXPECT_EQ(low->Address(), 0x0150u);
    // Addresses appear low byte first, so 0x0150 is 0x50, 0x01. The Int alias of the Long is read
    // and written as a plain word at the host's address. The Bit alias pushes the address and then
    // reads through mask 0x01, the lowest bit, while its reference is the address alone.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             low->EmitVmAddress(&vm, DtypeInt, out, nullptr, 0);
                             low->EmitVmStoreElement(&vm, DtypeInt, out, nullptr, 0);
                             flag->EmitVmAddress(&vm, DtypeBit, out, nullptr, 0);
                             flag->EmitVmAddress(&vm, DtypeRef, out, nullptr,
                                                 0);  // the host's byte
                         }),
                         Bytes({PSHA_W, 0x50, 0x01, POPA_W, 0x50, 0x01, PSHI_W, 0x50, 0x01, PSHIS_T,
                                0x01, PSHI_W, 0x50, 0x01}),
                         VmFragment()));
    // Using the alias keeps the host in use.
    low->MarkUsed();
    // One use was marked, through "low"; "flag" was only checked and adds nothing to the count.
    EXPECT_EQ(l->AliasUseCount(), 1u);
    EXPECT_TRUE(low->IsReferenced());
    EXPECT_EQ(Messages(), "");
}

// An element named by constant indexes fixes the alias's offset inside the host.
TEST_F(AliasTest, ElementsOfTheHost) {
    DimRecord tenBytes = Dims({{0, 9}});
    DimRecord sixteenBits = Dims({{0, 15}});
    Variable* bytes = Declare("bytes", DtypeByte, &tenBytes);
    Declare("bits", DtypeBit, &sixteenBits, DeclOwnStorage);
    // Element 3 of a byte array that starts at 0 lies 3 bytes in, which is bit 24. With the host
    // at 0x0200 the alias is therefore at 0x0203.
    Alias* word = AliasOf("word", DtypeInt, "bytes", new ExprList(ExprTerm::NewByte(main, 3)));
    // A nibble can start only at bit 0 or bit 4 of a byte. Element 2 of the bit array starts at
    // bit 2 and is refused; element 4 starts at bit 4 and passes.
    Alias* odd = AliasOf("odd", DtypeNibble, "bits", new ExprList(ExprTerm::NewByte(main, 2)));
    Alias* even = AliasOf("even", DtypeNibble, "bits", new ExprList(ExprTerm::NewByte(main, 4)));
    EXPECT_EQ(word->Check(), 0);
    EXPECT_EQ(word->AliasByteOffset(), 3u);
    EXPECT_EQ(word->BitShift(), 24u);
    bytes->SetAddress(0x0200, false);
    EXPECT_EQ(word->Address(), 0x0203u);
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) { word->EmitVmAddress(&vm, DtypeInt, out, nullptr, 0); }),
                 Bytes({PSHA_W, 0x03, 0x02}), VmFragment()));
    EXPECT_EQ(odd->Check(), 1);
    EXPECT_EQ(even->Check(), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:5: Error: \"odd\" must be aliased to a nibble boundary\n"
              "1 error.\n");
}

TEST_F(AliasTest, HostMessages) {
    Target("ATmega328P", CodeTypeVm);
    Declare("arr", DtypeByte, nullptr);
    Variable* i = Declare("i", DtypeByte);
    i->MarkUsed();
    auto* p = Declare<PersistVar>("p", DtypeByte, nullptr, DeclPersistent);
    p->SetAddress(0, false);
    main->DeclareConstant("k", DtypeByte, ExprTerm::NewByte(main, 3), true);
    DimRecord tenBytes = Dims({{0, 9}});
    Declare("bytes", DtypeByte, &tenBytes);
    // The index is a variable, so its value is not known while compiling and no fixed offset can
    // be worked out from it.
    auto* varying = new ExprList(ExprTerm::NewName(main, "i", nullptr, false, true));
    Alias* onPersistent = AliasOf("onp", DtypeByte, "p");
    Alias* onConstant = AliasOf("onk", DtypeByte, "k");
    Alias* notConstant = AliasOf("onv", DtypeByte, "bytes", varying);
    // Despite its name, "arr" is a plain Byte without dimensions and a valid host, so the
    // reference flag set next is the only thing left to complain about.
    Alias* byRef = AliasOf("ref", DtypeByte, "arr");
    byRef->SetFlagBits(VarByRef, VarByRef);
    // Each check answers 1, its own error. The messages are compared as one text, so the order of
    // these four calls must match the order of the expected lines.
    EXPECT_EQ(onPersistent->Check(), 1);
    EXPECT_EQ(onConstant->Check(), 1);
    EXPECT_EQ(notConstant->Check(), 1);
    EXPECT_EQ(byRef->Check(), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:5: Error: the target for alias \"onp\" must be a RAM variable or "
              "another alias\n"
              "/src/main.bas:5: Error: the target for alias \"onk\" must be a RAM variable or "
              "another alias\n"
              "/src/main.bas:5: Error: \"onv\", the first index of the alias target \"bytes\" is "
              "not constant\n"
              "/src/main.bas:5: Error: \"ref\": an Alias variable cannot be a Reference\n"
              "4 errors.\n");
}

// Each of two aliases naming the other gets a stand-in Byte host.
TEST_F(AliasTest, RecursiveAliases) {
    Alias* a = AliasOf("a", DtypeByte, "b");
    Alias* b = AliasOf("b", DtypeByte, "a");
    // Checking the first checks its host on the way, and counts the host's error too.
    EXPECT_EQ(a->Check(), 2);
    // This alias was already checked as the host of "a", so a second call reports nothing more.
    // That nested check is also why the message for "b" comes before the one for "a".
    EXPECT_EQ(b->Check(), 0);
    for (Alias* x : {a, b}) {
        ASSERT_NE(x->Host(), nullptr);
        EXPECT_STREQ(x->Host()->Name(), "$dummy");
        EXPECT_EQ(x->Host()->DataType(), DtypeByte);
        EXPECT_EQ(x->HostTerm(), nullptr);
    }
    EXPECT_EQ(Messages(),
              "/src/main.bas:5: Error: alias \"b\" is recursively defined\n"
              "/src/main.bas:5: Error: alias \"a\" is recursively defined\n"
              "2 errors.\n");
    EXPECT_EQ(
        Capture([&](FILE* f) { a->WriteListing(f); }).find(" -> <nothing>") != std::string::npos,
        true);
}

TEST_F(AliasTest, CPointerMacroAtTheHost) {
    Target("ATmega328P", CodeTypeC);
    Variable* l = Declare("l", DtypeLong);
    Alias* low = AliasOf("low", DtypeInt, "l");
    Alias* flag = AliasOf("flag", DtypeBit, "l");
    ASSERT_EQ(low->Check(), 0);
    ASSERT_EQ(flag->Check(), 0);
    l->MarkUsed();
    // Asked before any definition is written, because the definitions below change the answer.
    EXPECT_TRUE(compiler.StrictAliasing());
    // The module's own alias is defined in its file, at its host, not in the header.
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(low->EmitCDefinition(0, &c, out, 2)); }), "");
    EXPECT_EQ(C([&](Code* out) { low->EmitCDefinition(0, &c, out, 1); }),
              "#define mmain_vv_low ((int16_t *)&mmain_vv_l)\n");
    // The macro reaches a long through an int16_t pointer. Under strict aliasing a C compiler may
    // assume that the two never share storage, so the setting has to be off once such a macro is
    // in use.
    EXPECT_FALSE(compiler.StrictAliasing());
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(flag->EmitCDefinition(0, &c, out, 2)); }), "");
    // The macro stands for a pointer, so the value needs a "*" in front and the address is the
    // bare macro name.
    EXPECT_EQ(C([&](Code* out) { low->EmitStrDesc(&c, out, nullptr, nullptr, false); }),
              "*mmain_vv_low");
    EXPECT_EQ(C([&](Code* out) { low->EmitStrDesc(&c, out, nullptr, nullptr, true); }),
              "mmain_vv_low");
    // A Bit has no C pointer of its own, so this alias goes without a macro and reads bit 0 of the
    // host's first byte directly.
    EXPECT_EQ(C([&](Code* out) { flag->Emit(&c, out); }), "vdGetBit((uint8_t *)&mmain_vv_l, 0)");
    // Its address is the pointer macro itself, and a step applies to what it points at.
    EXPECT_EQ(C([&](Code* out) { low->Emit(&c, out, true); }), "mmain_vv_low");
    // The parentheses matter: in C "++" binds tighter than "*", so without them the step would
    // apply to the pointer and not to the value.
    EXPECT_EQ(C([&](Code* out) { low->EmitIncrementElement(&c, out, nullptr, 0); }),
              "(*mmain_vv_low)++;");
}

}  // namespace
