// Device parameters: parsing and applying "name,value" settings of the target device,
// the clock prescaler of the native TQ modules, and the two reports of the settings.
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/target/device.h"
#include <cctype>
#include <cstdarg>
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

namespace {
enum ParamKind : uint32_t {
    KindText = 0,
    KindBoolean = 1,
    KindNumber = 2,
    KindKilo = 3,
    KindMega = 4,
    KindKiloMega = 5,
    KindPackage = 6,
    KindList = 7,
};

enum ParamId : uint32_t {
    ParamPackage = 1,
    ParamClockPrescaler = 2,
    ParamClockFrequency = 3,
    ParamRtcFrequency = 4,
    ParamRtcScale = 5,
    ParamRtcError = 6,
    ParamSwUartDivisor = 7,
    ParamSwUartMaxSpeed = 8,
    ParamSwUartMinSpeed = 9,
    ParamSwUartBaseSpeed = 10,
    ParamHwUartSpeed = 11,
    ParamTimerSpeed1Divisor = 12,
    ParamTimerSpeed2Divisor = 13,
    ParamTimerOCPin = 14,
    ParamVandrelBootloader = 15,
    ParamBootloaderAddress = 16,
    ParamBootloaderSize = 17,
    ParamWriteWordAddress = 18,
    ParamWritePageAddress = 19,
    ParamXoscCtrl = 20,
    ParamOscCtrl = 21,
    ParamPllCtrl = 22,
    ParamPsCtrl = 23,
    ParamClkCtrl = 24,
    ParamFlashSize = 25,
    ParamFlashMode = 26,
    ParamFlashFrequency = 27,
};

struct DeviceParamInfo {
    const char* name;
    uint32_t id;
    uint32_t kind;
    uint32_t scale;
};

const DeviceParamInfo DeviceParamTable[32] = {
    {"vandrelBootloader", ParamVandrelBootloader, KindBoolean, 0},
    {"bootloaderAddress", ParamBootloaderAddress, KindKilo, 1024},
    {"bootloaderAddr", ParamBootloaderAddress, KindKilo, 1024},
    {"bootloaderSize", ParamBootloaderSize, KindKilo, 1024},
    {"writeWordAddress", ParamWriteWordAddress, KindNumber, 0},
    {"writeWordAddr", ParamWriteWordAddress, KindNumber, 0},
    {"writePageAddress", ParamWritePageAddress, KindNumber, 0},
    {"writePageAddr", ParamWritePageAddress, KindNumber, 0},
    {"package", ParamPackage, KindPackage, 0},
    {"clockPrescaler", ParamClockPrescaler, KindNumber, 0},
    {"clockFrequency", ParamClockFrequency, KindMega, 1000},
    {"clockFreq", ParamClockFrequency, KindMega, 1000},
    {"rtcFrequency", ParamRtcFrequency, KindKilo, 1000},
    {"rtcFreq", ParamRtcFrequency, KindKilo, 1000},
    {"rtcScale", ParamRtcScale, KindNumber, 0},
    {"rtcError", ParamRtcError, KindNumber, 0},
    {"TimerSpeed1Divisor", ParamTimerSpeed1Divisor, KindNumber, 0},
    {"TimerSpeed2Divisor", ParamTimerSpeed2Divisor, KindNumber, 0},
    {"TimerOCPin", ParamTimerOCPin, KindText, 0},
    {"hwUartSpeed", ParamHwUartSpeed, KindList, 0},
    {"swUartDivisor", ParamSwUartDivisor, KindNumber, 0},
    {"swUartMaxSpeed", ParamSwUartMaxSpeed, KindNumber, 0},
    {"swUartMinSpeed", ParamSwUartMinSpeed, KindNumber, 0},
    {"swUartBaseSpeed", ParamSwUartBaseSpeed, KindNumber, 0},
    {"xoscCtrl", ParamXoscCtrl, KindNumber, 0},
    {"oscCtrl", ParamOscCtrl, KindNumber, 0},
    {"pllCtrl", ParamPllCtrl, KindNumber, 0},
    {"psCtrl", ParamPsCtrl, KindNumber, 0},
    {"clkCtrl", ParamClkCtrl, KindNumber, 0},
    {"FlashSize", ParamFlashSize, KindKiloMega, 1024},
    {"FlashFrequency", ParamFlashFrequency, KindMega, 1000},
    {"FlashMode", ParamFlashMode, KindText, 0},
};

// The lowest clock the derived timer constants can divide by.
constexpr uint32_t MinClockFrequency = 100;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The messages of one parameter, each kept once.
class ParamMessages {
public:
    void Add(const std::string& text) {
        for (const std::string& seen : texts)
            if (seen == text) return;
        texts.push_back(text);
    }
    bool Empty() const { return texts.empty(); }
    char* Join() const {
        std::string all;
        for (const std::string& text : texts) all += (all.empty() ? "" : "\n") + text;
        return StrDupN(all.c_str());
    }

private:
    std::vector<std::string> texts;
};

// A whole unsigned number with the radix prefixes, nothing after it.
bool ReadNumber(const char* text, uint32_t& value) {
    const char* cursor = text;
    value = 0;
    bool overflow;
    return ParseIntPrefix(cursor, value, false, true, &overflow) && *cursor == '\0';
}

// The number of a value of kinds 1 to 5; false when it does not read.
bool ReadValue(const DeviceParamInfo& row, std::string value, uint32_t& number) {
    if (row.kind == KindBoolean) {
        if (CompareNoCase(value.c_str(), "true") == 0 ||
            CompareNoCase(value.c_str(), "false") == 0) {
            number = CompareNoCase(value.c_str(), "true") == 0;
            return true;
        }
        return ReadNumber(value.c_str(), number);
    }
    uint64_t multiplier = 1;
    if (row.scale && value.size() > 1) {
        char last = char(tolower(static_cast<unsigned char>(value.back())));
        bool kilo = last == 'k' && row.kind != KindMega;
        bool mega = last == 'm' && row.kind != KindKilo;
        if (kilo || mega) {
            multiplier = kilo ? row.scale : uint64_t(row.scale) * row.scale;
            value.pop_back();
        }
    }
    if (!ReadNumber(value.c_str(), number)) return false;
    // A product beyond 32 bits would wrap into a small, wrong value.
    uint64_t product = number * multiplier;
    number = uint32_t(product);
    return product <= UINT32_MAX;
}

// The items of a comma-separated list of numbers.
void ReadList(const char* paramName, const std::string& value, ValList& list,
              ParamMessages& messages) {
    size_t start = 0;
    bool last = false;
    while (!last) {
        size_t comma = value.find(',', start);
        last = comma == std::string::npos;
        std::string raw = value.substr(start, last ? std::string::npos : comma - start);
        std::string item(SkipSpace(raw.c_str()));
        while (!item.empty() && isspace(static_cast<unsigned char>(item.back()))) item.pop_back();
        item = item.substr(0, 99);
        start = comma + 1;
        if (item.empty()) {
            if (!(last && list.Count())) messages.Add("missing numeric parameter value");
            continue;
        }
        const char* cursor = item.c_str();
        uint32_t number = 0;
        bool overflow;
        // A rate of 0 would divide by zero in the baud-rate arithmetic.
        if (!ParseDigits(cursor, number, 10, nullptr, &overflow) || overflow || *cursor ||
            number == 0)
            messages.Add(Format("invalid numeric parameter value \"%s\"", item.c_str()));
        else
            list.Add(int32_t(number));
    }
    if (!list.Count()) messages.Add(Format("missing numeric value list for \"%s\"", paramName));
}

// The set of valid boot-loader addresses or sizes, "{a,b,...}".
std::string BootSet(const Device& device, bool addresses, bool hex) {
    uint32_t sizes[10];
    uint32_t count = device.processor->ListBootSizes(sizes, 10);
    uint32_t flash = device.processor->flashSize;
    std::string set = "{";
    for (uint32_t i = 0; i < count; i++) {
        uint32_t n = addresses ? flash - sizes[count - 1 - i] : sizes[i];
        set += Format(hex ? "%s0x%x" : "%s%u", i ? "," : "", n);
    }
    return set + "}";
}

bool IsXmega(const Device& device) {
    return device.processor && device.processor->family == FamilyATxmega;
}

// Step 4 of the free-text parameters: the parameter's own parser.
void ParseTextValue(Device& device, uint32_t id, const std::string& value,
                    ParamMessages& messages) {
    Processor* p = device.processor.get();
    if (id == ParamTimerOCPin) {
        if (device.isTQDevice) return;
        switch (p ? p->ParseOcMapping(value.c_str()) : 1) {
        case 0: break;
        case 1: messages.Add(Format("OC mapping not available for the %s", device.name)); break;
        case 2: messages.Add(Format("invalid timer in OC mapping \"%s\"", value.c_str())); break;
        case 3: messages.Add(Format("invalid channel in OC mapping \"%s\"", value.c_str())); break;
        case 4: messages.Add(Format("invalid pin in OC mapping \"%s\"", value.c_str())); break;
        default: messages.Add(Format("invalid OC mapping format \"%s\"", value.c_str())); break;
        }
        return;
    }
    int32_t result = p ? p->SetFlashMode(value.c_str()) : 1;
    if (result == 2)
        messages.Add(Format("invalid Flash mode \"%s\"", value.c_str()));
    else if (result != 0)
        messages.Add(Format("Flash mode parameter is invalid for the %s", device.name));
}

// Step 5: the value applied to the device.
void ApplyParameter(Device& device, const DeviceParamInfo& row, uint32_t v, bool hex,
                    const std::string& value, const std::string& valueText, ValList& list,
                    ParamMessages& messages) {
    Processor* p = device.processor.get();
    switch (row.id) {
    case ParamPackage: {
        uint32_t id = PackageIdByName(value.c_str());
        const DevicePinInfo* table = id && p ? p->SelectPackage(id) : nullptr;
        if (!id) {
            messages.Add(Format("unrecognized package type \"%s\"", value.c_str()));
        } else if (!table) {
            messages.Add(Format("package type \"%s\" is not supported for the %s", value.c_str(),
                                device.name));
        } else {
            device.pinTable = table;
            device.portPinEncoding = true;
        }
        break;
    }
    case ParamClockPrescaler:
        if (device.isTQDevice) {
            OwnedStr message(device.SetClockPrescaler(v, nullptr));
            if (message) messages.Add(message.get());
        } else if (p && p->family != FamilyATxmega && p->SupportsCpuPrescaler()) {
            uint32_t code;
            if (p->PrescalerCode(v, code)) {
                device.cpuPrescale = int32_t(code);
                device.Recalculate();
            } else {
                messages.Add(
                    Format("the prescaler value %" PRIu32 " is invalid for the target device", v));
            }
        } else {
            messages.Add("this device parameter cannot be used for the target device");
        }
        break;
    case ParamClockFrequency:
        // The timer constants divide the clock by 100.
        if (v < MinClockFrequency) {
            messages.Add(Format("invalid numeric parameter value \"%s\"", value.c_str()));
            break;
        }
        device.clockFrequency = p ? p->AdjustClock(v) : v;
        device.Recalculate();
        break;
    case ParamRtcFrequency:
        device.rtcFrequency = v;
        device.rtcEnabled = v != 0;
        device.Recalculate();
        break;
    case ParamRtcScale:
        if (v == 1 || v == 2) {
            device.rtcScale = v;
            device.rtcScaleFixed = 1;
            device.Recalculate();
        } else {
            messages.Add("the rtcScale parameter value must be 1 or 2");
        }
        break;
    case ParamRtcError: device.rtcError = v; break;
    case ParamSwUartDivisor:
    case ParamTimerSpeed1Divisor:
    case ParamTimerSpeed2Divisor: {
        int32_t timer = row.id == ParamSwUartDivisor ? device.swUartTimer : device.ioTimer;
        if (p && v && p->DivisorCode(uint32_t(timer), v)) {
            if (row.id == ParamSwUartDivisor)
                device.swUartDivisor = int32_t(v);
            else if (row.id == ParamTimerSpeed1Divisor)
                device.timerSpeed1Divisor = v;
            else
                device.timerSpeed2Divisor = int32_t(v);
        } else {
            messages.Add(Format("the specified divisor is invalid for Timer%d on the %s", timer,
                                device.name));
        }
        break;
    }
    case ParamSwUartMaxSpeed:
    case ParamSwUartMinSpeed:
    case ParamSwUartBaseSpeed:
        if (v && !Device::IsValidSwUartSpeed(v)) {
            messages.Add("the specified baud rate is not valid for a software UART channel");
        } else if (row.id == ParamSwUartMaxSpeed) {
            device.swUartMaxSpeed = v;
        } else if (row.id == ParamSwUartMinSpeed) {
            device.swUartMinSpeed = int32_t(v);
        } else {
            device.swUartBaseSpeed = int32_t(v);
        }
        break;
    case ParamHwUartSpeed: device.hwUartSpeeds.Append(list); break;
    case ParamVandrelBootloader: device.stdBootloader = v != 0; break;
    case ParamBootloaderAddress:
        if (p && p->HasBootSection()) {
            uint32_t flash = p->flashSize;
            if (v > 0 && v <= flash && p->IsValidBootSize(flash - v))
                device.bootloaderAddress = v;
            else
                messages.Add("the bootloaderAddress parameter value must be in the set " +
                             BootSet(device, true, hex));
        }
        break;
    case ParamBootloaderSize:
        if (p && p->HasBootSection()) {
            if (p->IsValidBootSize(v))
                device.bootloaderAddress = p->flashSize - v;
            else
                messages.Add("the bootloaderSize parameter value must be in the set " +
                             BootSet(device, false, hex));
        }
        break;
    case ParamWriteWordAddress: device.writeWordAddress = v; break;
    case ParamWritePageAddress: device.writePageAddress = v; break;
    case ParamXoscCtrl:
    case ParamOscCtrl:
    case ParamPllCtrl:
    case ParamPsCtrl:
    case ParamClkCtrl: {
        uint32_t* fields[] = {&device.xoscCtrl, &device.oscCtrl, &device.pllCtrl, &device.psCtrl,
                              &device.clkCtrl};
        *fields[row.id - ParamXoscCtrl] = v;
        if (!IsXmega(device))
            messages.Add("this device parameter can only be used for AVR xmega devices");
        break;
    }
    case ParamFlashSize:
    case ParamFlashFrequency: {
        bool size = row.id == ParamFlashSize;
        int32_t result = !p ? 1 : size ? p->SetFlashSize(v) : p->SetFlashFrequency(v);
        const char* what = size ? "size" : "frequency";
        if (result == 2)
            messages.Add(Format("invalid Flash %s \"%s\"", what, valueText.c_str()));
        else if (result != 0)
            messages.Add(Format("Flash %s parameter is invalid for the %s", what, device.name));
        break;
    }
    default: break;
    }
}
}  // namespace

