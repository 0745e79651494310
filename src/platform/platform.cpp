#include "platform/platform.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace valomire {

std::optional<RawKey> pollKey(Platform& platform) {
    return std::visit(
        [&](auto& frontEnd) -> std::optional<RawKey> {
            using T = std::decay_t<decltype(frontEnd)>;
            if constexpr (std::is_same_v<T, HeadlessFrontEnd>)
                return pollHeadless(frontEnd, platform.screen);
            else
                return pollTerminal(frontEnd, platform.screen);
        },
        platform.frontEnd);
}

RawKey waitKey(Platform& platform) {
    for (;;) {
        if (auto key = pollKey(platform)) return *key;
        waitForKeyOrPort(platform, 5);
    }
}

void waitForKeyOrPort(Platform& platform, int milliseconds) {
    std::vector<pollfd> sources;
    if (std::holds_alternative<TerminalFrontEnd>(platform.frontEnd))
        sources.push_back({0, POLLIN, 0});
    if (int port = serialWaitDescriptor(platform.serial); port >= 0)
        sources.push_back({port, POLLIN, 0});
    // A script held back by {until} has nothing to wait on: a moment, not a spin.
    if (sources.empty()) milliseconds = std::min(milliseconds, 1);
    poll(sources.data(), sources.size(), milliseconds);
}

} // namespace valomire
