// The compiler program run as a user runs it, for the tests of its command line: a
// scratch directory with a copy of the program, and the check of what it printed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace vdcli {

namespace fs = std::filesystem;

// A scratch directory with a copy of the program (the program finds its configuration
// file beside its own file, not beside a link) and a link to its description files.
class Sandbox {
public:
    Sandbox() : dir(scratch.Path()) {
        fs::path bin = VANDREL_BIN_DIR;
        fs::copy_file(bin / "vandrel", dir / "vandrel");
        if (fs::exists(bin / "xml")) fs::create_directory_symlink(bin / "xml", dir / "xml");
    }

    // Runs the copy in the directory, without the variables that preset its options.
    vdtest::RunResult Run(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}) const {
        vdtest::RunOptions options;
        options.directory = dir.string();
        options.environment = {"VANDREL_DEFAULT_TARGET_DEVICE", "VANDREL_DEFAULT_ARGS"};
        for (const auto& [name, value] : env) options.environment.push_back(name + "=" + value);
        std::vector<std::string> argv = {(dir / "vandrel").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return vdtest::RunProgram(argv, options);
    }

private:
    vdtest::ScratchDir scratch{"vdcli"};

public:
    const fs::path dir;
};

// Expected text: exact; "~" alone: anything but nothing; "~" and a text: a part that
// must appear.
inline void ExpectText(const std::string& expected, const std::string& actual,
                       const char* stream) {
    if (expected == "~")
        EXPECT_FALSE(actual.empty()) << stream << " is empty";
    else if (!expected.empty() && expected[0] == '~')
        EXPECT_NE(actual.find(expected.substr(1)), std::string::npos)
            << stream << " lacks: " << expected.substr(1) << "\nwhole " << stream << ":\n"
            << actual;
    else
        EXPECT_EQ(expected, actual) << stream;
}

}  // namespace vdcli
