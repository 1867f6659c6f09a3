#include "usart.h"

#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <cmath>
#include <cstring>

namespace avrsim {

bool SameSpeed(double rate, double terminal) {
    return std::fabs(rate - terminal) <= SpeedTolerance * terminal;
}

// The frame the terminal sends and reads: 8 data bits, no parity (the stop bits do not
// matter to a receiver).
constexpr const char* TerminalFrame = "8 data bits and no parity";

// One port: its module in the simulator, and its control register as the program wrote it
// (the simulator's copy starts with the transmitter on, where the chip's starts at 0).
// On the chips whose UBRRH shares its address with UCSRC, the divisor's high bits are
// those of the last write there with URSEL clear, and the frame that of the last with
// URSEL set (the chip's reset value, 8 data bits, before any).
struct Usarts::Port {
    Usarts* owner = nullptr;
    avr_uart_t* module = nullptr;
    uint8_t control = 0;
    bool sharedHigh = false;
    uint8_t high = 0;
    uint8_t sharedFrame = 0x86;
    avr_irq_t* in = nullptr;
    // The simulator's own handling of a write of the data register.
    avr_io_write_t send = nullptr;
    void* sendParam = nullptr;

    bool On(avr_regbit_t bit) const { return (control >> bit.bit) & 1; }
    bool Transmits() const { return On(module->txen); }
    bool Receives() const { return On(module->rxen); }

    // The speed UBRRn and U2Xn give at the chip's clock.
    double Rate(const avr_t* avr) const {
        const unsigned high4 = sharedHigh ? high : avr->data[module->ubrrh.reg] & 0x0F;
        const unsigned divisor = (high4 << 8) | avr->data[module->ubrrl.reg];
        const bool doubled = (avr->data[module->u2x.reg] >> module->u2x.bit) & 1;
        return static_cast<double>(avr->frequency) / ((doubled ? 8.0 : 16.0) * (divisor + 1));
    }

    // The frame UCSZn (with UCSZn2) and UPMn give, as the terminal's is named.
    std::string Frame(const avr_t* avr) const {
        const uint8_t c = sharedHigh ? sharedFrame : avr->data[module->r_ucsrc];
        const unsigned size = ((c >> module->ucsz.bit) & 3) + 5 + (On(module->ucsz2) ? 4 : 0);
        static const char* const parities[] = {"no parity", "no parity", "even parity",
                                               "odd parity"};
        return std::to_string(size > 9 ? 9 : size) + " data bits and " + parities[(c >> 4) & 3];
    }
};

namespace {

void ControlWrite(avr_t* avr, avr_io_addr_t addr, uint8_t v, void* param) {
    static_cast<Usarts::Port*>(param)->control = v;
    avr->data[addr] = v;
}

// UCSRC and UBRRH at one address: URSEL (bit 7) set writes UCSRC.
void SharedHighWrite(avr_t* avr, avr_io_addr_t addr, uint8_t v, void* param) {
    auto& port = *static_cast<Usarts::Port*>(param);
    if (v & 0x80)
        port.sharedFrame = v;
    else
        port.high = v & 0x0F;
    avr->data[addr] = v;
}

std::string PortName(const avr_uart_t* module) { return std::string("USART ") + module->name; }

}  // namespace

Usarts::Usarts(avr_t* avr, uint32_t baud, vdtest::TerminalLines& console, Losses& losses)
    : avr_(avr), baud_(baud), console_(console), losses_(losses) {}

Usarts::~Usarts() = default;

void Usarts::Attach() {
    for (avr_io_t* io = avr_->io_port; io; io = io->next) {
        if (std::strcmp(io->kind, "uart") != 0) continue;
        auto port = std::make_unique<Port>();
        port->owner = this;
        port->module = reinterpret_cast<avr_uart_t*>(io);
        const char name = port->module->name;
        // The simulator's own printing and its sleep while the program polls are off: the
        // bytes go as sent.
        uint32_t flags = 0;
        avr_ioctl(avr_, AVR_IOCTL_UART_GET_FLAGS(name), &flags);
        flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
        avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS(name), &flags);
        avr_->data[port->module->r_ucsrb] = 0;
        avr_register_io_write(avr_, port->module->r_ucsrb, ControlWrite, port.get());
        // A write of the data register passes through here first.
        auto& slot = avr_->io[AVR_DATA_TO_IO(port->module->r_udr)].w;
        port->send = slot.c;
        port->sendParam = slot.param;
        slot.c = DataWrite;
        slot.param = port.get();
        if (port->module->ubrrh.reg == port->module->r_ucsrc) {
            port->sharedHigh = true;
            avr_register_io_write(avr_, port->module->r_ucsrc, SharedHighWrite, port.get());
        }
        port->in = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ(name), UART_IRQ_INPUT);
        avr_irq_t* out = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ(name), UART_IRQ_OUTPUT);
        if (out) avr_irq_register_notify(out, Output, port.get());
        ports_.push_back(std::move(port));
    }
    // The console's port: USART 0, or the first there is (USART 1 on the USB parts).
    for (auto& port : ports_)
        if (!consolePort_ || port->module->name < consolePort_->module->name)
            consolePort_ = port.get();
}

