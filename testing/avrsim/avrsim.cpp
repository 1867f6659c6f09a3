// avrsim: runs an AVR image in the simulator for tests. The console (USART 0, or USART 1 on
// a chip without USART 0, or with -p a pin that the program drives as a serial line at the
// -b speed, 19200 unless given) goes to standard output byte for byte; the run ends when
// the program stops the processor (interrupts off and asleep), which is how a native
// program ends. Every other serial port is wired back to itself: what it sends, it
// receives. The supply and reference voltages are 5 V; analog input n reads
// 300 * (n + 1) mV, so that each channel tells itself apart.
// Port B bit 0 (timer 1's capture pin on the ATmega328P) carries a square wave from the
// start: 100 us high, then 300 us low. A wire runs from port D bit 6 to port D bit 5 (the
// ATmega328P's pins 12 and 11): what the first drives, the second reads; it idles high.
// Another runs from port C bit 0 to port C bit 1, for flow-control lines. SPI devices answer
// the SPI port, as master or slave, and a software port (spi.cpp). A memory of 256 bytes
// answers at I2C address 0x50 (0xA0 in the 8-bit form) on the I2C port and on port C bits 2
// and 4 (i2c.cpp). A 1-Wire device on port C bit 3 (the ATmega328P's pin 26, with the bus's
// pull-up) answers a reset with its presence and the command 0x33 with its eight ROM bytes
// 0x28, 0x11, 0x22 ... 0x77. A memory sits on a parallel bus on port A (bus.cpp). An X-10
// interface with a lamp module sits on port B bits 2 to 5 (x10.cpp). On the ATmega328P and
// the ATmega2560 analog input 4 is instead a low-pass filter's capacitor, which a few
// output pins charge (filter.cpp): it shows a PWM output's duty or the pin DAC's value as a
// voltage.
//
// The options and the exit status are those of the help text (HelpText, avrsim --help).
// -s gives the figure the stack analysis of a build is checked against; -r names a task's
// stack array or the main task's part of RAM (data addresses; the ELF's 0x800000 offset
// is ignored) and counts only while the stack pointer lies inside it; -t gives the figure
// benchmarks compare.
#include <simavr/avr_adc.h>
#include <simavr/avr_eeprom.h>
#include <simavr/avr_ioport.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_hex.h>
#include <simavr/sim_irq.h>
#include <simavr/sim_time.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "testing/support/terminal_lines.h"

#include "bus.h"
#include "control_lines.h"
#include "filter.h"
#include "i2c.h"
#include "spi.h"
#include "x10.h"

// The simulator library keeps parts of a processor it has finished with; those are not
// this program's leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// A stack region and the lowest stack pointer seen inside it.
struct Region {
    std::string name;
    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t lowest = 0xFFFF;
};

constexpr uint64_t DefaultMaxCycles = 2000000000ull;

constexpr const char* UsageText =
    "usage: avrsim -m MCU -f HZ [-e EEPROM.hex] [-i TEXT] [-c MAX-CYCLES] [-s]\n"
    "              [-r NAME=ADDRESS,SIZE]... [-t ADDRESS] [-p PORT-BIT [-b BAUD]] IMAGE.hex\n"
    "       avrsim -l MCU\n";

