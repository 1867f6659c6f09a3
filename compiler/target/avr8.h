// The model shared by every 8-bit AVR chip: address and value types, prescaler lists,
// baud-rate and two-wire arithmetic, boot sizes and the AVR forms of the C text that
// native builds need.
#pragma once
#include "compiler/target/processor.h"

// Divisors by prescaler code, each list ended by -1.
extern const int32_t StdTimerPrescalers[];
extern const int32_t AsyncTimerPrescalers[];
extern const int32_t XmegaTimerPrescalers[];
extern const int32_t HighSpeedTimerPrescalers[];
extern const int32_t AvrAdcPrescalers[];
extern const int32_t XmegaAdcPrescalers[];
// Boot-section sizes in bytes, ended by 0.
extern const uint32_t BootSizeList[];

// The facts of one classic AVR chip of a group.
struct ClassicChip {
    int32_t chipIndex;
    const char* name;
    const char* signature;
    const char* target;      // null = the name
    int32_t altFromVariant;  // variants from this one take the alternatives; 0 = none
    const char* altSignature;
    const char* altTarget;
    const char* arch;
    uint32_t flashKB;
    uint32_t pageSize;  // 0 = by the family rule
    uint32_t ramBytes;
    uint32_t eepromBytes;
};

class AVR8 : public Processor {
public:
    AVR8(int32_t chipIndex, int32_t variant, uint32_t flashKB, uint32_t ramKB, uint32_t eepromKB);

    bool int2EdgeOnly = false;
    uint32_t ocMapKind = 0;  // 0 none, 1 remappable, 2 remappable with port addresses

    int32_t DataAddressType() const override { return 5; }
    int32_t CodeAddressType() const override { return 4; }
    const char* JumpMnemonic(bool isShort) const override;
    uint32_t JumpBufSize() const override { return 24; }
    bool IsValidExtInterruptMode(uint32_t n, uint32_t mode) const override;
    bool HasInterruptSource(uint32_t n) const override;
    bool IsValidPinChangeMode(uint32_t mode) const override;
    int32_t ParseOcMapping(const char* text) override;
    uint32_t BaudDivisor(uint32_t baud, uint32_t clock, bool doubleSpeed) const override;
    uint32_t TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const override;
    bool HasProgMemReadAddr() const override { return true; }
    bool IsAVR() const override { return true; }
    bool AvrCapability() const override { return true; }
    bool AvrCapability2() const override { return true; }
    bool AvrCapability3() const override { return true; }
    bool SupportsOutputCapture() const override { return true; }
    bool IsValidRegisterKind(uint32_t n) const override;
    int32_t PortValueType() const override { return 2; }
    const int32_t* TimerPrescalers(uint32_t timer, uint32_t& maxTop) const override;
    bool TimerFlags(uint32_t timer) const override;
    uint32_t AdcPrescaler(uint32_t clock, uint32_t& divisor) const override;
    uint32_t SineCyclesPerMs(uint32_t clock) const override { return clock / 64000; }
    double TimerResolution() const override { return hasAdc ? 1.0 / 1024 : 0.0; }
    uint32_t CyclesToUnits(uint32_t cycles) const override { return cycles / 36; }
    uint32_t DefaultBootSize() const override;
    bool IsValidBootSize(uint32_t size) const override;
    uint32_t ListBootSizes(uint32_t* out, uint32_t max) const override;
    bool SupportsCpuPrescaler() const override { return RegisterExists("CLKPR"); }
    bool PrescalerCode(uint32_t value, uint32_t& code) const override;
    uint32_t WaitInterruptIsrId(uint32_t n) const override;
    uint32_t X10IsrId() const override;
    uint32_t SignatureBytes(uint8_t* out, uint32_t size) const override;
    char* PortRegisterName(int32_t port, uint32_t kind, int32_t& address) const override;
    uint32_t VectorSize() const override { return flashSize <= 8192 ? 2 : 4; }
    const PeripheralStruct* FindPeripheralStruct(const char* name, uint32_t& mask) const override;

    void EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                        const PortConfig& masks) const override;
    uint32_t EmitPwm16Table(Code* code, uint32_t clock) const override;
    bool EmitTimerDefines(Code* code, uint32_t timer) const override;
    bool EmitPinOp(CodeGen* codeGen, Code* code, uint32_t kind, uint32_t port, uint32_t mask,
                   uint32_t pinIndex, const HookValue* value) const override;
    bool EmitDelay(CodeGen* codeGen, Code* code, uint32_t clock, const HookValue* value,
                   uint32_t kind) const override;
    bool EmitTimerBusyFlag(Code* code, uint32_t timer) const override;
    void EmitPinChangeTable(Code* code) const override;
    void AddRuntimeSymbols(Code* code) const override;
    void EmitDeviceDefines(Code* code, const StringList* usedFeatures) const override;
    void EmitX10Constants(Code* code, uint32_t channels, uint32_t frequency, uint32_t divisor,
                          const StringList* usedFeatures, StringList* linkerOptions) const override;
    uint32_t BootBlockAddress() const override { return BootAddressForSize(100); }
    uint32_t BootAddressForSize(uint32_t size) const override;

    void SetDevice(const char* name, const char* sig, const char* shortName = nullptr);
    void SetTimers(const TimerInfo* table, const OcPinInfo* ocTable = nullptr);

protected:
    // One row per nonzero divisor of a prescaler list: the lowest 16-bit PWM frequency.
    uint32_t EmitPwm16Rows(Code* code, uint32_t clock, const int32_t* list) const;
    // Names, architecture and memories of the group row for this chip index; false
    // when the group has no such chip.
    bool SelectClassicChip(const ClassicChip* table);
    // The port register of a name: a copy of the name with its address, or for kind
    // 255 only the address of the port's first register, firstOffset below it.
    char* PortRegisterOf(const char* name, uint32_t kind, int32_t firstOffset,
                         int32_t& address) const;
    virtual void SetFlash(uint32_t kb, uint32_t pageSize) = 0;

    // "VD_PORT(<port letter>, <bit>)" of a pin code.
    std::string PortMacro(uint32_t pinCode) const;
    // The lines that select the external interrupt of the X-10 zero-crossing input.
    void EmitX10ZeroCross(Code* code) const;

    // The first code of an ADC prescaler list that keeps the ADC clock in range.
    uint32_t AdcPrescalerOf(const int32_t* list, uint32_t clock, uint32_t& divisor) const;
};
