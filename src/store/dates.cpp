/*
 * Trading dates are converted here between typed digits, the number held in a single, and a
 * running day number with its weekday. Text and calendar parts both end in tradingDateOf, which
 * decides whether the calendar has the day and gives 0 when it has not. The largest date, 1491231,
 * lies below 2^24, so a single holds each one exactly.
 */
#include "store/dates.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/texts.h"

namespace valomire {

namespace {

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

[[gnu::noinline]] int twoCharactersValue(std::string_view text, std::size_t at) {
    return static_cast<int>(valueOf(text.substr(at, 2)));
}

// Neither index is checked: the caller must make sure that at + 1 lies inside the text.
int twoDigits(std::string_view text, std::size_t at) {
    if (isDigit(text[at]) && isDigit(text[at + 1])) [[likely]]
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    return twoCharactersValue(text, at);
}

// Every fourth year, 2000 among them (a year of hundreds divisible by 400).
bool leapYear(int year) {
    return year % 4 == 0;
}

// The years a date may have.
constexpr int firstYear = 1950, lastYear = 2049;

int commonMonthLength(int month) {
    return 30 + monthLengthTable[static_cast<std::size_t>(month - 1)];
}

int monthLength(int month, int year) {
    return commonMonthLength(month) + (month == 2 && leapYear(year) ? 1 : 0);
}

} // namespace

int windowedYear(int yy) {
    return yy >= 50 ? 1900 + yy : 2000 + yy;
}

TradingDate dateOfDigits(std::string_view digits) {
    char six[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    std::string_view text = digits;
    // A short text is laid over blanks, so that the reads at 0, 2 and 4 stay in bounds; characters
    // after the sixth are ignored.
    if (text.size() < 6) text = std::string_view(six, 6), digits.copy(six, 6);
    int yy = twoDigits(text, 0), mm = twoDigits(text, 2), dd = twoDigits(text, 4);
    // Two digits of the year, or the number the characters make (which is no date).
    if (yy < 0 || yy > 99) return 0;
    return tradingDateOf(windowedYear(yy), mm, dd);
}

TradingDate tradingDateOf(int year, int month, int day) {
    // The month is tested before monthLength runs, as that indexes the month table with it.
    const bool valid = year >= firstYear && year <= lastYear && month >= 1 && month <= 12 &&
                       day >= 1 && day <= monthLength(month, year);
    return valid ? static_cast<TradingDate>((year - 1900) * 10000 + month * 100 + day) : 0;
}

bool isValidDate(TradingDate date) {
    // Written as a negated range so that a NaN fails too, and tested before the cast to int.
    if (!(date >= 0 && date <= latestDate) || date != std::floor(date)) return false;
    const int number = static_cast<int>(date);
    return tradingDateOf(1900 + number / 10000, number / 100 % 100, number % 100) != 0;
}

TradingDate windowedDate(double yymmdd) {
    if (!(yymmdd >= 1 && yymmdd <= 991231) || yymmdd != std::floor(yymmdd)) return 0;
    const int number = static_cast<int>(yymmdd);
    // 260105 becomes 1260105, while 880104 stays; month and day are not checked.
    return static_cast<TradingDate>(number < 500000 ? number + 1000000 : number);
}

std::string dateText(TradingDate date) {
    return isValidDate(date) ? dateDigits(date) : numberText(date);
}

int yearOf(TradingDate date) {
    return 1900 + static_cast<int>(date) / 10000;
}

std::string dateDigits(TradingDate date) {
    std::string text = numberText(date);
    if (!text.empty() && text[0] == '-') text.erase(0, 1);
    if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
    return text.substr(text.size() - 6);
}

DayOfCalendar toDayNumber(TradingDate date) {
    const std::string text = dateDigits(date);
    // A damaged month is held to 13 at most, so the loop below stops at December's table entry.
    int mm = std::clamp(twoDigits(text, 2), 1, 13), dd = twoDigits(text, 4);
    // The century from the number itself; a damaged record's date is held to the years the
    // day numbers count from.
    const int year = std::max(yearOf(date >= 0 && date <= latestDate ? date : 0), firstYear);
    int dayOfYear = dd;
    for (int month = 1; month < mm; ++month) dayOfYear += commonMonthLength(month);
    if (mm > 2 && leapYear(year)) ++dayOfYear;
    // q counts the leap years already over and r the years left, from -1 to 2. For 880104, q is 9
    // and r is 2: 13149 + 730 + 4 = 13883, whose remainder by 7 is 2, a Monday.
    int q = (year - 1949) / 4; // whole years are never below 1950 here
    int r = (year - 1950) - 4 * q;
    int dayNumber = 1461 * q + 365 * r + dayOfYear;
    int weekday = ((dayNumber % 7) + 7) % 7;
    return {dayNumber, weekday == 0 ? 7 : weekday};
}

TradingDate fromDayNumber(int dayNumber) {
    // Four-year blocks are taken off until the rest is spent, then the last is given back. 13883
    // leaves 734 with yy at 86; 1986 and 1987 take 730, leaving day 4 of 1988.
    int yy = 50, rest = dayNumber;
    while (rest > 0) rest -= 1461, yy += 4;
    rest += 1461;
    yy -= 4;
    int leap = 0, previous = rest;
    do {
        leap = leapYear(1900 + yy) ? 1 : 0;
        previous = rest;
        rest -= 365 + leap;
        ++yy;
    } while (rest > 0);
    int dayOfYear = previous;
    --yy;
    int month = 1, before = 0;
    if (dayOfYear >= 32) {
        int total = 0;
        for (month = 1; month <= 12; ++month) {
            int length = commonMonthLength(month) + (month == 2 ? leap : 0);
            // Keeps the days before this month, which the day of the month is counted from.
            before = total;
            total += length;
            if (total >= dayOfYear) break;
        }
        month = std::min(month, 12);
    }
    return static_cast<TradingDate>(yy * 10000 + month * 100 + (dayOfYear - before));
}

std::string slashedDate(TradingDate date) {
    const std::string text = dateDigits(date);
    return text.substr(0, 2) + "/" + text.substr(2, 2) + "/" + text.substr(4, 2);
}

std::string monthAbbrev(int month) {
    // The names start at offset 2: month 1 reads from 2, month 12 from 35.
    return std::string(monthNames.substr(static_cast<std::size_t>(3 * month - 1), 3));
}

} // namespace valomire
