// The ESP8266 model.
#include "compiler/target/esp8266.h"
#include "compiler/core/util.h"
#include "compiler/target/pinlayout.h"
#include <cstring>

namespace {
// GPIO0 to GPIO15 as A.0 to A.15, and the RTC pin GPIO16 as B.0.
VD_PIN_LAYOUT16(EspPins, "A.0 A.1 A.2 A.3 A.4 A.5 A.6 A.7 A.8 A.9 A.10 A.11 A.12 A.13 A.14 "
                         "A.15 B.0");
const PackageInfo EspPackages[] = {{1, EspPins.data(), 0}, {0, nullptr, 0}};

const PeripheralMember MicrotimeMembers[] = {
    {"timerTicks", 5, 0, 0}, {"fastTicks", 6, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralMember WifiScanMembers[] = {
    {"ssid", 9, 0, 0}, {"chan", 2, 0, 0}, {"auth", 2, 0, 0}, {"rssi", 3, 0, 0},
    {"mac[6]", 2, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralMember IPAddressMembers[] = {{"w", 6, 0, 0}, {"b[4]", 2, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralMember OsEventMembers[] = {{"sig", 6, 0, 0}, {"par", 6, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralStruct EspStructs[] = {
    {"Microtime_t", MicrotimeMembers, 0},
    {"WifiScan_t", WifiScanMembers, 0},
    {"IPAddress_t", IPAddressMembers, 0x80000000},
    {"os_event_t", OsEventMembers, 0},
    {nullptr, nullptr, 0},
};

const char* const SectionNames[8] = {"_text_start",   "_text_end",   "_data_start",
                                     "_data_end",     "_rodata_start", "_rodata_end",
                                     "_irom0_text_start", "_irom0_text_end"};
} // namespace

ESP8266::ESP8266(int32_t chipIndex) : Processor(chipIndex, 0, 0, 0)
{
    family = FamilyXtensa;
    archName = "lx106";
    familyPrefix = "esp8266";
    deviceName = "ESP8266";
    deviceNameLower = "esp8266";
    includeDir = "xtensa/";
    xmlFileName = "esp8266";
    targetName = "ESP8266";
    firstPort = 0;
    lastPort = 1;
    hasAdc = true;
    pinToggle = true;
    ioRegisterOffset = 16;
    maxPersistentSize = 4096;
    eepromSize = 128;
    baudMask = 0x7FFFFFFF;
    vmRamStart = 0x3FFE8000;
    vmRamSize = 81920;
    toolName = "xtensa-lx106-elf";
    toolPrefix = "";
    serialChannels = "1,2";
    pinShift = 4;
    portMask = 0x70;
    bitMask = 15;
    packages = EspPackages;
}

int32_t ESP8266::NamedValue(const char* name) const
{
    static const NamedValueInfo sizes[] = {
        {"int", 4}, {"signed int", 4}, {"unsigned int", 6}, {"double", 8}, {nullptr, 0}};
    for (const NamedValueInfo* row = sizes; name && row->name; row++)
        if (strcmp(row->name, name) == 0)
            return row->value;
    return Processor::NamedValue(name);
}

uint32_t ESP8266::AdjustClock(uint32_t hz)
{
    cpuMHz = hz == 160000000 ? 160 : 80;
    return 80000000;
}

uint32_t ESP8266::BaudDivisor(uint32_t baud, uint32_t clock, bool) const
{
    if (baud == 0)
        return 0;
    return baudMask & uint32_t((uint64_t(clock) * 10 / baud + 5) / 10);
}

uint32_t ESP8266::TwiParameters(uint32_t, uint32_t& a, uint32_t& b) const
{
    a = 0;
    b = cpuMHz == 160 ? 120 : 110;
    return 0;
}

int32_t ESP8266::SetFlashMode(const char* text)
{
    static const char* const modes[] = {"QIO", "QOUT", "DIO", "DOUT"};
    for (uint32_t mode = 0; mode < 4; mode++)
        if (text && CompareNoCase(text, modes[mode]) == 0) {
            flashParams = (flashParams & ~3u) | mode;
            return 0;
        }
    return 2;
}

int32_t ESP8266::SetFlashSize(uint32_t bytes)
{
    static const uint32_t sizes[][2] = {
        {0x40000, 1},   {0x80000, 0},   {0x100000, 2},  {0x200000, 3},
        {0x400000, 4},  {0x800000, 5},  {0x1000000, 6}, {0x2000000, 7},
    };
    for (const auto& size : sizes)
        if (size[0] == bytes) {
            flashParams = (flashParams & ~0xF000u) | size[1] << 12;
            flashSize = bytes;
            return 0;
        }
    return 2;
}

int32_t ESP8266::SetFlashFrequency(uint32_t value)
{
    static const uint32_t codes[][2] = {
        {0x1400000, 2}, {0x1A00000, 1}, {0x2800000, 0}, {0x5000000, 0xF}};
    for (const auto& code : codes)
        if (code[0] == value) {
            flashParams = (flashParams & ~0xF00u) | code[1] << 8;
            return 0;
        }
    return 2;
}

void ESP8266::EmitFlashSettings(const char* name, uint32_t value, int kind)
{
    if (kind != 'A' || !name)
        return;
    for (int i = 0; i < 8; i++)
        if (strcmp(name, SectionNames[i]) == 0)
            sectionAddresses[i] = int32_t(value);
    if (strcmp(name, "_heap_start") == 0)
        nativeRamUsed = int32_t(value - vmRamStart);
}

uint32_t ESP8266::PrescalerDivisor(uint32_t, uint32_t code) const
{
    return code == 0 ? 1 : code == 4 ? 16 : code == 8 ? 256 : 0;
}

uint32_t ESP8266::ChooseDivider(uint32_t, uint32_t, uint32_t, int32_t& top, bool) const
{
    top = 0;
    return 4;
}

uint32_t ESP8266::DivisorCode(uint32_t, uint32_t divisor) const
{
    return divisor == 16 ? 4 : divisor == 256 ? 8 : 0;
}

bool ESP8266::CommonCapability2(uint32_t pin) const
{
    int32_t port;
    DecodePin(pin, port);
    return port == 0;
}

const PeripheralStruct* ESP8266::FindPeripheralStruct(const char* name, uint32_t& mask) const
{
    return FindNamedRow(name, EspStructs, mask);
}
