#include "platform/platform.h"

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
        idleMoment(platform.clock);
    }
}

} // namespace valomire
