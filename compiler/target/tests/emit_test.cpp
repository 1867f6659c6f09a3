/*
 * Compares the C text, VM bytes and linker text that the target classes generate with exact
 * expected output. A test makes a device by name, passes a Code buffer to one of its emitters and
 * reads the buffer back as a string; constants and expressions reach the emitters as HookValue
 * objects. The delay and pin helpers turn a refusal into the text "(false)", so failures fit in
 * the same case tables as generated code. The ESP8266 test at the end works without a Device and
 * captures what is written to a stream.
 */
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/esp8266.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
std::unique_ptr<Device> Make(const char* deviceName) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(deviceName)));
    device->LoadDeviceFile(VANDREL_BIN_DIR "/xml");
    return device;
}

// Leaves the constant flag at its default, whereas ValueOfX clears it and supplies a callback
// instead.
HookValue Constant(double value, bool real = false) {
    HookValue v;
    v.value = value;
    v.real = real;
    return v;
}

// An expression that writes "x" and notes the data type it was asked for.
HookValue ValueOfX(bool real, int32_t* askedType) {
    HookValue v;
    v.constant = false;
    v.real = real;
    // The callback keeps the caller's pointer, so that variable must outlive the value. It is
    // written only when an emitter really asks for the expression.
    v.emit = [askedType](Code* code, int32_t dataType) {
        code->Append("x");
        *askedType = dataType;
    };
    return v;
}

std::string Text(Code& code) { return code.Terminate(0); }

std::string Delay(const Device& d, uint32_t clock, const HookValue& value, uint32_t kind) {
    Code code(CodeTypeC);
    if (!d.processor->EmitDelay(d.codeGen.get(), &code, clock, &value, kind)) return "(false)";
    return Text(code);
}

// The default pin index 4 belongs to mask 0x10 (1 << 4). Pass both when testing another pin, since
// some families use the index and others the mask.
std::string PinOp(const Device& d, uint32_t kind, uint32_t port, uint32_t mask,
                  const HookValue* value, uint32_t pinIndex = 4) {
    Code code(CodeTypeC);
    if (!d.processor->EmitPinOp(d.codeGen.get(), &code, kind, port, mask, pinIndex, value))
        return "(false)";
    return Text(code);
}
}  // namespace

