// The target device of a compilation: what the device tables say about it, its
// processor model and code generator, and every device setting of the run (clock and
// RTC timing, timers, console and serial settings, boot loader, pins and ports).
#pragma once
#include "compiler/core/containers.h"
#include "compiler/target/devtables.h"
#include "compiler/target/processor.h"
#include <cstdint>
#include <cstdio>
#include <memory>

class Code;
class CodeGen;
class Block;
class Compiler;
class SourceReader;
class StringList;

// The console's speed in baud when no option or directive sets it.
constexpr int32_t DefaultConsoleSpeed = 19200;

// The pin configuration of one port: masks over the port's bits.
struct PortConfig {
    uint8_t port = 0;
    uint32_t direction = 0;  // 1 = output
    uint32_t outputLevel = 0;
    uint32_t pullUp = 0;
    uint32_t pullDown = 0;
    uint32_t extraMask = 0;
    uint32_t inversion = 0;

    void Emit(CodeGen* codeGen, Code* code, Processor* processor) const;
};

// What a serial channel is asked for (Device::CheckSerialChannel).
enum SerialUse : uint32_t { SerialHardware = 1, SerialSoftware = 2, SerialAny = 3 };

class Device {
public:
    explicit Device(uint32_t id);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A new device for an id of either table, or null when neither has it.
    static Device* Create(uint32_t id);

    std::unique_ptr<CodeGen> codeGen;
    uint32_t deviceId;
    const char* name = "<unknown>";
    const char* processorName = nullptr;
    std::unique_ptr<Processor> processor;
    const DevicePinInfo* pinTable = nullptr;
    const char* mcuName = nullptr;
    const char* chipMcuName = nullptr;
    uint32_t writeWordAddress = 0;
    uint32_t writePageAddress = 0;
    uint32_t bootloaderAddress = 0;
    bool stdBootloader = false;
    bool native = true;
    bool isTQDevice = false;
    bool compactModel = false;
    bool portPinEncoding = true;
    bool tickDiv16 = false;
    bool tqRecordUpper = false;
    int32_t cpuPrescale = 0;
    uint32_t clockFrequency = 0;
    bool rtcEnabled = false;
    uint32_t rtcFrequency = 0;
    uint32_t rtcTimerFrequency = 0;
    uint32_t rtcScale = 1;
    int32_t rtcScaleFixed = 0;
    int32_t rtcPrescaleCode = 0;
    uint32_t rtcPrescaler = 0;
    int32_t rtcCompare = 0;
    uint32_t rtcError = 10;
    int32_t rtcTimer = -1;
    int32_t ioTimer = -1;
    int32_t swUartTimer = -1;
    uint32_t timerSpeed1Divisor = 0;
    int32_t timerSpeed2Divisor = 0;
    ValList hwUartSpeeds{0, 20};
    int32_t swUartDivisor = 0;
    uint32_t uartDelay = 0;
    uint32_t swUartMaxSpeed = 0;
    int32_t swUartMinSpeed = 0;
    int32_t swUartBaseSpeed = 0;
    const char* optionText = nullptr;
    uint32_t commChannels = 4;
    bool reportParamErrors = true;
    uint32_t x10Channels = 1;
    bool ocModulateSet = false;
    uint32_t ocModulate = 0;
    int32_t debugChannel = -1;
    uint32_t consoleSpeedCode = 0;
    int32_t consoleSpeed = DefaultConsoleSpeed;
    bool consoleSpeedSet = false;
    uint32_t consoleChannel = 0;
    int32_t consolePin = 0;
    uint32_t serialReadStrobe = 0;
    uint32_t rxQueueSize = 0;
    bool rxQueueSizeSet = false;
    uint32_t txQueueSize = 0;
    bool txQueueSizeSet = false;
    uint32_t xoscCtrl = 0;
    uint32_t oscCtrl = 1;
    uint32_t pllCtrl = 0;
    uint32_t psCtrl = 0;
    uint32_t clkCtrl = 0;
    PortConfig portConfig[16];
    bool portConfigGiven = false;
    bool consolePinConfigured = false;
    bool prescalerOptionSeen = false;
    bool clockPrescalerSet = false;

