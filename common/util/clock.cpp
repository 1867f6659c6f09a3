/*
 * Reads and waits on the system's monotonic clock behind a replaceable pointer: callers go through
 * TheClock, and SetClock swaps what it answers. The pointer owns nothing, so a replacement must
 * outlive its use.
 */
#include "common/util/clock.h"

#include <cerrno>
#include <ctime>

namespace {

Clock gSystem;
Clock* gActive = &gSystem;

}  // namespace

uint64_t Clock::NowUs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

void Clock::Wait(uint64_t micros, bool spin) {
    if (spin) {
        uint64_t end = NowUs() + micros;
        while (NowUs() < end) {}
        return;
    }
    // Sleeps to an absolute end, so that a signal that wakes the sleep adds no time.
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += time_t(micros / 1000000);
    end.tv_nsec += long(micros % 1000000) * 1000L;
    // The nanoseconds must stay below one second: 0.9 s plus 0.2 s becomes 1 s and 100000000 ns.
    if (end.tv_nsec >= 1000000000L) {
        end.tv_sec += 1;
        end.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {}
}

Clock& TheClock() { return *gActive; }

Clock* SetClock(Clock* clock) {
    Clock* previous = gActive;
    gActive = clock ? clock : &gSystem;
    return previous;
}
