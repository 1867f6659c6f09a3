// Processor models: the facts of one chip (memories, ports and pin codes, timers,
// interrupts, packages, boot-loader geometry, tool-chain names) and the registers and
// vectors read from its device description file.
//
// Questions that other parts of the compiler ask under other names map onto these
// operations (by what each answers):
//   EmitPinOperation -> EmitPinOp             CountRate (clock) -> CyclesToUnits
//   CheckImageSize   -> CheckSettings         WriteLinkerScript -> OpenOutput
//   BuildValue       -> WriteImageFile (0)    TakeLinkedSymbol  -> EmitFlashSettings
//   RegisterClass    -> PortValueType         HasOCModulate     -> SupportsOcModulate
//   HasSerialReadStrobe -> AvrCapability2     SupportsIsr (id)  -> CommonCapability
//   HasHardwareSerial   -> HasProgMemReadAddr (true on the AVR and ESP8266 models)
//   HasCom1          -> HasSerialChannels     HasSerialList     -> HasSerialList
//   HasPullDown      -> SupportsPullDown      HasPinInversion   -> SupportsPinInversion
//   HasOpenDrain     -> SupportsOpenDrain     HasPinTable       -> packages != nullptr
//   UsesWaitIntEx    -> IsAVR() && !AvrCapability3() (the ATtinyX61 group only)
#pragma once
#include "common/util/dtype.h"
#include "compiler/target/devtables.h"
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Code;
class CodeGen;
struct PortConfig;
class Compiler;
class Expression;
class ValList;
class StringList;

enum ChipFamily : int32_t {
    FamilyNone = 0,
    FamilyATtiny = 1,
    FamilyATmega = 2,
    FamilyAT90CAN = 3,
    FamilyAT90USB = 4,
    FamilyATxmega = 5,
    FamilyXtensa = 6,
    FamilyArm7 = 7,
};

// Feature bits with fixed names; the low bits are the attributes a description file
// defines for itself.
enum FeatureBit : uint32_t {
    ATTR_EXT_PORT = 0x400,
    ATTR_STD_PORT = 0x800,
    ATTR_STD_USART = 0x1000,
    ATTR_STD_TIMER16 = 0x2000,
    ATTR_STD_TIMER8 = 0x4000,
    ATTR_HAS_TCCRB_8 = 0x8000,
    ATTR_HAS_OCRB_8 = 0x10000,
    ATTR_HAS_OCRB_16 = 0x20000,
    ATTR_HAS_OCRC_16 = 0x40000,
    ATTR_ENH = 0x80000,
    ATTR_HAS_EXT_INT = 0x100000,
    ATTR_HAS_ANACOMP_INT = 0x200000,
    ATTR_HAS_I2C = 0x1000000,
    ATTR_HAS_SPI = 0x2000000,
    ATTR_HAS_EXT_MEM = 0x4000000,
    ATTR_CAN_BOOTLOAD = 0x8000000,
    ATTR_28_PIN = 0x10000000,
    ATTR_32_PIN = 0x20000000,
    ATTR_64_PIN = 0x40000000,
    ATTR_100_PIN = 0x80000000,
};

// The value operand of a pin operation or a delay: a constant, or an expression that
// writes its own C text converted to a data type.
struct HookValue {
    bool constant = true;
    bool real = false;
    double value = 0;
    // Writes the expression as C text of the given data type (non-constant values).
    std::function<void(Code* code, int32_t dataType)> emit;
};

// Pin operations of EmitPinOp.
enum PinOpKind : uint32_t {
    PinOpInputPullUp = 1,
    PinOpOutput = 2,
    PinOpSet = 3,
    PinOpClear = 4,
    PinOpToggle = 5,
    PinOpRead = 6,
};

// Delay units of EmitDelay.
enum DelayKind : uint32_t {
    DelayMicrosecondLoop = 0,
    DelayMillisecondLoop = 1,
    DelayCycles = 2,
    DelayNanoseconds = 3,
    DelayMicroseconds = 4,
    DelayMilliseconds = 5,
};

// Register data types as the data-type codes name them.
enum RegisterType : int32_t { RegByte = 2, RegWord = 5, RegLong = 6 };

// Timer flags.
enum TimerFlag : int32_t {
    TimerStd = 0x1,
    Timer8Bit = 0x2,
    TimerHasTCCRB = 0x4,
    TimerHasOCRB = 0x40,
    TimerHasOCRC = 0x80,
    TimerNoAlloc = 0x200,
};