    // Construction and selection.
    bool SelectTQDevice(uint32_t id);
    bool SelectChip(uint32_t id);
    // Reads the processor's description file from directory; with a compiler, a file
    // that cannot be read is reported as a notice naming it.
    void LoadDeviceFile(const char* directory, Compiler* compiler = nullptr);

    // Memory, boot loader and image.
    uint32_t BootStartAddress() const;
    uint32_t DefaultCodeLimit() const;
    uint32_t DefaultHeapSize(bool flashWriting) const;
    bool UsesStdBootloader() const;
    bool NeedsBootBlock() const;
    uint32_t BootBlockAddress() const;
    uint32_t FlashWriteCodeAddress() const;
    int32_t CheckFlashWriteParams(Compiler* compiler);
    const char* ImageExtension() const;
    uint32_t BootCallStackUse(uint32_t address) const;
    uint32_t ContextSwitchStackSize() const { return BootStartAddress() > 0x10000 ? 38 : 37; }
    uint32_t JumpBufSize() const;

    // Clock and timers.
    void Recalculate();
    void SetRtcEnabled(bool on);
    int32_t CheckClockSettings(Compiler* compiler);
    // A new text (free() it): the name of the I/O (1), RTC (2) or software-UART (3) timer.
    char* TimerName(uint32_t kind) const;
    uint32_t BaudDivisor(uint32_t baud, bool doubleSpeed) const;
    bool IsValidTimer(uint32_t n, uint32_t width) const;
    bool SupportsX10() const;
    bool IsValidX10Interrupt(uint32_t n) const;
    bool HasFullVmRoutines() const;
    bool SupportsBusRoutines() const;
    // 0 valid, 1 invalid number, 2 not on this device, 3 invalid mode.
    int32_t CheckInterruptNumber(uint32_t n, uint32_t mode, bool modeGiven) const;
    uint32_t InputCaptureIsrId(uint32_t pin) const;
    uint32_t OutputCaptureIsrId(uint32_t pin) const;
    uint32_t WaitInterruptIsrId(uint32_t n) const;
    const PeripheralStruct* FindPeripheralStruct(const char* name, uint32_t& variantMask) const;

    // Console and serial.
    bool SetConsoleSpeed(int32_t baud);
    static bool IsValidSwUartSpeed(uint32_t baud);
    bool CheckSerialChannel(uint32_t channel, uint32_t use) const;
    bool ConsoleOnSerialPort() const;
    // A non-TQ AVR chip opens a console on its hardware serial port for a program that
    // prints to or reads it, at the default speed when the program set none (a real chip's
    // port sends and receives nothing unopened), and links none of it for any other
    // program: what ConsoleOnSerialPort will say for a program that uses the console, and
    // the default speed taken as set once the program is known to use it.
    bool ConsoleOnSerialPortWhenUsed() const;
    void NoteConsoleUse(const StringList* usedFeatures);
    // Whether the program's routines send to the console (Debug.Print, the Arduino
    // mode's serial output) or read it.
    static bool SendsToConsole(const StringList* usedFeatures);
    static bool ReadsConsole(const StringList* usedFeatures);
    // The smallest console queue; a smaller one is none.
    static constexpr uint32_t MinConsoleQueue = 10;
    // Whether the program's start-up opens the console on a hardware port, and whether
    // it opens it for output (a transmit queue), so that it can sign on.
    bool ConsoleOpensAtStart() const;
    bool ConsoleSendsAtStart() const;

