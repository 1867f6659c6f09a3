// The AVR8 model: the facts and arithmetic shared by the 8-bit AVR chips.
#include "compiler/target/avr8.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>

// Answers questions about an 8-bit AVR chip and writes the C text that depends on the chip. Setup
// comes first: the constructor sets family-wide defaults, then SelectClassicChip and SetTimers
// load table rows into names, memory sizes, feature bits, timer counts and output-compare pins.
// The const queries and the Emit methods read that state, so they are meaningful only after setup.
// The tables end in a sentinel row or value, and many rows pass through Applies(), which lets one
// table serve several chips. Emit methods append to the Code they are given, and those returning
// false have written nothing.
const int32_t StdTimerPrescalers[] = {0, 1, 8, 64, 256, 1024, -1};
// The position in a list is the prescaler code, so lists must not be mixed: a divisor of 64 is
// code 4 here but code 3 in StdTimerPrescalers.
const int32_t AsyncTimerPrescalers[] = {0, 1, 8, 32, 64, 128, 256, 1024, -1};
const int32_t XmegaTimerPrescalers[] = {0, 1, 2, 4, 8, 64, 256, 1024, -1};
// The high-speed timers (timer 1 of the ATtiny261/461/861, timer 4 of the ATmega16U4/32U4)
// divide by every power of two to 16384.
const int32_t HighSpeedTimerPrescalers[] = {0,   1,   2,    4,    8,    16,   32,    64, 128,
                                            256, 512, 1024, 2048, 4096, 8192, 16384, -1};
const int32_t AvrAdcPrescalers[] = {0, 2, 4, 8, 16, 32, 64, 128, -1};
// Has no leading 0 as the other lists do, because code 0 already stands for a real divisor, 4.
const int32_t XmegaAdcPrescalers[] = {4, 8, 16, 32, 64, 128, 256, 512, -1};
// Each chip sees a window of this list, bootSizeCount entries from bootSizeIndex. An index of 1
// with a count of 4 gives 512, 1024, 2048 and 4096.
const uint32_t BootSizeList[] = {256, 512, 1024, 2048, 4096, 8192, 0};

namespace {
// The last value of a member ties it to a feature bit. SetTimers sets the bits for TCCRB and OCRB
// when an applicable 8-bit timer row has those registers.
const PeripheralMember Timer8Members[] = {
    {"TCCRA", 2, 0x1000, 0}, {"TCCRB", 2, 0x1000, ATTR_HAS_TCCRB_8}, {"CNT", 2, 0x1000, 0},
    {"OCRA", 2, 0x1000, 0},  {"OCRB", 2, 0x1000, ATTR_HAS_OCRB_8},   {nullptr, 0, 0, 0},
};
// unused_3 holds the place of the reserved byte between TCCRC and CNT.
const PeripheralMember Timer16Members[] = {
    {"TCCRA", 2, 0x1000, 0},    {"TCCRB", 2, 0x1000, 0}, {"TCCRC", 2, 0x1000, 0},
    {"unused_3", 2, 0x1000, 0}, {"CNT", 5, 0x1000, 0},   {"ICR", 5, 0x1000, 0},
    {"OCRA", 5, 0x1000, 0},     {"OCRB", 5, 0x1000, 0},  {"OCRC", 5, 0x1000, ATTR_HAS_OCRC_16},
    {nullptr, 0, 0, 0},
};
const PeripheralMember UsartMembers[] = {
    {"UCSRA", 2, 0x1000, 0},    {"UCSRB", 2, 0x1000, 0}, {"UCSRC", 2, 0x1000, 0},
    {"unused_3", 2, 0x1000, 0}, {"UBRR", 5, 0x1000, 0},  {"UDR", 2, 0x1000, 0},
    {nullptr, 0, 0, 0},
};
const PeripheralMember PortMembers[] = {
    {"Pin", 2, 0x1000, 0},  {"DDR", 2, 0x1000, 0},
    {"Port", 2, 0x1000, 0}, {"Pullup", 2, 0x1000, ATTR_EXT_PORT},
    {nullptr, 0, 0, 0},
};
const PeripheralMember MicrotimeMembers[] = {
    {"timerTicks", 2, 0x1000, 0},
    {"fastTicks", 6, 0x1000, 0},
    {nullptr, 0, 0, 0},
};
// Each row carries the feature bit that belongs to its layout. SetTimers clears the two timer bits
// when a chip has a timer that departs from the standard layout.
const PeripheralStruct AvrStructs[] = {
    {"Timer8_t", Timer8Members, ATTR_STD_TIMER8}, {"Timer16_t", Timer16Members, ATTR_STD_TIMER16},
    {"USART_t", UsartMembers, ATTR_STD_USART},    {"Port_t", PortMembers, ATTR_STD_PORT},
    {"Microtime_t", MicrotimeMembers, 0},         {nullptr, nullptr, 0},
};
}  // namespace

