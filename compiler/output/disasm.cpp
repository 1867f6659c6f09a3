// Listing lines for TQVM bytecode: address, up to five code bytes, mnemonic and the
// operand shown by its kind.
#include "compiler/output/disasm.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/files.h"
#include "compiler/output/hexrecord.h"

// Register names of the port register kinds that ADDR takes.
static const char* PortRegisterPrefix(uint32_t kind) {
    static const char* const prefixes[] = {"PORT", "DDR", "PIN"};
    return kind < 3 ? prefixes[kind] : nullptr;
}

// Appends printf-formatted text to a line.
[[gnu::format(printf, 2, 3)]] static void Put(std::string& line, const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line += text;
}

// Pads a line with blanks to `width` characters.
static void PadTo(std::string& line, size_t width) {
    if (line.size() < width) line.append(width - line.size(), ' ');
}

// Name of the procedure called at a code address, or the address itself.
static void PutCallTarget(std::string& line, uint32_t address, const VmCodeContext* context) {
    auto proc = context != nullptr ? context->ProcedureAt(address) : std::nullopt;
    if (!proc) {
        Put(line, "%04x", unsigned(address));
        return;
    }
    if (!proc->owner.empty()) Put(line, "%s::", proc->owner.c_str());
    Put(line, "%s (%04x)", proc->name.c_str(), unsigned(address));
}

// Unsigned immediate in hex and decimal, plus its reading as a Single when a
// 4-byte value is a finite one.
static void PutImmediate(std::string& line, const VmInstrView& v) {
    unsigned digits = 2 * unsigned(v.length - 1);
    Put(line, "0x%0*lx (%lu", int(digits), (unsigned long)v.operand, (unsigned long)v.operand);
    if (v.length - 1 == 4) {
        float real;
        static_assert(sizeof real == sizeof v.operand);
        memcpy(&real, &v.operand, sizeof real);
        if (std::isfinite(real)) {
            char text[40];
            snprintf(text, sizeof text, "%.3g", double(real));
            line += ", ";
            line += text;
            if (strpbrk(text, "e.") == nullptr) line += ".0";
        }
    }
    line += ")";
}

// Port letter and the eight pin modes, bit 7 first: driven "0"/"1", pulled-up
// input "P", or tri-state input "T".
static void PutPortConfig(std::string& line, const VmInstrView& v) {
    uint8_t port = v.OperandByte(0), mask = v.OperandByte(1), value = v.OperandByte(2);
    if (port <= 'Z' - 'A')
        Put(line, "Port%c:\"", 'A' + port);
    else
        line += "unk:\"";
    for (int bit = 7; bit >= 0; --bit) {
        bool driven = mask >> bit & 1, high = value >> bit & 1;
        line += driven ? (high ? '1' : '0') : (high ? 'P' : 'T');
    }
    line += "\"";
}

// System call name with the item or register its operand names.
static void PutSysCall(std::string& line, const VmInstrView& v) {
    if (v.call == nullptr) {
        line += "unknown";
        return;
    }
    line += v.call->name;
    uint8_t item = v.OperandByte(1);
    if (v.call->operandFlags & VMF_SYSDATA) {
        const char* name = SysDataName(item);
        name ? Put(line, ".%s", name) : Put(line, ".%u", unsigned(item));
    } else if (v.call->operandFlags & VMF_PORTREG) {
        const char* prefix = PortRegisterPrefix(item);
        prefix ? Put(line, ".%s", prefix) : Put(line, ".%u", unsigned(item));
    }
}

