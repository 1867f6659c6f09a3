/*
 * Runs the built ravlet program with a test's arguments, environment and keystrokes, and hands out
 * the paths of prebuilt ELF files, raw section bytes and altered copies.
 */
#include "ravlet/tests/test_support.h"

#include <stdexcept>

#include "ravlet/bytes.h"

RunResult RunRavlet(const std::vector<std::string>& args, const std::string& folder,
                    const char* ravletEnv, const std::vector<Keystroke>& keys, int timeoutSeconds,
                    const Terminal* terminal) {
    std::vector<std::string> argv = {VANDREL_BIN_DIR "/ravlet"};
    argv.insert(argv.end(), args.begin(), args.end());
    vdtest::RunOptions options;
    options.directory = folder;
    // A bare name without = takes RAVLET out of the program's environment, so a value set outside
    // cannot reach the test.
    options.environment = {ravletEnv ? std::string("RAVLET=") + ravletEnv : "RAVLET"};
    options.steps = keys;
    options.timeoutMs = timeoutSeconds * 1000;
    if (terminal) {
        options.terminalSlave = terminal->slave;
        options.terminalMaster = terminal->master;
    }
    return vdtest::RunProgram(argv, options);
}

std::string TestElf() { return RAVLET_TEST_BUILD "/app.elf"; }

std::string BareElf() { return RAVLET_TEST_BUILD "/bare.elf"; }

std::vector<uint8_t> PatchSection(std::vector<uint8_t> elf, const std::string& name, unsigned field,
                                  uint32_t value) {
    // ELF32 header fields: the section table's offset at 32, its entry count at 48 and, at 50, the
    // index of the section that holds the names. An entry is 40 bytes, with its data offset at 16.
    uint32_t table = Get32(elf.data() + 32);
    uint16_t count = Get16(elf.data() + 48);
    uint32_t names = Get32(elf.data() + table + 40u * Get16(elf.data() + 50) + 16);
    for (unsigned i = 1; i < count; i++) {
        uint8_t* header = elf.data() + table + 40 * i;
        if (name == reinterpret_cast<const char*>(elf.data() + names + Get32(header))) {
            Put32(header + field, value);
            return elf;
        }
    }
    throw std::runtime_error("no section " + name);
}

std::vector<uint8_t> TestSection(const std::string& name) {
    return ReadBytes(RAVLET_TEST_BUILD "/app." + name);
}
