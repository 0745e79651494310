// Trading dates: the number YYMMDD of a day of 1950 to 1999, held in a single. Their
// checks, prompts, display forms and day numbers (days since 31 December 1949).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shell/program.h"

namespace valomire {

using TradingDate = float;

// The date that six digits YYMMDD give; 0 when they give none.
TradingDate dateOfDigits(std::string_view digits);
// The same, or nothing with entryStatus 6 ("Date error"). Inline: the capture readers
// check a date for every quote, and an optional handed back from a call is slow.
inline std::optional<TradingDate> checkDate(Program& p, std::string_view digits) {
    TradingDate date = dateOfDigits(digits);
    if (date == 0) {
        p.entryStatus = 6;
        return std::nullopt;
    }
    return date;
}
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

struct DayOfCalendar {
    int dayNumber; // 1 for 1 January 1950
    int weekday;   // 1 Sunday to 7 Saturday
};
DayOfCalendar toDayNumber(TradingDate date);
// The six digits YYMMDD of a date, its sign left out ("880104"; 50101 as "050101").
std::string dateDigits(TradingDate date);
TradingDate fromDayNumber(int dayNumber);
// YY/MM/DD from the date's digits ("88/03/15"; the reset first date gives "99/99/99").
std::string slashedDate(TradingDate date);
std::string monthAbbrev(int month);

} // namespace valomire
