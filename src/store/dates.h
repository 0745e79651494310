// Trading dates: the number YY × 10000 + MM × 100 + DD of a day, the year 1900 + YY, held in
// a single; YY runs from 50 to 149, so 1950 to 2049 (2026-01-05 is 1260105), and every date
// of the 1900s is the number it always was. Typed and read forms keep two digits YYMMDD
// with a window: 50-99 are 1950-1999, 00-49 are 2000-2049. Their checks, prompts, display
// forms and day numbers (days since 31 December 1949).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace valomire {

using TradingDate = float;

// Two digits of a year through the window: 50-99 the 1900s, 00-49 the 2000s.
int windowedYear(int yy);
// The date that six digits YYMMDD give, through the window; 0 when they give none.
TradingDate dateOfDigits(std::string_view digits);
// The date of a day of the calendar; 0 outside 1950 to 2049 or for no such day.
TradingDate tradingDateOf(int year, int month, int day);
// A date of 1950 to 2049 that the calendar has.
bool isValidDate(TradingDate date);
// A date read as the number YYMMDD (the services' layouts): through the window, as it is
// otherwise (the readers take the day as the service gives it); 0 for a number that is no
// six-digit YYMMDD at all.
TradingDate windowedDate(double yymmdd);
// The same, or nothing for a date error. Inline: the capture readers check a date for every
// quote, and an optional handed back from a call is slow.
inline std::optional<TradingDate> checkDate(std::string_view digits) {
    TradingDate date = dateOfDigits(digits);
    if (date == 0) return std::nullopt;
    return date;
}
struct DayOfCalendar {
    int dayNumber; // 1 for 1 January 1950
    int weekday;   // 1 Sunday to 7 Saturday
};
DayOfCalendar toDayNumber(TradingDate date);
// The six digits YYMMDD of a date, its century left out ("880104"; 1260105 as "260105").
std::string dateDigits(TradingDate date);
// A date as the screens show it: its six digits; a number that is no date (a damaged
// record's) as the number it is.
std::string dateText(TradingDate date);
// The year of a date, 1950 to 2049 for a valid one.
int yearOf(TradingDate date);
TradingDate fromDayNumber(int dayNumber);
// YY/MM/DD from the date's six digits ("88/03/15", "26/01/05"; the reset first date gives
// "99/99/99").
std::string slashedDate(TradingDate date);
std::string monthAbbrev(int month);

} // namespace valomire
