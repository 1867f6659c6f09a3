/*
 * Builds devices by name and compares what they answer about identity, clocks, memory, pins,
 * interrupts and the console with literal values. A name goes through LookupDeviceName to an id,
 * and Device::Create turns that id into a device which the test then owns. Tests write public
 * fields directly or call setters, and code that derives values, such as Recalculate or
 * NoteConsoleUse, has to run after those writes. Devices are built inside the tests, so a changed
 * field does not carry over to another test. Where messages matter, a Compiler collects them, and
 * its count grows over successive calls.
 */
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// A null from Create comes back as an empty pointer, so a test that dereferences the result at
// once relies on the name having a device.
std::unique_ptr<Device> Make(const char* deviceName) {
    return std::unique_ptr<Device>(Device::Create(LookupDeviceName(deviceName)));
}

// Takes ownership of the string. The std::string result is built before holder goes out of scope,
// so the copy outlives the freed text, and a null becomes a visible "(null)" instead of undefined
// behaviour.
std::string Text(char* owned) {
    OwnedStr holder(owned);
    return owned ? owned : "(null)";
}
}  // namespace

// Every name selects its device, and the device answers the target questions.
TEST(Device, EveryNameOfBothTablesSelectsItsDevice) {
    // A failed ASSERT inside the lambda returns from the lambda only, so the loops below go on
    // with the next row; the trace names the row that failed.
    auto check = [](const char* deviceName, uint32_t id, const char* expectName) {
        SCOPED_TRACE(deviceName);
        auto d = Make(deviceName);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->deviceId, id);
        EXPECT_STREQ(d->name, expectName);
        ASSERT_NE(d->codeGen, nullptr);
        // The code generator's mode has to follow the native flag: 2 for native devices, 0 for the
        // others.
        EXPECT_EQ(d->codeGen->mode, d->native ? 2u : 0u);
        EXPECT_NE(d->mcuName, nullptr);
        // Questions every device answers, with or without a processor model.
        EXPECT_NE(d->ImageExtension(), nullptr);
        // The results of these calls are dropped. They only have to return for a device of any
        // kind, including one whose processor is null.
        Text(d->TimerName(2));
        d->DefaultCodeLimit();
        d->DefaultHeapSize(true);
        d->BaudDivisor(9600, false);
        d->CheckInterruptNumber(0, 0, false);
        d->Recalculate();
        if (d->processor) {
            EXPECT_NE(d->pinTable, nullptr);
            // An AVR model must have a nonzero flash size, while another processor may report 0,
            // since 0 + 1 still passes.
            EXPECT_GT(d->processor->flashSize + (d->processor->IsAVR() ? 0 : 1), 0u);
        }
    };
    // The table ends at a row with a null name, so a new row has to go before that one.
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; row++) {
        check(row->name, row->deviceId, row->name);
        EXPECT_TRUE(Make(row->name)->isTQDevice);
        EXPECT_NE(Make(row->name)->processor, nullptr) << row->name;
    }
    // The expected name is looked up by id, not taken from the row, because several chip names can
    // share one id. The row "atmega48PA", for example, gives a device named "atmega48P".
    for (const ChipInfo* row = ChipTable; row->fullName; row++)
        check(row->fullName, row->deviceId, FindChipRow(row->deviceId)->fullName);
    // Ids without a device, here 0 and 160, give null and not a default device.
    EXPECT_EQ(Device::Create(0), nullptr);
    EXPECT_EQ(Device::Create(160), nullptr);
    EXPECT_STREQ(Make("atmega48PA")->name, "atmega48P");
    // A chip can be known by name and still have no processor model, which is why the check above
    // tests processor before using it.
    EXPECT_EQ(Make("atmega165")->processor, nullptr);
}

