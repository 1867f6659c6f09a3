// Device tables: every device name the compiler accepts, and the small tables that
// complete a TQ module (boot sizes, clock prescaler rows, console and software-UART
// speeds).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One row of a device pin table; a negative pin number ends the table.
struct DevicePinInfo {
    int16_t pinNumber;        // package pin number, 0 = reachable only by port and bit
    uint8_t pinCode;          // 128 + port * 8 + bit
    const char* portPinName;  // "C.7"
    uint32_t flags;           // capability bits (PinFlag)
    uint8_t inputCaptureId;   // the pin's own input-capture selector, 0 = none
};

// Capability bits of a pin row.
enum PinFlag : uint32_t {
    PinIO = 0x1,
    PinAnalog = 0x2,
    PinNotOnTQ = 0x4,
    PinSDA = 0x20,
    PinSCL = 0x40,
    PinSS = 0x80,
    PinSCK = 0x100,
    PinMISO = 0x200,
    PinMOSI = 0x400,
    PinInputCapture = 0x800,
    PinNativeOnly = 0x4000000,
    PinNotCompact = 0x8000000,
    PinLed = 0x10000000,
    PinRedLed = 0x20000000,
    PinGreenLed = 0x40000000,
    PinYellowLed = 0x80000000,
};

struct TQDeviceInfo {
    const char* name;
    uint32_t deviceId;
    uint32_t chipIndex;
    uint32_t variant;  // 4 counts as 0 when matching the chip table
    uint32_t flags;    // TQFlag
    const DevicePinInfo* pinTable;
    uint32_t packageCode;
};

enum TQFlag : uint32_t { TQNative = 0x1, TQCompact = 0x2, TQPortPin = 0x4 };

struct ChipInfo {
    const char* fullName;
    const char* mcuName;
    uint32_t deviceId;
    uint32_t chipIndex;
    uint32_t variant;
    uint16_t rtcTimer;
    uint16_t ioTimer;
    uint32_t swUartTimer;
};

struct BootSizeInfo {
    uint32_t chipIndex;
    uint32_t bootSize;
};

struct PrescalerInfo {
    uint32_t clock;
    uint16_t rtcFrequency;
    uint16_t rtcScale;
    uint16_t swUartDivisor;
    uint16_t swUartMaxSpeed;
};

struct ConsoleBaudInfo {
    uint32_t baud;
    uint32_t code;
};

// Tables end with a row whose first word is null or 0.
extern const TQDeviceInfo TQDeviceTable[];
extern const ChipInfo ChipTable[];
extern const BootSizeInfo BootSizeTable[];
extern const PrescalerInfo MegaPrescalerTable[];
extern const PrescalerInfo XmegaPrescalerTable[];
extern const uint32_t SwUartSpeedList[7];
extern const ConsoleBaudInfo ConsoleBaudTable[];

// The device id of a name (TQ table first, then chip full names); 0 when unknown.
uint32_t LookupDeviceName(const char* name);

// A device the compiler can build for: a TQ device, or a chip with a processor model.
bool HasProcessorModel(uint32_t deviceId);

// For a name that is no device: "nearest device names: " and the names of devices the
// compiler builds for that are spelt nearest to it or, when none is near (a board's name,
// another chip family), where the names are listed.
std::string DeviceNameHint(std::string_view name);

const TQDeviceInfo* FindTQDeviceRow(uint32_t deviceId);
const ChipInfo* FindChipRow(uint32_t deviceId);
// The chip row a TQ module is built on (variant 4 matches 0).
const ChipInfo* ChipRowForTQ(const TQDeviceInfo& row);
// The boot-loader size of a TQ module's chip; false when the table has no entry.
bool BootSizeOf(uint32_t chipIndex, uint32_t& size);
