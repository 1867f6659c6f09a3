// The system calls of the test interpreter: those a test program needs to compute and
// print. Where the instruction table leaves a call's arguments open, the order is the one
// its callers push (the last argument on top), and the comment says what it does here.
// Any other call is a fault that names it.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "compiler/target/device.h"
#include "testing/tqvm/format.h"
#include "testing/tqvm/machine.h"

namespace tqvm {
namespace {

// Rounding of CByte, CInt, CLng, CuInt and CuLng of a Single: to the nearest integer,
// a half to the even one; the caller keeps the bits its type holds (CByte saturates).
int64_t Round(float value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(double(value));
    constexpr double limit = 9.2e18;
    return int64_t(r < -limit ? -limit : r > limit ? limit : r);
}

std::string Folded(std::string text, bool upper) {
    for (char& c : text)
        c = char(upper ? std::toupper(static_cast<unsigned char>(c))
                       : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// StrCompare: with an empty second text the length of the first, with an empty first -1,
// else the difference of the first differing characters, or of the lengths.
int32_t CompareTexts(std::string a, std::string b, bool ignoreCase) {
    if (b.empty()) return int32_t(a.size());
    if (a.empty()) return -1;
    if (ignoreCase) {
        a = Folded(a, true);
        b = Folded(b, true);
    }
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return int32_t(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]);
    return int32_t(a.size()) - int32_t(b.size());
}

// CRC over memory, most significant bit first from the initial value, without a final
// exclusive or; flag bit 0 asks for the reflected form (bytes taken least significant
// bit first, the polynomial reversed and the result as the register ends).
uint32_t Crc(const std::vector<uint8_t>& bytes, int width, uint32_t polynomial, uint32_t crc,
             bool reflected) {
    uint32_t top = 1u << (width - 1), mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t reversed = 0;
    for (int i = 0; i < width; ++i)
        if (polynomial >> i & 1) reversed |= 1u << (width - 1 - i);
    for (uint8_t byte : bytes) {
        if (reflected) {
            crc ^= byte;
            for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ reversed : crc >> 1;
        } else {
            crc ^= uint32_t(byte) << (width - 8);
            for (int i = 0; i < 8; ++i) crc = crc & top ? (crc << 1) ^ polynomial : crc << 1;
        }
        crc &= mask;
    }
    return crc;
}

}  // namespace

void Machine::SystemCall(const VmInstrView& v) {
    if (v.call == nullptr) Throw("unknown system call %u", unsigned(v.OperandByte(0)));
    switch (v.call->number) {
    case SC_NOP: break;
    // Conversions.
    // CByte gives 255 for what a byte cannot hold, a negative value included.
    case SC_CBYTE_W: Push(std::min(Pop(2), 255u), 1); break;
    case SC_CBYTE_D: Push(std::min(Pop(4), 255u), 1); break;
    case SC_CBYTE_F: {
        float value = PopFloat();
        Push(value < 0 ? 255u : uint32_t(std::min<int64_t>(Round(value), 255)), 1);
        break;
    }
    case SC_CINT_B: Push(Pop(1), 2); break;
    case SC_CINT_D: Push(Pop(4), 2); break;
    case SC_CINT_F:
    case SC_CUINT_F: Push(uint32_t(Round(PopFloat())), 2); break;
    case SC_CLNG_F:
    case SC_CULNG_F: Push(uint32_t(Round(PopFloat())), 4); break;
    // Floating-point functions; the two-argument ones take the second from the top.
    case SC_SIN: PushFloat(std::sin(PopFloat())); break;
    case SC_COS: PushFloat(std::cos(PopFloat())); break;
    case SC_TAN: PushFloat(std::tan(PopFloat())); break;
    case SC_ASIN: PushFloat(std::asin(PopFloat())); break;
    case SC_ACOS: PushFloat(std::acos(PopFloat())); break;
    case SC_ATAN: PushFloat(std::atan(PopFloat())); break;
    case SC_EXP: PushFloat(std::exp(PopFloat())); break;
    case SC_EXP10: PushFloat(std::pow(10.0f, PopFloat())); break;
    case SC_LOG: PushFloat(std::log(PopFloat())); break;
    case SC_LOG10: PushFloat(std::log10(PopFloat())); break;
    case SC_SQRT: PushFloat(std::sqrt(PopFloat())); break;
    case SC_ATAN2:
    case SC_POW: {
        float b = PopFloat(), a = PopFloat();
        PushFloat(v.call->number == SC_POW ? std::pow(a, b) : std::atan2(a, b));
        break;
    }
    // Strings.
    case SC_STRLEN: Push(uint32_t(TakeValue(uint16_t(Pop(2))).size()), 2); break;
    case SC_STRCAT: {
        std::string b = TakeValue(uint16_t(Pop(2)));
        PushString(TakeValue(uint16_t(Pop(2))) + b);
        break;
    }
    case SC_STRCMP: {
        std::string b = TakeValue(uint16_t(Pop(2))), a = TakeValue(uint16_t(Pop(2)));
        Push(uint32_t(a < b ? -1 : a == b ? 0 : 1), 2);
        break;
    }
    case SC_STRCMP_EX: {
        bool ignoreCase = Pop(1) != 0;
        std::string b = TakeValue(uint16_t(Pop(2))), a = TakeValue(uint16_t(Pop(2)));
        Push(uint32_t(CompareTexts(a, b, ignoreCase)), 2);
        break;
    }
    case SC_STRLWR: PushString(Folded(TakeValue(uint16_t(Pop(2))), false)); break;
    case SC_STRUPR: PushString(Folded(TakeValue(uint16_t(Pop(2))), true)); break;
    case SC_STRTRIM: {
        std::string text = TakeValue(uint16_t(Pop(2)));
        size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
        PushString(first == std::string::npos ? std::string()
                                              : text.substr(first, last - first + 1));
        break;
    }
    case SC_STRCHR: PushString(std::string(1, char(Pop(1)))); break;
    case SC_STRASC: {
        // Asc: the character at a 1-based position, 0 outside the text.
        uint16_t position = uint16_t(Pop(2));
        std::string text = TakeValue(uint16_t(Pop(2)));
        Push(position >= 1 && position <= text.size() ? uint8_t(text[position - 1]) : 0, 1);
        break;
    }
    case SC_STRMID: {
        // Mid: from a 1-based start, at most the count; the start 0 gives no text.
        uint16_t count = uint16_t(Pop(2)), start = uint16_t(Pop(2));
        std::string text = TakeValue(uint16_t(Pop(2)));
        PushString(start >= 1 && start <= text.size() ? text.substr(start - 1u, count)
                                                      : std::string());
        break;
    }
    case SC_STRSET: {
        // Mid on the left of an assignment: the value, the String variable, the start and
        // the count; characters of the variable are replaced, its length stays.
        uint16_t count = uint16_t(Pop(2)), start = uint16_t(Pop(2)), target = uint16_t(Pop(2));
        std::string value = TakeValue(uint16_t(Pop(2))), text = ValueText(target);
        size_t from = start > 1 ? start - 1u : 0u;
        for (size_t i = 0; i < count && i < value.size() && from + i < text.size(); ++i)
            text[from + i] = value[i];
        Assign(target, text);
        break;
    }
    case SC_STRSTR: {
        // StrFind: a word of the start position (low byte, from 1) and the ignore-case
        // flag (high byte), the pattern and the text; the 1-based place found, or 0. An
        // empty pattern is found at the start itself; the start 0 answers -1 (255).
        uint16_t word = uint16_t(Pop(2));
        std::string pattern = TakeValue(uint16_t(Pop(2))), text = TakeValue(uint16_t(Pop(2)));
        if (word >> 8 != 0) {
            pattern = Folded(pattern, true);
            text = Folded(text, true);
        }
        const unsigned start = word & 0xFF;
        if (pattern.empty() || start == 0) {
            Push(pattern.empty() ? start : 255, 1);
            break;
        }
        size_t found = start - 1u <= text.size() ? text.find(pattern, start - 1u) : std::string::npos;
        Push(found == std::string::npos || found >= 255 ? 0 : uint32_t(found + 1), 1);
        break;
    }
    case SC_CVTS_X: PushString(FormatBoolean(uint8_t(Pop(1)))); break;
    case SC_CVTS_B: PushString(FormatUnsigned(Pop(1))); break;
    case SC_CVTS_W: PushString(FormatUnsigned(Pop(2))); break;
    case SC_CVTS_D: PushString(FormatUnsigned(Pop(4))); break;
    case SC_CVTS_I: PushString(FormatSigned(int16_t(Pop(2)))); break;
    case SC_CVTS_L: PushString(FormatSigned(int32_t(Pop(4)))); break;
    case SC_CVTS_F: {
        unsigned digits = Pop(1);
        PushString(FormatSingle(PopFloat(), digits));
        break;
    }
    case SC_VALUE_I:
    case SC_VALUE_F: {
        // The text, where the number goes, and where the success flag goes (0: nowhere).
        uint16_t okAt = uint16_t(Pop(2)), resultAt = uint16_t(Pop(2));
        std::string text = TakeValue(uint16_t(Pop(2)));
        bool ok;
        uint32_t value = v.call->number == SC_VALUE_I ? uint32_t(ParseInteger(text, ok))
                                                      : FloatBits(ParseSingle(text, ok));
        Store(resultAt, 4, value);
        if (okAt != 0) Store(okAt, 1, ok ? 0xFF : 0);
        break;
    }
    // Console.
    case SC_OUTSTR: Output(TakeValue(uint16_t(Pop(2)))); break;
    case SC_OUTC: Output(std::string(1, char(Pop(1)))); break;
    case SC_OUTEOL: Output("\r\n"); break;
    case SC_GETC: {
        int c = ReadInput();
        Push(c < 0 ? 0 : uint32_t(c), 1);
        break;
    }
    case SC_GETSTR: {
        // A line of input without its end; the word pushed before it is not used.
        Pop(2);
        std::string line;
        for (int c = ReadInput(); c >= 0 && c != '\n'; c = ReadInput())
            if (c != '\r') line += char(c);
        PushString(line);
        break;
    }
    // Memories.
    case SC_MEMSET: {
        uint8_t value = uint8_t(Pop(1));
        uint16_t count = uint16_t(Pop(2)), address = uint16_t(Pop(2));
        for (uint16_t i = 0; i < count; ++i) Store(uint16_t(address + i), 1, value);
        break;
    }
    case SC_MEMCMP: {
        // Two RAM blocks and the count; a Word not 0 when they differ.
        uint16_t count = uint16_t(Pop(2)), second = uint16_t(Pop(2)), first = uint16_t(Pop(2));
        uint32_t differ = 0;
        for (uint16_t i = 0; i < count && !differ; ++i)
            differ = Load(uint16_t(first + i), 1) != Load(uint16_t(second + i), 1);
        Push(differ, 2);
        break;
    }
    case SC_PERS_READ:
    case SC_PROG_READ: {
        int size = int(Pop(1));
        uint16_t address = uint16_t(Pop(2));
        uint32_t value = 0;
        for (int i = size; i-- > 0;)
            value =
                value << 8 | (v.call->number == SC_PERS_READ ? persistent_[uint16_t(address + i)]
                                                             : CodeByte(uint16_t(address + i)));
        Push(value, size);
        break;
    }
    case SC_PERS_WRITE:
    case SC_PROG_WRITE: {
        int size = int(Pop(1));
        uint16_t address = uint16_t(Pop(2));
        uint32_t value = Pop(size);
        for (int i = 0; i < size; ++i, value >>= 8) {
            if (v.call->number == SC_PERS_WRITE) {
                persistent_[uint16_t(address + i)] = uint8_t(value);
            } else {
                CodeByte(uint16_t(address + i));
                code_[uint16_t(address + i)] = uint8_t(value);
            }
        }
        break;
    }
    case SC_GET_PERS:
    case SC_PUT_PERS: {
        // The Persistent address, the RAM address and the count.
        uint16_t count = uint16_t(Pop(2)), ram = uint16_t(Pop(2)), pers = uint16_t(Pop(2));
        for (uint16_t i = 0; i < count; ++i) {
            if (v.call->number == SC_GET_PERS)
                Store(uint16_t(ram + i), 1, persistent_[uint16_t(pers + i)]);
            else
                persistent_[uint16_t(pers + i)] = uint8_t(Load(uint16_t(ram + i), 1));
        }
        break;
    }
    case SC_PERS_RDSTR:
    case SC_PROG_RDSTR: {
        // A Persistent or program-memory String is kept in place: length, type, characters.
        bool program = v.call->number == SC_PROG_RDSTR;
        auto cell = [&](uint16_t a) { return program ? CodeByte(a) : persistent_[a]; };
        uint16_t address = uint16_t(Pop(2));
        std::string text(cell(address), ' ');
        for (size_t i = 0; i < text.size(); ++i) text[i] = char(cell(uint16_t(address + 2 + i)));
        PushString(text);
        break;
    }
    case SC_PERS_WRSTR:
    case SC_PROG_WRSTR: {
        // The whole text, as a TQ device stores it: set up empty, the String has no capacity.
        bool program = v.call->number == SC_PROG_WRSTR;
        auto put = [&](uint16_t a, uint8_t b) {
            if (program) {
                CodeByte(a);
                code_[a] = b;
            } else {
                persistent_[a] = b;
            }
        };
        uint16_t address = uint16_t(Pop(2));
        std::string text = TakeValue(uint16_t(Pop(2)));
        put(address, uint8_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i) put(uint16_t(address + 2 + i), uint8_t(text[i]));
        break;
    }
    case SC_PSHIS_S: {
        // An entry of a string table holds the address of its string: a length byte, one
        // more byte, then the characters. The entry becomes a program-memory descriptor.
        uint16_t entry = uint16_t(Pop(2));
        uint16_t string = uint16_t(CodeByte(entry) | CodeByte(uint16_t(entry + 1)) << 8);
        Push(CodeByte(string) | uint32_t(StrProgram) << 8 | uint32_t(uint16_t(string + 2)) << 16,
             4);
        break;
    }
    case SC_ALLOC: Push(Alloc(Pop(2)), 2); break;
    case SC_FREE: Free(uint16_t(Pop(2))); break;
    case SC_HEAP_LIMIT:
    case SC_HEAP_SIZE: Pop(2); break;  // the interpreter's heap has a fixed place
    case SC_CRC16:
    case SC_CRC32: {
        int width = v.call->number == SC_CRC16 ? 16 : 32, size = width / 8;
        bool reflected = Pop(1) & 1;
        uint32_t initial = Pop(size), polynomial = Pop(size);
        uint16_t count = uint16_t(Pop(2)), address = uint16_t(Pop(2));
        std::vector<uint8_t> bytes(count);
        for (uint16_t i = 0; i < count; ++i) bytes[i] = uint8_t(Load(uint16_t(address + i), 1));
        Push(Crc(bytes, width, polynomial, initial, reflected), size);
        break;
    }
    case SC_PORT_BIT: Push(PinCode(uint8_t(Pop(1))), 1); break;
    case SC_PORT_MASK: {
        // The bit of a pin in its port's registers.
        uint8_t pin = PinCode(uint8_t(Pop(1)));
        Push(pin >= 128 ? 1u << (pin & 7) : 0, 1);
        break;
    }
    case SC_ADDR: {
        // The address of a pin's register: output (0), direction (1) or input (2).
        static const uint8_t place[] = {2, 1, 0};
        uint8_t kind = v.OperandByte(1), pin = uint8_t(Pop(1));
        if (pin < 128 || (pin >> 3 & 15) >= PortCount || kind > 2)
            Throw("no register %u of pin %u", unsigned(kind), unsigned(pin));
        Push(PortRegisters + 3 * (pin >> 3 & 15) + place[kind], 2);
        break;
    }
    case SC_PARITY: {
        // True when the eight bits and the parity bit (bit 0 of the flag) are even.
        uint32_t parity = Pop(1) & 1, value = Pop(1);
        for (int bit = 0; bit < 8; ++bit) parity ^= value >> bit & 1;
        Push(parity == 0 ? 0xFF : 0, 1);
        break;
    }
    case SC_SEMAPHORE: {
        // Takes a free Boolean (False) by setting it: True when this call took it.
        uint16_t address = uint16_t(Pop(2));
        bool free = Load(address, 1) == 0;
        Store(address, 1, 0xFF);
        Push(free ? 0xFF : 0, 1);
        break;
    }
    case SC_SYSDATA: SystemData(v.OperandByte(1)); break;
    case SC_Q_OPEN:
    case SC_Q_CLR:
    case SC_Q_SIZE:
    case SC_Q_CNT:
    case SC_Q_PEEK:
    case SC_Q_GET:
    case SC_Q_PUT:
    case SC_Q_PUTSTR:
    case SC_Q_STAT:
    case SC_Q_GETSTR:
    case SC_Q_SPACE:
    case SC_Q_FIND:
    case SC_Q_FIND_PAT:
    case SC_COM_OPEN:
    case SC_COM_CLOSE:
    case SC_COM_DEF:
    case SC_COM_DEF_EX:
    case SC_COM_CTRL:
    case SC_COM_PARM:
    case SC_COM_STATUS: QueueCall(uint8_t(v.call->number)); break;
    case SC_SET_BITS: {
        uint8_t value = uint8_t(Pop(1)), mask = uint8_t(Pop(1));
        uint16_t address = uint16_t(Pop(2));
        Store(address, 1, (Load(address, 1) & ~mask) | (value & mask));
        break;
    }
    case SC_TOG_BITS: {
        uint8_t mask = uint8_t(Pop(1));
        uint16_t address = uint16_t(Pop(2));
        Store(address, 1, Load(address, 1) ^ mask);
        break;
    }
    // Pins and time: pins are recorded, delays counted.
    // PBasic's pins: stamp pin n is module pin n + 5 (the interpreter's package); port
    // pins (128 and up) pass as they are; 0 for a number that names no stamp pin.
    case SC_MAP_PIN: {
        uint8_t pin = uint8_t(Pop(1));
        Push(pin < PackagePins ? pin + FirstPackagePin : pin >= 128 ? pin : 0, 1);
        break;
    }
    case SC_PIN_LOW:
    case SC_PIN_HIGH: {
        uint8_t pin = uint8_t(Pop(1));
        DrivePin(pin >= 128 ? pin : uint8_t(pin + FirstPackagePin),
                 v.call->number == SC_PIN_HIGH ? '1' : '0');
        break;
    }
    case SC_PULSE_OUT: {
        // A pulse of the level for the width: the pin is driven and then driven back.
        uint8_t level = uint8_t(Pop(1));
        uint16_t width = uint16_t(Pop(2));
        PulseOut(uint8_t(Pop(1)), width, level != 0);
        break;
    }
    case SC_PULSE_IN: {
        // The pin and the level of the pulse; its width in the units of PULSE_OUT.
        bool high = Pop(1) != 0;
        Push(PulseIn(uint8_t(Pop(1)), high), 2);
        break;
    }
    case SC_RCTIME:
        // The pin and the level it starts in; no capacitor is attached, so the time
        // runs out: 0.
        Pop(2);
        Push(0, 2);
        break;
    case SC_X10_CMD: {
        // The mode pin, the zero-crossing pin, house code, key code and cycles: the mode
        // pin carries one high and low level for each cycle of the command.
        uint8_t cycles = uint8_t(Pop(1));
        Pop(3);
        uint8_t pin = uint8_t(Pop(1));
        for (uint8_t i = 0; i < cycles; ++i) {
            DrivePin(pin, '1');
            DrivePin(pin, '0');
        }
        break;
    }
    case SC_CPU_SLEEP: halted_ = true; break;  // nothing wakes a sleeping device here
    case SC_FREQOUT: {
        // Tones are not sounded: the pin is driven for the duration (in milliseconds)
        // and left low.
        uint16_t duration = uint16_t(Pop(2));
        Pop(4);
        uint8_t pin = uint8_t(Pop(1));
        DrivePin(pin, '1');
        DelayFine(duration * FinePerMs);
        DrivePin(pin, '0');
        break;
    }
    case SC_CNT_TRNS: {
        // Nothing drives an input: no transitions come in the time counted (in sampling
        // units).
        uint32_t time = Pop(4);
        Pop(1);
        DelayFine(time * FinePerCount);
        Push(0, 4);
        break;
    }
    case SC_DELAY: Delay(Pop(4)); break;
    case SC_SLEEP:
    case SC_PAUSE: Delay(Pop(2)); break;
    case SC_DELAY_TICK: Delay(1); break;
    case SC_WAIT_INT:
        Pop(2);
        Delay(0);
        break;
    case SC_YIELD: Yield(); break;
    case SC_TIMER: PushFloat(float(double(fineTime_) / double(FinePerSecond))); break;
    case SC_RANDOM: {
        // A fixed sequence from the seed, so that runs repeat.
        uint32_t state = Load(SeedAddress, 4) * 1103515245u + 12345u;
        Store(SeedAddress, 4, state);
        PushFloat(float(state >> 8) / 16777216.0f);
        break;
    }
    case SC_RANDOMIZE: Store(SeedAddress, 4, 1); break;
    case SC_FIRSTTIME:
        Push(0xFF, 1);
        break;  // every run is the first after a download
    // Tasks.
    case SC_TASK_START: {
        uint16_t size = uint16_t(Pop(2)), stack = uint16_t(Pop(2));
        StartTask(uint16_t(Pop(2)), stack, size);
        break;
    }
    case SC_TASK_EXIT: EndTask(uint16_t(Pop(2))); break;
    case SC_TASK_LOCK: lockedBy_ = Current().id; break;
    case SC_TASK_UNLOCK:
        if (lockedBy_ == Current().id) lockedBy_ = -1;
        break;
    case SC_TASK_LOCKED: Push(lockedBy_ == Current().id ? 0xFF : 0, 1); break;
    case SC_STK_CHECK: Pop(1); break;
    case SC_DSBL_INT: Push(0, 1); break;
    case SC_ENBL_INT: Pop(1); break;
    default: Throw("system call %s is not supported by the test interpreter", v.call->name);
    }
}

// A pin code (128 and up) stays; a pin number of the device's package becomes the code of
// its port and bit, 0 when the package has no such pin or is not known.
uint8_t Machine::PinCode(uint8_t pin) const {
    if (pin >= 128) return pin;
    uint32_t code = device_ ? device_->PinPortBit(pin, true) : 0;
    return code >= 128 ? uint8_t(code) : 0;
}

// The system data items: 0 to 7 are written where the address on the stack points (the
// caller reserved the room), 8 to 11 are pushed as words.
void Machine::SystemData(uint8_t item) {
    Processor* processor = device_ ? device_->processor.get() : nullptr;
    uint32_t heapUsed = 0;
    for (const auto& block : blocks_) heapUsed += block.second;
    switch (item) {
    case 7: {
        // The device's identity: its name, cut or filled with zeros to ten bytes.
        uint16_t address = uint16_t(Pop(2));
        std::string name = device_ ? device_->name : "";
        for (uint16_t i = 0; i < 10; ++i)
            Store(uint16_t(address + i), 1, i < name.size() ? uint8_t(name[i]) : 0);
        return;
    }
    case 3: Store(uint16_t(Pop(2)), 2, processor ? processor->ramSize : 0); return;
    case 4: Store(uint16_t(Pop(2)), 2, 0); return;  // no boot loader runs the program
    case 5: Store(uint16_t(Pop(2)), 2, 0); return;  // the interpreter keeps no free list in RAM
    case 6: Store(uint16_t(Pop(2)), 2, HeapEnd); return;
    case 8: Push(uint16_t(Current().limit - Current().sp), 2); return;
    case 9: Push(HeapEnd - HeapStart, 2); return;
    case 10: Push(HeapEnd, 2); return;
    case 11: Push(uint16_t(HeapEnd - HeapStart - heapUsed), 2); return;
    default: Throw("system data item %u is not supported by the test interpreter", unsigned(item));
    }
}

}  // namespace tqvm
