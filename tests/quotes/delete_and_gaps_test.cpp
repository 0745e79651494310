// Deleting quotes and scanning for gaps.
#include <gtest/gtest.h>

#include "quotes/delete_quotes.h"
#include "quotes/gap_scan.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The first trading day of each month from January to June 1988, and the 15th.
const std::vector<float> halfYear = {880104, 880115, 880201, 880215, 880301, 880315,
                                     880401, 880415, 880502, 880516, 880601, 880615};

// IBM is the stock the tests work on. KO, with a single quote, is there to show that a second
// stock survives the removal of the first.
struct Portfolio : Store {
    Portfolio(const std::string& keys, const std::vector<QuoteRecord>& quotes)
        : Store(keys, {{"IBM", quotes}, {"KO", quotesOn({880104})}}) {}
    std::vector<QuoteRecord> quotes() { return stockQuotes(dir / "IBM.STK"); }
};

// The n declines deleting everything, which leads on to the two dates. March holds 880301 and
// 880315, at index 4 and 5, so 12 quotes become 10 and the portfolio row must agree with the
// shortened file.
TEST(DeleteQuotes, ARangeLeavesTheRestInOrder) {
    auto all = quotesOn(halfYear);
    Portfolio d("IBM{Enter}n880301{Enter}880331{Enter}{snap confirm}y{Esc}", all);
    deleteQuotes(d.p);
    EXPECT_EQ(d.snapRows("confirm")[9].substr(0, 35), "Deleting from 880301 thru 880331   ");
    EXPECT_EQ(d.snapRows("confirm")[11].substr(0, 19), "OK to delete (Y/N)?");
    std::vector<QuoteRecord> kept = all;
    kept.erase(kept.begin() + 4, kept.begin() + 6);
    EXPECT_EQ(d.quotes(), kept);
    const PortfolioEntry& ibm = d.p.portfolio.rows[1];
    EXPECT_EQ(ibm.quoteCount, 10);
    EXPECT_EQ(ibm.stats.firstDate, 880104);
    EXPECT_EQ(ibm.stats.lastDate, 880615);
    EXPECT_EQ(ibm.stats.minLow, 9);
    EXPECT_EQ(ibm.stats.maxHigh, kept.back().high);
}

// Enter on a blank date leaves that end open: the first becomes 0 and the second 9999999. Once no
// quote is left, the file goes and the portfolio counts KO alone.
TEST(DeleteQuotes, ARangeOfEverythingRemovesTheStock) {
    Portfolio d("IBM{Enter}n{Enter}{Enter}{snap confirm}y{Esc}", quotesOn(halfYear));
    deleteQuotes(d.p);
    EXPECT_EQ(d.snapRows("confirm")[9].substr(0, 33), "Deleting from 0 thru 9999999     ");
    EXPECT_FALSE(std::filesystem::exists(d.dir / "IBM.STK"));
    EXPECT_EQ(d.p.portfolio.count, 1);
    EXPECT_EQ(readFile(d.dir / "PORTFILE").substr(0, 5), " 1 \r\n");
}

// All of 1987 lies before the first quote, 880104. Even a confirmed deletion then has nothing to
// take, and the count stays at 12.
TEST(DeleteQuotes, AnEmptyRangeChangesNothing) {
    auto all = quotesOn(halfYear);
    Portfolio d("IBM{Enter}n870101{Enter}871231{Enter}y{Esc}", all);
    deleteQuotes(d.p);
    EXPECT_EQ(d.quotes(), all);
    EXPECT_EQ(d.p.portfolio.rows[1].quoteCount, 12);
}

// The first y chooses all quotes and the second confirms. KO's row must come through with its own
// figures.
TEST(DeleteQuotes, TheWholeStock) {
    Portfolio d("IBM{Enter}y{snap all}y{Esc}", quotesOn(halfYear));
    deleteQuotes(d.p);
    EXPECT_EQ(d.snapRows("all")[5].substr(0, 30), "OK to delete ALL quotes (Y/N)?");
    EXPECT_FALSE(std::filesystem::exists(d.dir / "IBM.STK"));
    EXPECT_EQ(readFile(d.dir / "PORTFILE"),
              " 1 \r\n\"KO      \",1,11,9,880104,880104,100,100,0\r\n");
}

