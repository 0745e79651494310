// The key script of the headless front-end: printable characters stand for themselves,
// named keys and directives stand in braces ({Enter}, {A-H}, {snap NAME}, {until TEXT},
// {sleep MS}), and "{{" is a brace. Line breaks and tabs in a script file are layout only.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/screen/keys.h"

namespace valomire {

struct SnapDirective {
    std::string name;
};
struct UntilDirective {
    std::string text; // CP437 codes, as the screen holds them
};
struct SleepDirective {
    int milliseconds;
};

using ScriptItem = std::variant<KeyPress, SnapDirective, UntilDirective, SleepDirective>;

// The script's items in order; nothing, with `problem` set, for a script that cannot be
// read (an unknown name in braces, a missing closing brace, a bad snapshot name).
std::optional<std::vector<ScriptItem>> parseKeyScript(std::string_view script,
                                                      std::string& problem);

} // namespace valomire
