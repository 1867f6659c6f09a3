/*
 * Interprets a small set of Xtensa instructions. Run steps until the program jumps to itself,
 * faults or uses up its steps; Step fetches at pc and hands the word to Narrow or Wide, which
 * change the registers and move pc on last. Data loads, stores and ROM calls go through the Bus,
 * and a refusal there ends the run with a fault text.
 */
#include "ravlet/tests/xtensa_core.h"

#include <cstdio>

namespace {

// Flips the sign bit, then subtracts it. With 12 bits, 0xFFC becomes 0x7FC, and less 0x800 that is
// -4. No bits above the given width may be set.
int32_t SignExtend(uint32_t value, unsigned bits) {
    uint32_t sign = 1u << (bits - 1);
    return int32_t((value ^ sign) - sign);
}

// Registers the call0 convention lets a routine change.
constexpr unsigned kFirstScratch = 2;
constexpr unsigned kLastScratch = 11;

}  // namespace

XtensaCore::Stop XtensaCore::Run(Bus& bus, uint32_t entry, uint64_t maxSteps) {
    pc = entry;
    fault.clear();
    for (uint64_t step = 0; step < maxSteps; step++) {
        bool halted = false;
        if (!Step(bus, halted)) return Stop::Fault;
        if (halted) return Stop::Halted;
    }
    return Stop::OutOfSteps;
}

// pc has not moved yet, so it names the failing instruction. The false result lets callers return
// this call directly.
bool XtensaCore::Failed(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "%s at 0x%08x", what, pc);
    fault = text;
    return false;
}

bool XtensaCore::Step(Bus& bus, bool& halted) {
    uint8_t bytes[3] = {};
    // Two bytes first: a narrow instruction may be the last in memory, where fetching three would
    // fail.
    if (!bus.Fetch(pc, bytes, 2)) return Failed("no instruction");
    // op0 of 8 and above marks a two-byte instruction.
    if ((bytes[0] & 15) >= 8) return Narrow(bytes[0] | bytes[1] << 8);
    if (!bus.Fetch(pc, bytes, 3)) return Failed("no instruction");
    return Wide(bus, bytes[0] | bytes[1] << 8 | uint32_t(bytes[2]) << 16, halted);
}

bool XtensaCore::Narrow(uint32_t word) {
    unsigned op0 = word & 15, t = word >> 4 & 15, s = word >> 8 & 15, r = word >> 12 & 15;
    switch (op0) {
    case 0xA:  // ADD.N
        a[r] = a[s] + a[t];
        break;
    case 0xB:  // ADDI.N: an immediate of 0 stands for -1
        a[r] = a[s] + (t == 0 ? uint32_t(-1) : t);
        break;
    case 0xD:  // MOV.N
        if (r != 0) return Failed("unknown narrow instruction");
        a[t] = a[s];
        break;
    default: return Failed("unknown narrow instruction");
    }
    pc += 2;
    return true;
}

bool XtensaCore::Wide(Bus& bus, uint32_t word, bool& halted) {
    unsigned op0 = word & 15, t = word >> 4 & 15, s = word >> 8 & 15, r = word >> 12 & 15;
    unsigned op1 = word >> 16 & 15, op2 = word >> 20 & 15, imm8 = word >> 16;
    uint32_t next = pc + 3;
    switch (op0) {
    case 0:
        if (op1 == 0 && op2 == 0 && r == 0 && t == 0xC)  // CALLX0
            return Call(bus, a[s]);
        if (op1 == 0 && op2 == 1)  // AND
            a[r] = a[s] & a[t];
        else if (op1 == 0 && op2 == 3)  // XOR
            a[r] = a[s] ^ a[t];
        else if (op1 == 0 && op2 == 6 && s == 0)  // NEG
            a[r] = 0 - a[t];
        else if (op1 == 1 && op2 == 4)  // SRLI
            a[r] = a[t] >> s;
        else if (op1 == 4 || op1 == 5)  // EXTUI
            a[r] = a[t] >> ((op1 & 1) << 4 | s) & ((2u << op2) - 1);
        else
            return Failed("unknown instruction");
        break;
    case 1: {  // L32R: a literal below the instruction
        // The offset is always negative, counted in words from pc + 3 rounded down to a multiple
        // of 4. At pc 0x40100011 with the field 0xFFFF that is 0x40100014 - 4 = 0x40100010.
        uint32_t address = ((pc + 3) & ~3u) + ((word >> 8 | 0xFFFF0000u) << 2);
        if (!bus.Load32(address, a[t])) return Failed("bad literal load");
        break;
    }
    case 2: {
        uint32_t address = a[s] + imm8;
        uint8_t byte = 0;
        if (r == 0) {  // L8UI
            if (!bus.Load8(address, byte)) return Failed("bad byte load");
            a[t] = byte;
        } else if (r == 6) {  // S32I
            if (!bus.Store32(a[s] + imm8 * 4, a[t])) return Failed("bad word store");
        } else if (r == 0xA) {  // MOVI
            a[t] = uint32_t(SignExtend(s << 8 | imm8, 12));
        } else if (r == 0xC) {  // ADDI
            a[t] = a[s] + uint32_t(SignExtend(imm8, 8));
        } else {
            return Failed("unknown instruction");
        }
        break;
    }
    case 6:
        if ((t & 3) == 0) {  // J
            uint32_t target = pc + 4 + uint32_t(SignExtend(word >> 6, 18));
            // A jump to itself is how a program ends; its offset field is -4, which cancels the 4
            // added to pc.
            halted = target == pc;
            next = target;
        } else if (t == 5) {  // BNEZ
            if (a[s] != 0) next = pc + 4 + uint32_t(SignExtend(word >> 12, 12));
        } else {
            return Failed("unknown instruction");
        }
        break;
    default: return Failed("unknown instruction");
    }
    pc = next;
    return true;
}

// Only calls into the ROM: the routine runs, then the registers it may change hold
// rubbish, as on the chip.
bool XtensaCore::Call(Bus& bus, uint32_t target) {
    a[0] = pc + 3;
    if (!bus.CallRom(target, a)) return Failed("call to an unknown routine");
    // Starts at a3, since a2 holds the routine's result. A program that counts on a3 to a11 after
    // a call then reads values such as 0xDEAD0003.
    for (unsigned i = kFirstScratch + 1; i <= kLastScratch; i++) a[i] = 0xDEAD0000 + i;
    pc = a[0];
    return true;
}
