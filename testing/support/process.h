// Running a program, or a function in a child process, from a test: an argument vector
// (never a shell), optional standard input, environment and working directory, keys
// typed or signals sent once the output shows a text, and a time limit. What the child
// writes to standard output and standard error comes back with how it ended.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vdtest {

// Something done to the running child once its standard output holds `waitFor` (the
// empty text: at once), `afterMs` later: `keys` typed, or `signal` sent when not 0.
struct Step {
    std::string waitFor;
    std::string keys;
    int signal = 0;
    unsigned afterMs = 0;
};

struct RunOptions {
    // Standard input: this text on a pipe, then the keys of the steps; the pipe closes
    // after the last of them. Without text or keys it is /dev/null.
    std::string input;
    // Standard input: a terminal instead, the slave side given; keys go to the master.
    int terminalSlave = -1;
    int terminalMaster = -1;
    std::vector<Step> steps;
    // Changes to the test's environment: "NAME=value" sets, "NAME" removes.
    std::vector<std::string> environment;
    // The whole environment instead of the test's, when given.
    std::optional<std::vector<std::string>> wholeEnvironment;
    std::string directory;   // working directory; empty: the test's
    int timeoutMs = 120000;  // then SIGKILL: a hung program, not a slow one
};

struct RunResult {
    int status = -1;        // exit status; -1 when it did not exit by itself
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // killed at the time limit
    bool started = true;    // false when it could not be started, the reason in err
    std::string out;
    std::string err;
};

// Runs a program with arguments; a name without a slash is looked for on PATH.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// Runs a function in a forked child that then exits with status 0; its environment
// and working directory are the test's (options.environment and directory are
// applied in the child first).
RunResult RunInChild(const std::function<void()>& body, const RunOptions& options = {});

// Builds a program from one C or C++ source text in a scratch directory with a
// compiler command ("-o", the program and the source file are added) and, when asked,
// runs it: the build's result when it failed or no run was asked for, else the run's.
RunResult BuildAndRun(const std::string& source, std::vector<std::string> command, bool run = true);

}  // namespace vdtest