constexpr const char* HelpText =
    "Runs an AVR program's Flash image in the simulator; the chip's first serial port (USART 1\n"
    "on a chip without USART 0) is its console: what the program sends goes to standard\n"
    "output byte for byte.\n"
    "  -m MCU              the chip, named as avr-gcc names it (atmega328p, atmega2560)\n"
    "  -f HZ               the chip's clock in Hz (the build's clockFreq)\n"
    "  -e EEPROM.hex       the EEPROM's contents (the build's .eep file)\n"
    "  -i TEXT             what the console receives, from 1 ms after the start\n"
    "  -c MAX-CYCLES       the cycle limit (default 2000000000: 125 s of a 16 MHz\n"
    "                      chip's time, which takes the simulator about a minute)\n"
    "  -s                  print \"stack: N\" on standard error: the most bytes of stack used\n"
    "  -r NAME=ADDRESS,SIZE  print \"stack NAME: N\", the same for a region of RAM\n"
    "                      (repeatable)\n"
    "  -t ADDRESS          print \"cycles: N\" on standard error: the cycles between the\n"
    "                      first two writes of the I/O register at ADDRESS\n"
    "  -p PORT-BIT         the console is also the pin (such as B1), idle high, 8 data\n"
    "                      bits, 1 stop bit, at -b BAUD (default 19200)\n"
    "  -l MCU              only tell whether the simulator has the chip: status 0 if so,\n"
    "                      else 1\n"
    "  -h, --help          this text\n"
    "A run ends when the program stops the processor (interrupts off and asleep), as a\n"
    "program ends, or at the cycle limit: a program that loops for ever, or that waits for\n"
    "console input that -i does not give, runs until the limit, and standard error says so\n"
    "(on a terminal also once, after 10 s of the chip's time, that the program runs on).\n"
    "On a terminal a line ended by a carriage return alone (PBasic's DEBUG ... CR) is shown\n"
    "on a line of its own. Exit status: 0 the program ended, 2 the cycle limit ended the\n"
    "run, 1 a bad command line or image, or a crash.\n";

struct Options {
    const char* mcu = nullptr;
    uint32_t frequency = 0;
    const char* eeprom = nullptr;
    uint64_t maxCycles = DefaultMaxCycles;
    bool stack = false;
    std::vector<Region> regions;
    const char* input = nullptr;
    long timer = -1;
    const char* image = nullptr;
    char pinPort = 0;
    int pinBit = -1;
    uint32_t baud = 19200;
    bool listOnly = false;
};

// NAME=ADDRESS,SIZE: a region of SIZE bytes from ADDRESS.
bool ParseRegion(const char* text, std::vector<Region>& regions) {
    const char* equals = std::strchr(text, '=');
    if (!equals || equals == text) return false;
    char* end = nullptr;
    const unsigned long address = std::strtoul(equals + 1, &end, 0) & 0xFFFF;
    if (*end != ',') return false;
    const unsigned long size = std::strtoul(end + 1, &end, 0);
    if (*end || size == 0 || address + size > 0x10000) return false;
    Region r;
    r.name.assign(text, static_cast<size_t>(equals - text));
    r.low = static_cast<uint16_t>(address);
    r.high = static_cast<uint16_t>(address + size - 1);
    regions.push_back(r);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    int c;
    while ((c = getopt(argc, argv, "m:f:e:c:sr:i:t:p:b:l:")) != -1) {
        switch (c) {
        case 'l':
            o.mcu = optarg;
            o.listOnly = true;
            break;
        case 'p':
            if (!std::isalpha(static_cast<unsigned char>(optarg[0])) || optarg[1] < '0' ||
                optarg[1] > '7' || optarg[2])
                return false;
            o.pinPort = static_cast<char>(std::toupper(static_cast<unsigned char>(optarg[0])));
            o.pinBit = optarg[1] - '0';
            break;
        case 'b': o.baud = static_cast<uint32_t>(std::strtoul(optarg, nullptr, 0)); break;
        case 'm': o.mcu = optarg; break;
        case 'f': o.frequency = static_cast<uint32_t>(std::strtoul(optarg, nullptr, 0)); break;
        case 'e': o.eeprom = optarg; break;
        case 'c': o.maxCycles = std::strtoull(optarg, nullptr, 0); break;
        case 's': o.stack = true; break;
        case 'i': o.input = optarg; break;
        case 't': o.timer = std::strtol(optarg, nullptr, 0); break;
        case 'r':
            if (!ParseRegion(optarg, o.regions)) return false;
            break;
        default: return false;
        }
    }
    if (o.listOnly) return optind == argc;
    if (optind + 1 != argc || !o.mcu || !o.frequency || !o.baud) return false;
    o.image = argv[optind];
    return true;
}

// The cycle counts of the first two writes of the timing register.
struct Stopwatch {
    avr_t* avr = nullptr;
    avr_cycle_count_t marks[2] = {0, 0};
    unsigned count = 0;
};

void StopwatchWrite(struct avr_irq_t*, uint32_t, void* param) {
    auto* w = static_cast<Stopwatch*>(param);
    if (w->count < 2) w->marks[w->count++] = w->avr->cycle;
}

