/*
 * Counts, pauses and idles in PC ticks, by real time or, on an instant clock, by a counter that
 * pauseTicks moves forward without waiting.
 */
#include "platform/clock.h"

#include <thread>

namespace valomire {

long long ticksNow(const Clock& clock) {
    if (clock.instant) return clock.instantTicks;
    std::chrono::duration<double> since = std::chrono::steady_clock::now() - clock.started;
    // At factor 0.1, one real second gives 18.2 / 0.1 = 182 ticks.
    return static_cast<long long>(since.count() * ticksPerSecond / clock.factor);
}

void pauseTicks(Clock& clock, long long ticks) {
    if (ticks <= 0) return;
    if (clock.instant) {
        clock.instantTicks += ticks;
        return;
    }
    long long until = ticksNow(clock) + ticks;
    while (ticksNow(clock) < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void idleMoment(const Clock& clock) {
    if (!clock.instant) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace valomire
