// Running a tool as a child process and waiting for it.
#pragma once

#include <cstdint>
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

// While a guard lives, SIGINT and SIGTERM do not end the process at once: they stop the
// running child with its whole process group (each child runs in a group of its own), no
// new child starts, and the caller cleans up. When the outermost guard ends, a signal
// that came ends the process as it would have. Signals the process ignores stay ignored.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    // Whether SIGINT or SIGTERM came while a guard lived.
    static bool Interrupted();
};