TEST(Device, TQModelDefaults) {
    auto n = Make("TQ24n");
    EXPECT_TRUE(n->native);
    EXPECT_FALSE(n->portPinEncoding);
    EXPECT_TRUE(n->tickDiv16);
    EXPECT_EQ(n->clockFrequency, 14745600u);
    EXPECT_EQ(n->rtcFrequency, 512u);
    // The RTC values hang together: 14745600 / 64 = 230400 Hz for the timer, the tick of 512 Hz
    // times scale 2 is 1024 Hz, and 230400 / 1024 = 225 counts, stored as 224 because the counter
    // starts at 0.
    EXPECT_EQ(n->rtcScale, 2u);
    EXPECT_EQ(n->rtcPrescaler, 64u);
    EXPECT_EQ(n->rtcCompare, 224);
    EXPECT_EQ(n->rtcTimerFrequency, 230400u);
    EXPECT_EQ(n->bootloaderAddress, 0x10000u - 2048);
    EXPECT_EQ(n->consoleChannel, 1u);
    EXPECT_STREQ(n->processorName, "atmega644P");

    auto t = Make("TQ24t");
    // cpuPrescale is a power of two, not a divisor: 1 halves 14745600 Hz to the 7372800 Hz
    // expected next.
    EXPECT_EQ(t->cpuPrescale, 1);
    EXPECT_EQ(t->clockFrequency, 7372800u);
    EXPECT_EQ(t->swUartMaxSpeed, 9600u);

    auto ne = Make("TQ128ne");
    // The module's own name and the name of the chip on it are separate fields, so code that needs
    // the chip must not read mcuName.
    EXPECT_STREQ(ne->mcuName, "tq128ne");
    EXPECT_STREQ(ne->chipMcuName, "mega128");

    auto tq = Make("TQ24");
    EXPECT_FALSE(tq->native);
    EXPECT_EQ(tq->codeGen->mode, 0u);
    EXPECT_TRUE(tq->compactModel);
    EXPECT_STREQ(tq->ImageExtension(), ".tqb");
    EXPECT_EQ(tq->JumpBufSize(), 6u);
    EXPECT_EQ(tq->swUartDivisor, 64);

    auto tb = Make("TB328");
    EXPECT_EQ(tb->clockFrequency, 16000000u);
    EXPECT_EQ(tb->swUartBaseSpeed, 2400);
    EXPECT_EQ(tb->rtcFrequency, 500u);
}

TEST(Device, ChipDefaults) {
    auto x = Make("atxmega128a1");
    EXPECT_EQ(x->clockFrequency, 2000000u);
    const struct {
        uint32_t kind;
        // Kind 4 has no timer here and gives the text "unknown", not null, so a caller can print
        // the name without a check.
        const char* name;
    } timers[] = {{1, "TimerF1"}, {2, "TimerC1"}, {3, "TimerD1"}, {4, "unknown"}};
    for (const auto& t : timers) EXPECT_EQ(Text(x->TimerName(t.kind)), t.name);
    auto m = Make("atmega328P");
    // A bare chip has no default clock. The 0 means "not given", and CheckClockSettings reports it
    // once the RTC is enabled.
    EXPECT_EQ(m->clockFrequency, 0u);
    EXPECT_EQ(Text(m->TimerName(1)), "Timer1");
    EXPECT_STREQ(m->ImageExtension(), ".hex");
    EXPECT_EQ(m->JumpBufSize(), 24u);
    auto esp = Make("esp8266");
    EXPECT_EQ(esp->clockFrequency, 80000000u);
    EXPECT_EQ(esp->commChannels, 2u);
    EXPECT_STREQ(esp->ImageExtension(), ".esp");
    EXPECT_EQ(Text(esp->TimerName(2)), "unknown");
}

