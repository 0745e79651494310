#include "platform/platform.h"

#include <poll.h>

#include <ctime>

#include <algorithm>
#include <vector>

namespace valomire {

std::optional<KeyPress> pollKey(Platform& platform) {
    return std::visit(
        [&](auto& frontEnd) -> std::optional<KeyPress> {
            using T = std::decay_t<decltype(frontEnd)>;
            if constexpr (std::is_same_v<T, HeadlessFrontEnd>)
                return pollHeadless(frontEnd, platform.screen);
            else if constexpr (std::is_same_v<T, WindowFrontEnd>)
                return pollWindow(frontEnd, platform.screen);
            else
                return pollTerminal(frontEnd, platform.screen);
        },
        platform.frontEnd);
}

void presentScreen(Platform& platform) {
    if (auto* terminal = std::get_if<TerminalFrontEnd>(&platform.frontEnd))
        presentTerminal(*terminal, platform.screen);
    if (auto* window = std::get_if<WindowFrontEnd>(&platform.frontEnd))
        presentWindow(*window, platform.screen);
}

KeyPress waitKey(Platform& platform) {
    for (;;) {
        if (auto key = pollKey(platform)) return *key;
        waitForKeyOrPort(platform, 55); // a tick at most; a key ends the wait at once
    }
}

CalendarDate systemDate(const Platform& platform) {
    const std::string& given = platform.os.today;
    // Two digits of the year with the program's window: 50-99 the 1900s, 00-49 the 2000s.
    if (given.size() == 6) {
        const int yy = std::stoi(given.substr(0, 2));
        return {(yy >= 50 ? 1900 : 2000) + yy, std::stoi(given.substr(2, 2)),
                std::stoi(given.substr(4, 2))};
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void ringBell(Platform& platform) {
    if (auto* headless = std::get_if<HeadlessFrontEnd>(&platform.frontEnd)) ++headless->bells;
    if (auto* terminal = std::get_if<TerminalFrontEnd>(&platform.frontEnd))
        terminal->bellPending = true;
}

void waitForKeyOrPort(Platform& platform, int milliseconds) {
    const int port = serialWaitDescriptor(platform.serial);
    if (auto* window = std::get_if<WindowFrontEnd>(&platform.frontEnd)) {
        // The window's events and the port: the port waited on in short turns.
        if (port < 0) return waitForWindow(*window, milliseconds);
        pollfd line{port, POLLIN, 0};
        poll(&line, 1, std::min(milliseconds, 10));
        return;
    }
    std::vector<pollfd> sources;
    if (std::holds_alternative<TerminalFrontEnd>(platform.frontEnd))
        sources.push_back({0, POLLIN, 0});
    if (port >= 0) sources.push_back({port, POLLIN, 0});
    // A script held back by {until} has nothing to wait on: a moment, not a spin.
    if (sources.empty()) milliseconds = std::min(milliseconds, 1);
    poll(sources.data(), sources.size(), milliseconds);
}

} // namespace valomire