// One timer; a negative flags word ends a table.
struct TimerInfo {
    const int32_t* prescalers;  // divisors by prescaler code, ended by -1; null = absent
    int32_t flags;
    uint32_t attrMask;
};

// An output-compare pin; pin code 0 ends a table.
struct OcPinInfo {
    uint8_t pinCode;
    uint8_t timer;
    uint8_t channel;  // 0 = A
    uint32_t attrMask;
    uint8_t enableBit;
};

// An interrupt source; ISR id 0 ends a table.
struct IntSourceInfo {
    uint32_t isrId;
    uint32_t source;
    int32_t pcRegIndex;  // pin-change mask register index, -1 = none
    uint8_t mask;
    uint32_t attrMask;
};

// An ISR id selected by a key (input-capture and output-compare tables); id 0 ends.
struct IsrKeyInfo {
    uint32_t isrId;
    uint32_t key;  // 0xFFFF = any
    uint32_t attrMask;
};

// A peripheral's interrupt: the ISR id as its key, the vector number and its pin.
struct PeripheralPinInfo {
    uint32_t key;
    uint32_t vector;
    uint8_t pinCode;
    uint32_t attrMask;
};

// A package the chip comes in; id 0 ends a table.
struct PackageInfo {
    uint32_t packageId;
    const DevicePinInfo* pinTable;
    uint32_t attrMask;
};

struct NamedValueInfo {
    const char* name;
    int32_t value;
};

// A member of a predefined peripheral structure; a null name ends the list.
struct PeripheralMember {
    const char* name;
    int32_t dataType;
    uint32_t flags;
    uint32_t attrMask;
};

struct PeripheralStruct {
    const char* name;
    const PeripheralMember* members;
    uint32_t attrMask;
};

// A register read from a device description file.
struct RegisterEntry {
    std::string name;
    int32_t type;
    uint32_t address;
    std::string alias;                    // empty = none
    const RegisterEntry* link = nullptr;  // the register the alias resolves to
};

// An interrupt vector read from a device description file.
struct VectorEntry {
    std::string name;
    uint32_t value;  // index or address
    std::string cName;
};

// Names compared without regard to case, kept in insertion order.
template <class T>
class NameTable {
public:
    // Adds an entry unless its name is present; the entry kept is returned.
    T* Add(T entry);
    const T* Find(const char* name) const;
    const std::vector<std::unique_ptr<T>>& Items() const { return items; }
    size_t Count() const { return items.size(); }

private:
    std::vector<std::unique_ptr<T>> items;
    std::map<std::string, T*> index;
};

struct AttributeEntry {
    std::string name;
    uint32_t bit;
};

using RegisterTable = NameTable<RegisterEntry>;
using VectorTable = NameTable<VectorEntry>;
using AttributeTable = NameTable<AttributeEntry>;

// Upper-case key of a name.
std::string FoldName(const char* name);

// Package ids: the chip package table.
struct ChipPackage {
    const char* name;
    const char* dashedName;
    uint32_t pinCount;
    uint32_t packageId;
};
extern const ChipPackage ChipPackageTable[];
uint32_t PackageIdByName(const char* name);
const char* PackageNameById(uint32_t id, bool dashed);

