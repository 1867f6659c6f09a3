// avrsim: runs an AVR image in the simulator for tests, as strict as the chip where the
// simulator by itself would forgive. The console (USART 0, or USART 1 on a chip without
// USART 0, or with -p a pin that the program drives as a serial line) is a terminal at the
// -b speed, 19200 unless given: what reaches it goes to standard output byte for byte
// (usart.cpp, pin_console.cpp). The run ends when the program stops the processor
// (interrupts off and asleep), which is how a native program ends. Every other serial port
// is wired back to itself: what it sends, it receives. The supply and reference voltages are 5 V; analog input n reads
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
#include <simavr/sim_avr.h>
#include <simavr/sim_cycle_timers.h>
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
#include "chips.h"
#include "control_lines.h"
#include "filter.h"
#include "i2c.h"
#include "image.h"
#include "losses.h"
#include "pin_console.h"
#include "spi.h"
#include "usart.h"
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
    "Runs an AVR program's Flash image in the simulator, as the chip would run it; the chip's\n"
    "first serial port (USART 1 on a chip without USART 0) is its console, and a terminal at\n"
    "-b BAUD listens to it: what reaches the terminal goes to standard output byte for byte.\n"
    "  -m MCU              the chip, as the compiler names it, in any case (ATmega328P,\n"
    "                      attiny84A; a die revision ending in A runs as the chip without)\n"
    "  -f HZ               the chip's clock in Hz (the build's clockFreq)\n"
    "  -e EEPROM.hex       the EEPROM's contents (the build's .eep file); without it the\n"
    "                      EEPROM is erased (every byte 0xFF), as on a chip whose .eep was\n"
    "                      not written\n"
    "  -i TEXT             what the terminal types, a byte a frame at its speed from 1 ms\n"
    "                      after the start\n"
    "  -b BAUD             the terminal's speed (default 19200)\n"
    "  -c MAX-CYCLES       the cycle limit (default 2000000000: 125 s of a 16 MHz\n"
    "                      chip's time, which takes the simulator about a minute)\n"
    "  -s                  print \"stack: N\" on standard error: the most bytes of stack used\n"
    "  -r NAME=ADDRESS,SIZE  print \"stack NAME: N\", the same for a region of RAM\n"
    "                      (repeatable)\n"
    "  -t ADDRESS          print \"cycles: N\" on standard error: the cycles between the\n"
    "                      first two writes of the I/O register at ADDRESS\n"
    "  -p PORT-BIT         the console is also the pin (such as B1), idle high, 8 data\n"
    "                      bits, 1 stop bit, read by the terminal at -b BAUD\n"
    "  -l MCU              only tell whether the simulator has the chip: status 0 if so,\n"
    "                      else 1\n"
    "  -h, --help          this text\n"
    "As on the chip, a hardware serial port sends a byte only while its transmitter is on,\n"
    "and the terminal reads it only when the port's divisor (UBRRn with U2Xn) gives -b's\n"
    "speed within 2.5 %; a port takes what the terminal types (-i) only while its receiver\n"
    "is on at that speed. A console on a pin must keep -b's bit times within the same\n"
    "share, and end each frame with its stop bit. Every other serial port is wired back to\n"
    "itself, under the same rule. What the terminal did not get, standard error tells once\n"
    "at the end: how many bytes, and why.\n"
    "The image must be an Intel HEX file for the chip: a file of another kind, or one whose\n"
    "size, vector table or start-up stack belongs to another chip, is refused. A program\n"
    "whose stack pointer leaves RAM stops there.\n"
    "A run ends when the program stops the processor (interrupts off and asleep), as a\n"
    "program ends, or at the cycle limit: a program that loops for ever, or that waits for\n"
    "console input that -i does not give, runs until the limit, and standard error says so\n"
    "(on a terminal also once, after 10 s of the chip's time, that the program runs on).\n"
    "On a terminal a line ended by a carriage return alone (PBasic's DEBUG ... CR) is shown\n"
    "on a line of its own.\n"
    "Exit status: 0 the program ended; 1 a bad command line, or an image that is not an AVR\n"
    "Flash image or is another chip's; 2 the cycle limit ended the run; 3 bytes were lost\n"
    "between the program and the terminal (sent with the transmitter off or at another\n"
    "speed, typed while the receiver was off or at another speed); 4 the program crashed or\n"
    "ran off its stack.\n";