AVR8::AVR8(int32_t chipIndex, int32_t variant, uint32_t flashKB, uint32_t ramKB, uint32_t eepromKB)
    : Processor(chipIndex, flashKB, ramKB, eepromKB) {
    // The parameter hides the member of the same name, hence this->. SelectClassicChip and
    // SetDevice read the member later.
    this->variant = variant;
    hasAdc = true;
    pinToggle = true;
    modelWord1 = modelWord2 = 1;
    // BaudDivisor ands its result with this mask, so the default keeps 16 bits.
    baudMask = 0xFFFF;
    // Classic AVR chips map I/O address 0 to data address 0x20.
    ioRegisterOffset = 32;
    familyPrefix = "avr";
    includeDir = "avr/";
}

// An rjmp reaches about 2K words either way and wraps around, which covers a flash of 8192 bytes.
// VectorSize in the header uses the same limit, so change both together.
const char* AVR8::JumpMnemonic(bool isShort) const {
    return isShort || flashSize <= 8192 ? "rjmp" : "jmp";
}

// Modes 16 and 20 are refused just for interrupt 2 on chips with int2EdgeOnly. The interrupt
// number itself is not range-checked here.
bool AVR8::IsValidExtInterruptMode(uint32_t n, uint32_t mode) const {
    if (mode == 24 || mode == 28) return true;
    if (mode == 16 || mode == 20) return !(n == 2 && int2EdgeOnly);
    return false;
}

// A source may have several rows meant for different chips, so a row that does not apply must not
// end the search. A null table yields false.
bool AVR8::HasInterruptSource(uint32_t n) const {
    for (const IntSourceInfo* row = intSources; row && row->isrId; row++)
        if (row->source == n && Applies(row->attrMask)) return true;
    return false;
}

bool AVR8::IsValidPinChangeMode(uint32_t mode) const {
    // Drops a flag bit before the test, so 0x42 is accepted just as 2 is.
    mode &= ~0x40u;
    return mode == 0 || mode == 2 || mode == 3;
}

// Returns 1 when the chip has no remappable outputs, 5 for missing or malformed text, and
// otherwise whatever SetOcMapping returns. Letters may be in either case: "oc1a : b.5" becomes
// SetOcMapping(1, 0, 1, 5).
int32_t AVR8::ParseOcMapping(const char* text) {
    if (ocMapKind == 0) return 1;
    if (!text) return 5;
    // "OC<timer><channel>:<port>.<bit>", blanks allowed between the parts.
    const char* p = text;
    // At the end of the text it returns '\0' without moving on, so later calls on a short string
    // keep yielding '\0' instead of reading past it.
    auto next = [&p]() {
        while (*p == ' ' || *p == '\t') p++;
        return *p ? *p++ : '\0';
    };
    // Declarators are evaluated left to right, which the parsing relies on. Moving these calls
    // into function arguments would lose that order.
    char o = char(toupper(next())), c = char(toupper(next()));
    char timer = next(), channel = char(toupper(next())), colon = next();
    char port = char(toupper(next())), point = next(), bit = next();
    // The final next() rejects trailing text, so timer and bit are one digit each. Digits 8 and 9
    // pass as a bit here.
    if (o != 'O' || c != 'C' || !isdigit(static_cast<unsigned char>(timer)) ||
        !isalpha(static_cast<unsigned char>(channel)) || colon != ':' ||
        !isalpha(static_cast<unsigned char>(port)) || point != '.' ||
        !isdigit(static_cast<unsigned char>(bit)) || next() != '\0')
        return 5;
    return SetOcMapping(uint32_t(timer - '0'), uint32_t(channel - 'A'), uint32_t(port - 'A'),
                        uint32_t(bit - '0'));
}

// Rounds to the nearest count, then subtracts one because the hardware divides by the register
// value plus one. For 16 MHz and 9600 baud: 1666 + 8 = 1674, / 16 = 104, result 103. Double speed
// gives 1670 / 8 = 208, result 207.
uint32_t AVR8::BaudDivisor(uint32_t baud, uint32_t clock, bool doubleSpeed) const {
    if (baud == 0) return 0;
    uint32_t k = doubleSpeed ? 8 : 16;
    uint32_t counts = (clock / baud + k / 2) / k;
    // A rate above what the clock can reach has no divisor rather than a wrapped one.
    return counts ? baudMask & (counts - 1) : 0;
}

