// Persistent variables: TQVM system calls, the C runtime calls and macros, and the
// device check.
#include "compiler/model/tests/declared_fixture.h"

#include <memory>

#include "compiler/model/persistvar.h"
#include "compiler/model/structure.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/device.h"
#include "compiler/tree/term.h"

namespace {

// Checks that persistent variables are reached through calls and not as ordinary memory: system
// calls in TQVM code, runtime functions in C. A test first picks a device and code type, then
// declares checked variables at fixed addresses and compares what their emitters write. The device
// must come first, because the variable's check asks whether it has EEPROM at all. The last two
// tests look at declarations that this check refuses.
class PersistTest : public DeclaredFixture {
protected:
    // Takes a variable through the steps that come before code generation: declare, check, mark as
    // used, place. The fixed address makes the expected bytes predictable. It suits only
    // declarations without errors, so the tests of refused ones call Declare themselves.
    PersistVar* Persistent(const char* name, int32_t type, uint32_t address,
                           const DimRecord* dims = nullptr) {
        auto* v = Declare<PersistVar>(name, type, dims, DeclPersistent, 4);
        EXPECT_EQ(v->Check(), 0) << name;
        v->MarkUsed();
        v->SetAddress(address, false);
        return v;
    }

    // No statement is checked around this term, so its type is inferred here, before an emitter
    // gets to see it. The caller owns the term and lends it out as a plain pointer.
    std::unique_ptr<Expression> Value(uint32_t n) {
        std::unique_ptr<Expression> value(ExprTerm::NewByte(main, n));
        value->InferType(0);
        return value;
    }
};

TEST_F(PersistTest, TqvmAccessGoesThroughSystemCalls) {
    Target("TQ24", CodeTypeVm);
    PersistVar* b = Persistent("b", DtypeByte, 0x0010);
    PersistVar* w = Persistent("w", DtypeInt, 0x0012);
    PersistVar* s = Persistent("s", DtypeStrBounded, 0x0020);
    // To its users the variable is a plain String; the bounded form is kept apart as its string
    // kind.
    EXPECT_EQ(s->DataType(), DtypeStr);
    EXPECT_EQ(s->StringKind(), DtypeStrBounded);
    // A number is read or written by pushing the address, then its size in bytes, 1 for the Byte
    // and 2 for the Integer, before the call. Strings push the address alone, as they have calls
    // of their own. Asked for as DtypeRef, the variable pushes its address and makes no call.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) {
                             b->EmitVmAddress(&vm, DtypeByte, out, nullptr, 0);
                             s->EmitVmAddress(&vm, DtypeStr, out, nullptr, 0);
                             w->EmitVmStoreElement(&vm, DtypeInt, out, nullptr, 0);
                             s->EmitVmStoreElement(&vm, DtypeStr, out, nullptr, 0);
                             w->EmitVmAddress(&vm, DtypeRef, out, nullptr, 0);
                             // Offset 1 is added to the address at once, 0x12 + 1 = 0x13. The size
                             // follows the type asked for, so one byte of the Integer is read.
                             w->EmitVmLoad(&vm, DtypeByte, out, nullptr, 1);
                         }),
                         Bytes({PSHI_W,        0x10,   0x00,  PSHI_B,      1,     SCALL,
                                SC_PERS_READ,  PSHI_W, 0x20,  0x00,        SCALL, SC_PERS_RDSTR,
                                PSHI_W,        0x12,   0x00,  PSHI_B,      2,     SCALL,
                                SC_PERS_WRITE, PSHI_W, 0x20,  0x00,        SCALL, SC_PERS_WRSTR,
                                PSHI_W,        0x12,   0x00,  PSHI_W,      0x13,  0x00,
                                PSHI_B,        1,      SCALL, SC_PERS_READ}),
                         VmFragment(4)));
    // A whole structure is copied between memories as a block.
    std::unique_ptr<Expression> from(ExprTerm::NewUnsignedInteger(main, 0x10));
    std::unique_ptr<Expression> to(ExprTerm::NewUnsignedInteger(main, 0x0200));
    from->InferType(0);
    to->InferType(0);
    EXPECT_TRUE(
        VmCodeIs(Vm([&](Code* out) {
                     // In both directions the persistent address is pushed first, then the address
                     // in the other memory, then the byte count. For the write the first term is
                     // therefore the destination, whatever its name says.
                     b->EmitVmBlockRead(&vm, out, from.get(), to.get(), 6);
                     b->EmitVmBlockWriteStack(&vm, out, from.get(), 8, 6);
                 }),
                 Bytes({PSHI_W, 0x10, 0x00, PSHI_W, 0x00, 0x02, PSHI_W, 6, 0, SCALL, SC_GET_PERS,
                        PSHI_W, 0x10, 0x00, PSHS_A, 6,    0,    PSHI_W, 6, 0, SCALL, SC_PUT_PERS}),
                 VmFragment()));
    // A whole structure has no single value to push, so loading it as one is an internal error;
    // the block calls above are the way to move it.
    EXPECT_EQ(InternalErrorOf([&] {
                  Vm([&](Code* out) { b->EmitVmLoad(&vm, DtypeStruct, out, nullptr, 0); });
              }),
              "unsupported Persistent variable type");
    EXPECT_FALSE(w->QueryCapability(3));
    EXPECT_FALSE(w->IsIntegral());
    EXPECT_STREQ(w->KindName(), "Persistent variable");
    EXPECT_EQ(Messages(), "");
}