bool AttachStopwatch(avr_t* avr, long address, Stopwatch& w) {
    if (address < 0x20 || address > static_cast<long>(avr->ioend)) {
        std::fprintf(stderr, "avrsim: %ld is no I/O register address\n", address);
        return false;
    }
    w.avr = avr;
    avr_irq_t* irq = avr_iomem_getirq(avr, static_cast<avr_io_addr_t>(address), nullptr,
                                      AVR_IOMEM_IRQ_ALL);
    if (!irq) return false;
    avr_irq_register_notify(irq, StopwatchWrite, &w);
    return true;
}

// Flash chunks go to program memory; the EEPROM file's chunks to the EEPROM.
bool LoadHex(avr_t* avr, const char* path, bool eeprom) {
    ihex_chunk_p chunks = nullptr;
    const int count = read_ihex_chunks(path, &chunks);
    if (count < 0) {
        std::fprintf(stderr, "avrsim: cannot read \"%s\"\n", path);
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (eeprom) {
            avr_eeprom_desc_t d{};
            d.ee = chunks[i].data;
            d.offset = chunks[i].baseaddr & 0xFFFF;
            d.size = chunks[i].size;
            avr_ioctl(avr, AVR_IOCTL_EEPROM_SET, &d);
        } else {
            avr_loadcode(avr, chunks[i].data, chunks[i].size, chunks[i].baseaddr);
        }
        std::free(chunks[i].data);
    }
    std::free(chunks);
    return true;
}

void ConsoleByte(struct avr_irq_t*, uint32_t value, void* param) {
    static_cast<vdtest::TerminalLines*>(param)->Put(static_cast<unsigned char>(value & 0xFF));
}

// The console's USART: '0', or '1' on a chip that has only USART 1 (the USB parts).
char ConsolePort(avr_t* avr) {
    return avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT) ? '0' : '1';
}

// The simulator's own console printing and its sleep while the program polls are off:
// the test wants the bytes as sent.
void TakeConsole(avr_t* avr, vdtest::TerminalLines& console) {
    const char port = ConsolePort(avr);
    uint32_t flags = 0;
    avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS(port), &flags);
    flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS(port), &flags);
    avr_irq_t* out = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ(port), UART_IRQ_OUTPUT);
    if (out) avr_irq_register_notify(out, ConsoleByte, &console);
}

// A console on a pin: each frame's bits are read in their middles, from the falling edge
// of its start bit on.
struct PinConsole {
    explicit PinConsole(vdtest::TerminalLines& out) : console(out) {}
    vdtest::TerminalLines& console;
    avr_t* avr = nullptr;
    avr_irq_t* pin = nullptr;
    avr_cycle_count_t bitCycles = 0;
    bool receiving = false;
    int bit = 0;
    uint8_t byte = 0;
};

avr_cycle_count_t PinConsoleSample(avr_t*, avr_cycle_count_t when, void* param) {
    auto& c = *static_cast<PinConsole*>(param);
    const bool high = c.pin->value != 0;
    if (c.bit < 8) {
        c.byte = static_cast<uint8_t>((c.byte >> 1) | (high ? 0x80 : 0));
        c.bit++;
        return when + c.bitCycles;
    }
    // The stop bit: a frame without one is no byte.
    if (high) c.console.Put(c.byte);
    c.receiving = false;
    return 0;
}

void PinConsoleEdge(struct avr_irq_t*, uint32_t value, void* param) {
    auto& c = *static_cast<PinConsole*>(param);
    if (value || c.receiving) return;
    c.receiving = true;
    c.bit = 0;
    c.byte = 0;
    avr_cycle_timer_register(c.avr, c.bitCycles + c.bitCycles / 2, PinConsoleSample, &c);
}

bool AttachPinConsole(avr_t* avr, const Options& o, PinConsole& c) {
    c.avr = avr;
    c.pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(o.pinPort), o.pinBit);
    if (!c.pin) {
        std::fprintf(stderr, "avrsim: the chip has no pin %c%d\n", o.pinPort, o.pinBit);
        return false;
    }
    c.bitCycles = (o.frequency + o.baud / 2) / o.baud;
    avr_irq_register_notify(c.pin, PinConsoleEdge, &c);
    return true;
}