// At 16 MHz a is (160 - 15) >> 1 = 72, b is 160 and the return value is 80. b is clock / 100000
// rounded up, and the return value is clock / 200000 rounded to nearest.
uint32_t AVR8::TwiParameters(uint32_t clock, uint32_t& a, uint32_t& b) const {
    // The comparison keeps the unsigned subtraction from wrapping on slow clocks: at 1 MHz the
    // quotient is 10, so a becomes 0.
    a = clock / 100000 >= 15 ? (clock / 100000 - 15) >> 1 : 0;
    b = (clock / 10000 + 9) / 10;
    return (clock / 20000 + 5) / 10;
}

// Kind 3 needs ATTR_EXT_PORT, the same bit that adds the Pullup member to Port_t and makes
// EmitPinOp use PUE.
bool AVR8::IsValidRegisterKind(uint32_t n) const {
    return n <= 2 || (n == 3 && (features & ATTR_EXT_PORT));
}

// An unknown timer gives null and a maxTop of 0. A known row may also carry a null list, which
// SetTimers allows for, so test the pointer as well as maxTop.
const int32_t* AVR8::TimerPrescalers(uint32_t timer, uint32_t& maxTop) const {
    const TimerInfo* row = TimerRow(timer);
    if (!row) {
        maxTop = 0;
        return nullptr;
    }
    maxTop = (row->flags & Timer8Bit) ? 255 : 0xFFFF;
    return row->prescalers;
}

// Despite its name it answers one question: whether the timer has an OCRB register.
bool AVR8::TimerFlags(uint32_t timer) const {
    const TimerInfo* row = TimerRow(timer);
    return row && (row->flags & TimerHasOCRB);
}

// Takes the first divisor that brings the clock down to adcMaxClock, which is the smallest because
// the lists ascend. With 16 MHz and a limit of 200000, 64 gives 250000 and fails, while 128 gives
// 125000 and returns code 7.
uint32_t AVR8::AdcPrescalerOf(const int32_t* list, uint32_t clock, uint32_t& divisor) const {
    for (uint32_t code = 0; list[code] >= 0; code++)
        if (list[code] && clock / uint32_t(list[code]) <= adcMaxClock) {
            divisor = uint32_t(list[code]);
            return code;
        }
    // The divisor of 0 is what signals failure, since code 0 is a real choice in
    // XmegaAdcPrescalers.
    divisor = 0;
    return 0;
}

uint32_t AVR8::AdcPrescaler(uint32_t clock, uint32_t& divisor) const {
    return AdcPrescalerOf(AvrAdcPrescalers, clock, divisor);
}

// A flash of exactly 65536 bytes still gets 1024. Chips without a boot section get 0.
uint32_t AVR8::DefaultBootSize() const {
    if (!HasBootSection()) return 0;
    return flashSize <= 65536 ? 1024 : 2048;
}

// The window must lie inside BootSizeList, because neither this loop nor ListBootSizes stops at
// the closing 0.
bool AVR8::IsValidBootSize(uint32_t size) const {
    for (uint32_t i = 0; i < bootSizeCount; i++)
        if (BootSizeList[bootSizeIndex + int32_t(i)] == size) return true;
    return false;
}

// Writes no terminator. The return value is the number of entries stored, cut off at max.
uint32_t AVR8::ListBootSizes(uint32_t* out, uint32_t max) const {
    uint32_t n = 0;
    for (; n < bootSizeCount && n < max; n++) out[n] = BootSizeList[bootSizeIndex + int32_t(n)];
    return n;
}

// Finds the base-2 logarithm for the powers of two from 1 to 256: 8 gives code 3. For any other
// value it returns false with code set to 0.
bool AVR8::PrescalerCode(uint32_t value, uint32_t& code) const {
    for (code = 0; code <= 8; code++)
        if (value == 1u << code) return true;
    code = 0;
    return false;
}

// Resolves external interrupts and source 16 by fixed numbers before it looks at the table, so
// table rows for those sources are not reached. External interrupt 2 gives 14, and 0 means no
// interrupt was found.
uint32_t AVR8::WaitInterruptIsrId(uint32_t n) const {
    if ((features & ATTR_HAS_EXT_INT) && n <= maxExtInterrupt && n <= 7) return 12 + n;
    if (n == 16) return 44;
    for (const IntSourceInfo* row = intSources; row && row->isrId; row++)
        if (row->source == n && Applies(row->attrMask)) return row->isrId;
    return 0;
}

// Index 0 and anything above 7 fall back to 12, the id WaitInterruptIsrId gives external interrupt
// 0.
uint32_t AVR8::X10IsrId() const {
    return x10IntIndex >= 1 && x10IntIndex <= 7 ? 12 + x10IntIndex : 12;
}

