// TQVM code of library calls: the bytes of the routines with code of their own, and
// calls of each group of routines run in the test interpreter, where a call with constant
// arguments prints what its folded value prints.
#include "compiler/routines/tests/lib_fixture.h"

#include <cstring>
#include <functional>

#include "compiler/target/device.h"

namespace {

using vdtest::HexBytes;

class LibVmTest : public LibTest {
protected:
    // The code of a call used as a statemen
    Bytes VmStatement(ExprTerm* call) {
        // Statement calls are checked with 3 as the second argument, here and in RunAfter; calls
        // whose value is used take the default.
        EXPECT_EQ(Check(call, 3), 0) << MessageLines();
        Code code(CodeTypeVm);
        call->GetSymbol()->MarkUsed();
        // Goes straight to the procedure with DtypeSub as the wanted type, so no result is asked
        // for. Generating the term itself, as RunAfter does for its last value, is the way for
        // calls that yield one.
        static_cast<Procedure*>(call->GetSymbol())
            ->EmitCall(&vmgen, DtypeSub, Caller(), 7, call->Arguments(), &code);
        return CodeBytes(code);
    }

    // wanted is the type the surrounding code asks for. Where it differs from the call's own type,
    // the bytes returned include the conversion that follows the call.
    Bytes VmValue(ExprTerm* call, int32_t wanted) {
        EXPECT_EQ(Check(call), 0) << MessageLines();
        return Vm(call, wanted);
    }

    // The folded value of a call, run through the same printing as the call's code.
    std::string RunFolded(ExprTerm* call, int32_t wanted) {
        // The folded term is a new object that belongs to this method, hence the delete below.
        // Without a constant value the text returned has no line end, so it cannot equal an
        // expected output and the test fails with a readable message instead of using a null
        // pointer.
        ExprTerm* value = call->GetConstValue(wanted, 1);
        if (!value) return "(not folded)";
        Code code(CodeTypeVm);
        value->GenerateCode(&vmgen, wanted, &code, 0);
        delete value;
        return RunCode(code, wanted);
    }

    // Library calls as statements, then one value printed: the whole sequence passes the
    // checker and runs.
    std::string RunAfter(const std::vector<ExprTerm*>& statements, ExprTerm* value, int32_t wanted,
                         const std::string& setup = "") {
        // Statements and value share one code buffer and so one run: what the statements leave in
        // queues, variables or Persistent memory is there when the value is computed.
        Code code(CodeTypeVm);
        for (ExprTerm* call : statements) {
            EXPECT_EQ(Check(call, 3), 0) << Dump(call) << MessageLines();
            // Done by hand for a statement because its code comes from the procedure's EmitCall
            // and not from the term.
            call->GetSymbol()->MarkUsed();
            static_cast<Procedure*>(call->GetSymbol())
                ->EmitCall(&vmgen, DtypeSub, Caller(), 7, call->Arguments(), &code);
        }
        EXPECT_EQ(Check(value), 0) << Dump(value) << MessageLines();
        // Comes last so that the printed value is what the program leaves on the stack.
        value->GenerateCode(&vmgen, wanted, &code, 0);
        // A plain name is no call the fixture keeps: the test owns it.
        if (!dynamic_cast<LibFunc*>(value->GetSymbol())) calls.emplace_back(value);
        return RunCode(code, wanted, setup);
    }

    // The lowest VM version that the code generated so far asks for. Tests read it right after a
    // call: a call that needs a newer VM raises it, and calls made earlier in the same test count
    // as well.
    std::string Version() {
        uint32_t major, minor, build;
        compiler.MinVersion(&major, &minor, &build);
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    }

