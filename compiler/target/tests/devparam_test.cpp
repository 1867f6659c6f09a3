/*
 * Feeds text parameters to ParseDeviceParameter and checks three results: the messages returned,
 * the fields changed on the device, and the two reports written from those fields. Devices come
 * from Make with their description file already loaded, and Apply turns the returned messages into
 * a string in which empty means none. Parameters act on the device at once and some depend on
 * earlier ones, so the order of calls within a test matters. Report captures what the device
 * writes to a stream, which lets whole reports be compared as text.
 */
#include "common/util/strings.h"
#include "compiler/target/device.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// The result of Create is used without a null check, so the name must have a device. A device
// without a processor model also passes through LoadDeviceFile here, as the "atmega165" case
// needs.
std::unique_ptr<Device> Make(const char* deviceName) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(deviceName)));
    device->LoadDeviceFile(VANDREL_BIN_DIR "/xml");
    return device;
}

// The messages of one parameter, "" when there are none.
std::string Apply(Device* device, const char* text, const char* value = nullptr) {
    // The parser hands over a string it allocated, or null when there is nothing to report; the
    // holder frees it after the return value has been copied. The value may be part of the text,
    // as in "rtcScale,3", or be passed separately.
    OwnedStr messages(ParseDeviceParameter(device, text, value));
    return messages ? messages.get() : "";
}

std::string Report(const Device& device, bool parameterFile) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (parameterFile)
        device.WriteParameterFile(stream);
    else
        device.ReportParameters(stream);
    // The buffer and size of open_memstream are valid only after a flush or close, so the stream
    // is closed before text is read. The buffer then belongs to the caller and has to be freed.
    fclose(stream);
    std::string result(text, size);
    free(text);
    return result;
}
}  // namespace

