// C text of library calls: the cases whose form differs from the row's function, the
// conversions, the pointer forms, and the side records a call leaves on its caller.
#include "compiler/routines/tests/lib_fixture.h"

#include <functional>

namespace {

class LibCTest : public LibTest {
protected:
    LibCTest() { UseDevice(CodeTypeC, "TQ24n"); }

    // The C text of a call as a value of the wanted type.
    std::string Text(ExprTerm* call, int32_t wanted = DtypeAny) {
        EXPECT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        return CText(call, wanted);
    }
    // The C text of a call as a statement; the type it answers goes to result.
    std::string Statement(ExprTerm* call, int32_t* result = nullptr, bool argsOnly = false) {
        EXPECT_EQ(Check(call, 3), 0) << Dump(call) << MessageLines();
        Code code(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        auto* routine = static_cast<LibFunc*>(call->GetSymbol());
        const int32_t type =
            routine->EmitCCall(&cgen, DtypeSub, Caller(), call->Arguments(), &code, argsOnly);
        if (result) *result = type;
        return TextOf(code);
    }
    bool Links(const char* name) { return Caller()->LinkSyms().Find(name) >= 0; }
    // A call that is the argument of another, whose argument list owns it.
    ExprTerm* Inner(const char* name, std::initializer_list<Expression*> args) {
        ExprTerm* term = Call(name, args);
        (void)calls.back().release();
        return term;
    }
};

TEST_F(LibCTest, NumbersAndBytes) {
    Var("b", DtypeByte, 0x100);
    Var("i", DtypeInt, 0x102);
    Var("l", DtypeLong, 0x104);
    Var("x", DtypeSng, 0x108);
    ExprTerm* negative = Call("Abs", {Int(-5)});
    EXPECT_EQ(Text(negative), "5");
    EXPECT_EQ(negative->DataType(), DtypeIntegral);
    int32_t type = 0;
    EXPECT_EQ(Statement(Call("Abs", {Int(-5)}), &type), "5");
    EXPECT_EQ(type, DtypeLong);
    EXPECT_EQ(Statement(Call("Abs", {Name("b")}), &type), "(vv_b)");
    EXPECT_EQ(type, DtypeByte);
    EXPECT_EQ(Text(Call("HiWord", {Name("i")})), "0");
    EXPECT_EQ(Text(Call("HiByte", {Name("l")})), "(uint8_t)((vv_l) >> 24)");
    EXPECT_EQ(Text(Call("Max", {Name("i"), Int(3)})), "vdMaxI(vv_i, 3)");
    EXPECT_EQ(Text(Call("Shl", {Name("i"), Int(2)})), "(int16_t)((unsigned)(vv_i) << (2))");
    EXPECT_EQ(Text(Call("DegToRad", {Name("x")}), DtypeSng), "vv_x * 0.017453292");
}

TEST_F(LibCTest, StringsAndTheDefaultPath) {
    Var("s", DtypeStr, 0x100);
    EXPECT_EQ(Text(Call("StrReplace", {Name("s"), Str("a"), Str("b")})).substr(0, 13),
              "vdStrReplace(");
    const std::string replace = Text(Call("StrReplace", {Name("s"), Name("s"), Name("s")}));
    const std::string end = ", 1, (uint16_t)-1, VD_FALSE)";
    EXPECT_EQ(replace.substr(replace.size() - end.size()), end);
    EXPECT_EQ(Text(Call("Mid", {Name("s"), Int(2)})), "vdStrMid(vv_s, 2, VD_STR_MAX)");
    // The default path: the row's function and argument forms ("Si#1i": a constant 1
    // between the source arguments). A variable's length is read in line.
    EXPECT_EQ(Text(Call("Len", {Inner("Mid", {Name("s"), Int(2)})})),
              "vdStrLen(vdStrMid(vv_s, 2, VD_STR_MAX))");
    EXPECT_EQ(Text(Call("Len", {Name("s")})), "vdStrLenLent(vv_s)");
    EXPECT_EQ(Statement(Call("Len", {Name("s")}), nullptr, true), "vv_s");
}

TEST_F(LibCTest, Conversions) {
    Var("b", DtypeByte, 0x100);
    Var("x", DtypeSng, 0x104);
    ExprTerm* widened = Call("CInt", {Name("b")});
    EXPECT_EQ(Text(widened, DtypeLong), "VD_TYPECAST(int32_t, (uint8_t)(vv_b))");
    EXPECT_EQ(Text(Call("CByte", {Real(2.5)})), "vdFloatToByte(2.5)");
    EXPECT_EQ(Text(Call("CuInt", {Name("x")})), "VD_TYPECAST(uint16_t, vdFloatToLong(vv_x))");
    EXPECT_EQ(Text(Call("CBit", {Name("b")}), DtypeByte), "VD_TYPECAST(uint8_t, vv_b)");
    EXPECT_EQ(Text(Call("CBit", {Name("b")}), DtypeBool), "VD_TYPECAST(uint8_t, (vv_b) & 0x01)");
    EXPECT_EQ(Text(Call("CInt", {Str("&H10")}), DtypeInt), "16");
    main->SetOptimizeBits(OptConstantFolding, 1);
    EXPECT_EQ(Text(Call("CInt", {Str("&H10")}), DtypeInt).substr(0, 40),
              "VD_TYPECAST(int16_t, vdStrToWord(VD_STRT");
    // CType$ writes its template around the value.
    for (auto [pattern, written] : {std::pair{"T$", "Tvv_b"}, {"T", "T(vv_b)"}, {"", "vv_b"}}) {
        DeleteBuiltInSymTab();
        EXPECT_EQ(Text(Call("CType", {Name("b"), Str(pattern)})), written) << pattern;
    }
    UseDevice(CodeTypeC, "ESP8266");
    EXPECT_EQ(Text(Call("CByte", {Real(2.5)})), "vdDoubToByte(2.5)");
}

// CByte of a wider value is only a cast where the value's bounds lie in 0 to 255 (a
// String's length, a shift to the right by a constant, a mask); elsewhere the value is
// limited in line, compared unsigned in its width, and never through a call.
TEST_F(LibCTest, ByteConversionsLimitInLine) {
    Var("i", DtypeInt, 0x100);
    Var("u", DtypeUInt, 0x102);
    Var("l", DtypeLong, 0x104);
    Var("s", DtypeStr, 0x108);
    const auto limit = [](const char* wide, const char* value) {
        return std::string("({ ") + wide + " vd_b1 = VD_TYPECAST(" + wide + ", " + value +
               "); vd_b1 > 255 ? 255 : (uint8_t)vd_b1; })";
    };
    const std::pair<ExprTerm*, std::string> cases[] = {
        {Call("CByte", {Name("i")}), limit("uint16_t", "vv_i")},
        {Call("CByte", {Name("l")}), limit("uint32_t", "vv_l")},
        {Call("CByte", {Inner("Shr", {Name("u"), Int(8)})}), "VD_TYPECAST(uint8_t, (vv_u) >> (8))"},
        {Call("CByte", {Inner("Shr", {Name("u"), Int(7)})}), limit("uint16_t", "(vv_u) >> (7)")},
        // A negative Integer stays negative when shifted.
        {Call("CByte", {Inner("Shr", {Name("i"), Int(13)})}), limit("uint16_t", "(vv_i) >> (13)")},
        {Call("CByte", {Inner("Shr", {Name("l"), Int(24)})}), limit("uint32_t", "(vv_l) >> (24L)")},
        {Call("CByte", {Inner("Len", {Name("s")})}), "VD_TYPECAST(uint8_t, vdStrLenLent(vv_s))"},
    };
    for (const auto& [call, text] : cases) EXPECT_EQ(Text(call), text);
    // The level of PutDAC is limited the same way.
    Var("v", DtypeByte, 0x10c);
    EXPECT_EQ(Statement(Call("PutDAC", {Int(5), Name("l"), Name("v")})),
              "vdPutDAC(5, " + limit("uint32_t", "vv_l") + ", &vv_v, 1)");
}

TEST_F(LibCTest, PointersAndNullArguments) {
    Var("buf", DtypeByte, 0x100, 1, 8);
    ExprTerm* cmd = Call("I2CCmd", {Int(1), Int(0x50), Int(0), Int(0), Int(2), Name("buf")});
    const std::string text = Text(cmd);
    EXPECT_NE(text.find(", 0, NULL, 2, "), std::string::npos) << text;
    EXPECT_EQ(SkipLeadingCast("(uint8_t *)(void *)&x", 0), 11u);
    EXPECT_EQ(SkipLeadingCast("&x", 0), 0u);
}

// A bit or nibble of a processor register is reached through a pointer of the register's
// type; a variable's through its address alone.
TEST_F(LibCTest, BitsOfARegisterAreCastToItsType) {
    UseDevice(CodeTypeC, "ATmega328P");
    Var("b", DtypeByte, 0x100);
    EXPECT_EQ(Text(Call("GetBit", {Name("Register.PORTB"), Int(3)})),
              "vdGetBit((uint8_t *)&PORTB, 3)");
    EXPECT_EQ(Statement(Call("PutNibble", {Name("Register.PORTB"), Int(1), Int(5)})),
              "vdSetNib((uint8_t *)&PORTB, 1, 5)");
    EXPECT_EQ(Text(Call("GetBit", {Name("Register.TCNT1"), Int(9)})),
              "vdGetBit((uint16_t *)&TCNT1, 9)");
    EXPECT_EQ(Text(Call("GetBit", {Name("b"), Int(3)})), "vdGetBit(&vv_b, 3)");
}

TEST_F(LibCTest, SideRecordsOfTheCaller) {
    Var("iq", DtypeByte, 0x100, 1, 40);
    Var("oq", DtypeByte, 0x130, 1, 40);
    Var("ch", DtypeByte, 0x160);
    const uint32_t divisor = compiler.GetDevice()->BaudDivisor(9600, true);
    ASSERT_NE(divisor, 0u);
    EXPECT_EQ(Statement(Call("OpenCom", {Int(1), Int(9600), Name("iq"), Name("oq")})),
              "vdOpenComHW(1, VD_BAUD_DIV_DIRECT | " + std::to_string(divisor) +
                  ", (vdQueue_t *)vv_iq, (vdQueue_t *)vv_oq)");
    EXPECT_TRUE(Caller()->SystemIsrs().Contains(2));
    EXPECT_TRUE(Links("baudDivDirect"));
    EXPECT_EQ(Statement(Call("OpenCom", {Int(3), Int(9600), Name("iq"), Name("oq")})).substr(0, 12),
              "vdOpenComSW(");
    EXPECT_TRUE(Caller()->SystemIsrs().Contains(10));
    EXPECT_TRUE(Links("swUART"));
    EXPECT_EQ(
        Statement(Call("OpenCom", {Name("ch"), Int(9600), Name("iq"), Name("oq")})).substr(0, 10),
        "vdOpenCom(");
    // ISR 81 stands for every serial channel's.
    EXPECT_TRUE(Caller()->SystemIsrs().Contains(5));
    EXPECT_EQ(Statement(Call("DefineCom3", {Int(5), Int(6), Int(8)})),
              "vdDefineComSW(3, 5, 6, 8, 0)");
    Var("b", DtypeByte, 0x170);
    Statement(Call("PutProgMem", {Int(0), Name("b"), Int(1)}));
    Statement(Call("PutProgMem", {Int(4), Name("b"), Int(1)}));
    EXPECT_TRUE(Links("pmWrite"));
    EXPECT_EQ(Statement(Call("TQCmdMode", {})), "vdRunMonitor(VD_FALSE)");
    EXPECT_EQ(Statement(Call("WaitForInterrupt", {Int(2)})), "vdWaitForInterrupt(2, VD_EXT_INT_1)");
    EXPECT_TRUE(Caller()->SystemIsrs().Contains(13));
}

TEST_F(LibCTest, TimesFoldedByTheDeviceClocks) {
    ASSERT_EQ(compiler.GetDevice()->rtcFrequency, 512u);
    Var("q", DtypeByte, 0x100, 1, 40);
    Var("v", DtypeByte, 0x130);
    Var("ok", DtypeBool, 0x131);
    EXPECT_EQ(Statement(Call("Delay", {Real(0.001)})), "vdTaskSleep(0)");
    EXPECT_EQ(Statement(Call("Delay", {Real(1.0)})), "vdTaskSleep(513)");
    EXPECT_EQ(Statement(Call("Sleep", {Real(0.5)})), "vdTaskSleep(256)");
    EXPECT_EQ(Statement(Call("GetQueue", {Name("q"), Name("v"), Int(1), Real(0.5), Name("ok")})),
              "vdGetQueueEx((vdQueue_t *)vv_q, &vv_v, 1, 256, &vv_ok)");
    EXPECT_EQ(Statement(Call("PutDAC", {Int(5), Int(300), Name("v")})),
              "vdPutDAC(5, 255, &vv_v, 1)");
    EXPECT_EQ(Statement(Call("PutDAC", {Int(5), Real(0.5), Name("v")})),
              "vdPutDAC(5, 127, &vv_v, 1)");
    EXPECT_EQ(Statement(Call("PWM", {Int(1), Real(50.5), Name("ok")})),
              "vv_ok = vdStartPWM(1, 5050)");
    EXPECT_EQ(Statement(Call("PWM", {Int(1), Int(50)})), "vdStartPWM(1, 5000)");
    Var("pin", DtypeByte, 0x132);
    EXPECT_EQ(Statement(Call("PinHigh", {Name("pin")})), "");
}

TEST_F(LibCTest, AdcWithTargetScaleAndOffset) {
    Var("v", DtypeSng, 0x100);
    Var("scale", DtypeSng, 0x104);
    Var("offset", DtypeInt, 0x108);
    int32_t type = 0;
    EXPECT_EQ(
        Statement(Call("GetADC", {Int(3), Name("v"), Name("scale"), Name("offset")}), &type),
        "vv_v = VD_ADC_RES * (float)((vv_offset) + (int16_t)vdGetADC(3, VD_TRUE)) * vv_scale");
    EXPECT_EQ(type, DtypeSub);
}

// What the chip has decides: DAC channels, the width of the SPI speed (an ATxmegaA3 has
// several settings: a word). A CStr item of Debug.Print goes to the console by its
// argument's own type; DACpin's accumulator starts from 0.
TEST_F(LibCTest, ChipFactsAndConsoleItems) {
    UseDevice(CodeTypeC, "atxmega128a3");
    Var("ok", DtypeBool, 0x2000);
    EXPECT_EQ(Statement(Call("DAC", {Int(3), Int(512), Name("ok")})), "vv_ok = vdSetDAC(3, 512)");
    EXPECT_EQ(MessageLines(), "");
    Statement(Call("DAC", {Int(4), Int(512), Name("ok")}));
    EXPECT_NE(MessageLines().find("parameter 1 of DAC, channel 4 is not valid for target device"),
              std::string::npos)
        << MessageLines();
    compiler.Diagnostics().Release();
    EXPECT_EQ(Statement(Call("OpenSPI", {Int(1), Int(1000), Int(5)})), "vdOpenSPI(1, 1000, 5)");

    UseDevice(CodeTypeC, "ATmega328P");
    EXPECT_EQ(Statement(Call("OpenSPI", {Int(1), Int(1000), Int(5)})), "vdOpenSPI(1, 232, 5)");
    Var("i", DtypeInt, 0x102);
    Var("x", DtypeSng, 0x104);
    struct {
        ExprTerm* item;
        const char* line;
    } items[] = {
        {Call("CStr", {Name("i")}), "vdSendWordVal(vv_i, 1);\n"},
        {Call("CStr", {Name("x")}), "vdSendFloatValDef(vv_x);\n"},
        {Call("CStr", {Name("ok")}), "vdSendBoolVal(vv_ok);\n"},
        {Call("CStrHex", {Name("i")}), "vdSendWordHex(vv_i);\n"},
        {Call("Chr", {Int(65)}), "vdSendByte(65);\n"},
    };
    for (const auto& item : items) {
        ASSERT_EQ(Check(item.item), 0) << MessageLines();
        Code line(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        // As Debug.Print asks a String item for its own console call.
        EXPECT_TRUE(item.item->GenerateOutputCode(&cgen, &line, 0));
        EXPECT_EQ(TextOf(line), item.line);
    }
    Variable* accumulator = Var("acc", DtypeByte, 0x106);
    Variable* other = Var("other", DtypeByte, 0x107);
    Statement(Call("DACpin", {Int(5), Int(100), Name("acc")}));
    Code declarations(CodeTypeC);
    accumulator->EmitCDefinition(0, &cgen, &declarations, DefDefinition);
    other->EmitCDefinition(0, &cgen, &declarations, DefDefinition);
    EXPECT_EQ(TextOf(declarations), "uint8_t vv_acc = 0;\nuint8_t vv_other;\n");
}

}  // namespace

// Every routine a native build takes has C text: a row of its own C function or a case of
// the generator (the default path of a row without a C name is a fault of the tables). The
// rows without either are the VM's own, which the native check refuses, and the assignment
// form of Mid, which the assignment writes.
TEST_F(LibCTest, EveryRoutineANativeBuildTakesHasCText) {
    UseDevice(CodeTypeC, "ATmega328P");
    std::string withoutC;
    for (const LibRoutineRow* row = LibRoutineTable; row->name[0]; ++row) {
        if (row->cName || (row->flags & (LibUnsupported | LibEsp8266Only))) continue;
        LibFunc* routine = Routine(row->name);
        ASSERT_NE(routine, nullptr) << row->name;
        Code code(CodeTypeC);
        cgen.SetMode(CodeTypeC);
        try {
            routine->EmitCCall(&cgen, DtypeAny, nullptr, nullptr, &code, false);
        } catch (InternalError* error) {
            withoutC += std::string(row->name) + "\n";
            delete error;
        }
    }
    EXPECT_EQ(withoutC, "*Mid\nSetBoot\nStackCheck\nSystem.HeadRoom\n");
    Var("b", DtypeByte, 0x100);
    const struct {
        ExprTerm* call;
        int32_t mode;  // 3: a statement
    } refused[] = {{Call("SetBoot", {Int(1), Int(2)}), 3},
                   {Call("StackCheck", {Name("b")}), 3},
                   {Call("System.HeadRoom", {}), 0}};
    for (const auto& c : refused) {
        const int32_t before = compiler.Diagnostics().Count();
        EXPECT_EQ(Check(c.call, c.mode), 1) << Dump(c.call);
        ASSERT_EQ(compiler.Diagnostics().Count(), before + 1) << Dump(c.call);
        EXPECT_NE(std::string(compiler.Diagnostics().TextOf(before)).find("is not available for"),
                  std::string::npos)
            << compiler.Diagnostics().TextOf(before);
    }
}
