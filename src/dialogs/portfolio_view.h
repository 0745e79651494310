// "View Portfolio": the symbols four to a line, then a table of each stock's first and
// last date and its number of quotes, 21 stocks a page; N chooses another portfolio.
#pragma once
#include "base/program.h"

namespace valomire {

void showPortfolio(Program& p);

} // namespace valomire