class Processor {
public:
    Processor(int32_t chipIndex, uint32_t flashKB, uint32_t ramKB, uint32_t eepromKB);
    virtual ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // Chip facts (fields in the order the model describes them).
    uint32_t features = 0;
    int32_t chipIndex;
    int32_t variant = 0;
    int32_t family = FamilyNone;
    const char* archName = "unknown";
    const char* familyPrefix = "unknown";
    const char* buildDefine = nullptr;
    uint32_t packageId = 0;
    uint32_t packagePinCount = 0;
    const char* signature = "";
    std::string deviceName;  // empty = none
    std::string deviceNameLower;
    const char* baseName = nullptr;
    const char* includeDir = nullptr;
    const char* xmlFileName = nullptr;
    const char* targetName = nullptr;
    const PeripheralPinInfo* peripheralPins = nullptr;
    uint32_t peripheralPinCount = 0;
    const TimerInfo* timers = nullptr;
    uint32_t timerCount = 0;
    uint32_t modelWord1 = 0;
    uint32_t modelWord2 = 0;
    const PackageInfo* packages = nullptr;
    const IntSourceInfo* intSources = nullptr;
    const IsrKeyInfo* inputCaptureIsrs = nullptr;
    const IsrKeyInfo* outputCompareIsrs = nullptr;
    // The output-compare pins: a copy per model, because a mapping parameter changes
    // them for this compilation only.
    std::vector<OcPinInfo> ocPins;
    const char* serialChannels = "";
    uint32_t baudMask = 0;
    uint32_t vmRamBase = 0;
    uint32_t vmRamStart = 0;
    uint32_t vmRamSize = 0;
    // The VM header at the start of the Persistent memory, and where the user's
    // Persistent data begins.
    uint32_t vmHeaderSize = 32;
    uint32_t persistentStart = 32;
    int32_t ioRegisterOffset = 0;
    uint32_t eepromSize;
    int32_t maxPersistentSize = -1;
    uint32_t ramStart = 0;
    uint32_t ramSize;
    int32_t nativeRamUsed = 0;
    uint32_t flashSize;
    uint32_t flashPageSize = 0;
    int32_t firstPort = 9999;
    int32_t lastPort = 9999;
    bool hasUsb = false;
    bool hasAdc = false;
    bool pinToggle = false;
    bool ocModulateSupported = false;
    uint32_t adcMaxClock = 0;
    uint32_t adcFirstChannel = 0;
    uint32_t adcLastChannel = 0;
    uint32_t free16BitTimers = 0;
    uint32_t free8BitTimers = 0;
    uint32_t maxExtInterrupt = 0;
    uint32_t firstIntSource = 0;
    uint32_t lastIntSource = 0;
    uint32_t extRamDefault = 0;
    const char* toolName = nullptr;
    const char* toolPrefix = nullptr;
    // Compiler options every build for the chip takes ahead of the user's; no model
    // needs any.
    const char* defaultCompilerOptions = "";
    int32_t bootSizeIndex = 0;
    uint32_t bootSizeCount = 0;
    uint32_t x10IntIndex = 0;
    const uint8_t* x10Ints = nullptr;
    uint32_t x10IntCount = 0;
    uint32_t pcBytes = 2;
    uint32_t pcExtra = 0;
    const NamedValueInfo* namedValues;
    // The SPI settings a speed argument selects among: 2 or more make it a word.
    uint32_t spiSettingCount = 1;
    uint32_t pinShift = 3;
    uint32_t portMask = 0x78;
    uint32_t bitMask = 7;
    std::unique_ptr<RegisterTable> registers;
    std::unique_ptr<VectorTable> vectors;
    std::unique_ptr<AttributeTable> attributes;
    // Set when the description file could not be read: the reason, for the notice.
    std::string deviceFileProblem;

    // Whether a table row with this attribute mask applies to the chip.
    bool Applies(uint32_t attrMask) const { return attrMask == 0 || (attrMask & features); }

