// Strings in the test interpreter. A String variable is a descriptor: a length byte, a
// type byte and a data word (allocated, program-memory and run strings), or the
// characters themselves (fixed and bounded strings). A String value on the stack is one
// word: a descriptor's address or the empty string. Values that the VM makes (from a
// literal, a concatenation, a conversion...) get a descriptor of the VM's own in the
// heap; whoever takes such a value off the stack gives it back.
#include <cstring>

#include "testing/tqvm/machine.h"

namespace tqvm {
namespace {

constexpr size_t MaxLength = 255;

bool OwnsCharacters(uint8_t type) { return type == StrAllocated || type == StrTemporary; }

}  // namespace

uint16_t Machine::Alloc(uint32_t size) {
    if (size == 0) return 0;
    uint32_t at = HeapStart;
    for (const auto& [address, length] : blocks_) {
        if (address - at >= size) break;
        at = uint32_t(address) + length;
    }
    if (at + size > HeapEnd) Throw("out of heap memory");
    blocks_[uint16_t(at)] = uint16_t(size);
    return uint16_t(at);
}

void Machine::Free(uint16_t address) {
    if (address == 0) return;
    if (blocks_.erase(address) == 0)
        Throw("free of %04x, which is not allocated", unsigned(address));
}

std::string Machine::DescriptorText(uint16_t d) const {
    uint8_t length = uint8_t(Load(d, 1)), type = uint8_t(Load(uint16_t(d + 1), 1));
    uint16_t data = uint16_t(Load(uint16_t(d + 2), 2));
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i) {
        switch (type) {
        case StrAllocated:
        case StrTemporary:
        case StrRam:
            if (data == 0) Throw("string at %04x has a length but no characters", unsigned(d));
            text[i] = char(Load(uint16_t(data + i), 1));
            break;
        case StrProgram: text[i] = char(CodeByte(data + i)); break;
        case StrRun: text[i] = char(data & 0xFF); break;
        default:
            if (type >= 0xE0 && type != StrFixed)
                Throw("string at %04x has the unknown type %02x", unsigned(d), unsigned(type));
            text[i] = char(Load(uint16_t(d + 2 + i), 1));
        }
    }
    return text;
}

std::string Machine::ValueText(uint16_t value) const {
    return value >= EmptyString ? std::string() : DescriptorText(value);
}

void Machine::Release(uint16_t value) {
    if (temporaries_.erase(value) == 0) return;
    if (OwnsCharacters(uint8_t(Load(uint16_t(value + 1), 1))))
        Free(uint16_t(Load(uint16_t(value + 2), 2)));
    Free(value);
}

std::string Machine::TakeValue(uint16_t value) {
    std::string text = ValueText(value);
    Release(value);
    return text;
}

void Machine::PushDescriptorValue(uint8_t length, uint8_t type, uint16_t data) {
    uint16_t d = Alloc(4);
    Store(d, 1, length);
    Store(uint16_t(d + 1), 1, type);
    Store(uint16_t(d + 2), 2, data);
    temporaries_.insert(d);
    Push(d, 2);
}

void Machine::PushString(const std::string& text) {
    size_t length = text.size() < MaxLength ? text.size() : MaxLength;
    uint16_t characters = Alloc(uint32_t(length));
    for (size_t i = 0; i < length; ++i) Store(uint16_t(characters + i), 1, uint8_t(text[i]));
    PushDescriptorValue(uint8_t(length), StrTemporary, characters);
}

// Storing a text into a String variable: a fixed string keeps its length (cut or padded
// with blanks); a bounded string takes the text in place; any other string gets new
// characters in the heap and gives its old ones back.
void Machine::Assign(uint16_t d, const std::string& text) {
    size_t length = text.size() < MaxLength ? text.size() : MaxLength;
    uint8_t type = uint8_t(Load(uint16_t(d + 1), 1));
    if (type == StrFixed) {
        size_t n = Load(d, 1);
        for (size_t i = 0; i < n; ++i)
            Store(uint16_t(d + 2 + i), 1, i < length ? uint8_t(text[i]) : ' ');
        return;
    }
    if (type < 0xE0) {
        // A bounded string's descriptor tells no capacity (INIT_BX_STR and INITR_BX_STR
        // set up only an empty one), so the text is stored as the code gives it.
        Store(d, 1, uint32_t(length));
        for (size_t i = 0; i < length; ++i) Store(uint16_t(d + 2 + i), 1, uint8_t(text[i]));
        return;
    }
    FreeString(d);
    uint16_t characters = Alloc(uint32_t(length));
    for (size_t i = 0; i < length; ++i) Store(uint16_t(characters + i), 1, uint8_t(text[i]));
    Store(d, 1, uint32_t(length));
    Store(uint16_t(d + 1), 1, type == StrTemporary ? StrTemporary : StrAllocated);
    Store(uint16_t(d + 2), 2, characters);
}

