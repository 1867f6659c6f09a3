// Call-target lists: resolving their names, one global list per procedure name, and the
// indirect call sites a code buffer records.
#include "compiler/routines/calltargets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/routines/procedure.h"

namespace {

using testing::HasSubstr;

// An initialised Program Memory vector (attribute bits 30 set, 31 clear) and a table.
constexpr uint32_t ProgMemVector = 0x40000000;
constexpr uint32_t ProgMemTable = 0x80000000;

class CallTargetsTest : public CompilerTest {
protected:
    CallTargetsTest() {
        Declare(Proc("Handler", SymPublic));
        Declare(Proc("Other", SymPublic));
        Declare(Proc("Jump", SymPublic | ProcBased));
        Declare(Proc("Hidden", SymPrivate | ProcBased));
        Declare(new KindSym("Limit", SymConstant, main));
        Declare(new KindSym("Vectors", SymProgMem, main, ProgMemVector));
        Declare(new KindSym("Table", SymProgMem, main, ProgMemTable));
    }

    // Based is set by the procedure's base expression, not by its declaration flags.
    Procedure* Proc(const char* name, uint32_t flags) {
        auto* procedure = new Procedure(name, 12, main, 0);
        procedure->SetFlagBits(flags, flags);
        return procedure;
    }

    void Declare(Symbol* symbol) {
        ASSERT_TRUE(main->GetSymTab(true, SymTabModule)->Add(symbol)) << symbol->Name();
    }

    CallTargets* List(const char* procedure, std::initializer_list<const char*> names) {
        auto* list = new StringList(true);
        for (const char* name : names) list->Add(name);
        return new CallTargets(procedure, list, 12, main);
    }

    std::string TargetNames(CallTargets* list) {
        std::string text;
        for (int32_t i = 0; list->Targets() && i < list->Targets()->Count(); i++)
            text += std::string(static_cast<Symbol*>(list->Targets()->GetAt(i))->Name()) + " ";
        return text;
    }