    // A store of a value into a variable before the call: a setup line for Run.
    static std::string Store(uint32_t address, const char* op, uint32_t size, uint32_t value) {
        // Size 1 gives B, 2 gives W and other sizes D. The pop in op must take the same width,
        // which is not checked, and value must already be cut to that width: -300 is passed as
        // 65236, giving PSHI_W 65236 and then op with the address in decimal.
        return "  PSHI_" +
               std::string(size == 1   ? "B "
                           : size == 2 ? "W "
                                       : "D ") +
               std::to_string(value) + "\n  " + op + " " + std::to_string(address) + "\n";
    }
    static std::string StoreSingle(uint32_t address, float value) {
        uint32_t bits;
        // Copies the bits and does not convert the number: 2.25 becomes 0x40100000, not 2.
        std::memcpy(&bits, &value, sizeof bits);
        return Store(address, "POPA_D", 4, bits);
    }
};

// ---- Bytes of the routines with code of their own ----

// A conversion gives its own type; a context that wants another converts that value.
TEST_F(LibVmTest, ConversionsGiveTheirOwnType) {
    // 1E 00 01 pushes the word at 0x100, low address byte first, and FE 01 makes it a Byte. With
    // an Integer wanted, 88 widens that Byte again, so the value has still gone through the range
    // of a Byte. With DtypeAny nothing follows the conversion. In the constant case 2C 01 is 300.
    Var("x", DtypeInt, 0x100);
    EXPECT_EQ(VmValue(Call("CByte", {Name("x")}), DtypeInt), HexBytes("1E 00 01 FE 01 88"));
    EXPECT_EQ(VmValue(Call("CByte", {Name("x")}), DtypeByte), HexBytes("1E 00 01 FE 01"));
    EXPECT_EQ(VmValue(Call("CLng", {Name("x")}), DtypeAny), HexBytes("1E 00 01 8C"));
    // An untyped constant wanted as Byte goes through ULong.
    EXPECT_EQ(VmValue(Call("CByte", {Int(300)}), DtypeByte), HexBytes("1B 2C 01 86 FE 02"));
}

TEST_F(LibVmTest, ShiftsByOneAddTheValueToItself) {
    // By one, the word is copied (17) and the two are added (36). By two, the count is pushed (1A
    // 02) and a shift instruction does the work.
    Var("x", DtypeInt, 0x100);
    EXPECT_EQ(VmValue(Call("Shl", {Name("x"), Int(1)}), DtypeInt), HexBytes("1E 00 01 17 36"));
    EXPECT_EQ(VmValue(Call("Shl", {Name("x"), Int(2)}), DtypeInt), HexBytes("1E 00 01 1A 02 9E"));
}

TEST_F(LibVmTest, PortBitOfConstantsIsTheirPinCode) {
    // The pin code is 0x80 + 8 * port + bit, so port 2, bit 5 is 0x95. With a variable bit the
    // code masks it with 7 (1A 07 6C) and ors in 0x90, the part that comes from port 2.
    Var("p", DtypeByte, 0x100);
    EXPECT_EQ(VmValue(Call("PortBit", {Int(2), Int(5)}), DtypeByte), HexBytes("1A 95"));
    // Must be read before the next call: the form with one variable uses system call FE A2 and
    // lifts the version to 1.5.2 for the rest of the test.
    EXPECT_EQ(Version(), "1.1.2");
    EXPECT_EQ(VmValue(Call("PortBit", {Name("p")}), DtypeByte), HexBytes("1D 00 01 FE A2"));
    EXPECT_EQ(Version(), "1.5.2");
    // A variable bit: its three low bits or-ed with the port's constant par
    EXPECT_EQ(VmValue(Call("PortBit", {Int(2), Name("p")}), DtypeByte),
              HexBytes("1D 00 01 1A 07 6C 1A 90 6F"));
}

TEST_F(LibVmTest, DelaysAreCountedInTicksOfTheDevice) {
    // The expected bytes hold for 512 ticks a second: 0.5 s is 256 ticks, 1B 00 01, and 2.0 s is
    // 1024 ticks, 1B 00 04. An Integer variable is taken as a tick count and pushed unchanged.
    // Delay widens its count with 86 before its system call.
    ASSERT_EQ(compiler.GetDevice()->rtcFrequency, 512u);
    Var("n", DtypeInt, 0x100);
    EXPECT_EQ(VmStatement(Call("Sleep", {Real(0.5)})), HexBytes("1B 00 01 FE 34"));
    EXPECT_EQ(VmStatement(Call("Sleep", {Name("n")})), HexBytes("1E 00 01 FE 34"));
    EXPECT_EQ(VmStatement(Call("Delay", {Real(2.0)})), HexBytes("1B 00 04 86 FE 57"));
}

TEST_F(LibVmTest, OptionalArgumentsChooseNewerSystemCalls) {
    Var("y", DtypeInt, 0x100);
    Var("m", DtypeByte, 0x102);
    Var("d", DtypeByte, 0x103);
    Var("t", DtypeUInt, 0x104);
    // The first three arguments receive values, so their addresses are pushed as constants (1B).
    EXPECT_EQ(VmStatement(Call("GetDate", {Name("y"), Name("m"), Name("d")})),
              HexBytes("1B 00 01 1B 02 01 1B 03 01 FE 4F"));
    EXPECT_EQ(Version(), "1.1.2");
    // The fourth argument is an input: its value is read with 1E 04 01. Its presence selects
    // system call FE 94 instead of FE 4F, and with that the newer version.
    EXPECT_EQ(VmStatement(Call("GetDate", {Name("y"), Name("m"), Name("d"), Name("t")})),
              HexBytes("1B 00 01 1B 02 01 1B 03 01 1E 04 01 FE 94"));
    EXPECT_EQ(Version(), "1.1.8");
}

TEST_F(LibVmTest, OpenQueueTakesTheSizeOfADimensionedQueue) {
    Var("q", DtypeByte, 0x100, 1, 40);
    // The size argument is left out, so the declared 40 elements are pushed as 28 00.
    EXPECT_EQ(VmStatement(Call("OpenQueue", {Name("q")})), HexBytes("1B 00 01 1B 28 00 FE 3A"));
}

TEST_F(LibVmTest, DevicesWithoutTheFullRoutinesCallSystemRoutines) {
    ASSERT_TRUE(compiler.GetDevice()->HasFullVmRoutines());
    // The constants of the call are zero, which keeps the bytes easy to read: address 0x100,
    // length 8, three zero arguments, then the system call.
    Var("buf", DtypeByte, 0x100, 1, 8);
    EXPECT_EQ(VmValue(Call("CRC16", {Name("buf"), Int(8), Int(0), Int(0), Int(0)}), DtypeUInt),
              HexBytes("1B 00 01 1B 08 00 1B 00 00 1B 00 00 1A 00 FE B2"));
    EXPECT_EQ(Version(), "1.5.7");
    // The same call on a TQ24 calls "$CRC16" with room for its result.
    DeleteBuiltInSymTab();
    // The device changes in the middle of the test, so the table of built-in routines is dropped
    // first and the routine is looked up again for the TQ24.
    UseDevice(CodeTypeVm, "TQ24");
    EXPECT_EQ(VmValue(Call("CRC16", {Name("buf"), Int(8), Int(0), Int(0), Int(0)}), DtypeUInt),
              HexBytes("17 1B 00 01 1B 08 00 1B 00 00 1B 00 00 1A 00 05 00 00"));
    // The call's operand is 00 00, as the routine has no address here; the bytes cannot tell which
    // routine is meant, so its name is checked separately.
    EXPECT_STREQ(Routine("CRC16")->SystemRoutine()->Name(), "$CRC16");
}

// A String converted to a number at run time: the VM's VALUE_I call where the VM has it,
// else the system routine beside the program.
TEST_F(LibVmTest, StringsBecomeNumbersThroughTheVmOrTheSystemRoutine) {
    ASSERT_TRUE(compiler.GetDevice()->HasFullVmRoutines());
    // FA FF is -6, an offset from the top of the stack. Four reserved bytes and the two of the
    // String's address lie there by then, so it points at the start of the reserved Long.
    Var("s", DtypeStr, 0x100);
    // Room for a Long result, the String, where the result goes, the flags, VALUE_I; an
    // Integer then drops two of the four bytes.
    EXPECT_EQ(VmValue(Call("CInt", {Name("s")}), DtypeInt),
              HexBytes("18 1B 00 01 0B FA FF 1B 00 00 FE B5 13"));
    DeleteBuiltInSymTab();
    // The system routine finds its result space below its arguments, so no result address is
    // pushed, unlike the VM call above. Both ways end in the same drop from Long to Integer.
    UseDevice(CodeTypeVm, "TQ24");
    EXPECT_EQ(VmValue(Call("CInt", {Name("s")}), DtypeInt),
              HexBytes("18 1B 00 01 1B 00 00 05 00 00 13"));
}

// ---- Runs in the interpreter ----

#define CALL(...) [this] { return __VA_ARGS__; }

// Each constant call prints the same when run as when folded.
TEST_F(LibVmTest, ConstantCallsRunAsTheyFold) {
    // The rows fix the edge cases. Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4
    // and -2.5 gives -2. CByte stops at 255 for 300, whereas FixB cuts 257.9 to 257 and keeps the
    // low byte, 1. Fix goes towards zero, Floor downwards. MidWord takes the middle 16 bits,
    // 0x3456 = 13398. A start beyond the text gives an empty String from Mid and 0 from Asc, and
    // StrFind counts its result from the start of the text even when the search begins at 4.
    struct {
        std::function<ExprTerm*()> call;
        // Sets the type the value is converted to and the way it is printed: a Single shows a
        // decimal point, a Boolean its word.
        int32_t wanted;
        // Both runs are compared with this text and not just with each other, so a mistake shared
        // by the folding and the run-time code is still caught.
        const char* printed;
    } cases[] = {
        // mathematics
        {CALL(Call("Sqr", {Real(16.0)})), DtypeSng, "4.0\n"},
        {CALL(Call("Abs", {Typed(DtypeInt, -7)})), DtypeInt, "7\n"},
        {CALL(Call("Max", {Typed(DtypeInt, -7), Int(3)})), DtypeInt, "3\n"},
        {CALL(Call("Min", {Typed(DtypeLong, -7), Int(3)})), DtypeLong, "-7\n"},
        {CALL(Call("Signum", {Typed(DtypeLong, -70000)})), DtypeLong, "-1\n"},
        {CALL(Call("Fix", {Real(-2.75)})), DtypeSng, "-2.0\n"},
        {CALL(Call("Floor", {Real(-2.25)})), DtypeSng, "-3.0\n"},
        {CALL(Call("DegToRad", {Real(180.0)})), DtypeSng, "3.141593\n"},
        // conversions
        {CALL(Call("CByte", {Real(2.5)})), DtypeByte, "2\n"},
        {CALL(Call("CByte", {Real(3.5)})), DtypeByte, "4\n"},
        {CALL(Call("CByte", {Int(300)})), DtypeByte, "255\n"},
        {CALL(Call("CInt", {Real(-2.5)})), DtypeInt, "-2\n"},
        {CALL(Call("CInt", {Real(-3.5)})), DtypeInt, "-4\n"},
        {CALL(Call("CLng", {Real(123456.5)})), DtypeLong, "123456\n"},
        {CALL(Call("CSng", {Typed(DtypeInt, -12)})), DtypeSng, "-12.0\n"},
        {CALL(Call("CInt", {Str("&H10")})), DtypeInt, "16\n"},
        {CALL(Call("CBit", {Typed(DtypeByte, 6)})), DtypeByte, "0\n"},
        {CALL(Call("CNibble", {Typed(DtypeByte, 0x3C)})), DtypeByte, "12\n"},
        {CALL(Call("FixB", {Real(257.9)})), DtypeByte, "1\n"},
        // bytes and words
        {CALL(Call("HiByte", {Typed(DtypeUInt, 0x1234)})), DtypeByte, "18\n"},
        {CALL(Call("LoWord", {Typed(DtypeULong, 0x12345678)})), DtypeUInt, "22136\n"},
        {CALL(Call("HiWord", {Typed(DtypeULong, 0x12345678)})), DtypeUInt, "4660\n"},
        {CALL(Call("MidWord", {Typed(DtypeULong, 0x12345678)})), DtypeUInt, "13398\n"},
        {CALL(Call("Shr", {Typed(DtypeInt, -8), Int(1)})), DtypeInt, "-4\n"},
        {CALL(Call("Shl", {Typed(DtypeByte, 0x81), Int(1)})), DtypeByte, "2\n"},
        {CALL(Call("IIf", {Typed(DtypeBool, 1), Typed(DtypeInt, 5), Typed(DtypeInt, 9)})), DtypeInt,
         "5\n"},
        // strings
        {CALL(Call("Len", {Str("abcd")})), DtypeInt, "4\n"},
        {CALL(Call("Mid", {Str("abcdef"), Int(3), Int(2)})), DtypeStr, "cd\n"},
        {CALL(Call("Mid", {Str("abc"), Int(5)})), DtypeStr, "\n"},
        {CALL(Call("Asc", {Str("abc"), Int(2)})), DtypeByte, "98\n"},
        {CALL(Call("Asc", {Str("abc"), Int(4)})), DtypeByte, "0\n"},
        {CALL(Call("StrFind", {Str("abcabc"), Str("c"), Int(4)})), DtypeByte, "6\n"},
        {CALL(Call("StrCompare", {Str("abc"), Str("abd")})), DtypeInt, "-1\n"},
        {CALL(Call("StrCompare", {Str("ab"), Str("")})), DtypeInt, "2\n"},
        {CALL(Call("UCase", {Str("aBc")})), DtypeStr, "ABC\n"},
        {CALL(Call("Trim", {Str("  ab ")})), DtypeStr, "ab\n"},
        {CALL(Call("Chr", {Int(65)})), DtypeStr, "A\n"},
        {CALL(Call("CStr", {Typed(DtypeInt, -42)})), DtypeStr, "-42\n"},
        {CALL(Call("CStr", {Typed(DtypeBool, 1)})), DtypeStr, "True\n"},
    };
    for (const auto& c : cases) {
        ExprTerm* call = c.call();
        ASSERT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        // Folding works on the same checked tree that is then run, so both results come from
        // identical argument types.
        const std::string folded = RunFolded(call, c.wanted);
        EXPECT_EQ(Run(call, c.wanted), c.printed) << Dump(call);
        EXPECT_EQ(folded, c.printed) << Dump(call) << " folded";
    }
}

// Calls whose arguments are variables: the values set before the call.
TEST_F(LibVmTest, CallsOfVariablesRunInTheInterpreter) {
    // The stores in setup must match these addresses and types. w is 0xBEEF, hence 190 and 239 for
    // its bytes, and the Long stored at buf gives the bytes 0x31 to 0x34, the characters 1 to 4,
    // which is why MakeString of three bytes prints 123.
    Var("i", DtypeInt, 0x100);
    Var("w", DtypeUInt, 0x102);
    Var("s", DtypeSng, 0x104);
    Var("buf", DtypeByte, 0x110, 1, 4);
    const std::string setup = Store(0x100, "POPA_W", 2, uint32_t(-300) & 0xFFFF) +
                              Store(0x102, "POPA_W", 2, 0xBEEF) + StoreSingle(0x104, 2.25f) +
                              Store(0x110, "POPA_D", 4, 0x34333231);
    // With variables there is nothing to fold, so the conversions happen in the interpreter. CByte
    // of -300 gives 255 like a value that is too large, 2.25 becomes 2, and Persistent memory that
    // has not been written reads as 255.
    struct {
        std::function<ExprTerm*()> call;
        int32_t wanted;
        const char* printed;
    } cases[] = {
        {CALL(Call("Abs", {Name("i")})), DtypeInt, "300\n"},
        {CALL(Call("CByte", {Name("i")})), DtypeByte, "255\n"},
        {CALL(Call("CLng", {Name("w")})), DtypeLong, "48879\n"},
        {CALL(Call("CInt", {Name("s")})), DtypeInt, "2\n"},
        {CALL(Call("Fraction", {Name("s")})), DtypeSng, "0.25\n"},
        {CALL(Call("HiByte", {Name("w")})), DtypeByte, "190\n"},
        {CALL(Call("LoByte", {Name("w")})), DtypeByte, "239\n"},
        {CALL(Call("Max", {Name("i"), Int(7)})), DtypeInt, "7\n"},
        {CALL(Call("CStr", {Name("s")})), DtypeStr, "2.25\n"},
        {CALL(Call("CStrHex", {Name("w")})), DtypeStr, "beef\n"},
        {CALL(Call("CRC16", {Name("buf"), Int(4), Int(0x8005), Int(0), Int(0)})), DtypeUInt,
         "64857\n"},
        {CALL(Call("GetBit", {Name("w"), Int(0)})), DtypeByte, "1\n"},
        {CALL(Call("PersistentPeek", {Int(40)})), DtypeByte, "255\n"},
        {CALL(Call("MakeString", {Int(0x110), Int(3)})), DtypeStr, "123\n"},
        {CALL(Call("Right", {Str("abcdef"), Int(2)})), DtypeStr, "ef\n"},
        {CALL(Call("StrReplace", {Str("a-b-c"), Str("-"), Str("+")})), DtypeStr, "a+b+c\n"},
    };
    for (const auto& c : cases) {
        ExprTerm* call = c.call();
        ASSERT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        EXPECT_EQ(Run(call, c.wanted, setup), c.printed) << Dump(call);
    }
}

// A TQ24 lacks some VM routines: the calls run the system routines placed beside them.
TEST_F(LibVmTest, SystemRoutinesRunWhereTheVmLacksTheRoutine) {
    UseDevice(CodeTypeVm, "TQ24");
    // Guards the purpose of the test: on a device with the full routines the same outputs would
    // appear without a system routine having run.
    ASSERT_FALSE(compiler.GetDevice()->HasFullVmRoutines());
    Var("buf", DtypeByte, 0x110, 1, 4);
    Var("w", DtypeUInt, 0x102);
    const std::string setup =
        Store(0x110, "POPA_D", 4, 0x34333231) + Store(0x102, "POPA_W", 2, 0xBEEF);
    // The CRC row has the data and parameters of the run with VM routines and expects the same
    // 64857, so the two implementations are held to one result. MemFind counts from 0: 0x33 is the
    // third byte and gives 2, where StrFind would count from 1.
    struct {
        std::function<ExprTerm*()> call;
        int32_t wanted;
        const char* printed;
    } cases[] = {
        {CALL(Call("CRC16", {Name("buf"), Int(4), Int(0x8005), Int(0), Int(0)})), DtypeUInt,
         "64857\n"},
        {CALL(Call("CStrHex", {Name("w")})), DtypeStr, "beef\n"},
        {CALL(Call("Right", {Str("abcdef"), Int(3)})), DtypeStr, "def\n"},
        // The search's result comes back in a word reserved below its arguments.
        {CALL(Call("MemFind", {Int(0x110), Int(4), Int(0x33)})), DtypeUInt, "2\n"},
    };
    for (const auto& c : cases) {
        ExprTerm* call = c.call();
        ASSERT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        EXPECT_EQ(Run(call, c.wanted, setup), c.printed) << Dump(call);
    }
    EXPECT_STREQ(Routine("CRC16")->SystemRoutine()->Name(), "$CRC16");
}

// Queues and channels, timing and tasks, bits, Persistent memory: each sequence passes
// the checker and prints what the device would.
TEST_F(LibVmTest, QueuesTasksBitsAndPersistentMemoryRun) {
    // The queues and buf lie far enough apart for their sizes. b is set to 0x13 = 19 by the setup,
    // which is the value that comes back in the Persistent memory cases.
    Var("b", DtypeByte, 0x100);
    Var("ok", DtypeBool, 0x101);
    Var("l", DtypeLong, 0x102);
    Var("q", DtypeByte, 0x120, 1, 20);
    Var("iq", DtypeByte, 0x140, 1, 20);
    Var("oq", DtypeByte, 0x160, 1, 20);
    Var("buf", DtypeByte, 0x180, 1, 4);
    const std::string setup = Store(0x100, "POPA_B", 1, 0x13);
    struct {
        // The calls that bring about the state, in the order they run; empty where the value alone
        // is of interest. The value is then generated into the same program.
        std::function<std::vector<ExprTerm*>()> before;
        std::function<ExprTerm*()> value;
        int32_t wanted;
        const char* printed;
    } cases[] = {
        {[this] {
             return std::vector<ExprTerm*>{Call("OpenQueue", {Name("q"), Int(20)}),
                                           Call("PutQueue", {Name("q"), Name("b"), Int(1)})};
         },
         CALL(Call("GetQueueCount", {Name("q")})), DtypeInt, "1\n"},
        {[this] {
             // GetQueue removes a and b, and PeekQueue then sees c, code 99.
             return std::vector<ExprTerm*>{Call("OpenQueue", {Name("q"), Int(20)}),
                                           Call("PutQueueStr", {Name("q"), Str("abc")}),
                                           Call("GetQueue", {Name("q"), Name("buf"), Int(2)}),
                                           Call("PeekQueue", {Name("q"), Name("b"), Int(1)})};
         },
         CALL(Name("b")), DtypeByte, "99\n"},
        {[this] {
             // 121 is the code of y, the second character, and the position counts from 1.
             return std::vector<ExprTerm*>{Call("OpenQueue", {Name("q"), Int(20)}),
                                           Call("PutQueueStr", {Name("q"), Str("xyz")})};
         },
         CALL(Call("SearchQueue", {Name("q"), Int(121)})), DtypeUInt, "2\n"},
        {[this] {
             // Nothing is put into the queue, so the wait of half a second runs out and ok reads
             // False.
             return std::vector<ExprTerm*>{
                 Call("OpenQueue", {Name("q"), Int(20)}),
                 Call("GetQueue", {Name("q"), Name("b"), Int(1), Real(0.5), Name("ok")})};
         },
         CALL(Name("ok")), DtypeBool, "False\n"},
        {[this] {
             // The expected text mixes two sources: the port sends hi from its output queue, and
             // then the count of the emptied queue is printed as 0.
             return std::vector<ExprTerm*>{
                 Call("OpenQueue", {Name("iq"), Int(20)}), Call("OpenQueue", {Name("oq"), Int(20)}),
                 Call("OpenCom", {Int(1), Int(19200), Name("iq"), Name("oq")}),
                 Call("PutQueueStr", {Name("oq"), Str("hi")})};
         },
         CALL(Call("GetQueueCount", {Name("oq")})), DtypeInt, "hi0\n"},
        {[this] {
             // The interpreter's clock moves on with both kinds of wait, 0.5 + 0.25 seconds, and
             // with nothing else that shows in the result.
             return std::vector<ExprTerm*>{Call("Delay", {Real(0.5)}), Call("Sleep", {Real(0.25)})};
         },
         CALL(Call("Timer", {})), DtypeSng, "0.75\n"},
        {[this] { return std::vector<ExprTerm*>{Call("LockTask", {})}; },
         CALL(Call("TaskIsLocked", {})), DtypeBool, "True\n"},
        {[this] { return std::vector<ExprTerm*>{}; }, CALL(Call("Semaphore", {Name("ok")})),
         DtypeBool, "True\n"},
        {[this] { return std::vector<ExprTerm*>{}; }, CALL(Call("FlipBits", {Name("b")})),
         DtypeByte, "200\n"},
        {[this] { return std::vector<ExprTerm*>{}; },
         CALL(Call("ParityCheck", {Name("b"), Typed(DtypeBool, 1)})), DtypeBool, "True\n"},
        {[this] {
             // l starts at 0. Bit 9 adds 512 and the lowest nibble 5, together 517.
             return std::vector<ExprTerm*>{Call("PutBit", {Name("l"), Int(9), Int(1)}),
                                           Call("PutNibble", {Name("l"), Int(0), Int(5)})};
         },
         CALL(Name("l")), DtypeLong, "517\n"},
        {[this] {
             // PersistentPoke takes the value first and the address second; PutPersistent in the
             // next case has them the other way round.
             return std::vector<ExprTerm*>{Call("PersistentPoke", {Name("b"), Int(40)})};
         },
         CALL(Call("PersistentPeek", {Int(40)})), DtypeByte, "19\n"},
        {[this] {
             return std::vector<ExprTerm*>{Call("PutPersistent", {Int(41), Name("b"), Int(1)})};
         },
         CALL(Call("PersistentPeek", {Int(41)})), DtypeByte, "19\n"},
        // The program starts with LODSP (16): program memory read into RAM.
        {[this] {
             return std::vector<ExprTerm*>{Call("GetProgMem", {Int(0), Name("buf"), Int(2)})};
         },
         CALL(Call("RAMpeek", {Int(0x180)})), DtypeByte, "16\n"},
    };
    for (const auto& c : cases) {
        std::vector<ExprTerm*> before = c.before();
        ExprTerm* value = c.value();
        // value can still be dumped after the run: RunAfter leaves it with the fixture and does
        // not delete it.
        EXPECT_EQ(RunAfter(before, value, c.wanted, setup), c.printed) << Dump(value);
    }
}

}  // namespace
