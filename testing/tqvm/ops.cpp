// Arithmetic, conversions, comparisons, sub-byte access and port configuration of the
// test interpreter. Operands are named by the letter after "_" in the mnemonic: B Byte,
// W 16-bit, D 32-bit (unsigned), I Integer, L Long (signed), F Single, X Boolean.
#include <cmath>
#include <cstring>
#include <limits>

#include "testing/tqvm/machine.h"

namespace tqvm {
namespace {

// What one operand letter means.
struct Kind {
    int size;
    bool isSigned;
    bool isFloat;
};

Kind KindOf(char letter) {
    switch (letter) {
    case 'B':
    case 'X': return {1, false, false};
    case 'W': return {2, false, false};
    case 'I': return {2, true, false};
    case 'L': return {4, true, false};
    case 'F': return {4, true, true};
    default: return {4, false, false};
    }
}

// The name before "_" and the letter after it.
void Split(const char* mnemonic, std::string& name, char& letter) {
    const char* under = std::strchr(mnemonic, '_');
    name.assign(mnemonic, under != nullptr ? size_t(under - mnemonic) : std::strlen(mnemonic));
    letter = under != nullptr ? under[1] : 'W';
}

// A value widened to 64 bits by its kind.
int64_t Widen(uint32_t raw, Kind k) {
    if (k.size == 1) return raw & 0xFF;
    if (k.size == 2) return k.isSigned ? int64_t(int16_t(raw)) : int64_t(raw & 0xFFFF);
    return k.isSigned ? int64_t(int32_t(raw)) : int64_t(raw);
}

// Float to integer as the conversion opcodes do: toward zero, saturated to the range.
// A real truncated toward zero: an Integer is limited to -32767..32767, every other
// integral type keeps the low bits of the whole number (Fix and its forms fold so).
int64_t Truncate(float value, Kind k) {
    if (std::isnan(value) || !(std::fabs(value) < 9.2e18f)) return 0;
    double t = std::trunc(double(value));
    if (k.isSigned && k.size == 2)
        return int64_t(t < -32767.0 ? -32767.0 : t > 32767.0 ? 32767.0 : t);
    return int64_t(t);
}

}  // namespace

void Machine::Arithmetic(uint8_t opcode) {
    std::string name;
    char letter;
    Split(FindVmOp(opcode)->mnemonic, name, letter);
    Kind k = KindOf(letter);
    if (opcode == MUL_WD) {
        uint32_t b = Pop(2), a = Pop(2);
        Push(a * b, 4);
        return;
    }
    if (name == "MASK") {
        Push(Pop(1) & (letter == 'T' ? 1 : 15), 1);
        return;
    }
    if (name == "NEG" && letter == 'X') {
        Push(Pop(1) != 0 ? 0 : 0xFF, 1);
        return;
    }
    bool unary = name == "ABS" || name == "SIG" || name == "NEG" || name == "COM" ||
                 name == "FLR" || name == "CEIL" || name == "FRAC" || name == "FIX";
    if (k.isFloat) {
        float b = PopFloat(), a = unary ? 0.0f : PopFloat(), r = 0.0f;
        if (name == "ADD")
            r = a + b;
        else if (name == "SUB")
            r = a - b;
        else if (name == "MUL")
            r = a * b;
        else if (name == "DIV")
            r = a / b;
        else if (name == "MOD")
            r = std::fmod(a, b);
        else if (name == "MIN")
            r = std::fmin(a, b);
        else if (name == "MAX")
            r = std::fmax(a, b);
        else if (name == "ABS")
            r = std::fabs(b);
        else if (name == "SIG")
            r = b > 0 ? 1.0f : b < 0 ? -1.0f : 0.0f;
        else if (name == "NEG")
            r = -b;
        else if (name == "FLR")
            r = std::floor(b);
        else if (name == "CEIL")
            r = std::ceil(b);
        else if (name == "FRAC")
            r = b - std::trunc(b);
        else if (name == "FIX")
            r = std::trunc(b);
        PushFloat(r);
        return;
    }
    int64_t b = Widen(Pop(k.size), k), a = unary ? 0 : Widen(Pop(k.size), k), r = 0;
    if ((name == "DIV" || name == "MOD") && b == 0) Throw("division by zero");
    if (name == "ADD")
        r = a + b;
    else if (name == "SUB")
        r = a - b;
    else if (name == "MUL")
        // Two UnsignedLongs can overflow 64 signed bits; only the low bits are kept anyway.
        r = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    else if (name == "DIV")
        r = a / b;
    else if (name == "MOD")
        r = a % b;
    else if (name == "MIN")
        r = a < b ? a : b;
    else if (name == "MAX")
        r = a > b ? a : b;
    else if (name == "ABS")
        r = b < 0 ? -b : b;
    else if (name == "SIG")
        r = b > 0 ? 1 : b < 0 ? -1 : 0;
    else if (name == "NEG")
        r = -b;
    else if (name == "COM")
        r = ~b;
    else if (name == "AND")
        r = a & b;
    else if (name == "OR")
        r = a | b;
    else if (name == "XOR")
        r = a ^ b;
    Push(uint32_t(r), k.size);
}

// CVTx_y converts from y to x; the HIB, HIW and MIDW forms take parts of a value; the
// shifts take their count, a byte, from the top.
void Machine::Convert(uint8_t opcode) {
    std::string name;
    char letter;
    Split(FindVmOp(opcode)->mnemonic, name, letter);
    if (name == "SHR" || name == "SHL") {
        Kind k = KindOf(letter);
        uint32_t count = Pop(1);
        int64_t value = Widen(Pop(k.size), k);
        int bits = k.size * 8;
        if (name == "SHL")
            value = count >= uint32_t(bits) ? 0 : int64_t(uint64_t(value) << count);
        else
            value = count >= uint32_t(bits) ? (value < 0 ? -1 : 0) : value >> count;
        Push(uint32_t(value), k.size);
        return;
    }
    if (name == "HIB") {
        uint32_t value = Pop(letter == 'W' ? 2 : 4);
        Push(letter == 'W' ? value >> 8 : value >> 24, 1);
        return;
    }
    if (name == "HIW") {
        Push(Pop(4) >> 16, 2);
        return;
    }
    if (name == "MIDW") {
        Push(Pop(4) >> 8, 2);
        return;
    }
    Kind to = KindOf(name[3]), from = KindOf(letter);
    if (from.isFloat) {
        float value = PopFloat();
        if (to.isFloat)
            PushFloat(value);
        else
            Push(uint32_t(Truncate(value, to)), to.size);
        return;
    }
    int64_t value = Widen(Pop(from.size), from);
    if (name[3] == 'X')
        Push(value != 0 ? 0xFF : 0, 1);
    else if (to.isFloat)
        PushFloat(float(value));
    else
        Push(uint32_t(value), to.size);
}

void Machine::Compare(uint8_t opcode) {
    std::string name;
    char letter;
    Split(FindVmOp(opcode)->mnemonic, name, letter);
    Kind k = KindOf(letter);
    double b, a;
    if (k.isFloat) {
        b = PopFloat();
        a = PopFloat();
    } else {
        b = double(Widen(Pop(k.size), k));
        a = double(Widen(Pop(k.size), k));
    }
    bool r = name == "CMPEQ"   ? a == b
             : name == "CMPNE" ? a != b
             : name == "CMPGT" ? a > b
             : name == "CMPLE" ? a <= b
             : name == "CMPGE" ? a >= b
                               : a < b;
    Push(r ? 0xFF : 0, 1);
}

// Bits and nibbles: a masked byte (PSHIS_T, POPIS_T with the mask as operand) or an
// element found from an address and an index (GETBIT, PUTBIT, GETNIB, PUTNIB). A store
// finds its value below the address, as every indirect store does.
void Machine::SubByte(uint8_t opcode, uint32_t mask) {
    if (opcode == PSHIS_T || opcode == POPIS_T) {
        uint16_t address = uint16_t(Pop(2));
        int shift = mask == 0 ? 0 : __builtin_ctz(mask);
        uint8_t byte = uint8_t(Load(address, 1));
        if (opcode == PSHIS_T) {
            Push((byte & mask) >> shift, 1);
        } else {
            uint32_t value = Pop(1);
            Store(address, 1, (byte & ~mask) | ((value << shift) & mask));
        }
        return;
    }
    uint16_t index = uint16_t(Pop(2)), base = uint16_t(Pop(2));
    bool bit = opcode == GETBIT || opcode == PUTBIT;
    uint16_t address = uint16_t(base + (bit ? index / 8 : index / 2));
    int shift = bit ? index % 8 : (index % 2) * 4;
    uint8_t field = bit ? 1 : 15;
    uint8_t byte = uint8_t(Load(address, 1));
    if (opcode == GETBIT || opcode == GETNIB) {
        Push((byte >> shift) & field, 1);
    } else {
        uint32_t value = Pop(1) & field;
        Store(address, 1, (byte & ~(field << shift)) | (value << shift));
    }
}

// A port's eight pins at once: its direction and output registers.
void Machine::PortConfig(const VmInstrView& v) {
    uint16_t base = uint16_t(PortRegisters + 3 * v.OperandByte(0));
    if (v.OperandByte(0) >= PortCount)
        Throw("port %u has no registers", unsigned(v.OperandByte(0)));
    ram_[base + 1] = v.OperandByte(1);
    ram_[base + 2] = v.OperandByte(2);
    PortChanged(base);
}

}  // namespace tqvm