    Module* main = compiler.NewModule("Main", "/src/Main.bas");
};

TEST_F(CallTargetsTest, ResolvesProceduresAndInitializedProgMem) {
    std::unique_ptr<CallTargets> list(
        List("Jump", {"Handler", "Limit", "vectors", "Table", "Nope", "Other"}));
    EXPECT_EQ(list->Resolve(false), 3);
    EXPECT_EQ(TargetNames(list.get()), "Handler Vectors Other ");
    EXPECT_STREQ(static_cast<Symbol*>(list->GetProcedure())->Name(), "Jump");
    std::string messages = Messages();
    for (const char* name : {"Limit", "Table", "Nope"})
        EXPECT_THAT(messages, HasSubstr(std::string("Main.bas:12: Error: \"") + name +
                                        "\" is neither a procedure nor an initialized ProgMem "
                                        "data item"));
    EXPECT_EQ(list->Resolve(false), 0);  // once
}

TEST_F(CallTargetsTest, AssociatedProcedureErrors) {
    const struct {
        const char* procedure;
        bool global;
        int32_t errors;
        const char* message;
    } cases[] = {
        {"Missing", false, 1, "unknown procedure \"Missing\""},
        {"Handler", false, 1, "\"Handler\" is not a Based procedure"},
        {"Limit", false, 1, "\"Limit\" is not a Based procedure"},
        {"Hidden", true, 1,
         "\"Hidden\" must be public when associated with a global CallTarget list"},
        {"Hidden", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CallTargets> list(List(c.procedure, {"Handler"}));
        EXPECT_EQ(list->Resolve(c.global), c.errors) << c.procedure;
        EXPECT_THAT(Messages(), HasSubstr(c.message ? c.message : ""));
        EXPECT_EQ(list->GetProcedure() != nullptr, c.errors == 0) << c.procedure;
    }
}

// A later global list for the same procedure name, written in another case, takes the
// earlier one's place (the earlier one is deleted).
TEST_F(CallTargetsTest, GlobalListsOnePerProcedureName) {
    EXPECT_EQ(compiler.AddGlobalCallTargets(List("Jump", {"Handler"})), 0);
    EXPECT_EQ(compiler.AddGlobalCallTargets(List("Hidden", {"Handler"})), 1);
    CallTargets* replacement = List("JUMP", {"Other"});
    EXPECT_EQ(compiler.AddGlobalCallTargets(replacement), 0);
    EXPECT_EQ(compiler.GlobalCallTargets()->Count(), 2);
    EXPECT_EQ(compiler.GlobalCallTargets()->GetAt(0), replacement);

    EXPECT_EQ(ResolveCallTargets(compiler.GlobalCallTargets(), true), 1);  // Hidden is Private
    Symbol* jump = main->GetSymTab(false)->Lookup("Jump");
    EXPECT_EQ(compiler.FindGlobalCallTargets(jump), replacement);
    EXPECT_EQ(TargetNames(replacement), "Other ");
    EXPECT_EQ(compiler.FindGlobalCallTargets(nullptr), nullptr);
    EXPECT_EQ(compiler.FindGlobalCallTargets(main->GetSymTab(false)->Lookup("Other")), nullptr);

    std::unique_ptr<CallTargets> unnamed(List(nullptr, {"Handler"}));
    EXPECT_FALSE(unnamed->SameName(replacement));
    EXPECT_FALSE(replacement->SameName(unnamed.get()));
}

// Filing the same list again keeps it in its place, and a missing list is refused:
// neither may leave a freed or null entry behind.
TEST_F(CallTargetsTest, GlobalListFiledTwiceOrNull) {
    CallTargets* jump = List("Jump", {"Handler"});
    EXPECT_EQ(compiler.AddGlobalCallTargets(jump), 0);
    EXPECT_EQ(compiler.AddGlobalCallTargets(jump), 0);
    EXPECT_LT(compiler.AddGlobalCallTargets(nullptr), 0);
    EXPECT_EQ(compiler.AddGlobalCallTargets(List("Hidden", {"Handler"})), 1);
    ASSERT_EQ(compiler.GlobalCallTargets()->Count(), 2);
    EXPECT_EQ(compiler.GlobalCallTargets()->GetAt(0), jump);
    EXPECT_EQ(ResolveCallTargets(compiler.GlobalCallTargets(), true), 1);  // Hidden is Private
}

// A module keeps one list per procedure name too; its check resolves them, and a
// procedure without a module list finds the global one.
TEST_F(CallTargetsTest, ModuleListsOnePerProcedureName) {
    main->AddCallTargets(List("Jump", {"Handler"}));
    main->AddCallTargets(List("jump", {"Other", "Limit"}));
    CallTargets* hidden = List("Hidden", {"Handler"});
    main->AddCallTargets(hidden);
    CallTargets* global = List("Jump", {"Handler"});
    compiler.AddGlobalCallTargets(global);
    EXPECT_EQ(main->Check(), 1);  // Limit; a Private procedure is fine in a module
    EXPECT_THAT(Messages(), HasSubstr("\"Limit\" is neither a procedure"));
    Symbol* jump = main->GetSymTab(false)->Lookup("Jump");
    ASSERT_NE(main->FindCallTargets(jump), nullptr);
    EXPECT_EQ(TargetNames(main->FindCallTargets(jump)), "Other ");
    EXPECT_EQ(main->FindCallTargets(main->GetSymTab(false)->Lookup("Hidden")), hidden);

    Module* other = compiler.NewModule("Other", "/src/Other.bas");
    EXPECT_EQ(ResolveCallTargets(compiler.GlobalCallTargets(), true), 0);
    EXPECT_EQ(other->FindCallTargets(jump), global);
}

// The call sites of a buffer travel with their code when it is appended or moved.
TEST(CallSitesTest, OffsetsMoveWithTheirCode) {
    ObjPtrList targets;
    Code source;
    source.FillBytes(0, 10);
    EXPECT_EQ(source.AddCallTargets(2, &targets), 0);
    EXPECT_EQ(source.AddCallTargets(8, &targets), 1);

    Code destination;
    destination.FillBytes(0, 100);
    destination.AppendRange(&source, 5, 5);  // takes the site at 8 only
    ASSERT_NE(destination.callSites, nullptr);
    ASSERT_EQ(destination.callSites->Count(), 1);
    auto* moved = static_cast<CallTargets*>(destination.callSites->GetAt(0));
    EXPECT_EQ(moved->GetCodeOffset(), 103u);
    EXPECT_EQ(moved->Targets(), &targets);
    EXPECT_EQ(source.callSites->GetAt(1), nullptr);

    destination.ShiftFixups(4, 103);
    EXPECT_EQ(moved->GetCodeOffset(), 107u);
    destination.ShiftFixups(4, 108);
    EXPECT_EQ(moved->GetCodeOffset(), 107u);

    int32_t use = -1;
    bool undetermined = false;
    EXPECT_EQ(destination.IndirectCallStackUse(nullptr, 50, use, undetermined), 0);
    EXPECT_TRUE(undetermined);  // no site there
    EXPECT_EQ(use, 0);
}

}  // namespace