// The console's input, given to the port at once: the port takes it in at its speed.
avr_cycle_count_t ConsoleInput(avr_t* avr, avr_cycle_count_t, void* param) {
    avr_irq_t* in = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ(ConsolePort(avr)), UART_IRQ_INPUT);
    for (const char* p = static_cast<const char*>(param); in && *p; p++)
        avr_raise_irq(in, static_cast<uint8_t>(*p));
    return 0;
}

// A byte a port other than the console's sends comes back into it.
void Loopback(struct avr_irq_t*, uint32_t value, void* param) {
    avr_raise_irq(static_cast<avr_irq_t*>(param), value & 0xFF);
}

void WireBack(avr_t* avr) {
    for (char port : {'1', '2', '3'}) {
        if (port == ConsolePort(avr)) continue;
        avr_irq_t* out = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ(port), UART_IRQ_OUTPUT);
        avr_irq_t* in = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ(port), UART_IRQ_INPUT);
        if (!out || !in) continue;
        uint32_t flags = 0;
        avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS(port), &flags);
        flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
        avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS(port), &flags);
        avr_irq_register_notify(out, Loopback, in);
    }
}

void SetAnalog(avr_t* avr) {
    avr->vcc = avr->avcc = avr->aref = 5000;
    for (uint32_t channel = 0; channel < 16; channel++) {
        avr_irq_t* input = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + channel);
        if (input) avr_raise_irq(input, 300 * (channel + 1));
    }
}

// The square wave's pin and its half periods in microseconds.
constexpr uint32_t WaveHighUs = 100;
constexpr uint32_t WaveLowUs = 300;

// The square wave's pin, and on the chips whose timer 1 captures on it (the ATmega48 to 328
// family: ICP1 is B0) that timer's registers. The chip ignores the pin while timer 1 counts
// to ICR1 (modes 8, 10, 12 and 14), also with its clock stopped; the simulator's core
// ignores it only while the clock runs, so an edge in between would overwrite the top that
// a program had set.
struct Wave {
    avr_irq_t* pin = nullptr;
    bool guardsCapture = false;
};
constexpr uint16_t Tccr1a = 0x80, Tccr1b = 0x81, Icr1 = 0x86;

bool CountsToIcr1(const avr_t* avr) {
    const unsigned mode = (avr->data[Tccr1a] & 3) | ((avr->data[Tccr1b] >> 1) & 0x0C);
    return mode >= 8 && (mode & 1) == 0;
}

avr_cycle_count_t WaveEdge(avr_t* avr, avr_cycle_count_t when, void* param) {
    auto& wave = *static_cast<Wave*>(param);
    const bool high = !wave.pin->value;
    const bool keep = wave.guardsCapture && CountsToIcr1(avr);
    const uint8_t low = avr->data[Icr1], top = avr->data[Icr1 + 1];
    avr_raise_irq(wave.pin, high ? 1 : 0);
    if (keep) {
        avr->data[Icr1] = low;
        avr->data[Icr1 + 1] = top;
    }
    return when + avr_usec_to_cycles(avr, high ? WaveHighUs : WaveLowUs);
}

void StartWave(avr_t* avr, const char* mcu, Wave& wave) {
    wave.pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), 0);
    if (!wave.pin) return;
    for (const char* family : {"atmega48", "atmega88", "atmega168", "atmega328"})
        if (std::strncmp(mcu, family, std::strlen(family)) == 0) wave.guardsCapture = true;
    avr_raise_irq(wave.pin, 0);
    avr_cycle_timer_register_usec(avr, WaveLowUs, WaveEdge, &wave);
}

void Wire(avr_t* avr) {
    if (!WirePins(avr, 'D', 6, 'D', 5)) return;
    // the line idles high, as with a pull-up
    avr_raise_irq(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), 5), 1);
}

