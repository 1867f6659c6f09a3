// The entry's record of a run's output settings: filled by the option parser, read by
// the compile driver.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/util/outfile.h"

class Compiler;

enum RunMode : int32_t {
    RunNormal = 0,
    RunSystemLibrary = 1,  // --code-type=sys
    RunNoCode = 5,         // --no-code
};

struct RunSettings {
    RunSettings() = default;
    ~RunSettings();
    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;

    uint8_t listingRequested = 0;
    int32_t mode = RunNormal;
    uint8_t noMap = 0;
    uint8_t parseTree = 0;
    uint8_t apiFile = 0;
    uint8_t calledByList = 0;
    uint8_t callsList = 0;
    uint8_t quiet = 0;
    uint8_t allowConditionals = 0;
    uint8_t createLibrary = 0;
    uint8_t warningIsError = 0;
    uint8_t versionShown = 0;  // --version: a run without modules asks for nothing more
    char* entryName = nullptr;
    FILE* listingScratchFile = nullptr;
    OutputFile listingFile;  // not open: standard output
    OutputFile mapFile;
    OutputFile outputFile;
    OutputFile eepromFile;  // the ".eep" beside a native image
    OutputFile hexFile;     // the ".hex" beside a native record file
    OutputFile apiOutput;
    FILE* errorFile = nullptr;   // standard error unless --error=<file>
    OutputFile parseTreeFile;    // not open: standard error
    OutputFile deviceParamFile;  // may be attached to standard output
    char* projectName = nullptr;
    char* apiFileName = nullptr;
    char* outputName = nullptr;
    char* outputDirectory = nullptr;
    int32_t apiWidth = 80;
    char* errorFormat = nullptr;
    Compiler* compiler = nullptr;
    // Errors the option sources printed: a run with any writes nothing and ends with 1.
    int32_t optionErrors = 0;

    // The message stream: the error file, or standard error.
    FILE* Messages() const { return errorFile ? errorFile : stderr; }
    // Closes an error file of its own (not standard error).
    void CloseErrorFile();
};

// The compile driver: output names, compile phases and the writers. Answers the exit
// status 0, 1 or 2.
int RunCompile(FILE* stream, RunSettings* settings);

// Drops the outputs that were opened but not committed; earlier files of those names
// stay as they were.
void DiscardOutputs(RunSettings& settings);
