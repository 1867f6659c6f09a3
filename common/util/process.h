// Running a tool as a child process and waiting for it.
#pragma once

#include <cstdint>
#include <csignal>
#include <cstdio>

// Starts argv[0] with the arguments argv[1..] (a null-terminated vector; no shell ever
// sees them), waits without limit for it to end and stores its exit status. The
// environment is a null-terminated array of "name=value" entries (EnvBlock::MakeBlock);
// null passes this process's environment on.
// A program name without '/' is looked up on the PATH of that environment.
// exitCode is 256 until the child has run; a child killed by a signal gives 128 + the
// signal number. Returns false when nothing could be started.
bool RunProcess(const char* const* argv, uint32_t& exitCode, char* const* environment);
// The same with the child's standard output and standard error written to a file
// (created, or emptied), when outputPath is given.
bool RunProcessLogged(const char* const* argv, uint32_t& exitCode, char* const* environment,
                      const char* outputPath);

// The same with the child's standard output written to out through a pipe, so that a
// write that fails is the caller's to see: written tells whether all of it was written
// (and flushed). The child's standard error stays this process's.
bool RunProcessToStream(const char* const* argv, uint32_t& exitCode, char* const* environment,
                        FILE* out, bool& written);

// The signals that end a process unless it handles them, and that are sent to stop it:
// hang-up, interrupt, quit, termination, a closed pipe, an alarm and the user signals.
extern const int TerminatingSignals[8];

// While a guard lives, the terminating signals do not end the process at once: they
// stop the running child with its whole process group (each child runs in a group of its
// own), no new child starts, and the caller cleans up. When the outermost guard ends, a
// signal that came ends the process as it would have (after the clean-up below). Signals
// the process ignores stay ignored.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    // Whether a terminating signal came while a guard lived.
    static bool Interrupted();
};

// Names the clean-up that runs when a terminating signal ends the process: it runs in
// the signal handler, so it may use only async-signal-safe calls. Signals the process
// ignores or handles itself are left as they are. One clean-up per process.
void SetTerminationCleanup(void (*cleanup)());
// Runs that clean-up now (a fault handler that ends the process); nothing when none.
void RunTerminationCleanup();

// While a value lives, the terminating signals wait: the clean-up never sees a list
// half changed.
class TerminationDeferred {
public:
    TerminationDeferred();
    ~TerminationDeferred();
    TerminationDeferred(const TerminationDeferred&) = delete;
    TerminationDeferred& operator=(const TerminationDeferred&) = delete;

private:
    sigset_t previous;
};
