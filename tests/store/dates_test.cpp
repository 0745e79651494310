// Trading dates: checks, day numbers, display forms and the date prompts.
#include <gtest/gtest.h>

#include "base/status_messages.h"
#include "dialogs/date_entry.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(Dates, EveryDayOfTheHundredYearsComesBack) {
    int days = 0;
    // 1950 to 1999, then 2000 to 2049: the window's two halves, in time order.
    for (int year = 1950; year <= 2049; ++year)
        for (int mm = 1; mm <= 12; ++mm)
            for (int dd = 1; dd <= 31; ++dd) {
                // Six digits and the closing zero need 7 of the 8 bytes.
                char digits[8];
                std::snprintf(digits, sizeof digits, "%02d%02d%02d", year % 100, mm, dd);
                auto date = checkDate(digits);
                // All 31 days are tried in every month, and checkDate alone decides which exist.
                if (!date) continue;
                ++days;
                DayOfCalendar day = toDayNumber(*date);
                // The days come in time order, so each number must be one more than the last. A
                // day wrongly accepted or left out shifts all that follow.
                ASSERT_EQ(day.dayNumber, days) << digits;
                ASSERT_EQ(fromDayNumber(day.dayNumber), *date) << digits;
                ASSERT_EQ(dateDigits(*date), digits);
                ASSERT_EQ(yearOf(*date), year);
            }
    // 100 years of 365 days and the 25 leap days from 1952 to 2048; 2000 is one of them.
    EXPECT_EQ(days, 36525);
}