// A write of a port's data register. With the transmitter off the chip sends nothing and
// its transmit buffer stays empty (UDRn reads 1, TXCn is never set): the simulator does
// not see the write.
void Usarts::DataWrite(avr_t* avr, avr_io_addr_t addr, uint8_t v, void* param) {
    auto& port = *static_cast<Port*>(param);
    Usarts& self = *port.owner;
    self.written_++;
    if (port.Transmits()) {
        if (port.send) port.send(avr, addr, v, port.sendParam);
        return;
    }
    const bool console = &port == self.consolePort_;
    self.losses_.Add("written" + (console ? "" : " to " + PortName(port.module)) +
                     " with the transmitter off");
}

// A byte a port sends: to the terminal from the console's port, back into the port itself
// from any other.
void Usarts::Output(struct avr_irq_t*, uint32_t value, void* param) {
    auto& port = *static_cast<Port*>(param);
    Usarts& self = *port.owner;
    if (&port != self.consolePort_) {
        if (port.Receives())
            avr_raise_irq(port.in, value & 0xFF);
        else
            self.losses_.Add("sent by " + PortName(port.module) +
                             " back to itself with its receiver off");
        return;
    }
    const double rate = port.Rate(self.avr_);
    if (!SameSpeed(rate, self.baud_)) {
        self.losses_.Add("sent at " + Baud(rate) + " baud, the terminal listens at " +
                         std::to_string(self.baud_));
        return;
    }
    if (const std::string frame = port.Frame(self.avr_); frame != TerminalFrame) {
        self.losses_.Add("sent in frames of " + frame + ", the terminal reads " + TerminalFrame);
        return;
    }
    self.console_.Put(static_cast<unsigned char>(value & 0xFF));
}

void Usarts::Type(const char* text) {
    typed_ = text;
    avr_cycle_timer_register_usec(avr_, 1000, TypeNext, this);
}

// The next typed byte reaches the console's port, which takes it only while its receiver
// is on at the terminal's speed.
avr_cycle_count_t Usarts::TypeNext(avr_t* avr, avr_cycle_count_t when, void* param) {
    auto& self = *static_cast<Usarts*>(param);
    if (!*self.typed_) return 0;
    const uint8_t byte = static_cast<uint8_t>(*self.typed_++);
    Port* port = self.consolePort_;
    if (!port) {
        self.losses_.Add("of input (-i) not taken: the chip has no serial port");
    } else if (!port->Receives()) {
        self.losses_.Add("of input (-i) sent with the receiver off");
    } else if (const double rate = port->Rate(avr); !SameSpeed(rate, self.baud_)) {
        self.losses_.Add("of input (-i) sent at " + std::to_string(self.baud_) +
                         " baud, the receiver listens at " + Baud(rate));
    } else if (const std::string frame = port->Frame(avr); frame != TerminalFrame) {
        self.losses_.Add(std::string("of input (-i) sent in frames of ") + TerminalFrame +
                         ", the receiver reads " + frame);
    } else {
        avr_raise_irq(port->in, byte);
    }
    // A frame: a start bit, eight data bits and a stop bit.
    return when + 10ull * avr->frequency / self.baud_;
}

}  // namespace avrsim
