#include "pin_console.h"

#include <simavr/avr_ioport.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_irq.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "usart.h"

namespace avrsim {

bool PinConsole::Attach(avr_t* avr, char port, int bit, uint32_t baud) {
    avr_ = avr;
    pin_ = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(port), bit);
    if (!pin_) {
        std::fprintf(stderr, "avrsim: the chip has no pin %c%d\n", port, bit);
        return false;
    }
    name_ = std::string(1, port) + std::to_string(bit);
    baud_ = baud;
    bitCycles_ = static_cast<double>(avr->frequency) / baud;
    avr_irq_register_notify(pin_, OnEdge, this);
    return true;
}

void PinConsole::OnEdge(struct avr_irq_t*, uint32_t value, void* param) {
    static_cast<PinConsole*>(param)->Edge(value != 0);
}

avr_cycle_count_t PinConsole::OnSample(avr_t*, avr_cycle_count_t when, void* param) {
    return static_cast<PinConsole*>(param)->Sample(when);
}

void PinConsole::Edge(bool high) {
    if (high == high_) return;
    high_ = high;
    if (receiving_)
        CheckEdge();
    else if (!high)
        StartFrame();
}

// The falling edge of a start bit: each bit is read in its middle from here on, the start
// bit's own first. A line high again there had a glitch, no start bit, as a terminal's
// receiver finds.
void PinConsole::StartFrame() {
    receiving_ = true;
    start_ = lastEdge_ = avr_->cycle;
    bit_ = -1;
    byte_ = 0;
    strayed_ = false;
    const auto middle = static_cast<avr_cycle_count_t>(std::llround(0.5 * bitCycles_));
    avr_cycle_timer_register(avr_, middle, OnSample, this);
}

// An edge inside a frame falls on a bit boundary at the terminal's speed: off by no more
// than the speed tolerance over the bits before it, and a cycle either way.
void PinConsole::CheckEdge() {
    if (bit_ < 0) return;
    const avr_cycle_count_t now = avr_->cycle;
    const auto gap = now - lastEdge_;
    if (gap > 0 && (shortest_ == 0 || gap < shortest_)) shortest_ = gap;
    lastEdge_ = now;
    const double at = static_cast<double>(now - start_);
    const double boundary = std::max(1.0, std::round(at / bitCycles_)) * bitCycles_;
    if (std::fabs(at - boundary) > SpeedTolerance * boundary + 1) strayed_ = true;
}

avr_cycle_count_t PinConsole::Sample(avr_cycle_count_t when) {
    if (bit_ < 0 && high_) {
        receiving_ = false;
        return 0;
    }
    if (bit_ < 0) {
        bit_ = 0;
        return when + static_cast<avr_cycle_count_t>(std::llround(bitCycles_));
    }
    if (bit_ < 8) {
        byte_ = static_cast<uint8_t>((byte_ >> 1) | (high_ ? 0x80 : 0));
        bit_++;
        return when + static_cast<avr_cycle_count_t>(std::llround(bitCycles_));
    }
    EndFrame();
    return 0;
}

// At the stop bit's middle: the byte shows when its edges kept time and the line is high.
void PinConsole::EndFrame() {
    receiving_ = false;
    if (strayed_) {
        const double span = static_cast<double>(lastEdge_ - start_);
        strayedFrames_++;
        strayedSpan_ += span;
        strayedBits_ += std::max(1.0, std::round(span / static_cast<double>(shortest_)));
    } else if (!high_) {
        unstopped_++;
    } else {
        console_.Put(byte_);
    }
}

void PinConsole::Finish() {
    if (strayedFrames_) {
        const double rate = static_cast<double>(avr_->frequency) * strayedBits_ / strayedSpan_;
        losses_.Add("sent on pin " + name_ + " at about " + Baud(rate) +
                        " baud, the terminal listens at " + std::to_string(baud_),
                    strayedFrames_);
    }
    losses_.Add("sent on pin " + name_ + " without a stop bit", unstopped_);
}

// A line of text sends a start bit a byte: a dozen falls are a few words.
constexpr unsigned LineFalls = 12;

void PinWatch::Attach(avr_t* avr) {
    avr_ = avr;
    for (avr_io_t* io = avr->io_port; io; io = io->next)
        if (std::strcmp(io->kind, "port") == 0) ports_.emplace_back();
    size_t next = 0;
    for (avr_io_t* io = avr->io_port; io; io = io->next) {
        if (std::strcmp(io->kind, "port") != 0) continue;
        const auto* module = reinterpret_cast<avr_ioport_t*>(io);
        Port& port = ports_[next++];
        port.owner = this;
        port.name = module->name;
        port.ddr = module->r_ddr;
        avr_irq_t* write =
            avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(module->name), IOPORT_IRQ_REG_PORT);
        if (write) avr_irq_register_notify(write, OnWrite, &port);
    }
}

// A write of the port register: the output bits it takes from high to low.
void PinWatch::OnWrite(struct avr_irq_t*, uint32_t value, void* param) {
    auto& port = *static_cast<Port*>(param);
    const uint8_t outputs = port.owner->avr_->data[port.ddr];
    const uint8_t falling = static_cast<uint8_t>(port.last & ~value & outputs);
    for (int bit = 0; bit < 8; bit++)
        if (falling >> bit & 1) port.falls[bit]++;
    port.last = static_cast<uint8_t>(value);
}

std::string PinWatch::Busiest() const {
    std::string pin;
    unsigned most = LineFalls - 1;
    for (const Port& port : ports_)
        for (int bit = 0; bit < 8; bit++)
            if (port.falls[bit] > most) {
                most = port.falls[bit];
                pin = std::string(1, port.name) + std::to_string(bit);
            }
    return pin;
}

}  // namespace avrsim