// Each parameter text beside the messages it gives, on a fresh device.
TEST(DeviceParameters, Messages) {
    // Names match without regard to case, and a comma or a run of blanks ends the name. A value
    // ends at its first blank, so "16 M" is read as "16" and refused for being too low, as "50"
    // is. "5000M" would be 5000000000, which is more than 32 bits can hold.
    const struct {
        const char* device;
        // Suffixes depend on the parameter: in a frequency k and M are powers of 1000, in a
        // bootloader size k is 1024, and a list of baud rates takes none, so "96k" fails. The set
        // of allowed bootloader addresses is printed in the base the value was written in, so
        // 0x7100 and 28928, the same number, give a hexadecimal and a decimal list.
        const char* text;
        // Several messages are joined by line breaks in the order they arise. A baud list that
        // ends up empty adds a second message, so "hwUartSpeed,0" gives two, while "9600,,19200"
        // gives one because two speeds were kept.
        const char* messages;
    } cases[] = {
        {"atmega328P", "clockFrequency,14745600", ""},
        {"atmega328P", "clockFreq 14745600", ""},
        {"atmega328P", "clockFreq \t 16M", ""},
        {"atmega328P", "RTCFREQ,500", ""},
        {"atmega328P", "clockFrequency", "missing device parameter name"},
        {"atmega328P", ",5", "missing device parameter name"},
        {"atmega328P", "rtcFreqX,500", "unrecognized device parameter \"rtcFreqX\""},
        {"atmega328P", "rtcFrequency,k", "invalid numeric parameter value \"k\""},
        {"atmega328P", "clockFrequency,16MHz", "invalid numeric parameter value \"16MHz\""},
        {"atmega328P", "clockFrequency,16 M", "invalid numeric parameter value \"16\""},
        {"atmega328P", "clockFrequency,50", "invalid numeric parameter value \"50\""},
        {"atmega328P", "clockFrequency,5000M", "invalid numeric parameter value \"5000M\""},
        {"atmega328P", "clockFrequency,", "invalid numeric parameter value \"\""},
        {"atmega328P", "vandrelBootloader,yes", "invalid boolean parameter value \"yes\""},
        {"atmega328P", "vandrelBootloader,TRUE", ""},
        {"atmega328P", "rtcScale,3", "the rtcScale parameter value must be 1 or 2"},
        {"atmega328P", "rtcScale,2", ""},
        {"atmega328P", "package,PDIP_28", "invalid parameter value \"PDIP_28\""},
        {"atmega328P", "package,PLCC-44",
         "package type \"PLCC-44\" is not supported for the atmega328P"},
        {"atmega328P", "package,DIP-28", "unrecognized package type \"DIP-28\""},
        {"atmega328P", "package,tqfp-32", ""},
        {"atmega328P", "hwUartSpeed,9600,19200", ""},
        {"atmega328P", "hwUartSpeed,9600,,19200", "missing numeric parameter value"},
        {"atmega328P", "hwUartSpeed,9600,", ""},
        {"atmega328P", "hwUartSpeed,",
         "missing numeric parameter value\nmissing numeric value list for \"hwUartSpeed\""},
        {"atmega328P", "hwUartSpeed,0",
         "invalid numeric parameter value \"0\"\nmissing numeric value list for \"hwUartSpeed\""},
        {"atmega328P", "hwUartSpeed,96k",
         "invalid numeric parameter value \"96k\"\nmissing numeric value list for \"hwUartSpeed\""},
        {"atmega328P", "swUartMaxSpeed,14400",
         "the specified baud rate is not valid for a software UART channel"},
        {"atmega328P", "swUartMinSpeed,0", ""},
        {"atmega328P", "swUartDivisor,64", ""},
        {"atmega328P", "swUartDivisor,3",
         "the specified divisor is invalid for Timer2 on the atmega328P"},
        {"atmega328P", "TimerSpeed1Divisor,0",
         "the specified divisor is invalid for Timer1 on the atmega328P"},
        {"atmega328P", "TimerSpeed2Divisor,256", ""},
        {"atmega328P", "bootloaderAddress,0x7100",
         "the bootloaderAddress parameter value must be in the set {0x7000,0x7800,0x7c00,0x7e00}"},
        {"atmega328P", "bootloaderAddress,28928",
         "the bootloaderAddress parameter value must be in the set {28672,30720,31744,32256}"},
        {"atmega328P", "bootloaderAddress,0x7800", ""},
        {"atmega328P", "bootloaderSize,2k", ""},
        {"atmega328P", "bootloaderSize,3k",
         "the bootloaderSize parameter value must be in the set {512,1024,2048,4096}"},
        {"atmega48", "bootloaderSize,512",
         "this device parameter is invalid for devices that do not support a bootloader"},
        {"atmega328P", "xoscCtrl,3",
         "this device parameter can only be used for AVR xmega devices"},
        {"atmega328P", "clockPrescaler,8", ""},
        {"atmega328P", "clockPrescaler,3",
         "the prescaler value 3 is invalid for the target device"},
        {"atmega328P", "TimerOCPin,OC0A:D.6", "OC mapping not available for the atmega328P"},
        {"atmega328P", "FlashMode,qio", "Flash mode parameter is invalid for the atmega328P"},
        {"atmega328P", "FlashSize,4m", "Flash size parameter is invalid for the atmega328P"},
        {"atmega8", "clockPrescaler,2",
         "this device parameter cannot be used for the target device"},
        {"attiny841", "TimerOCPin,OC2B:A.6", ""},
        {"attiny841", "TimerOCPin,OC2A:A.6", "invalid pin in OC mapping \"OC2A:A.6\""},
        {"attiny841", "TimerOCPin,OC7A:A.1", "invalid timer in OC mapping \"OC7A:A.1\""},
        {"attiny841", "TimerOCPin,OC0C:A.2", "invalid channel in OC mapping \"OC0C:A.2\""},
        {"attiny841", "TimerOCPin,OC0A", "invalid OC mapping format \"OC0A\""},
        {"atxmega128a1", "xoscCtrl,3", ""},
        {"atxmega128a1", "clockPrescaler,2",
         "this device parameter cannot be used for the target device"},
        {"atxmega128a1", "bootloaderSize,2048",
         "the bootloaderSize parameter value must be in the set {}\nthis device parameter is "
         "invalid for xmega devices"},
        {"atxmega128a1", "TimerSpeed1Divisor,64", ""},
        {"atxmega128a1", "TimerSpeed1Divisor,32",
         "the specified divisor is invalid for Timer7 on the atxmega128a1"},
        {"esp8266", "FlashSize,4m", ""},
        {"esp8266", "FlashSize,3m", "invalid Flash size \"3m\""},
        {"esp8266", "FlashFrequency,40m", "invalid Flash frequency \"40m\""},
        {"esp8266", "FlashFrequency,41943040", ""},
        {"esp8266", "FlashMode,dout", ""},
        {"esp8266", "FlashMode,fast", "invalid Flash mode \"fast\""},
        {"esp8266", "clockFrequency,160M", ""},
        {"esp8266", "bootloaderSize,1k",
         "this device parameter is invalid for devices that do not support a bootloader"},
        {"TQ24n", "rtcFrequency,0", ""},
        {"TQ24n", "rtcFrequency,500", "this device parameter cannot be specified for TQ devices"},
        {"TQ24n", "swUartMaxSpeed,9600", ""},
        {"TQ24n", "clockPrescaler,2", ""},
        {"TQ24n", "clockPrescaler,3", "invalid clock prescaler value for the TQ24n"},
        {"TQ24n", "clockPrescaler,1", ""},
        {"TQ24n", "clockPrescaler,0", "invalid clock prescaler value"},
        {"TQ24n", "TimerOCPin,OC0A:D.6",
         "this device parameter cannot be specified for TQ devices"},
        {"TQ24n", "rtcScale,5",
         "the rtcScale parameter value must be 1 or 2\nthis device parameter cannot be specified "
         "for TQ devices"},
        {"TQ24", "clockPrescaler,2",
         "this option is only available for native mode TQ target devices"},
        {"TQ24x", "clockPrescaler,2", ""},
    };
    for (const auto& c : cases) {
        // Every row gets a new device, since parameters leave their values behind and some, such
        // as the clock prescaler of a TQ module, are accepted only once.
        auto d = Make(c.device);
        EXPECT_EQ(Apply(d.get(), c.text), c.messages) << c.device << ": " << c.text;
    }
}

