// The chip tables of the ATtiny, ATmega, AT90 and ATxmega groups: interrupt rows against
// the vectors of the generated description files (which the device-file test holds
// against the AVR tool chain's headers), the capture and compare tables against the pin
// tables, and data-sheet spot checks.
#include "compiler/target/devtables.h"
#include "compiler/target/processor.h"
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {
const char XmegaPorts[] = "ABCDEFHJKQ";

// The vector an interrupt row stands for, by its ISR id: INTn, a port interrupt of the
// ATxmega or one of its analog comparators.
std::string VectorOfIsr(uint32_t isrId) {
    if (isrId >= 12 && isrId <= 19) return "INT" + std::to_string(isrId - 12);
    if (isrId >= 24 && isrId <= 43)
        return std::string("PORT") + XmegaPorts[(isrId - 24) / 2] + "_INT" +
               std::to_string((isrId - 24) % 2);
    if (isrId >= 45 && isrId <= 50)
        return std::string("AC") + (isrId < 48 ? "A" : "B") + "_AC" + "01W"[(isrId - 45) % 3];
    return "";
}

// The timer of a capture or compare ISR id (-1 for none).
int TimerOfIsr(uint32_t isrId) {
    static const int compare[] = {1, 1, 2, 3, 4, 5};
    if (isrId >= 51 && isrId <= 56) return compare[isrId - 51];
    if (isrId >= 65 && isrId <= 69) return int(isrId) - 64;
    if (isrId >= 57 && isrId <= 64) return int(isrId) - 57;
    return isrId >= 70 && isrId <= 77 ? int(isrId) - 70 : -1;
}

// Whether the chip has the vector of a capture or compare ISR id: TIMERn_ or TIMn_ with
// COMPA or CAPT on the classic chips, TCxn_CCA on the ATxmega.
bool HasTimerVector(const Processor& p, uint32_t isrId) {
    int timer = TimerOfIsr(isrId);
    std::vector<std::string> names;
    if (p.family == FamilyATxmega) {
        names.push_back(std::string("TC") + char('C' + timer / 2) + std::to_string(timer % 2) +
                        "_CCA");
    } else {
        const char* kind = isrId >= 65 ? "_CAPT" : "_COMPA";
        names.push_back("TIMER" + std::to_string(timer) + kind);
        names.push_back("TIM" + std::to_string(timer) + kind);
    }
    uint32_t index;
    for (const std::string& name : names)
        if (p.FindVector(name.c_str(), index)) return true;
    return false;
}

// Runs a check on the model of every AVR chip of the chip table, its description file read.
void ForEachAvrChip(const std::function<void(const ChipInfo&, Processor&)>& check) {
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (!p || !p->IsAVR()) continue;
        SCOPED_TRACE(row->fullName);
        p->SelectFirstPackage();
        EXPECT_TRUE(p->ReadDeviceXml(VANDREL_BIN_DIR "/xml")) << p->deviceFileProblem;
        check(*row, *p);
    }
}

// Whether a pin is a port pin of every package the chip offers, with the given flags.
bool InEveryPackage(const Processor& p, uint8_t pinCode, uint32_t flags = PinIO) {
    for (const PackageInfo* package = p.packages; package && package->packageId; package++) {
        bool found = false;
        for (const DevicePinInfo* pin = package->pinTable; pin->pinNumber >= 0; pin++)
            found = found || (pin->pinCode == pinCode && (pin->flags & flags) == flags);
        if (!found) return false;
    }
    return true;
}

std::string PinName(uint8_t code) {
    return std::string(1, char('A' + ((code - 128) >> 3))) + "." + std::to_string(code & 7);
}
}  // namespace

