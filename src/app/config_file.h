// "CONFIG.FIL" in the directory the program was started from: loaded at start-up,
// recreated from the defaults when missing or damaged, written by the Configuration
// menu's Save.
#pragma once
#include "base/program.h"

namespace valomire {

inline constexpr std::string_view configFileName = "CONFIG.FIL";

void loadSettings(Program& p);
void recreateSettings(Program& p);
// Leaves for the start directory, then writes the table; repeated until it succeeds.
void saveSettings(Program& p);

// Deletes the leftover "VALOMIRE.$$$" of the portfolio directory and makes the start
// directory current again: the step before a save and before the end of the program.
void leaveForStartDirectory(Program& p);

} // namespace valomire
