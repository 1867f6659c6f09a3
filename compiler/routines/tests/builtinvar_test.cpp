// The system variables: availability by mode and target, their TQVM access (fixed
// addresses, values fetched by selector, registers of an indexed pin, values the image
// layout fills in) and their C text.
#include "compiler/routines/tests/lib_fixture.h"

#include "compiler/routines/builtinvar.h"
#include "compiler/routines/isr.h"
#include "compiler/target/device.h"
#include "compiler/tree/assign.h"

namespace {

using vdtest::HexBytes;

class BuiltInVarTest : public LibTest {
protected:
    // A system name bound and checked as an expression reads it; its messages.
    ExprTerm* Read(const char* name, ExprList* index = nullptr, uint32_t line = 7) {
        ExprTerm* term =
            At(ExprTerm::NewName(Caller()->Body(), name, index, index != nullptr, true), line);
        term->SetContext(Caller()->Body(), Caller());
        calls.emplace_back(term);
        Check(term);
        return term;
    }
    std::string Assign(const char* name, Expression* value, uint32_t line = 9) {
        ExprTerm* target =
            At(ExprTerm::NewName(Caller()->Body(), name, nullptr, false, true), line);
        auto* assign = new StmtAssign(Caller()->Body(), target, value);
        assign->SetLine(line);
        Caller()->AddStatement(assign, line);
        compiler.Diagnostics().Release();
        assign->Check();
        std::string text = MessageLines();
        if (text.empty() && cgen.IsC()) {
            Code code(CodeTypeC);
            assign->GenerateCode(&cgen, &code);
            text = TextOf(code);
        }
        return text;
    }
    std::string Version() {
        uint32_t major, minor, build;
        compiler.MinVersion(&major, &minor, &build);
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    }
};

TEST_F(BuiltInVarTest, AvailabilityByModeAndTarget) {
    Read("Register.Timer6Busy", nullptr, 5);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:5: Error: \"Register.Timer6Busy\" is only available for native mode "
              "targets\n"
              "/src/main.bas:5: Error: built-in \"Register.Timer6Busy\" is not available for the "
              "TQ24a\n");
    compiler.Diagnostics().Release();
    main->SetLanguage(LangBasicX);
    Read("Register.RamSize", nullptr, 6);
    EXPECT_EQ(
        MessageLines(),
        "/src/main.bas:6: Error: built-in \"Register.RamSize\" is not available in BasicX mode\n");
    compiler.Diagnostics().Release();
    main->SetLanguage(LangVandrel);
    UseDevice(CodeTypeC, "ESP8266");
    Read("Register.AtnChar", nullptr, 7);
    EXPECT_EQ(
        MessageLines(),
        "/src/main.bas:7: Error: \"Register.AtnChar\" is only available for AVR-based targets\n");
}

TEST_F(BuiltInVarTest, ReadOnlyVariablesRefuseAssignments) {
    EXPECT_EQ(Assign("Register.FirstTime", Typed(DtypeBool, 1)),
              "/src/main.bas:9: Error: cannot assign to system variable \"Register.FirstTime\"\n");
}

TEST_F(BuiltInVarTest, TqvmAccess) {
    // A value fetched by selector raises the minimum VM version.
    EXPECT_EQ(Vm(Read("Register.RamSize"), DtypeUInt), HexBytes("17 0B FE FF FE 91 03"));
    EXPECT_EQ(Version(), "1.2.2");
    // A value of the build: a zero operand the image layout fills.
    Code code(CodeTypeVm);
    Read("Register.CodeSize")->GenerateCode(&vmgen, DtypeLong, &code, 0);
    EXPECT_EQ(CodeBytes(code), HexBytes("1C 00 00 00 00"));
    ASSERT_NE(code.symbolReferences, nullptr);
    EXPECT_EQ(code.symbolReferences->offset, 1u);
    EXPECT_STREQ(code.symbolReferences->symbol->Name(), "Register.CodeSize");
    // A variable of the RTC data at its offset in the internal RAM.
    const uint32_t tick = compiler.InternalRamBase() + 4;
    EXPECT_EQ(Vm(Read("Register.RTCTick"), DtypeLong),
              Bytes({PSHA_D, uint8_t(tick), uint8_t(tick >> 8)}));
}

TEST_F(BuiltInVarTest, PortRegistersOfAPin) {
    Var("p", DtypeByte, 0x100);
    int32_t input = 0;
    ASSERT_TRUE(compiler.GetDevice()->PortRegisterAddress(149, 2, input));
    // A constant pin reads its port's input register directly.
    EXPECT_EQ(Vm(Read("Register.Pin", new ExprList(Int(149))), DtypeByte),
              Bytes({PSHA_B, uint8_t(input), uint8_t(input >> 8)}));
    EXPECT_EQ(MessageLines(), "");
    // Any other pin finds the register at run time.
    EXPECT_EQ(Vm(Read("Register.Pin", new ExprList(Name("p"))), DtypeByte),
              HexBytes("1D 00 01 FE BF 02 29"));
    EXPECT_EQ(Version(), "2.5.5");
    Read("Register.Pin", new ExprList(Int(99)), 8);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:8: Error: invalid pin number (99) for device \"TQ24a\"\n");
}

TEST_F(BuiltInVarTest, CText) {
    UseDevice(CodeTypeC, "TQ24n");
    ASSERT_TRUE(DeviceRtcEnabled(compiler.GetDevice()));
    EXPECT_EQ(CText(Read("Register.RTCTick"), DtypeLong), "vdGetDwordRTC(VD_TICK_OFST)");
    EXPECT_EQ(CText(Read("Register.RTCFastTick"), DtypeByte), "vd_rtc.fastTick");
    EXPECT_EQ(CText(Read("Register.CodeSize"), DtypeLong), "(int32_t)vdEndCode()");
    EXPECT_EQ(CText(Read("Register.Console.Echo"), DtypeBool),
              "VD_BOOL(vdIOFlags1 & VD_IOF_CONSOLE_ECHO)");
    EXPECT_EQ(CText(Read("Register.TaskCurrent"), DtypeUInt), "(uint16_t)vdCurTask");
    EXPECT_EQ(MessageLines(), "");
    Var("x", DtypeByte, 0x100);
    EXPECT_EQ(Assign("Register.TimerSpeed1", Name("x")), "\tvdTimerSpeed1 = vv_x & 0x07;\n");
    EXPECT_EQ(Assign("Register.Console.Echo", Typed(DtypeBool, 1)),
              "\tvdSetBits(&vdIOFlags1, VD_IOF_CONSOLE_ECHO, VD_IOF_CONSOLE_ECHO);\n");
    // Inside an interrupt routine the RTC data is read directly.
    ISR isr("Tick", nullptr, nullptr, main, 0);
    cgen.currentProcedure = &isr;
    EXPECT_EQ(CText(Read("Register.RTCTick"), DtypeLong), "vd_rtc.tick");
    cgen.currentProcedure = nullptr;
}

}  // namespace
