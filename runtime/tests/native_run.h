// Building a native program's C files against the runtime in build/bin/vdlib with the
// AVR tool chain, with the flags of the compiler's build script, and running the image
// in the simulator. The tests of the runtime and of the native back end share it.
#pragma once

#include <string>
#include <vector>

#include "testing/support/process.h"

namespace vdtest {

struct NativeRun {
    bool built = false;
    std::string buildLog;  // the tool chain's messages
    RunResult run;         // the simulator's run: the console on out, "stack: N" on err
};

// Compiles the C files of a directory, links them with the runtime of the device (an
// avr-gcc device name: "atmega328p") and runs the image at the clock given.
NativeRun BuildAndRunNative(const std::string& directory, const std::vector<std::string>& sources,
                            const std::string& device, unsigned clock, bool multiTask = false);

// Runs an Intel HEX image (and its EEPROM file, when given) in the simulator, its console
// receiving the input when there is any.
RunResult RunInSimulator(const std::string& image, const std::string& device, unsigned clock,
                         const std::string& eeprom = "", const std::string& input = "");

// The stack figure the simulator printed, or -1.
int SimulatedStackUse(const RunResult& run);

// The runtime library folder the build laid out (build/bin/vdlib).
std::string RuntimeLibraryDir();

}  // namespace vdtest
