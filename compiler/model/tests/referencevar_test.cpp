// Based variables: access through a constant or varying base address in TQVM code, the
// C pointer macros, and the checks of the base.
#include "compiler/model/tests/declared_fixture.h"

#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"

namespace {

class BasedTest : public DeclaredFixture {
protected:
    // A based variable of the module at a base expression.
    ReferenceVar* Based(const char* name, int32_t type, Expression* base,
                        const DimRecord* dims = nullptr, bool unbounded = false) {
        auto* v = Declare<ReferenceVar>(name, type, dims, DeclReference, 7);
        // The base is attached after the declaration and must be there before Check, which judges
        // it.
        v->SetBase(base, unbounded);
        return v;
    }
};

// With a constant base, reads and writes of a whole variable become direct accesses at that
// address, without a pointer at run time.
TEST_F(BasedTest, ConstantBaseLoadsAndStoresAtTheAddress) {
    ReferenceVar* b = Based("b", DtypeByte, ExprTerm::NewUnsignedInteger(main, 0x0100));
    ReferenceVar* w = Based("w", DtypeInt, ExprTerm::NewUnsignedInteger(main, 0x0200));
    for (ReferenceVar* v : {b, w}) {
        // Asserted because the code below is generated from what Check works out.
        ASSERT_EQ(v->Check(), 0);
        EXPECT_TRUE(v->IsBased());
        EXPECT_TRUE(v->IsIndirect());
        // A based variable takes no storage of its own.
        EXPECT_FALSE(v->OutputFlag());
    }
    // Reading the Integer as Byte takes the low byte at the same address, and a reference is just
    // the address 0x0200. The last store has an offset of 2, so it pushes 0x0202 and stores
    // through the stack instead of directly.
    EXPECT_TRUE(VmCodeIs(
        Vm([&](Code* out) {
            b->EmitVmAddress(&vm, DtypeByte, out, nullptr, 0);
            b->EmitVmStoreElement(&vm, DtypeByte, out, nullptr, 0);
            w->EmitVmAddress(&vm, DtypeInt, out, nullptr, 0);
            w->EmitVmAddress(&vm, DtypeByte, out, nullptr, 0);  // narrowed
            w->EmitVmAddress(&vm, DtypeRef, out, nullptr, 0);
            w->EmitVmStoreElement(&vm, DtypeInt, out, nullptr, 0);
            w->EmitVmStoreElement(&vm, DtypeInt, out, nullptr, 2);
        }),
        Bytes({PSHA_B, 0x00,   0x01, POPA_B, 0x00,   0x01, PSHA_W, 0x00,   0x02, PSHA_B, 0x00,
               0x02,   PSHI_W, 0x00, 0x02,   POPA_W, 0x00, 0x02,   PSHI_W, 0x02, 0x02,   POPIS_W}),
        VmFragment()));
    EXPECT_EQ(Messages(), "");
}

// The value of the base variable is the address, so it is fetched anew for each access.
TEST_F(BasedTest, VaryingBasePushesTheBaseThenAccessesThroughIt) {
    Variable* p = Declare("p", DtypeUInt);
    p->MarkUsed();
    ASSERT_EQ(p->Check(), 0);
    // The address of the variable that holds the base, not the base itself; it is the 0x0140 in
    // the expected code.
    p->SetAddress(0x0140, false);
    ReferenceVar* l = Based("l", DtypeLong, ExprTerm::NewName(main, "p", nullptr, false, true));
    ASSERT_EQ(l->Check(), 0);
    // A read pushes the base and loads four bytes through it, and a store pops its value the same
    // way. A reference needs only the pushed base.
    EXPECT_TRUE(VmCodeIs(
        Vm([&](Code* out) {
            l->EmitVmAddress(&vm, DtypeLong, out, nullptr, 0);
            l->EmitVmStoreElement(&vm, DtypeLong, out, nullptr, 0);
            l->EmitVmAddress(&vm, DtypeRef, out, nullptr, 0);
        }),
        Bytes({PSHA_W, 0x40, 0x01, PSHIS_D, PSHA_W, 0x40, 0x01, POPIS_D, PSHA_W, 0x40, 0x01}),
        VmFragment()));
    EXPECT_EQ(Messages(), "");
}

TEST_F(BasedTest, CNamesAMacroOfAPointerToTheBase) {
    // C lists dimensions in reverse: (0 To 3, 0 To 1) has 4 and 2 elements and becomes [2][4].
    DimRecord grid = Dims({{0, 3}, {0, 1}});
    ReferenceVar* b = Based("b", DtypeByte, ExprTerm::NewUnsignedInteger(main, 0x0100));
    ReferenceVar* m = Based("m", DtypeInt, ExprTerm::NewUnsignedInteger(main, 0x0200), &grid);
    for (ReferenceVar* v : {b, m}) ASSERT_EQ(v->Check(), 0);
    // Not public: defined where it is declared (or declared ahead), once.
    EXPECT_EQ(C([&](Code* out) { EXPECT_TRUE(b->EmitCDefinition(0, &c, out, 1)); }),
              "#define mmain_vv_b ((uint8_t *)(256))\n");
    // The second request returns false and writes nothing, so the macro is not defined twice.
    EXPECT_EQ(C([&](Code* out) { EXPECT_FALSE(b->EmitCDefinition(0, &c, out, 1)); }), "");
    // The first call already writes the type and the macro, and the second adds nothing. An array
    // needs a named type, so that its macro can dereference a pointer to the whole array.
    EXPECT_EQ(C([&](Code* out) {
                  m->EmitCDefinition(0, &c, out, 2);
                  m->EmitCDefinition(0, &c, out, 1);
              }),
              "typedef int16_t vt_1[2][4];\n"
              "#define mmain_vv_m (*(vt_1 *)(512))\n");
}

// All bases are faulty but the last, and each faulty one is to give a single error.
TEST_F(BasedTest, BaseChecks) {
    DimRecord none;
    ReferenceVar* self =
        Based("self", DtypeByte, ExprTerm::NewName(main, "self", nullptr, false, true));
    // A String constant as base fails because an address has to be an integral value.
    ReferenceVar* text = Based("text", DtypeByte, ExprTerm::NewString(main, "abc", true));
    ReferenceVar* ref = Based("ref", DtypeInt, ExprTerm::NewUnsignedInteger(main, 0x10));
    ref->SetFlagBits(VarByRef, VarByRef);
    // Empty dimensions with the unbounded flag: Check gives the array one dimension from 1 to
    // 32767.
    ReferenceVar* open =
        Based("open", DtypeLong, ExprTerm::NewUnsignedInteger(main, 0x20), &none, true);
    EXPECT_EQ(self->Check(), 1);
    // After the recursion is found, the type is undefined and the base dropped, so later steps do
    // not follow the variable back to itself.
    EXPECT_EQ(self->DataType(), DtypeUndefined);
    EXPECT_FALSE(self->IsBased());
    EXPECT_EQ(text->Check(), 1);
    EXPECT_EQ(ref->Check(), 1);
    EXPECT_EQ(open->Check(), 0);
    EXPECT_EQ(open->DimensionCount(), 1u);
    EXPECT_EQ(open->LowBound(0), 1);
    EXPECT_EQ(open->HighBound(0), 32767);
    EXPECT_EQ(Messages(),
              "/src/main.bas:7: Error: based variable \"self\" is recursively defined\n"
              "/src/main.bas:7: Error: \"text\": base expression must be integral, actual type "
              "is String\n"
              "/src/main.bas:7: Error: \"ref\": a Based variable cannot be a Reference\n"
              "3 errors.\n");
}

// A base held in a frame slot is read through it; a String is based only there.
TEST_F(BasedTest, FramePointerBaseAndStrings) {
    ReferenceVar* w = Based("w", DtypeInt, new ExprRefAddr(4, main));
    // The factories make String variables of their own classes: these are made here.
    ReferenceVar string("s", DtypeStr, main), fixed("t", DtypeStr, main);
    // Pointers, so that these objects are used like the declared variable. They live on the stack
    // of the test and are not checked, only used to generate code.
    ReferenceVar* s = &string;
    ReferenceVar* t = &fixed;
    s->SetBase(new ExprRefAddr(6, main), false);
    t->SetBase(ExprTerm::NewUnsignedInteger(main, 0x0300), false);
    // Slot 4 holds the Integer's address, so one instruction reads or writes through it. For the
    // String the read pushes the content of slot 6, and the store writes through it.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             w->EmitVmAddress(&vm, DtypeInt, out, nullptr, 0);
                             w->EmitVmStoreElement(&vm, DtypeInt, out, nullptr, 0);
                             s->EmitVmAddress(&vm, DtypeStr, out, nullptr, 0);
                             s->EmitVmStoreElement(&vm, DtypeStr, out, nullptr, 0);
                         }),
                         Bytes({PSHIR_W, 4, 0, POPIR_W, 4, 0, PSHR_W, 6, 0, POPIR_S, 6, 0}),
                         VmFragment()));
    // The String with a constant base has no code form, and asking for it is an internal error.
    EXPECT_EQ(InternalErrorOf([&] {
                  Vm([&](Code* out) { t->EmitVmAddress(&vm, DtypeStr, out, nullptr, 0); });
              }),
              "unsupported Based type");
}

