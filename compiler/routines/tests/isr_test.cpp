// Interrupt routines: the checks of their attributes and target, and their C heads.
#include "compiler/routines/isr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/routines/procblock.h"
#include "compiler/target/codegen.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/statement.h"

namespace {

using testing::HasSubstr;

// Shared by the C and TQVM tests: the constructor picks the device, then the code type, and only
// then makes the module. A derived fixture changes the target through the two constructor
// arguments, so no test switches it midway.
class IsrTest : public CompilerTest {
protected:
    explicit IsrTest(const char* device = "ATmega328P", int32_t codeType = CodeTypeC)
        : CompilerTest(VANDREL_BIN_DIR "/vandrel") {
        compiler.SetTargetDevice(LookupDeviceName(device), nullptr, nullptr);
        compiler.SetCodeType(codeType);
        main = compiler.NewModule("Main", "/src/Main.bas");
        main->SetWarningBits(WarnQuestionableCode, 0);
    }

    // A Public ISR of the module, with a statement in its body when asked.
    ISR* MakeIsr(uint32_t attributes, const char* aliasOf = nullptr, bool statement = false,
                 uint32_t access = SymPublic) {
        // The counter keeps the names distinct (~TIMER0_OVF1, ~TIMER0_OVF2 and so on), as each
        // routine must be accepted by the same symbol table. The vector name stays the same, so
        // expected heads don't depend on how many routines came before.
        std::string name = "~TIMER0_OVF" + std::to_string(++made);
        auto* isr = new ISR(name.c_str(), "TIMER0_OVF_vect", nullptr, main, attributes);
        // The mask limits the change to the access bits; the attributes given to the constructor
        // stay set.
        isr->SetFlagBits(access, SymAccessMask);
        // Messages about the routine carry this line, hence "Main.bas:7" in the expected texts.
        isr->SetLine(7);
        if (aliasOf) isr->SetAliasOf(aliasOf);
        if (statement) isr->AddStatement(new Statement(isr->Body()), 8);
        EXPECT_TRUE(main->GetSymTab(true, SymTabModule)->Add(isr));
        return isr;
    }

    std::string Head(ISR* isr) {
        Code out(CodeTypeC);
        isr->WritePrototype(compiler.GetCodeGen(), &out, 1);
        return TextOf(out);
    }

    // Returns all the text in the routine's own buffer, not just what this call added, so call it
    // once per routine.
    std::string Generated(ISR* isr) {
        isr->EmitCode(compiler.GetCodeGen(), isr->CodeBuffer());
        return TextOf(*isr->CodeBuffer());
    }

