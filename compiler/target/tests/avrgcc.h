// Compiling generated C text with the AVR tool chain: the names and values the compiler
// writes for a chip must be what the chip's headers and C types accept.
#pragma once

#include "compiler/output/process.h"
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

inline bool HaveAvrGcc()
{
    const char* probe[] = {"avr-gcc", "--version", nullptr};
    uint32_t exitCode = 256;
    return RunProcess(probe, exitCode, nullptr) && exitCode == 0;
}

// Compiles source for the chip of the tool chain's mcu name (without "at") in dir; the
// options follow the chip selection.
inline bool AvrGccCompiles(const std::string& mcu, const std::string& source,
                           const std::string& dir, std::vector<const char*> options)
{
    std::string path = dir + "/" + mcu + ".c";
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    fputs(source.c_str(), file);
    fclose(file);
    std::string mmcu = "-mmcu=at" + mcu;
    std::vector<const char*> argv = {"avr-gcc", mmcu.c_str()};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const char* arg : {"-c", "-o", "/dev/null", path.c_str()})
        argv.push_back(arg);
    argv.push_back(nullptr);
    uint32_t exitCode = 256;
    bool ran = RunProcess(argv.data(), exitCode, nullptr);
    unlink(path.c_str());
    return ran && exitCode == 0;
}