size_t DeviceParameterNameEnd(const char* text) {
    const size_t end = strcspn(text, " \t,");
    return text[end] ? end : std::string::npos;
}

char* ParseDeviceParameter(Device* device, const char* text, const char* valueText) {
    ParamMessages messages;
    std::string paramName, fullValue;
    if (valueText) {
        paramName = text ? text : "";
        fullValue = valueText;
    } else if (text) {
        const size_t end = DeviceParameterNameEnd(text);
        if (end != std::string::npos) {
            paramName.assign(text, end);
            const char* value = text + end + 1;
            if (text[end] != ',') value += strspn(value, " \t");
            fullValue = value;
        }
    }
    const DeviceParamInfo* row = nullptr;
    if (paramName.empty()) {
        messages.Add("missing device parameter name");
    } else {
        for (const DeviceParamInfo& candidate : DeviceParamTable)
            if (NameEqualsN(paramName.c_str(), int(paramName.size()), candidate.name, -1))
                row = &candidate;
        if (!row) messages.Add("unrecognized device parameter \"" + paramName + "\"");
    }
    if (row) {
        std::string value = fullValue.substr(0, fullValue.find_first_of(" \t"));
        bool hex = value[0] == '&' || (value.size() > 1 && (value[1] == 'x' || value[1] == 'X'));
        uint32_t number = 0;
        ValList list(0, 20);
        switch (row->kind) {
        case KindText: ParseTextValue(*device, row->id, value, messages); break;
        case KindPackage:
            if (value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789-") != std::string::npos)
                messages.Add(Format("invalid parameter value \"%s\"", value.c_str()));
            break;
        case KindList: ReadList(row->name, value, list, messages); break;
        default:
            if (!ReadValue(*row, value, number))
                messages.Add(Format("invalid %s parameter value \"%s\"",
                                    row->kind == KindBoolean ? "boolean" : "numeric",
                                    value.c_str()));
            break;
        }
        // A list keeps the numbers it could read, beside the message about an empty item.
        bool applied = messages.Empty() || (row->kind == KindList && list.Count());
        if (applied && device)
            ApplyParameter(*device, *row, number, hex, value, fullValue, list, messages);
        // Closing checks.
        bool tqExempt =
            applied && (row->id == ParamClockPrescaler || row->id == ParamSwUartMaxSpeed ||
                        (row->id == ParamRtcFrequency && number == 0));
        if (device && device->isTQDevice) {
            if (!tqExempt) messages.Add("this device parameter cannot be specified for TQ devices");
        } else if (device && applied && row->id >= ParamVandrelBootloader &&
                   row->id <= ParamWritePageAddress) {
            if (!device->processor || !device->processor->HasBootSection())
                messages.Add(
                    "this device parameter is invalid for devices that do not support "
                    "a bootloader");
            else if ((row->id == ParamBootloaderAddress || row->id == ParamBootloaderSize) &&
                     IsXmega(*device))
                messages.Add("this device parameter is invalid for xmega devices");
        }
    }
    if (messages.Empty() || !device || !device->reportParamErrors) return nullptr;
    return messages.Join();
}

char* Device::SetClockPrescaler(uint32_t prescaler, char* buffer) {
    auto fail = [buffer](const std::string& text) {
        if (!buffer) return StrDupN(text.c_str());
        snprintf(buffer, 200, "%s", text.c_str());
        return buffer;
    };
    uint32_t p = prescaler;
    uint32_t q = 0;
    bool doubled = false;
    if (p) {
        q = clockFrequency / p;
    } else if (deviceId == 28) {  // the TQ24t runs at half its crystal
        q = 2 * clockFrequency;
        p = 1;
        doubled = true;
    }
    if (!native || !isTQDevice)
        return fail("this option is only available for native mode TQ target devices");
    if (prescalerOptionSeen) return fail("this option may only appear once");
    if (!p) return fail("invalid clock prescaler value");
    if (p == 1 && !doubled) return nullptr;
    int32_t family = processor ? processor->family : FamilyNone;
    const PrescalerInfo* rows = family == FamilyATmega    ? MegaPrescalerTable
                                : family == FamilyATxmega ? XmegaPrescalerTable
                                                          : nullptr;
    if (!rows) return nullptr;
    for (const PrescalerInfo* row = rows; row->clock; row++) {
        if (row->clock != q) continue;
        uint32_t code = 0;
        if (!processor->PrescalerCode(p, code)) code = 0;
        if (family == FamilyATxmega)
            psCtrl = (psCtrl & 3) | (code << 2);
        else if (deviceId == 28 && !doubled)
            cpuPrescale += int32_t(code);
        else
            cpuPrescale = int32_t(code);
        clockFrequency = row->clock;
        rtcFrequency = row->rtcFrequency;
        rtcScale = row->rtcScale;
        swUartDivisor = row->swUartDivisor;
        swUartMaxSpeed = row->swUartMaxSpeed;
        rtcScaleFixed = 1;
        Recalculate();
        tickDiv16 = false;
        timerSpeed1Divisor = 1;
        prescalerOptionSeen = clockPrescalerSet = true;
        return nullptr;
    }
    return fail(Format("invalid clock prescaler value for the %s", name));
}

void Device::GetSwUartParams(int32_t& divisor, uint32_t& clockSelect, uint32_t& maximum,
                             int32_t& minimum) const {
    divisor = swUartDivisor;
    clockSelect =
        processor ? processor->DivisorCode(uint32_t(swUartTimer), uint32_t(swUartDivisor)) : 0;
    maximum = swUartMaxSpeed;
    minimum = swUartMinSpeed;
}

const char* FormatFrequency(double frequency, char* buffer, size_t size) {
    if (frequency >= 1000000)
        snprintf(buffer, size, "%.4f MHz", frequency * 0.000001);
    else if (frequency >= 1000)
        snprintf(buffer, size, "%.4f KHz", frequency * 0.001);
    else
        snprintf(buffer, size, "%.4f Hz", frequency);
    return buffer;
}

void Device::ReportParameters(FILE* stream) const {
    if (!stream || !processor) return;
    double clock = clockFrequency;
    char text[40];
    fputs(
        "Device Parameters:\n"
        "  Parameter                Symbol       Value\n"
        "  ----------------------   ----------   ---------\n",
        stream);
    if (isTQDevice)
        fprintf(stream, "  Processor                             %s\n",
                processorName ? processorName : "<unknown>");
    else
        fprintf(stream, "  Package                               %s\n",
                processor->PackageName(true));
    fprintf(stream, "  Clock Frequency          F_CPU        %.4f MHz\n", clock * 0.000001);
    bool rtc = rtcTimerFrequency && rtcScale && rtcPrescaler;
    double timer = rtc ? clock / rtcPrescaler : 0;
    double tick = rtc ? timer / (rtcCompare + 1) / rtcScale : 0;
    if (rtc) snprintf(text, sizeof text, "%u", rtcScale);
    fprintf(stream, "  RTC Scale Factor         F_SCALE      %s\n", rtc ? text : "n/a");
    fprintf(stream, "  RTC Tick Frequency       F_RTC_TICK   %s\n",
            rtc ? FormatFrequency(tick, text, sizeof text) : "n/a");
    fprintf(stream, "  RTC Fast Tick Frequency  F_RTC_FAST   %s\n",
            rtc ? FormatFrequency(rtcScale * tick, text, sizeof text) : "n/a");
    fprintf(stream, "  RTC Timer Frequency      F_RTC_TIMER  %s\n",
            rtc ? FormatFrequency(timer, text, sizeof text) : "n/a");
    // A divisor of 0 has no frequency to show.
    fprintf(stream, "  TimerSpeed1 Frequency    F_TS1        %s\n",
            timerSpeed1Divisor ? FormatFrequency(clock / timerSpeed1Divisor, text, sizeof text)
                               : "n/a");
    fprintf(stream, "  TimerSpeed2 Frequency    F_TS2        %s\n",
            timerSpeed2Divisor ? FormatFrequency(clock / timerSpeed2Divisor, text, sizeof text)
                               : "n/a");
}

void Device::WriteParameterFile(FILE* stream) const {
    if (!stream || !processor) return;
    // "PDIP40" is written "PDIP-40": a dash before the first digit that is not the
    // first character, unless a dash came earlier.
    std::string package = processor->PackageName(false);
    for (size_t i = 1; i < package.size(); i++) {
        if (package[i - 1] == '-') break;
        if (isdigit(static_cast<unsigned char>(package[i]))) {
            package.insert(i, "-");
            break;
        }
    }
    const char* prefix = "device";
    fprintf(stream, "%s.package=%s\n", prefix, package.c_str());
    fprintf(stream, "%s.clockFreq=%u\n", prefix, clockFrequency);
    fprintf(stream, "%s.rtcFreq=%u\n", prefix, rtcFrequency);
    fprintf(stream, "%s.rtcScale=%u\n", prefix, rtcScale);
    fprintf(stream, "%s.swUartDivisor=%u\n", prefix, uint32_t(swUartDivisor));
    fprintf(stream, "%s.swUartMinSpeed=%u\n", prefix, uint32_t(swUartMinSpeed));
    fprintf(stream, "%s.swUartMaxSpeed=%u\n", prefix, swUartMaxSpeed);
    fprintf(stream, "%s.swUartBaseSpeed=%u\n", prefix, uint32_t(swUartBaseSpeed));
    fprintf(stream, "%s.timerSpeed1Divisor=%u\n", prefix, timerSpeed1Divisor);
    fprintf(stream, "%s.timerSpeed2Divisor=%u\n", prefix, uint32_t(timerSpeed2Divisor));
    fprintf(stream, "%s.vandrelBootloader=%u\n", prefix, UsesStdBootloader() ? 1u : 0u);
}
