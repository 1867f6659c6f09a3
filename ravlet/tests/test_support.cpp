#include "ravlet/tests/test_support.h"

RunResult RunRavlet(const std::vector<std::string>& args, const std::string& folder,
                    const char* ravletEnv, const std::vector<Keystroke>& keys, int timeoutSeconds,
                    const Terminal* terminal)
{
    std::vector<std::string> argv = {VANDREL_BIN_DIR "/ravlet"};
    argv.insert(argv.end(), args.begin(), args.end());
    vdtest::RunOptions options;
    options.directory = folder;
    options.environment = {ravletEnv ? std::string("RAVLET=") + ravletEnv : "RAVLET"};
    options.steps = keys;
    options.timeoutMs = timeoutSeconds * 1000;
    if (terminal) {
        options.terminalSlave = terminal->slave;
        options.terminalMaster = terminal->master;
    }
    return vdtest::RunProgram(argv, options);
}

std::string TestElf()
{
    return RAVLET_TEST_BUILD "/app.elf";
}

std::vector<uint8_t> TestSection(const std::string& name)
{
    return ReadBytes(RAVLET_TEST_BUILD "/app." + name);
}