// The exit statuses of the help text.
enum ExitStatus {
    ExitEnded = 0,
    ExitBadRun = 1,
    ExitCycleLimit = 2,
    ExitLost = 3,
    ExitCrashed = 4,
};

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

// Reads an image file; false, having said why, when it is not Intel HEX. `what` names the
// kind of image the file should be.
bool ReadImage(const char* path, const char* what, avrsim::HexImage& image) {
    std::string error;
    if (avrsim::ReadHex(path, image, error)) return true;
    std::fprintf(stderr, "avrsim: \"%s\" is not %s: %s\n", path, what, error.c_str());
    return false;
}

// Loads the Flash image; false, having said why, when it is not one or is another chip's.
bool LoadFlash(avr_t* avr, const std::string& chip, const char* path) {
    avrsim::HexImage image;
    if (!ReadImage(path, "an AVR Flash image (an Intel HEX file)", image)) return false;
    const std::string foreign = avrsim::ForeignImage(avr, chip, image);
    if (!foreign.empty()) {
        std::fprintf(stderr, "avrsim: \"%s\" may be an image for another chip than the %s: %s\n",
                     path, chip.c_str(), foreign.c_str());
        return false;
    }
    for (auto& [address, bytes] : image)
        avr_loadcode(avr, bytes.data(), static_cast<uint32_t>(bytes.size()), address);
    return true;
}

