// What the ATxmega image tests share: building a program with the compiler for a chip and
// reading its symbols, its disassembled image and the stores of its routines. The
// simulator runs no ATxmega core, so these tests look at what can be seen without running.
#ifndef VANDREL_RUNTIME_TESTS_XMEGA_BUILD_H
#define VANDREL_RUNTIME_TESTS_XMEGA_BUILD_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace vdxmega {

inline const std::string Data = VANDREL_TEST_DATA;
inline const std::string Source = VANDREL_SOURCE_DIR;

// One instruction of a disassembly: its address and its text ("sts 0x08A6, r24").
struct Instruction {
    uint32_t address;
    std::string text;
};

// A store to data memory: its address and the value stored, -1 when the tracker does not
// know it.
using Write = std::pair<uint32_t, int>;

struct XmegaBuild {
    vdtest::RunResult compile;
    std::map<std::string, uint32_t> symbols;
    std::vector<Instruction> code;
    std::string map, eeprom;  // the map file and the ".eep" beside the image

    // The instructions from a symbol to the next symbol of the image.
    std::string Routine(const std::string& name) const {
        auto found = symbols.find(name);
        if (found == symbols.end()) return "";
        uint32_t end = UINT32_MAX;
        for (const auto& [other, address] : symbols)
            if (address > found->second && address < end) end = address;
        std::string text;
        for (const Instruction& i : code)
            if (i.address >= found->second && i.address < end) text += i.text + "\n";
        return text;
    }

    // Whether the routine's code names the symbol's address (a call or jump to it); false
    // when the image has no such symbol.
    bool Calls(const std::string& routine, const std::string& symbol) const;

    // Whether the interrupt vector jumps to the routine, which is not the start-up code's
    // catch-all (the weak vectors of a chip are all aliases of that).
    bool Serves(uint32_t vector, const std::string& routine) const {
        auto found = symbols.find(routine), other = symbols.find("__bad_interrupt");
        return found != symbols.end() && JumpTarget(vector * 4) == found->second &&
               (other == symbols.end() || other->second != found->second);
    }

    // The target of the jump at an address, or 0.
    uint32_t JumpTarget(uint32_t address) const {
        for (const Instruction& i : code) {
            if (i.address != address) continue;
            const size_t at = i.text.rfind("0x");
            if (i.text.find("jmp") == std::string::npos || at == std::string::npos) return 0;
            return static_cast<uint32_t>(std::stoul(i.text.substr(at), nullptr, 16));
        }
        return 0;
    }
};

// Whether the compiler took the program, with its messages when it did not.
testing::AssertionResult Compiled(const XmegaBuild& build);

// One chip of each group and the data address of its I/O timer, the pin timing's and a
// sound's (the device table's: A1 TCF1, A3 and A3B TCE1, A4 and A4U TCE0, D3 TCF0, D4 TCE0).
struct IoTimerChip {
    const char* device;
    uint32_t ioTimer;
};
inline constexpr IoTimerChip IoTimerChips[] = {{"atxmega128a1", 0xB40},  {"atxmega128a3", 0xA40},
                                               {"atxmega256a3b", 0xA40}, {"atxmega32a4", 0xA00},
                                               {"atxmega128a4u", 0xA00}, {"atxmega128d3", 0xB00},
                                               {"atxmega64d4", 0xA00}};

// The stores of a run of straight-line code, with the addresses and values the tracker can
// follow (see xmega_build.cpp).
std::vector<Write> RegisterWrites(const std::string& code);

// Whether the stores hold one to the address, of the value when it is not -1.
bool Stores(const std::vector<Write>& writes, uint32_t address, int value = -1);

// {routine, register address, value (-1: any)}: a store a routine must hold.
struct Store {
    const char* routine;
    uint32_t address;
    int value;
};

// Expects each store among its routine's straight-line stores, showing the routine's code
// when one is missing.
void ExpectStores(const XmegaBuild& build, const std::vector<Store>& stores);

// Compiles a program for the device after the options of its first line, a chip at 32 MHz
// with a 1 kHz clock tick (a TQ model keeps its own clock), and reads its symbols and its
// image.
XmegaBuild Build(const vdtest::ScratchDir& dir, const std::string& program,
                 const std::string& device, const std::vector<std::string>& extra = {});

}  // namespace vdxmega

#endif