// The 1-Wire device: the bus is low while the processor drives the pin low or the device
// holds it. It watches the processor's falling edges (slots) and rising edges (the end of
// a reset).
struct OneWireDevice {
    avr_t* avr = nullptr;
    avr_irq_t* pin = nullptr;
    uint8_t ddr = 0, port = 0;
    bool masterLow = false, deviceLow = false;
    avr_cycle_count_t fell = 0;
    enum { Idle, Command, Rom } mode = Idle;
    uint8_t bit = 0, byte = 0;
};
constexpr uint8_t OneWireBit = 3;
constexpr uint8_t OneWireRom[8] = {0x28, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

avr_cycle_count_t OneWireLevel(avr_t*, avr_cycle_count_t, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    avr_raise_irq(d.pin, d.masterLow || d.deviceLow ? 0 : 1);
    return 0;
}

// The bus takes its level a cycle later, after the simulator has set the pin from the
// processor's own write.
void OneWireBus(OneWireDevice& d) { avr_cycle_timer_register(d.avr, 1, OneWireLevel, &d); }

avr_cycle_count_t OneWireRelease(avr_t*, avr_cycle_count_t, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    d.deviceLow = false;
    OneWireBus(d);
    return 0;
}

avr_cycle_count_t OneWirePresence(avr_t* avr, avr_cycle_count_t, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    d.deviceLow = true;
    OneWireBus(d);
    avr_cycle_timer_register_usec(avr, 120, OneWireRelease, param);
    return 0;
}

// A bit the processor writes is read 30 us into its slot.
avr_cycle_count_t OneWireSample(avr_t*, avr_cycle_count_t, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    d.byte = uint8_t((d.byte >> 1) | (d.masterLow ? 0 : 0x80));
    if (++d.bit < 8) return 0;
    d.bit = 0;
    if (d.byte == 0x33) d.mode = OneWireDevice::Rom;
    return 0;
}

// Any write of the port's registers sets the pin anew, so the bus's level follows each.
void OneWireEdge(OneWireDevice& d, bool low) {
    OneWireBus(d);
    if (low == d.masterLow) return;
    d.masterLow = low;
    const avr_cycle_count_t now = d.avr->cycle;
    if (low) {
        d.fell = now;
        if (d.mode == OneWireDevice::Command) {
            avr_cycle_timer_register_usec(d.avr, 30, OneWireSample, &d);
        } else if (d.mode == OneWireDevice::Rom) {
            const bool one = (OneWireRom[d.bit / 8] >> (d.bit % 8)) & 1;
            if (!one) {
                d.deviceLow = true;
                avr_cycle_timer_register_usec(d.avr, 45, OneWireRelease, &d);
            }
            if (++d.bit == 64) d.mode = OneWireDevice::Idle;
        }
    } else if (now - d.fell >= avr_usec_to_cycles(d.avr, 400)) {
        d.mode = OneWireDevice::Command;
        d.bit = 0;
        avr_cycle_timer_register_usec(d.avr, 30, OneWirePresence, &d);
    }
}

void OneWireDirection(struct avr_irq_t*, uint32_t value, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    d.ddr = uint8_t(value);
    OneWireEdge(d, (d.ddr >> OneWireBit & 1) && !(d.port >> OneWireBit & 1));
}

void OneWirePort(struct avr_irq_t*, uint32_t value, void* param) {
    auto& d = *static_cast<OneWireDevice*>(param);
    d.port = uint8_t(value);
    OneWireEdge(d, (d.ddr >> OneWireBit & 1) && !(d.port >> OneWireBit & 1));
}

void AttachOneWire(avr_t* avr, OneWireDevice& d) {
    d.avr = avr;
    d.pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), OneWireBit);
    avr_irq_t* direction =
        avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), IOPORT_IRQ_DIRECTION_ALL);
    avr_irq_t* port = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('C'), IOPORT_IRQ_REG_PORT);
    if (!d.pin || !direction || !port) return;
    avr_irq_register_notify(direction, OneWireDirection, &d);
    avr_irq_register_notify(port, OneWirePort, &d);
    OneWireBus(d);
}

// The stack pointer is written a byte at a time, the high byte first: between the two
// writes it points nowhere the program uses, and is not sampled.
class StackWatch {
public:
    explicit StackWatch(std::vector<Region>& regions) : regions_(regions) {}

