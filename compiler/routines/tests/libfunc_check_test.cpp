// The checks of library calls: availability, the routines' own rules before and after
// the ordinary argument check, the system routine a call needs, and the constant pin,
// channel and mode arguments checked when the code is written.
#include "compiler/routines/tests/lib_fixture.h"

#include "compiler/routines/parameter.h"
#include "compiler/target/device.h"

namespace {

// Builds library calls as expression trees, runs the argument check on them and compares the
// complete diagnostic text, so a missing, extra or reordered message fails a test. A call is made
// with a source line, checked either as a value or, with mode 3, as a statement, and its messages
// are read back from the compiler's shared diagnostics. Some tests also look at what a successful
// check leaves behind: folded values, a replaced argument, a bound system routine. The module
// language and the target device are shared state that stays set until changed, so the order of
// the steps within a test matters.
class LibCheckTest : public LibTest {
protected:
    // The messages of checking one call written at line 5.
    std::string Messages(ExprTerm* call, int32_t mode = 0) {
        // Diagnostics accumulate in the compiler, so they are dropped first; otherwise the text of
        // an earlier call would be part of this comparison.
        compiler.Diagnostics().Release();
        Check(call, mode);
        return MessageLines();
    }
};

TEST_F(LibCheckTest, AvailabilityForTheModeCodeTypeAndTarget) {
    Var("n", DtypeInt, 0x100);
    // Made in a Vandrel module, refused in a BasicX one before its arguments are looked at.
    Routine("DelayCycles");
    main->SetLanguage(LangBasicX);
    // The argument is a name that is never declared. The exact match on a single message shows
    // that the check stops at availability and does not go on to the arguments.
    EXPECT_EQ(
        Messages(Call("DelayCycles", {Name("nothing")}, 5), 3),
        "/src/main.bas:5: Error: library routine \"DelayCycles\" is not available in BasicX\n");
    main->SetLanguage(LangVandrel);
    // With the language restored, the same routine passes the language test and is refused for the
    // next reason, the VM target.
    EXPECT_EQ(Messages(Call("DelayCycles", {Int(10)}, 5), 3),
              "/src/main.bas:5: Error: library routine \"DelayCycles\" is not available for VM "
              "devices\n");
    UseDevice(CodeTypeC, "ESP8266");
    EXPECT_EQ(
        Messages(Call("CPUsleep", {}, 6), 3),
        "/src/main.bas:6: Error: library routine \"CPUsleep\" is only available for AVR devices\n");
    UseDevice(CodeTypeC, "ATmega328P");
    EXPECT_EQ(Messages(Call("Wifi.Connect", {}, 7), 3),
              "/src/main.bas:7: Error: library routine \"Wifi.Connect\" is only available for the "
              "ESP8266\n");
}

TEST_F(LibCheckTest, ParameterCountsOfTheRoutines) {
    Var("q", DtypeByte, 0x100, 1, 40);
    Var("b", DtypeByte, 0x140);
    Var("ok", DtypeBool, 0x141);
    // The accepted counts are 3 and 5, not a range: a timeout as fourth argument is refused
    // without the variable that receives the outcome.
    EXPECT_EQ(Messages(Call("GetQueue", {Name("q"), Name("b"), Int(1), Real(0.5)}, 5), 3),
              "/src/main.bas:5: Error: \"GetQueue\" requires 3 or 5 parameters, 4 provided\n");
    EXPECT_EQ(Messages(Call("GetQueue", {Name("q"), Name("b"), Int(1)}), 3), "");
    EXPECT_EQ(Messages(Call("GetQueue", {Name("q"), Name("b"), Int(1), Real(0.5), Name("ok")}), 3),
              "");
    // On a TQ device the command mode takes one Boolean or Byte.
    for (const char* name : {"TQCmdMode", "VMCmdMode"})
        EXPECT_EQ(Messages(Call(name, {Int(1), Int(2)}, 8), 3),
                  std::string("/src/main.bas:8: Error: \"") + name +
                      "\" requires 1 Boolean or Byte parameter, 2 provided\n");
    EXPECT_EQ(Messages(Call("TQCmdMode", {Int(1)}), 3), "");
    EXPECT_EQ(Messages(Call("LBound", {}, 9)),
              "/src/main.bas:9: Error: \"LBound\" requires 1 or 2 parameters, 0 provided\n");
}

TEST_F(LibCheckTest, SameTypeRulesOfMaxMinAndIIf) {
    Var("a", DtypeInt, 0x100);
    Var("f", DtypeBool, 0x102);
    // The untyped constant 5 adapts to the Integer beside it. The real constant 5.0 in the next
    // call does not, although its value is whole.
    EXPECT_EQ(Messages(Call("Max", {Name("a"), Int(5)})), "");
    EXPECT_EQ(
        Messages(Call("Max", {Name("a"), Real(5.0)}, 5)),
        "/src/main.bas:5: Error: the parameters to \"Max\" must be of the same type, parameter 1: "
        "Integer, parameter 2: " +
            std::string(DataTypeName(DtypeReal)) + "\n");
    // Only the second and third arguments are compared with each other; the Boolean condition
    // takes no part, so matching its type does not help the third argument.
    EXPECT_EQ(
        Messages(Call("IIf", {Name("f"), Name("a"), Name("f")}, 6)),
        "/src/main.bas:6: Error: the second and third parameters to \"IIf\" must be of the same "
        "type, parameter 2: Integer, parameter 3: Boolean\n");
    EXPECT_EQ(Messages(Call("IIf", {Name("f"), Name("a"), Int(1)})), "");
}

TEST_F(LibCheckTest, ArrayBoundsAndSizes) {
    Var("arr", DtypeByte, 0x100, 1, 10);
    Var("x", DtypeByte, 0x120);
    // A by-reference array without dimensions of its own: its extent is unknown inside the
    // routine, so UBound and SizeOf must refuse it while LBound can still answer.
    Caller()->AddParameter("p", DtypeByte, PassByRef, true, nullptr);
    EXPECT_EQ(Messages(Call("UBound", {Name("p")}, 5)),
              "/src/main.bas:5: Error: \"UBound\", parameter 1 cannot refer to a parameter\n");
    EXPECT_EQ(Messages(Call("LBound", {Name("p")})), "");
    EXPECT_EQ(Messages(Call("UBound", {Name("x")}, 6)),
              "/src/main.bas:6: Error: \"UBound\", parameter 1 must be an array name\n");
    // The array has one dimension, so 2 names none; the same call with 1 is accepted below.
    EXPECT_EQ(Messages(Call("UBound", {Name("arr"), Int(2)}, 7)),
              "/src/main.bas:7: Error: \"UBound\", parameter 2 must be a constant referring to a "
              "dimension of the array\n");
    ExprTerm* upper = Call("UBound", {Name("arr"), Int(1)});
    EXPECT_EQ(Messages(upper), "");
    // The bound is a compile-time fact of the declaration, so a checked call must fold to it, here
    // 10.
    ExprTerm* folded = upper->GetConstValue(DtypeAny);
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded->Word(), 10u);
    EXPECT_EQ(Messages(Call("SizeOf", {Int(3)}, 8)),
              "/src/main.bas:8: Error: \"SizeOf\", parameter 1 must be a variable, array or data "
              "type name\n");
    EXPECT_EQ(Messages(Call("SizeOf", {Name("p")}, 9)),
              "/src/main.bas:9: Error: \"SizeOf\", array \"p\" passed by reference has an unknown "
              "size\n");
    ExprTerm* size = Call("SizeOf", {Name("arr")});
    EXPECT_EQ(Messages(size), "");
    ASSERT_NE(size->GetConstValue(DtypeAny), nullptr);
    // Ten elements of one byte each give 10. It equals the upper bound above only because the
    // element is a Byte.
    EXPECT_EQ(size->GetConstValue(DtypeAny)->Word(), 10u);
}

