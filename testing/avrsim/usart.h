// The chip's hardware serial ports as strict as the chip: a byte leaves a port only while
// its transmitter is on, and reaches the terminal only at the terminal's speed and frame
// (8 data bits, no parity); a byte reaches a port only while its receiver is on. The console's port (USART 0, or USART 1 on
// a chip without USART 0) talks to the terminal, at -b's speed; every other port is wired
// back to itself. What a chip would not have carried is counted in the losses.
#pragma once

#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "losses.h"
#include "testing/support/terminal_lines.h"

namespace avrsim {

// A port's speed is the terminal's when it lies within this share of it: about what a
// frame of ten bits tolerates between its two ends.
constexpr double SpeedTolerance = 0.025;

// Whether a sender's rate is close enough to the receiver's for its frames to read right.
bool SameSpeed(double rate, double terminal);

class Usarts {
public:
    Usarts(avr_t* avr, uint32_t baud, vdtest::TerminalLines& console, Losses& losses);
    Usarts(const Usarts&) = delete;
    Usarts& operator=(const Usarts&) = delete;
    ~Usarts();

    // Takes the ports over from the simulator, each in the chip's reset state (off).
    void Attach();
    // The terminal types the text, one byte a frame at its speed, from 1 ms on.
    void Type(const char* text);
    // Whether the program wrote any port's data register.
    bool AnyWritten() const { return written_ > 0; }

    struct Port;

private:
    avr_t* avr_;
    uint32_t baud_;
    vdtest::TerminalLines& console_;
    Losses& losses_;
    std::vector<std::unique_ptr<Port>> ports_;
    Port* consolePort_ = nullptr;
    const char* typed_ = nullptr;
    unsigned written_ = 0;

    static void DataWrite(avr_t* avr, avr_io_addr_t addr, uint8_t v, void* param);
    static void Output(struct avr_irq_t*, uint32_t value, void* param);
    static avr_cycle_count_t TypeNext(avr_t* avr, avr_cycle_count_t when, void* param);
};

}  // namespace avrsim
