/*
 * Checks the chip models against fixed expectations: creation, packages and pin codes, timer and
 * baud arithmetic, flash and boot layout, compare-output mapping, port registers and the ESP8266
 * settings. Many tests get a model by device name, while the table-wide one walks the chip table
 * and creates a model for each row that has one. A model carries state, such as its selected
 * package, free timer counts and output mapping, so tests share no model and the order of calls
 * inside a test matters. Refused input is tested beside accepted input, and where state could be
 * damaged the old value is read back.
 */
#include "common/util/strings.h"
#include "compiler/target/atxmega.h"
#include "compiler/target/devtables.h"
#include "compiler/target/esp8266.h"
#include "compiler/target/processor.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {
// Resolves a device name to its table row, then builds the model from the row's chip index and
// variant. An unknown row gives null, and the tests below use the result unchecked, so pass only
// names that have a model.
std::unique_ptr<Processor> Model(const char* deviceName) {
    const ChipInfo* row = FindChipRow(LookupDeviceName(deviceName));
    return row ? CreateProcessor(row->chipIndex, row->variant) : nullptr;
}
}  // namespace

// A chip index without a model must give null rather than a default model. Index 104 must give the
// ESP8266 class itself, which the cast proves.
TEST(CreateProcessor, ChipIndexesWithAndWithoutModel) {
    EXPECT_EQ(CreateProcessor(47, 0), nullptr);
    EXPECT_EQ(CreateProcessor(92, 0), nullptr);  // xmega384D3
    EXPECT_EQ(CreateProcessor(0, 0), nullptr);
    auto esp = CreateProcessor(104, 0);
    ASSERT_NE(esp, nullptr);
    EXPECT_NE(dynamic_cast<ESP8266*>(esp.get()), nullptr);
    EXPECT_FALSE(esp->IsAVR());
}

// The facts every model of the chip table gives: names, memories and a package whose
// pins exist on the chip.
TEST(CreateProcessor, EveryChipOfTheTableHasConsistentFacts) {
    // The table ends at the row whose full name is null. Rows without a model are skipped, so a
    // chip that loses its model goes unnoticed here.
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (!p) continue;
        SCOPED_TRACE(row->fullName);
        EXPECT_STRNE(p->Name(false), "unknown");
        EXPECT_NE(p->xmlFileName, nullptr);
        if (p->IsAVR()) {
            EXPECT_GT(p->flashSize, 0u);
            EXPECT_GT(p->ramSize, 0u);
            // Six hex digits, two for each of the three signature bytes.
            EXPECT_EQ(strlen(p->signature), 6u);
        }
        const DevicePinInfo* pins = p->SelectFirstPackage();
        ASSERT_NE(pins, nullptr);
        std::set<int> numbers;
        for (const DevicePinInfo* pin = pins; pin->pinNumber >= 0; pin++) {
            SCOPED_TRACE(pin->portPinName);
            // A pin count of 0 means there is no upper bound to hold the pin numbers against.
            if (p->packagePinCount) {
                EXPECT_LE(uint32_t(pin->pinNumber), p->packagePinCount);
            }
            // Number 0 may occur on several pins, so only nonzero numbers must be unique within
            // the package.
            if (pin->pinNumber) {
                EXPECT_TRUE(numbers.insert(pin->pinNumber).second);
            }
            // Name and code must agree in both directions: the name parses to the table's code,
            // and that code decodes to a port the chip has.
            EXPECT_EQ(p->ParsePinName(pin->portPinName), pin->pinCode);
            int32_t port;
            p->DecodePin(pin->pinCode, port);
            EXPECT_TRUE(p->IsValidPort(port));
        }
    }
}

// Letter case and the dash don't matter, but the pin count does: a bare PDIP gives 0, the id for
// no match. The flag of the reverse lookup chooses the spelling with the dash.
TEST(Packages, NamesAndIds) {
    for (const char* name : {"pdip-28", "PDIP28", "Pdip28"})
        EXPECT_EQ(PackageIdByName(name), 5u) << name;
    EXPECT_EQ(PackageIdByName("PDIP"), 0u);
    EXPECT_EQ(PackageIdByName(nullptr), 0u);
    EXPECT_EQ(PackageIdByName("TQFP-100"), 11u);
    EXPECT_STREQ(PackageNameById(5, true), "PDIP-28");
    EXPECT_STREQ(PackageNameById(5, false), "PDIP28");
    EXPECT_STREQ(PackageNameById(99, true), "<unknown>");
}

