#include "platform/screen/keys.h"

#include <cctype>
#include <string_view>

namespace valomire {

std::optional<int> altScanCode(char letter) {
    // The letters in the order of their scan codes, row by row of the keyboard.
    static constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr int firstCode[] = {16, 30, 44};
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int r = 0; r < 3; ++r)
        if (auto at = rows[r].find(upper); at != std::string_view::npos)
            return firstCode[r] + static_cast<int>(at);
    if (upper >= '1' && upper <= '9') return 120 + (upper - '1');
    if (upper == '0') return 129;
    return std::nullopt;
}

} // namespace valomire