// Every interrupt row names a vector of the chip with its number; the X-10 inputs are the
// pins of the INTn rows; every ATxmega port interrupt the chip answers for has its row.
TEST(ChipTables, InterruptRowsMatchTheVectors) {
    ForEachAvrChip([](const ChipInfo&, Processor& p) {
        for (uint32_t i = 0; i < p.peripheralPinCount; i++) {
            const PeripheralPinInfo& pin = p.peripheralPins[i];
            std::string name = VectorOfIsr(pin.key);
            ASSERT_FALSE(name.empty()) << "ISR id " << pin.key;
            uint32_t index = 0;
            EXPECT_TRUE(p.FindVector(name.c_str(), index)) << name;
            EXPECT_EQ(index, pin.vector) << name;
            if (pin.key <= 19 && pin.key - 12 < p.x10IntCount) {
                EXPECT_EQ(p.x10Ints[pin.key - 12], pin.pinCode) << name;
            }
            if (pin.pinCode) {
                EXPECT_TRUE(InEveryPackage(p, pin.pinCode)) << name;
            }
        }
        if (p.family != FamilyATxmega) return;
        for (uint32_t n = 16; n <= 51; n++) {
            bool source = n <= 21 ? p.HasPinChangeInterrupt(n) : p.HasInterruptSource(n);
            if (n > 21 && n < 32) continue;
            EXPECT_EQ(source, p.HasPeripheral(p.WaitInterruptIsrId(n))) << "source " << n;
        }
    });
}

// Every capture and compare row belongs to a timer the chip has; its pin is a pin of every
// package (an input-capture pin of every chip of the group marked so), and a compare pin is
// an output of that timer. The tool chain's ATmega328PB header is a stub without the vectors
// of timers 3 and 4.
TEST(ChipTables, CaptureAndCompareRowsFollowTheTimersAndPins) {
    ForEachAvrChip([](const ChipInfo& row, Processor& p) {
        for (const IsrKeyInfo* isr = p.inputCaptureIsrs; isr && isr->isrId; isr++) {
            if (!p.Applies(isr->attrMask)) continue;
            bool stub = row.chipIndex == 26 && isr->attrMask;
            EXPECT_TRUE(stub || HasTimerVector(p, isr->isrId)) << "ISR id " << isr->isrId;
            uint32_t flags = isr->attrMask ? PinIO : PinIO | PinInputCapture;
            if (isr->key != 0xFFFF) {
                EXPECT_TRUE(InEveryPackage(p, uint8_t(isr->key), flags) ||
                            p.PinHasCapability(isr->key, PinInputCapture))
                    << PinName(uint8_t(isr->key));
            }
        }
        for (const IsrKeyInfo* isr = p.outputCompareIsrs; isr && isr->isrId; isr++) {
            if (!p.Applies(isr->attrMask)) continue;
            bool stub = row.chipIndex == 26 && isr->attrMask;
            EXPECT_TRUE(stub || HasTimerVector(p, isr->isrId)) << "ISR id " << isr->isrId;
            if (isr->key == 0xFFFF) continue;
            EXPECT_TRUE(InEveryPackage(p, uint8_t(isr->key))) << PinName(uint8_t(isr->key));
            if (p.family == FamilyATxmega) continue;
            bool isOutput = false;
            for (const OcPinInfo& oc : p.ocPins)
                isOutput = isOutput || (oc.pinCode == isr->key && p.Applies(oc.attrMask) &&
                                        oc.timer == TimerOfIsr(isr->isrId));
            EXPECT_TRUE(isOutput) << PinName(uint8_t(isr->key));
        }
        // The output-compare pins of the timer table exist in the packages.
        for (const OcPinInfo& oc : p.ocPins) {
            if (p.Applies(oc.attrMask)) {
                EXPECT_TRUE(InEveryPackage(p, oc.pinCode))
                    << "OC" << int(oc.timer) << " " << PinName(oc.pinCode);
            }
        }
    });
}

