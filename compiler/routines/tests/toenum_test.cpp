// Enumeration conversions: "To" and an enumeration's name, made by the scope lookup on
// first use; a call passes its argument on without code of its own.
#include "compiler/routines/toenum.h"

#include <gtest/gtest.h>

#include <string>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

class ToEnumTest : public testing::Test {
protected:
    ToEnumTest() {
        auto* color = static_cast<Enum*>(main->DeclareEnum("Color", false));
        color->AddOwned(new EnumMember("Red", nullptr, main));
        main->DeclareConstant("Total", 3, ExprTerm::NewUnsignedInteger(main, 1), false);
    }

    Compiler compiler{"/opt/vandrel/vandrel"};
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
};

TEST_F(ToEnumTest, MadeByTheLookupOnce) {
    Symbol* found = main->FindSymbol("tocolor", nullptr, 0, 0);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->Kind(), SymEnumConversion);
    auto* conversion = static_cast<ToEnum*>(found);
    EXPECT_STREQ(conversion->Name(), "ToColor");
    EXPECT_STREQ(conversion->TypeName(), "Color");
    EXPECT_EQ(conversion->DataType(), 19);
    EXPECT_TRUE(conversion->IsBuiltIn());
    ASSERT_EQ(conversion->ParamCount(), 1);
    EXPECT_STREQ(conversion->GetParam(0)->Name(), "Parm1");
    EXPECT_EQ(conversion->GetParam(0)->DataType(), DtypeAnyIntegral);
    EXPECT_EQ(main->FindSymbol("TOCOLOR", nullptr, 0, 0), found);

    // No declaration flag is taken.
    conversion->SetFlags(SymPublic | ProcInline);
    EXPECT_EQ(conversion->Flags() & (SymPublic | ProcInline), 0u);

    // Only an enumeration has a conversion.
    for (const char* name : {"To", "ToTotal", "ToNothing"})
        EXPECT_EQ(main->FindSymbol(name, nullptr, 0, 0), nullptr) << name;
}

// A conversion of a constant writes the constant as an UnsignedInteger and no call.
TEST_F(ToEnumTest, CallWritesOnlyItsArgument) {
    auto* conversion = static_cast<ToEnum*>(main->FindSymbol("ToColor", nullptr, 0, 0));
    ASSERT_NE(conversion, nullptr);
    TQVM_CodeGen vm;
    ExprList args(ExprTerm::NewUnsignedInteger(main, 2));
    Code call, argument;
    EXPECT_EQ(conversion->EmitCall(&vm, 19, nullptr, 1, &args, &call), 5);
    args.GenerateCode(&vm, 5, &argument);
    ASSERT_GT(call.Size(), 0u);
    EXPECT_TRUE(VmCodeIs(CodeBytes(call), CodeBytes(argument), VmFragment()));
    EXPECT_EQ(conversion->EmitCode(&vm, conversion->CodeBuffer()), 0u);
    EXPECT_FALSE(conversion->HasCode());
    EXPECT_TRUE(conversion->AcceptsArgType(nullptr, 18));
    EXPECT_TRUE(conversion->RaiseLevel(3));
}

}  // namespace