// Splits the signature text into three bytes, high byte first: "1e950f" gives 0x1e, 0x95, 0x0f. On
// failure it returns 0 and leaves the buffer untouched.
uint32_t AVR8::SignatureBytes(uint8_t* out, uint32_t size) const {
    unsigned value;
    int used = 0;
    // %n records how far the conversion got. Text such as "1e95zz" still converts one number, but
    // leaves used at 4 and is refused.
    if (size < 3 || strlen(signature) != 6 || sscanf(signature, "%6x%n", &value, &used) != 1 ||
        used != 6)
        return 0;
    out[0] = uint8_t(value >> 16);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value);
    return 3;
}

char* AVR8::PortRegisterName(int32_t port, uint32_t kind, int32_t& address) const {
    static const char* const prefixes[] = {"PORT", "DDR", "PIN"};
    address = -1;
    if (kind > 2 && kind != 255) return nullptr;
    char name[16];
    // Kind 255 asks for the start of the port, so the PORT name serves as the anchor from which
    // PortRegisterOf counts back.
    snprintf(name, sizeof name, "%s%c", prefixes[kind == 255 ? 0 : kind], char('A' + port));
    // The port's first register (PINx) lies two below its data register.
    return PortRegisterOf(name, kind, 2, address);
}

char* AVR8::PortRegisterOf(const char* name, uint32_t kind, int32_t firstOffset,
                           int32_t& address) const {
    int32_t found = RegisterAddress(name);
    // With PORTB at 0x25 and an offset of 2 the address becomes 0x23. The return value is null
    // even on success, so callers using 255 must test address, which is -1 when the register is
    // missing.
    if (kind == 255) {
        address = found >= 0 ? found - firstOffset : -1;
        return nullptr;
    }
    address = found;
    return found >= 0 ? StrDupN(name, -1) : nullptr;
}

const PeripheralStruct* AVR8::FindPeripheralStruct(const char* name, uint32_t& mask) const {
    return FindNamedRow(name, AvrStructs, mask);
}

// Counts back from the end of flash: 32768 - 1024 = 31744. The size check prevents an unsigned
// wrap, and 0 also stands for a chip without a boot section.
uint32_t AVR8::BootAddressForSize(uint32_t size) const {
    return HasBootSection() && size <= flashSize ? flashSize - size : 0;
}

// The table must end with a null name. When no row matches, nothing in the object has been
// changed.
bool AVR8::SelectClassicChip(const ClassicChip* table) {
    for (const ClassicChip* row = table; row->name; row++) {
        if (row->chipIndex != chipIndex) continue;
        // An altFromVariant of 2 gives variants 2 and 3 the alternative signature. The alternative
        // target may still be null, in which case the regular one is kept.
        bool alt = row->altFromVariant && variant >= row->altFromVariant;
        SetDevice(row->name, alt ? row->altSignature : row->signature,
                  alt && row->altTarget ? row->altTarget : row->target);
        archName = row->arch;
        // SetFlash is pure virtual in AVR8, so this method cannot be used from the AVR8
        // constructor. The row gives flash in KB but RAM and EEPROM in bytes.
        SetFlash(row->flashKB, row->pageSize);
        ramSize = row->ramBytes;
        eepromSize = row->eepromBytes;
        return true;
    }
    return false;
}

// Variants 0 to 3 choose the name suffix, and any other value adds none.
void AVR8::SetDevice(const char* name, const char* sig, const char* shortName) {
    static const char* const suffixes[] = {"", "A", "P", "PA"};
    SetNames(name, variant >= 0 && variant <= 3 ? suffixes[variant] : "", sig, shortName);
}

void AVR8::SetTimers(const TimerInfo* table, const OcPinInfo* ocTable) {
    timers = table;
    timerCount = 0;
    // Both bits start out set, and one nonstandard timer of a width clears the bit for that width.
    // A chip with no timer of that width therefore keeps it.
    features |= ATTR_STD_TIMER16 | ATTR_STD_TIMER8;
    for (const TimerInfo* row = table; row && row->flags >= 0; row++) {
        if (!Applies(row->attrMask)) continue;
        // Rows without prescalers still count as timers, but add no features and no free channels.
        timerCount++;
        if (!row->prescalers) continue;
        bool counted = !(row->flags & TimerNoAlloc);
        if (row->flags & Timer8Bit) {
            if (!(row->flags & TimerStd)) features &= ~ATTR_STD_TIMER8;
            if (row->flags & TimerHasTCCRB) features |= ATTR_HAS_TCCRB_8;
            if (row->flags & TimerHasOCRB) features |= ATTR_HAS_OCRB_8;
            // The free totals count compare channels rather than timers, so an 8-bit timer with
            // OCRB adds 2 and a 16-bit one with OCRB and OCRC adds 3. They add to the present
            // value, whereas timerCount restarts at 0.
            if (counted) free8BitTimers += (row->flags & TimerHasOCRB) ? 2 : 1;
        } else {
            if (!(row->flags & TimerStd)) features &= ~ATTR_STD_TIMER16;
            if (row->flags & TimerHasOCRB) features |= ATTR_HAS_OCRB_16;
            if (row->flags & TimerHasOCRC) features |= ATTR_HAS_OCRC_16;
            if (counted)
                free16BitTimers += 1 + ((row->flags & TimerHasOCRB) ? 1 : 0) +
                                   ((row->flags & TimerHasOCRC) ? 1 : 0);
        }
    }
    // Without a table the present ocPins stay. Rows are copied unfiltered, which is why
    // EmitDeviceDefines asks Applies() for each one.
    if (ocTable) {
        ocPins.clear();
        for (const OcPinInfo* row = ocTable; row->pinCode; row++) ocPins.push_back(*row);
    }
}

