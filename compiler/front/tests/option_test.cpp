// Option directives parsed from source: the value each form accepts, the setting it
// changes in the module, the compiler or the target device, and what it reports.
#include <gtest/gtest.h>

#include <cctype>

#include "compiler/core/symbol.h"
#include "compiler/front/tests/front_fixture.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"

namespace {

// A module parsed for a target device; with a second module made first, the module
// parsed is no longer the first of the compilation.
struct OptionRun {
    // The device is chosen here, before Parse runs, because directives are checked against the
    // target while they are parsed: "Option TxQueueSize 5" draws two messages on TQ24 but one on
    // TQ24n. The second module must likewise exist before parsing starts.
    OptionRun(const std::string& source, const char* device, bool secondModule = false)
        : front(source) {
        // A null device leaves whatever target the fixture starts with; a non-null name goes
        // through LookupDeviceName.
        if (device) front.compiler.SetTargetDevice(LookupDeviceName(device), nullptr, nullptr);
        if (secondModule) front.compiler.NewModule("other", "other.bas");
    }
    // Rejected directives don't make the parser's result nonzero in these tests, so the returned
    // message text is what tells acceptance from refusal. EXPECT rather than ASSERT lets the list
    // come back even if the result check fails.
    std::string Parse() {
        EXPECT_EQ(front.parser.Parse(), 0);
        return front.MessageList();
    }
    // Asks the compiler on each call instead of keeping a pointer, so a read after Parse sees the
    // device then in force. The result is dereferenced unchecked, so a device must have been set.
    Device& device() { return *front.compiler.GetDevice(); }
    FrontFixture front;
};

// One row is one complete source text parsed for one device. Directives in a row share state,
// which is how a row can show a duplicate or an ordering rule, while separate rows don't affect
// each other.
struct OptionCase {
    // Turned into the test's name with punctuation and spaces replaced, so two rows whose names
    // differ only in such characters would clash.
    const char* name;
    const char* device;
    const char* source;
    // The entire expected report, in order, each entry starting with its source line counted from
    // 1 and ending in a newline. A line with no entry is thereby asserted to be accepted silently.
    std::string messages;
};

// Many rows pair a rejected value with the nearest accepted one. StringSize fails at 0 and 256 but
// passes at 255; ComChannels fails at 5, while 2 + 2 folds to 4 and passes; AtnChar fails at 32
// but takes &H1F, which is 31. Port strings read from the highest bit down: in "0011XXTT" the two
// X characters fall on bits 3 and 2, pins that exist, so both are reported, whereas the leading XX
// of "XX011TTT" on PortC covers bits 7 and 6, which the chip lacks, and passes.
const OptionCase Cases[] = {
    {"array base", "TQ24", "Option Base 1\nOption Base 2\n",
     "2: the array base must be either 0 or 1\n"},
    {"string size range", "TQ24",
     "Option StringSize 0\nOption StringSize 256\nOption StringSize 255\n",
     "1: the StringSize value must be in the range 1 to 255\n"
     "2: the StringSize value must be in the range 1 to 255\n"},
    {"code limit units", "TQ24", "Option CodeLimit 32 Q\n",
     "1: unrecognized units indicator - \"Q\"\n"},
    {"queue sizes need a native target and at least 10", "TQ24",
     "Option TxQueueSize 5\nOption RxQueueSize 0\n",
     "1: the Com1 queue sizes may only be specified for native mode targets\n"
     "1: the value for the queue size must be at least 10\n"
     "2: the Com1 queue sizes may only be specified for native mode targets\n"},
    {"queue size on a native target", "TQ24n",
     "Option TxQueueSize 5\nOption TxQueueSize 10\nOption RxQueueSize 0\n",
     "1: the value for the queue size must be at least 10\n"},
    // A value whose check fails says so, and only so.
    {"a queue size that is no constant", "TQ24n",
     "Option TxQueueSize Foo\nOption TxQueueSize \"a\"\n",
     "1: reference to undefined identifier \"Foo\"\n"
     "2: the value for the queue size must be a constant integral expression\n"},
    {"user tasks", "TQ24",
     "Option UserTask a\nOption UserTask A2\nOption UserTask a\nOption UserTask t3\n",
     "3: the user task \"a\" has already been specified\n"
     "4: the maximum number of user tasks that can be specified is 2\n"},
    {"user init routines", "TQ24",
     "Option UserInit a\nOption UserInit b\nOption UserPostInit p1\nOption UserPostInit p2\n",
     "2: a user init routine has already been specified\n"
     "4: a user post-init routine has already been specified\n"},
    {"target device after a pin state", "TQ24n",
     "Option Pin 5 tqOutputHigh\nOption TargetDevice TQ24n\nOption TargetDevice TQ40n\n",
     "3: this Option directive must occur before pin configuration options\n"},
    {"an unknown pin and designator", "TQ24n",
     "Option Pin 99 tqOutputHigh\nOption Q.7 tqOutputLow\nOption Pin 99 \"1\"\n",
     "1: pin 99 is invalid for target device \"TQ24n\"\n"
     "2: invalid port pin designator \"Q.7\"\n"
     "3: pin 99 is not valid for target device \"TQ24n\"\n"},
    {"pin features the chip lacks", "atmega328P",
     "Option Pin 5 tqInputPullDown\nOption C.5 tqOpenDrain\nOption C.5 tqInvertIO\n",
     "1: the \"atmega328P\" (PDIP28) does not support input with pulldown on pin 5\n"
     "2: the \"atmega328P\" (PDIP28) does not support open drain output on pin C.5\n"
     "3: the \"atmega328P\" (PDIP28) does not support I/O pin inversion on pin C.5\n"},
    {"port strings: existing pins given X, missing pins given a state", "atmega328P",
     "Option PortB \"0011XXTT\"\nOption PortC \"XX011TTT\"\nOption PortC \"00000000\"\n",
     "1: invalid pin configuration designator for bit 3\n"
     "1: invalid pin configuration designator for bit 2\n"
     "3: invalid pin configuration designator for bit 7\n"
     "3: invalid pin configuration designator for bit 6\n"},
    {"port strings of the wrong length or with a stray letter", "atmega328P",
     "Option PortB \"0011TTT\"\nOption PortB \"0011TTTTT\"\nOption PortB \"0011TTTZ\"\n"
     "Option PortB \"Z011TTTT\"\n",
     "1: invalid configuration string - \"0011TTT\"\n"
     "2: invalid configuration string - \"0011TTTTT\"\n"
     "3: invalid configuration string - \"0011TTTZ\"\n"
     "4: invalid configuration string - \"Z011TTTT\"\n"},
    {"a port the chip lacks and pull-downs it lacks", "atmega328P",
     "Option PortQ \"00000000\"\nOption PortB \"D0000000\"\n",
     "1: PortQ is not valid for target device \"atmega328P\" (PDIP28)\n"
     "2: input with pulldown is not supported on the \"atmega328P\" (PDIP28)\n"},
    {"ESP8266 ports have 16 pins", "esp8266",
     "Option PortA \"TTTTTTTTTTTTTTTT\"\nOption PortA \"TTTTTTTT\"\n",
     "2: invalid configuration string - \"TTTTTTTT\"\n"},
    {"console on a VM device", "TQ24", "Option Console Com1\nOption Console Pin 5\n",
     "1: the console channel cannot be redirected for VM devices like the \"TQ24\"\n"
     "2: the console channel cannot be redirected to a pin for VM devices like the \"TQ24\"\n"},
    {"com channels and the ATN character", "TQ24n",
     "Option ComChannels 5\nOption ComChannels 2 + 2\nOption AtnChar 32\nOption AtnChar &H1F\n",
     "1: the number of Comm channels must be in the range 0-4\n"
     "3: the value for the ATN character must be 0 to 31 (&H00-&H1f)\n"},
    {"memory sizes", "TQ24n",
     "Option HeapSize 65536\nOption HeapSize 100 - 1\nOption HeapLimit 70000\n"
     "Option MainTaskStackSize 1.5\nOption PersistentSize 10\nOption RamSize 4096\n",
     "1: the maximum HeapSize for the target device TQ24n is 65535\n"
     "3: the maximum HeapLimit for the target device TQ24n is 65280\n"
     "4: the value for MainTaskStackSize must be a constant integral expression\n"
     "5: this Option directive has no effect for the target device TQ24n\n"
     "6: this Option directive has no effect for the target device TQ24n\n"},
    {"persistent memory fill", "TQ24n",
     "Option EmitUserPersistent 256\nOption EmitUserPersistent \"a\"\n",
     "1: the value for initializing the User Persistent memory must be in the range 0-255\n"
     "2: the value for initializing the User Persistent memory must be a constant integral "
     "expression\n"},
    {"native-only directives on a VM device", "TQ24",
     "Option Library \"x.a\"\nOption Arduino\nOption SerialReadStrobe Pin 5\n",
     "1: the Option Library directive may only be specified for native mode targets\n"
     "2: this Option directive may only be specified for native mode targets\n"
     "3: the serial read function is only available for native mode devices\n"},
    {"stack use pragmas", "TQ24",
     "#pragma StackUse(F: 20)\n#pragma stackuse(G: 8)\n#pragma StackUse(f: 30)\n"
     "#pragma StackUse(12)\n#pragma StackSize(H: 1)\n",
     "3: stack use for procedure \"f\" has already been specified in module test at line 1\n"
     "4: the stack use pragma with no name specified must be used within a procedure\n"
     "5: unrecognized pragma type \"StackSize\"\n"},
    {"Arduino once", "TQ24n", "Option Arduino\nOption Arduino \"dir\"\n",
     "2: this Option directive was already specified\n"},
};

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, Reports) {
    const OptionCase& c = GetParam();
    // A fresh compiler and parser for each row, built in the test body, keeps settings from
    // leaking between rows.
    OptionRun run(c.source, c.device);
    // Whole-string equality, so an extra, missing or reordered message fails the row.
    EXPECT_EQ(run.Parse(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Front, OptionTest, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in parameter names. Each other
    // character becomes one underscore, so "strings: existing" gives "strings__existing". The cast
    // matters because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Settings of the whole compilation are made in the first module only; a flag that holds
// for the whole compilation may be restated later but not changed.
TEST(Options, LaterModulesMayNotChangeTheCompilation) {
    OptionRun later("Option HeapSize 2000\nOption Classes On\nOption TaskStackMargin 4\n", "TQ24n",
                    true);
    // Read before parsing as the baseline, so the later comparison doesn't depend on what the
    // default heap size is.
    const uint32_t heap = later.front.compiler.HeapSize();
    EXPECT_EQ(later.Parse(),
              "1: this Option directive may only appear in the first module compiled\n"
              "2: this Option directive must appear for the first time in the first module "
              "compiled\n"
              "3: this Option directive may only appear in the first module compiled\n");
    EXPECT_EQ(later.front.compiler.HeapSize(), heap);
    // The same mask is nonzero after the accepted Option Classes further down, so zero here shows
    // that the refused directive left the module's flag alone.
    EXPECT_EQ(later.front.module->OptionWord() & 0x100000, 0u);

    OptionRun restated("Option Classes On\nOption Namespaces\nOption Strict Off\n", "TQ24n", true);
    restated.front.module->SetOptimizeBits(OptObjects, 0);
    EXPECT_EQ(restated.Parse(),
              "2: this Option directive must appear for the first time in the first module "
              "compiled\n");
    EXPECT_NE(restated.front.module->OptionWord() & 0x100000, 0u);

    // No second module here, so the stack margin refused above is accepted. Option Classes without
    // On counts as switching it on.
    OptionRun first(
        "Option Classes\nOption Overload Off\nOption Base 1\nOption TaskStackMargin -4\n", "TQ24n");
    EXPECT_EQ(first.Parse(), "");
    EXPECT_NE(first.front.module->OptionWord() & 0x100000, 0u);
    EXPECT_EQ(first.front.module->OptionWord() & 0x40000, 0u);
    EXPECT_EQ(first.front.module->GetArrayBase(), 1);
    // The margin is signed: -4 must come back as -4.
    EXPECT_EQ(first.front.module->TaskStackMargin(), -4);
}

// Values reach the compiler and the device, constant expressions folded.
TEST(Options, ValuesReachTheirSettings) {
    OptionRun run(
        "Option CodeLimit 32 K\nOption HeapSize (1 + 2) * 1024\nOption HeapReserve 100\n"
        "Option HeapLimit On\nOption TxQueueSize 0\nOption RxQueueSize 16\n"
        "Option Debug Com2\nOption ComChannels 3\nOption AtnChar Off\nOption MultiTask On\n"
        "Option EmitUserPersistent 7\nOption EmitSystemPersistent On\n"
        "Option UserTask t1\nOption UserInit ini\nOption MapSymbol \"x\" y_c\n"
        "Option Console Com1\nOption UartDelay 12\nOption DefaultISR On\n",
        "TQ24n");
    // An empty report shows that each directive was accepted.
    EXPECT_EQ(run.Parse(), "");
    Compiler& compiler = run.front.compiler;
    // The K unit multiplies by 1024: 32 * 1024 = 32768.
    EXPECT_EQ(compiler.CodeLimit(), 32768u);
    // The parentheses are honoured in folding: (1 + 2) * 1024 = 3072.
    EXPECT_EQ(compiler.HeapSize(), 3072u);
    EXPECT_EQ(compiler.HeapReserve(), 100u);
    // On is stored as -1 instead of a size.
    EXPECT_EQ(compiler.HeapLimit(), -1);
    // Zero is an accepted queue size, so a separate flag records that the size was given.
    EXPECT_TRUE(run.device().txQueueSizeSet);
    EXPECT_EQ(run.device().txQueueSize, 0u);
    EXPECT_EQ(run.device().rxQueueSize, 16u);
    // Com2 is stored as 1 here, while consoleChannel below holds 1 for Com1: the two fields number
    // channels differently.
    EXPECT_EQ(run.device().debugChannel, 1);
    EXPECT_EQ(run.device().commChannels, 3u);
    EXPECT_EQ(run.device().consoleChannel, 1u);
    EXPECT_EQ(run.device().uartDelay, 12u);
    // Off is stored as 255, outside the 0 to 31 that the directive accepts as a character, so the
    // two can't be confused.
    EXPECT_EQ(compiler.AtnChar(), 255u);
    EXPECT_TRUE(compiler.MultiTask());
    EXPECT_TRUE(compiler.DefaultIsr());
    // Starts at a value other than the expected 7, so the check below proves that the call wrote
    // it.
    uint32_t fill = 0;
    EXPECT_TRUE(compiler.UserPersistentInit(fill));
    EXPECT_EQ(fill, 7u);
    EXPECT_TRUE(compiler.SystemPersistentEmit());
    EXPECT_STREQ(compiler.UserTasks().GetAt(0), "t1");
    EXPECT_STREQ(compiler.UserInit(false), "ini");
    // ASSERT stops the test here if the list is empty, since entry 0 is dereferenced next.
    ASSERT_EQ(compiler.SymbolMappings().Count(), 1);
    auto* mapped = static_cast<Symbol*>(compiler.SymbolMappings().GetAt(0));
    EXPECT_STREQ(mapped->Name(), "x");
    // MapSymbol is the fifteenth line of the source above; inserting a directive before it changes
    // this number.
    EXPECT_EQ(mapped->Line(), 15u);
}

// Pin states and strings change only their pins' bits of the port's record.
TEST(Options, PinConfigurationsReachThePortRecords) {
    // The string's first character is bit 7, so 0, 1, P and T land on bits 7 to 4 and the X
    // characters on bits 3 to 0. C.5 is given two conflicting states to show that the later one
    // wins.
    OptionRun run(
        "Option PortB \"01PTXXXX\"\nOption C.5 tqOutputHigh, tqInputPullUp\n"
        "Option Pin 23 \"1\"\n",
        "atmega328P");
    // The bad characters are reported one by one, yet the other four still take effect, as the
    // port B checks show.
    EXPECT_EQ(run.Parse(),
              "1: invalid pin configuration designator for bit 3\n"
              "1: invalid pin configuration designator for bit 2\n"
              "1: invalid pin configuration designator for bit 1\n"
              "1: invalid pin configuration designator for bit 0\n");
    PortConfig portB, portC;
    run.front.compiler.GetPortConfig(1, portB);
    // Bits 7 and 6, given 0 and 1, are the outputs: 0x80 + 0x40 = 0xC0.
    EXPECT_EQ(portB.direction, 0xC0u);
    // Only bit 6 was given 1; bit 7 is an output driven low.
    EXPECT_EQ(portB.outputLevel, 0x40u);
    // P on bit 5 gives 0x20, and T on bit 4 sets nothing in the three fields.
    EXPECT_EQ(portB.pullUp, 0x20u);
    run.front.compiler.GetPortConfig(2, portC);
    // C.5 ends as an input with pull-up; package pin 23 (C.0) drives high.
    EXPECT_EQ(portC.direction, 0x01u);
    // Had the first state of C.5 survived, 0x20 would be set here as well.
    EXPECT_EQ(portC.outputLevel, 0x01u);
    EXPECT_EQ(portC.pullUp, 0x20u);
}

}  // namespace
