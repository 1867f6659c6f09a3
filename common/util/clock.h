// The monotonic clock that time-outs and pauses of the serial tools run on. Tests and
// fuzz targets put in a clock of their own that moves only when it is waited on, so
// that a time-out runs out at once instead of in real time.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds of CLOCK_MONOTONIC.
    virtual uint64_t NowUs();
    // Waits the microseconds: spinning when asked (short waits that must be precise),
    // sleeping otherwise.
    virtual void Wait(uint64_t micros, bool spin);
};

// The clock in use.
Clock& TheClock();
// Replaces the clock in use (null restores the system's); answers the previous one.
Clock* SetClock(Clock* clock);
