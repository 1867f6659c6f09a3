// The built-in lookup and the library routine symbol: names made on first use and kept,
// the mode and target filters, bit literals, system names, routine parameters, names and
// result types.
#include "compiler/routines/tests/lib_fixture.h"

#include "compiler/model/constant.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/device.h"

namespace {

class LookupTest : public LibTest {
protected:
    Symbol* Find(const char* name, int32_t language = LangVandrel, ExprList* args = nullptr) {
        return FindBuiltInSymbol(main, name, language, args);
    }
    // The value of a built-in constant; -1 when the name is no constant.
    int64_t ValueOf(const char* name, int32_t language = LangVandrel) {
        auto* constant = dynamic_cast<Constant*>(Find(name, language));
        ExprTerm* value = constant ? constant->GetValue() : nullptr;
        return value ? int64_t(value->Word()) : -1;
    }
};

TEST_F(LookupTest, BitLiteralsAreEightBinaryDigits) {
    struct {
        const char* name;
        int32_t language;
        int64_t value;
    } cases[] = {
        {"bx0000_0101", LangVandrel, 5},   {"bx1111_0000", LangBasicX, 240},
        {"tq1111_0000", LangVandrel, 240}, {"tq1111_0000", LangBasicX, -1},
        {"bx11110000x", LangVandrel, -1},  {"bx1111200", LangVandrel, -1},
        {"bx_1111_0000", LangVandrel, -1}, {"bx0101", LangVandrel, -1},
    };
    for (const auto& c : cases) {
        DeleteBuiltInSymTab();
        EXPECT_EQ(ValueOf(c.name, c.language), c.value) << c.name << " " << c.language;
    }
    DeleteBuiltInSymTab();
    EXPECT_EQ(Find("bx0000_0101")->DataType(), DtypeByte);
}

TEST_F(LookupTest, ConstantsFollowTheModeAndTargetOfTheirRows) {
    EXPECT_EQ(ValueOf("tqOutputHigh"), 1);
    EXPECT_EQ(Find("TQOUTPUTHIGH"), Find("tqOutputHigh"));
    EXPECT_EQ(Find("true")->DataType(), DtypeBool);
    // Flagged rows are not made in the other mode; the lookup goes on to the routines.
    // True and False are constants in every mode.
    DeleteBuiltInSymTab();
    EXPECT_EQ(Find("true", LangBasicX)->DataType(), DtypeBool);
    EXPECT_EQ(ValueOf("False", LangBasicX), 0);
    EXPECT_EQ(Find("taskReady", LangBasicX), nullptr);
    EXPECT_EQ(Find("bxComparatorToggle", LangVandrel), nullptr);
    EXPECT_EQ(ValueOf("bxComparatorToggle", LangBasicX), 0);
    // AVR-only rows are not made for the ESP8266.
    DeleteBuiltInSymTab();
    UseDevice(CodeTypeC, "ESP8266");
    EXPECT_EQ(Find("bxComparatorToggle", LangBasicX), nullptr);
    EXPECT_EQ(Find("bxPinRisingEdge"), nullptr);
}

TEST_F(LookupTest, SystemNamesAreMadeOnceFromTheirRows) {
    Symbol* tick = Find("Register.RTCTick");
    ASSERT_NE(tick, nullptr);
    EXPECT_NE(dynamic_cast<BuiltInVar*>(tick), nullptr);
    EXPECT_EQ(Find("Register.RTCTick"), tick);
    EXPECT_EQ(tick->DataType(), DtypeLong);
    // seedPRNG stands for Register.seedPRNG; the search ignores case.
    auto* seed = dynamic_cast<BuiltInVar*>(Find("seedPRNG"));
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->Row(), dynamic_cast<BuiltInVar*>(Find("Register.SeedPRNG"))->Row());
    // The classes by flags; read-only rows are not writable.
    EXPECT_NE(dynamic_cast<BuiltInConst*>(Find("Register.CodeSize")), nullptr);
    EXPECT_NE(dynamic_cast<PortPinVar*>(Find("Register.Pin")), nullptr);
    EXPECT_NE(dynamic_cast<BuiltInPersistVar*>(Find("Register.SignOn")), nullptr);
    auto* first = dynamic_cast<Variable*>(Find("Register.FirstTime"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->QueryCapability(1));
    EXPECT_EQ(Find("Register.NoSuchThing"), nullptr);
    // The console speed is the device's.
    auto* speed = dynamic_cast<Constant*>(Find("Register.Console.Speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetValue()->Word(), uint32_t(compiler.GetDevice()->consoleSpeed));
}

TEST_F(LookupTest, NullParmAndTheAssignmentFormOfMid) {
    auto* null = dynamic_cast<NullParmVar*>(Find("!!NullParm"));
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->DimensionCount(), 1u);
    EXPECT_EQ(null->HighBound(0), 20);
    auto* mid = dynamic_cast<LibFunc*>(FindBuiltInSymbol(main, "Mid", LangVandrel, nullptr, true));
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->Id(), LibMidAssign);
    EXPECT_STREQ(mid->ShortName(), "Mid");
    EXPECT_EQ(Routine("Mid")->Id(), LibMid);
}

TEST_F(LookupTest, RoutinesFollowTheirRowsFlags) {
    EXPECT_EQ(Find("GetNetwork"), nullptr);
    EXPECT_EQ(Find("DelayCycles", LangBasicX), nullptr);
    Symbol* cycles = Find("DelayCycles", LangVandrel);
    ASSERT_NE(cycles, nullptr);
    // Once made it is found in every mode; the call check refuses it.
    EXPECT_EQ(Find("DelayCycles", LangBasicX), cycles);
    // A name of a routine found through a scope lookup of the program.
    EXPECT_EQ(main->FindSymbol("PutPin", nullptr, 0, 4), Find("putpin"));
    EXPECT_EQ(main->FindSymbol("@sys.PutPin", nullptr, 0, 4), Find("PutPin"));
}

TEST_F(LookupTest, ConversionsGetTheirStringForm) {
    LibFunc* cbyte = Routine("CByte");
    ASSERT_NE(cbyte, nullptr);
    ASSERT_NE(cbyte->StringForm(), nullptr);
    EXPECT_EQ(cbyte->StringForm(), Routine("CByte$"));
    EXPECT_STREQ(cbyte->StringForm()->ShortName(), "CByte");
    ExprList byString(Str("12"));
    EXPECT_EQ(cbyte->SelectForm(&byString), cbyte->StringForm());
    ExprList byNumber(Int(12));
    EXPECT_EQ(cbyte->SelectForm(&byNumber), cbyte);
    // CType with a String constant as type is its String form from the start.
    DeleteBuiltInSymTab();
    ExprList typed(Name("x"));
    typed.Append(Str("String"), false);
    auto* ctype = dynamic_cast<LibFunc*>(FindBuiltInSymbol(main, "CType", LangVandrel, &typed));
    ASSERT_NE(ctype, nullptr);
    EXPECT_EQ(ctype->Id(), LibCTypeStr);
    EXPECT_FALSE(ctype->HasCode());
}

TEST_F(LookupTest, ParametersComeFromTheSignature) {
    // "S&ww*": ByRef String, two Byte-or-16-bit, the second optional.
    LibFunc* mid =
        dynamic_cast<LibFunc*>(FindBuiltInSymbol(main, "Mid", LangVandrel, nullptr, true));
    Parameter* p = mid->FirstParam();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Name(), "$parm01");
    EXPECT_EQ(p->DataType(), DtypeStr);
    EXPECT_EQ(p->DeclaredPassing(), PassByRef);
    EXPECT_FALSE(p->HasDefault());
    EXPECT_EQ(p->Next()->DataType(), DtypeByteOr16);
    EXPECT_FALSE(p->Next()->HasDefault());
    EXPECT_TRUE(p->Next()->Next()->HasDefault());
    // "b(*b(": an array parameter; optional from the star on.
    Parameter* q = Routine("CloseCom")->GetParam(1);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->IsArrayParam());
    EXPECT_TRUE(q->HasDefault());
    // A digit names an enumeration of the row.
    Parameter* scan = Routine("Wifi.Scan")->FirstParam();
    EXPECT_EQ(scan->DataType(), DtypeUserType);
    EXPECT_STREQ(scan->TypeName(), "WifiScan_t");
    EXPECT_STREQ(Routine("Console.Read")->ShortName(), "Console.Read");
}

