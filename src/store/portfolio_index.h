// Loading the portfolio table from "PORTFILE" and writing it back through "MKTUPD".
#pragma once
#include <vector>

#include "base/program.h"
#include "store/portfolio_change.h"

namespace valomire {

// Reads the index of the open portfolio into the table, sorted. False when the index could
// not be opened: the failure has been reported, and the caller offers to create the
// portfolio. A damaged index is reported and leads to the Utility Menu.
bool loadPortfolioIndex(Program& p);
// "Portfolio is being revised": the table into "MKTUPD", which then takes the place of
// "PORTFILE"; the files of removed stocks deleted; the index loaded again. False when it
// could not be opened again: the portfolio is to be entered anew or created.
[[nodiscard]] bool rewritePortfolioIndex(Program& p);
// The table written as the index, in place of the old one in one step, with nothing on the
// screen: how a task counts what it has stored as it goes. A failure repeats it as the
// rewrite's does; false when the user gave up (then "Portfolio index not saved").
bool savePortfolioIndex(Program& p);
// The index's part of a change of several files: the index as the table stands and, when
// a reading or the table changed them, the volume units; their replacements, and their
// scratch files written (keepUnitsOfHeldStocks first, so that both agree with the table).
std::vector<Replacement> indexReplacements(Program& p);
void writeIndexScratches(Program& p);

} // namespace valomire