TEST_F(BasedTest, ElementsOfABasedArray) {
    DimRecord ten = Dims({{1, 10}});
    ReferenceVar* a = Based("a", DtypeInt, ExprTerm::NewUnsignedInteger(main, 0x0200), &ten);
    ASSERT_EQ(a->Check(), 0);
    ExprList third(ExprTerm::NewByte(main, 3));
    // Element 3 of an array from 1 lies (3 - 1) * 2 = 4 bytes behind the base, at 0x0204. Unlike a
    // plain variable, an element is accessed through its pushed address even when base and index
    // are constant.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             a->EmitVmAddress(&vm, DtypeInt, out, &third, 0);
                             a->EmitVmStoreElement(&vm, DtypeInt, out, &third, 0);
                         }),
                         Bytes({PSHI_W, 0x04, 0x02, PSHIS_W, PSHI_W, 0x04, 0x02, POPIS_W}),
                         VmFragment()));
}

// The two structures differ in their member type, so the single error can only come from the
// bounded String.
TEST_F(BasedTest, BasedStructuresHoldNoStrings) {
    auto* named = static_cast<Struct*>(main->DeclareStruct("Named", true));
    StructMember* text = named->AddMember("text", nullptr, DtypeStrBounded, SymPublic, main, 3);
    text->SetStringLengthExpr(ExprTerm::NewByte(main, 8));
    auto* plain = static_cast<Struct*>(main->DeclareStruct("Plain", true));
    plain->AddMember("n", nullptr, DtypeInt, SymPublic, main, 4);
    ReferenceVar* n = Based("n", DtypeStruct, ExprTerm::NewUnsignedInteger(main, 0x0200));
    ReferenceVar* p = Based("p", DtypeStruct, ExprTerm::NewUnsignedInteger(main, 0x0300));
    // The structure is named before Check, which has to look through its members.
    n->SetTypeName("Named");
    p->SetTypeName("Plain");
    EXPECT_EQ(n->Check(), 1);
    EXPECT_EQ(p->Check(), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:7: Error: a based variable that is a structure cannot contain string "
              "members\n1 error.\n");
}

}  // namespace