// A refused package returns null and must leave the earlier selection whole. Here package 11 is
// refused after 8, and id 8 remains.
TEST(Packages, SelectionKeepsThePreviousOneWhenRefused) {
    auto p = Model("atmega328P");
    ASSERT_NE(p->SelectFirstPackage(), nullptr);
    EXPECT_EQ(p->packageId, 5u);
    EXPECT_EQ(p->packagePinCount, 28u);
    EXPECT_NE(p->SelectPackage(8), nullptr);
    EXPECT_EQ(p->packagePinCount, 32u);
    EXPECT_EQ(p->SelectPackage(11), nullptr);
    EXPECT_EQ(p->packageId, 8u);

    // On this chip the package also decides features and the first port. Going from 28 to 32 pins
    // must clear the old pin-count flag as well as set the new one, and the first port moves from
    // 1 to 0.
    auto tiny = Model("attiny88");
    ASSERT_NE(tiny->SelectPackage(22), nullptr);
    EXPECT_TRUE(tiny->features & ATTR_28_PIN);
    EXPECT_EQ(tiny->firstPort, 1);
    ASSERT_NE(tiny->SelectPackage(8), nullptr);
    EXPECT_FALSE(tiny->features & ATTR_28_PIN);
    EXPECT_TRUE(tiny->features & ATTR_32_PIN);
    EXPECT_EQ(tiny->firstPort, 0);
}

// The MLF-28 of the ATmega48 line and the ATtiny48/88 starts its pin ring at PD3; the
// ATmega8 has no such package.
TEST(Packages, Mlf28PinNumbers) {
    for (const char* chip : {"atmega328P", "atmega48", "attiny88"}) {
        SCOPED_TRACE(chip);
        auto p = Model(chip);
        const DevicePinInfo* pins = p->SelectPackage(22);
        ASSERT_NE(pins, nullptr);
        EXPECT_EQ(p->packagePinCount, 28u);
        // Looking up a missing name in the map yields 0, so a pin absent from the table fails its
        // comparison instead of stopping the test.
        std::map<std::string, int> number;
        for (const DevicePinInfo* pin = pins; pin->pinNumber >= 0; pin++)
            number[pin->portPinName] = pin->pinNumber;
        EXPECT_EQ(number["D.3"], 1);
        EXPECT_EQ(number["B.6"], 5);
        EXPECT_EQ(number["B.0"], 10);
        EXPECT_EQ(number["C.0"], 19);
        EXPECT_EQ(number["C.5"], 24);
        EXPECT_EQ(number["D.0"], 26);
        EXPECT_EQ(number["D.2"], 28);
    }
    EXPECT_EQ(Model("atmega8")->SelectPackage(22), nullptr);
}

