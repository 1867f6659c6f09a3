// The extraction pipeline: preprocessor, declaration writer, macro dump, Define elements.
#pragma once

#include <string>
#include <vector>

// What the command line asked for.
struct Settings {
    std::vector<std::string> includeOptions;  // the "-I" arguments, each as given
    std::string inputHeader;
    bool keepFlag = false;               // keep the temporary files
    std::string languageOption = "c++";  // the language the tools read the header as
    std::string device;                  // "avr" or "esp"
    std::string mcu;
    std::string outputXmlFile;
    std::string startSymbols;  // comma-joined
    unsigned verbosity = 0;
};

// Joins an argument vector into one line for display, quoting arguments with a blank.
std::string CommandText(const std::vector<std::string>& args);

// Runs the pipeline; 0 on success, else the failing tool's exit code or 1.
int ExtractDeclarations(const Settings& settings);
