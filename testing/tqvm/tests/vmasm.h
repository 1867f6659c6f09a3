// A tiny TQVM assembler for tests, over the instruction table: one instruction per line
// ("MNEMONIC operand"), labels written "name:", ";" starts a comment. Operands: numbers
// (decimal, 0x hex, negative), labels (branches get their relative offset, every other
// instruction the label's address), "text" for PSHI_S, a system call name for SCALL
// (with its own operand after it: SCALL SYSDATA 9), and for PORT_CFG three numbers.
// "DB n n ..." places bytes. Faults of the text throw std::runtime_error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/util/crc16.h"
#include "compiler/output/vminstr.h"

namespace vmasm {

// Scans up to the row with an empty mnemonic that ends the table. An unknown name gives nullptr,
// which Assemble turns into an exception.
inline const VmOp* OpNamed(const std::string& name) {
    for (const VmOp* row = VmOpTable; row->mnemonic[0] != '\0'; ++row)
        if (name == row->mnemonic) return row;
    return nullptr;
}

// An empty name also gives nullptr, as the closing row is never compared; a SCALL without a name
// relies on this.
inline const VmSysCallRow* CallNamed(const std::string& name) {
    for (const VmSysCallRow* row = VmSysCallTable; row->name[0] != '\0'; ++row)
        if (name == row->name) return row;
    return nullptr;
}

// One source line before evaluation. Label or mnemonic may be empty, but Parse keeps no line where
// both are.
struct Line {
    std::string label, mnemonic;
    std::vector<std::string> operands;
};

inline std::vector<Line> Parse(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        Line line;
        bool quoted = false;
        std::string word;
        std::vector<std::string> words;
        // The added space closes the last word of the line.
        for (char c : raw + " ") {
            // The quotes stay in the word, and blanks, commas and semicolons between them do not
            // split it.
            if (c == '"') quoted = !quoted;
            if (!quoted && c == ';') break;
            if (!quoted && (c == ' ' || c == '\t' || c == ',')) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        // A comment leaves the loop before its preceding word is stored, as in "RET;done", so that
        // word is saved here.
        if (!word.empty() && word != " ") words.push_back(word);
        // An instruction may follow its label on the same line; with the label removed, the
        // mnemonic comes first again.
        if (!words.empty() && words[0].back() == ':') {
            line.label = words[0].substr(0, words[0].size() - 1);
            words.erase(words.begin());
        }
        if (!words.empty()) {
            line.mnemonic = words[0];
            line.operands.assign(words.begin() + 1, words.end());
        }
        if (!line.label.empty() || !line.mnemonic.empty()) lines.push_back(line);
    }
    return lines;
}

// Labels win over numbers. Base 0 lets stoll read the prefix, so 0x10 is 16, but a leading zero
// means octal and 010 is 8. Trailing characters, as in "12ab", throw.
inline int64_t Number(const std::string& text, const std::map<std::string, uint32_t>& labels) {
    auto found = labels.find(text);
    if (found != labels.end()) return found->second;
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(text, &used, 0);
    } catch (...) {
        used = 0;
    }
    if (used != text.size()) throw std::runtime_error("not a number or label: " + text);
    return value;
}

// Writes the low byte first and drops what exceeds the size. Negative values come out in two's
// complement: -8 in two bytes is F8 FF.
inline void Put(std::vector<uint8_t>& out, int64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i, value >>= 8) out.push_back(uint8_t(value));
}

