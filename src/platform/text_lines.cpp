/*
 * Breaks text greedily: each pass takes the longest piece that fits, then drops the blanks after
 * it.
 */
#include "platform/text_lines.h"

#include <algorithm>

namespace valomire {

std::vector<std::string> wrappedAtBlanks(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    const auto most = static_cast<std::size_t>(width);
    while (!text.empty()) {
        // The blank may stand just past the limit: "abcd ef" at width 4 finds it at index 4 and
        // yields "abcd".
        std::size_t cut = text.size() <= most ? text.size() : text.rfind(' ', most);
        if (cut == std::string_view::npos || cut == 0) cut = std::min(most, text.size());
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

} // namespace valomire
