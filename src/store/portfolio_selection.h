// Choosing the portfolio: its directory typed or taken from the settings, made the current
// directory of its drive, created when the user asks, and its index loaded.
#pragma once
#include <string>

#include "shell/program.h"

namespace valomire {

// "Current Portfolio: ", the "Enter Disk/Directory" field, then openPortfolio with what
// was typed (nothing or Esc: the current portfolio again).
void choosePortfolio(Program& p);
// Opens the portfolio of a path text ("B:", "B:\STOCKS", "STOCKS"); returns with one loaded.
void openPortfolio(Program& p, const std::string& pathText);

} // namespace valomire
