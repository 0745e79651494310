// The dates a user types: one date, or a range of them, asked on the screen.
#pragma once
#include <optional>
#include <string_view>

#include "base/program.h"
#include "store/dates.h"

namespace valomire {

// "Date (YYMMDD)" and a six-digit field at (row, column). Esc leaves status 99; an empty
// entry leaves entry length 0 and status 6; fewer than six digits or a bad date status 6.
std::optional<TradingDate> enterDate(Program& p, int row, int column);

struct DateRange {
    TradingDate start = 0;
    TradingDate end = 9999999;
};
// "Start" and "End" dates on rows 6 and 8; empty ends mean no limit. entryStatus is 99
// when the user left with Esc, 0 otherwise.
DateRange enterDateRange(Program& p);
// "<verb> all quotes (Y/N)?" on row 6: Y or Enter is every quote, N asks for the range;
// nothing when the user leaves with Esc.
std::optional<DateRange> askAllQuotesOrRange(Program& p, std::string_view verb);

} // namespace valomire