// ---- C text of native builds ----

void AVR8::EmitPortConfig(CodeGen* codeGen, Code* code, uint32_t port,
                          const PortConfig& masks) const {
    // A port with nothing to set up gets no call at all.
    if (!masks.direction && !masks.outputLevel && !masks.pullUp) return;
    codeGen->EmitIndent(1, code);
    code->Append("vdPortConfig(");
    codeGen->EmitTypedConstant(port, 2, code);
    // Output levels and pull-ups share the PORT register, so they are merged: levels 0x05 and
    // pull-ups 0x30 are written as 0x35.
    code->Printf(", 0x%02x, 0x%02x);\n", masks.direction & 0xFF,
                 (masks.outputLevel | masks.pullUp) & 0xFF);
}

// The frequency is the clock over divisor times 65535, so 16 MHz with divisor 1 prints 244.1. The
// row count is returned to the caller.
uint32_t AVR8::EmitPwm16Rows(Code* code, uint32_t clock, const int32_t* list) const {
    uint32_t rows = 0;
    for (const int32_t* divisor = list; *divisor >= 0; divisor++) {
        if (!*divisor) continue;
        // The separator goes before each row but the first, so the last row carries no comma.
        code->Append(rows ? ",\n" : "");
        code->Indent(1);
        code->Printf("{ %8.1f, %4u }", double(clock) / (double(*divisor) * 65535),
                     uint32_t(*divisor));
        rows++;
    }
    if (rows) code->Append("\n");
    return rows;
}

uint32_t AVR8::EmitPwm16Table(Code* code, uint32_t clock) const {
    return EmitPwm16Rows(code, clock, StdTimerPrescalers);
}

// Leaves the choice between shared and numbered flag names to the C preprocessor, since AVR
// headers differ in them. The seven arguments match the seven %u in order, so a new line using the
// timer number needs another argument.
bool AVR8::EmitTimerDefines(Code* code, uint32_t timer) const {
    code->Printf(
        "\n"
        "#define VD_RTC_TCNT      TCNT%u\n"
        "#if defined(TIFR) && !defined(TIFR%u)\n"
        "  #define VD_RTC_TIFR    TIFR\n"
        "#else\n"
        "  #define VD_RTC_TIFR    TIFR%u\n"
        "#endif\n"
        "#if defined(OCF%u) && !defined(OCF%uA)\n"
        "  #define VD_RTC_OCF_BIT OCF%u\n"
        "#else\n"
        "  #define VD_RTC_OCF_BIT OCF%uA\n"
        "#endif\n"
        "\n",
        timer, timer, timer, timer, timer, timer, timer);
    return true;
}