// The answers of the capture and compare questions for a pin (0: the chip's default).
TEST(ChipTables, CaptureAndCompareIsrIds) {
    struct Case {
        uint32_t chipIndex, variant;
        const char* pin;  // null: key 0
        uint32_t input, output;
    };
    static const Case cases[] = {
        {24, 2, nullptr, 65, 51},  // ATmega328P: ICP1 and OC1A
        {24, 2, "B.0", 65, 83},   {24, 2, "B.2", 82, 51}, {24, 2, "D.0", 82, 83},
        {26, 0, "E.2", 67, 83},   {26, 0, "D.1", 82, 55},  // ATmega328PB timers 3 and 4
        {25, 0, "E.2", 82, 83},                            // ATmega168PB has neither
        {39, 0, "B.5", 67, 83},   {39, 0, "B.6", 82, 54}, {38, 2, "B.5", 82, 83},
        {46, 0, "L.1", 69, 83},   {46, 0, "B.7", 82, 52}, {46, 0, "L.5", 82, 56},
        {43, 0, "H.3", 82, 83},                            // ATmega2561: no port H
        {27, 0, "E.0", 65, 83},   {27, 0, "E.2", 82, 51},  // ATmega8515
        {61, 0, "C.7", 67, 83},   {61, 0, "C.6", 82, 54},  // ATmega32U4
        {5, 0, "A.7", 65, 83},    {5, 0, "A.5", 82, 51},   // ATtiny84
        {6, 0, "A.7", 65, 51},     // ATtiny841: timer 1 unless timer 2's channel B pin
        {14, 0, "C.5", 82, 51},    // ATtiny828: timer 1 on any mapped output
        {10, 0, nullptr, 82, 83},  // ATtiny861: no 16-bit capture timer
        {81, 0, "Q.3", 70, 83},   {81, 0, "F.5", 70, 64}, {81, 0, nullptr, 70, 57},
        {81, 0, "C.6", 70, 83},   {89, 0, "D.4", 70, 83}, {89, 0, "E.0", 70, 61},
        {84, 0, "E.3", 70, 61},   {84, 0, "F.0", 70, 83},  // ATxmega16D4
    };
    for (const Case& c : cases) {
        auto p = CreateProcessor(c.chipIndex, c.variant);
        ASSERT_TRUE(p);
        SCOPED_TRACE(std::string(p->Name(false)) + " " + (c.pin ? c.pin : "default"));
        uint32_t key = c.pin ? p->ParsePinName(c.pin) : 0;
        EXPECT_EQ(p->InputCaptureIsrId(key), c.input);
        EXPECT_EQ(p->OutputCaptureIsrId(key), c.output);
    }
    // The ATxmega capture follows any port pin, so every pin of its packages may start one.
    for (uint32_t chipIndex : {81u, 76u, 73u}) {
        auto p = CreateProcessor(chipIndex, 0);
        for (const DevicePinInfo* pin = p->SelectFirstPackage(); pin->pinNumber >= 0; pin++)
            EXPECT_TRUE(pin->flags & PinInputCapture) << p->Name(false) << " " << pin->portPinName;
    }
}

// Every package table numbers each pin once within the package and lists each port pin
// once; spot checks of the data sheets' pinouts.
TEST(ChipTables, PackagePinNumbers) {
    for (const ChipInfo* row = ChipTable; row->fullName; row++) {
        auto p = CreateProcessor(row->chipIndex, row->variant);
        if (!p || !p->IsAVR()) continue;
        SCOPED_TRACE(row->fullName);
        for (const PackageInfo* package = p->packages; package->packageId; package++) {
            ASSERT_TRUE(p->SelectPackage(package->packageId));
            std::set<int> numbers, codes;
            for (const DevicePinInfo* pin = package->pinTable; pin->pinNumber >= 0; pin++) {
                EXPECT_LE(uint32_t(pin->pinNumber), p->packagePinCount) << pin->portPinName;
                EXPECT_TRUE(pin->pinNumber == 0 || numbers.insert(pin->pinNumber).second);
                EXPECT_TRUE(codes.insert(pin->pinCode).second) << pin->portPinName;
                EXPECT_TRUE(p->IsValidPort((pin->pinCode - 128) >> 3)) << pin->portPinName;
            }
        }
    }
    struct Case {
        uint32_t chipIndex;
        int pinNumber;
        const char* name;
    };
    static const Case cases[] = {
        {81, 1, "A.5"},  {81, 6, "B.0"},  {81, 16, "C.0"}, {81, 53, "F.7"},  {81, 56, "H.0"},
        {81, 86, "Q.0"}, {81, 89, "Q.3"}, {81, 96, "A.0"}, {81, 100, "A.4"},  // ATxmega128A1
        {76, 1, "A.3"},  {76, 16, "C.0"}, {76, 51, "F.5"}, {76, 54, "F.6"},  {76, 62, "A.0"},
        {76, 64, "A.2"},                                    // ATxmega128A3
        {89, 1, "A.3"},  {89, 55, "F.7"}, {89, 63, "A.1"},  // ATxmega128D3
        {73, 1, "A.5"},  {73, 40, "A.0"},                   // ATxmega64A4
    };
    for (const Case& c : cases) {
        auto p = CreateProcessor(c.chipIndex, 0);
        const DevicePinInfo* pin = p->SelectFirstPackage();
        while (pin->pinNumber >= 0 && pin->pinNumber != c.pinNumber) pin++;
        ASSERT_GE(pin->pinNumber, 0) << p->Name(false) << " pin " << c.pinNumber;
        EXPECT_STREQ(pin->portPinName, c.name) << p->Name(false) << " pin " << c.pinNumber;
    }
}

