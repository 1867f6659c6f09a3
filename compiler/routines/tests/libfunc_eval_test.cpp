// Constant evaluation of library calls beyond the calls that also run: the limits of
// the rules, the target routines, and the calls that are not folded or are simplified.
#include "compiler/routines/tests/lib_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

class LibEvalTest : public LibTest {
protected:
    // The folded value of a checked call as its dump shows it; "-" when it does not fold.
    std::string Folded(ExprTerm* call, int32_t wanted = DtypeAny) {
        EXPECT_EQ(Check(call), 0) << MessageLines();
        ExprTerm* value = call->GetConstValue(wanted, 1);
        if (!value) return "-";
        std::string text = Dump(value);
        delete value;
        return text;
    }
};

TEST_F(LibEvalTest, FoldedValues) {
    struct {
        std::function<ExprTerm*()> call;
        const char* folded;
    } cases[] = {
        // The lowest Integer is its own absolute value, as the code computes it.
        {[this] { return Call("Abs", {Typed(DtypeInt, -32768)}); }, "-32768"},
        {[this] { return Call("FixI", {Real(40000.7)}); }, "32767"},
        {[this] { return Call("CByte", {Real(-1.0)}); }, "255"},
        {[this] {
             return Call("Signum", {Typed(DtypeSng, std::numeric_limits<double>::quiet_NaN())});
         },
         "-1.0"},
        {[this] {
             return Call("StrFind", {Str("abcabc"), Str("c"), Int(0)});
         },
         "255"},
        {[this] {
             return Call("StrCompare", {Str(""), Str("x")});
         },
         "-1"},
        {[this] { return Call("Asc", {Str("abc")}); }, "97"},
        {[this] {
             return Call("Left", {Str("abc"), Int(5)});
         },
         "\"abc\""},
        {[this] { return Call("CStrHex", {Typed(DtypeInt, -2)}); }, "\"fffe\""},
        {[this] {
             return Call("MakeWord", {Int(0x34), Int(0x12)});
         },
         "4660"},
        {[this] {
             return Call("ParityCheck", {Int(3), Typed(DtypeBool, 0)});
         },
         "True"},
        {[this] {
             return Call("ParityCheck", {Int(7), Typed(DtypeBool, 0)});
         },
         "False"},
        {[this] { return Call("FlipBits", {Typed(DtypeByte, 1)}); }, "128"},
        // An untyped integer written negative computes as Long, any other as UnsignedLong.
        {[this] {
             return Call("Min", {Int(-2), Int(1)});
         },
         "-2"},
        {[this] {
             return Call("Shr", {Int(-300), Int(2)});
         },
         "-75"},
        {[this] {
             return Call("Shr",
                         {At(ExprTerm::NewConstant(main, DtypeIntegral, 4294967280.0)), Int(4)});
         },
         "268435455"},
        {[this] { return Call("TargetHas", {Str("Wifi.Connect")}); }, "False"},
        {[this] { return Call("TargetHas", {Str("PutPin")}); }, "True"},
    };
    for (const auto& c : cases) {
        ExprTerm* call = c.call();
        EXPECT_EQ(Folded(call), c.folded) << Dump(call);
    }
    // The mathematical functions fold real constants only.
    ExprList one(Int(1));
    EXPECT_EQ(Routine("ACos")->Evaluate(DtypeAny, &one, 0, 0), nullptr);
}

TEST_F(LibEvalTest, TargetFactsOfTheEsp8266) {
    UseDevice(CodeTypeC, "ESP8266");
    EXPECT_EQ(Folded(Call("TargetHas", {Str("Wifi.Connect")})), "True");
    ExprTerm* address = Call("Net.Address", {Int(192), Int(168), Int(1), Int(2)});
    EXPECT_EQ(Check(address), 0) << MessageLines();
    ExprTerm* value = address->GetConstValue(DtypeAny);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Word(), 0x0201A8C0u);
}

// A BasicX module folds no library call.
TEST_F(LibEvalTest, BasicXSuppressesFolding) {
    main->SetLanguage(LangBasicX);
    EXPECT_EQ(Folded(Call("Len", {Str("abcd")})), "-");
}

// With "useless-code" a conversion of a value of its own type is the value itself.
TEST_F(LibEvalTest, RedundantConversionsAreSimplified) {
    Var("i", DtypeInt, 0x100);
    ExprTerm* call =
        At(ExprTerm::NewName(Caller()->Body(), "CInt", new ExprList(Name("i")), true, true));
    call->SetContext(Caller()->Body(), Caller());
    ASSERT_EQ(Check(call), 0);
    Expression* simpler = SimplifyExpr(call, DtypeInt);
    std::unique_ptr<Expression> owned(simpler);
    EXPECT_EQ(Dump(simpler), "i");
    ExprTerm* kept = Call("CLng", {Name("i")});
    ASSERT_EQ(Check(kept), 0);
    EXPECT_EQ(Routine("CLng")->Simplify(kept, kept->Arguments()), kept);
}

}  // namespace

// Under constant propagation a call with a known value becomes that value.
TEST_F(LibEvalTest, ConstantCallsBecomeTheirValue) {
    auto* args = new ExprList(Str("abcdef"));
    args->Append(Int(2), false);
    ExprTerm* call = At(ExprTerm::NewName(Caller()->Body(), "Right", args, true, true));
    call->SetContext(Caller()->Body(), Caller());
    ASSERT_EQ(Check(call), 0);
    std::unique_ptr<Expression> simpler(SimplifyExpr(call, DtypeStr));
    EXPECT_EQ(Dump(simpler.get()), "\"ef\"");
}
