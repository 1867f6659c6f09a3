// The clock of the phase-timing diagnostic: the time each phase of a compile run took and
// the peak memory of the run so far, so that a profile starts from the compiler's own figures.
#pragma once

#include <chrono>
#include <cstdio>

class PhaseClock {
public:
    PhaseClock() : last(std::chrono::steady_clock::now()) {}
    // Ends the phase that ran since the last lap: "Phase NAME: T ms, peak memory M KB".
    void Lap(FILE* stream, const char* phase);

private:
    std::chrono::steady_clock::time_point last;
};