// A code is 128 plus the port times its width plus the bit: 8 per port on the AVR, 16 on the
// ESP8266. So C.7 is 128 + 16 + 7 = 151 on one and 128 + 32 + 7 = 167 on the other, and C.8 exists
// only on the second. Malformed text, trailing characters and null give 0, which is no pin code.
TEST(PinCodes, ParseAndDecode) {
    auto avr = Model("atmega328P");
    auto esp = Model("esp8266");
    const struct {
        const char* text;
        uint32_t avrCode, espCode;
    } cases[] = {
        {"c.7", 151, 128 + 2 * 16 + 7},
        {"C.8", 0, 128 + 2 * 16 + 8},
        {"Q.3", 128 + 120 + 3, 128 + 0x70 + 3},
        {"C.12", 0, 128 + 2 * 16 + 12},
        {"A.15", 0, 0x8F},
        {"B.0", 0x88, 0x90},
        {"C.", 0, 0},
        {"C7", 0, 0},
        {"C.7x", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
        {"C.123", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(avr->ParsePinName(c.text), c.avrCode);
        EXPECT_EQ(esp->ParsePinName(c.text), c.espCode);
    }
    int32_t port;
    // 0x97 less 0x80 is 23, which is port 2, bit 7. The port comes back through the argument and
    // the bit as the mask 0x80.
    EXPECT_EQ(avr->DecodePin(0x97, port), 0x80u);
    EXPECT_EQ(port, 2);
}

// The result is the prescaler code, not the divisor, and 0 means no setting fits. For 1 Hz even
// divisor 1024 would need 14400 counts, far more than the 256 of this 8-bit timer.
TEST(Timers, ChooseDividerPicksTheSmallestError) {
    auto p = Model("atmega328P");
    int32_t top = -1;
    // Divisor 256 with 113 counts (0.00442) beats 1024 with 28 (0.00446).
    EXPECT_EQ(p->ChooseDivider(0, 14745600, 512, top), 4u);
    // The top value is one less than the counts: 14745600 / 256 / 512 is 112.5, rounded to 113
    // counts, so 112.
    EXPECT_EQ(top, 112);
    EXPECT_EQ(p->PrescalerDivisor(0, 4), 256u);
    // Exact mode takes the last divisor that divides the clock exactly.
    EXPECT_EQ(p->ChooseDivider(0, 14745600, 57600, top, true), 4u);
    // 14745600 / 57600 is exactly 256, so the divisor does all the work and one count is left,
    // which makes top 0.
    EXPECT_EQ(top, 0);
    // 14745600 / 1000 is 14745.6, so exact mode has no answer.
    EXPECT_EQ(p->ChooseDivider(0, 14745600, 1000, top, true), 0u);
    // No list, clock or frequency: nothing.
    EXPECT_EQ(p->ChooseDivider(9, 14745600, 512, top), 0u);
    EXPECT_EQ(p->ChooseDivider(0, 0, 512, top), 0u);
    EXPECT_EQ(p->ChooseDivider(0, 14745600, 0, top), 0u);
    EXPECT_EQ(top, 0);
    // A frequency no divisor reaches.
    EXPECT_EQ(p->ChooseDivider(0, 14745600, 1, top), 0u);
    EXPECT_EQ(p->DivisorCode(2, 32), 3u);  // the asynchronous timer
    EXPECT_EQ(p->DivisorCode(0, 32), 0u);
}

// The free counts are in compare units, so reserving timer 0 takes two at once. Reserving a timer
// twice must not take its units again, and numbers outside the timer range change nothing.
TEST(Timers, ReserveTakesFromTheFreeCounts) {
    auto p = Model("atmega328P");
    EXPECT_EQ(p->free8BitTimers, 4u);  // timers 0 and 2, two compare units each
    EXPECT_EQ(p->free16BitTimers, 2u);
    p->ReserveTimer(0);
    EXPECT_EQ(p->free8BitTimers, 2u);
    p->ReserveTimer(2);
    p->ReserveTimer(2);
    EXPECT_EQ(p->free8BitTimers, 0u);
    p->ReserveTimer(-1);
    p->ReserveTimer(17);
    EXPECT_EQ(p->free16BitTimers, 2u);
}

// The AVR value is clock / (16 * baud) - 1, with 8 in place of 16 at double speed: 14745600 /
// 153600 - 1 = 95. It is rounded, so 115200 baud at 16 MHz gives 7.68 and then 8. For the ATxmega,
// 0xA301 holds the scale -6 in its top four bits and 769 below: (2000000 / 153600 - 1) * 64 is
// about 769. A zero baud rate or clock, or a rate too high for the clock, gives 0.
TEST(BaudDivisor, AvrAndXmega) {
    auto mega = Model("atmega328P");
    auto xmega = Model("atxmega128a1");
    const struct {
        Processor* p;
        uint32_t baud, clock;
        bool doubleSpeed;
        uint32_t divisor;
    } cases[] = {
        {mega.get(), 9600, 14745600, false, 95},
        {mega.get(), 9600, 14745600, true, 191},
        {mega.get(), 115200, 16000000, false, 8},
        {mega.get(), 0, 16000000, false, 0},
        {mega.get(), 2000000, 1000000, false, 0},
        {xmega.get(), 115200, 29491200, false, 15},
        {xmega.get(), 9600, 2000000, false, 0xA301},
        {xmega.get(), 0, 2000000, false, 0},
        {xmega.get(), 9600, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p->BaudDivisor(c.baud, c.clock, c.doubleSpeed), c.divisor)
            << c.baud << " at " << c.clock;
}

// The return value tells whether the divisor exists in the family; the code is meaningful only
// when it is true.
TEST(Prescalers, CodesOfAvrAndXmega) {
    auto mega = Model("atmega328P");
    auto xmega = Model("atxmega128a1");
    uint32_t code;
    EXPECT_TRUE(mega->PrescalerCode(128, code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(mega->PrescalerCode(3, code));
    EXPECT_TRUE(xmega->PrescalerCode(64, code));
    EXPECT_EQ(code, 11u);
    EXPECT_FALSE(xmega->PrescalerCode(1024, code));
}

TEST(FlashAndBoot, FamilyRules) {
    auto m2560 = Model("atmega2560");
    EXPECT_EQ(m2560->flashPageSize, 256u);
    // 256 KB of flash is 128 K words, more than a two-byte program counter can address.
    EXPECT_EQ(m2560->pcBytes, 3u);
    uint32_t sizes[10];
    // The count is asserted because the entries read next are filled only up to it.
    ASSERT_EQ(m2560->ListBootSizes(sizes, 10), 4u);
    EXPECT_EQ(sizes[0], 1024u);
    EXPECT_EQ(sizes[3], 8192u);
    auto m328 = Model("atmega328P");
    EXPECT_TRUE(m328->IsValidBootSize(512));
    EXPECT_FALSE(m328->IsValidBootSize(256));
    // The boot section lies at the end of flash: 0x8000 - 0x800 = 0x7800.
    EXPECT_EQ(m328->BootAddressForSize(2048), 0x7800u);
    EXPECT_EQ(m328->BootBlockAddress(), 0x8000u - 100);
    EXPECT_EQ(m328->DefaultBootSize(), 1024u);
    EXPECT_FALSE(Model("atmega48")->HasBootSection());
    EXPECT_EQ(Model("attiny24")->flashPageSize, 32u);
    EXPECT_EQ(Model("attiny167")->flashPageSize, 128u);
    EXPECT_EQ(Model("attiny841")->flashPageSize, 16u);
    auto xmega = Model("atxmega128a1");
    // The ATxmega boot section follows the application flash, so its address is the flash size
    // whatever boot size is asked for.
    EXPECT_EQ(xmega->BootAddressForSize(2048), xmega->flashSize);
    EXPECT_EQ(xmega->flashPageSize, 512u);
    EXPECT_EQ(xmega->ramSize, 8192u);
}

// One chip index covers a group of related chips, and the variant picks the member, with its own
// signature, target name and feature bits.
TEST(ChipGroups, VariantsSelectSignatureAndTarget) {
    auto p644 = CreateProcessor(38, 2);
    EXPECT_STREQ(p644->targetName, "mega644P");
    EXPECT_STREQ(p644->signature, "1e960a");
    EXPECT_STREQ(p644->Name(false), "mega644P");
    EXPECT_STREQ(CreateProcessor(38, 0)->targetName, "mega644");
    EXPECT_STREQ(CreateProcessor(17, 2)->signature, "1e920a");
    EXPECT_STREQ(CreateProcessor(17, 0)->signature, "1e9205");
    auto x1281 = CreateProcessor(42, 4);
    EXPECT_TRUE(x1281->features & 0x80);
    EXPECT_FALSE(CreateProcessor(44, 0)->IsValidPort(8));
    EXPECT_TRUE(CreateProcessor(81, 0)->IsValidPort(15));
    EXPECT_FALSE(CreateProcessor(76, 0)->IsValidPort(15));
}

TEST(SignatureBytes, ReadsTheHexText) {
    uint8_t bytes[3];
    auto p = Model("atmega328P");
    ASSERT_EQ(p->SignatureBytes(bytes, 3), 3u);
    EXPECT_EQ(bytes[0], 0x1e);
    EXPECT_EQ(bytes[1], 0x95);
    EXPECT_EQ(bytes[2], 0x0f);
    // A buffer too small for the whole signature gets a count of 0, not a partial one.
    EXPECT_EQ(p->SignatureBytes(bytes, 2), 0u);
}

// Result 0 is success. The others tell refusals apart: 1 for a chip without mapping, 2 and 3 for a
// timer or channel it lacks, 4 for a pin that output can't use, 5 for malformed text. Spaces and
// letter case are ignored.
TEST(OcMapping, ParsedAndKeptPerModel) {
    const struct {
        const char* text;
        int32_t result;
    } cases[] = {
        {"OC2B:A.6", 0}, {"oc 2 b : a . 6", 0}, {"OC2A:A.6", 4}, {"OC3A:A.1", 2},  {"OC0C:A.2", 3},
        {"OC1A:B.2", 4}, {"OC1A:C.1", 4},       {"OC1A", 5},     {"OC1A:A.3x", 5}, {nullptr, 5},
    };
    for (const auto& c : cases) {
        // A new model for each row keeps one accepted mapping from influencing the next result.
        auto p = Model("attiny841");
        EXPECT_EQ(p->ParseOcMapping(c.text), c.result) << (c.text ? c.text : "(null)");
    }
    auto mapped = Model("attiny841");
    auto fresh = Model("attiny841");
    uint32_t before = fresh->OcMapValue();
    ASSERT_EQ(mapped->ParseOcMapping("OC2B:B.2"), 0);
    EXPECT_NE(mapped->OcMapValue(), before);
    // A model created after the mapping must still start from the default value, so a mapping may
    // not leak into shared tables.
    EXPECT_EQ(Model("attiny841")->OcMapValue(), before);
    EXPECT_EQ(Model("atmega328P")->ParseOcMapping("OC0A:D.6"), 1);
    auto t828 = Model("attiny828");
    EXPECT_EQ(t828->ParseOcMapping("OC1B:C.7"), 0);
    EXPECT_EQ(t828->ParseOcMapping("OC1B:D.7"), 4);
}

// Selector 255 asks for the port's base address only: the name is null but the address is set. A
// port the chip lacks gives a null name and address -1.
TEST(PortRegisters, NamesFollowTheFamily) {
    auto mega = Model("atmega328P");
    mega->ReadDeviceXml(VANDREL_BIN_DIR "/xml");
    int32_t address;
    OwnedStr name(mega->PortRegisterName(1, 1, address));
    EXPECT_STREQ(name.get(), "DDRB");
    EXPECT_EQ(address, 0x24);
    EXPECT_EQ(mega->PortRegisterName(1, 255, address), nullptr);
    EXPECT_EQ(address, 0x23);
    EXPECT_EQ(mega->PortRegisterName(0, 0, address), nullptr);  // no port A
    EXPECT_EQ(address, -1);
    EXPECT_EQ(mega->PortRegisterName(1, 7, address), nullptr);

    auto xmega = Model("atxmega128a1");
    xmega->ReadDeviceXml(VANDREL_BIN_DIR "/xml");
    OwnedStr qname(xmega->PortRegisterName(15, 0, address));
    EXPECT_STREQ(qname.get(), "PORTQ_OUT");
    EXPECT_EQ(xmega->PortRegisterName(0, 255, address), nullptr);
    EXPECT_EQ(address, 0x600);
}

TEST(Esp8266, ClockAndFlashSettings) {
    ESP8266 esp(104);
    // The returned clock stays at 80 MHz even when the CPU runs at 160; only cpuMHz tells the two
    // apart. An unsupported 120 MHz falls back to 80.
    EXPECT_EQ(esp.AdjustClock(160000000), 80000000u);
    EXPECT_EQ(esp.cpuMHz, 160u);
    EXPECT_EQ(esp.AdjustClock(120000000), 80000000u);
    EXPECT_EQ(esp.cpuMHz, 80u);
    EXPECT_EQ(esp.SetFlashSize(4 * 1024 * 1024), 0);
    EXPECT_EQ(esp.flashParams >> 12 & 0xF, 4u);
    // 8 and 16 MB take the chip's own size codes, the ones ravlet writes into a header.
    EXPECT_EQ(esp.SetFlashSize(8 * 1024 * 1024), 0);
    EXPECT_EQ(esp.flashParams >> 12 & 0xF, 8u);
    EXPECT_EQ(esp.SetFlashSize(16 * 1024 * 1024), 0);
    EXPECT_EQ(esp.flashParams >> 12 & 0xF, 9u);
    // Goes back to 4 MB so that the refused 3 MB can be seen to leave the earlier size in place.
    EXPECT_EQ(esp.SetFlashSize(4 * 1024 * 1024), 0);
    EXPECT_EQ(esp.SetFlashSize(3 * 1024 * 1024), 2);
    EXPECT_EQ(esp.flashSize, 4u * 1024 * 1024);
    // 41943040 is 40 * 1024 * 1024: the frequency is expected in binary megahertz, and a decimal
    // 40000000 is refused.
    EXPECT_EQ(esp.SetFlashFrequency(41943040), 0);
    EXPECT_EQ(esp.SetFlashFrequency(40000000), 2);
    EXPECT_EQ(esp.SetFlashMode("dio"), 0);
    EXPECT_EQ(esp.flashParams & 3, 2u);
    EXPECT_EQ(esp.SetFlashMode("fast"), 2);
    EXPECT_EQ(esp.NamedValue("unsigned int"), 6);
    // 80000000 / 115200 is 694.4, cut to 694; unlike the AVR divisor, nothing is subtracted.
    EXPECT_EQ(esp.BaudDivisor(115200, 80000000, false), 694u);
}