    Module* main;
    int made = 0;
};

TEST_F(IsrTest, HeadsByAttribute) {
    ISR* empty = MakeIsr(ProcEmpty);
    EXPECT_EQ(empty->Check(), 0) << Messages();
    EXPECT_EQ(Generated(empty), "EMPTY_INTERRUPT(TIMER0_OVF_vect);\n");

    ISR* alias = MakeIsr(0, "INT0_vect");
    EXPECT_EQ(Generated(alias), "ISR(TIMER0_OVF_vect, ISR_ALIASOF(INT0_vect));\n");

    // Naked wins over Empty here, so the statement is accepted; with Empty alone the same body is
    // an error, as CheckErrors shows.
    ISR* naked = MakeIsr(ProcNaked | ProcEmpty, nullptr, true);
    EXPECT_EQ(naked->Check(), 0) << Messages();
    EXPECT_EQ(Head(naked), "ISR(TIMER0_OVF_vect, ISR_NAKED)");
    EXPECT_EQ(Head(MakeIsr(0, nullptr, true)), "ISR(TIMER0_OVF_vect)");

    // One buffer serves all three requests, so text written by an earlier one would still show in
    // the last comparison.
    Code prototype(CodeTypeC);
    naked->WritePrototype(compiler.GetCodeGen(), &prototype, 0);
    EXPECT_EQ(prototype.Size(), 0u);  // no prototype line
    // Asked for its prototype among the definitions, an ISR writes nothing: a head
    // without a body would not compile.
    naked->WritePrototype(compiler.GetCodeGen(), &prototype, CHeadPrototype);
    EXPECT_EQ(prototype.Size(), 0u);
    EXPECT_TRUE(naked->EmitCDefinition(0, compiler.GetCodeGen(), &prototype, CHeadPrototype));
    EXPECT_EQ(TextOf(prototype), "");
    // The warning comes from the Check call above. Its streamed Messages() is evaluated only if
    // that assertion fails, so the text is still there to read.
    EXPECT_THAT(Messages(), HasSubstr("Warning(4): the Naked attribute takes precedence over "
                                      "the Empty attribute"));
}

// Without the alias, Naked with no statement would be an error. Here Check returns 0 and instead
// clears the three attribute bits with a warning for each, so the flags are tested after it.
TEST_F(IsrTest, AliasDropsItsAttributes) {
    ISR* alias = MakeIsr(ProcNaked | ProcEmpty | ProcOverride, "INT0_vect");
    EXPECT_EQ(alias->Check(), 0);
    EXPECT_FALSE(alias->HasOverride());
    EXPECT_EQ(alias->Flags() & (ProcNaked | ProcEmpty | ProcOverride), 0u);
    EXPECT_TRUE(alias->IsReferenced());  // never called, never dropped
    std::string messages = Messages();
    for (const char* attribute : {"Naked", "Empty", "Override"})
        EXPECT_THAT(messages, HasSubstr(std::string("Main.bas:7: Warning(4): the ") + attribute +
                                        " attribute is ignored for an ISR aliased to another ISR"));
    EXPECT_EQ(Generated(alias), "ISR(TIMER0_OVF_vect, ISR_ALIASOF(INT0_vect));\n");
}

// Each case breaks a single rule, so Check must count exactly one error.
TEST_F(IsrTest, CheckErrors) {
    const struct {
        uint32_t attributes;
        bool statement;
        uint32_t access;
        const char* message;
    } cases[] = {
        {0, false, SymPrivate, "Error: ISR procedure \"~TIMER0_OVF1\" must be Public"},
        {ProcNaked, false, SymPublic,
         "Error: an ISR with the Naked attribute must contain at least one statement"},
        {ProcEmpty, true, SymPublic,
         "Error: an ISR with the Empty attribute must not contain any statements"},
    };
    for (const auto& c : cases) {
        ISR* isr = MakeIsr(c.attributes, nullptr, c.statement, c.access);
        EXPECT_EQ(isr->Check(), 1) << c.message;
        EXPECT_THAT(Messages(), HasSubstr(c.message));
    }
    // The three cases above used up numbers 1 to 3, which makes this one ~TIMER0_OVF4. It has no
    // statement either, but that is an error only with Naked.
    ISR* withParameter = MakeIsr(0);
    withParameter->AddParameter("x", 2, PassByVal, false, nullptr);
    EXPECT_EQ(withParameter->Check(), 1);
    EXPECT_THAT(Messages(), HasSubstr("ISR procedure \"~TIMER0_OVF4\" must have no parameters"));
}

TEST_F(IsrTest, OverrideIsKept) {
    ISR* isr = MakeIsr(ProcOverride | ProcUsed | SymPublic);
    EXPECT_TRUE(isr->HasOverride());
    // MakeIsr sets Public itself, so only the dropped ProcUsed bit shows that the constructor
    // filters its attributes.
    EXPECT_EQ(isr->Flags() & ProcUsed, 0u);  // only Naked, Override and Empty are taken
}

class IsrVmTest : public IsrTest {
protected:
    IsrVmTest() : IsrTest("TQ24", CodeTypeVm) {}
};

TEST_F(IsrVmTest, OnlyForNativeTargets) {
    // Public and with a statement, the routine breaks no other rule, so the single error is due to
    // the target.
    ISR* isr = MakeIsr(0, nullptr, true);
    EXPECT_EQ(isr->Check(), 1);
    EXPECT_THAT(Messages(), HasSubstr("Error: ISR procedures can only be used for native mode "
                                      "targets"));
    EXPECT_EQ(isr->EmitCode(compiler.GetCodeGen(), isr->CodeBuffer()), 0u);
}

}  // namespace
