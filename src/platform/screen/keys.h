// A key as the PC's keyboard service gives it: one character, or for an extended key a
// zero followed by the key's scan code.
#pragma once
#include <optional>
#include <string>

namespace valomire {

struct RawKey {
    std::string text; // one byte, or "\0" and the scan code
    bool operator==(const RawKey&) const = default;
};

inline RawKey plainKey(unsigned char code) {
    return RawKey{std::string(1, static_cast<char>(code))};
}
inline RawKey extendedKey(int scanCode) {
    return RawKey{std::string{'\0', static_cast<char>(scanCode)}};
}

namespace scan {
inline constexpr int up = 72, down = 80, left = 75, right = 77, home = 71, end = 79;
inline constexpr int pageUp = 73, pageDown = 81, del = 83, ins = 82;
inline constexpr int ctrlHome = 119, ctrlEnd = 117, shiftTab = 15;
inline constexpr int f1 = 59; // F1 to F10 are 59 to 68
} // namespace scan

// The scan code that Alt gives with a letter (A-Z, either case) or a digit; none otherwise.
std::optional<int> altScanCode(char letter);

} // namespace valomire
