// Where every message of ravlet is printed: errors to standard error, progress to
// standard output. Fatal errors end the program with status 1.
#pragma once

#include <cstdio>

// An error message on standard error; the program goes on.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An error message on standard error, then the program ends with status 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Progress text on standard output, flushed at once so that it interleaves with
// the device's output.
void Progress(const char* format, ...) __attribute__((format(printf, 1, 2)));
