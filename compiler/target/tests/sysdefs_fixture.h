// Shared pieces of the tests of the system definitions' device lines: real devices,
// captured text, used features, and compiling generated C text with the AVR tool chain
// (the names and values the compiler writes for a chip must be what the chip's headers
// and C types accept).
#pragma once

#include "common/util/process.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/target/device.h"
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "testing/support/process.h"

// A device of the tables by name with its description file read; a clock, when given,
// replaces the device's own.
inline std::unique_ptr<Device> Make(const char* deviceName, uint32_t clock = 0) {
    std::unique_ptr<Device> device(Device::Create(LookupDeviceName(deviceName)));
    device->LoadDeviceFile(VANDREL_BIN_DIR "/xml");
    if (clock) {
        device->clockFrequency = clock;
        device->Recalculate();
    }
    return device;
}

inline std::string Lines(const std::function<void(Code*)>& emit) {
    Code code(CodeTypeC);
    emit(&code);
    return code.Terminate(0);
}

// The features a program uses, as the compiler collects them.
struct Features {
    Features(std::initializer_list<const char*> names) {
        for (const char* name : names) list.Add(name);
    }
    StringList list;
};

// Stand-ins of the runtime's value macros that make every port a value names and every
// value's expression be checked by the compiler.
constexpr const char* ValueMacroStandIns =
    "#define VD_PORT(port, bit) ((unsigned)&PORT##port + (bit))\n"
    "#define VD_SET_VALUE(name, value) unsigned long name = (value); (void)name;\n";

inline bool HaveAvrGcc() { return vdtest::RunProgram({"avr-gcc", "--version"}).status == 0; }

// Compiles source for the chip of the tool chain's mcu name (without "at"); the options
// follow the chip selection.
inline bool AvrGccCompiles(const std::string& mcu, const std::string& source,
                           const std::vector<std::string>& options) {
    std::vector<std::string> command = {"avr-gcc", "-mmcu=at" + mcu};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("-c");
    return vdtest::BuildAndRun(source, command, false).status == 0;
}
