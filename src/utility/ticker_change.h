// Change Ticker Symbol: a stock's file and row take a new symbol.
#pragma once
#include "base/program.h"

namespace valomire {

void changeTickerSymbol(Program& p);

} // namespace valomire
