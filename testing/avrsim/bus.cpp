// A memory of 256 bytes on a parallel bus, on chips with a port A (the ATmega2560): port A
// carries addresses and data, port C bit 2 is the address latch, bit 4 the read strobe and
// bit 5 the write strobe (both low while active). The memory takes as its address the byte
// the port drives when the latch falls, puts the addressed byte on the port when the read
// strobe falls, and stores the byte the port drives when the write strobe rises.
#include "bus.h"

#include <simavr/avr_ioport.h>
#include <simavr/sim_irq.h>

#include <cstdint>

namespace avrsim {
namespace {

constexpr uint8_t LatchBit = 2, ReadBit = 4, WriteBit = 5;

struct BusMemory {
    avr_irq_t* data[8] = {};
    uint8_t driven = 0;  // what the processor writes to port A
    uint8_t address = 0;
    uint8_t bytes[256] = {};
};

BusMemory memory;

void PortA(struct avr_irq_t*, uint32_t value, void*) { memory.driven = uint8_t(value); }

void Latch(struct avr_irq_t*, uint32_t value, void*) {
    if (!value) memory.address = memory.driven;
}

void Read(struct avr_irq_t*, uint32_t value, void*) {
    if (value) return;
    for (uint8_t bit = 0; bit < 8; bit++)
        avr_raise_irq(memory.data[bit], (memory.bytes[memory.address] >> bit) & 1);
}

void Write(struct avr_irq_t*, uint32_t value, void*) {
    if (value) memory.bytes[memory.address] = memory.driven;
}

}  // namespace

void AttachBus(avr_t* avr) {
    avr_irq_t* port = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('A'), IOPORT_IRQ_REG_PORT);
    if (!port) return;
    for (uint8_t bit = 0; bit < 8; bit++)
        memory.data[bit] = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('A'), bit);
    avr_irq_register_notify(port, PortA, nullptr);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), LatchBit), Latch,
                            nullptr);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), ReadBit), Read,
                            nullptr);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), WriteBit), Write,
                            nullptr);
}

}  // namespace avrsim