TEST(Dates, DayNumbersAndWeekdays) {
    // Day 1 is 1 January 1950, a Sunday, and weekdays count from Sunday as 1, so Monday is 2 and
    // Friday 6.
    const struct {
        float date;
        int dayNumber, weekday;
    } cases[] = {{500101, 1, 1},      {880314, 13953, 2},  {880318, 13957, 6},
                 {991231, 18262, 6},  {1000103, 18265, 2}, // Monday 3 January 2000
                 {1000229, 18322, 3}, {1260105, 27764, 2}, // Monday 5 January 2026
                 {1491231, 36525, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(toDayNumber(c.date).dayNumber, c.dayNumber) << c.date;
        EXPECT_EQ(toDayNumber(c.date).weekday, c.weekday) << c.date;
    }
}

TEST(Dates, CheckAcceptsRealDaysOfTheYearWindow) {
    // The refused ones are a month 13, a day 0, a 31 April, a 29 February outside a leap year and
    // a text of four digits.
    const std::pair<const char*, bool> cases[] = {
        {"880229", true}, {"890229", false}, {"500101", true},  {"991231", true},  {"000101", true},
        {"491231", true}, {"881301", false}, {"880100", false}, {"880431", false}, {"880430", true},
        {"8803", false},  {"000229", true},  {"010229", false}, {"240229", true},
    };
    for (const auto& [digits, valid] : cases) {
        EXPECT_EQ(checkDate(digits).has_value(), valid) << digits;
    }
    // The window: 49 is 2049, 50 is 1950.
    EXPECT_EQ(dateOfDigits("491231"), 1491231);
    EXPECT_EQ(dateOfDigits("500101"), 500101);
    // 26 is below 50, so it is 2026: 126 years after 1900, followed by 0105.
    EXPECT_EQ(dateOfDigits("260105"), 1260105);
    // A date outside 1950-2049, or a number that is no date.
    EXPECT_EQ(tradingDateOf(2050, 1, 1), 0);
    EXPECT_EQ(tradingDateOf(1949, 12, 31), 0);
    EXPECT_EQ(tradingDateOf(2000, 2, 29), 1000229);
    // Among these, 1500101 would be 2050, 880132 has a day 32, and 880101.5 is not a whole number.
    for (float date : {0.0f, 103.0f, 1500101.0f, 880132.0f, 880101.5f, -880101.0f, 9999999.0f})
        EXPECT_FALSE(isValidDate(date)) << date;
    // The services' YYMMDD numbers through the window; no six-digit number, no date.
    EXPECT_EQ(windowedDate(103), 1000103);
    EXPECT_EQ(windowedDate(880104), 880104);
    // 1000103 is refused though it is a good stored date: it has seven digits, and this function
    // takes the six-digit form only.
    for (double number : {0.0, -5.0, 1000103.0, 880104.5})
        EXPECT_EQ(windowedDate(number), 0) << number;
}

TEST(Dates, DisplayForms) {
    EXPECT_EQ(slashedDate(880315), "88/03/15");
    // 9999999 is the open end of a date range, not a day, and still has to be shown.
    EXPECT_EQ(slashedDate(9999999), "99/99/99");
    EXPECT_EQ(slashedDate(500101), "50/01/01");
    EXPECT_EQ(slashedDate(1000103), "00/01/03");
    // The leading 1 that marks the years from 2000 on is dropped: 1260105 shows as 26.
    EXPECT_EQ(slashedDate(1260105), "26/01/05");
    EXPECT_EQ(dateText(1260105), "260105");
    EXPECT_EQ(dateText(1e30f), "1E+30"); // a damaged record's date as the number it is
    EXPECT_EQ(monthAbbrev(7), "Jly");
    EXPECT_EQ(monthAbbrev(1), "Jan");
    EXPECT_EQ(monthAbbrev(12), "Dec");
}

TEST(EnterDate, OutcomesOfTheField) {
    // Status 6 covers a short, an empty and an impossible date; the length tells them apart, 0
    // being the empty field. Esc gives 99.
    const struct {
        const char* keys;
        int status, length;
        float date;
    } cases[] = {{"88031{Enter}", 6, 5, 0},
                 {"{Enter}", 6, 0, 0},
                 {"88{Esc}", 99, 0, 0},
                 {"880315{Enter}", 0, 6, 880315},
                 {"881332{Enter}", 6, 6, 0}};
    for (const auto& c : cases) {
        Store s(c.keys);
        DateEntry entered = enterDate(s.p, 6, 11);
        EXPECT_EQ(entered.status, c.status) << c.keys;
        EXPECT_EQ(entered.length, c.length) << c.keys;
        // A missing date is compared as 0, which can stand for it because 0 is no valid date.
        EXPECT_EQ(entered.date.value_or(0), c.date) << c.keys;
    }
}

TEST(EnterDateRange, StartAfterEndAsksForBothAgain) {
    // The x answers the message. The two empty fields that follow mean no limit at either end,
    // which comes back as 0 and 9999999.
    Store s("880401{Enter}880301{Enter}{snap illogical}x{Enter}{Enter}");
    std::optional<DateRange> range = enterDateRange(s.p);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->start, 0);
    EXPECT_EQ(range->end, 9999999);
    std::string shown = s.snap("illogical");
    EXPECT_NE(shown.find("    Start Date (YYMMDD):880401"), std::string::npos);
    EXPECT_NE(shown.find("      End Date (YYMMDD):880301"), std::string::npos);
    EXPECT_NE(shown.find("Dates not logical"), std::string::npos);
}

TEST(EnterDateRange, ABadDateIsReportedAndAskedAgain) {
    // February has no 30th. After the x a good start date is accepted, and Esc at the end date
    // drops the whole range, that start included.
    Store s("880230{Enter}{snap bad}x880201{Enter}{Esc}");
    std::optional<DateRange> range = enterDateRange(s.p);
    EXPECT_NE(s.snap("bad").find("Date error"), std::string::npos);
    EXPECT_FALSE(range.has_value()); // Esc
}

TEST(ShowStatus, WaitsForAKeyUnlessReadingADownload) {
    Store s("{snap waiting}x");
    showStatus(s.p, 9);
    EXPECT_NE(s.snap("waiting").find("Number of quotes limit exceeded"), std::string::npos);
    // Once the key is pressed the message row is blank again, over its full 40 columns.
    EXPECT_EQ(screenRow(s.platform.screen, 25), std::string(40, ' '));
    // With no key left in the script, a wait for one would end the run.
    s.p.autoMode = true;
    long long before = ticksNow(s.platform.clock);
    showStatus(s.p, 7);
    // In automatic mode the message stands for 20 ticks of the clock and then goes on by itself.
    EXPECT_EQ(ticksNow(s.platform.clock) - before, 20);
    // The status stays behind for the caller, who has no key press to go by.
    EXPECT_EQ(s.p.entryStatus, 7);
}

} // namespace
} // namespace valomire::testing
