// The ESP8266 model.
#include "compiler/target/esp8266.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "common/util/strings.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/pinlayout.h"
#include <cstring>

namespace {
// GPIO0 to GPIO15 as A.0 to A.15, and the RTC pin GPIO16 as B.0.
VD_PIN_LAYOUT16(EspPins,
                "A.0 A.1 A.2 A.3 A.4 A.5 A.6 A.7 A.8 A.9 A.10 A.11 A.12 A.13 A.14 "
                "A.15 B.0");
// The single row has id 1, the id for which SelectPackage accepts the first row that applies.
// ChipPackageTable has no id 1, so packagePinCount becomes 0 for this chip. The row with id 0 ends
// the search.
const PackageInfo EspPackages[] = {{1, EspPins.data(), 0}, {0, nullptr, 0}};

// The number after each name is a data type code on the scale of DefaultNamedValues: 5 is 16-bit
// unsigned, 6 is 32-bit unsigned. PeripheralStructSize adds the member sizes without padding.
const PeripheralMember MicrotimeMembers[] = {
    {"timerTicks", 5, 0, 0}, {"fastTicks", 6, 0, 0}, {nullptr, 0, 0, 0}};
// A count in brackets belongs to the name itself: PeripheralStructSize reads the 6 of "mac[6]" and
// counts six elements of type 2.
const PeripheralMember WifiScanMembers[] = {{"ssid", 9, 0, 0},   {"chan", 2, 0, 0},
                                            {"auth", 2, 0, 0},   {"rssi", 3, 0, 0},
                                            {"mac[6]", 2, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralMember IPAddressMembers[] = {{"w", 6, 0, 0}, {"b[4]", 2, 0, 0}, {nullptr, 0, 0, 0}};
const PeripheralMember OsEventMembers[] = {{"sig", 6, 0, 0}, {"par", 6, 0, 0}, {nullptr, 0, 0, 0}};
// FindNamedRow walks this table until the null name, and its third column is the attribute mask
// given to Applies.
const PeripheralStruct EspStructs[] = {
    {"Microtime_t", MicrotimeMembers, 0},
    {"WifiScan_t", WifiScanMembers, 0},
    {"IPAddress_t", IPAddressMembers, 0x80000000},
    {"os_event_t", OsEventMembers, 0},
    {nullptr, nullptr, 0},
};

// The order is fixed: entry i names the address kept in sectionAddresses[i], and CheckSettings
// takes each even index as a start with its end right after it.
const char* const SectionNames[8] = {"_text_start",       "_text_end",      "_data_start",
                                     "_data_end",         "_rodata_start",  "_rodata_end",
                                     "_irom0_text_start", "_irom0_text_end"};
}  // namespace

// The base gets zero for Flash, RAM and EEPROM, so its own size fields start at 0 and the chip's
// real figures are set here or kept in the fields of this class.
ESP8266::ESP8266(int32_t chipIndex) : Processor(chipIndex, 0, 0, 0) {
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
    // Start and size match the dram0_0_seg line that OpenOutput writes (81920 is 0x14000).
    // EmitFlashSettings also subtracts this start to get the RAM in use, so the places must change
    // together.
    vmRamStart = 0x3FFE8000;
    vmRamSize = 81920;
    toolName = "xtensa-lx106-elf";
    toolPrefix = "";
    serialChannels = "1,2";
    // These three values drive PinCode and DecodePin. A.15 is 128 + 0 + 15 = 143 and B.0 is 128 +
    // 16 + 0 = 144. They must agree with the shift of 4 that VD_PIN_LAYOUT16 uses to build
    // EspPins.
    pinShift = 4;
    portMask = 0x70;
    bitMask = 15;
    packages = EspPackages;
}

// Overrides the types whose size differs from the 8-bit defaults: int becomes 32-bit (4 instead of
// 3) and double 64-bit (8 instead of 7). Other names, and null, go on to the base lookup.
int32_t ESP8266::NamedValue(const char* name) const {
    static const NamedValueInfo sizes[] = {{"int", 4},    {"signed int", 4},  {"unsigned int", 6},
                                           {"double", 8}, {"long double", 8}, {nullptr, 0}};
    for (const NamedValueInfo* row = sizes; name && row->name; row++)
        if (strcmp(row->name, name) == 0) return row->value;
    return Processor::NamedValue(name);
}

// Just the exact value 160000000 selects 160 MHz; any other request gives 80. The returned clock
// is 80 MHz in both cases, so the CPU speed is visible through cpuMHz alone, which TwiParameters
// and EmitDeviceDefines read later.
uint32_t ESP8266::AdjustClock(uint32_t hz) {
    cpuMHz = hz == 160000000 ? 160 : 80;
    return 80000000;
}

uint32_t ESP8266::BaudDivisor(uint32_t baud, uint32_t clock, bool) const {
    if (baud == 0) return 0;
    // Rounds to the nearest integer by computing ten times the quotient first: 80000000 at 115200
    // baud gives 6944, plus 5 is 6949, divided by 10 is 694. The 64-bit product keeps high clocks
    // from wrapping.
    return baudMask & uint32_t((uint64_t(clock) * 10 / baud + 5) / 10);
}

// The requested bus clock is ignored; b depends on the CPU speed alone, so AdjustClock has to run
// first for the 160 MHz value to appear.
uint32_t ESP8266::TwiParameters(uint32_t, uint32_t& a, uint32_t& b) const {
    a = 0;
    b = cpuMHz == 160 ? 120 : 110;
    return 0;
}

int32_t ESP8266::SetFlashMode(const char* text) {
    // The position in this list is the code stored in bits 0-1, so the order must stay: "DIO"
    // stores 2.
    static const char* const modes[] = {"QIO", "QOUT", "DIO", "DOUT"};
    for (uint32_t mode = 0; mode < 4; mode++)
        if (text && CompareNoCase(text, modes[mode]) == 0) {
            flashParams = (flashParams & ~3u) | mode;
            return 0;
        }
    // An unknown or null mode returns 2 and leaves flashParams as it was; the size and frequency
    // setters refuse values in the same way.
    return 2;
}

int32_t ESP8266::SetFlashSize(uint32_t bytes) {
    // Pairs of size in bytes and code. The codes don't rise with the size, so they can't be
    // computed from it.
    static const uint32_t sizes[][2] = {
        {0x40000, 1},  {0x80000, 0},  {0x100000, 2},  {0x200000, 3},
        {0x400000, 4}, {0x800000, 8}, {0x1000000, 9}, {0x2000000, 7},
    };
    for (const auto& size : sizes)
        if (size[0] == bytes) {
            // The shift binds tighter than the bitwise or, so just the code moves to bits 12-15:
            // 0x400000 has code 4 and adds 0x4000. Mode and frequency bits survive, which lets the
            // three setters run in any order.
            flashParams = (flashParams & ~0xF000u) | size[1] << 12;
            flashSize = bytes;
            return 0;
        }
    return 2;
}

int32_t ESP8266::SetFlashFrequency(uint32_t value) {
    // The accepted values are 20, 26, 40 and 80 times 0x100000, not decimal hertz: 0x2800000
    // matches, while 40000000 returns 2.
    static const uint32_t codes[][2] = {
        {0x1400000, 2}, {0x1A00000, 1}, {0x2800000, 0}, {0x5000000, 0xF}};
    for (const auto& code : codes)
        if (code[0] == value) {
            flashParams = (flashParams & ~0xF00u) | code[1] << 8;
            return 0;
        }
    return 2;
}

// Writes no text. It collects symbol addresses of kind 'A' for CheckSettings and derives the RAM
// in use from "_heap_start": 0x3FFE8400 gives 0x400, or 1024 bytes. Other names are ignored.
void ESP8266::EmitFlashSettings(const char* name, uint32_t value, int kind) {
    if (kind != 'A' || !name) return;
    for (int i = 0; i < 8; i++)
        if (strcmp(name, SectionNames[i]) == 0) sectionAddresses[i] = int32_t(value);
    if (strcmp(name, "_heap_start") == 0) nativeRamUsed = int32_t(value - vmRamStart);
}

// Codes 0, 4 and 8 stand for divisors 1, 16 and 256; any other code gives 0, meaning no such
// divisor. DivisorCode is the reverse mapping and must be kept in step.
uint32_t ESP8266::PrescalerDivisor(uint32_t, uint32_t code) const {
    return code == 0 ? 1 : code == 4 ? 16 : code == 8 ? 256 : 0;
}

// Clock and frequency play no part: the result is code 4, the divisor 16 of PrescalerDivisor, with
// top left at 0.
uint32_t ESP8266::ChooseDivider(uint32_t, uint32_t, uint32_t, int32_t& top, bool) const {
    top = 0;
    return 4;
}

// A divisor other than 16 or 256 yields 0, which is also the code for divisor 1, so a caller can't
// tell an unsupported divisor from 1.
uint32_t ESP8266::DivisorCode(uint32_t, uint32_t divisor) const {
    return divisor == 16 ? 4 : divisor == 256 ? 8 : 0;
}

// True for port 0, codes 128 to 143 (A.0 to A.15), and false for B.0, whose code 144 decodes to
// port 1.
bool ESP8266::CommonCapability2(uint32_t pin) const {
    int32_t port;
    DecodePin(pin, port);
    return port == 0;
}

const PeripheralStruct* ESP8266::FindPeripheralStruct(const char* name, uint32_t& mask) const {
    return FindNamedRow(name, EspStructs, mask);
}

// Builds the C text for one pin operation in a local buffer and appends it at the end, so a false
// return leaves the caller's code untouched. The mask is cut to the 16 pins of a port, and an
// empty mask is refused.
bool ESP8266::EmitPinOp(CodeGen*, Code* code, uint32_t kind, uint32_t, uint32_t mask,
                        uint32_t pinIndex, const HookValue* value) const {
    mask &= 0xFFFF;
    if (!mask || !code) return false;
    Code text(CodeTypeC);
    // Bit 0 of a constant decides the level. A missing value counts as low and selects the clear
    // line.
    bool level = value && value->constant && (uint32_t(value->value) & 1);
    bool expression = value && !value->constant && value->emit;
    // "<set line> else <clear line>" under a test of the value, or one of them.
    auto choose = [&](const char* set, const char* clear) {
        // For PinOpOutput with mask 0x10 and a run-time value x the text is "{ ESP_PIN_DIR_OUTPUT
        // = 0x0010; if ((x) & 0x01) ESP_PIN_OUT_SET = 0x0010; else ESP_PIN_OUT_CLEAR = 0x0010; }".
        // The pull-up formats have no conversion, so there the mask argument is simply unused.
        if (expression) {
            text.Append(" ");
            EmitValueTest(&text, *value);
            text.Printf(set, mask);
            text.Append(" else");
            text.Printf(clear, mask);
        } else {
            text.Printf(level ? set : clear, mask);
        }
    };
    switch (kind) {
    case PinOpInputPullUp:
        // The braces give mux a scope of its own, so several such statements can follow each other
        // in one function. The mask on pinIndex keeps the table index within 0 to 15.
        text.Printf("{ uint32_t mux = vdPinMuxTable[%u]; ESP_PIN_DIR_INPUT = 0x%04x;",
                    pinIndex & bitMask, mask);
        choose(" SET_PERI_REG_MASK(mux, PERIPHS_IO_MUX_PULLUP);",
               " CLEAR_PERI_REG_MASK(mux, PERIPHS_IO_MUX_PULLUP);");
        text.Append(" }");
        break;
    case PinOpOutput:
        text.Printf("{ ESP_PIN_DIR_OUTPUT = 0x%04x;", mask);
        choose(" ESP_PIN_OUT_SET = 0x%04x;", " ESP_PIN_OUT_CLEAR = 0x%04x;");
        text.Append(" }");
        break;
    // Set, clear, toggle and read are bare expressions without a semicolon, unlike the two braced
    // forms above.
    case PinOpSet: text.Printf("ESP_PIN_OUT_SET = 0x%04x", mask); break;
    case PinOpClear: text.Printf("ESP_PIN_OUT_CLEAR = 0x%04x", mask); break;
    case PinOpToggle: text.Printf("ESP_PIN_OUT ^= 0x%04x", mask); break;
    case PinOpRead: text.Printf("(ESP_PIN_IN & 0x%04x)", mask); break;
    default: break;
    }
    if (!text.Size()) return false;
    code->AppendCode(&text, 0);
    return true;
}

// A run-time value becomes a call of vdDelayUS or vdDelayMS. A constant becomes counted loops and
// no-operations when short, and whole microseconds or milliseconds when long. Each false return
// comes before anything is appended.
bool ESP8266::EmitDelay(CodeGen*, Code* code, uint32_t clock, const HookValue* value,
                        uint32_t kind) const {
    if (!value || !code) return false;
    bool micro = kind == DelayMicrosecondLoop;
    if ((micro || kind == DelayMillisecondLoop) && !value->constant) {
        code->Append(micro ? "vdDelayUS(" : "vdDelayMS(");
        // A real value is taken as seconds, so it is scaled to the unit of the call, and 0.5 is
        // added because the cast to uint32_t truncates.
        if (value->real) {
            code->Append("(uint32_t)((");
            value->emit(code, 7);
            code->Append(micro ? " * 1.0e6) + 0.5)" : " * 1.0e3) + 0.5)");
        } else {
            value->emit(code, 6);
        }
        code->Append(")");
        return true;
    }
    if (!value->constant) return false;
    double v = value->value;
    if (micro || kind == DelayMillisecondLoop) {
        // The same scaling for a constant: 0.0025 seconds becomes 2500.5 microseconds, which
        // ConstantDelayCycles truncates to 2500.
        if (value->real) v = v * (micro ? 1000000 : 1000) + 0.5;
        kind = micro ? DelayMicroseconds : DelayMilliseconds;
    }
    uint64_t n = 1;
    if (kind >= DelayCycles && kind <= DelayMilliseconds && !ConstantDelayCycles(clock, v, kind, n))
        return false;
    // A zero delay still emits one cycle, so the statement never ends up without code on this
    // path.
    if (n == 0) n = 1;
    if (n <= 5001) {
        bool first = true;
        if (n >= 6) {
            // The loop call is counted as 5k + 1 cycles. For n = 100, k is 19 and covers 96
            // cycles; the remaining 4 give "vdDelayLoop1(19); vdNop4()".
            uint64_t k = (n - 1) / 5;
            code->Printf("vdDelayLoop1(%u)", uint32_t(k));
            n -= 5 * k + 1;
            first = false;
        }
        // At most ten cycles are left: one no-operation call per bit.
        for (uint32_t bit : {8u, 4u, 2u, 1u})
            if (n & bit) {
                code->Printf("%svdNop%u()", first ? "" : "; ", bit);
                first = false;
            }
        return true;
    }
    // Whole microseconds, computed so that no product leaves 64 bits.
    uint64_t us = clock ? n / clock * 1000000 + n % clock * 1000000 / clock : 0;
    if (us / 1000 > UINT32_MAX)
        return false;  // longer than the millisecond count of the runtime's delay
    bool first = true;
    // From 10000 microseconds on, the delay is split: 12345 gives "vdDelayMS(12);
    // VD_DELAY_US(345)". Below that a single microsecond delay is enough.
    if (us > 9999) {
        code->Printf("vdDelayMS(%u)", uint32_t(us / 1000));
        us %= 1000;
        first = false;
    }
    if (us) code->Printf("%sVD_DELAY_US(%u)", first ? "" : "; ", uint32_t(us));
    return true;
}

// Port 0 gets its start state from a constant record in program memory, and port 1 from direct RTC
// register writes. Empty masks write nothing. The braces let the name pd be used again in the same
// function.
void ESP8266::EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                             const PortConfig& masks) const {
    if (!masks.direction && !masks.outputLevel && !masks.pullUp && !masks.extraMask) return;
    if (port == 0) {
        codeGen->EmitIndent(1, code);
        code->Append("{\n");
        codeGen->EmitIndent(2, code);
        code->Printf(
            "static const vdPortConfigData_t pd VD_PROGMEM = { 0x%04x, 0x%04x, 0x%04x, "
            "0x%04x };\n",
            masks.direction & 0xFFFF, masks.outputLevel & 0xFFFF, masks.pullUp & 0xFFFF,
            masks.extraMask & 0xFFFF);
        codeGen->EmitIndent(2, code);
        code->Append("vdPortConfig_P(");
        codeGen->EmitTypedConstant(0, 2, code);
        code->Append(", &pd);\n");
        codeGen->EmitIndent(1, code);
        code->Append("}\n");
        return;
    }
    if (port != 1 || (!masks.direction && !masks.outputLevel)) return;
    // The RTC pin GPIO16 (B.0) is driven through the RTC block.
    codeGen->EmitIndent(1, code);
    // The output level is written before the output is enabled, so the pin doesn't briefly drive
    // an old level.
    if (masks.direction & 1) {
        code->Append((masks.outputLevel & 1)
                         ? "WRITE_PERI_REG(RTC_GPIO_OUT, READ_PERI_REG(RTC_GPIO_OUT) | 1);\n"
                         : "WRITE_PERI_REG(RTC_GPIO_OUT, READ_PERI_REG(RTC_GPIO_OUT) & ~1);\n");
        codeGen->EmitIndent(1, code);
        code->Append("WRITE_PERI_REG(RTC_GPIO_ENABLE, READ_PERI_REG(RTC_GPIO_ENABLE) | 1);\n");
    } else {
        code->Append("WRITE_PERI_REG(RTC_GPIO_ENABLE, READ_PERI_REG(RTC_GPIO_ENABLE) & ~1);\n");
    }
}

// Each kind writes one fragment. With 0x80000 bytes of Flash, kind 0 gives 0x07c000. Kind 2 writes
// the Flash option, such as " -fp0x4002" for DIO with 0x400000 bytes at code 0, and writes nothing
// when flashParams is 0.
void ESP8266::WriteImageFile(FILE* file, int kind) const {
    if (!file) return;
    if (kind == 0)
        fprintf(file, "0x%06x", flashSize - 0x4000);
    else if (kind == 1)
        fprintf(file, "0x%05x.bin", 0x11000u);
    else if (kind == 2 && flashParams)
        fprintf(file, " -fp0x%04x", flashParams);
}

// The irom0 segment starts 0x11000 into the mapped Flash and ends 0x4000 before its end, where the
// address of WriteImageFile kind 0 lies. With 0x80000 bytes its length is 0x6b000.
void ESP8266::OpenOutput(FILE* file) const {
    if (!file) return;
    fprintf(file,
            "MEMORY\n"
            "{\n"
            "  dport0_0_seg : org = 0x3FF00000, len = 0x000010\n"
            "  dram0_0_seg  : org = 0x3FFE8000, len = 0x014000\n"
            "  iram1_0_seg  : org = 0x40100000, len = 0x008000\n"
            "  irom0_0_seg  : org = 0x%08x, len = 0x%06x\n"
            "}\n"
            "INCLUDE \"esp8266_base.ld\"\n",
            0x40211000u, flashSize - 0x15000);
}

// Needs the addresses collected by EmitFlashSettings and the final flashSize. It returns the
// number of errors; a section group with an unknown address is skipped, not reported.
int32_t ESP8266::CheckSettings(Compiler* compiler) {
    auto round4 = [](uint32_t n) { return (n + 3) & ~3u; };
    auto size = [this](int i) { return uint32_t(sectionAddresses[i + 1] - sectionAddresses[i]); };
    int32_t errors = 0;
    bool known = true;
    for (int i = 0; i < 6; i++) known = known && sectionAddresses[i];
    if (known) {
        uint32_t text = size(0), data = size(2), rodata = size(4);
        // Sizes are rounded up to 4 bytes and header bytes added, then the total moves to the next
        // multiple of 16 even if it is one already. Text 1000 and data 10 give 1016 + 20 = 1036,
        // checked as 1040.
        uint32_t boot = text ? round4(text) + 16 : 8;
        if (data) boot += round4(data) + 8;
        if (rodata) boot += round4(rodata) + 8;
        if ((boot & ~15u) + 16 > 0x10000) {
            compiler->Error(MsgError, "the app boot image exceeds 64K bytes");
            errors++;
        }
    }
    // The limit is the irom0 length that OpenOutput writes, so both must use the same 0x15000. The
    // smallest size SetFlashSize accepts, 0x40000, keeps the subtraction from wrapping.
    if (sectionAddresses[6] && sectionAddresses[7] && round4(size(6)) > flashSize - 0x15000) {
        compiler->Error(MsgError, "the irom0 image exceeds the space available in Flash");
        errors++;
    }
    return errors;
}

// ---- System definitions of native builds ----

void ESP8266::AddRuntimeSymbols(Code* code) const {
    EmitRequestMacro(code, "vd_xtensaInit", false);
}

void ESP8266::EmitDeviceDefines(Code* code, const StringList* usedFeatures) const {
    // Ends as the smallest shift whose power of two reaches sectorSize: 4096 gives 12. The bound
    // of 31 keeps the shift defined.
    uint32_t shift = 0;
    while (shift < 31 && (1u << shift) < sectorSize) shift++;
    EmitSetValue(code, "vd_flashSize", flashSize, "0x%08x");
    EmitSetValue(code, "vd_flashSectorSize", sectorSize, "0x%04x");
    EmitSetValue(code, "vd_flashPageShiftCnt", shift);
    EmitSetValue(code, "vd_persistStartSector", uint32_t(persistSector), "0x%04x");
    EmitSetValue(code, "vd_persistStartAddr", uint32_t(persistSector) * sectorSize, "0x%08x");
    // Rounded up to whole 32-bit words: 128 stays 128, 130 would become 132.
    EmitSetValue(code, "vd_persistSize", (eepromSize + 3) & ~3u);
    EmitSetValue(code, "vd_firstPin", 1);
    // Seventeen pins are the 16 of port A and B.0, numbered from 1.
    EmitSetValue(code, "vd_pinCnt", 17);
    EmitSetValue(code, "vd_cpuMHz", cpuMHz);
    if (UsesFeature(usedFeatures, "deepSleep")) EmitSetValue(code, "vd_deepSleep", 1);
}