// Set, clear, toggle and read are written as bare expressions without a semicolon, while the input
// and output forms are complete braced blocks. A zero mask yields false.
bool AVR8::EmitPinOp(CodeGen*, Code* code, uint32_t kind, uint32_t port, uint32_t mask, uint32_t,
                     const HookValue* value) const {
    if (!mask || !code) return false;
    // The text is built aside, so an unknown kind leaves the caller's code unchanged.
    Code text(CodeTypeC);
    char letter = char('A' + port);
    const char* pullUp = (features & ATTR_EXT_PORT) ? "PUE" : "PORT";
    // Only bit 0 of a constant counts, so 2 means low. A missing value also means low.
    bool level = value && value->constant && (uint32_t(value->value) & 1);
    bool expression = value && !value->constant && value->emit;
    switch (kind) {
    case PinOpInputPullUp:
        text.Printf("{ DDR%c &= ~0x%02x;", letter, mask);
        if (expression) {
            text.Append(" ");
            EmitValueTest(&text, *value);
            text.Printf(" %s%c |= 0x%02x; else %s%c &= ~0x%02x;", pullUp, letter, mask, pullUp,
                        letter, mask);
        } else if (level) {
            text.Printf(" %s%c |= 0x%02x;", pullUp, letter, mask);
        } else {
            text.Printf(" %s%c &= ~0x%02x;", pullUp, letter, mask);
        }
        text.Append(" }");
        break;
    case PinOpOutput:
        // The level is written before the direction, so the pin does not briefly drive its old
        // PORT level. Port 1, mask 0x20, high gives { PORTB |= 0x20; DDRB |= 0x20; }.
        text.Append("{ ");
        if (expression) {
            EmitValueTest(&text, *value);
            text.Printf(" PORT%c |= 0x%02x; else PORT%c &= ~0x%02x;", letter, mask, letter, mask);
        } else {
            text.Printf(level ? "PORT%c |= 0x%02x;" : "PORT%c &= ~0x%02x;", letter, mask);
        }
        text.Printf(" DDR%c |= 0x%02x; }", letter, mask);
        break;
    case PinOpSet: text.Printf("PORT%c |= 0x%02x", letter, mask); break;
    case PinOpClear: text.Printf("PORT%c &= ~0x%02x", letter, mask); break;
    case PinOpToggle:
        if (pinToggle)
            text.Printf("PIN%c |= 0x%02x", letter, mask);
        else
            text.Printf("PORT%c = PORT%c ^ 0x%02x", letter, letter, mask);
        break;
    case PinOpRead: text.Printf("(PIN%c & 0x%02x)", letter, mask); break;
    default: break;
    }
    if (!text.Size()) return false;
    code->AppendCode(&text, 0);
    return true;
}

namespace {
// The longest delay written: 4096 long loops, hours at any AVR clock. A longer wait is
// refused rather than written as megabytes of loop calls.
constexpr uint64_t MaxDelayCycles = 4096 * (5 * uint64_t(0xFFFFFF) + 2);

// A constant as an unsigned 32-bit count, wrapped as a C conversion of a whole number
// would wrap it; 0 for a value that is not a number.
uint32_t WrapToUnsigned(double value) {
    if (!std::isfinite(value)) return 0;
    // fmod keeps the sign, so -1 is still -1 here and the next line turns it into 4294967295.
    // Truncating first makes -0.5 a plain 0.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    return uint32_t(wrapped < 0 ? wrapped + 4294967296.0 : wrapped);
}

// A statement of a delay, "; " before every one but the first.
void EmitDelayCall(Code* code, bool& first, const char* format, uint32_t a, uint32_t b = 0) {
    code->Append(first ? "" : "; ");
    code->Printf(format, a, b);
    first = false;
}

// No-operation calls for the cycles a loop leaves over.
void EmitNops(Code* code, uint64_t cycles, bool& first) {
    // Takes threes first: 8 cycles become vdNop3(); vdNop3(); vdNop2().
    while (cycles) {
        uint64_t step = cycles >= 3 ? 3 : cycles;
        EmitDelayCall(code, first, step == 3 ? "vdNop3()" : step == 2 ? "vdNop2()" : "vdNop()", 0);
        cycles -= step;
    }
}
}  // namespace