// The ATmega328PB alone of its group has timers 3 and 4 (the tool chain's header of the chip
// is a stub, so the register check below cannot see them).
TEST(ChipTables, TimersOfTheATmega328PB) {
    auto m328pb = CreateProcessor(26, 0), m168pb = CreateProcessor(25, 0);
    EXPECT_EQ(m328pb->timerCount, 5u);
    EXPECT_EQ(m328pb->TimerMask(), 0x1Fu);
    EXPECT_EQ(m168pb->timerCount, 3u);
    EXPECT_EQ(m168pb->TimerMask(), 0x7u);
}

// Every pin-change group names a mask register of the chip (the single one of the
// ATtiny2313 is PCMSK). The description file's tiny2313 target gives the ATtiny2313A the
// registers of the ATtiny2313, so its two further registers are checked on the ATtiny4313.
TEST(ChipTables, PinChangeGroupsNameTheirRegisters) {
    ForEachAvrChip([](const ChipInfo& row, Processor& p) {
        if (row.chipIndex == 15 && row.variant == 1) return;
        for (const IntSourceInfo* source = p.intSources; source && source->isrId; source++) {
            if (!p.Applies(source->attrMask)) continue;
            std::string reg = "PCMSK" + std::to_string(source->pcRegIndex);
            EXPECT_TRUE(p.RegisterExists(reg.c_str()) ||
                        (source->pcRegIndex == 0 && p.RegisterExists("PCMSK")))
                << reg;
            EXPECT_EQ(source->isrId, source->source - 8);
        }
    });
}

// The timer rows agree with the chip's registers: the TCCRnB, OCRnB and OCRnC flags are set
// exactly when those registers exist.
TEST(ChipTables, TimerRowsMatchTheRegisters) {
    ForEachAvrChip([](const ChipInfo& row, Processor& p) {
        if (p.family == FamilyATxmega || row.chipIndex == 26) return;
        uint32_t n = 0;
        for (const TimerInfo* timer = p.timers; timer->flags >= 0; timer++) {
            if (!p.Applies(timer->attrMask)) continue;
            std::string t = std::to_string(n++);
            if (!timer->prescalers) continue;
            auto has = [&](const std::string& name) { return p.RegisterExists(name.c_str()); };
            // Some description files give the Timer0 registers to only some targets.
            if (!has("TCNT" + t) && !has("TCNT" + t + "L")) continue;
            bool narrow = timer->flags & Timer8Bit;
            if (narrow) {
                EXPECT_EQ(bool(timer->flags & TimerHasTCCRB), has("TCCR" + t + "B")) << t;
            }
            EXPECT_EQ(bool(timer->flags & TimerHasOCRB), has("OCR" + t + "B")) << t;
            EXPECT_EQ(bool(timer->flags & TimerHasOCRC), has("OCR" + t + "C")) << t;
        }
    });
}
