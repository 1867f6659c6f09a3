// While the program's SPI port is master, a device on it answers each byte with its
// complement. While the port is a slave (enabled, not master), a master exchanges four
// bytes with it, one each 200 us: first 0x10, then each time the complement of the byte
// the slave gave last. On the pins of a software port, port D bit 2 the clock, bit 3 the
// master's data out, bit 4 its data in and bit 7 the chip select (the ATmega328P's pins 4,
// 5, 6 and 13), a device works while it is selected (the select low): it puts its first
// bit when selected and each next one on the clock's falling edge, and reads each bit on
// the rising edge, most significant bit first. It answers each byte with the complement of
// the byte before it (0xFF for the first). Not selected, it lets its data line go high.
#include "spi.h"

#include <simavr/avr_ioport.h>
#include <simavr/avr_spi.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_irq.h>
#include <simavr/sim_time.h>

#include <cstdint>

namespace avrsim {
namespace {

// The port's control register (the same data address on the ATmega328P and ATmega2560)
// and its enable and master bits.
constexpr uint16_t SpcrAddress = 0x4C;
constexpr uint8_t Spe = 0x40, Mstr = 0x10;

struct Port {
    avr_irq_t* in = nullptr;
    uint8_t exchanges = 0;
    uint8_t fromSlave = 0;
};

Port port;

bool Master(const avr_t* avr) { return avr->data[SpcrAddress] & Mstr; }

// A byte the port sent: as master, to the device; as slave, the answer to the master.
void PortOutput(struct avr_irq_t*, uint32_t value, void* param) {
    auto* avr = static_cast<avr_t*>(param);
    if (Master(avr))
        avr_raise_irq(port.in, ~value & 0xFF);
    else
        port.fromSlave = uint8_t(value);
}

constexpr uint8_t SlaveExchanges = 4;
constexpr uint32_t SlaveExchangeUs = 200;

avr_cycle_count_t MasterTurn(avr_t* avr, avr_cycle_count_t when, void*) {
    const uint8_t spcr = avr->data[SpcrAddress];
    if ((spcr & Spe) && !(spcr & Mstr)) {
        const uint8_t out = port.exchanges == 0 ? 0x10 : uint8_t(~port.fromSlave);
        avr_raise_irq(port.in, out);
        if (++port.exchanges == SlaveExchanges) return 0;
    }
    return when + avr_usec_to_cycles(avr, SlaveExchangeUs);
}

// The device on the software port's pins.
struct PinDevice {
    avr_irq_t* dataOut = nullptr;  // the master's
    avr_irq_t* dataIn = nullptr;
    bool selected = false;
    uint8_t bits = 0, received = 0, answer = 0xFF;
};

PinDevice pins;

void PutBit() { avr_raise_irq(pins.dataIn, (pins.answer << pins.bits) & 0x80 ? 1 : 0); }

void PinSelect(struct avr_irq_t*, uint32_t value, void*) {
    pins.selected = !value;
    pins.bits = 0;
    if (pins.selected)
        PutBit();
    else
        avr_raise_irq(pins.dataIn, 1);
}

void PinClock(struct avr_irq_t*, uint32_t value, void*) {
    if (!pins.selected) return;
    if (value) {
        pins.received = uint8_t(pins.received << 1 | (pins.dataOut->value ? 1 : 0));
        if (++pins.bits == 8) pins.answer = uint8_t(~pins.received);
        return;
    }
    if (pins.bits == 8) pins.bits = 0;
    PutBit();
}

void AttachPinDevice(avr_t* avr) {
    avr_irq_t* clock = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 2);
    avr_irq_t* select = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 7);
    pins.dataOut = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 3);
    pins.dataIn = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 4);
    if (!clock || !select || !pins.dataOut || !pins.dataIn) return;
    avr_irq_register_notify(clock, PinClock, nullptr);
    avr_irq_register_notify(select, PinSelect, nullptr);
    avr_raise_irq(pins.dataIn, 1);
}

}  // namespace

void AttachSpi(avr_t* avr) {
    avr_irq_t* out = avr_io_getirq(avr, AVR_IOCTL_SPI_GETIRQ(0), SPI_IRQ_OUTPUT);
    port.in = avr_io_getirq(avr, AVR_IOCTL_SPI_GETIRQ(0), SPI_IRQ_INPUT);
    if (out && port.in) {
        avr_irq_register_notify(out, PortOutput, avr);
        avr_cycle_timer_register_usec(avr, SlaveExchangeUs, MasterTurn, nullptr);
    }
    AttachPinDevice(avr);
}

}  // namespace avrsim