void Machine::FreeString(uint16_t d) {
    if (!OwnsCharacters(uint8_t(Load(uint16_t(d + 1), 1)))) return;
    Free(uint16_t(Load(uint16_t(d + 2), 2)));
    InitAllocated(d);
}

void Machine::InitAllocated(uint16_t d) { Store(d, 4, EmptyString); }

void Machine::InitFixed(uint16_t d, uint8_t length) {
    Store(d, 1, length);
    Store(uint16_t(d + 1), 1, StrFixed);
    for (size_t i = 0; i < length; ++i) Store(uint16_t(d + 2 + i), 1, ' ');
}

// STK_STR: a descriptor on top of the stack (a String function's result) becomes a
// String value; the value takes over its characters.
void Machine::StackToValue() {
    uint16_t d = uint16_t(Current().sp - 4);
    uint8_t length = uint8_t(Load(d, 1)), type = uint8_t(Load(uint16_t(d + 1), 1));
    uint16_t data = uint16_t(Load(uint16_t(d + 2), 2));
    DescriptorText(d);  // a descriptor that cannot be read is a fault here already
    Pop(4);
    if (type < 0xE0 || type == StrFixed) {
        Throw("in-place string on the stack");
    }
    PushDescriptorValue(length, type == StrAllocated ? uint8_t(StrTemporary) : type, data);
}

// TMP_STR: a VM-made value moves into the caller's String temporary, whose address is
// then the argument; any other value is passed as it is.
void Machine::ToTemporary(uint16_t frameDescriptor) {
    uint16_t value = uint16_t(Pop(2));
    if (temporaries_.erase(value) == 0) {
        Push(value, 2);
        return;
    }
    Store(frameDescriptor, 4, Load(value, 4));
    Free(value);
    Push(frameDescriptor, 2);
}

void Machine::StringOp(const VmInstrView& v) {
    Task& t = Current();
    uint16_t frame = uint16_t(t.bp + v.operand);
    switch (v.bytes[0]) {
    case PSHI_S:
        // The characters stay in the code.
        PushDescriptorValue(v.OperandByte(0), StrProgram, uint16_t(t.pc - v.OperandByte(0)));
        break;
    case PSHA_S: {
        // The operand is the address of a counted string's length byte in the code.
        uint16_t at = uint16_t(v.operand);
        PushDescriptorValue(CodeByte(at), StrProgram, uint16_t(at + 1));
        break;
    }
    case DROP_S: Release(uint16_t(Pop(2))); break;
    case DUP_S: {
        uint16_t value = uint16_t(Pop(2));
        Push(value, 2);
        if (temporaries_.count(value) != 0)
            PushString(ValueText(value));
        else
            Push(value, 2);
        break;
    }
    case INIT_AN_STR: InitAllocated(uint16_t(v.operand)); break;
    case INITR_AN_STR: InitAllocated(frame); break;
    case INIT_AN_STRN:
    case INITR_AN_STRN:
    case FREE_STRN:
    case FREER_STRN: {
        // An array of allocated strings: the element count comes from the stack.
        uint8_t opcode = v.bytes[0];
        bool init = opcode == INIT_AN_STRN || opcode == INITR_AN_STRN;
        uint16_t count = uint16_t(Pop(2));
        uint16_t d = opcode == INIT_AN_STRN || opcode == FREE_STRN ? uint16_t(v.operand) : frame;
        for (uint16_t i = 0; i < count; ++i) {
            if (init)
                InitAllocated(uint16_t(d + 4 * i));
            else
                FreeString(uint16_t(d + 4 * i));
        }
        break;
    }
    case FREE_STR: FreeString(uint16_t(v.operand)); break;
    case FREER_STR: FreeString(frame); break;
    case INIT_BX_STR: Store(uint16_t(v.operand), 2, 0); break;
    case INITR_BX_STR: Store(frame, 2, 0); break;
    case INIT_BX_FSTR: InitFixed(uint16_t(v.operand), uint8_t(Pop(1))); break;
    case INITR_BX_FSTR: InitFixed(frame, uint8_t(Pop(1))); break;
    case POPA_S: Assign(uint16_t(v.operand), TakeValue(uint16_t(Pop(2)))); break;
    case POPR_S: Assign(frame, TakeValue(uint16_t(Pop(2)))); break;
    case POPIR_S: {
        std::string text = TakeValue(uint16_t(Pop(2)));
        Assign(uint16_t(Load(frame, 2)), text);
        break;
    }
    case POPIS_S: {
        uint16_t d = uint16_t(Pop(2));
        Assign(d, TakeValue(uint16_t(Pop(2))));
        break;
    }
    case STK_STR: StackToValue(); break;
    case TMP_STR: ToTemporary(frame); break;
    default: Throw("%s is not supported by the test interpreter", v.op->mnemonic);
    }
}

}  // namespace tqvm
