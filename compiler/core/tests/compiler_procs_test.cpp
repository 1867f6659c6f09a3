// The compiler's own procedures and lists: "$init", the interrupt routines, the
// stack-use pragmas, the processor's registers and the owner of the image buffers.
#include <gtest/gtest.h>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/persistvar.h"
#include "compiler/model/progvar.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/devtables.h"

namespace {

// Checks what a compiler holds right after construction and how its lists take in symbols. Each
// test gets its own compiler from the fixture, so registrations and the chosen device never carry
// over from one test to another. The tests hand symbols, often locals of the test body, to the Add
// calls and then read the lists back by count and address. Repeated and null arguments are passed
// on purpose, since a list must take an item once and ignore null. The register and RAM tests
// depend on order: they query first without a device, then after SetTargetDevice.
class CompilerProcsTest : public testing::Test {
protected:
    Compiler compiler{VANDREL_BIN_DIR "/vandrel"};
};

TEST_F(CompilerProcsTest, InitProcedureAndOwnerSymbol) {
    Procedure* init = compiler.InitProcedure();
    ASSERT_NE(init, nullptr);
    EXPECT_STREQ(init->Name(), "$init");
    EXPECT_EQ(init->DataType(), 12);
    EXPECT_EQ(init->GetModule(), compiler.GetSystemModule());
    EXPECT_TRUE(init->IsReferenced());
    EXPECT_TRUE(init->NoCallOverhead());
    // No source has been compiled, so there is no boot or entry procedure yet, while "$init"
    // exists from construction on.
    EXPECT_EQ(compiler.BootProcedure(), nullptr);
    EXPECT_EQ(compiler.EntryProcedure(), nullptr);
    ASSERT_NE(compiler.OwnerSymbol(), nullptr);
    EXPECT_STREQ(compiler.OwnerSymbol()->Name(), "$compiler");
    EXPECT_EQ(compiler.ImageHeader().Size(), 0u);
    EXPECT_EQ(compiler.ProgramCode().Size(), 0u);
}

TEST_F(CompilerProcsTest, IsrsAreFiledOnce) {
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    Procedure isr("~INT0", 12, main, SymPublic);
    compiler.AddIsr(&isr);
    compiler.AddIsr(&isr);
    // Three calls leave one entry: the second finds the same pointer already filed and the null is
    // dropped.
    compiler.AddIsr(nullptr);
    EXPECT_EQ(compiler.IsrProcedures().Count(), 1);
}

TEST_F(CompilerProcsTest, StackUsePragmaEntries) {
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    bool created = false;
    // The entry is named after module and procedure joined by a dot, and created reports whether
    // this call made it.
    Symbol* entry = compiler.AddStackUsePragma(main, "Worker", 40, created);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(created);
    EXPECT_STREQ(entry->Name(), "Main.Worker");
    EXPECT_EQ(entry->Value(), 40u);
    EXPECT_EQ(entry->GetModule(), main);
    // The lookup ignores case, so "worker" finds the entry of "Worker"; the 60 is dropped.
    EXPECT_EQ(compiler.AddStackUsePragma(main, "worker", 60, created), entry);
    EXPECT_FALSE(created);
    EXPECT_EQ(entry->Value(), 40u);  // the first value stays
    // An empty name or a null module yields no entry. The repeat above already left created false,
    // so the last check shows that refused calls don't set it.
    EXPECT_EQ(compiler.AddStackUsePragma(main, "", 1, created), nullptr);
    EXPECT_EQ(compiler.AddStackUsePragma(nullptr, "Worker", 1, created), nullptr);
    EXPECT_FALSE(created);
}

TEST_F(CompilerProcsTest, RegistersOfTheProcessor) {
    // Neither start value is a result the first lookup may leave, so the checks prove that a
    // failed lookup still writes both outputs.
    int32_t address = -1;
    const char* alias = "x";
    EXPECT_EQ(compiler.RegisterInfo("PORTB", address, alias), 0);  // no device yet
    EXPECT_EQ(address, 0);
    EXPECT_EQ(alias, nullptr);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    EXPECT_EQ(compiler.RegisterInfo("PORTB", address, alias), 2);
    // Data-space address: I/O address 0x05 plus the 0x20 offset of the AVR register file. SP
    // likewise is 0x3D + 0x20 = 0x5D.
    EXPECT_EQ(address, 0x25);
    EXPECT_EQ(compiler.RegisterInfo("SP", address, alias), 5);
    EXPECT_EQ(address, 0x5D);
    EXPECT_EQ(compiler.RegisterInfo("NOSUCH", address, alias), 0);
    // The address still held 0x5D from SP, so the zero shows that a miss clears it.
    EXPECT_EQ(address, 0);
}

// The internal RAM starts where the chip's SRAM does, whatever the code type's RAM start.
TEST_F(CompilerProcsTest, InternalRamBaseIsTheChipsSram) {
    EXPECT_EQ(compiler.InternalRamBase(), 0u);  // no device
    const struct {
        const char* device;
        uint32_t base;
    } cases[] = {{"ATmega328P", 0x100}, {"ATmega2560", 0x200}, {"ATmega32", 0x60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_NE(LookupDeviceName(c.device), 0u);
        // The same compiler is retargeted each time, so a base remembered from the previous chip
        // would fail here.
        compiler.SetTargetDevice(LookupDeviceName(c.device), nullptr, nullptr);
        for (int32_t codeType : {CodeTypeVm, CodeTypeC}) {
            compiler.SetCodeType(codeType);
            EXPECT_EQ(compiler.InternalRamBase(), c.base);
        }
    }
    compiler.SetRamStart(0x400);  // a given RAM start moves the variables, not the chip's RAM
    // The loop ended on ATmega32, hence 0x60 and not 0x400.
    EXPECT_EQ(compiler.InternalRamBase(), 0x60u);
}

// Each data item goes to the list of its kind, once; frame variables and other kinds stay out.
TEST_F(CompilerProcsTest, DataItemsClassesAndTasksAreFiledOnce) {
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    // No storage class is set on "l", which makes it the frame variable that must stay out of the
    // lists.
    Variable word("w", DtypeInt, main), local("l", DtypeInt, main);
    BitVariable bit("b", DtypeBit, main), ownBit("o", DtypeBit, main);
    PersistVar persistent("p", DtypeInt, main);
    ProgVar table("t", DtypeByte, 0, main);
    Procedure task("Worker", 12, main, SymPublic);
    word.SetStorageClass(StorageStatic);
    bit.SetStorageClass(StorageStatic);
    bit.SetOwnStorage(false);  // packed with the module's other bits
    ownBit.SetStorageClass(StorageStatic);
    for (Symbol* item : {static_cast<Symbol*>(&word), static_cast<Symbol*>(&local),
                         static_cast<Symbol*>(&bit), static_cast<Symbol*>(&ownBit),
                         static_cast<Symbol*>(&persistent), static_cast<Symbol*>(&table),
                         static_cast<Symbol*>(&task), static_cast<Symbol*>(nullptr)}) {
        compiler.AddDataItem(item);
        compiler.AddDataItem(item);
    }
    // Order of filing is kept. The bit with its own storage counts as an ordinary RAM variable,
    // while the packed one goes to the bit list below.
    ASSERT_EQ(compiler.RamVariables().Count(), 2);
    EXPECT_EQ(compiler.RamVariables().GetAt(0), &word);
    EXPECT_EQ(compiler.RamVariables().GetAt(1), &ownBit);
    ASSERT_EQ(compiler.BitNibVariables().Count(), 1);
    EXPECT_EQ(compiler.BitNibVariables().GetAt(0), &bit);
    ASSERT_EQ(compiler.PersistentVariables().Count(), 1);
    EXPECT_EQ(compiler.PersistentVariables().GetAt(0), &persistent);
    ASSERT_EQ(compiler.ProgMemItems().Count(), 1);
    EXPECT_EQ(compiler.ProgMemItems().GetAt(0), &table);

    compiler.AddClass(nullptr);
    EXPECT_EQ(compiler.ClassList().Count(), 0);
    // Each start of a task is kept; the task procedure once.
    compiler.AddTask(nullptr, &task);
    compiler.AddTask(nullptr, &task);
    EXPECT_EQ(compiler.TaskProcedureList().Count(), 1);
    // Both calls pass null as the first argument, which records no start, though the procedure is
    // still listed.
    EXPECT_EQ(compiler.TaskStarts().Count(), 0);
}

}  // namespace
