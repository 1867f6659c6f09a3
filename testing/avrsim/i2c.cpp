// The I2C memory answers at address 0x50: a write's first byte sets its pointer, the rest
// are stored from there on; a read gives the bytes from the pointer on. It sits on the
// chip's I2C port and, at the same time, on a bus of two pins that a program works in
// software: port C bit 2 the clock and port C bit 4 the data (the ATmega328P's pins 25 and
// 27). The bus's lines are open-drain with pull-ups: a line is low while the processor
// drives its pin low or the memory holds it.
#include "i2c.h"

#include <simavr/avr_ioport.h>
#include <simavr/avr_twi.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_irq.h>
#include <simavr/sim_time.h>

#include <cstdint>

namespace avrsim {
namespace {

class I2cMemory {
public:
    static constexpr uint8_t Address = 0x50;

    // An address byte after a start: whether the memory answers it.
    bool Select(uint8_t address) {
        selected_ = (address >> 1) == Address;
        first_ = !(address & 1);
        return selected_;
    }
    bool Selected() const { return selected_; }
    void Stop() { selected_ = false; }

    void Write(uint8_t data) {
        if (first_)
            pointer_ = data;
        else
            bytes_[pointer_++] = data;
        first_ = false;
    }
    uint8_t Read() { return bytes_[pointer_++]; }

private:
    uint8_t bytes_[256] = {};
    uint8_t pointer_ = 0;
    bool selected_ = false;
    bool first_ = false;
};

I2cMemory memory;

// The hardware port: the simulator sends each step of a transfer as a message.
avr_irq_t* twiAnswer = nullptr;

void MasterHears(uint8_t msg, uint8_t data);

void TwiMessage(struct avr_irq_t*, uint32_t value, void*) {
    avr_twi_msg_irq_t v;
    v.u.v = value;
    const uint8_t msg = v.u.twi.msg, addr = v.u.twi.addr, data = v.u.twi.data;
    MasterHears(msg, data);
    if (msg & TWI_COND_STOP) memory.Stop();
    // The port sends the address with its start condition.
    if ((msg & (TWI_COND_START | TWI_COND_ADDR)) && memory.Select(addr))
        avr_raise_irq(twiAnswer, avr_twi_irq_msg(TWI_COND_ACK, addr, 1));
    if (!memory.Selected()) return;
    if (msg & TWI_COND_WRITE) {
        memory.Write(data);
        avr_raise_irq(twiAnswer, avr_twi_irq_msg(TWI_COND_ACK, addr, 1));
    }
    if (msg & TWI_COND_READ)
        avr_raise_irq(twiAnswer, avr_twi_irq_msg(TWI_COND_READ, addr, memory.Read()));
}

// The master of a port that is a slave: it calls the address 0x86 (8-bit form) and writes
// 0x21 and 0x42, reads a byte, and writes that byte back, a step each 100 us. The
// simulator's port (simavr 1.6) reports its own address as a byte received (status 0x80,
// data 0), gives no status for a stop, reports each step of a read as its address again
// (0xA8) and sends the byte the program wrote last: the test expects what it does.
// Below: the address (7 bits), the port's control register and the bits that make it a
// slave.
constexpr uint8_t SlaveAddress = 0x43;
constexpr uint16_t TwcrAddress = 0xBC;
constexpr uint8_t Twen = 0x04, Twea = 0x40, Twie = 0x01;
constexpr uint32_t MasterStepUs = 100;

struct MasterState {
    uint8_t step = 0;
    uint8_t got = 0;
} master;

void MasterHears(uint8_t msg, uint8_t data) {
    if (msg & TWI_COND_READ) master.got = data;
}

void Send(uint8_t msg, uint8_t data) {
    avr_raise_irq(twiAnswer, avr_twi_irq_msg(msg, SlaveAddress, data));
}

// One step of the master's transfers each 100 us, once the port is a slave.
avr_cycle_count_t MasterStep(avr_t* avr, avr_cycle_count_t when, void*) {
    const uint8_t slave = Twen | Twea | Twie;
    if (master.step == 0 && (avr->data[TwcrAddress] & slave) != slave)
        return when + avr_usec_to_cycles(avr, MasterStepUs);
    switch (master.step++) {
    case 0: Send(TWI_COND_START | TWI_COND_ADDR | TWI_COND_WRITE, 0); break;
    case 1: Send(TWI_COND_WRITE, 0x21); break;
    case 2: Send(TWI_COND_WRITE, 0x42); break;
    case 3: Send(TWI_COND_STOP, 0); break;
    case 4: Send(TWI_COND_START | TWI_COND_ADDR | TWI_COND_READ, 0); break;
    case 5: Send(TWI_COND_STOP, 0); break;
    case 6: Send(TWI_COND_START | TWI_COND_ADDR | TWI_COND_WRITE, 0); break;
    case 7: Send(TWI_COND_WRITE, master.got); break;
    case 8: Send(TWI_COND_STOP, 0); break;
    default: return 0;
    }
    return when + avr_usec_to_cycles(avr, MasterStepUs);
}

void AttachTwi(avr_t* avr) {
    avr_irq_t* out = avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT);
    twiAnswer = avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);
    if (!out || !twiAnswer) return;
    avr_irq_register_notify(out, TwiMessage, nullptr);
    avr_cycle_timer_register_usec(avr, MasterStepUs, MasterStep, nullptr);
}

