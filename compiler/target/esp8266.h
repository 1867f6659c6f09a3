// The ESP8266: 32-bit data, GPIO pins with 16 per port, Flash layout and the settings of
// the firmware image.
#pragma once
#include "compiler/target/processor.h"

// Describes the ESP8266 to the compiler: the constructor fills the inherited fields, and the
// overrides answer questions about types, pins and clocks or write C and linker text. AdjustClock
// and the SetFlash methods store their results in the fields below, which the const writers read,
// so settings must come before output. EmitFlashSettings gathers section addresses from the build,
// and CheckSettings compares them with the space available afterwards.
class ESP8266 : public Processor {
public:
    explicit ESP8266(int32_t chipIndex);

    // Either 80 or 160 once AdjustClock has run.
    uint32_t cpuMHz = 80;
    uint32_t flashParams = 0;      // bits 0-1 mode, 8-11 frequency code, 12-15 size code
    uint32_t flashSize = 0x80000;  // the Flash chip; Processor::flashSize stays 0
    // Also scales persistSector to a byte address, so changing it moves the persistent area.
    uint32_t sectorSize = 4096;
    // Sector 16 of 4096 bytes starts at 0x10000 and ends at 0x11000, just where the irom0 image
    // begins.
    int32_t persistSector = 16;
    // "_text_start" ... "_irom0_text_end" as the build reports them; 0 = not known.
    int32_t sectionAddresses[8] = {};

    // Type code 6 is 32-bit unsigned, for data and code addresses alike.
    int32_t DataAddressType() const override { return 6; }
    int32_t CodeAddressType() const override { return 6; }
    // Code 8 is what NamedValue returns for "double" here, where the 8-bit default is 7.
    int32_t RealType() const override { return 8; }
    // Code 5 is 16-bit unsigned, wide enough for the 16 pins of a port.
    int32_t PortValueType() const override { return 5; }
    bool IsAVR() const override { return false; }
    bool HasProgMemReadAddr() const override { return true; }
    int32_t NamedValue(const char* name) const override;
    uint32_t JumpBufSize() const override { return 24; }
    const char* ImageExtension() const override { return ".esp"; }
    uint32_t AdjustClock(uint32_t hz) override;
    uint32_t BaudDivisor(uint32_t baud, uint32_t clock, bool doubleSpeed) const override;
    uint32_t TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const override;
    int32_t SetFlashMode(const char* text) override;
    int32_t SetFlashSize(uint32_t bytes) override;
    int32_t SetFlashFrequency(uint32_t value) override;
    void EmitFlashSettings(const char* name, uint32_t value, int kind) override;
    uint32_t PrescalerDivisor(uint32_t timer, uint32_t code) const override;
    uint32_t ChooseDivider(uint32_t, uint32_t, uint32_t, int32_t& top, bool = false) const override;
    uint32_t DivisorCode(uint32_t timer, uint32_t divisor) const override;
    bool CommonCapability(uint32_t value) const override { return value == 0; }
    bool CommonCapability2(uint32_t pin) const override;
    bool SupportsOpenDrain(uint32_t pin) const override { return pin == 0; }
    const PeripheralStruct* FindPeripheralStruct(const char* name, uint32_t& mask) const override;
    bool EmitPinOp(CodeGen* codeGen, Code* code, uint32_t kind, uint32_t port, uint32_t mask,
                   uint32_t pinIndex, const HookValue* value) const override;
    bool EmitDelay(CodeGen* codeGen, Code* code, uint32_t clock, const HookValue* value,
                   uint32_t kind) const override;
    void EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                        const PortConfig& masks) const override;
    void WriteImageFile(FILE* file, int kind) const override;
    void OpenOutput(FILE* file) const override;
    int32_t CheckSettings(Compiler* compiler) override;
    void AddRuntimeSymbols(Code* code) const override;
    void EmitDeviceDefines(Code* code, const StringList* usedFeatures) const override;
};