    // Before an instruction runs: whether it writes a half of the stack pointer.
    void Before(const avr_t* avr) {
        const uint32_t pc = avr->pc;
        if (avr->state != cpu_Running || pc + 1 > avr->flashend) return;
        const uint16_t word = static_cast<uint16_t>(avr->flash[pc] | (avr->flash[pc + 1] << 8));
        int target = -1;
        if ((word & 0xF800) == 0xB800)  // OUT A,r
            target = ((word >> 5) & 0x30) | (word & 0x0F);
        else if ((word & 0xFE0F) == 0x9200 && pc + 3 <= avr->flashend)  // STS k,r
            target = (avr->flash[pc + 2] | (avr->flash[pc + 3] << 8)) - 0x20;
        if (target == R_SPH - 0x20) split_ = true;
        if (target == R_SPL - 0x20) joined_ = true;
    }

    // After it ran: the stack pointer, once whole, counts for the region it lies in.
    void After(const avr_t* avr) {
        if (joined_) split_ = joined_ = false;
        if (split_) return;
        const uint16_t sp = static_cast<uint16_t>(avr->data[R_SPL] | (avr->data[R_SPH] << 8));
        for (Region& r : regions_)
            if (sp >= r.low && sp <= r.high && sp < r.lowest) r.lowest = sp;
    }

private:
    std::vector<Region>& regions_;
    bool split_ = false;
    bool joined_ = false;
};

// simavr sizes an ADIW or SBIW whose constant ends in the bits 11xx as two words (under
// the mask it tests, the opcode reads as JMP or CALL), so a skip instruction before one
// skips a word too many: `SBRC r25,7` / `ADIW r24,15`, which avr-gcc writes for every signed
// division by 16, loses the next instruction. Such a word is a NOP while the skip runs, and
// is put back at once, skipped or not; the chip's result and cycles are the same.
class SkipFix {
public:
    // Before an instruction runs: a skip followed by a word the simulator mis-sizes.
    void Before(avr_t* avr) {
        const uint32_t pc = avr->pc;
        if (avr->state != cpu_Running || pc + 3 > avr->flashend) return;
        if (!IsSkip(Word(avr, pc)) || !IsMisSized(Word(avr, pc + 2))) return;
        at_ = pc + 2;
        saved_ = Word(avr, at_);
        avr->flash[at_] = avr->flash[at_ + 1] = 0;
        patched_ = true;
    }

    // After it ran: the word is the program's again.
    void After(avr_t* avr) {
        if (!patched_) return;
        avr->flash[at_] = static_cast<uint8_t>(saved_);
        avr->flash[at_ + 1] = static_cast<uint8_t>(saved_ >> 8);
        patched_ = false;
    }

private:
    static uint16_t Word(const avr_t* avr, uint32_t at) {
        return static_cast<uint16_t>(avr->flash[at] | (avr->flash[at + 1] << 8));
    }
    // CPSE, SBRC, SBRS, SBIC, SBIS.
    static bool IsSkip(uint16_t w) {
        return (w & 0xFC00) == 0x1000 || (w & 0xFC08) == 0xFC00 || (w & 0xFD00) == 0x9900;
    }
    // ADIW or SBIW with the constant's low bits 12 to 15.
    static bool IsMisSized(uint16_t w) { return (w & 0xFE00) == 0x9600 && (w & 0x000C) == 0x000C; }

    uint32_t at_ = 0;
    uint16_t saved_ = 0;
    bool patched_ = false;
};

// Makes and sets up the simulator's core with standard output on standard error: some
// cores print their own messages (the ports they lack) as they are made, and standard
// output is the program's console alone.
avr_t* MakeCore(const char* mcu, bool init) {
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(2, 1);
    avr_t* avr = avr_make_mcu_by_name(mcu);
    if (avr && init) avr_init(avr);
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    return avr;
}

// --help or -h anywhere asks for the help text alone.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// Someone at a terminal is told once, after 10 s of the chip's time, that a long run may
// lie ahead; elsewhere (a test, a log) nothing is said until the run ends.
constexpr uint64_t StillRunningSeconds = 10;

uint64_t StillRunningNoteAt(const Options& o) {
    const uint64_t at = StillRunningSeconds * o.frequency;
    return isatty(STDERR_FILENO) == 1 && at < o.maxCycles ? at : UINT64_MAX;
}

// Says that the program runs on; answers when to say it next: never.
uint64_t NoteStillRunning(const Options& o) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "avrsim: the program still runs after %llu s of the chip's time; the run stops "
                 "at the cycle limit, %.1f s (-c sets it), or at Ctrl-C\n",
                 static_cast<unsigned long long>(StillRunningSeconds),
                 static_cast<double>(o.maxCycles) / o.frequency);
    return UINT64_MAX;
}

