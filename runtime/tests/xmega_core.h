// A small AVR core for the ATxmega image tests: it runs one routine of a built image, from
// the disassembly the build reads, over a flat data memory whose peripheral registers are
// plain bytes, and records every store. The simulator runs no ATxmega core; this one runs
// the integer and floating-point code the runtime's routines compile to, so that the
// registers a routine computes from its arguments (a timer by its number, a pin by its
// code) can be seen.
#ifndef VANDREL_RUNTIME_TESTS_XMEGA_CORE_H
#define VANDREL_RUNTIME_TESTS_XMEGA_CORE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/tests/xmega_build.h"

namespace vdxmega {

class XmegaCore {
public:
    // The image's code, its program memory from the Intel HEX file and its initialised data
    // copied to RAM as the start-up code copies it.
    XmegaCore(const XmegaBuild& build, const std::string& hexFile);

    // Runs the routine at the symbol with byte, word or float arguments placed as avr-gcc
    // passes them; answers r25:r24 (r24 alone when the routine answers a byte). Stores made
    // while it runs are appended to writes(). An unknown instruction, a run of more than
    // `limit` steps or an unknown symbol ends it with `error` set, and the core runs nothing
    // more.
    struct Arg {
        uint32_t value;
        int size;  // bytes: 1, 2 or 4
    };
    uint16_t Call(const std::string& routine, const std::vector<Arg>& args,
                  uint32_t limit = 2000000);

    uint8_t& Data(uint32_t address) { return data_[address & 0xffff]; }
    const std::vector<Write>& writes() const { return writes_; }
    void ClearWrites() { writes_.clear(); }
    const std::string& error() const { return error_; }

    // The value last stored at an address during the recorded stores; -1 for none.
    int LastStore(uint32_t address) const;

private:
    struct Op {
        std::string name, a, b;
        uint32_t target = 0;  // a branch's, call's or jump's target address
    };
    bool Step();
    uint16_t Pair(int low) const { return static_cast<uint16_t>(r_[low] | r_[low + 1] << 8); }
    void SetPair(int low, uint16_t value);
    void Store(uint32_t address, uint8_t value);
    void Push(uint8_t value);
    uint8_t Pop();
    uint8_t Sreg() const;
    void SetSreg(uint8_t value);
    void Logic(uint8_t result);
    uint8_t Subtract(uint8_t d, uint8_t r, bool carry, bool keepZero);
    uint8_t Add(uint8_t d, uint8_t r, bool carry);

    std::map<uint32_t, Op> code_;
    std::map<uint32_t, uint32_t> next_;
    std::map<std::string, uint32_t> symbols_;
    std::vector<uint8_t> flash_, data_;
    std::vector<Write> writes_;
    uint8_t r_[32] = {};
    bool c_ = false, z_ = false, n_ = false, v_ = false, s_ = false, h_ = false, t_ = false,
         i_ = false;
    uint32_t pc_ = 0;
    int pcBytes_ = 3;  // the return address's bytes
    std::string error_;
};

}  // namespace vdxmega

#endif
