// Running a tool as a child process and waiting for it.
#pragma once

#include <cstdint>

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