TEST(EmitDelay, AvrCycleLoops) {
    auto m = Make("atmega328P");
    int32_t type = 0;
    // The expected texts add up to the requested cycles: vdDelayCycles1(n) counts as 3n,
    // vdDelayCycles2(n) as 4n + 1 and vdDelayCycles3 as 5n + 2, with nops for the rest. So 1000 is
    // 4 * 249 + 1 + 3, and 0x40000 is 5 * 52428 + 2 + 2. At 16 MHz, 10 microseconds are 160
    // cycles, 3 * 53 + 1. A delay of zero still gives one nop.
    const struct {
        uint32_t kind;
        // An integer constant is in the unit of the kind, a real one in seconds: 0.5 becomes 500
        // for the millisecond loop. The loop count keeps 16 bits, so -0.5 s, or -500000
        // microseconds, becomes 524288 - 500000 = 24288.
        HookValue value;
        uint32_t clock;
        const char* text;
    } cases[] = {
        {DelayCycles, Constant(5), 16000000, "vdNop3(); vdNop2()"},
        {DelayCycles, Constant(12), 16000000, "vdDelayCycles1(4)"},
        {DelayCycles, Constant(1000), 16000000, "vdDelayCycles2(249); vdNop3()"},
        {DelayCycles, Constant(0), 16000000, "vdNop()"},
        {DelayCycles, Constant(9), 16000000, "vdNop3(); vdNop3(); vdNop3()"},
        {DelayCycles, Constant(0x40000), 16000000, "vdDelayCycles3(0, 52428); vdNop2()"},
        // What the longest loop leaves goes to the shorter loops, not to a run of nops.
        {DelayCycles, Constant(5.0 * 0xFFFFFF + 2 + 1000), 16000000,
         "vdDelayCycles3(255, 65535); vdDelayCycles2(249); vdNop3()"},
        {DelayCycles, Constant(1e30), 16000000, "(false)"},
        {DelayMilliseconds, Constant(4e9), 16000000, "(false)"},
        {DelayMicrosecondLoop, Constant(-0.5, true), 16000000,
         "vdDelayLoop1(VD_MICROSEC_TO_LOOPCNT(24288))"},
        {DelayMicroseconds, Constant(10), 16000000, "vdDelayCycles1(53); vdNop()"},
        {DelayMilliseconds, Constant(1), 16000000, "vdDelayCycles2(3999); vdNop3()"},
        {DelayNanoseconds, Constant(62), 16000000, "vdNop()"},
        {DelayMicrosecondLoop, Constant(100), 16000000,
         "vdDelayLoop1(VD_MICROSEC_TO_LOOPCNT(100))"},
        {DelayMillisecondLoop, Constant(0.5, true), 16000000,
         "vdDelayLoop2(VD_MILLISEC_TO_LOOPCNT(500))"},
        {DelayMicrosecondLoop, ValueOfX(false, &type), 16000000,
         "vdDelayLoop1(VD_MICROSEC_TO_LOOPCNT(x))"},
        {DelayMicrosecondLoop, ValueOfX(true, &type), 16000000,
         "vdDelayLoop1(VD_MICROSEC_TO_LOOPCNT((uint16_t)(x * 1.0e6)))"},
        {DelayCycles, ValueOfX(false, &type), 16000000, "(false)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Delay(*m, c.clock, c.value, c.kind), c.text) << c.text;
    // The cases share this variable and run in order: the real expression overwrites what the
    // integer one asked for, and the refused cycle delay after it must not change it.
    EXPECT_EQ(type, 7);  // a real expression is written as Single
    // Ten seconds of cycles take several long loops rather than a wrapped counter.
    std::string longDelay = Delay(*m, 16000000, Constant(10000), DelayMilliseconds);
    // 10000 ms are 160000000 cycles, but one loop reaches only 5 * 0xFFFFFF + 2 = 83886077, so a
    // second must follow. Searching backwards from position 0 makes this a prefix test.
    EXPECT_EQ(longDelay.rfind("vdDelayCycles3(255, 65535); vdDelayCycles3(", 0), 0u) << longDelay;
    EXPECT_FALSE(m->processor->EmitDelay(m->codeGen.get(), nullptr, 1, nullptr, DelayCycles));
}

TEST(EmitDelay, Esp8266) {
    auto esp = Make("esp8266");
    int32_t type = 0;
    // Here vdDelayLoop1(n) counts as 5n + 1 cycles: 20 microseconds at 80 MHz are 1600, or 5 * 319
    // + 1 + 4. Long microsecond delays split into milliseconds and a rest, as 12500 into 12 and
    // 500. 3e9 ms still fits an unsigned 32-bit argument, 5e9 does not and is refused.
    const struct {
        uint32_t kind;
        HookValue value;
        const char* text;
    } cases[] = {
        {DelayCycles, Constant(3), "vdNop2(); vdNop1()"},
        {DelayCycles, Constant(6), "vdDelayLoop1(1)"},
        {DelayCycles, Constant(8), "vdDelayLoop1(1); vdNop2()"},
        {DelayCycles, Constant(0), "vdNop1()"},
        {DelayMicroseconds, Constant(100), "VD_DELAY_US(100)"},
        {DelayMilliseconds, Constant(20), "vdDelayMS(20)"},
        {DelayMicroseconds, Constant(12500), "vdDelayMS(12); VD_DELAY_US(500)"},
        {DelayMillisecondLoop, ValueOfX(false, &type), "vdDelayMS(x)"},
        {DelayMicrosecondLoop, ValueOfX(true, &type), "vdDelayUS((uint32_t)((x * 1.0e6) + 0.5))"},
        {DelayMicrosecondLoop, Constant(0.00002, true), "vdDelayLoop1(319); vdNop4()"},
        {DelayMilliseconds, Constant(3e9), "vdDelayMS(3000000000)"},
        {DelayMilliseconds, Constant(5e9), "(false)"},
        {DelayCycles, Constant(1e30), "(false)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Delay(*esp, 80000000, c.value, c.kind), c.text) << c.text;
}

TEST(EmitPinOp, AvrXmegaAndEsp) {
    auto m = Make("atmega328P");
    auto m32 = Make("atmega32");
    auto t = Make("attiny1634");
    auto x = Make("atxmega128a1");
    auto esp = Make("esp8266");
    int32_t type = 0;
    HookValue on = Constant(1), off = Constant(0), expr = ValueOfX(false, &type);
    // AVR and XMEGA outputs get their level before their direction, so the pin does not briefly
    // drive an old level; the ESP8266 text sets the direction first. Toggling differs by chip: the
    // ATmega328P toggles by a write to PINC, while the ATmega32 needs an exclusive or on PORTC.
    // Only bit 0 of an expression counts, so a value of 2 means low. Kind 9 is no known operation
    // and is refused.
    const struct {
        const Device* device;
        uint32_t kind;
        const HookValue* value;
        const char* text;
    } cases[] = {
        {m.get(), PinOpInputPullUp, &on, "{ DDRC &= ~0x10; PORTC |= 0x10; }"},
        {m.get(), PinOpInputPullUp, &expr,
         "{ DDRC &= ~0x10; if ((x) & 0x01) PORTC |= 0x10; else PORTC &= ~0x10; }"},
        {m.get(), PinOpOutput, &off, "{ PORTC &= ~0x10; DDRC |= 0x10; }"},
        {m.get(), PinOpOutput, &expr,
         "{ if ((x) & 0x01) PORTC |= 0x10; else PORTC &= ~0x10; DDRC |= 0x10; }"},
        {m.get(), PinOpSet, nullptr, "PORTC |= 0x10"},
        {m.get(), PinOpClear, nullptr, "PORTC &= ~0x10"},
        {m.get(), PinOpToggle, nullptr, "PINC |= 0x10"},
        {m32.get(), PinOpToggle, nullptr, "PORTC = PORTC ^ 0x10"},
        {m.get(), PinOpRead, nullptr, "(PINC & 0x10)"},
        {m.get(), 9, nullptr, "(false)"},
        {t.get(), PinOpInputPullUp, &on, "{ DDRC &= ~0x10; PUEC |= 0x10; }"},
        {x.get(), PinOpInputPullUp, &on,
         "{ PORTC_DIRCLR = 0x10; (&PORTC_PIN0CTRL)[4] &= ~PORT_OPC_gm; (&PORTC_PIN0CTRL)[4] |= "
         "PORT_OPC_PULLUP_gc; }"},
        {x.get(), PinOpInputPullUp, &off,
         "{ PORTC_DIRCLR = 0x10; (&PORTC_PIN0CTRL)[4] &= ~PORT_OPC_gm; }"},
        {x.get(), PinOpOutput, &on, "{ PORTC_OUTSET = 0x10; PORTC_DIRSET = 0x10; }"},
        {x.get(), PinOpToggle, nullptr, "PORTC_OUTTGL = 0x10"},
        {x.get(), PinOpRead, nullptr, "(PORTC_IN & 0x10)"},
        {esp.get(), PinOpOutput, &expr,
         "{ ESP_PIN_DIR_OUTPUT = 0x0010; if ((x) & 0x01) ESP_PIN_OUT_SET = 0x0010; else "
         "ESP_PIN_OUT_CLEAR = 0x0010; }"},
        {esp.get(), PinOpInputPullUp, &on,
         "{ uint32_t mux = vdPinMuxTable[4]; ESP_PIN_DIR_INPUT = 0x0010; SET_PERI_REG_MASK(mux, "
         "PERIPHS_IO_MUX_PULLUP); }"},
        {esp.get(), PinOpToggle, nullptr, "ESP_PIN_OUT ^= 0x0010"},
        {x.get(), PinOpOutput, &expr,
         "{ if ((x) & 0x01) PORTC_OUTSET = 0x10; else PORTC_OUTCLR = 0x10; PORTC_DIRSET = 0x10; }"},
    };
    // Port 2 is C, which is where the register names in the expected texts come from.
    for (const auto& c : cases)
        EXPECT_EQ(PinOp(*c.device, c.kind, 2, 0x10, c.value), c.text) << c.text;
    EXPECT_EQ(type, DtypeAny);  // the value expression keeps its own type
    // An empty mask selects no pin, so the operation is refused.
    EXPECT_EQ(PinOp(*m, PinOpSet, 2, 0, nullptr), "(false)");
}

TEST(EmitPortConfig, FamiliesAndTheConsolePin) {
    auto m = Make("atmega328P");
    PortConfig record;
    // Bits 0 and 5 are outputs and bit 4 is a pulled-up input. AVR keeps level and pull-up in the
    // same PORT register, hence 0x01 | 0x10 = 0x11 in the expected call.
    record.direction = 0x21;
    record.outputLevel = 0x01;
    record.pullUp = 0x10;
    m->SetPortConfig(1, record);
    // The low five bits are 31 = 3 * 8 + 7, giving port 3 and mask 0x80. Inversion makes the
    // initial level 0x00; the plain pin further down gets 0x01.
    m->consolePin = 0x9f | 0x8000;  // D.7, inverted
    Code code(CodeTypeC);
    m->EmitConsolePinConfig(&code);
    EXPECT_EQ(Text(code), "\tvdPortConfig(1, 0x21, 0x11);\n\tvdPortConfig(3, 0x80, 0x00);\n");
    // Port 3 has no record of its own, yet the console pin adds a call for it, and the flag notes
    // that the pin is now set up.
    EXPECT_TRUE(m->consolePinConfigured);
    Code define(CodeTypeC);
    m->EmitConsolePinDefine(&define, nullptr);
    m->EmitConsolePinDefine(&define, nullptr);  // once per device
    EXPECT_EQ(Text(define), "#define VD_CONSOLE_PIN_CFG\t\tVD_SET_CONSOLE_PIN_INV(0x0029, 0x80)\n");

    // Without a port configuration the console pin is set up by its macro.
    auto n = Make("TQ24n");
    n->consolePin = 0x9f;
    Code config(CodeTypeC);
    n->EmitConsolePinConfig(&config);
    EXPECT_EQ(Text(config), "#if defined(VD_CONSOLE_PIN_CFG)\n\tVD_CONSOLE_PIN_CFG;\n#endif\n");
    StringList features;
    // This feature switches the macro body to vdPutPin, which takes the pin number itself.
    features.Add("putPin");
    Code putPin(CodeTypeC);
    n->EmitConsolePinDefine(&putPin, &features);
    EXPECT_EQ(Text(putPin), "#define VD_CONSOLE_PIN_CFG\t\tvdPutPin(0x9f, 0x01)\n");

    auto x = Make("atxmega128a1");
    // XMEGA output keeps level, pull-up and pull-down in separate fields, so nothing is merged
    // into 0x11 here. The braces in the text limit the name pd to one block.
    record.pullDown = 0x02;
    x->SetPortConfig(0, record);
    Code xcode(CodeTypeC);
    x->EmitConsolePinConfig(&xcode);
    EXPECT_EQ(Text(xcode),
              "\t{\n\t\tstatic const vdPortConfigData_t pd VD_PROGMEM = { 0x21, 0x01, "
              "0x10, 0x02, 0x00 };\n\t\tvdPortConfigEx_P(0, &pd);\n\t}\n");

    auto esp = Make("esp8266");
    PortConfig rtcPin;
    // The output level stays at its default, so the expected text clears the output bit before it
    // enables the pin. Both writes keep the register's other bits.
    rtcPin.direction = 1;
    esp->SetPortConfig(1, rtcPin);
    Code ecode(CodeTypeC);
    esp->EmitConsolePinConfig(&ecode);
    EXPECT_EQ(Text(ecode),
              "\tWRITE_PERI_REG(RTC_GPIO_OUT, READ_PERI_REG(RTC_GPIO_OUT) & ~1);\n"
              "\tWRITE_PERI_REG(RTC_GPIO_ENABLE, READ_PERI_REG(RTC_GPIO_ENABLE) | 1);\n");

    // TQVM code: the configuration as two opcode pairs.
    auto tq = Make("TQ24");
    // The record still holds pull-down 0x02 from the XMEGA case, but the VM bytes carry only the
    // direction and the merged level and pull-up.
    tq->SetPortConfig(2, record);
    Code vm(CodeTypeVm);
    tq->EmitConsolePinConfig(&vm);
    EXPECT_TRUE(VmCodeIs(CodeBytes(vm), {PORT_CFG, 2, 0x21, 0x11}, VmFragment()));
}

TEST(EmitTables, PinChangeTimersAndPwm) {
    StringList arduino;
    arduino.Add("Arduino");
    Code pc(CodeTypeC);
    // The device is a temporary that is gone after this statement, so the text read next must
    // belong to the Code buffer. Row 0 is a filler, which puts PCMSK0 at index 1.
    Make("atmega328P")->EmitPinChangeTable(&pc, &arduino);
    EXPECT_EQ(Text(pc),
              "const vdPinChangeIntData_t vdPinChangeIntTable[] =\n{\n"
              "\t{ 0 },\n"
              "\t{ &PCMSK0,\t_BV(PCIE0),\t 0xff },\n"
              "\t{ &PCMSK1,\t_BV(PCIE1),\t 0x7f },\n"
              "\t{ &PCMSK2,\t_BV(PCIE2),\t 0xff },\n"
              "};\n\n");
    Code none(CodeTypeC);
    Make("atmega328P")->EmitPinChangeTable(&none, nullptr);
    // Without a feature list no table is wanted, and the buffer must stay empty.
    EXPECT_EQ(none.Size(), 0u);
    Code x61(CodeTypeC);
    Make("attiny861")->EmitPinChangeTable(&x61, &arduino);
    EXPECT_NE(Text(x61).find("\t{ &PCMSK1,\t_BV(PCIE1),\t 0xff },\n};"), std::string::npos);

    Code timers(CodeTypeC);
    Make("atmega328P")->processor->EmitTimerDefines(&timers, 2);
    EXPECT_NE(
        Text(timers).find("#define VD_RTC_TCNT      TCNT2\n#if defined(TIFR) && !defined(TIFR2)\n"),
        std::string::npos);
    Code xtimers(CodeTypeC);
    Make("atxmega128a1")->processor->EmitTimerDefines(&xtimers, 1);
    EXPECT_EQ(Text(xtimers),
              "\n#define VD_RTC_TCNT    TCC1_CNT\n#define VD_RTC_TIFR    TCC1_INTFLAGS\n"
              "#define VD_RTC_OCF_BIT TC1_CCAIF_bp\n\n");
    Code busy(CodeTypeC);
    // Both calls append to one buffer with no separator, so the two names run together in the
    // expected text. AVR has a flag per timer, XMEGA an indexed array.
    Make("atmega328P")->processor->EmitTimerBusyFlag(&busy, 1);
    Make("atxmega128a1")->processor->EmitTimerBusyFlag(&busy, 3);
    EXPECT_EQ(Text(busy), "vdTimer1BusyFlagvdTimerBusyFlags[3]");

    Code pwm(CodeTypeC);
    // A row is one clock divisor. The first frequency is 16000000 / 65536 = 244.1 with divisor 1;
    // the classic 16-bit timer has five divisors, the XMEGA timer seven.
    EXPECT_EQ(Make("atmega328P")->processor->EmitPwm16Table(&pwm, 16000000), 5u);
    EXPECT_EQ(Text(pwm).substr(0, 19), "\t{    244.1,    1 }");
    Code xpwm(CodeTypeC);
    EXPECT_EQ(Make("atxmega128a1")->processor->EmitPwm16Table(&xpwm, 2000000), 7u);
}

TEST(Esp8266Output, ImageLinkerAndChecks) {
    ESP8266 esp(104);
    char* text = nullptr;
    size_t size = 0;
    // The buffer and its size are dependable only after a flush or close, so the stream is closed
    // before the comparison. The buffer must be released with free.
    FILE* stream = open_memstream(&text, &size);
    esp.WriteImageFile(stream, 0);
    esp.WriteImageFile(stream, 1);
    esp.WriteImageFile(stream, 2);  // no Flash parameters: nothing
    esp.SetFlashMode("dio");
    esp.WriteImageFile(stream, 2);
    fputc('\n', stream);
    // The linker numbers agree with the image names: irom0 starts at Flash offset 0x11000 and is
    // 0x6b000 long, so it ends at 0x7c000.
    esp.OpenOutput(stream);
    fclose(stream);
    EXPECT_EQ(std::string(text, size),
              "0x07c0000x11000.bin -fp0x0002\n"
              "MEMORY\n{\n"
              "  dport0_0_seg : org = 0x3FF00000, len = 0x000010\n"
              "  dram0_0_seg  : org = 0x3FFE8000, len = 0x014000\n"
              "  iram1_0_seg  : org = 0x40100000, len = 0x008000\n"
              "  irom0_0_seg  : org = 0x40211000, len = 0x06b000\n"
              "}\nINCLUDE \"esp8266_base.ld\"\n");
    free(text);

    Compiler compiler("/nonexistent/vandrel");
    const char* names[] = {"_text_start",       "_text_end",       "_data_start",
                           "_data_end",         "_rodata_start",   "_rodata_end",
                           "_irom0_text_start", "_irom0_text_end", "_heap_start"};
    // The text section alone is exactly 64K, and data and rodata add 0x20 bytes, which takes the
    // boot image over the limit. The irom0 section is 4 bytes longer than its 0x6b000 segment. The
    // heap starts 0x1000 above the start of data, which is the RAM counted as used.
    uint32_t values[] = {0x40100000, 0x40110000, 0x3FFE8000,           0x3FFE8010, 0x3FFE8010,
                         0x3FFE8020, 0x40211000, 0x40211000 + 0x6b004, 0x3FFE9000};
    for (int i = 0; i < 9; i++) esp.EmitFlashSettings(names[i], values[i], 'A');
    EXPECT_EQ(esp.nativeRamUsed, 0x1000);
    // The sizes come from pairs of start and end symbols, so the check runs after all nine are
    // reported. Its result matches the two diagnostics.
    EXPECT_EQ(esp.CheckSettings(&compiler), 2);
    EXPECT_STREQ(compiler.Diagnostics().TextOf(0), "the app boot image exceeds 64K bytes");
    EXPECT_STREQ(compiler.Diagnostics().TextOf(1),
                 "the irom0 image exceeds the space available in Flash");
}
