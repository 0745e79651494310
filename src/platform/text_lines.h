// Text broken into lines, for the request to enlarge a terminal and the programs' --help.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace valomire {

// A text broken into lines of at most `width` characters at its blanks (a word longer than
// a line is cut).
std::vector<std::string> wrappedAtBlanks(std::string_view text, int width);

} // namespace valomire