TEST_F(LibCheckTest, BasicXLimits) {
    main->SetLanguage(LangBasicX);
    Var("s", DtypeStr, 0x100);
    Var("i", DtypeInt, 0x110);
    struct {
        // The table holds functions rather than calls, so a call is built in the loop just before
        // it is checked, not while the table is being filled.
        std::function<ExprTerm*()> call;
        const char* message;
    } cases[] = {
        {[this] { return Call("GetDayOfWeek", {Int(1)}, 5); },
         "/src/main.bas:5: Error: for BasicX \"GetDayOfWeek\" takes no parameters\n"},
        {[this] { return Call("CByte", {Name("s")}, 5); },
         "/src/main.bas:5: Error: \"CByte\", conversion from String to Byte is not supported for "
         "BasicX\n"},
        {[this] { return Call("CuInt", {Real(2.5)}, 5); },
         "/src/main.bas:5: Error: \"CuInt\", conversion from Single to UnsignedInteger is not "
         "supported "
         "for BasicX\n"},
        {[this] {
             // One call breaks two rules and both are reported, in argument order: the first fault
             // does not end the check.
             return Call("Mid", {Str("abc"), Int(1)}, 5);
         },
         "/src/main.bas:5: Error: for BasicX the first parameter to \"Mid\" cannot be a literal "
         "string\n"
         "/src/main.bas:5: Error: for BasicX the third parameter to \"Mid\" must be supplied\n"},
        {[this] {
             return Call("Asc", {Name("s"), Int(2)}, 5);
         },
         "/src/main.bas:5: Error: for BasicX a second parameter to \"Asc\" is not supported\n"},
        {[this] {
             return Call("GetBit", {Name("s"), Name("i")}, 5);
         },
         "/src/main.bas:5: Error: for BasicX the second parameter to \"GetBit\" must be of type "
         "Byte\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Messages(c.call()), c.message);
}

TEST_F(LibCheckTest, StringConversionsBindTheSystemRoutineWhereTheVmLacksIt) {
    UseDevice(CodeTypeVm, "TQ24");
    Var("s", DtypeStr, 0x100);
    EXPECT_EQ(Messages(Call("CByte", {Name("s")})), "");
    LibFunc* cbyte = Routine("CByte");
    // The check passes without a message but has a side effect: the conversion routine is now
    // bound to a system routine that does the work on this device.
    ASSERT_NE(cbyte->SystemRoutine(), nullptr);
    EXPECT_STREQ(cbyte->SystemRoutine()->Name(), "$StrToVal");
    // Both spellings must share one system routine; a separate binding for either would break this
    // comparison.
    EXPECT_EQ(Routine("CByte$")->SystemRoutine(), cbyte->SystemRoutine());
    EXPECT_EQ(
        Messages(Call("CType", {Int(1), Str("String")}, 6)),
        "/src/main.bas:6: Error: invoking \"CType\" in this manner is invalid for VM devices\n");
}

// A constant 0 given where a buffer is expected is replaced in the argument list itself, so later
// steps see the null symbol and not a number. The index counts from 0: 3 is the fourth argument,
// the 0 after the zero write count, and 5 is the real buffer, which must stay as written.
TEST_F(LibCheckTest, ZeroBuffersBecomeTheNullArgument) {
    Var("buf", DtypeByte, 0x100, 1, 4);
    ExprTerm* call = Call("I2CCmd", {Int(1), Int(0x50), Int(0), Int(0), Int(2), Name("buf")});
    EXPECT_EQ(Messages(call), "");
    Symbol* fourth = call->Arguments()->GetExpr(3)->GetSymbol();
    ASSERT_NE(fourth, nullptr);
    EXPECT_STREQ(fourth->Name(), "!!NullParm");
    EXPECT_EQ(call->Arguments()->GetExpr(5)->GetSymbol()->Name(), std::string("buf"));
}

TEST_F(LibCheckTest, DelaysOutOfRangeWarn) {
    ASSERT_EQ(compiler.GetDevice()->rtcFrequency, 512u);
    // At 512 ticks a second, 100 seconds are 51200 ticks, which fit in 16 bits; 200 seconds are
    // 102400, which do not. The result is a warning, not an error.
    EXPECT_EQ(Messages(Call("Delay", {Real(100.0)}, 5), 3), "");
    EXPECT_EQ(Messages(Call("Delay", {Real(200.0)}, 6), 3),
              "/src/main.bas:6: Warning(3): \"Delay\", parameter 1 is out of range\n");
}

TEST_F(LibCheckTest, BuffersMustHoldWhatTheRoutineWrites) {
    // Four bytes lie below both minimums tested here, 10 for a queue and 6 for the serial number.
    Var("small", DtypeByte, 0x100, 1, 4);
    EXPECT_EQ(Messages(Call("OpenQueue", {Name("small")}, 5), 3),
              "/src/main.bas:5: Warning(3): \"OpenQueue\", the size of a queue must be at least 10 "
              "bytes\n");
    EXPECT_EQ(
        Messages(Call("SerialNumber", {Name("small")}, 6), 3),
        "/src/main.bas:6: Warning(3): \"SerialNumber\", the size of the supplied buffer must be at "
        "least 6 bytes\n");
    main->SetLanguage(LangBasicX);
    // The size warning does not replace the BasicX rule: both messages appear, the warning first.
    EXPECT_EQ(Messages(Call("OpenQueue", {Name("small")}, 7), 3),
              "/src/main.bas:7: Warning(3): \"OpenQueue\", the size of a queue must be at least 10 "
              "bytes\n"
              "/src/main.bas:7: Error: \"OpenQueue\", the second parameter must be specified in "
              "BasicX mode\n");
    // The language must go back before the next call, which expects the Vandrel wording of the
    // rule about the second parameter.
    main->SetLanguage(LangVandrel);
    Caller()->AddParameter("p", DtypeByte, PassByRef, true, nullptr);
    // With no dimensions the queue size cannot be taken from the array, so leaving it out is an
    // error here, whereas the dimensioned array above only drew a warning.
    EXPECT_EQ(
        Messages(Call("OpenQueue", {Name("p")}, 8), 3),
        "/src/main.bas:8: Error: \"OpenQueue\", the second parameter must be specified unless the "
        "first parameter has explicit dimensions\n");
}

// Constant pins and pin modes are checked against the device when the code is written.
TEST_F(LibCheckTest, ConstantArgumentsAgainstTheDevice) {
    auto constArgs = [&](ExprTerm* call) {
        compiler.Diagnostics().Release();
        EXPECT_EQ(Check(call, 3), 0) << MessageLines();
        // This is a separate step after the ordinary check, which has to succeed first. The
        // messages of both steps are returned together, so an empty text means that neither
        // complained.
        static_cast<LibFunc*>(call->GetSymbol())->CheckConstArgs(call->Arguments());
        return MessageLines();
    };
    EXPECT_EQ(constArgs(Call("PutPin", {Int(5), Int(1)})), "");
    EXPECT_EQ(
        constArgs(Call("PutPin", {Int(99), Int(1)}, 5)),
        "/src/main.bas:5: Warning(3): parameter 1 of PutPin, pin 99 (&H63) is not a valid I/O pin "
        "for target device \"TQ24a\"\n");
    // Mode 12 is refused without reference to a device, while mode 9 below is refused for this
    // device by name; the two cases keep the messages distinct.
    EXPECT_EQ(constArgs(Call("PutPin", {Int(5), Int(12)}, 6)),
              "/src/main.bas:6: Warning(3): parameter 2 of PutPin, pin mode value is invalid\n");
    EXPECT_EQ(
        constArgs(Call("PutPin", {Int(5), Int(9)}, 7)),
        "/src/main.bas:7: Warning(3): parameter 2 of PutPin, pin mode value is invalid for target "
        "device \"TQ24a\"\n");
}

}  // namespace