// Works in two ways. The loop kinds write a call whose count may be computed at run time, while
// the other kinds need a constant and are spelled out as loops and no-operations that add up to
// the exact cycle count. False means the delay cannot be written.
bool AVR8::EmitDelay(CodeGen* codeGen, Code* code, uint32_t clock, const HookValue* value,
                     uint32_t kind) const {
    if (!value || !code) return false;
    if (kind == DelayMicrosecondLoop || kind == DelayMillisecondLoop) {
        bool micro = kind == DelayMicrosecondLoop;
        code->Append(micro ? "vdDelayLoop1(VD_MICROSEC_TO_LOOPCNT("
                           : "vdDelayLoop2(VD_MILLISEC_TO_LOOPCNT(");
        if (!value->real) {
            if (value->constant)
                codeGen->EmitTypedConstant(WrapToUnsigned(value->value), 5, code);
            else
                value->emit(code, 5);
        } else if (value->constant) {
            // Real values are seconds, so 0.002 becomes 2000 in the microsecond form. The mask
            // holds the count to 16 bits.
            code->Printf("%u", WrapToUnsigned(value->value * (micro ? 1000000 : 1000)) & 0xFFFF);
        } else {
            code->Printf("(%s)(", DataTypeCName(5));
            value->emit(code, 7);
            code->Append(micro ? " * 1.0e6)" : " * 1.0e3)");
        }
        code->Append("))");
        return true;
    }
    uint64_t n;
    if (!value->constant || kind > DelayMilliseconds ||
        !ConstantDelayCycles(clock, value->value, kind, n) || n > MaxDelayCycles)
        return false;
    // A zero delay still needs a statement, so it becomes a single vdNop().
    if (n == 0) n = 1;
    bool first = true;
    // The long loop has a three-byte counter: a longer delay takes several loops, and what
    // the last one leaves goes to the shorter forms.
    while (n > 0x3FFFD) {
        // A loop of k passes is counted as 5k + 2 cycles. For 16000000, k is 3199999, written as
        // (48, 54271), and the 3 cycles left become vdNop3(). The 0x3FFFD limit is 4 * 65535 + 1,
        // the most a two-byte counter covers.
        uint64_t k = std::min<uint64_t>((n - 2) / 5, 0xFFFFFF);
        EmitDelayCall(code, first, "vdDelayCycles3(%u, %u)", uint32_t(k >> 16) & 0xFF,
                      uint32_t(k & 0xFFFF));
        n -= 5 * k + 2;
    }
    // 765 = 3 * 255 is the most the one-byte loop below can do, so this form starts at 766. Its
    // cost is 4k + 1: 1000 cycles give k = 249, using 997 and leaving 3.
    if (n >= 766) {
        uint64_t k = (n - 1) / 4;
        EmitDelayCall(code, first, "vdDelayCycles2(%u)", uint32_t(k));
        n -= 4 * k + 1;
    } else if (n >= 10) {
        // Three cycles a pass: 100 cycles give 33 passes and one vdNop(). Below 10 cycles no loop
        // is used.
        EmitDelayCall(code, first, "vdDelayCycles1(%u)", uint32_t(n / 3));
        n -= 3 * (n / 3);
    }
    EmitNops(code, n, first);
    return true;
}

bool AVR8::EmitTimerBusyFlag(Code* code, uint32_t timer) const {
    code->Printf("vdTimer%uBusyFlag", timer);
    return true;
}

// Writes one row per port up to lastPort, with an empty row for a port without pin-change
// interrupts, so a row's position always equals the port number. Sources are numbered 32 plus
// port, making port B 33.
void AVR8::EmitPinChangeTable(Code* code) const {
    code->Append("const vdPinChangeIntData_t vdPinChangeIntTable[] =\n{\n");
    for (int32_t port = 0; port <= lastPort && port < 16; port++) {
        const IntSourceInfo* found = nullptr;
        for (const IntSourceInfo* row = intSources; row && row->isrId && !found; row++)
            if (row->source == uint32_t(32 + port) && row->pcRegIndex >= 0 &&
                Applies(row->attrMask))
                found = row;
        if (found)
            code->Printf("\t{ &PCMSK%d,\t_BV(PCIE%d),\t 0x%02x },\n", found->pcRegIndex,
                         found->pcRegIndex, found->mask);
        else
            code->Append("\t{ 0 },\n");
    }
    code->Append("};\n\n");
}

// ---- System definitions of native builds ----

void AVR8::AddRuntimeSymbols(Code* code) const { EmitRequestMacro(code, "vd_avrInit", false); }

std::string AVR8::PortMacro(uint32_t pinCode) const {
    int32_t port;
    DecodePin(pinCode, port);
    char text[32];
    snprintf(text, sizeof text, "VD_PORT(%c, %u)", char('A' + port), pinCode & bitMask);
    return text;
}

void AVR8::EmitDeviceDefines(Code* code, const StringList*) const {
    EmitSetValue(code, "vd_ramStart", ramStart);
    EmitSetValue(code, "vd_ramSize", ramSize);
    // The end address is inclusive: a start of 0x100 and 2048 bytes give 0x8FF.
    EmitSetValue(code, "vd_ramEnd", ramStart + ramSize - 1);
    char name[48], text[32];
    for (const OcPinInfo& row : ocPins) {
        if (!Applies(row.attrMask)) continue;
        snprintf(name, sizeof name, "vd_pinOC%u%c", row.timer, char('A' + row.channel));
        EmitSetValueText(code, name, PortMacro(row.pinCode).c_str());
    }
    if (ocMapKind == 0) return;
    // A remappable chip also names each output's bit, its output-enable bit and, with
    // port addresses, its input register; the groups follow one another.
    Code masks(CodeTypeC), enables(CodeTypeC), enablesNot(CodeTypeC), ports(CodeTypeC);
    // One pass fills four buffers, which are appended afterwards so that each kind of macro stays
    // together.
    for (const OcPinInfo& row : ocPins) {
        if (!Applies(row.attrMask)) continue;
        char channel = char('A' + row.channel);
        snprintf(text, sizeof text, "_BV(%u)", row.pinCode & bitMask);
        snprintf(name, sizeof name, "vd_maskOC%u%c", row.timer, channel);
        EmitSetValueText(&masks, name, text);
        snprintf(text, sizeof text, "_BV(%u)", row.enableBit);
        snprintf(name, sizeof name, "vd_OEmaskOC%u%c", row.timer, channel);
        EmitSetValueText(&enables, name, text);
        // Outputs of timer 0 get no _Not macro.
        if (row.timer != 0) {
            snprintf(text, sizeof text, "~_BV(%u)", row.enableBit);
            snprintf(name, sizeof name, "vd_OEmaskOC%u%c_Not", row.timer, channel);
            EmitSetValueText(&enablesNot, name, text);
        }
        if (ocMapKind == 2) {
            int32_t port;
            DecodePin(row.pinCode, port);
            snprintf(text, sizeof text, "PIN%c", char('A' + port));
            snprintf(name, sizeof name, "vd_portOC%u%c", row.timer, channel);
            EmitSetValue(&ports, name, uint32_t(RegisterAddress(text)), "0x%04x");
        }
    }
    for (Code* group : {&masks, &enables, &enablesNot, &ports}) code->AppendCode(group, 0);
    EmitSetValue(code, "vd_mapOC", OcMapValue(), "0x%04x");
}

