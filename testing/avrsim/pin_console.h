// A console on a pin (-p): frames of a start bit, eight data bits and a stop bit, idle high,
// read as a terminal at -b's speed reads them. A frame whose edges stray from that speed's
// bit times, or that has no stop bit, shows nothing and counts in the losses.
#pragma once

#include <simavr/sim_avr.h>

#include <cstdint>
#include <string>
#include <vector>

#include "losses.h"
#include "testing/support/terminal_lines.h"

namespace avrsim {

class PinConsole {
public:
    PinConsole(vdtest::TerminalLines& console, Losses& losses) : console_(console), losses_(losses) {}
    PinConsole(const PinConsole&) = delete;
    PinConsole& operator=(const PinConsole&) = delete;

    // False, having said why, when the chip lacks the pin.
    bool Attach(avr_t* avr, char port, int bit, uint32_t baud);
    // Counts the frames that showed nothing in the losses.
    void Finish();

private:
    vdtest::TerminalLines& console_;
    Losses& losses_;
    avr_t* avr_ = nullptr;
    avr_irq_t* pin_ = nullptr;
    std::string name_;
    uint32_t baud_ = 0;
    double bitCycles_ = 0;
    bool high_ = true;
    // The frame being read: its start, the bit read next (-1 the start bit), the byte so
    // far, whether an edge strayed, its last edge.
    bool receiving_ = false;
    avr_cycle_count_t start_ = 0;
    int bit_ = 0;
    uint8_t byte_ = 0;
    bool strayed_ = false;
    avr_cycle_count_t lastEdge_ = 0;
    // The frames that strayed from the terminal's bit times: how many, their spans from
    // the start edge to the last, and the sender's bits in those spans, counted in the
    // shortest time between two edges of any frame (one of the sender's bits).
    avr_cycle_count_t shortest_ = 0;
    unsigned strayedFrames_ = 0;
    double strayedSpan_ = 0;
    double strayedBits_ = 0;
    unsigned unstopped_ = 0;

    void Edge(bool high);
    void StartFrame();
    void CheckEdge();
    avr_cycle_count_t Sample(avr_cycle_count_t when);
    void EndFrame();

    static void OnEdge(struct avr_irq_t*, uint32_t value, void* param);
    static avr_cycle_count_t OnSample(avr_t*, avr_cycle_count_t when, void* param);
};

// The output pins the program drives low, counted: a program whose console is on a pin
// it was not run with (-p) shows which.
class PinWatch {
public:
    void Attach(avr_t* avr);
    // The pin driven low most often, as "B1", when often enough for a line of text; else
    // empty.
    std::string Busiest() const;

private:
    struct Port {
        PinWatch* owner = nullptr;
        char name = 0;
        uint16_t ddr = 0;
        uint8_t last = 0;
        unsigned falls[8] = {};
    };
    avr_t* avr_ = nullptr;
    std::vector<Port> ports_;

    static void OnWrite(struct avr_irq_t*, uint32_t value, void* param);
};

}  // namespace avrsim