TEST(DeviceParameters, ValuesReachTheDevice) {
    auto d = Make("atmega328P");
    EXPECT_EQ(Apply(d.get(), "clockFrequency,16M"), "");
    EXPECT_EQ(d->clockFrequency, 16000000u);
    EXPECT_EQ(Apply(d.get(), "rtcFrequency,1k"), "");
    // Giving an RTC frequency also turns the RTC on and recalculates it without a further call:
    // 16000000 / 64 / 1000 = 250 counts, which is why the prescaler is 64.
    EXPECT_TRUE(d->rtcEnabled);
    EXPECT_EQ(d->rtcFrequency, 1000u);
    EXPECT_EQ(d->rtcPrescaler, 64u);
    EXPECT_EQ(Apply(d.get(), "rtcScale", "3"), "the rtcScale parameter value must be 1 or 2");
    // A refused scale leaves the former value. This is not so for each parameter, as xoscCtrl
    // below shows.
    EXPECT_EQ(d->rtcScale, 1u);
    // The value ends at its first blank: "9600," is a list of one.
    EXPECT_EQ(Apply(d.get(), "hwUartSpeed", "9600, 19200"), "");
    // The gap is reported but does not stop the list. The speeds 9600 and 38400 are added behind
    // the 9600 of the call before, which makes three with 38400 at index 2.
    EXPECT_EQ(Apply(d.get(), "hwUartSpeed,9600,,38400"), "missing numeric parameter value");
    ASSERT_EQ(d->hwUartSpeeds.Count(), 3);
    EXPECT_EQ(d->hwUartSpeeds.GetAt(2), 38400);
    // The prefix &H is read as hexadecimal, just like 0x.
    EXPECT_EQ(Apply(d.get(), "bootloaderAddress,&H7800"), "");
    EXPECT_EQ(d->bootloaderAddress, 0x7800u);
    // Size and address share one field: 1k places the bootloader at 0x8000 - 0x400 = 0x7C00 and
    // replaces the address set just before, so the later parameter wins.
    EXPECT_EQ(Apply(d.get(), "bootloaderSize,1k"), "");
    EXPECT_EQ(d->bootloaderAddress, 0x7C00u);
    EXPECT_EQ(Apply(d.get(), "package,TQFP-32"), "");
    EXPECT_EQ(d->processor->packageId, 8u);
    EXPECT_EQ(Apply(d.get(), "xoscCtrl,7"),
              "this device parameter can only be used for AVR xmega devices");
    EXPECT_EQ(d->xoscCtrl, 7u);  // stored all the same
    EXPECT_EQ(Apply(d.get(), "clockPrescaler,8"), "");
    // Stored as a power of two: a divisor of 8 is 2 to the 3rd.
    EXPECT_EQ(d->cpuPrescale, 3);

    // Without error reporting the messages are dropped, the values still applied.
    auto quiet = Make("atmega328P");
    quiet->reportParamErrors = false;
    // Null here means that the message was suppressed, not that the value was accepted, so a
    // caller cannot tell the two apart while reporting is off.
    EXPECT_EQ(ParseDeviceParameter(quiet.get(), "rtcScale,3", nullptr), nullptr);
    EXPECT_EQ(Apply(quiet.get(), "clockFrequency,8M"), "");
    EXPECT_EQ(quiet->clockFrequency, 8000000u);
}

