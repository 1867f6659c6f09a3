// Running the ravlet program from tests, temporary folders and files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct RunResult {
    int status = -1;        // exit status, or -1 when the program did not end by itself
    std::string out;
    std::string err;
};

// Text to type into the program's standard input once its output holds a text, or
// a signal to send it then; `afterMs` later, when the program must still be running
// by then. A pipe on standard input closes once the last text is typed.
struct Keystroke {
    std::string waitFor;
    std::string keys;
    int signal = 0;
    unsigned afterMs = 0;
};

// Runs build/bin/ravlet with the arguments in a folder, RAVLET set to the given
// value (unset when null), stopping it after the time-out. Keys go to a pipe on its
// standard input, or to the master side of a terminal whose other side is given.
struct Terminal {
    int master;
    int slave;
};
RunResult RunRavlet(const std::vector<std::string>& args, const std::string& folder = ".",
                    const char* ravletEnv = nullptr, const std::vector<Keystroke>& keys = {},
                    int timeoutSeconds = 60, const Terminal* terminal = nullptr);
// Runs another program the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder = ".", const char* ravletEnv = nullptr,
                     const std::vector<Keystroke>& keys = {}, int timeoutSeconds = 60,
                     const Terminal* terminal = nullptr);

// A fresh folder, removed with what it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string TestElf();
// The test program without initialised data.
std::string BareElf();
// A copy of an ELF file with one field of a section's header changed: the field's
// offset in the header (12 address, 20 size), the section by name.
std::vector<uint8_t> PatchSection(std::vector<uint8_t> elf, const std::string& name,
                                  unsigned field, uint32_t value);
// The raw bytes of one section of the test program, as objcopy cut them out.
std::vector<uint8_t> TestSection(const std::string& name);
