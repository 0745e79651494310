// Turning what a terminal sends into PC keys, for the sequences that the terminal's own
// description does not cover. Kept apart from the terminal front-end so it can be tried
// without a terminal.
#pragma once
#include <optional>
#include <string_view>

#include "platform/screen/keys.h"

namespace valomire {

// The key of an escape sequence, given the bytes after the Esc ("[A", "OP", "[1;5H").
std::optional<KeyPress> keyOfEscapeSequence(std::string_view afterEsc);
// True when the bytes after Esc can still grow: a control sequence before its final byte,
// a string (DCS, OSC, APC) before its terminator, or the one byte of what may be Alt-key.
bool escapeSequenceIncomplete(std::string_view afterEsc);
// Adds a received byte to the bytes after Esc, keeping no more of a long sequence than it
// takes to know its kind and its end.
void appendToEscape(std::string& afterEsc, char byte);
// The key for one typed character: Enter, Backspace and control keys as the PC gives them,
// a letter or digit with its eighth bit set as Alt with it, other characters as their CP437
// code; nothing for a character the PC cannot type.
std::optional<KeyPress> keyOfCharacter(char32_t ch);

} // namespace valomire