// The end of a run at the cycle limit, in the chip's time.
void ReportCycleLimit(const Options& o) {
    std::fprintf(stderr,
                 "avrsim: stopped at the cycle limit, %llu cycles (%.1f s of the chip's time): "
                 "the program had not ended (it loops, or waits for console input, which -i "
                 "gives); -c sets the limit\n",
                 static_cast<unsigned long long>(o.maxCycles),
                 static_cast<double>(o.maxCycles) / o.frequency);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (AsksForHelp(argc, argv)) {
        std::fputs(UsageText, stdout);
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(UsageText, stderr);
        std::fputs("avrsim --help tells the options\n", stderr);
        return 1;
    }
    avr_t* avr = MakeCore(o.mcu, !o.listOnly);
    if (!avr) {
        if (!o.listOnly) std::fprintf(stderr, "avrsim: unknown processor \"%s\"\n", o.mcu);
        return 1;
    }
    if (o.listOnly) return 0;
    avr->frequency = o.frequency;
    avr->log = 0;
    if (!LoadHex(avr, o.image, false) || (o.eeprom && !LoadHex(avr, o.eeprom, true))) return 1;
    avr->pc = 0;
    vdtest::TerminalLines console(stdout);
    TakeConsole(avr, console);
    PinConsole pinConsole(console);
    if (o.pinBit >= 0 && !AttachPinConsole(avr, o, pinConsole)) return 1;
    if (o.input) avr_cycle_timer_register_usec(avr, 1000, ConsoleInput, const_cast<char*>(o.input));
    WireBack(avr);
    SetAnalog(avr);
    avrsim::AttachFilter(avr, o.mcu);
    Wave wave;
    StartWave(avr, o.mcu, wave);
    Wire(avr);
    WireControlLines(avr);
    avrsim::AttachSpi(avr);
    avrsim::AttachI2c(avr);
    avrsim::AttachBus(avr);
    avrsim::AttachX10(avr);
    OneWireDevice oneWire;
    AttachOneWire(avr, oneWire);
    Stopwatch stopwatch;
    if (o.timer >= 0 && !AttachStopwatch(avr, o.timer, stopwatch)) return 1;

    const uint16_t ramEnd = static_cast<uint16_t>(avr->ramend);
    uint16_t lowest = ramEnd;
    StackWatch watch(o.regions);
    SkipFix skipFix;
    int state = cpu_Running;
    uint64_t noteAt = StillRunningNoteAt(o);
    while (state != cpu_Done && state != cpu_Crashed && avr->cycle < o.maxCycles) {
        if (avr->cycle >= noteAt) noteAt = NoteStillRunning(o);
        watch.Before(avr);
        skipFix.Before(avr);
        state = avr_run(avr);
        skipFix.After(avr);
        watch.After(avr);
        const uint16_t sp = static_cast<uint16_t>(avr->data[R_SPL] | (avr->data[R_SPH] << 8));
        if (sp < lowest && sp > 0x20) lowest = sp;
    }
    std::fflush(stdout);
    const uint32_t pc = avr->pc;
    avr_terminate(avr);
    if (o.stack) std::fprintf(stderr, "stack: %u\n", static_cast<unsigned>(ramEnd - lowest));
    for (const Region& r : o.regions)
        std::fprintf(stderr, "stack %s: %u\n", r.name.c_str(),
                     r.lowest > r.high ? 0u : static_cast<unsigned>(r.high - r.lowest));
    if (o.timer >= 0 && stopwatch.count == 2)
        std::fprintf(stderr, "cycles: %llu\n",
                     static_cast<unsigned long long>(stopwatch.marks[1] - stopwatch.marks[0]));
    else if (o.timer >= 0)
        std::fprintf(stderr, "cycles: none\n");
    if (state == cpu_Done) return 0;
    if (state == cpu_Crashed) {
        std::fprintf(stderr, "avrsim: the program crashed at 0x%04x\n", static_cast<unsigned>(pc));
        return 1;
    }
    ReportCycleLimit(o);
    return 2;
}
