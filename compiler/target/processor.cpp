// The processor model base: defaults, packages, pin codes, timers and lookups.
#include "compiler/target/processor.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/output/setvalue.h"
#include "compiler/target/atmega.h"
#include "compiler/target/attiny.h"
#include "compiler/target/atxmega.h"
#include "compiler/target/esp8266.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// Supplies the default answers of a chip model, which family classes inherit or override: lookups
// for pins, packages, timers, interrupts, registers and vectors. The derived constructor points
// the base fields at static tables; these mostly end in a sentinel row and mark rows with
// attribute masks, which Applies tests against the chip. CreateProcessor picks the class, and
// SelectPackage then stores the chosen package and hands out its pin table. Register and vector
// names are folded to upper case here, so those lookups ignore case, and a null name counts as
// empty.
std::string FoldName(const char* name) {
    std::string key(name ? name : "");
    for (char& c : key) c = char(toupper(static_cast<unsigned char>(c)));
    return key;
}

// The first entry under a name wins: a second one that differs at most in case is dropped, and the
// existing entry is returned. Each entry has its own heap block, so returned pointers stay valid
// while the list grows.
template <class T>
T* NameTable<T>::Add(T entry) {
    std::string key = FoldName(entry.name.c_str());
    auto found = index.find(key);
    if (found != index.end()) return found->second;
    // The entry is moved from here, so the key has to be taken from its name beforehand.
    items.push_back(std::make_unique<T>(std::move(entry)));
    index.emplace(key, items.back().get());
    return items.back().get();
}

// Returns null when the folded name isn't in the index; the table keeps ownership of the entry.
template <class T>
const T* NameTable<T>::Find(const char* name) const {
    auto found = index.find(FoldName(name));
    return found == index.end() ? nullptr : found->second;
}

// The member templates are defined in this source file, so each entry type used elsewhere needs an
// instantiation here or it fails to link.
template class NameTable<RegisterEntry>;
template class NameTable<VectorEntry>;
template class NameTable<AttributeEntry>;

// Columns are plain name, dashed name, pin count and package id. Ids must stay unique and nonzero,
// because PackageIdByName returns 0 for an unknown name. The null name ends the table.
const ChipPackage ChipPackageTable[] = {
    {"BGA100", "BGA-100", 100, 28},   {"MLF20", "MLF-20", 20, 21},
    {"MLF28", "MLF-28", 28, 22},      {"MLF32", "MLF-32", 32, 23},
    {"MLF44", "MLF-44", 44, 24},      {"MLF64", "MLF-64", 64, 25},
    {"MLF100", "MLF-100", 100, 26},   {"PDIP8", "PDIP-8", 8, 2},
    {"PDIP14", "PDIP-14", 14, 3},     {"PDIP20", "PDIP-20", 20, 4},
    {"PDIP28", "PDIP-28", 28, 5},     {"PDIP40", "PDIP-40", 40, 6},
    {"PLCC44", "PLCC-44", 44, 27},    {"QFN28", "QFN-28", 28, 16},
    {"QFN32", "QFN-32", 32, 17},      {"QFN44", "QFN-44", 44, 18},
    {"QFN64", "QFN-64", 64, 19},      {"QFN100", "QFN-100", 100, 20},
    {"SOIC14", "SOIC-14", 14, 12},    {"SOIC20", "SOIC-20", 20, 13},
    {"TQFP28", "TQFP-28", 28, 7},     {"TQFP32", "TQFP-32", 32, 8},
    {"TQFP44", "TQFP-44", 44, 9},     {"TQFP64", "TQFP-64", 64, 10},
    {"TQFP100", "TQFP-100", 100, 11}, {"TSSOP20", "TSSOP-20", 20, 14},
    {"VQFN20", "VQFN-20", 20, 15},    {nullptr, nullptr, 0, 0},
};

// Accepts both spellings in any case: "pdip-28" loses its dash, matches "PDIP28" and gives 5. Null
// or unknown names give 0.
uint32_t PackageIdByName(const char* name) {
    if (!name) return 0;
    std::string text(name);
    // "PDIP-28" is written with a dash before the pin count; compare without it.
    const char* dash = strchr(name, '-');
    if (dash && isdigit(static_cast<unsigned char>(dash[1]))) std::erase(text, '-');
    for (const ChipPackage* row = ChipPackageTable; row->name; row++)
        if (CompareNoCase(row->name, text.c_str()) == 0) return row->packageId;
    return 0;
}