TEST(DeviceParameters, ClockPrescalerOfTQModules) {
    // On this module the value is a divisor, and the dependent settings move with it. The clock
    // halves to 7372800 Hz while the tick stays at 512 Hz with scale 1. A software UART divisor of
    // 32 gives 7372800 / 32 = 230400 Hz, the same as 14745600 / 64.
    auto n = Make("TQ24n");
    EXPECT_EQ(Apply(n.get(), "clockPrescaler,2"), "");
    EXPECT_EQ(n->clockFrequency, 7372800u);
    EXPECT_EQ(n->rtcFrequency, 512u);
    EXPECT_EQ(n->rtcScale, 1u);
    EXPECT_EQ(n->swUartDivisor, 32);
    EXPECT_EQ(n->swUartMaxSpeed, 9600u);
    EXPECT_EQ(n->cpuPrescale, 1);
    EXPECT_FALSE(n->tickDiv16);
    EXPECT_TRUE(n->clockPrescalerSet);
    // The first accepted value is final, even when the same one is given again, because applying
    // it twice would divide the clock twice.
    EXPECT_EQ(Apply(n.get(), "clockPrescaler,2"), "this option may only appear once");

    // Here the value is the power of two itself and not a divisor: 0 gives the full 14745600 Hz,
    // and 2 gives 14745600 / 4 = 3686400 Hz. The device starts at 1, so the result is worked out
    // from the full clock and not from the present one.
    auto t = Make("TQ24t");
    EXPECT_EQ(Apply(t.get(), "clockPrescaler,0"), "");
    EXPECT_EQ(t->clockFrequency, 14745600u);
    EXPECT_EQ(t->cpuPrescale, 0);
    auto t2 = Make("TQ24t");
    EXPECT_EQ(Apply(t2.get(), "clockPrescaler,2"), "");
    EXPECT_EQ(t2->cpuPrescale, 2);
    EXPECT_EQ(t2->clockFrequency, 3686400u);

    auto x = Make("TQ24x");
    // A refused value does not use up the single permitted setting, so the 2 that follows is still
    // accepted.
    EXPECT_EQ(Apply(x.get(), "clockPrescaler,3"), "invalid clock prescaler value for the TQ24x");
    EXPECT_EQ(Apply(x.get(), "clockPrescaler,2"), "");
    EXPECT_EQ(x->psCtrl, 3u | (1u << 2));
    char buffer[200];
    // On failure the function writes its message into the caller's buffer and returns that same
    // pointer, so the addresses are compared here and the text below.
    EXPECT_EQ(x->SetClockPrescaler(2, buffer), buffer);
    EXPECT_STREQ(buffer, "this option may only appear once");
}