// The keys back out at each stage in turn: N and Esc at the question for all quotes, N after a
// range left blank, Esc at the first date, and Esc at the first question. File and index must both
// stay as they were.
TEST(DeleteQuotes, NoOrEscChangesNothing) {
    for (const char* keys :
         {"IBM{Enter}yn{Esc}", "IBM{Enter}y{Esc}{Esc}", "IBM{Enter}n{Enter}{Enter}n{Esc}",
          "IBM{Enter}n{Esc}{Esc}", "IBM{Enter}{Esc}{Esc}"}) {
        auto all = quotesOn(halfYear);
        Portfolio d(keys, all);
        std::string index = readFile(d.dir / "PORTFILE");
        deleteQuotes(d.p);
        EXPECT_EQ(d.quotes(), all) << keys;
        EXPECT_EQ(readFile(d.dir / "PORTFILE"), index) << keys;
    }
}

TEST(GapScan, MissingDaysAroundWeekends) {
    const struct {
        float from, to;
        int missing;
    } cases[] = {
        {880311, 880314, 0}, // Friday to Monday
        {880314, 880316, 1}, // Monday to Wednesday
        {880315, 880318, 0}, // Tuesday to Friday: a Friday may come three days on
        {880311, 880315, 3}, // Friday to Tuesday
        {880315, 880317, 1}, // Tuesday to Thursday
        {880317, 880315, 0}, // out of order
    };
    // The weekday passed is that of the later date, since a Friday is judged differently. Friday
    // 880311 to Tuesday 880315 is four days on and counts 3, weekend included.
    for (const auto& c : cases) {
        DayOfCalendar from = toDayNumber(c.from), to = toDayNumber(c.to);
        EXPECT_EQ(missingDays(from.dayNumber, to.dayNumber, to.weekday), c.missing)
            << c.from << "-" << c.to;
    }
}

// Neighbours are compared in file order, not date order. 880317 to 880316 runs backwards and
// counts nothing, and 880316 to Friday 880318 is excused, which leaves 2 gaps. Sorted dates would
// give only the first.
TEST(GapScan, TheReport) {
    Portfolio d("IBM{Enter}{snap report}x{Esc}",
                quotesOn({880311, 880315, 880317, 880316, 880318}));
    scanGaps(d.p);
    auto rows = d.snapRows("report");
    EXPECT_EQ(rows[1].substr(12, 15), "Scan Quote Gaps");
    EXPECT_EQ(rows[5], " 3 day gap between 880311 and 880315    ");
    EXPECT_EQ(rows[6], " 1 day gap between 880315 and 880317    ");
    EXPECT_EQ(rows[7].substr(0, 22), "Scan Complete,  2 gaps");
}

// A lone quote has no neighbour to compare with. The dates of halfYear go to IBM, which is not
// scanned here.
TEST(GapScan, OneQuoteHasNoGaps) {
    Portfolio d("KO{Enter}{snap report}x{Esc}", quotesOn(halfYear));
    scanGaps(d.p);
    EXPECT_EQ(d.snapRows("report")[5].substr(0, 22), "Scan Complete,  0 gaps");
}

// Twenty Mondays make 19 gaps of 6 days. Rows 5 to 22 take 18 of them, then a key clears the list
// and the nineteenth starts again at row 5.
TEST(GapScan, NineteenGapsPauseAfterEighteen) {
    std::vector<float> dates;
    for (int week = 0; week < 20; ++week)
        dates.push_back(fromDayNumber(toDayNumber(880104).dayNumber + 7 * week));
    Portfolio d("IBM{Enter}{snap full}x{snap rest}x{Esc}", quotesOn(dates));
    scanGaps(d.p);
    auto full = d.snapRows("full"), rest = d.snapRows("rest");
    EXPECT_EQ(full[22].substr(0, 18), " 6 day gap between");
    EXPECT_EQ(full[24].substr(8, 25), "Press any key to continue");
    EXPECT_EQ(rest[5], " 6 day gap between 880509 and 880516    ");
    EXPECT_EQ(rest[6].substr(0, 23), "Scan Complete,  19 gaps");
    EXPECT_EQ(rest[7], std::string(40, ' '));
}

} // namespace
} // namespace valomire::testing
