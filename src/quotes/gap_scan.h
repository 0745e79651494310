// "Scan Quote Gaps": where trading days seem to be missing between one quote of a stock
// and the next (weekends allowed for, holidays unknown).
#pragma once
#include "base/program.h"

namespace valomire {

void scanGaps(Program& p);
// The calendar days missing between two quote days, 0 when none is missing: a Monday or
// a Friday may follow three days after the quote before, any other day one day after.
int missingDays(int previousDayNumber, int dayNumber, int weekday);

} // namespace valomire
