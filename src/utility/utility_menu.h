// The Utility Menu and the reorganization of a portfolio from its stock files: all of it
// (Restore All) or one stock (Add One).
#pragma once
#include "base/program.h"

namespace valomire {

Destination utilityMenu(Program& p);
void reorganizePortfolio(Program& p);
void restoreAll(Program& p);
void addOne(Program& p);

// Counts the records of a stock file's bytes up to the end or the first date 0 into the
// row's quote count and statistics; its first date is that of the first record.
void rebuildRowFromRecords(PortfolioEntry& row, const std::string& bytes);

} // namespace valomire
