// The PC's system clock: 18.2 ticks a second. Tests run an instant clock, whose pauses
// only advance the count.
#pragma once
#include <chrono>

namespace valomire {

struct Clock {
    bool instant = false;
    long long instantTicks = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

inline constexpr double ticksPerSecond = 18.2;

long long ticksNow(const Clock& clock);
void pauseTicks(Clock& clock, long long ticks);
// A short real wait while the program polls for a key; nothing on an instant clock.
void idleMoment(const Clock& clock);

} // namespace valomire
