// System variables: TQVM access by absolute address and bit mask, and the C text of
// device registers with the word-access macros.
#include "compiler/model/tests/declared_fixture.h"

#include "compiler/model/sysvariable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/isr.h"
#include "compiler/tree/term.h"

namespace {

using SysVariableTest = DeclaredFixture;

// The expected bytes hold each address low byte first, so 0x0123 appears as 0x23, 0x01 after its
// opcode.
TEST_F(SysVariableTest, TqvmAccessByAddressAndMask) {
    SysVariable flag("Flag", DtypeBool, 0x0123, main);
    SysVariable field("Field", DtypeByte, 0x0124, main);
    SysVariable counter("Counter", DtypeUInt, 0x0126, main);
    SysVariable ticks("Ticks", DtypeULong, 0x0128, main);
    flag.SetBitMask(0x20);
    field.SetBitMask(0x0C);
    EXPECT_FALSE(flag.IsAddressable());
    EXPECT_TRUE(counter.IsAddressable());
    EXPECT_TRUE(VmCodeIs(
        Vm([&](Code* out) {
            // A single-bit flag is read as a whole byte by address and then tested against its
            // mask 0x20.
            flag.EmitVmAddress(&vm, DtypeBool, out, nullptr, 0);
            // A wider field first pushes its address, and the mask 0x0C goes with the instruction
            // that reads or writes the bits. The store has the same form with a pop.
            field.EmitVmAddress(&vm, DtypeByte, out, nullptr, 0);
            field.EmitVmStoreElement(&vm, DtypeByte, out, nullptr, 0);
            counter.EmitVmAddress(&vm, DtypeByte, out, nullptr, 0);  // narrowed
            counter.EmitVmStoreElement(&vm, DtypeUInt, out, nullptr, 0);
            // The last argument is added to the address: 0x0128 + 2 = 0x012A.
            ticks.EmitVmAddress(&vm, DtypeULong, out, nullptr, 2);
            ticks.EmitVmStoreElement(&vm, DtypeULong, out, nullptr, 0);
            // DtypeRef asks for the address, so just the location is pushed and no bit is tested.
            flag.EmitVmAddress(&vm, DtypeRef, out, nullptr, 0);  // whatever the mask
        }),
        Bytes({PSHA_B, 0x23,   0x01, TST_B,   0x20,   PSHI_W, 0x24, 0x01,   PSHIS_T, 0x0C,
               PSHI_W, 0x24,   0x01, POPIS_T, 0x0C,   PSHA_B, 0x26, 0x01,   POPA_W,  0x26,
               0x01,   PSHA_D, 0x2A, 0x01,    POPA_D, 0x28,   0x01, PSHI_W, 0x23,    0x01}),
        VmFragment()));
    // A string location has no direct access form.
    SysVariable text("Text", DtypeStr, 0x0200, main);
    EXPECT_EQ(InternalErrorOf([&] {
                  Vm([&](Code* out) { text.EmitVmAddress(&vm, DtypeStr, out, nullptr, 0); });
              }),
              "unsupported system variable type");
    EXPECT_EQ(InternalErrorOf([&] {
                  Vm([&](Code* out) { text.EmitVmStoreElement(&vm, DtypeStr, out, nullptr, 0); });
              }),
              "unsupported system variable type");
}

// Only the Symbol check runs, and the level stays where it is.
TEST_F(SysVariableTest, NoVariableChecksAndNoTracking) {
    SysVariable odd("Register.9bad", DtypeStr, 0x10, main);
    EXPECT_EQ(odd.Check(), 0);
    EXPECT_TRUE(odd.CheckDone());
    // RaiseLevel answers true without changing anything, so the level has to be taken beforehand
    // to show it.
    const int16_t level = odd.Level();
    EXPECT_TRUE(odd.RaiseLevel(3));
    EXPECT_EQ(odd.Level(), level);
    EXPECT_FALSE(odd.IsValueTracked());
    EXPECT_FALSE(odd.IsDataItem());
    EXPECT_TRUE(odd.IsSystemDefined());
    EXPECT_STREQ(odd.KindName(), "system variable");
    EXPECT_EQ(Messages(), "");
}

TEST_F(SysVariableTest, DeviceRegistersInC) {
    // Without a C text of its own a register takes the name after "Register." in capitals, here
    // TCNT1; the register given "OCR1A" below shows that SetCText overrides this.
    SysVariable tcnt1("Register.tcnt1", DtypeUInt, 0x84, main);
    SysVariable portb("Register.portb", DtypeByte, 0x25, main);
    SysVariable named("Register.Timer", DtypeUInt, 0x86, main);
    for (SysVariable* r : {&tcnt1, &portb, &named}) r->SetDeviceRegister(true);
    named.SetCText("OCR1A");
    std::unique_ptr<Expression> five(ExprTerm::NewByte(main, 5));
    five->InferType(0);
    // An AVR reads a 16-bit register in two byte accesses, and an interrupt between them could mix
    // two values. Word registers therefore go through an atomic macro, while a byte register such
    // as PORTB is accessed directly.
    EXPECT_EQ(C([&](Code* out) { tcnt1.Emit(&c, out); }), "VD_RD_WORD_ATOMIC(&TCNT1)");
    EXPECT_EQ(C([&](Code* out) { tcnt1.Emit(&c, out, true); }), "&TCNT1");
    EXPECT_EQ(C([&](Code* out) { named.Emit(&c, out); }), "VD_RD_WORD_ATOMIC(&OCR1A)");
    EXPECT_EQ(C([&](Code* out) { portb.Emit(&c, out); }), "PORTB");
    EXPECT_EQ(C([&](Code* out) {
                  tcnt1.EmitStrAssign(&c, out, DtypeUInt, nullptr, nullptr, five.get());
              }),
              "VD_WR_WORD_ATOMIC(&TCNT1, 5);");
    EXPECT_EQ(C([&](Code* out) {
                  portb.EmitStrAssign(&c, out, DtypeByte, nullptr, nullptr, five.get());
              }),
              "PORTB = 5;");
    // Inside an atomic block, or in an interrupt routine, the plain macros do.
    c.atomicNesting = 1;
    EXPECT_EQ(C([&](Code* out) { tcnt1.Emit(&c, out); }), "VD_RD_WORD(&TCNT1)");
    // Set back so that the interrupt routine alone accounts for the plain macro in the next case.
    c.atomicNesting = 0;
    ISR isr("TIMER1_OVF", "TIMER1_OVF_vect", nullptr, main, 0);
    c.currentProcedure = &isr;
    EXPECT_EQ(C([&](Code* out) {
                  tcnt1.EmitStrAssign(&c, out, DtypeUInt, nullptr, nullptr, five.get());
              }),
              "VD_WR_WORD(&TCNT1, 5);");
    // The routine is local to the test and the generator belongs to the fixture, which outlives
    // it, so the pointer is cleared before it would dangle.
    c.currentProcedure = nullptr;
}

}  // namespace