TEST_F(LookupTest, ResultTypesDependOnTheCall) {
    LibFunc* adc = Routine("GetADC");
    ExprList one(Int(3));
    EXPECT_EQ(adc->ReturnTypeFor(&one), DtypeInt);
    ExprList two(Int(3));
    two.Append(Name("v"), false);
    EXPECT_EQ(adc->ReturnTypeFor(&two), DtypeSub);
    Var("a", DtypeInt, 0x100);
    ExprTerm* max = Call("Max", {Name("a"), Int(5)});
    EXPECT_EQ(Check(max), 0);
    EXPECT_EQ(max->DataType(), DtypeInt);
    EXPECT_EQ(Routine("Max")->ResultType(nullptr), DtypeUndefined);
    EXPECT_EQ(Routine("CByteArray")->DataType(), DtypeByte);
    EXPECT_EQ(Routine("CType")->ResultType(nullptr), DtypeEnum);
}

TEST_F(LookupTest, DesignatedVariablesOfConversions) {
    Var("v", DtypeInt, 0x100);
    ExprTerm* v = Name("v");
    v->InferType(0);
    ExprList args(v);
    uint32_t offset = 9;
    EXPECT_NE(Routine("CInt")->DesignatedVariable(&args, &offset), nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_NE(Routine("CuLng")->DesignatedVariable(&args, &offset), nullptr);
    EXPECT_EQ(Routine("CLng")->DesignatedVariable(&args, &offset), nullptr);
    EXPECT_EQ(Routine("CBool")->DesignatedVariable(&args, &offset), nullptr);
}

TEST_F(LookupTest, SideEffectsAndForgottenValues) {
    ExprList one(Int(3));
    EXPECT_FALSE(Routine("GetADC")->HasSideEffects(&one));
    ExprList two(Int(3));
    two.Append(Name("v"), false);
    EXPECT_TRUE(Routine("GetADC")->HasSideEffects(&two));
    EXPECT_TRUE(Routine("MemCopy")->HasSideEffects(nullptr));
    EXPECT_FALSE(Routine("Sin")->HasSideEffects(nullptr));
    EXPECT_TRUE(Routine("Sleep")->Row().flags & LibChangesGlobals);
    EXPECT_FALSE(Routine("Sin")->Row().flags & LibChangesGlobals);
}

}  // namespace
