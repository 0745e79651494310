// The PC's system clock: 18.2 ticks a second. Tests run an instant clock, whose pauses
// only advance the count, or a real one at a factor (0.1: a pause of 36 ticks, two
// seconds, takes 0.2 s), so that a peer on a line has time to answer.
#pragma once
#include <chrono>

namespace valomire {

struct Clock {
    bool instant = false;
    double factor = 1; // a real clock's ticks take this many times their time
    long long instantTicks = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

inline constexpr double ticksPerSecond = 18.2;

long long ticksNow(const Clock& clock);
void pauseTicks(Clock& clock, long long ticks);
// A short real wait while the program polls for a key; nothing on an instant clock.
void idleMoment(const Clock& clock);

} // namespace valomire
