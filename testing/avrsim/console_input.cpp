// The console's input: a byte each millisecond, slower than any console speed, so that the
// port's own receive buffer never overflows while the program reads.
#include "console_input.h"

#include <simavr/avr_uart.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_irq.h>
#include <simavr/sim_time.h>

namespace {

struct Typing {
    const std::string* text = nullptr;
    size_t next = 0;
    avr_irq_t* input = nullptr;
};
Typing typing;

constexpr uint32_t ByteEveryUs = 1000;

avr_cycle_count_t TypeNext(avr_t* avr, avr_cycle_count_t when, void*) {
    if (typing.next >= typing.text->size()) return 0;
    avr_raise_irq(typing.input, static_cast<uint8_t>((*typing.text)[typing.next++]));
    return when + avr_usec_to_cycles(avr, ByteEveryUs);
}

}  // namespace

void TypeAtConsole(avr_t* avr, const std::string& text) {
    typing.text = &text;
    typing.next = 0;
    typing.input = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    if (typing.input && !text.empty())
        avr_cycle_timer_register_usec(avr, ByteEveryUs, TypeNext, nullptr);
}
