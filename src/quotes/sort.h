// Putting a stock file in date order after an append broke it: repeated dates keep their
// last record, a record with date 0 ends the data, and the file is written anew through
// "MKTUPD" with its count and statistics rebuilt.
#pragma once
#include "base/program.h"

namespace valomire {

// Sorts the current stock's file, which is open; leaves the stock and scratch files closed.
void sortStockFile(Program& p);

} // namespace valomire
