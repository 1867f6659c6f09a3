// Native builds for tests (native_run.h).
#include "runtime/tests/native_run.h"

#include <cstdlib>
#include <cstring>

namespace vdtest {

namespace {

// Built during start-up like other globals, so calling RuntimeLibraryDir from another file's
// global initializer could find it not yet set.
const std::string LibraryDir = std::string(VANDREL_BIN_DIR) + "/vdlib";

// Appends both streams even on success, so warnings stay in the log for callers to search; only
// exit status 0 counts as success.
bool BuildStep(NativeRun& result, const std::vector<std::string>& argv) {
    RunResult r = RunProgram(argv);
    result.buildLog += r.out + r.err;
    return r.status == 0;
}

// rfind with position 0 is a prefix test: "atmega328p" becomes "mega328p", and a name that does
// not start with "at" passes unchanged.
std::string LibName(const std::string& device) {
    return device.rfind("at", 0) == 0 ? device.substr(2) : device;
}

}  // namespace

std::string RuntimeLibraryDir() { return LibraryDir; }

NativeRun BuildAndRunNative(const std::string& directory, const std::vector<std::string>& sources,
                            const std::string& device, unsigned clock, bool multiTask) {
    NativeRun result;
    std::vector<std::string> objects;
    for (const std::string& source : sources) {
        // Cuts at the last dot, so exprs.c gives exprs.o; two sources with the same stem would
        // overwrite each other's object.
        const std::string object = directory + "/" + source.substr(0, source.rfind('.')) + ".o";
        if (!BuildStep(result, {"avr-gcc",
                                "-mmcu=" + device,
                                "-DF_CPU=" + std::to_string(clock) + "UL",
                                "-DVANDREL_APP",
                                "-I" + LibraryDir,
                                "-I" + directory,
                                "-Os",
                                "-Wall",
                                "-Wno-main",
                                "-funsigned-char",
                                "-finline-limit=10",
                                "-ffunction-sections",
                                "-fdata-sections",
                                "-Wstrict-prototypes",
                                "-std=gnu99",
                                "-fgnu89-inline",
                                "-c",
                                directory + "/" + source,
                                "-o",
                                object}))
            return result;
        objects.push_back(object);
    }
    // Picks the task library: for atmega328p with multiTask false the path ends in
    // avr/ST/libST_mega328p.a.
    const std::string kind = multiTask ? "MT" : "ST";
    const std::string taskLib =
        LibraryDir + "/avr/" + kind + "/lib" + kind + "_" + LibName(device) + ".a";
    const std::string elf = directory + "/program.i1";
    // --defsym makes vdSendByte another name for vdSendByteHW, so the programs' calls to it
    // resolve without a definition of their own.
    std::vector<std::string> link = {"avr-gcc",
                                     "-o",
                                     elf,
                                     "-mmcu=" + device,
                                     "-Wl,--gc-sections,--relax",
                                     "-Wl,-L," + LibraryDir + "/avr/ldscripts",
                                     "-Wl,-T,vandrel_avr5.lds",
                                     "-Wl,--defsym,vdSendByte=vdSendByteHW",
                                     LibraryDir + "/avr/arch/vandrel_avr5.o",
                                     taskLib};
    link.insert(link.end(), objects.begin(), objects.end());
    // Archives follow the objects because the linker takes from them only what is still undefined.
    // The group is searched repeatedly, so the libraries may need each other's members.
    link.insert(link.end(),
                {"-Wl,--start-group", taskLib, LibraryDir + "/avr/lib/lib" + LibName(device) + ".a",
                 "-lm", "-Wl,--end-group"});
    const std::string hex = directory + "/program.hex";
    // A failed link skips avr-objcopy. The EEPROM sections are left out of the hex file and the
    // run below passes no EEPROM file, so initial values a program gives its persistent data do
    // not reach the simulator.
    if (!BuildStep(result, link) ||
        !BuildStep(result, {"avr-objcopy", "-R", ".vd_sys_eeprom", "-R", ".vd_usr_eeprom", "-R",
                            ".eeprom", "-O", "ihex", elf, hex}))
        return result;
    // Means only that the image was made; callers must check run.status for the program itself.
    result.built = true;
    result.run = RunInSimulator(hex, device, clock);
    return result;
}

RunResult RunInSimulator(const std::string& image, const std::string& device, unsigned clock,
                         const std::string& eeprom, const std::string& input) {
    std::vector<std::string> argv = {std::string(VANDREL_BIN_DIR) + "/../tests/avrsim",
                                     "-s",
                                     "-m",
                                     device,
                                     "-f",
                                     std::to_string(clock)};
    // An empty string leaves the option out, so an empty input cannot be told from none.
    if (!eeprom.empty()) argv.insert(argv.end(), {"-e", eeprom});
    if (!input.empty()) argv.insert(argv.end(), {"-i", input});
    argv.push_back(image);
    RunOptions options;
    // One minute, a bound for programs that never end.
    options.timeoutMs = 60000;
    return RunProgram(argv, options);
}

int SimulatedStackUse(const RunResult& run) {
    const size_t at = run.err.find("stack: ");
    // The 7 skips the length of "stack: ", so "stack: 142" gives 142; atoi stops at the first
    // character that is no digit.
    return at == std::string::npos ? -1 : std::atoi(run.err.c_str() + at + 7);
}

}  // namespace vdtest