// On AVR chips the data is an element of the vdPersistVars image, the user area behind
// the system area: the name is a macro of the dereferenced element at the offset into
// that area, and the calls take its address.
TEST_F(PersistTest, AvrCReadsAndWritesThroughTheRuntime) {
    Target("ATmega328P", CodeTypeC);
    // Only this variable has its definition written below, so only its address is counted from the
    // start of the user area. The start is taken off again there, which leaves index 3.
    PersistVar* i = Persistent("i", DtypeInt, compiler.PersistentStart() + 3);
    PersistVar* u = Persistent("u", DtypeUInt, 5);
    PersistVar* d = Persistent("d", DtypeDoub, 7);
    std::unique_ptr<Expression> five = Value(5);
    // The runtime reads a word without a sign, so the Integer needs the cast to int16_t and the
    // UInteger does not.
    EXPECT_EQ(C([&](Code* out) { i->Emit(&c, out); }), "(int16_t)vdPersistReadWord(&mmain_vv_i)");
    EXPECT_EQ(C([&](Code* out) { u->Emit(&c, out); }), "vdPersistReadWord(&mmain_vv_u)");
    EXPECT_EQ(C([&](Code* out) { d->Emit(&c, out); }), "vdPersistReadFloat(&mmain_vv_d)");
    EXPECT_EQ(C([&](Code* out) { u->Emit(&c, out, true); }), "(uint8_t *)&mmain_vv_u");
    // The pointer is cast to bytes before 5 is added; on a word pointer the same 5 would move ten
    // bytes.
    EXPECT_EQ(C([&](Code* out) { u->EmitReadText(&c, out, DtypeByte, five.get()); }),
              "vdPersistReadByte((uint8_t *)(&mmain_vv_u) + 5)");
    EXPECT_EQ(
        C([&](Code* out) { i->EmitStrAssign(&c, out, DtypeInt, nullptr, nullptr, five.get()); }),
        "vdPersistWriteWord(&mmain_vv_i, 5);");
    // The type passed for the assignment picks the call, so one byte is written although the
    // variable is a Double. The same term serves as offset and as value.
    EXPECT_EQ(C([&](Code* out) { d->EmitAssignAt(&c, out, DtypeByte, five.get(), five.get(), 0); }),
              "vdPersistWriteByte((uint8_t *)(&mmain_vv_d) + 5, 5);");
    // A module's own variable is written in every pass.
    EXPECT_EQ(C([&](Code* out) { EXPECT_TRUE(i->EmitCDefinition(0, &c, out, 1)); }),
              "#define mmain_vv_i (*(int16_t *)&vdPersistVars[3])\n");
    EXPECT_EQ(InternalErrorOf([&] {
                  C([&](Code* out) {
                      u->EmitStrAssign(&c, out, DtypeStruct, nullptr, nullptr, five.get());
                  });
              }),
              "unexpected assignment type");
    EXPECT_EQ(Messages(), "");
}

TEST_F(PersistTest, DevicesWithoutEepromRefuseThem) {
    Target("ATmega328P", CodeTypeC);
    // Clearing the size turns a chip that has EEPROM into one without, so the test needs no
    // special device.
    compiler.GetDevice()->processor->eepromSize = 0;
    auto* v = Declare<PersistVar>("p", DtypeByte, nullptr, DeclPersistent, 4);
    EXPECT_EQ(v->Check(), 1);
    EXPECT_EQ(v->Check(), 0);  // once
    EXPECT_EQ(Messages(),
              "/src/main.bas:4: Error: the target device \"atmega328P\" does not "
              "support Persistent data items\n1 error.\n");
}

// Persistent memory holds plain bytes: no packed bits, no allocated or fixed strings.
TEST_F(PersistTest, StructureContent) {
    Target("ATmega328P", CodeTypeVm);
    auto* flags = static_cast<Struct*>(main->DeclareStruct("Flags", true));
    // Each of the three structures has a single member, so the result of a check can be traced to
    // that kind of member alone.
    flags->AddMember("on", nullptr, DtypeBit, SymPublic, main, 2);
    auto* named = static_cast<Struct*>(main->DeclareStruct("Named", true));
    StructMember* text = named->AddMember("text", nullptr, DtypeStrBounded, SymPublic, main, 3);
    // The bounded string has a length of its own and is accepted; the fixed-length one below is
    // refused although it has a length too.
    text->SetStringLengthExpr(ExprTerm::NewByte(main, 8));
    auto* fixed = static_cast<Struct*>(main->DeclareStruct("Fixed", true));
    StructMember* code = fixed->AddMember("code", nullptr, DtypeStrFixed, SymPublic, main, 4);
    code->SetStringLengthExpr(ExprTerm::NewByte(main, 4));
    struct Case {
        const char* name;
        const char* type;
        int32_t errors;
    } cases[] = {{"f", "Flags", 1}, {"n", "Named", 0}, {"x", "Fixed", 1}};
    uint32_t line = 10;
    for (const Case& k : cases) {
        auto* v = Declare<PersistVar>(k.name, DtypeStruct, nullptr, DeclPersistent, line++);
        // The structure is found by this name during the check, so it has to be set first.
        v->SetTypeName(k.type);
        EXPECT_EQ(v->Check(), k.errors) << k.type;
    }
    EXPECT_EQ(Messages(),
              "/src/main.bas:10: Error: a Persistent structure may not contain Bit or Nibble "
              "members\n"
              "/src/main.bas:12: Error: a Persistent structure may not contain allocated or "
              "fixed-length string members\n"
              "2 errors.\n");
}

}  // namespace
