// A small interpreter of the Xtensa instructions that the flash reader is made of,
// so that the simulated loader runs the very program the tool uploads, with the
// ROM routines it calls supplied by the loader. Any other instruction stops the
// run as a fault, as does a byte load from instruction RAM (the chip allows only
// whole words there).
#pragma once

#include <cstdint>
#include <string>

class XtensaCore {
public:
    // The chip around the core: its memories and its ROM routines.
    class Bus {
    public:
        virtual ~Bus() = default;
        virtual bool Fetch(uint32_t address, uint8_t* bytes, unsigned count) = 0;
        virtual bool Load8(uint32_t address, uint8_t& value) = 0;
        virtual bool Load32(uint32_t address, uint32_t& value) = 0;
        virtual bool Store32(uint32_t address, uint32_t value) = 0;
        // Runs the ROM routine at an address with the arguments in a2 and up;
        // false when there is none. Its result goes to a2.
        virtual bool CallRom(uint32_t address, uint32_t (&regs)[16]) = 0;
    };

    enum class Stop { Halted, Fault, OutOfSteps };

    // Runs from the entry until the program jumps to itself (it has nothing more to
    // do), faults, or has run the given number of instructions.
    Stop Run(Bus& bus, uint32_t entry, uint64_t maxSteps);
    // What made a run fault.
    const std::string& Fault() const { return fault; }

private:
    bool Step(Bus& bus, bool& halted);
    bool Wide(Bus& bus, uint32_t word, bool& halted);
    bool Narrow(uint32_t word);
    bool Call(Bus& bus, uint32_t target);
    bool Failed(const char* what);

    uint32_t a[16] = {};
    uint32_t pc = 0;
    std::string fault;
};
