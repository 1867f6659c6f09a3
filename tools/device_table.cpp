// The README's table of target devices, made from the compiler's own device tables so that
// it cannot drift from them. With a file, the table between its two marker lines is
// compared with the tables (status 1 and the expected table when they differ); with
// --write and a file, that part of the file is replaced.
//
//   vddevicetable [--write] README.md
#include <cstdio>
#include <cstring>
#include <fstream>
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

// One row: the name the compiler takes, what the program becomes, the chip, and the
// memory a program has there.
std::string Row(const char* name) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(name)));
    if (!device) return "";
    const Processor* p = device->processor.get();
    std::string kind = !p                   ? "refused: no processor model"
                       : device->isTQDevice ? (device->native ? "TQ, native" : "TQ, TQVM")
                       : p->IsAVR()         ? "AVR chip"
                                            : "ESP8266";
    std::string chip = device->chipMcuName   ? device->chipMcuName
                       : device->mcuName     ? device->mcuName
                       : device->processorName ? device->processorName
                                             : "";
    if (!p) return "| " + std::string(name) + " | " + kind + " | " + chip + " | - | - | - |\n";
    // The ESP8266's model keeps the size of its Flash chip apart from the AVR figure.
    uint32_t flash = p->IsAVR() ? p->flashSize : static_cast<const ESP8266*>(p)->flashSize;
    std::string code = device->native ? Size(flash) : Size(device->DefaultCodeLimit());
    std::string ram = device->native ? Size(p->ramSize) : Size(p->vmRamSize);
    std::string eeprom = Size(p->eepromSize);
    return "| " + std::string(name) + " | " + kind + " | " + chip + " | " + code + " | " + ram +
           " | " + eeprom + " |\n";
}

std::string Table() {
    std::string text = kBegin;
    text += "| device | builds | chip | code | RAM | Persistent (EEPROM) |\n";
    text += "|---|---|---|---|---|---|\n";
    for (const TQDeviceInfo* row = TQDeviceTable; row->name; ++row) text += Row(row->name);
    for (const ChipInfo* row = ChipTable; row->fullName; ++row) text += Row(row->fullName);
    return text + kEnd;
}

}  // namespace

int main(int argc, char** argv) {
    bool write = argc == 3 && strcmp(argv[1], "--write") == 0;
    if (argc == 1) {
        fputs(Table().c_str(), stdout);
        return 0;
    }
    if (argc != 2 && !write) {
        fputs("usage: vddevicetable [[--write] FILE]\n", stderr);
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
    std::string table = Table();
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
