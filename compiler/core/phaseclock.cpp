#include "compiler/core/phaseclock.h"

#include <sys/resource.h>

namespace {

// The largest resident set of the run so far, in KB.
long PeakMemoryKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

}  // namespace

void PhaseClock::Lap(FILE* stream, const char* phase) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    if (stream)
        std::fprintf(stream, "Phase %s: %.1f ms, peak memory %ld KB\n", phase, ms, PeakMemoryKb());
}