// The software bus: the memory follows the lines' edges. A start or a stop is the data
// line changing while the clock is high; a bit is read on the clock's rising edge; the
// memory puts its own bits (and acknowledgements) on the data line while the clock is low.
class PinBus {
public:
    static constexpr uint8_t ClockBit = 2, DataBit = 4;

    void Attach(avr_t* avr) {
        avr_ = avr;
        clockPin_ = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), ClockBit);
        dataPin_ = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), DataBit);
        avr_irq_t* direction =
            avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), IOPORT_IRQ_DIRECTION_ALL);
        avr_irq_t* port = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), IOPORT_IRQ_REG_PORT);
        if (!clockPin_ || !dataPin_ || !direction || !port) return;
        avr_irq_register_notify(direction, Direction, this);
        avr_irq_register_notify(port, Port, this);
        Settle();
    }

private:
    enum Phase { Idle, Receive, AckOut, Send, AckIn };

    static void Direction(struct avr_irq_t*, uint32_t value, void* param) {
        auto* bus = static_cast<PinBus*>(param);
        bus->ddr_ = uint8_t(value);
        bus->Update();
    }
    static void Port(struct avr_irq_t*, uint32_t value, void* param) {
        auto* bus = static_cast<PinBus*>(param);
        bus->port_ = uint8_t(value);
        bus->Update();
    }

    bool Released(uint8_t bit) const { return !((ddr_ >> bit) & 1) || ((port_ >> bit) & 1); }

    void Update() {
        const bool clock = Released(ClockBit);
        const bool data = Released(DataBit) && !holdData_;
        if (clock_ && clock && data != data_)
            data ? Stopped() : Started();
        else if (!clock_ && clock)
            Rising(data);
        else if (clock_ && !clock)
            Falling();
        clock_ = clock;
        data_ = Released(DataBit) && !holdData_;
        Settle();
    }

    void Started() {
        phase_ = Receive;
        bits_ = 0;
        addressing_ = true;
        holdData_ = false;
    }
    void Stopped() {
        phase_ = Idle;
        holdData_ = false;
        memory.Stop();
    }

    void Rising(bool data) {
        if (phase_ == Receive) {
            shift_ = uint8_t(shift_ << 1 | (data ? 1 : 0));
            bits_++;
        } else if (phase_ == AckIn) {
            masterAck_ = !data;
        }
    }

    void Falling() {
        switch (phase_) {
        case Receive:
            if (bits_ < 8) return;
            if (addressing_ ? memory.Select(shift_) : (memory.Write(shift_), true)) {
                holdData_ = true;
                reading_ = addressing_ && (shift_ & 1);
                phase_ = AckOut;
            } else {
                phase_ = Idle;
            }
            break;
        case AckOut:
            holdData_ = false;
            addressing_ = false;
            bits_ = 0;
            if (reading_)
                SendByte();
            else
                phase_ = Receive;
            break;
        case Send:
            if (++bits_ < 8) {
                PutBit();
            } else {
                holdData_ = false;
                phase_ = AckIn;
            }
            break;
        case AckIn:
            if (masterAck_)
                SendByte();
            else
                phase_ = Idle;
            break;
        case Idle: break;
        }
    }

    void SendByte() {
        shift_ = memory.Read();
        bits_ = 0;
        phase_ = Send;
        PutBit();
    }
    void PutBit() { holdData_ = !((shift_ << bits_) & 0x80); }

    // The pins take the lines' levels a cycle later, after the simulator has set them from
    // the processor's own write.
    void Settle() { avr_cycle_timer_register(avr_, 1, Levels, this); }
    static avr_cycle_count_t Levels(avr_t*, avr_cycle_count_t, void* param) {
        auto* bus = static_cast<PinBus*>(param);
        avr_raise_irq(bus->clockPin_, bus->Released(ClockBit) ? 1 : 0);
        avr_raise_irq(bus->dataPin_, bus->Released(DataBit) && !bus->holdData_ ? 1 : 0);
        return 0;
    }

    avr_t* avr_ = nullptr;
    avr_irq_t* clockPin_ = nullptr;
    avr_irq_t* dataPin_ = nullptr;
    uint8_t ddr_ = 0, port_ = 0;
    bool clock_ = true, data_ = true;
    bool holdData_ = false;
    Phase phase_ = Idle;
    uint8_t shift_ = 0, bits_ = 0;
    bool addressing_ = false, reading_ = false, masterAck_ = false;
};

PinBus pinBus;

}  // namespace

void AttachI2c(avr_t* avr) {
    AttachTwi(avr);
    pinBus.Attach(avr);
}

}  // namespace avrsim