    virtual const char* Name(bool lower) const;
    virtual int32_t DataAddressType() const { return 0; }
    virtual int32_t CodeAddressType() const { return 0; }
    virtual int32_t RealType() const { return 7; }
    virtual const char* FindVector(const char* name, uint32_t& value) const;
    virtual const char* VectorNameOf(uint32_t value) const;
    virtual bool HasPeripheral(uint32_t key) const { return FindPeripheralPins(key) != nullptr; }
    virtual bool PinHasCapability(uint32_t, uint32_t) const { return false; }
    virtual const DevicePinInfo* SelectFirstPackage() { return SelectPackage(1); }
    virtual const DevicePinInfo* SelectPackage(uint32_t packageId);
    virtual const char* JumpMnemonic(bool) const { return nullptr; }
    virtual int32_t NamedValue(const char* name) const;
    virtual uint32_t JumpBufSize() const { return 0; }
    virtual const char* ImageExtension() const { return ".hex"; }
    virtual uint32_t AdjustClock(uint32_t hz) { return hz; }
    virtual bool HasExtInterrupt(uint32_t n) const;
    virtual bool IsValidExtInterruptMode(uint32_t, uint32_t) const { return false; }
    virtual bool HasInterruptSource(uint32_t) const { return false; }
    virtual bool HasPinChangeInterrupt(uint32_t n) const;
    virtual bool IsValidPinChangeMode(uint32_t) const { return false; }
    virtual int32_t ParseOcMapping(const char*) { return 0; }
    virtual int32_t SetOcMapping(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
    virtual uint32_t OcMapValue() const { return 0; }
    virtual uint32_t BaudDivisor(uint32_t, uint32_t, bool) const { return 0; }
    virtual uint32_t TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const;
    virtual int32_t SetFlashMode(const char*) { return 1; }
    virtual int32_t SetFlashSize(uint32_t) { return 1; }
    virtual int32_t SetFlashFrequency(uint32_t) { return 1; }
    virtual void EmitFlashSettings(const char*, uint32_t, int) {}
    virtual bool HasProgMemReadAddr() const { return false; }
    virtual bool IsAVR() const = 0;
    virtual bool IsValidPort(int32_t n) const { return firstPort <= n && n <= lastPort; }
    virtual bool IsValidRegisterKind(uint32_t) const { return false; }
    virtual uint32_t PortPinMask(int32_t port, const DevicePinInfo* pinTable) const;
    virtual bool TimersAvailable(uint32_t n, bool narrow) const;
    virtual bool HasTimers(bool narrow) const;
    // The output-compare pins of the timers of one width.
    uint32_t PwmChannelCount(bool eightBit) const;
    virtual bool IsValidTimer(uint32_t n, uint32_t mask = ~0u) const;
    virtual bool IsSerialChannel(uint32_t n) const;
    virtual bool HasSerialList() const { return *serialChannels != 0; }
    virtual bool AvrCapability() const { return false; }
    virtual bool UsesWaitInterruptEx() const { return false; }
    virtual bool AvrCapability2() const { return false; }
    virtual int32_t PortValueType() const { return 0; }
    virtual const int32_t* TimerPrescalers(uint32_t timer, uint32_t& maxTop) const;
    virtual uint32_t PrescalerDivisor(uint32_t timer, uint32_t code) const;
    virtual uint32_t ChooseDivider(uint32_t timer, uint32_t clock, uint32_t frequency, int32_t& top,
                                   bool exact = false) const;
    virtual uint32_t DivisorCode(uint32_t timer, uint32_t divisor) const;
    virtual uint32_t TimerMask() const;
    virtual bool TimerFlags(uint32_t timer) const;
    virtual uint32_t AdcPrescaler(uint32_t, uint32_t& divisor) const;
    virtual uint32_t AdcSettleTime(uint32_t, uint32_t) const { return 0; }
    virtual uint32_t SineCyclesPerMs(uint32_t) const { return 0; }
    virtual double TimerResolution() const { return 0.0; }
    virtual uint32_t CyclesToUnits(uint32_t) const { return 0; }
    virtual void EmitPortConfig(CodeGen*, Code*, uint32_t, const PortConfig&) const {}
    virtual uint32_t EmitPwm16Table(Code*, uint32_t) const { return 0; }
    // Whether it wrote the RTC timer definitions.
    virtual bool EmitTimerDefines(Code*, uint32_t) const { return false; }
    virtual bool EmitPinOp(CodeGen*, Code*, uint32_t, uint32_t, uint32_t, uint32_t,
                           const HookValue*) const {
        return false;
    }
    virtual bool EmitDelay(CodeGen*, Code*, uint32_t, const HookValue*, uint32_t) const {
        return false;
    }
    virtual bool EmitTimerBusyFlag(Code*, uint32_t) const { return false; }
    virtual void EmitPinChangeTable(Code*) const {}
    virtual void WriteImageFile(FILE*, int) const {}
    virtual void OpenOutput(FILE*) const {}
    virtual int32_t CheckSettings(Compiler*) { return 0; }
    virtual uint32_t BootBlockAddress() const { return 0; }
    virtual uint32_t BootAddressForSize(uint32_t) const { return 0; }
    virtual uint32_t DefaultBootSize() const { return 0; }
    virtual bool HasBootSection() const { return features & ATTR_CAN_BOOTLOAD; }
    virtual bool HasPinToggle() const { return pinToggle; }
    virtual bool IsValidBootSize(uint32_t) const { return false; }
    virtual uint32_t ListBootSizes(uint32_t*, uint32_t) const { return 0; }
    virtual bool XmegaCapability() const { return false; }
    virtual bool CommonCapability(uint32_t) const { return true; }
    virtual bool CommonCapability2(uint32_t) const { return true; }
    virtual bool AvrCapability3() const { return false; }
    virtual bool SupportsPullDown(uint32_t) const { return false; }
    virtual bool SupportsPinInversion(uint32_t) const { return false; }
    virtual bool SupportsOpenDrain(uint32_t) const { return false; }
    virtual bool HasI2C0() const { return features & ATTR_HAS_I2C; }
    virtual bool HasFeatureBit25() const { return features & ATTR_HAS_SPI; }
    virtual bool HasSerialChannels() const { return *serialChannels != 0; }
    virtual bool HasAdc() const { return hasAdc; }
    // PWM channels of the 8-bit or the 16-bit timers, numbered from 1; a model without a
    // timer table refuses none.
    bool HasPwm(bool eightBit) const { return !timers || PwmChannelCount(eightBit) != 0; }
    bool IsValidPwmChannel(uint32_t channel, bool eightBit) const;
    // DAC channels, numbered from 0.
    virtual uint32_t DacChannelCount() const { return 0; }
    bool HasDac() const { return DacChannelCount() != 0; }
    bool IsValidDacChannel(uint32_t channel) const { return channel < DacChannelCount(); }
    virtual bool HasAdcChannels() const { return adcFirstChannel != 0; }
    virtual bool IsAdcChannel(uint32_t n) const;
    virtual bool SupportsOutputCapture() const { return false; }
    virtual bool SupportsOcModulate() const { return ocModulateSupported; }
    virtual bool SupportsCpuPrescaler() const { return false; }
    virtual bool PrescalerCode(uint32_t, uint32_t& code) const;
    virtual uint32_t InputCaptureIsrId(uint32_t key) const;
    virtual uint32_t OutputCaptureIsrId(uint32_t key) const;
    virtual uint32_t WaitInterruptIsrId(uint32_t) const { return 0; }
    virtual uint32_t X10IsrId() const { return 0; }
    virtual bool IsX10Interrupt(uint32_t n) const { return n < x10IntCount; }
    virtual uint32_t X10ZeroCrossPin() const;
    virtual uint32_t SignatureBytes(uint8_t*, uint32_t) const { return 0; }
    virtual char* PortRegisterName(int32_t port, uint32_t kind, int32_t& address) const;
    virtual uint32_t VectorSize() const { return 0; }
    virtual const PeripheralStruct* FindPeripheralStruct(const char* name, uint32_t& mask) const;

    // Lines of the native build's system definitions (request and value-setting macros).
    // usedFeatures names the runtime features the program uses; linkerOptions collects
    // the extra linker options.
    virtual void AddRuntimeSymbols(Code*) const {}
    virtual void EmitDeviceDefines(Code*, const StringList*) const {}
    virtual void EmitX10Constants(Code*, uint32_t, uint32_t, uint32_t, const StringList*,
                                  StringList*) const {}
    void EmitClockSelects(Code* code, uint32_t frequency) const;

    // Non-virtual operations.
    const char* FamilyName(bool full) const;
    void SetNames(const char* base, const char* suffix, const char* sig, const char* shortName);
    void LoadDeviceFile(const char* directory);
    bool ReadDeviceXml(const char* directory);
    const char* PackageName(bool dashed) const { return PackageNameById(packageId, dashed); }
    uint32_t PinCode(uint32_t port, uint32_t bit) const;
    uint32_t DecodePin(uint32_t code, int32_t& port) const;
    uint32_t ParsePinName(const char* text) const;
    bool RegisterExists(const char* name) const;
    int32_t RegisterAddress(const char* name) const;
    int32_t RegisterInfo(const char* name, int32_t& address, const char*& aliasName) const;
    uint32_t LastVector() const;
    const PeripheralPinInfo* FindPeripheralPins(uint32_t key) const;
    const PeripheralPinInfo* PeripheralPinsAt(uint32_t i) const;
    const PeripheralStruct* FindNamedRow(const char* name, const PeripheralStruct* table,
                                         uint32_t& mask) const;
    uint32_t PeripheralStructSize(const char* name) const;
    void ReserveTimer(int32_t n);

protected:
    // "if ((<value>) & 0x01)" for a value expression written as dataType; by default the
    // expression keeps its own type.
    static void EmitValueTest(Code* code, const HookValue& value, int32_t dataType = DtypeAny);
    // The cycles of a constant delay of kind 2 to 5: the count itself, or a time rounded up
    // to whole cycles of the clock; false when the count does not fit in 64 bits.
    static bool ConstantDelayCycles(uint32_t clock, double value, uint32_t kind, uint64_t& cycles);
    // Timer row n of the table (numbered like the chip's timers), or null when it is
    // beyond the table or does not apply to this chip.
    const TimerInfo* TimerRow(uint32_t n) const;
    // Calls visit with i and the row for the rows that apply to the chip, i counting them.
    void ForEachTimer(const std::function<void(uint32_t, const TimerInfo&)>& visit) const;
};

// Whether the program uses a runtime feature ("Arduino", "swUART" ...).
bool UsesFeature(const StringList* usedFeatures, const char* feature);

// The processor model of a chip index; null when the index has none.
std::unique_ptr<Processor> CreateProcessor(uint32_t chipIndex, uint32_t variant);
