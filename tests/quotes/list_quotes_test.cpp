// Listing quotes: the price form, the columns, pages and ranges.
#include <gtest/gtest.h>

#include "quotes/list_quotes.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// Drives listQuotes with scripted keys against a store holding one stock, then compares the
// 40-column screens that the script's {snap name} keys saved. Rows and character positions are
// counted from 0, so rows[3] is the first quote line and rows[24] the bottom line. priceText is
// checked by itself: it cuts after four decimals instead of rounding, so 99.99999 gives 99.9999,
// and drops a lone zero before the point.
TEST(PriceText, WholeNumbersFourDecimalsNoLeadingZero) {
    const std::pair<float, const char*> cases[] = {
        {12, "12.0"},       {45, "45.0"},        {12.375f, "12.375"},    {12.03125f, "12.0312"},
        {0.375f, ".375"},   {0, "0.0"},          {1234567, "1234567.0"}, {99.99999f, "99.9999"},
        {0.0625f, ".0625"}, {0.03125f, ".0312"},
    };
    for (const auto& [price, text] : cases) EXPECT_EQ(priceText(price), text) << price;
}

// The quotes go under IBM, so every script that reaches a listing starts by picking that symbol.
struct Listing : Store {
    Listing(const std::string& keys, const std::vector<QuoteRecord>& quotes)
        : Store(keys, {{"IBM", quotes}}) {}
};

TEST(ListQuotes, TheColumnsOfALine) {
    // The record holds date, volume, high, low and close. The volume 1500.7 is listed as 1500: the
    // fraction is cut, not rounded up.
    Listing l("IBM{Enter}y{snap page}m", {QuoteRecord{880315, 1500.7f, 45.5f, 0.375f, 45}});
    listQuotes(l.p);
    auto rows = l.snapRows("page");
    EXPECT_EQ(rows[0], "           LISTING OF IBM               ");
    EXPECT_EQ(rows[1], " DATE    VOL    HIGH      LOW     CLOSE ");
    // The volume ends in column 12; the points stand in columns 18, 26 (below 1) and 36.
    EXPECT_EQ(rows[3], "880315  1500   45.5      .375    45.0   ");
    EXPECT_EQ(rows[3][11], '0');
    EXPECT_EQ(rows[3][17], '.');
    EXPECT_EQ(rows[3][25], '.');
    EXPECT_EQ(rows[3][35], '.');
    EXPECT_EQ(rows[4].substr(0, 11), "End of file");
    EXPECT_EQ(rows[24].substr(12, 16), "Continue or Menu");
}

TEST(ListQuotes, ALongVolumeNeverRunsIntoTheDate) {
    // Six digits no longer fit between the date and column 12, so the number keeps one blank after
    // the date and grows to the right, ending in column 13, and seven digits end in column 14.
    Listing l("IBM{Enter}y{snap page}m",
              {QuoteRecord{880315, 123456, 2, 1, 2}, QuoteRecord{880316, 9999999, 2, 1, 2}});
    listQuotes(l.p);
    auto rows = l.snapRows("page");
    EXPECT_EQ(rows[3].substr(0, 14), "880315 123456 ");
    EXPECT_EQ(rows[4].substr(0, 15), "880316 9999999 ");
}

TEST(ListQuotes, TwentyQuotesFillAPage) {
    Listing l("IBM{Enter}{Enter}{snap first}c{snap second}m", quotesOn(weekdaysFrom(880104, 20)));
    listQuotes(l.p);
    auto first = l.snapRows("first"), second = l.snapRows("second");
    EXPECT_EQ(first[22].substr(0, 6), "880129"); // the 20th quote, on row 23
    EXPECT_EQ(first[24].substr(12, 16), "Continue or Menu");
    // The first page was exactly full, so the end message needs a page of its own; the blank row
    // below it shows that the old quotes were cleared.
    EXPECT_EQ(second[3].substr(0, 11), "End of file");
    EXPECT_EQ(second[4], std::string(40, ' '));
}

TEST(ListQuotes, ARangeEndsWithTheRequestSatisfied) {
    Listing l("IBM{Enter}n880301{Enter}880331{Enter}{snap march}{Esc}{Esc}",
              quotesOn(weekdaysFrom(880104, 120)));
    listQuotes(l.p);
    auto rows = l.snapRows("march");
    EXPECT_EQ(rows[3].substr(0, 6), "880301");
    EXPECT_EQ(rows[22].substr(0, 6), "880328"); // a full page: 20 of March's 23 weekdays
}

TEST(ListQuotes, TheLastPageOfARange) {
    // The 120 weekdays run on into June, so the list stops at the end of the range, not of the
    // file. From 21 to 31 March there are nine weekdays, on rows 3 to 11, and the message follows
    // on row 12.
    Listing l("IBM{Enter}n880321{Enter}880331{Enter}{snap march}m",
              quotesOn(weekdaysFrom(880104, 120)));
    listQuotes(l.p);
    auto rows = l.snapRows("march");
    EXPECT_EQ(rows[3].substr(0, 6), "880321");
    EXPECT_EQ(rows[11].substr(0, 6), "880331");
    EXPECT_EQ(rows[12].substr(0, 22), "List request satisfied");
}

TEST(ListQuotes, AStockWithoutQuotes) {
    Listing l("IBM{Enter}y{snap empty}m", {});
    listQuotes(l.p);
    EXPECT_EQ(l.snapRows("empty")[3].substr(0, 11), "End of file");
}

TEST(ListQuotes, AMissingFileIsReportedAndThePickerComesBack) {
    Listing l("IBM{Enter}{snap missing}x{snap again}{Esc}", quotesOn({880315}));
    // The store has already written its files, so the index still names IBM when its quote file is
    // gone.
    std::filesystem::remove(l.dir / "IBM.STK");
    listQuotes(l.p);
    EXPECT_EQ(l.snapRows("missing")[24].substr(0, 18), "==File not found==");
    EXPECT_EQ(l.snapRows("again")[3].substr(0, 17), "    Stock Symbol:");
}

TEST(ListQuotes, EmptyPortfolio) {
    Store s("{snap empty}x");
    writeFile(s.dir / "PORTFILE", " 0 \r\n");
    s.open();
    listQuotes(s.p);
    auto rows = s.snapRows("empty");
    EXPECT_EQ(rows[1].substr(15, 11), "List Quotes");
    EXPECT_EQ(rows[5].substr(12, 18), "Portfolio is empty");
    EXPECT_EQ(rows[24].substr(8, 25), "Press any key to continue");
}

} // namespace
} // namespace valomire::testing
