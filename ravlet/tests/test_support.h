// Running the ravlet program from tests, and the test program's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

using vdtest::ReadBytes;
using vdtest::RunResult;
using vdtest::WriteBytes;

// Text to type into the program's standard input once its output holds a text, or
// a signal to send it then; `afterMs` later.
using Keystroke = vdtest::Step;

// A fresh folder, removed with what it holds.
class TempDir : public vdtest::ScratchDir {
public:
    TempDir() : ScratchDir("ravlet-test") {}
};

// The two sides of a terminal: the program's standard input is the slave, keys go
// to the master.
struct Terminal {
    int master;
    int slave;
};

// Runs build/bin/ravlet with the arguments in a folder, RAVLET set to the given
// value (unset when null), stopping it after the time-out. Keys go to a pipe on its
// standard input, or to the master side of the terminal when one is given.
RunResult RunRavlet(const std::vector<std::string>& args, const std::string& folder = ".",
                    const char* ravletEnv = nullptr, const std::vector<Keystroke>& keys = {},
                    int timeoutSeconds = 60, const Terminal* terminal = nullptr);

std::string TestElf();
// The test program without initialised data.
std::string BareElf();
// A copy of an ELF file with one field of a section's header changed: the field's
// offset in the header (12 address, 20 size), the section by name.
std::vector<uint8_t> PatchSection(std::vector<uint8_t> elf, const std::string& name, unsigned field,
                                  uint32_t value);
// The raw bytes of one section of the test program, as objcopy cut them out.
std::vector<uint8_t> TestSection(const std::string& name);