// An id without a row, such as 0 or 1, gives the text "<unknown>" and not null, so the result can
// be printed directly.
const char* PackageNameById(uint32_t id, bool dashed) {
    for (const ChipPackage* row = ChipPackageTable; row->name; row++)
        if (row->packageId == id) return dashed ? row->dashedName : row->name;
    return "<unknown>";
}

namespace {
// The C fundamental types by the names the declaration files give them, with the data
// type of the same size and sign on an 8-bit AVR (int is 16 bits, double 32).
const NamedValueInfo DefaultNamedValues[] = {
    {"int", 3},           {"signed int", 3},
    {"unsigned int", 5},  {"double", 7},
    {"short int", 3},     {"short unsigned int", 5},
    {"long int", 4},      {"long unsigned int", 6},
    {"char", 67},         {"signed char", 68},
    {"unsigned char", 2}, {"float", 7},
    {"long double", 7},   {"bool", 1},
    {"_Bool", 1},         {"void", 65},
    {nullptr, 0},
};
}  // namespace

// Sizes arrive in kilobytes and are stored in bytes: 32 becomes 32768. For Flash and RAM the upper
// eight bits of the argument are dropped before the multiplication.
Processor::Processor(int32_t chipIndex, uint32_t flashKB, uint32_t ramKB, uint32_t eepromKB)
    : chipIndex(chipIndex),
      eepromSize(eepromKB * 1024),
      ramSize((ramKB & 0xFFFFFF) * 1024),
      flashSize((flashKB & 0xFFFFFF) * 1024),
      namedValues(DefaultNamedValues) {}

Processor::~Processor() = default;

// The pointer refers to the string held by this object, so it ends with the object or the next
// change of the name.
const char* Processor::Name(bool lower) const {
    const std::string& name = lower ? deviceNameLower : deviceName;
    return name.empty() ? "unknown" : name.c_str();
}

// Returns the C name of the vector and sets value; if the name or the whole table is absent it
// returns null and sets value to 0. VectorNameOf goes the other way but returns the lookup name,
// not the C name.
const char* Processor::FindVector(const char* name, uint32_t& value) const {
    const VectorEntry* vector = vectors ? vectors->Find(name) : nullptr;
    value = vector ? vector->value : 0;
    return vector ? vector->cName.c_str() : nullptr;
}

// When several vectors share a value, the one added first is returned.
const char* Processor::VectorNameOf(uint32_t value) const {
    if (vectors)
        for (const auto& vector : vectors->Items())
            if (vector->value == value) return vector->name.c_str();
    return nullptr;
}

// Id 1 accepts the first row that applies to the chip; other ids must match exactly. On failure it
// returns null and the previously selected package stays in force.
const DevicePinInfo* Processor::SelectPackage(uint32_t id) {
    for (const PackageInfo* row = packages; row && row->packageId; row++) {
        if ((id != 1 && id != row->packageId) || !Applies(row->attrMask)) continue;
        packageId = row->packageId;
        // Cleared first so that a package id missing from ChipPackageTable leaves 0 and not the
        // count of an earlier selection.
        packagePinCount = 0;
        for (const ChipPackage* package = ChipPackageTable; package->name; package++)
            if (package->packageId == row->packageId) packagePinCount = package->pinCount;
        return row->pinTable;
    }
    return nullptr;
}

// Matches the exact spelling, case included. The result 0 means no such type, so no table row
// should use 0 as its value.
int32_t Processor::NamedValue(const char* name) const {
    if (!name || !*name || !namedValues) return 0;
    for (const NamedValueInfo* row = namedValues; row->name; row++)
        if (strcmp(row->name, name) == 0) return row->value;
    return 0;
}

// Needs both the chip feature and a number up to and including maxExtInterrupt.
bool Processor::HasExtInterrupt(uint32_t n) const {
    return (features & ATTR_HAS_EXT_INT) && n <= maxExtInterrupt;
}

bool Processor::HasPinChangeInterrupt(uint32_t n) const {
    return (features & ATTR_HAS_ANACOMP_INT) && firstIntSource <= n && n <= lastIntSource;
}

uint32_t Processor::TwiParameters(uint32_t, uint32_t& a, uint32_t& b) const {
    a = b = 0;
    return 0;
}