TEST(Device, MemoryLimits) {
    EXPECT_EQ(Make("TQ128")->DefaultCodeLimit(), 0xF000u);
    EXPECT_EQ(Make("TQ24")->DefaultCodeLimit(), 0x10000u);
    EXPECT_EQ(Make("TQ40a")->DefaultCodeLimit(), 0x10000u);
    auto n = Make("TQ24n");
    // On this native module the limit stops where the bootloader begins: 65536 - 2048 = 63488, the
    // same value as its bootloaderAddress.
    EXPECT_EQ(n->DefaultCodeLimit(), 0x10000u - 2048);
    uint32_t start = n->BootStartAddress();
    // The argument is an address and not an offset, so it is built from BootStartAddress. The
    // stack use falls from 4 to 2 to 0 at offsets 12, 16 and 24.
    EXPECT_EQ(n->BootCallStackUse(start + 12), 4u);
    EXPECT_EQ(n->BootCallStackUse(start + 16), 2u);
    EXPECT_EQ(n->BootCallStackUse(start + 24), 0u);
    EXPECT_EQ(n->ContextSwitchStackSize(), 37u);
    EXPECT_EQ(Make("TQ2560n")->ContextSwitchStackSize(), 38u);
    EXPECT_EQ(Make("TQ24")->DefaultHeapSize(false), 256u);
    auto m = Make("atmega328P");
    EXPECT_EQ(m->DefaultHeapSize(false), 512u);
    EXPECT_EQ(Make("atmega48")->DefaultHeapSize(false), 128u);
    EXPECT_EQ(Make("atmega48")->DefaultHeapSize(true), 128u);
    EXPECT_EQ(Make("attiny24")->DefaultHeapSize(true), 48u);  // 1.5 pages of 32 bytes
    EXPECT_TRUE(m->NeedsBootBlock());
    // The boot block takes the last 100 bytes of the 32 KB flash: 32768 - 100 = 32668.
    EXPECT_EQ(m->BootBlockAddress(), 0x8000u - 100);
    EXPECT_FALSE(Make("TQ24n")->NeedsBootBlock());
}

TEST(Device, RecalculateChoosesTheRtcScale) {
    const struct {
        const char* device;
        uint32_t clock, rtc;
        // Zero lets Recalculate choose between scale 1 and 2; nonzero keeps the rtcScale already
        // set. In the third row that forces scale 1: 14745600 / 256 = 57600, and 57600 / 512 =
        // 112.5 rounds to 113 counts, so compare is 112 and the tick only about 509.7 Hz.
        int32_t scaleFixed;
        uint32_t scale;
        uint32_t prescaler;
        // Compare is the rounded count less one. For the xmega row, 2000000 / 1024 = 1953.1 gives
        // 1953 counts and 1952, a value that would not fit an 8-bit compare register. A clock of 0
        // gives prescaler 0 and compare 0.
        int32_t compare;
    } cases[] = {
        {"atmega328P", 14745600, 512, 0, 2, 64, 224},   // 1024 Hz exactly beats 509.7 Hz
        {"atmega328P", 16000000, 1000, 0, 1, 64, 249},  // exact at scale 1: a tie keeps 1
        {"atmega328P", 14745600, 512, 1, 1, 256, 112},
        {"atmega328P", 0, 512, 0, 1, 0, 0},
        {"atmega328P", 1000, 512, 0, 1, 1, 1},
        {"atxmega128a1", 2000000, 1024, 0, 1, 1, 1952},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.clock));
        auto d = Make(c.device);
        d->clockFrequency = c.clock;
        d->rtcFrequency = c.rtc;
        // Must be set before Recalculate, which clears the derived values while the RTC is off.
        d->rtcEnabled = true;
        d->rtcScale = 1;
        d->rtcScaleFixed = c.scaleFixed;
        d->Recalculate();
        EXPECT_EQ(d->rtcScale, c.scale);
        EXPECT_EQ(d->rtcPrescaler, c.prescaler);
        EXPECT_EQ(d->rtcCompare, c.compare);
        // The expected value guards against the row with prescaler 0, where the timer frequency
        // has to be 0 as well.
        EXPECT_EQ(d->rtcTimerFrequency, c.prescaler ? c.clock / c.prescaler : 0);
    }
    // Turning the RTC off clears the derived values; the ESP8266 keeps its own.
    auto d = Make("TQ24n");
    d->SetRtcEnabled(false);
    EXPECT_EQ(d->rtcTimerFrequency, 0u);
    auto esp = Make("esp8266");
    esp->rtcEnabled = true;
    esp->Recalculate();
    // 5 MHz is a sixteenth of the default 80 MHz clock.
    EXPECT_EQ(esp->rtcTimerFrequency, 5000000u);
}

