// The headless front-end: keys come from a script, the screen goes to snapshot files.
// Keys and directives are taken in order, each when the program next polls for a key.
#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/headless/key_script.h"
#include "platform/program_end.h"
#include "platform/screen/screen.h"

namespace valomire {

struct HeadlessFrontEnd {
    std::vector<ScriptItem> script;
    std::size_t next = 0;
    std::filesystem::path snapDirectory = ".";
    std::optional<GlyphReader> reader;
    std::optional<std::chrono::steady_clock::time_point> waitingSince;
    std::chrono::milliseconds untilLimit{10000};
    int bells = 0;             // rung by the program
    bool finalSnapshot = true; // written when the script is used up
};

// The next key of the script, or nothing while an {until} holds it back. Snapshots and
// sleeps before it are done on the way. At the end of the script it writes the final
// snapshot and throws ProgramEnd{3}; an {until} that waits too long throws ProgramEnd{4}.
std::optional<KeyPress> pollHeadless(HeadlessFrontEnd& headless, const Screen& screen);

} // namespace valomire
