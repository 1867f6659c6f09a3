// An X-10 power-line interface on port B: bit 2 carries the zero crossings of 60 Hz mains
// (a square wave, an edge each 8333 us), bit 3 is its mode pin, bit 4 shows a lamp module
// on the line and bit 5 is its receive pin (the ATmega328P's pins 16 to 19; the stamp
// language's pins 8 to 11). The zero crossings also come on port D bits 0 and 2, the X-10
// interrupt pins (INT0) of the ATmega2560 and the ATmega328P. The mains run while the mode
// pin is an output and port B's zero-crossing pin an input, so that programs without X-10
// never see them. The line carries a burst while the mode pin is high, and the receive pin
// is high while it does. 500 us after each zero crossing the interface reads the line: a
// burst is a 1. Of the frames on the line (start
// code 1110, then the house code's four bits and the key code's five, each bit followed by
// its complement) the lamp, house A unit 1, takes its address (A1; another unit of house A
// clears it), On and Off while addressed, and All Units Off and All Lights On of house A;
// it drives its pin high while it is on.
#include "x10.h"

#include <simavr/avr_ioport.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_irq.h>
#include <simavr/sim_time.h>

#include <cstdint>

namespace avrsim {
namespace {

constexpr uint8_t CrossingBit = 2, ModeBit = 3, LampBit = 4, ReceiveBit = 5;
constexpr uint32_t HalfCycleUs = 8333, SampleUs = 500;
// House A and unit 1 as the line sends them.
constexpr uint8_t LampHouse = 0x6, LampUnit = 0x6 << 1;

struct Interface {
    avr_t* avr = nullptr;
    avr_irq_t* crossing = nullptr;
    avr_irq_t* interrupts[2] = {};
    avr_irq_t* mode = nullptr;
    avr_irq_t* lamp = nullptr;
    avr_irq_t* receive = nullptr;
    bool running = false;
    uint32_t bits = 0;  // the last 22 half cycles, the latest in bit 0
    bool addressed = false;
};

Interface x10;

// Takes the frame the last 22 half cycles hold, if they hold one.
void Frame() {
    constexpr uint32_t Mask = (1u << 22) - 1;
    const uint32_t bits = x10.bits & Mask;
    if (bits >> 18 != 0xE) return;
    uint16_t code = 0;
    for (int pair = 8; pair >= 0; pair--) {
        const uint32_t two = (bits >> (pair * 2)) & 3;
        if (two != 2 && two != 1) return;
        code = uint16_t(code << 1 | (two == 2 ? 1 : 0));
    }
    x10.bits = 0;
    const uint8_t house = uint8_t(code >> 5), key = uint8_t(code & 0x1F);
    if (house != LampHouse) return;
    if (!(key & 1)) {
        x10.addressed = key == LampUnit;
        return;
    }
    const uint8_t function = key >> 1;
    if (function == 0 || (function == 3 && x10.addressed)) avr_raise_irq(x10.lamp, 0);
    if (function == 1 || (function == 2 && x10.addressed)) avr_raise_irq(x10.lamp, 1);
}

avr_cycle_count_t Sample(avr_t*, avr_cycle_count_t, void*) {
    x10.bits = x10.bits << 1 | (x10.mode->value ? 1 : 0);
    Frame();
    return 0;
}

avr_cycle_count_t Crossing(avr_t* avr, avr_cycle_count_t when, void*) {
    const uint32_t level = x10.crossing->value ? 0 : 1;
    avr_raise_irq(x10.crossing, level);
    for (avr_irq_t* pin : x10.interrupts)
        if (pin) avr_raise_irq(pin, level);
    avr_cycle_timer_register_usec(avr, SampleUs, Sample, nullptr);
    return when + avr_usec_to_cycles(avr, HalfCycleUs);
}

void Mode(struct avr_irq_t*, uint32_t value, void*) {
    if (x10.running) avr_raise_irq(x10.receive, value ? 1 : 0);
}

void Direction(struct avr_irq_t*, uint32_t value, void*) {
    if (x10.running || !((value >> ModeBit) & 1) || ((value >> CrossingBit) & 1)) return;
    x10.running = true;
    avr_cycle_timer_register_usec(x10.avr, HalfCycleUs, Crossing, nullptr);
}

}  // namespace

void AttachX10(avr_t* avr) {
    x10.avr = avr;
    x10.crossing = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), CrossingBit);
    x10.mode = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), ModeBit);
    x10.lamp = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), LampBit);
    x10.receive = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), ReceiveBit);
    x10.interrupts[0] = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 0);
    x10.interrupts[1] = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 2);
    avr_irq_t* direction =
        avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_DIRECTION_ALL);
    if (!x10.crossing || !x10.mode || !x10.lamp || !x10.receive || !direction) return;
    avr_irq_register_notify(direction, Direction, nullptr);
    avr_irq_register_notify(x10.mode, Mode, nullptr);
}

}  // namespace avrsim
