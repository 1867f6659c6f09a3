// The compiler's own procedures and lists: "$init", the interrupt routines, the
// stack-use pragmas, the processor's registers and the owner of the image buffers.
#include <gtest/gtest.h>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/devtables.h"

namespace {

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
    compiler.AddIsr(nullptr);
    EXPECT_EQ(compiler.IsrProcedures().Count(), 1);
}

TEST_F(CompilerProcsTest, StackUsePragmaEntries) {
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    bool created = false;
    Symbol* entry = compiler.AddStackUsePragma(main, "Worker", 40, created);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(created);
    EXPECT_STREQ(entry->Name(), "Main.Worker");
    EXPECT_EQ(entry->Value(), 40u);
    EXPECT_EQ(entry->GetModule(), main);
    EXPECT_EQ(compiler.AddStackUsePragma(main, "worker", 60, created), entry);
    EXPECT_FALSE(created);
    EXPECT_EQ(entry->Value(), 40u);  // the first value stays
    EXPECT_EQ(compiler.AddStackUsePragma(main, "", 1, created), nullptr);
    EXPECT_EQ(compiler.AddStackUsePragma(nullptr, "Worker", 1, created), nullptr);
    EXPECT_FALSE(created);
}

TEST_F(CompilerProcsTest, RegistersOfTheProcessor) {
    int32_t address = -1;
    const char* alias = "x";
    EXPECT_EQ(compiler.RegisterInfo("PORTB", address, alias), 0);  // no device yet
    EXPECT_EQ(address, 0);
    EXPECT_EQ(alias, nullptr);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    EXPECT_EQ(compiler.RegisterInfo("PORTB", address, alias), 2);
    EXPECT_EQ(address, 0x25);
    EXPECT_EQ(compiler.RegisterInfo("SP", address, alias), 5);
    EXPECT_EQ(address, 0x5D);
    EXPECT_EQ(compiler.RegisterInfo("NOSUCH", address, alias), 0);
    EXPECT_EQ(address, 0);
}

}  // namespace