// Code placed at `origin`.
inline std::vector<uint8_t> Assemble(const std::string& text, uint32_t origin = 0) {
    std::vector<Line> lines = Parse(text);
    std::map<std::string, uint32_t> labels;
    std::vector<uint8_t> out;
    // The first pass emits zeros for operands and only fixes the label addresses; the second can
    // then resolve forward references. This works because an instruction's length never depends on
    // an operand's value.
    for (int pass = 0; pass < 2; ++pass) {
        out.clear();
        for (const Line& line : lines) {
            if (!line.label.empty()) labels[line.label] = origin + uint32_t(out.size());
            if (line.mnemonic.empty()) continue;
            if (line.mnemonic == "DB") {
                for (const std::string& o : line.operands)
                    Put(out, pass == 0 ? 0 : Number(o, labels), 1);
                continue;
            }
            const VmOp* op = OpNamed(line.mnemonic);
            if (op == nullptr) throw std::runtime_error("unknown mnemonic " + line.mnemonic);
            uint32_t at = origin + uint32_t(out.size());
            out.push_back(uint8_t(op->opcode));
            // Values are looked up only in the second pass, but a missing operand throws in the
            // first.
            auto operand = [&](size_t i) -> int64_t {
                if (i >= line.operands.size())
                    throw std::runtime_error("missing operand of " + line.mnemonic);
                return pass == 0 ? 0 : Number(line.operands[i], labels);
            };
            if (op->operandFlags & VMF_STRING) {
                std::string s = line.operands.empty() ? "\"\"" : line.operands[0];
                // Removes the quotes that Parse kept.
                s = s.substr(1, s.size() - 2);
                // The length is a single byte, so a literal may have at most 255 characters.
                out.push_back(uint8_t(s.size()));
                out.insert(out.end(), s.begin(), s.end());
            } else if (op->operandFlags & VMF_SYSCALL) {
                const VmSysCallRow* call = CallNamed(line.operands.empty() ? "" : line.operands[0]);
                if (call == nullptr)
                    throw std::runtime_error("unknown system call in " + line.mnemonic);
                out.push_back(uint8_t(call->number));
                // Operand 0 is the call's name, so its own value is operand 1.
                if (call->operandBytes != 0) Put(out, operand(1), call->operandBytes);
            } else if (op->operandFlags & VMF_PORTCFG) {
                for (size_t i = 0; i < 3; ++i) Put(out, operand(i), 1);
            } else if (op->operandFlags & VMF_RELATIVE) {
                // The offset counts from the next instruction. With a one-byte operand, a branch
                // to itself at 0 gives 0 - (0 + 1 + 1) = -2.
                Put(out, operand(0) - (at + 1 + op->operandBytes), op->operandBytes);
            } else if (op->operandBytes != 0) {
                Put(out, operand(0), op->operandBytes);
            }
        }
    }
    return out;
}

// The text of a download image holding `code`, with the header that describes it.
inline std::string ImageText(const std::vector<uint8_t>& code) {
    // Builds one Intel HEX line. The sum covers the count, both address bytes, the type and the
    // data, and its negated low byte closes the line.
    auto record = [](unsigned type, size_t at, const uint8_t* bytes, size_t n) {
        char pair[16];
        unsigned sum = unsigned(n) + (at >> 8 & 0xFF) + (at & 0xFF) + type;
        std::snprintf(pair, sizeof pair, ":%02x%04x%02x", unsigned(n), unsigned(at), type);
        std::string line = pair;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(pair, sizeof pair, "%02x", unsigned(bytes[i]));
            line += pair;
            sum += bytes[i];
        }
        std::snprintf(pair, sizeof pair, "%02x\n", unsigned(-sum & 0xFF));
        return line + pair;
    };
    std::string text;
    // Splits the code into records of 16 bytes, the last one shorter: 20 bytes give 16 and 4.
    // Empty code gives no data record.
    for (size_t at = 0; at < code.size(); at += 16)
        text += record(0x00, at, code.data() + at, code.size() - at < 16 ? code.size() - at : 16);
    // The Persistent header holds the code's size and CRC, as a loader checks them.
    uint16_t crc = 0;
    const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(crc, code.data(), int(code.size()));
    // The two zero bytes are part of the checksum; without them the stored CRC would be different.
    Crc16UpdateBlock(crc, zeros, 2);
    const uint8_t header[4] = {uint8_t(code.size()), uint8_t(code.size() >> 8), uint8_t(crc),
                               uint8_t(crc >> 8)};
    return text + record(0x56, 8, header, 4) + ":00000001ff\n";
}

}  // namespace vmasm
