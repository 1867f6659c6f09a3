// The ATxmega family and its chip groups.
#pragma once
#include "compiler/target/avr8.h"

// Adapts the AVR8 model to the ATxmega family by overriding the answers that differ there, such as
// boot placement, jump choice, ADC figures and the port and timer text. Whatever is not overridden
// still runs the AVR8 code on the same inherited state, so a change in that base reaches these
// chips too. The protected setters let derived classes load chip data. The group classes at the
// end add a constructor and, where the inherited answer does not suit them, a port check or a DAC
// channel count.
class ATxmega : public AVR8 {
public:
    explicit ATxmega(int32_t chipIndex);

    // Returned unchanged by TimerMask(), so it reads as no timers until setup code fills it in.
    uint32_t timerMask = 0;

    // Only isShort counts here. The AVR8 version also picks rjmp by itself when flash is 8192
    // bytes or less.
    const char* JumpMnemonic(bool isShort) const override { return isShort ? "rjmp" : "jmp"; }
    uint32_t BaudDivisor(uint32_t baud, uint32_t clock, bool doubleSpeed) const override;
    uint32_t TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const override;
    bool IsValidTimer(uint32_t n, uint32_t mask = ~0u) const override;
    const int32_t* TimerPrescalers(uint32_t timer, uint32_t& maxTop) const override;
    uint32_t TimerMask() const override { return timerMask; }
    void AddRuntimeSymbols(Code* code) const override;
    uint32_t AdcPrescaler(uint32_t clock, uint32_t& divisor) const override;
    // Multiplies before dividing so no precision is lost: a divisor of 64 gives 64 * 24 / 4 = 384.
    // The clock argument has no effect.
    uint32_t AdcSettleTime(uint32_t, uint32_t adcDivisor) const override {
        return adcDivisor * 24 / 4;
    }
    // A 32 MHz clock gives 457, where the 64000 of AVR8 would give 500.
    uint32_t SineCyclesPerMs(uint32_t clock) const override { return clock / 70000; }
    double TimerResolution() const override { return 1.0 / 4096; }
    uint32_t EmitPwm16Table(Code* code, uint32_t clock) const override;
    bool EmitTimerDefines(Code* code, uint32_t timer) const override;
    bool EmitPinOp(CodeGen* codeGen, Code* code, uint32_t kind, uint32_t port, uint32_t mask,
                   uint32_t pinIndex, const HookValue* value) const override;
    bool EmitTimerBusyFlag(Code* code, uint32_t timer) const override;
    // Writes nothing, so native builds for these chips get no vdPinChangeIntTable from this call.
    void EmitPinChangeTable(Code*) const override {}
    void EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                        const PortConfig& masks) const override;
    // The boot section starts right after the application flash instead of being cut from its end,
    // so the address equals flashSize whatever boot size is asked for.
    uint32_t BootBlockAddress() const override { return flashSize; }
    uint32_t BootAddressForSize(uint32_t) const override { return flashSize; }
    // Fixed for the family, while AVR8 derives its default from the flash size.
    uint32_t DefaultBootSize() const override { return 2048; }
    bool XmegaCapability() const override { return true; }
    bool SupportsPullDown(uint32_t) const override { return true; }
    bool SupportsPinInversion(uint32_t) const override { return true; }
    bool SupportsCpuPrescaler() const override { return false; }
    bool PrescalerCode(uint32_t value, uint32_t& code) const override;
    uint32_t WaitInterruptIsrId(uint32_t n) const override;
    bool HasInterruptSource(uint32_t n) const override;
    // A fixed id, so x10IntIndex plays no part as it does in AVR8.
    uint32_t X10IsrId() const override { return 45; }
    char* PortRegisterName(int32_t port, uint32_t kind, int32_t& address) const override;
    const PeripheralStruct* FindPeripheralStruct(const char* name, uint32_t& mask) const override;

protected:
    // Fills the pure virtual hook of AVR8, which SelectClassicChip also calls there.
    void SetFlash(uint32_t kb, uint32_t pageSize) override;
    // Names, signature and memories of the chip index.
    void SelectChip(int32_t chipIndex);
    // The class settings every group gives.
    void SetGroup(const char* serial, int32_t last, uint32_t freeTimers, uint32_t timers,
                  uint32_t mask, uint32_t adcLast, uint32_t lastSource, const char* xml,
                  const char* xmlU);
    // The group's interrupt rows (a prefix of the family's) and its output-compare rows.
    void SetInterrupts(uint32_t rows, const IsrKeyInfo* outputCompare);
    // Ports 6, 8 and 11 to 14 do not exist on the 64- and 100-pin groups.
    bool IsValidLargePort(int32_t n) const;
};

class ATxmegaA1 : public ATxmega {
public:
    explicit ATxmegaA1(int32_t chipIndex);
    bool IsValidPort(int32_t n) const override { return IsValidLargePort(n); }
    uint32_t DacChannelCount() const override { return 4; }  // DACA and DACB
};

class ATxmegaA3 : public ATxmega {
public:
    explicit ATxmegaA3(int32_t chipIndex);
    bool IsValidPort(int32_t n) const override { return IsValidLargePort(n); }
    uint32_t DacChannelCount() const override { return 4; }  // DACA and DACB
};

class ATxmegaA3B : public ATxmega {
public:
    explicit ATxmegaA3B(int32_t chipIndex);
    bool IsValidPort(int32_t n) const override { return IsValidLargePort(n); }
    uint32_t DacChannelCount() const override { return 4; }  // DACA and DACB
};

class ATxmegaA4 : public ATxmega {
public:
    explicit ATxmegaA4(int32_t chipIndex);
    uint32_t DacChannelCount() const override { return 2; }  // DACB
};

class ATxmegaD3 : public ATxmega {
public:
    explicit ATxmegaD3(int32_t chipIndex);
    bool IsValidPort(int32_t n) const override { return IsValidLargePort(n); }
};

// Keeps both the inherited port check and the inherited DAC channel count.
class ATxmegaD4 : public ATxmega {
public:
    explicit ATxmegaD4(int32_t chipIndex);
};