TEST(Device, ClockChecks) {
    Compiler compiler("/nonexistent/vandrel");
    auto m = Make("atmega328P");
    m->rtcEnabled = true;
    m->rtcFrequency = 512;
    // A missing clock is an error, so the result is 1, and it leaves two messages: the error and a
    // notice on how to set the clock.
    EXPECT_EQ(m->CheckClockSettings(&compiler), 1);
    m->clockFrequency = 14745600;
    m->rtcError = 10;
    EXPECT_EQ(m->CheckClockSettings(&compiler), 0);
    // 1000 Hz off the exact clock: 14746600 / 64 = 230415 in whole Hz, / 225 / 2 = 512.0333 Hz.
    // That is about 65 PPM from 512, over the limit of 10, yet only a warning, so the result stays
    // 0.
    m->clockFrequency = 14746600;
    EXPECT_EQ(m->CheckClockSettings(&compiler), 0);
    // Two messages from the first call, none from the second and one from the third. This is an
    // ASSERT because the lines below index the list.
    ASSERT_EQ(compiler.Diagnostics().Count(), 3);
    EXPECT_STREQ(compiler.Diagnostics().TextOf(0),
                 "the main clock frequency parameter has not been specified");
    EXPECT_EQ(compiler.Diagnostics().KindOf(1), MsgNotice);
    EXPECT_STREQ(compiler.Diagnostics().TextOf(1),
                 "set clockFreq, the chip's clock in Hz (--device-parameter=clockFreq,16000000 "
                 "or Option DeviceParameter clockFreq 16000000)");
    EXPECT_EQ(compiler.Diagnostics().KindOf(2), MsgWarning);
    EXPECT_NE(std::string(compiler.Diagnostics().TextOf(2))
                  .find("3|the attainable RTC frequency (512.0333 Hz) is more than 10 PPM from "
                        "the specified RTC frequency (512 Hz)"),
              std::string::npos)
        << compiler.Diagnostics().TextOf(2);
}

TEST(Device, Pins) {
    auto tq = Make("TQ24");  // compact model
    auto n = Make("TQ24n");  // native, not compact
    // The flag chooses the result: false gives the module's pin number, true the port pin code.
    // The code is 0x80 + port * 8 + bit, so C.7 is 0x80 + 2 * 8 + 7 = 0x97. A pin without a number
    // gives its code either way, and an unknown one gives 0.
    EXPECT_EQ(tq->PinByName("C.7", false), 5u);
    EXPECT_EQ(tq->PinByName("c.7", true), 0x97u);
    EXPECT_EQ(tq->PinByName("D.6", false), 0x9eu);  // a row without a number
    EXPECT_EQ(tq->PinByName("B.7", false), 0u);     // not on compact models
    EXPECT_EQ(n->PinByName("B.7", false), 0x8fu);
    EXPECT_EQ(tq->PinByName("X.9", false), 0u);
    EXPECT_EQ(tq->PinPortBit(0x97, false), 5u);
    EXPECT_EQ(tq->PinPortBit(5, true), 0x97u);
    // With no matching pin the low byte of the argument comes back, so this result alone does not
    // prove that the pin exists.
    EXPECT_EQ(tq->PinPortBit(0x1234, false), 0x34u);
    EXPECT_STREQ(tq->PortPinName(12), "C.0");
    EXPECT_STREQ(tq->PortPinName(0x9e), "D.6");
    EXPECT_EQ(tq->PortPinName(21), nullptr);
    // PinInfo returns the bit mask and writes the port index through the reference. A pin the
    // device lacks gives mask 0 and port 9999, so callers can test either one.
    int32_t port;
    EXPECT_EQ(tq->PinInfo(0x8f, port), 0u);
    EXPECT_EQ(port, 9999);
    EXPECT_EQ(n->PinInfo(0x8f, port), 0x80u);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(tq->PinInfo(13, port), 0x80u);
    EXPECT_EQ(port, 0);
    EXPECT_STREQ(tq->LedPinName(2), "D.7");
    EXPECT_STREQ(tq->LedPinName(3), "D.5");
    EXPECT_EQ(tq->LedPinName(1), nullptr);
    EXPECT_EQ(tq->LedPinInfo(2, port), 0x80u);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(tq->AnalogPinCount(), 8u);
    EXPECT_TRUE(tq->PinHasCapability(12, PinInputCapture));
    EXPECT_FALSE(tq->PinHasCapability(13, PinInputCapture));
    // Asking for no capability succeeds for a pin that exists, but pin 99 still fails.
    EXPECT_TRUE(tq->PinHasCapability(13, 0));
    EXPECT_FALSE(tq->PinHasCapability(99, 0));
    EXPECT_EQ(tq->PortPinMask(2), 0xFFu);
    uint32_t flags;
    EXPECT_TRUE(tq->PinFlags(11, flags));
    EXPECT_EQ(flags, 0x21u);
    EXPECT_FALSE(tq->PinFlags(0, flags));
    // The alternative input-capture pin of the ATmega1284P answers for itself.
    auto r = Make("TQ24r");
    EXPECT_TRUE(r->PinHasCapability(0x8d, PinInputCapture));
}