TEST(DeviceParameters, FormatFrequency) {
    char text[32];
    // The unit changes at exactly 1000: 999.99 is still shown in Hz, while 1000 becomes 1.0000
    // KHz. The result is the caller's buffer, which the next call overwrites.
    EXPECT_STREQ(FormatFrequency(999.99, text, sizeof text), "999.9900 Hz");
    EXPECT_STREQ(FormatFrequency(1000, text, sizeof text), "1.0000 KHz");
    EXPECT_STREQ(FormatFrequency(14745600, text, sizeof text), "14.7456 MHz");
}

TEST(DeviceParameters, MapReport) {
    auto n = Make("TQ24n");
    // The fast tick is the tick times the scale, 512 * 2 = 1024 Hz, and TimerSpeed2 is the clock
    // divided by 8, 14745600 / 8 = 1843200 Hz. The text is compared whole, so column widths and
    // line order count too.
    EXPECT_EQ(Report(*n, false),
              "Device Parameters:\n"
              "  Parameter                Symbol       Value\n"
              "  ----------------------   ----------   ---------\n"
              "  Processor                             atmega644P\n"
              "  Clock Frequency          F_CPU        14.7456 MHz\n"
              "  RTC Scale Factor         F_SCALE      2\n"
              "  RTC Tick Frequency       F_RTC_TICK   512.0000 Hz\n"
              "  RTC Fast Tick Frequency  F_RTC_FAST   1.0240 KHz\n"
              "  RTC Timer Frequency      F_RTC_TIMER  230.4000 KHz\n"
              "  TimerSpeed1 Frequency    F_TS1        14.7456 MHz\n"
              "  TimerSpeed2 Frequency    F_TS2        1.8432 MHz\n");
    auto m = Make("atmega328P");
    // A zero divisor has to print as "n/a" and not be divided by. TimerSpeed1 keeps its divisor,
    // so with no clock set it shows 0.0000 Hz, while the RTC lines have no values to show.
    m->timerSpeed2Divisor = 0;
    EXPECT_EQ(Report(*m, false),
              "Device Parameters:\n"
              "  Parameter                Symbol       Value\n"
              "  ----------------------   ----------   ---------\n"
              "  Package                               PDIP-28\n"
              "  Clock Frequency          F_CPU        0.0000 MHz\n"
              "  RTC Scale Factor         F_SCALE      n/a\n"
              "  RTC Tick Frequency       F_RTC_TICK   n/a\n"
              "  RTC Fast Tick Frequency  F_RTC_FAST   n/a\n"
              "  RTC Timer Frequency      F_RTC_TIMER  n/a\n"
              "  TimerSpeed1 Frequency    F_TS1        0.0000 Hz\n"
              "  TimerSpeed2 Frequency    F_TS2        n/a\n");
    EXPECT_EQ(Report(*Make("atmega165"), false), "");  // no processor model
}

TEST(DeviceParameters, ParameterFile) {
    auto tq = Make("TQ44");
    // Unlike the map report, this one gives frequencies as plain Hz without a unit and booleans as
    // 1 or 0. The whole file is compared, so a new key or a changed order has to be entered here.
    EXPECT_EQ(Report(*tq, true),
              "device.package=TQFP-44\n"
              "device.clockFreq=14745600\n"
              "device.rtcFreq=512\n"
              "device.rtcScale=2\n"
              "device.swUartDivisor=64\n"
              "device.swUartMinSpeed=300\n"
              "device.swUartMaxSpeed=19200\n"
              "device.swUartBaseSpeed=0\n"
              "device.timerSpeed1Divisor=1\n"
              "device.timerSpeed2Divisor=8\n"
              "device.vandrelBootloader=1\n");
    auto m = Make("atmega328P");
    EXPECT_EQ(Apply(m.get(), "clockFrequency,16M"), "");
    std::string file = Report(*m, true);
    // Searching for both lines as one string also checks that the clock follows the package
    // directly, and that 16M is written out in full.
    EXPECT_NE(file.find("device.package=PDIP-28\ndevice.clockFreq=16000000\n"), std::string::npos);
    EXPECT_NE(file.find("device.vandrelBootloader=0\n"), std::string::npos);
}