// The Clr mask clears both sense bits and the Cfg mask sets the low one. Used in that order they
// leave ISCn1 at 0 and ISCn0 at 1.
void AVR8::EmitX10ZeroCross(Code* code) const {
    uint32_t n = x10IntIndex & 7;
    char text[48];
    EmitSetValue(code, "vd_x10_zcIntNum", n);
    snprintf(text, sizeof text, "_BV(INT%u)", n);
    EmitSetValueText(code, "vd_x10_zcIntMask", text);
    snprintf(text, sizeof text, "~_BV(INT%u)", n);
    EmitSetValueText(code, "vd_x10_zcIntMaskNot", text);
    snprintf(text, sizeof text, "_BV(ISC%u0)", n);
    EmitSetValueText(code, "vd_x10_zcIntCfg", text);
    snprintf(text, sizeof text, "~(_BV(ISC%u1) | _BV(ISC%u0))", n, n);
    EmitSetValueText(code, "vd_x10_zcIntCfgClr", text);
    // Pin code 0 means no known pin, and then the macro is left out.
    if (uint32_t pin = X10ZeroCrossPin())
        EmitSetValueText(code, "vd_x10_zcPin", PortMacro(pin).c_str());
}

void AVR8::EmitX10Constants(Code* code, uint32_t channels, uint32_t frequency, uint32_t divisor,
                            const StringList* usedFeatures, StringList* linkerOptions) const {
    // Timer ticks of 500 us and of a half cycle of 50 Hz and 60 Hz mains, split into whole
    // timer passes and a remainder; 64-bit arithmetic, and a divisor of 0 counts as 1.
    uint64_t f = frequency;
    uint32_t d = divisor ? divisor : 1;
    // With 250000 ticks a second c is 125, which is 500 us. f / 300 rounds to 833, a sixth of a 50
    // Hz cycle, and taking off 2c leaves d50 = 583. A divisor of 256 splits that into 2 passes and
    // a remainder of 71.
    uint32_t c = uint32_t((f * 500 + 500000) / 1000000);
    uint32_t d50 = uint32_t((f * 10 / 300 + 5) / 10) - 2 * c;
    uint32_t d60 = uint32_t((f * 10 / 360 + 5) / 10) - 2 * c;
    EmitSetValue(code, "vd_x10_delta500uS", c % d, "0x%04x");
    EmitSetValue(code, "vd_x10_passCnt500uS", c / d);
    EmitSetValue(code, "vd_x10_delta50Hz", d50 % d, "0x%04x");
    EmitSetValue(code, "vd_x10_passCnt50Hz", d50 / d);
    EmitSetValue(code, "vd_x10_delta60Hz", d60 % d, "0x%04x");
    EmitSetValue(code, "vd_x10_passCnt60Hz", d60 / d);
    if (family != FamilyATxmega) EmitX10ZeroCross(code);
    EmitSetValue(code, "vd_x10ChanCnt", channels);
    const PeripheralPinInfo* row = FindPeripheralPins(X10IsrId());
    // Binds the interrupt vector to vdHandleX10 at link time, only when that feature is used.
    // Vector 1 gives --defsym,__vector_1=vdHandleX10. A null option list skips this step.
    if (row && linkerOptions && UsesFeature(usedFeatures, "X10 ISR")) {
        char option[64];
        snprintf(option, sizeof option, "--defsym,__vector_%u=vdHandleX10", row->vector);
        linkerOptions->Add(option);
    }
}