// The operand of a complete instruction, by the first of its flags that applies.
static void PutOperand(std::string& line, const VmInstrView& v, uint32_t address,
                       const VmCodeContext* context) {
    uint16_t flags = v.op->operandFlags;
    uint32_t value = v.operand;
    if (flags & VMF_CALL)
        PutCallTarget(line, value & 0xFFFF, context);
    else if (flags & VMF_ABSOLUTE)
        Put(line, "%04x", unsigned(value));
    else if (flags & VMF_RELATIVE)
        Put(line, "%04x", unsigned((address + value + v.length) & 0xFFFF));
    else if (flags & (VMF_FRAME | VMF_STACK))
        Put(line, "%s%s%d", flags & VMF_FRAME ? "bp" : "sp", value & 0x8000 ? "" : "+",
            int(int16_t(value)));
    else if (flags & VMF_IMMEDIATE)
        PutImmediate(line, v);
    else if (flags & VMF_SIGNED8)
        Put(line, "%ld", long(int8_t(value)));
    else if (flags & VMF_SIGNED16)
        Put(line, "%ld", long(int16_t(value)));
    else if (flags & VMF_SIZESEL)
        line += SizeSelectorName(value);
    else if (flags & VMF_PORTCFG)
        PutPortConfig(line, v);
    else if (flags & VMF_SYSCALL)
        PutSysCall(line, v);
    else
        Put(line, "%04x", unsigned(value));
}

// The text of a counted string (the characters present), then its bytes beyond the
// first five in lines of five.
static void PutCountedString(std::string& line, const VmInstrView& v) {
    line += '"';
    for (size_t i = 2; i < v.available; ++i) {
        uint8_t c = v.bytes[i];
        line += c < 32 || c > 127 ? '.' : char(c);
    }
    line += '"';
    for (size_t i = 5; i < v.available; ++i) {
        if ((i - 5) % 5 == 0) line += "\n     ";
        Put(line, "%02x", unsigned(v.bytes[i]));
    }
}

// Where a listing goes when no file is given.
static FILE* ListingStream(FILE* file, const VmCodeContext* context) {
    if (file != nullptr) return file;
    return context != nullptr ? context->MessageStream() : stderr;
}

size_t DisassembleInstruction(const uint8_t* bytes, size_t count, uint32_t address, FILE* file,
                              const VmCodeContext* context) {
    VmInstrView v;
    if (!DecodeVmInstr(bytes, count, v)) return 0;
    std::string line;
    Put(line, "%04x ", unsigned(address));
    // Columns count from the end of the address, which grows past 4 digits above 0xFFFF.
    size_t mnemonicColumn = line.size() + 12;
    for (size_t i = 0; i < v.available && i < 5; ++i) Put(line, "%02x", unsigned(bytes[i]));
    PadTo(line, mnemonicColumn);
    line += v.op != nullptr ? v.op->mnemonic : "unknown";
    // An instruction cut off by the end of the bytes shows only what is there: the
    // bytes, and the characters of a counted string.
    bool string = v.op != nullptr && v.op->operandFlags & VMF_STRING;
    if (v.length > 1 && (string || v.Complete())) {
        if (!(v.op->operandFlags & VMF_SIZESEL)) {
            PadTo(line, mnemonicColumn + 14);
            line += ' ';
        }
        if (string)
            PutCountedString(line, v);
        else
            PutOperand(line, v, address, context);
    }
    line += '\n';
    fputs(line.c_str(), ListingStream(file, context));
    return v.available;
}

void DisassembleRange(const uint8_t* code, size_t size, size_t offset, size_t count,
                      uint32_t address, FILE* file, const VmCodeContext* context) {
    if (code == nullptr || offset >= size) return;
    size_t end = count < size - offset ? offset + count : size;
    while (offset < end) {
        size_t length = DisassembleInstruction(code + offset, end - offset, address, file, context);
        if (length == 0) break;
        offset += length;
        address += uint32_t(length);
    }
}

int DisassembleHexFile(const char* path, FILE* file, const VmCodeContext* context,
                       std::string* fault) {
    if (fault != nullptr) fault->clear();
    if (path == nullptr) return -1;
    // Only a regular file: a FIFO would block, a directory reads as nothing.
    FILE* in = OpenRegularFile(path, "r");
    if (in == nullptr) return -1;
    // The image is checked whole first, as a device's loader checks it: nothing of a
    // damaged image is listed.
    TqbImageReader reader;
    const bool sound = ReadTqbImage(in, reader);
    fclose(in);
    if (!sound) {
        if (fault != nullptr) *fault = reader.Fault();
        return HexFileFault;
    }
    const std::vector<uint8_t>& code = reader.Image().code;
    DisassembleRange(code.data(), code.size(), 0, code.size(), 0, ListingStream(file, context),
                     context);
    return 0;
}
