// The ATtiny family and its chip groups.
#pragma once
#include "compiler/target/avr8.h"

// Common base of the eight ATtiny group classes below. They are all built from a chip index and a
// variant, and a group overrides a virtual method only where it departs from the shared behaviour.
class ATtiny : public AVR8 {
public:
    ATtiny(int32_t chipIndex, int32_t variant);

protected:
    void SetFlash(uint32_t kb, uint32_t pageSize) override;
    // The chip row of the group, its description file, RAM start and ports.
    void SetGroup(const char* xml, uint32_t ram, int32_t first, int32_t last);
};

class ATtinyX4 : public ATtiny {
public:
    ATtinyX4(int32_t chipIndex, int32_t variant);
};

class ATtinyX41 : public ATtiny {
public:
    ATtinyX41(int32_t chipIndex, int32_t variant);
    // Only this group and ATtiny828 override this pair. The non-const call takes one timer,
    // channel, port and bit, and the const OcMapValue hands back a single 32-bit value.
    int32_t SetOcMapping(uint32_t timer, uint32_t channel, uint32_t port, uint32_t bit) override;
    uint32_t OcMapValue() const override;
    uint32_t OutputCaptureIsrId(uint32_t pin) const override;
};

class ATtinyX8 : public ATtiny {
public:
    ATtinyX8(int32_t chipIndex, int32_t variant);
    const DevicePinInfo* SelectPackage(uint32_t packageId) override;
};

class ATtinyX61 : public ATtiny {
public:
    ATtinyX61(int32_t chipIndex, int32_t variant);
    // Fixed for the whole group, whatever chip index or variant was passed to the constructor.
    bool AvrCapability3() const override { return false; }
    void EmitPinChangeTable(Code* code) const override;
};

class ATtinyX7 : public ATtiny {
public:
    ATtinyX7(int32_t chipIndex, int32_t variant);
};

class ATtiny1634 : public ATtiny {
public:
    ATtiny1634(int32_t chipIndex, int32_t variant);
};

class ATtiny828 : public ATtiny {
public:
    ATtiny828(int32_t chipIndex, int32_t variant);
    int32_t SetOcMapping(uint32_t timer, uint32_t channel, uint32_t port, uint32_t bit) override;
    uint32_t OcMapValue() const override;
};

class ATtinyX13 : public ATtiny {
public:
    ATtinyX13(int32_t chipIndex, int32_t variant);
};
