#include "image.h"

#include <simavr/sim_interrupts.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "common/util/numbers.h"

namespace avrsim {
namespace {

// The bytes of a record's line after its colon; false when a character is no hex digit.
bool HexBytes(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const unsigned char high = text[i], low = text[i + 1];
        if (!std::isxdigit(high) || !std::isxdigit(low)) return false;
        bytes.push_back(static_cast<uint8_t>(HexDigitValue(high) << 4 | HexDigitValue(low)));
    }
    return true;
}

// Adds the record's bytes to the run that ends where they start, or as a run of their own.
void Store(HexImage& image, uint32_t address, const uint8_t* data, size_t size) {
    auto run = image.upper_bound(address);
    if (run != image.begin()) {
        --run;
        if (run->first + run->second.size() == address) {
            run->second.insert(run->second.end(), data, data + size);
            return;
        }
    }
    image[address].assign(data, data + size);
}

}  // namespace

bool ReadHex(const char* path, HexImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    uint32_t base = 0;
    std::string line;
    for (unsigned number = 1; std::getline(in, line); number++) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(number);
        std::vector<uint8_t> r;
        if (line[0] != ':' || !HexBytes(line.substr(1), r) || r.size() < 5 ||
            r.size() != r[0] + 5u) {
            error = where + " is no Intel HEX record";
            return false;
        }
        uint8_t sum = 0;
        for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) {
            error = where + " has a wrong checksum";
            return false;
        }
        const uint32_t address = static_cast<uint32_t>(r[1] << 8 | r[2]);
        const uint8_t* data = r.data() + 4;
        switch (r[3]) {
        case 0: Store(image, base + address, data, r[0]); break;
        case 1: return true;
        case 2: base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 4; break;
        case 4: base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 16; break;
        case 3:
        case 5: break;  // a start address: the chip starts at its reset vector
        default:
            error = where + " is a record of an unknown type";
            return false;
        }
    }
    error = "has no end record: the file is cut short";
    return false;
}

namespace {

// The image's word at a byte address; an erased word where it holds none.
uint16_t Word(const HexImage& image, uint32_t address) {
    auto run = image.upper_bound(address);
    if (run == image.begin()) return 0xFFFF;
    --run;
    const uint32_t offset = address - run->first;
    if (offset + 1 >= run->second.size()) return 0xFFFF;
    return static_cast<uint16_t>(run->second[offset] | run->second[offset + 1] << 8);
}

bool IsJmp(uint16_t w) { return (w & 0xFE0E) == 0x940C; }
bool IsRjmp(uint16_t w) { return (w & 0xF000) == 0xC000; }

// The vectors the simulator gives the chip: at least this many.
unsigned KnownVectors(const avr_t* avr) {
    unsigned count = 0;
    for (unsigned i = 0; i < avr->interrupts.vector_count; i++)
        if (avr->interrupts.vector[i] && avr->interrupts.vector[i]->vector + 1u > count)
            count = avr->interrupts.vector[i]->vector + 1u;
    return count;
}

std::string Hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
    return text;
}

// Entries of four bytes: JMP, or an RJMP and a NOP where the linker relaxed the JMP.
unsigned FourByteEntries(const HexImage& image) {
    unsigned n = 0;
    for (;; n++) {
        const uint16_t w = Word(image, n * 4);
        if (!IsJmp(w) && !(IsRjmp(w) && Word(image, n * 4 + 2) == 0)) return n;
    }
}

// Entries of two bytes: RJMP.
unsigned TwoByteEntries(const HexImage& image) {
    unsigned n = 0;
    while (IsRjmp(Word(image, n * 2))) n++;
    return n;
}

// The vector table: entries of the chip's size, and as many as its vectors.
std::string ForeignVectors(const avr_t* avr, const std::string& chip, const HexImage& image) {
    const unsigned four = FourByteEntries(image), two = TwoByteEntries(image);
    const bool wide = avr->vector_size == 4;
    if (wide && two >= 2 && four < 2)
        return "its vector table has 2-byte entries, the " + chip + "'s 4-byte ones";
    if (!wide && four >= 2 && two < 2)
        return "its vector table has 4-byte entries, the " + chip + "'s 2-byte ones";
    const unsigned entries = wide ? four : two;
    const unsigned known = KnownVectors(avr);
    if (entries >= 2 && entries < known)
        return "its vector table has " + std::to_string(entries) + " entries, the " + chip +
               " has at least " + std::to_string(known) + " vectors";
    return "";
}

// Where the reset vector leads.
uint32_t ResetTarget(const HexImage& image) {
    const uint16_t w = Word(image, 0);
    if (IsJmp(w)) return ((static_cast<uint32_t>((w >> 3) & 0x3E) | (w & 1)) << 16 | Word(image, 2)) * 2;
    if (IsRjmp(w)) return static_cast<uint32_t>((1 + ((w & 0x0FFF) ^ 0x800) - 0x800) * 2) & 0xFFFF;
    return 0;
}

// The start-up code loads the stack pointer with the end of its chip's RAM (LDI r28 and
// r29, then OUT SPH and SPL): past this chip's end, it is another chip's.
std::string ForeignStack(const avr_t* avr, const std::string& chip, const HexImage& image) {
    int reg[32];
    for (int& r : reg) r = -1;
    int high = -1, low = -1;
    const uint32_t start = ResetTarget(image);
    for (uint32_t at = start; at < start + 32; at += 2) {
        const uint16_t w = Word(image, at);
        if ((w & 0xF000) == 0xE000) reg[16 + ((w >> 4) & 0x0F)] = ((w >> 4) & 0xF0) | (w & 0x0F);
        if ((w & 0xF800) != 0xB800) continue;
        const unsigned io = ((w >> 5) & 0x30) | (w & 0x0F), r = (w >> 4) & 0x1F;
        if (io == 0x3E) high = reg[r];
        if (io == 0x3D) low = reg[r];
    }
    if (high < 0 || low < 0) return "";
    const unsigned sp = static_cast<unsigned>(high << 8 | low);
    if (sp <= avr->ramend) return "";
    return "its start-up code sets the stack at " + Hex4(sp) + ", past the end of the " + chip +
           "'s RAM (" + Hex4(avr->ramend) + ")";
}

}  // namespace

std::string ForeignImage(const avr_t* avr, const std::string& chip, const HexImage& image) {
    if (image.empty()) return "it holds no bytes";
    const auto& last = *image.rbegin();
    const uint32_t end = last.first + static_cast<uint32_t>(last.second.size());
    if (end > avr->flashend + 1)
        return "it reaches " + Hex4(end - 1) + ", past the end of the " + chip + "'s Flash (" +
               Hex4(avr->flashend) + ")";
    std::string reason = ForeignVectors(avr, chip, image);
    if (reason.empty()) reason = ForeignStack(avr, chip, image);
    return reason;
}

}  // namespace avrsim
