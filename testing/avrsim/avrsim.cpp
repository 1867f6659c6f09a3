// avrsim: runs an AVR image in the simulator for tests. The console (USART 0) goes to
// standard output byte for byte; the run ends when the program stops the processor
// (interrupts off and asleep), which is how a native program ends.
//
//   avrsim -m MCU -f HZ [-e EEPROM.hex] [-c MAX-CYCLES] [-s] [-r NAME=ADDRESS,SIZE]...
//          IMAGE.hex
//
// -s prints "stack: N" to standard error: the most bytes the stack pointer went below
// the top of RAM, the figure the stack analysis of a build is checked against.
// -r (repeatable) names a stack region, a task's stack array or the main task's part of
// RAM (data addresses; the ELF's 0x800000 offset is ignored), and prints
// "stack NAME: N": the most bytes the stack pointer went below the region's last byte
// while it lay inside the region, 0 when it never did.
// Exit status: 0 the program stopped, 2 it ran out of cycles, 1 anything else.
#include <simavr/avr_eeprom.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_hex.h>
#include <simavr/sim_irq.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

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

struct Options {
    const char* mcu = nullptr;
    uint32_t frequency = 0;
    const char* eeprom = nullptr;
    uint64_t maxCycles = 2000000000ull;
    bool stack = false;
    std::vector<Region> regions;
    const char* image = nullptr;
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
    while ((c = getopt(argc, argv, "m:f:e:c:sr:")) != -1) {
        switch (c) {
        case 'm': o.mcu = optarg; break;
        case 'f': o.frequency = static_cast<uint32_t>(std::strtoul(optarg, nullptr, 0)); break;
        case 'e': o.eeprom = optarg; break;
        case 'c': o.maxCycles = std::strtoull(optarg, nullptr, 0); break;
        case 's': o.stack = true; break;
        case 'r':
            if (!ParseRegion(optarg, o.regions)) return false;
            break;
        default: return false;
        }
    }
    if (optind + 1 != argc || !o.mcu || !o.frequency) return false;
    o.image = argv[optind];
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

void ConsoleByte(struct avr_irq_t*, uint32_t value, void*) {
    std::fputc(static_cast<int>(value & 0xFF), stdout);
}

// The simulator's own console printing and its sleep while the program polls are off:
// the test wants the bytes as sent.
void TakeConsole(avr_t* avr) {
    uint32_t flags = 0;
    avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_t* out = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT);
    if (out) avr_irq_register_notify(out, ConsoleByte, nullptr);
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

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: avrsim -m MCU -f HZ [-e EEPROM.hex] [-c MAX-CYCLES] [-s] "
                     "[-r NAME=ADDRESS,SIZE]... IMAGE.hex\n");
        return 1;
    }
    avr_t* avr = avr_make_mcu_by_name(o.mcu);
    if (!avr) {
        std::fprintf(stderr, "avrsim: unknown processor \"%s\"\n", o.mcu);
        return 1;
    }
    avr_init(avr);
    avr->frequency = o.frequency;
    avr->log = 0;
    if (!LoadHex(avr, o.image, false) || (o.eeprom && !LoadHex(avr, o.eeprom, true))) return 1;
    avr->pc = 0;
    TakeConsole(avr);

    const uint16_t ramEnd = static_cast<uint16_t>(avr->ramend);
    uint16_t lowest = ramEnd;
    StackWatch watch(o.regions);
    int state = cpu_Running;
    while (state != cpu_Done && state != cpu_Crashed && avr->cycle < o.maxCycles) {
        watch.Before(avr);
        state = avr_run(avr);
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
    if (state == cpu_Done) return 0;
    if (state == cpu_Crashed) {
        std::fprintf(stderr, "avrsim: the program crashed at 0x%04x\n", static_cast<unsigned>(pc));
        return 1;
    }
    std::fprintf(stderr, "avrsim: no stop within %llu cycles\n",
                 static_cast<unsigned long long>(o.maxCycles));
    return 2;
}
