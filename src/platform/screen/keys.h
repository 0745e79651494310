// A key as the PC's keyboard service gives it: a character of the PC's set, or an extended
// key, which is a zero and the key's scan code. The front-end that reads a key decodes it
// into this form once; the program reads it as it is.
#pragma once
#include <optional>
#include <string>

namespace valomire {

struct KeyPress {
    int code = 0;   // the character, a-z folded to A-Z; 0 for an extended key
    int ext = 0;    // an extended key's scan code; 0 otherwise
    char typed = 0; // the character as typed, its case kept: what a terminal sends on
    bool operator==(const KeyPress&) const = default;
    // The character as the program writes it (folded); empty for an extended key.
    std::string text() const { return ext ? "" : std::string(1, static_cast<char>(code)); }
};

inline KeyPress plainKey(unsigned char character) {
    const int code = character >= 'a' && character <= 'z' ? character - 32 : character;
    return KeyPress{code, 0, static_cast<char>(character)};
}
inline KeyPress extendedKey(int scanCode) {
    return KeyPress{0, scanCode, 0};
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