// Collects the bits that the package brings out for one port. The scan ends at a negative pin
// number; rows numbered 0 have no package pin number but still count. On the ESP8266, port 1
// compares with 0x10, matches just B.0 and gives mask 1.
uint32_t Processor::PortPinMask(int32_t port, const DevicePinInfo* pinTable) const {
    uint32_t mask = 0;
    uint32_t portBits = (uint32_t(port) << pinShift) & portMask;
    for (const DevicePinInfo* row = pinTable; row && row->pinNumber >= 0; row++)
        if ((row->flags & PinIO) && (row->pinCode & portMask) == portBits)
            mask |= 1u << (row->pinCode & bitMask);
    return mask;
}

// Asks whether n timers of the width are still free; 0 is refused. ReserveTimer lowers the pools
// read here.
bool Processor::TimersAvailable(uint32_t n, bool narrow) const {
    return n != 0 && n <= (narrow ? free8BitTimers : free16BitTimers);
}

bool Processor::HasTimers(bool narrow) const {
    return (narrow ? free8BitTimers : free16BitTimers) != 0;
}

bool Processor::IsValidTimer(uint32_t n, uint32_t) const { return n < timerCount; }

// Timer n is the n-th row of the timer table that applies to the chip.
uint32_t Processor::PwmChannelCount(bool eightBit) const {
    uint32_t count = 0;
    for (const OcPinInfo& pin : ocPins) {
        if (!Applies(pin.attrMask)) continue;
        // Restarted for each output pin, because pin.timer is an index among the timer rows that
        // apply to the chip.
        uint32_t n = 0;
        for (const TimerInfo* row = timers; row && row->flags >= 0; row++) {
            if (!Applies(row->attrMask)) continue;
            // The increment happens in the first operand, so rows that fail the later tests still
            // take up an index. A timer without prescalers is not counted as a PWM source.
            if (n++ == pin.timer && row->prescalers && bool(row->flags & Timer8Bit) == eightBit)
                count++;
        }
    }
    return count;
}

// Channels count from 1. Without a timer table there is nothing to check against, so any channel
// is accepted.
bool Processor::IsValidPwmChannel(uint32_t channel, bool eightBit) const {
    return !timers || (channel >= 1 && channel <= PwmChannelCount(eightBit));
}