// The TQ modules' own pin tables: rows, numbered rows, and pins that exist on the chip.
TEST(Device, ModulePinTables) {
    const struct {
        const char* device;
        int rows, numbered;
    } cases[] = {
        {"TQ24", 30, 19},   {"TQ24x", 30, 19},   {"TQ24e", 30, 30},
        {"TQ24pu", 30, 19}, {"TQ328nu", 20, 20}, {"TQ128e", 49, 30},
        {"TQ24xu", 32, 19}, {"TB328", 20, 20},   {"TB2560", 70, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto d = Make(c.device);
        int rows = 0, numbered = 0;
        // A negative pin number ends the table. A 0 marks a pin that is present without a module
        // number, so it counts as a row but not as numbered.
        for (const DevicePinInfo* row = d->pinTable; row->pinNumber >= 0; row++, rows++) {
            numbered += row->pinNumber > 0;
            int32_t port;
            d->processor->DecodePin(row->pinCode, port);
            EXPECT_TRUE(d->processor->IsValidPort(port)) << row->portPinName;
            // The printed name and the code in a row have to agree, or a lookup by name and one by
            // code would reach different pins.
            EXPECT_EQ(d->processor->ParsePinName(row->portPinName), row->pinCode);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(numbered, c.numbered);
    }
    // TB2560 follows the TQFP-100 package: D.0 (SCL) is pin 43, F.0 pin 97.
    auto tb = Make("TB2560");
    EXPECT_EQ(tb->PinByName("D.0", false), 43u);
    EXPECT_EQ(tb->PinByName("F.0", false), 97u);
    EXPECT_EQ(Make("atmega328PB")->PinByName("E.0", false), 3u);
}

TEST(Device, PortConfigRecords) {
    auto d = Make("atmega328P");
    PortConfig record;
    record.direction = 5;
    // Port 16 is out of range: the write is ignored and portConfigGiven stays false, and the read
    // below replaces the 5 left in the record with 0.
    d->SetPortConfig(16, record);
    EXPECT_FALSE(d->portConfigGiven);
    d->GetPortConfig(16, record);
    EXPECT_EQ(record.direction, 0u);
    record.direction = 0x0F;
    d->SetPortConfig(2, record);
    EXPECT_TRUE(d->portConfigGiven);
    PortConfig back;
    back.port = 2;
    d->GetPortConfig(2, back);
    EXPECT_EQ(back.direction, 0x0Fu);
    EXPECT_EQ(back.port, 2);
}

TEST(Device, InterruptNumbers) {
    auto m = Make("atmega328P");
    const struct {
        uint32_t n, mode;
        // Tells a mode of 0 from no mode at all: interrupt 33 passes without a mode, but fails
        // with 3 when 0 is given.
        bool modeGiven;
        // In these cases 0 accepts, 1 refuses the unknown number 99, 2 refuses a number this chip
        // does not have, and 3 refuses a mode that does not suit the interrupt.
        int32_t result;
    } cases[] = {
        {0, 0, false, 0},  {0, 24, true, 0},   {1, 7, true, 3},     {2, 0, false, 2},
        {16, 0, false, 0}, {16, 2, true, 0},   {16, 0x42, true, 0}, {16, 1, true, 3},
        {17, 0, false, 2}, {33, 0, false, 0},  {33, 0, true, 3},    {32, 0, false, 2},
        {99, 0, false, 1}, {256, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->CheckInterruptNumber(c.n, c.mode, c.modeGiven), c.result) << c.n;
    auto mega32 = Make("atmega32");
    EXPECT_EQ(mega32->CheckInterruptNumber(2, 16, true), 3);  // INT2 takes edges only
    EXPECT_EQ(mega32->CheckInterruptNumber(2, 24, true), 0);
    EXPECT_EQ(Make("TQ1281e")->CheckInterruptNumber(36, 0, false), 2);
    EXPECT_EQ(Make("atmega328P")->WaitInterruptIsrId(1), 13u);
    EXPECT_EQ(Make("atxmega128a1")->WaitInterruptIsrId(33), 25u);
    // Xmega port interrupts start at 32 with two numbers a port, so 41 = 32 + 4 * 2 + 1 is the
    // second of port E, and 42 would be the first of port F.
    auto a4 = Make("atxmega32a4");
    EXPECT_EQ(a4->CheckInterruptNumber(32, 1, true), 0);                    // port A
    EXPECT_EQ(a4->CheckInterruptNumber(41, 1, true), 0);                    // port E
    EXPECT_EQ(a4->CheckInterruptNumber(42, 1, true), 2);                    // no port F
    EXPECT_EQ(Make("atxmega128a1")->CheckInterruptNumber(51, 1, true), 0);  // port Q
}

TEST(Device, ConsoleAndSerial) {
    auto tq = Make("TQ24");
    EXPECT_TRUE(tq->SetConsoleSpeed(9600));
    EXPECT_EQ(tq->consoleSpeedCode, 4u);
    EXPECT_FALSE(tq->SetConsoleSpeed(1234));
    // A refused speed leaves the earlier one in place.
    EXPECT_EQ(tq->consoleSpeed, 9600);
    // Speed 0 is refused here but accepted by the native module on the next line.
    EXPECT_FALSE(tq->SetConsoleSpeed(0));
    EXPECT_TRUE(Make("TQ24n")->SetConsoleSpeed(0));
    EXPECT_TRUE(Device::IsValidSwUartSpeed(4800));
    EXPECT_FALSE(Device::IsValidSwUartSpeed(14400));
    auto m = Make("atmega328P");
    EXPECT_TRUE(m->CheckSerialChannel(1, SerialHardware));
    // This chip has one hardware channel, so channel 2 fails even when either kind would do, while
    // 3 is valid only as a software channel.
    EXPECT_FALSE(m->CheckSerialChannel(2, SerialAny));
    EXPECT_TRUE(m->CheckSerialChannel(3, SerialSoftware));
    EXPECT_FALSE(m->CheckSerialChannel(3, SerialHardware));
    EXPECT_FALSE(m->ConsoleOnSerialPort());
    m->rxQueueSize = 50;
    m->SetConsoleSpeed(9600);
    EXPECT_TRUE(m->ConsoleOnSerialPort());
}

// A chip's console opens at the default speed for a program that prints to or reads it,
// as it would with that speed set; a program that never uses it opens none, and a
// console on a pin, on a software channel or on a chip without a serial port stays closed.
TEST(Device, ConsoleOpensWhenTheProgramUsesIt) {
    const struct {
        const char* device;
        const char* feature;  // the program's use of the console, or none
        uint32_t channel;
        bool pin;
        bool whenUsed;  // what the predefined ConsoleOpen says
        bool opens;
    } cases[] = {
        {"atmega328P", "dbgPrint", 1, false, true, true},
        {"atmega328P", "getChar", 1, false, true, true},
        {"atmega328P", "Arduino", 1, false, true, true},
        {"atmega328P", nullptr, 1, false, true, false},
        {"atmega328P", "signOn", 1, false, true, false},
        {"atmega328P", "dbgPrint", 3, false, false, false},
        {"atmega328P", "dbgPrint", 0, true, false, false},
        {"atmega2560", "dbgPrint", 1, false, true, true},
        {"attiny24", "dbgPrint", 0, false, false, false},
        {"attiny2313", "dbgPrint", 1, false, true, true},
        {"TQ24", nullptr, 1, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + (c.feature ? c.feature : "-"));
        auto d = Make(c.device);
        ASSERT_NE(d, nullptr);
        d->consoleChannel = c.channel;
        if (c.pin) d->consolePin = 9;
        d->rxQueueSize = 50;  // the queue sizes the settings' check gives
        d->txQueueSize = 25;
        // Asked before NoteConsoleUse, because the answer must not depend on the features: the row
        // without a feature expects true here and still opens nothing.
        EXPECT_EQ(d->ConsoleOnSerialPortWhenUsed(), c.whenUsed);
        StringList features;
        if (c.feature) features.Add(c.feature);
        d->NoteConsoleUse(&features);
        EXPECT_EQ(d->ConsoleOnSerialPort(), c.opens);
        // Opening the console, or leaving it closed, does not alter the stored speed.
        EXPECT_EQ(d->consoleSpeed, DefaultConsoleSpeed);
    }
    // A speed the program set holds whether it uses the console or not.
    auto m = Make("atmega328P");
    m->rxQueueSize = 50;
    m->SetConsoleSpeed(9600);
    StringList none;
    m->NoteConsoleUse(&none);
    EXPECT_TRUE(m->ConsoleOnSerialPort());
    EXPECT_EQ(m->consoleSpeed, 9600);
}

TEST(Device, FlashWriteParams) {
    Compiler compiler("/nonexistent/vandrel");
    auto n = Make("TQ24n");
    n->writeWordAddress = 0x100;
    EXPECT_EQ(n->CheckFlashWriteParams(&compiler), 2);
    auto m = Make("atmega48");
    EXPECT_EQ(m->CheckFlashWriteParams(&compiler), 0);
    // The check also fills in the queue sizes, so code that needs them has to run after it.
    EXPECT_EQ(m->rxQueueSize, 25u);
    EXPECT_EQ(m->txQueueSize, 15u);
    EXPECT_EQ(compiler.Diagnostics().Count(), 2);
}

TEST(Device, MissingDescriptionFileIsANotice) {
    Compiler compiler("/nonexistent/vandrel");
    auto d = Make("atmega328P");
    d->LoadDeviceFile("/nonexistent/xml", &compiler);
    ASSERT_EQ(compiler.Diagnostics().Count(), 1);
    EXPECT_EQ(compiler.Diagnostics().KindOf(0), MsgNotice);
    EXPECT_NE(std::string(compiler.Diagnostics().TextOf(0)).find("/nonexistent/xml/avr/megaX8.xml"),
              std::string::npos);
    // A failed load leaves the device usable and can be repeated. A successful one adds no
    // message, so the count stays 1.
    d->LoadDeviceFile(VANDREL_BIN_DIR "/xml", &compiler);
    EXPECT_EQ(compiler.Diagnostics().Count(), 1);
    EXPECT_TRUE(d->processor->RegisterExists("PORTB"));
    EXPECT_TRUE(d->processor->SupportsCpuPrescaler());
}