    // Pins: a package pin number, or a pin code (bit 0x80 set).
    const DevicePinInfo* FindPin(uint32_t pin) const;
    bool IsPinUsable(const DevicePinInfo* row) const;
    uint32_t PinInfo(uint32_t pin, int32_t& port) const;
    uint32_t PinPortBit(uint32_t pin, bool numberToCode) const;
    uint32_t PinByName(const char* pinName, bool codeOnly) const;
    const char* PortPinName(uint32_t pin) const;
    bool PinFlags(uint32_t pin, uint32_t& flags) const;
    bool PinHasCapability(uint32_t pin, uint32_t mask) const;
    const DevicePinInfo* LedPinRow(uint32_t role) const;
    const char* LedPinName(uint32_t role) const;
    uint32_t LedPinInfo(uint32_t role, int32_t& port) const;
    uint32_t AnalogPinCount() const;
    bool IsValidPort(int32_t n) const { return processor && processor->IsValidPort(n); }
    uint32_t PortPinMask(int32_t port) const;
    bool PortRegisterAddress(uint32_t pin, uint32_t kind, int32_t& address) const;
    char* PortRegisterName(uint32_t pin, uint32_t kind) const;
    // The usable pins' names as conditional-compilation symbols of a source reader.
    void DefinePinSymbols(SourceReader* reader, Block* block) const;
    void UndefinePinSymbols(SourceReader* reader) const;
    void GetPortConfig(uint32_t port, PortConfig& record) const;
    void SetPortConfig(uint32_t port, const PortConfig& record);

    // Console pin and pin-change output of native builds. usedFeatures names the runtime
    // features the program uses ("putPin", "Arduino" ...).
    int32_t ConsolePinInfo(uint32_t& mask, bool& inverted) const;
    void EmitConsolePinConfig(Code* code);
    void EmitConsolePinDefine(Code* code, const StringList* usedFeatures);
    void EmitPinChangeTable(Code* code, const StringList* usedFeatures) const;
    // Requests of the runtime entry points the device and the program's features need.
    void AddRuntimeSymbols(Code* code, const StringList* usedFeatures) const;

    // Value lines, linker symbols and table rows of the native build's system
    // definitions. usedFeatures names the runtime features the program uses;
    // linkerOptions collects the extra linker options (each text once).
    void EmitConstants(Code* code, const StringList* usedFeatures, StringList* linkerOptions);
    void EmitLinkerSymbols(Code* code, const StringList* usedFeatures,
                           StringList* linkerOptions) const;
    // Whether the RTC timer definitions were written.
    bool EmitRtcDefines(Code* code) const;
    // The rows of the pin table; the entry count, and the number of the first pin.
    uint32_t EmitPinTable(Code* code, uint32_t& firstPin) const;
    uint32_t HwUartSpeedCount() const;
    // Each returns its row or value count; a null code only counts.
    uint32_t EmitXmegaBaudTable(Code* code) const;
    uint32_t EmitSwUartBaudTable(Code* code) const;
    uint32_t EmitPwm16Table(Code* code) const;
    uint32_t EmitOneWireDelays(Code* code);

    // Device parameters and their reports.
    char* SetClockPrescaler(uint32_t prescaler, char* buffer);
    void GetSwUartParams(int32_t& divisor, uint32_t& clockSelect, uint32_t& maximum,
                         int32_t& minimum) const;
    void ReportParameters(FILE* stream) const;
    void WriteParameterFile(FILE* stream) const;

private:
    bool consolePinDefined = false;  // the console pin macro is written once
    // The 1-Wire delays in clock cycles, computed at their first use.
    bool oneWireDelaysKnown = false;
    uint32_t oneWireDelays[18] = {};
    // The first usable row with a pin code.
    const DevicePinInfo* UsableRowOfCode(uint32_t code) const;
    // The row of a pin number or, for a pin code, of a usable row.
    const DevicePinInfo* UsableRow(uint32_t pin) const;
    void ApplyModelOverrides();
    bool ConsoleOnSerialPortAt(bool speedSet) const;
    bool OpensConsoleWhenUsed() const;
};

// Euclid's algorithm; a zero argument gives the other one.
uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b);
// Parses and applies one device parameter; the messages, joined by newlines, as a new
// text (free() it), or null.
char* ParseDeviceParameter(Device* device, const char* text, const char* valueText);
// Where the name of "name,value" text ends: the offset of its comma (a blank or tab may
// stand for it), or std::string::npos when the text has none.
size_t DeviceParameterNameEnd(const char* text);
// A frequency in Hz as "%.4f MHz", "%.4f KHz" or "%.4f Hz".
const char* FormatFrequency(double frequency, char* buffer, size_t size);