// Walks a list such as "1,2": atoi stops at the comma, then the scan continues behind it. For n =
// 2 it reads 1, skips the comma and matches 2. An empty list matches nothing.
bool Processor::IsSerialChannel(uint32_t n) const {
    for (const char* p = serialChannels; *p;) {
        if (uint32_t(atoi(p)) == n) return true;
        const char* comma = strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return false;
}

// Writes just the condition, so the caller must append the statement it governs. Parentheses
// around the value keep operators inside it from mixing with the mask, and bit 0 alone decides.
void Processor::EmitValueTest(Code* code, const HookValue& value, int32_t dataType) {
    code->Append("if ((");
    value.emit(code, dataType);
    code->Append(") & 0x01)");
}

// Converts a delay to clock cycles, rounding up so that it isn't shorter than the whole units
// asked for. False means that the result can't be represented, and cycles is then 0.
bool Processor::ConstantDelayCycles(uint32_t clock, double value, uint32_t kind, uint64_t& cycles) {
    // Units per second, indexed by the delay kind, so the order must follow the kind values.
    static const uint64_t perSecond[] = {1, 1, 1, 1000000000, 1000000, 1000};
    cycles = 0;
    if (!(value > 0))  // zero, negative or not a number: no cycles
        return true;
    // Converting a double of 2^64 or more to uint64_t is undefined, so this test must come before
    // the cast.
    if (value >= 0x1p64) return false;
    uint64_t v = uint64_t(value);
    if (kind == DelayCycles) {
        cycles = v;
        return true;
    }
    // Tests by division, because the product itself would already have wrapped. The clock test
    // avoids dividing by zero.
    if (clock && v > UINT64_MAX / clock) return false;
    uint64_t product = uint64_t(clock) * v;
    uint64_t scale = perSecond[kind <= DelayMilliseconds ? kind : DelayCycles];
    // 100 nanoseconds at 16 MHz give a product of 1600000000; divided by 1000000000 this is 1 with
    // a remainder, hence 2 cycles.
    cycles = product / scale + (product % scale != 0);
    return true;
}

// The index counts rows of the table as written, including those that don't apply to the chip,
// whereas ForEachTimer numbers just the rows that apply. A row that doesn't apply gives null.
const TimerInfo* Processor::TimerRow(uint32_t n) const {
    if (!timers) return nullptr;
    for (uint32_t i = 0; timers[i].flags >= 0; i++)
        if (i == n) return Applies(timers[i].attrMask) ? &timers[i] : nullptr;
    return nullptr;
}

// The base knows no prescalers. With a null list the lookups below return 0, so a family with
// timers overrides this method to make them work.
const int32_t* Processor::TimerPrescalers(uint32_t, uint32_t& maxTop) const {
    maxTop = 0;
    return nullptr;
}

// The code is the position in the list, and a negative entry ends the list. A code past the end
// gives 0.
uint32_t Processor::PrescalerDivisor(uint32_t timer, uint32_t code) const {
    uint32_t maxTop;
    const int32_t* list = TimerPrescalers(timer, maxTop);
    for (uint32_t i = 0; list && list[i] >= 0; i++)
        if (i == code) return uint32_t(list[i]);
    return 0;
}

// The reverse of PrescalerDivisor. A divisor that isn't listed gives 0, the same as a match in the
// first position.
uint32_t Processor::DivisorCode(uint32_t timer, uint32_t divisor) const {
    uint32_t maxTop;
    const int32_t* list = TimerPrescalers(timer, maxTop);
    for (uint32_t i = 0; list && list[i] >= 0; i++)
        if (uint32_t(list[i]) == divisor) return i;
    return 0;
}

// Tries each prescaler and keeps the one whose rounded count comes closest to the frequency. With
// a list 0, 1, 8, 64, 256, 1024, a 16 MHz clock, 1000 Hz and maxTop 255, divisor 64 needs 250
// counts and is exact, so code 3 and top 249 result.
uint32_t Processor::ChooseDivider(uint32_t timer, uint32_t clock, uint32_t frequency, int32_t& top,
                                  bool exact) const {
    uint32_t maxTop;
    const int32_t* list = TimerPrescalers(timer, maxTop);
    top = 0;
    if (!list || !clock || !frequency) return 0;
    uint32_t bestCode = 0, bestTop = 0;
    long double bestError = 100;
    for (uint32_t code = 0; list[code] >= 0; code++) {
        uint64_t f = uint32_t(list[code]);
        // A zero entry gives no running clock and would divide by zero below.
        if (f == 0) continue;
        // Rounded count of input clocks per period; 64 bits so large clocks cannot wrap.
        uint64_t g = (uint64_t(clock) * 10 / (uint64_t(frequency) * f) + 5) / 10;
        // A count of 0 means the frequency is too high for this prescaler. The upper limit is
        // maxTop + 1 because the timer counts from 0, so top is one less than the count.
        if (g == 0 || g > uint64_t(maxTop) + 1) continue;
        if (exact) {
            // Multiplying back accepts a divider just when nothing is lost to rounding. The search
            // goes on after a match, so the last exact prescaler in the list wins.
            if (uint64_t(clock) == uint64_t(frequency) * f * g) {
                bestCode = code;
                bestTop = uint32_t(g);
            }
            continue;
        }
        long double attained = (long double)clock / f / g;
        long double error = (frequency - attained) / frequency;
        if (error < 0) error = -error;
        // The strict comparison keeps the earlier prescaler when two are equally close.
        if (error < bestError) {
            bestError = error;
            bestCode = code;
            bestTop = uint32_t(g);
        }
    }
    // No usable count was found. The return value 0 can also be a valid code, so top, still 0
    // here, goes with it.
    if (bestTop == 0) return 0;
    top = int32_t(bestTop - 1);
    return bestCode;
}

// Numbers the applicable rows from 0 without gaps; rows that don't apply use up no number.
// TimerMask and EmitClockSelects rely on this numbering.
void Processor::ForEachTimer(const std::function<void(uint32_t, const TimerInfo&)>& visit) const {
    uint32_t i = 0;
    for (const TimerInfo* row = timers; row && row->flags >= 0; row++)
        if (Applies(row->attrMask)) visit(i++, *row);
}

uint32_t Processor::TimerMask() const {
    uint32_t mask = 0;
    ForEachTimer([&mask](uint32_t i, const TimerInfo& row) {
        // A timer without prescalers keeps its index but leaves its bit clear, so the mask can
        // have gaps.
        if (row.prescalers) mask |= 1u << i;
    });
    return mask;
}

// For each existing timer, the prescaler code of the divisor.
void Processor::EmitClockSelects(Code* code, uint32_t frequency) const {
    ForEachTimer([this, code, frequency](uint32_t i, const TimerInfo& row) {
        if (!row.prescalers) return;
        char name[32];
        snprintf(name, sizeof name, "vd_clkSelPWM%u", i);
        // The parameter named frequency is passed on as a divisor. If the timer doesn't offer it,
        // DivisorCode yields 0 and that is what gets written.
        EmitSetValue(code, name, DivisorCode(i, frequency));
    });
}

bool Processor::TimerFlags(uint32_t) const { return false; }

uint32_t Processor::AdcPrescaler(uint32_t, uint32_t& divisor) const {
    divisor = 0;
    return 0;
}

// A first channel of 0 marks a chip without this channel range, so channel 0 is never accepted.
bool Processor::IsAdcChannel(uint32_t n) const {
    return adcFirstChannel != 0 && adcFirstChannel <= n && n <= adcLastChannel;
}

bool Processor::PrescalerCode(uint32_t, uint32_t& code) const {
    code = 0;
    return false;
}

namespace {
// The ISR id of a key in an {ISR id, key, mask} table.
uint32_t IsrIdOf(const Processor& p, const IsrKeyInfo* table, uint32_t key, uint32_t none) {
    if (!table) return none;
    // Key 0 asks for the first row as a default, without testing its attribute mask.
    if (key == 0 && table[0].isrId) return table[0].isrId;
    // A row with key 0xFFFF matches any key, so it has to come after the specific rows.
    for (const IsrKeyInfo* row = table; row->isrId; row++)
        if (p.Applies(row->attrMask) && (row->key == key || row->key == 0xFFFF)) return row->isrId;
    return none;
}
}  // namespace

uint32_t Processor::InputCaptureIsrId(uint32_t key) const {
    // 82 is the answer when there is no table or no matching row; OutputCaptureIsrId uses 83 in
    // the same way.
    return IsrIdOf(*this, inputCaptureIsrs, key, 82);
}

uint32_t Processor::OutputCaptureIsrId(uint32_t key) const {
    return IsrIdOf(*this, outputCompareIsrs, key, 83);
}

// An index outside the table gives 0, which can't be a pin code since those start at 128.
uint32_t Processor::X10ZeroCrossPin() const {
    return x10IntIndex < x10IntCount ? x10Ints[x10IntIndex] : 0;
}

char* Processor::PortRegisterName(int32_t, uint32_t, int32_t& address) const {
    address = -1;
    return nullptr;
}

const PeripheralStruct* Processor::FindPeripheralStruct(const char*, uint32_t& mask) const {
    mask = 0;
    return nullptr;
}

// The short form is the prefix set by the derived class, the full form a fixed name per family:
// for the ESP8266 "esp8266" and "xtensa".
const char* Processor::FamilyName(bool full) const {
    if (!full) return familyPrefix;
    switch (family) {
    case FamilyATtiny: return "ATtiny";
    case FamilyATmega: return "ATmega";
    case FamilyAT90CAN: return "AT90CAN";
    case FamilyAT90USB: return "AT90USB";
    case FamilyATxmega: return "ATxmega";
    case FamilyXtensa: return "xtensa";
    case FamilyArm7: return "arm7";
    default: return "unknown";
    }
}

// Joins base and suffix to the device name, either of which may be missing there, and derives the
// lower-case form from the result. Without a short name the target is called by the base, leaving
// out the suffix.
void Processor::SetNames(const char* base, const char* suffix, const char* sig,
                         const char* shortName) {
    baseName = base;
    deviceName = std::string(base ? base : "") + (suffix ? suffix : "");
    deviceNameLower = deviceName;
    for (char& c : deviceNameLower) c = char(tolower(static_cast<unsigned char>(c)));
    signature = sig;
    targetName = shortName ? shortName : base;
}

void Processor::LoadDeviceFile(const char* directory) { ReadDeviceXml(directory); }

// Bit 7 marks a pin code, so a valid code is never 0. Port and bit are masked, not checked: values
// out of range wrap into another pin.
uint32_t Processor::PinCode(uint32_t port, uint32_t bit) const {
    return 128 + ((port << pinShift) & portMask) + (bit & bitMask);
}

// Returns a mask with the pin's bit set, not the bit number: with the ESP8266 layout, code 143
// gives port 0 and 0x8000.
uint32_t Processor::DecodePin(uint32_t code, int32_t& port) const {
    port = int32_t((code & portMask) >> pinShift);
    return 1u << (code & bitMask);
}

// Accepts a letter, a point and a bit number with nothing behind it, and returns 0 for anything
// else. "a.15" gives 143 with 16-bit ports, but is refused with 8-bit ports, which allow a single
// digit.
uint32_t Processor::ParsePinName(const char* text) const {
    if (!text || !isalpha(static_cast<unsigned char>(text[0])) || text[1] != '.') return 0;
    uint32_t maxDigits = pinShift == 3 ? 1 : pinShift == 4 ? 2 : 0;
    uint32_t maxBit = pinShift == 3 ? 7 : 15;
    uint32_t bit = 0, digits = 0;
    const char* p = text + 2;
    for (; isdigit(static_cast<unsigned char>(*p)); p++, digits++)
        bit = bit * 10 + uint32_t(*p - '0');
    // The digit count is tested as well as the value, because a long run of digits could wrap bit
    // back into the valid range.
    if (digits == 0 || digits > maxDigits || *p || bit > maxBit) return 0;
    char letter = char(toupper(static_cast<unsigned char>(text[0])));
    uint32_t port = letter == 'Q' ? 15 : uint32_t(letter - 'A');
    return PinCode(port, bit);
}

bool Processor::RegisterExists(const char* name) const {
    return registers && registers->Find(name);
}

// The value -1 means unknown, since 0 could be a real address.
int32_t Processor::RegisterAddress(const char* name) const {
    const RegisterEntry* reg = registers ? registers->Find(name) : nullptr;
    return reg ? int32_t(reg->address) : -1;
}

// Fills all three results in one lookup. An unknown register gives type 0, address -1 and no
// alias; a known one has an alias name just when it links to another entry.
int32_t Processor::RegisterInfo(const char* name, int32_t& address, const char*& aliasName) const {
    const RegisterEntry* reg = registers ? registers->Find(name) : nullptr;
    address = reg ? int32_t(reg->address) : -1;
    aliasName = reg && reg->link ? reg->link->name.c_str() : nullptr;
    return reg ? reg->type : 0;
}

uint32_t Processor::LastVector() const {
    uint32_t last = 0;
    if (vectors)
        for (const auto& vector : vectors->Items()) last = std::max(last, vector->value);
    return last;
}

// A row with vector 0 counts as absent, as does one whose attributes don't fit the chip.
const PeripheralPinInfo* Processor::FindPeripheralPins(uint32_t key) const {
    for (uint32_t i = 0; i < peripheralPinCount; i++) {
        const PeripheralPinInfo& row = peripheralPins[i];
        if (row.key == key && Applies(row.attrMask) && row.vector) return &row;
    }
    return nullptr;
}

// The index is the raw table position, so null can appear before the end; a loop over the rows
// must go on up to peripheralPinCount.
const PeripheralPinInfo* Processor::PeripheralPinsAt(uint32_t i) const {
    if (i >= peripheralPinCount) return nullptr;
    const PeripheralPinInfo& row = peripheralPins[i];
    return Applies(row.attrMask) && row.vector ? &row : nullptr;
}

// The first row with the name decides: if it doesn't apply, the search ends with null and later
// rows of the same name aren't tried. The mask receives the chip's features even when nothing is
// found.
const PeripheralStruct* Processor::FindNamedRow(const char* name, const PeripheralStruct* table,
                                                uint32_t& mask) const {
    mask = features;
    for (const PeripheralStruct* row = table; row && row->name; row++)
        if (NameEquals(row->name, name)) return Applies(row->attrMask) ? row : nullptr;
    return nullptr;
}

uint32_t Processor::PeripheralStructSize(const char* name) const {
    uint32_t mask;
    const PeripheralStruct* row = FindPeripheralStruct(name, mask);
    if (!row) return 0;
    uint32_t size = 0;
    for (const PeripheralMember* member = row->members; member->name; member++) {
        if (!Applies(member->attrMask)) continue;
        const char* bracket = strchr(member->name, '[');
        // Reads the element count behind the bracket: "b[4]" gives 4. The sum has no padding, so
        // it equals the C size only for members that need none.
        uint32_t count = bracket ? uint32_t(atoi(bracket + 1)) : 1;
        size += DataTypeSize(member->dataType) * count;
    }
    return size;
}

// Takes a timer that is in use out of the free pool. Negative or unknown numbers, timers without
// prescalers and those marked TimerNoAlloc change nothing.
void Processor::ReserveTimer(int32_t n) {
    const TimerInfo* row = n >= 0 ? TimerRow(uint32_t(n)) : nullptr;
    if (!row || !row->prescalers || (row->flags & TimerNoAlloc)) return;
    // One unit for the timer plus one for each extra compare channel, so a timer with B and C
    // takes 3. The pool stops at 0 and doesn't wrap: 2 minus 3 leaves 0.
    uint32_t take =
        1 + ((row->flags & TimerHasOCRC) ? 1 : 0) + ((row->flags & TimerHasOCRB) ? 1 : 0);
    uint32_t& pool = (row->flags & Timer8Bit) ? free8BitTimers : free16BitTimers;
    pool = pool > take ? pool - take : 0;
}

bool UsesFeature(const StringList* usedFeatures, const char* feature) {
    return usedFeatures && usedFeatures->Find(feature) >= 0;
}

// Maps a chip index to its model class and passes ownership to the caller. The index sets don't
// overlap, so the order of the tests has no effect. Indexes in the gaps, such as 18 or 21, give
// null, which callers must expect. The variant reaches the tiny, mega, USB and CAN classes;
// ATxmega and ESP8266 models ignore it.
std::unique_ptr<Processor> CreateProcessor(uint32_t chipIndex, uint32_t variant) {
    int32_t ci = int32_t(chipIndex), v = int32_t(variant);
    auto in = [chipIndex](std::initializer_list<uint32_t> list) {
        return std::find(list.begin(), list.end(), chipIndex) != list.end();
    };
    auto range = [chipIndex](uint32_t first, uint32_t last) {
        return first <= chipIndex && chipIndex <= last;
    };
    if (in({1, 2, 5})) return std::make_unique<ATtinyX4>(ci, v);
    if (in({3, 6})) return std::make_unique<ATtinyX41>(ci, v);
    if (in({4, 7})) return std::make_unique<ATtinyX8>(ci, v);
    if (range(8, 10)) return std::make_unique<ATtinyX61>(ci, v);
    if (in({11, 12})) return std::make_unique<ATtinyX7>(ci, v);
    if (chipIndex == 13) return std::make_unique<ATtiny1634>(ci, v);
    if (chipIndex == 14) return std::make_unique<ATtiny828>(ci, v);
    if (in({15, 16})) return std::make_unique<ATtinyX13>(ci, v);
    if (in({17, 19, 20}) || range(22, 26)) return std::make_unique<ATmegaX8>(ci, v);
    if (in({27, 28})) return std::make_unique<ATmega85x5>(ci, v);
    if (range(29, 32)) return std::make_unique<ATmega16X>(ci, v);
    if (range(33, 35)) return std::make_unique<ATmegaX>(ci, v);
    if (range(36, 39)) return std::make_unique<ATmegaX4>(ci, v);
    if (in({40, 41})) return std::make_unique<ATmega64_128>(ci, v);
    if (in({42, 43})) return std::make_unique<ATmegaX1>(ci, v);
    if (range(44, 46)) return std::make_unique<ATmegaX0>(ci, v);
    if (range(57, 59) || in({62, 63})) return std::make_unique<ATmegaXU2>(ci, v);
    if (in({60, 61})) return std::make_unique<ATmegaXU4>(ci, v);
    if (range(64, 67)) return std::make_unique<AT90USB>(ci, v);
    if (range(68, 70)) return std::make_unique<AT90CAN>(ci, v);
    if (range(71, 74) || range(93, 96)) return std::make_unique<ATxmegaA4>(ci);
    if (range(75, 78) || range(97, 100)) return std::make_unique<ATxmegaA3>(ci);
    if (in({79, 101})) return std::make_unique<ATxmegaA3B>(ci);
    if (in({80, 81, 102, 103})) return std::make_unique<ATxmegaA1>(ci);
    if (range(84, 86)) return std::make_unique<ATxmegaD4>(ci);
    if (range(88, 91)) return std::make_unique<ATxmegaD3>(ci);
    if (chipIndex == 104) return std::make_unique<ESP8266>(ci);
    return nullptr;
}
