// Choosing the portfolio: its directory typed or taken from the settings, made the current
// directory of its drive, created when the user asks, and its index loaded.
#pragma once
#include <string>

#include "base/failures.h"
#include "base/program.h"

namespace valomire {

// "Current Portfolio: ", the "Enter Disk/Directory" field, then openPortfolio with what
// was typed (nothing or Esc: the current portfolio again).
void choosePortfolio(Program& p);
// Opens the portfolio of a path text ("B:", "B:\STOCKS", "STOCKS"); returns with one loaded.
void openPortfolio(Program& p, const std::string& pathText);
// The choice "Reenter Disk/Directory" or "Create Portfolio" for the portfolio whose index
// could not be opened; returns with a portfolio loaded.
void offerPortfolioCreation(Program& p);
// The index rewritten and read back ("Portfolio is being revised"); an index that can no
// longer be opened is a portfolio to enter anew or create.
void revisePortfolioIndex(Program& p);
// Deletes the leftover "VALOMIRE.$$$" of the portfolio's drive, if it is there, as the given
// step; returns the handler's continuation (portfolioPrompt: the directory is asked again).
Continue deleteLeftoverFile(Program& p, int stepNumber);

} // namespace valomire
