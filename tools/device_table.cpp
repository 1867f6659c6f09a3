// The README's table of target devices, made from the compiler's own device tables so that
// it cannot drift from them, with the device sweep's result of each device from its results
// file (scripts/device-sweep.sh, testing/devices/sweep.txt). With a file, the table between
// its two marker lines is compared with the tables (status 1 and the expected table when
// they differ); with --write and a file, that part of the file is replaced.
//
//   vddevicetable [--sweep RESULTS] [[--write] README.md]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "common/util/outfile.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "compiler/target/esp8266.h"
#include "compiler/target/processor.h"

namespace {

const char kBegin[] = "<!-- device table: made by vddevicetable, do not edit -->\n";
const char kEnd[] = "<!-- end of the device table -->\n";

// A size in bytes as the table shows it: KB when whole, else bytes; "-" for none.
std::string Size(uint32_t bytes) {
    if (bytes == 0) return "-";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " B";
}

// The sweep's result of each device: "DEVICE RESULT" lines.
using SweepResults = std::map<std::string, std::string>;

SweepResults ReadSweep(const char* path) {
    SweepResults results;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos) results[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return results;
}

// What the sweep did with a device's program, as the table says it.
std::string SweepColumn(const SweepResults& sweep, const char* name) {
    const auto found = sweep.find(name);
    if (found == sweep.end()) return "-";
    const std::string& result = found->second;
    if (result == "tqvmrun" || result == "simavr") return "ran in " + result;
    return result == "built" ? "built, no simulator" : result;
}

// One row: the name the compiler takes, what the program becomes, the chip, the memory a
// program has there, and what the sweep did with its program.
std::string Row(const char* name, const SweepResults& sweep) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(name)));
    if (!device) return "";
    const Processor* p = device->processor.get();
    std::string kind = !p                   ? "refused: no processor model"
                       : device->isTQDevice ? (device->native ? "TQ, native" : "TQ, TQVM")
                       : p->IsAVR()         ? "AVR chip"
                                            : "ESP8266";
    std::string chip = device->chipMcuName     ? device->chipMcuName
                       : device->mcuName       ? device->mcuName
                       : device->processorName ? device->processorName
                                               : "";
    const std::string swept = SweepColumn(sweep, name);
    if (!p)
        return "| " + std::string(name) + " | " + kind + " | " + chip + " | - | - | - | " + swept +
               " |\n";
    // The ESP8266's model keeps the size of its Flash chip apart from the AVR figure.
    uint32_t flash = p->IsAVR() ? p->flashSize : static_cast<const ESP8266*>(p)->flashSize;
    std::string code = device->native ? Size(flash) : Size(device->DefaultCodeLimit());
    std::string ram = device->native ? Size(p->ramSize) : Size(p->vmRamSize);
    std::string eeprom = Size(p->eepromSize);
    return "| " + std::string(name) + " | " + kind + " | " + chip + " | " + code + " | " + ram +
           " | " + eeprom + " | " + swept + " |\n";
}

std::string Table(const SweepResults& sweep) {
    std::string text = kBegin;
    text += "| device | builds | chip | code | RAM | Persistent (EEPROM) | sweep |\n";
    text += "|---|---|---|---|---|---|---|\n";
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; ++row) text += Row(row->name, sweep);
    for (const ChipInfo* row = ChipTable; row->fullName; ++row) text += Row(row->fullName, sweep);
    return text + kEnd;
}

}  // namespace

int main(int argc, char** argv) {
    SweepResults sweep;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--sweep") == 0) {
        sweep = ReadSweep(argv[2]);
        first = 3;
    }
    const int rest = argc - first;
    bool write = rest == 2 && strcmp(argv[first], "--write") == 0;
    if (rest == 0) {
        fputs(Table(sweep).c_str(), stdout);
        return 0;
    }
    if (rest != 1 && !write) {
        fputs("usage: vddevicetable [--sweep RESULTS] [[--write] FILE]\n", stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    size_t begin = text.find(kBegin);
    size_t end = begin == std::string::npos ? begin : text.find(kEnd, begin);
    if (end == std::string::npos) {
        fprintf(stderr, "%s: no device table markers\n", path);
        return 1;
    }
    end += strlen(kEnd);
    std::string table = Table(sweep);
    if (text.compare(begin, end - begin, table) == 0) return 0;
    if (!write) {
        fprintf(stderr, "%s: the device table differs from the compiler's; it should read:\n%s",
                path, table.c_str());
        return 1;
    }
    text.replace(begin, end - begin, table);
    OutputFile out;
    if (!out.Open(path) || fputs(text.c_str(), out.Stream()) < 0 || !out.Commit()) {
        fprintf(stderr, "%s: cannot be written\n", path);
        return 1;
    }
    return 0;
}