// Loads the EEPROM's contents; its addresses may carry the ELF's 0x810000 offset.
bool LoadEeprom(avr_t* avr, const std::string& chip, const char* path) {
    avrsim::HexImage image;
    if (!ReadImage(path, "an EEPROM image (an Intel HEX file)", image)) return false;
    for (auto& [address, bytes] : image) {
        const uint32_t offset = address & 0xFFFF;
        if (offset + bytes.size() > avr->e2end + 1u) {
            std::fprintf(stderr, "avrsim: \"%s\" reaches past the end of the %s's EEPROM\n", path,
                         chip.c_str());
            return false;
        }
        avr_eeprom_desc_t d{};
        d.ee = bytes.data();
        d.offset = static_cast<uint16_t>(offset);
        d.size = static_cast<uint32_t>(bytes.size());
        avr_ioctl(avr, AVR_IOCTL_EEPROM_SET, &d);
    }
    return true;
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
// writes it points nowhere the program uses, and is not sampled. Whole, it must lie in RAM:
// at most one byte below its start (a full stack) and not past its end.
class StackWatch {
public:
    StackWatch(std::vector<Region>& regions, const avr_t* avr)
        : regions_(regions), ramStart_(avr->ioend + 1u), ramEnd_(avr->ramend) {}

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
        if (sp + 1u < ramStart_ || sp > ramEnd_) offRam_ = true;
    }

    // Says where the stack pointer left RAM; false while it has not.
    bool ReportOffRam(const avr_t* avr) const {
        if (!offRam_) return false;
        const unsigned sp = avr->data[R_SPL] | (avr->data[R_SPH] << 8);
        if (sp > ramEnd_)
            std::fprintf(stderr,
                         "avrsim: the program ran off its stack at 0x%04x: the stack pointer "
                         "rose to 0x%04x, past the end of RAM (0x%04x)\n",
                         static_cast<unsigned>(avr->pc), sp, ramEnd_);
        else
            std::fprintf(stderr,
                         "avrsim: the program ran off its stack at 0x%04x: the stack pointer "
                         "fell to 0x%04x, below RAM, which starts at 0x%04x\n",
                         static_cast<unsigned>(avr->pc), sp, ramStart_);
        return true;
    }
    bool OffRam() const { return offRam_; }

private:
    std::vector<Region>& regions_;
    unsigned ramStart_, ramEnd_;
    bool split_ = false;
    bool joined_ = false;
    bool offRam_ = false;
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

// The simulator's core for the chip the command line names; none, having said why, when
// the simulator lacks it (with -l, silently).
avr_t* MakeChip(const Options& o, std::string& chip) {
    chip = avrsim::SimulatorChip(o.mcu);
    avr_t* avr = chip.empty() ? nullptr : MakeCore(chip.c_str(), !o.listOnly);
    if (!avr && !o.listOnly)
        std::fprintf(stderr, "avrsim: the simulator has no chip \"%s\"; it has: %s\n", o.mcu,
                     avrsim::KnownChips().c_str());
    return avr;
}

// A program that wrote to no serial port and was not run with -p may have its console on a
// pin: the one it drove most, if any, is named.
void NoteConsolePin(const avrsim::PinWatch& pins) {
    const std::string pin = pins.Busiest();
    if (pin.empty())
        std::fprintf(stderr,
                     "avrsim: the program wrote to no serial port; if its console is on a pin, "
                     "-p PORT-BIT reads it (such as -p B1)\n");
    else
        std::fprintf(stderr,
                     "avrsim: the program wrote to no serial port but sent on pin %s; if its "
                     "console is there, -p %s reads it\n",
                     pin.c_str(), pin.c_str());
}

int main(int argc, char** argv) {
    Options o;
    if (AsksForHelp(argc, argv)) {
        std::fputs(UsageText, stdout);
        std::fputs(HelpText, stdout);
        return ExitEnded;
    }
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(UsageText, stderr);
        std::fputs("avrsim --help tells the options\n", stderr);
        return ExitBadRun;
    }
    std::string chip;
    avr_t* avr = MakeChip(o, chip);
    if (!avr) return ExitBadRun;
    if (o.listOnly) return ExitEnded;
    avr->frequency = o.frequency;
    avr->log = 0;
    if (!LoadFlash(avr, chip, o.image) || (o.eeprom && !LoadEeprom(avr, chip, o.eeprom)))
        return ExitBadRun;
    avr->pc = 0;
    vdtest::TerminalLines console(stdout);
    avrsim::Losses losses;
    avrsim::Usarts usarts(avr, o.baud, console, losses);
    usarts.Attach();
    avrsim::PinConsole pinConsole(console, losses);
    if (o.pinBit >= 0 && !pinConsole.Attach(avr, o.pinPort, o.pinBit, o.baud)) return ExitBadRun;
    avrsim::PinWatch pins;
    pins.Attach(avr);
    if (o.input) usarts.Type(o.input);
    SetAnalog(avr);
    avrsim::AttachFilter(avr, chip.c_str());
    Wave wave;
    StartWave(avr, chip.c_str(), wave);
    Wire(avr);
    WireControlLines(avr);
    avrsim::AttachSpi(avr);
    avrsim::AttachI2c(avr);
    avrsim::AttachBus(avr);
    avrsim::AttachX10(avr);
    OneWireDevice oneWire;
    AttachOneWire(avr, oneWire);
    Stopwatch stopwatch;
    if (o.timer >= 0 && !AttachStopwatch(avr, o.timer, stopwatch)) return ExitBadRun;

    const uint16_t ramEnd = static_cast<uint16_t>(avr->ramend);
    uint16_t lowest = ramEnd;
    StackWatch watch(o.regions, avr);
    SkipFix skipFix;
    int state = cpu_Running;
    uint64_t noteAt = StillRunningNoteAt(o);
    while (state != cpu_Done && state != cpu_Crashed && !watch.OffRam() &&
           avr->cycle < o.maxCycles) {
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
    const bool offRam = watch.ReportOffRam(avr);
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
    if (o.pinBit >= 0) pinConsole.Finish();
    losses.Report(stderr);
    if (!usarts.AnyWritten() && o.pinBit < 0) NoteConsolePin(pins);
    if (offRam) return ExitCrashed;
    if (state == cpu_Crashed) {
        std::fprintf(stderr, "avrsim: the program crashed at 0x%04x\n", static_cast<unsigned>(pc));
        return ExitCrashed;
    }
    const bool ended = state == cpu_Done;
    if (!ended) ReportCycleLimit(o);
    if (losses.Any()) return ExitLost;
    return ended ? ExitEnded : ExitCycleLimit;
}
