// The dates a user types: one date, or a range of them, asked on the screen.
#pragma once
#include <optional>
#include <string_view>

#include "base/program.h"
#include "store/dates.h"

namespace valomire {

// What the date field read: the date, when it is one; the digits typed; the status (99 Esc,
// 6 "Date error" for an empty entry, fewer than six digits or a bad date, 0 a date).
struct DateEntry {
    std::optional<TradingDate> date;
    int length = 0;
    int status = 0;
};
// "Date (YYMMDD)" and a six-digit field at (row, column).
DateEntry enterDate(Program& p, int row, int column);

struct DateRange {
    TradingDate start = 0;
    TradingDate end = 9999999;
};
// "Start" and "End" dates on rows 6 and 8; empty ends mean no limit. Nothing when the user
// left with Esc.
std::optional<DateRange> enterDateRange(Program& p);
// "<verb> all quotes (Y/N)?" on row 6: Y or Enter is every quote, N asks for the range;
// nothing when the user leaves with Esc.
std::optional<DateRange> askAllQuotesOrRange(Program& p, std::string_view verb);

} // namespace valomire
