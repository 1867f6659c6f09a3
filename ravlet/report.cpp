/*
 * Each function hands its variable arguments to the C library as a va_list and flushes a stream
 * before it finishes; FatalError then calls exit and never returns.
 */
#include "ravlet/report.h"

#include <cstdarg>
#include <cstdlib>

void ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stdout);
    exit(1);
}

void Progress(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}
