// Keyboard entry and the sort that follows a date typed out of order.
#include <algorithm>
#include <gtest/gtest.h>

#include "quotes/keyboard_entry.h"
#include "quotes/sort.h"
#include "store/dates.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The keys of one quote screen.
std::string quote(const std::string& date, const std::string& volume, const std::string& high,
                  const std::string& low, const std::string& close) {
    // Enter closes each field, so an empty argument stands for a field left blank.
    return date + "{Enter}" + volume + "{Enter}" + high + "{Enter}" + low + "{Enter}" + close +
           "{Enter}";
}

// Unless a test gives other stocks, the portfolio holds IBM alone, without quotes.
struct Entry : Store {
    explicit Entry(const std::string& keys, std::vector<FixtureStock> stocks = {{"IBM", {}}})
        : Store(keys, stocks) {}
    std::vector<QuoteRecord> quotes(const std::string& symbol) {
        return stockQuotes(dir / (symbol + ".STK"));
    }
};

// The closing Enter on a blank date ends the entry, and the earlier day typed second has by then
// moved to the front. Prices may be fractions or decimals, 12 3/8 being stored as 12.375, and
// three backspaces wipe the 3/8 before 12 is typed as the close.
TEST(KeyboardEntry, ADateOutOfOrderIsSortedAtTheEnd) {
    Entry e("ibm{Enter}" + quote("880315", "100", "12 3/8", "12", "12 1/4") +
            quote("880314", "200", "13", "11.5", "3/8{Bksp}{Bksp}{Bksp}12") + "{snap date}{Enter}");
    keyboardEntry(e.p);
    auto quotes = e.quotes("IBM");
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[0], (QuoteRecord{880314, 200, 13, 11.5f, 12}));
    EXPECT_EQ(quotes[1], (QuoteRecord{880315, 100, 12.375f, 12, 12.25f}));
    EXPECT_EQ(readFile(e.dir / "PORTFILE"),
              " 1 \r\n\"IBM     \",2,13,11.5,880314,880315,200,100,0\r\n");
    auto screen = e.snapRows("date");
    EXPECT_EQ(screen[1], "Keyboard Entry IBM                      ");
    EXPECT_EQ(screen[4], " Quote Date (YYMMDD):______             ");
}

// Both quotes are complete and valid, yet one record remains, with the later volume of 300, and
// the count in the portfolio is 1 rather than 2.
TEST(KeyboardEntry, TheSameDateTwiceKeepsTheSecond) {
    Entry e("IBM{Enter}" + quote("880315", "100", "12", "11", "11") +
            quote("880315", "300", "14", "13", "13") + "{Enter}");
    keyboardEntry(e.p);
    auto quotes = e.quotes("IBM");
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(quotes[0].volume, 300);
    EXPECT_EQ(e.p.portfolio.rows[1].quoteCount, 1);
}

// The low is left blank, so the close is never asked for. The screen returns to an empty date with
// no message in row 24, and the next Enter ends the entry.
TEST(KeyboardEntry, AnEmptyFieldDropsTheQuoteSilently) {
    Entry e("IBM{Enter}880315{Enter}100{Enter}12{Enter}{Enter}{snap back}{Enter}");
    keyboardEntry(e.p);
    EXPECT_EQ(e.snapRows("back")[4], " Quote Date (YYMMDD):______             ");
    EXPECT_EQ(e.snapRows("back")[24], std::string(40, ' '));
    // IBM received nothing and had nothing: it leaves the portfolio, its file stays.
    EXPECT_EQ(readFile(e.dir / "PORTFILE"), " 0 \r\n");
    EXPECT_TRUE(std::filesystem::exists(e.dir / "IBM.STK"));
}

// February 1988 has 29 days, so 880230 fails as soon as the date is entered. The close of 11 above
// a high of 10 fails only after the last field. A close equal to the low, 9 and 9, is accepted.
TEST(KeyboardEntry, RefusedQuotesAreNotWritten) {
    Entry e("IBM{Enter}880230{Enter}{snap bad}x" + quote("880315", "100", "10", "9", "11") +
            "{snap refused}x" + quote("880316", "100", "10", "9", "9") + "{Enter}");
    keyboardEntry(e.p);
    EXPECT_EQ(e.snapRows("bad")[24].substr(0, 10), "Date error");
    EXPECT_EQ(e.snapRows("refused")[24].substr(0, 33), "Error-High,Low,Close-Inconsistent");
    auto quotes = e.quotes("IBM");
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(quotes[0].date, 880316);
}

// IBM keeps its row although it has no quotes, because the entry was for NEW. Its figures are
// starting values that a first quote replaces: a highest price of -1, a lowest of 9999999, and a
// first date later than the last.
TEST(KeyboardEntry, ANewStockIsAddedOnRequest) {
    Entry e("NEW{Enter}x{snap asked}y" + quote("880315", "100", "12", "11", "11") + "{Enter}");
    keyboardEntry(e.p);
    EXPECT_EQ(e.snapRows("asked")[24].substr(0, 36), "Do you want to add this stock (Y/N)?");
    EXPECT_EQ(readFile(e.dir / "PORTFILE"),
              " 2 \r\n\"IBM     \",0,-1,9999999,9999999,500101,-1,9999999,0\r\n\"NEW     "
              "\",1,12,11,880315,880315,100,100,0\r\n");
}

// The row's figures cover old and new quotes together: the first date still comes from the file,
// while the largest volume is the 500 just typed.
TEST(KeyboardEntry, AppendsBehindTheQuotesThereAre) {
    Entry e("IBM{Enter}" + quote("880318", "500", "20", "19", "19") + "{Enter}",
            {{"IBM", quotesOn({880316, 880317})}});
    keyboardEntry(e.p);
    auto quotes = e.quotes("IBM");
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[2].date, 880318);
    EXPECT_EQ(e.p.portfolio.rows[1].stats.maxVolume, 500);
    EXPECT_EQ(e.p.portfolio.rows[1].stats.firstDate, 880316);
}

// The sort on its own, over a file the test writes.
struct Sorting : Entry {
    // Calling the sort directly skips the entry screens, so the current stock, its name, the quote
    // count and the open file are set up here first. The count must match the records in the file.
    explicit Sorting(const std::vector<QuoteRecord>& quotes, const std::string& keys = "")
        : Entry(keys, {{"IBM", quotes}}) {
        p.currentStock = 1;
        nameStock(p, "IBM");
        p.quoteCount = static_cast<int>(quotes.size());
        openStockFile(p, 5500);
    }
};

// The close of 10.5 belongs to the second record written, that of 880314. Finding it first after
// the sort shows that prices travel with their date.
TEST(SortStockFile, DatesInOrderOnceEach) {
    Sorting s(quotesOn({880316, 880314, 880315}), "");
    sortStockFile(s.p);
    auto sorted = s.quotes("IBM");
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].date, 880314);
    EXPECT_EQ(sorted[0].close, 10.5f); // the record moved whole
    EXPECT_EQ(sorted[2].date, 880316);
    const StockStats& st = s.p.portfolio.rows[1].stats;
    EXPECT_EQ(st.firstDate, 880314);
    EXPECT_EQ(st.lastDate, 880316);
    EXPECT_EQ(st.maxHigh, 12);
    EXPECT_EQ(st.minLow, 9);
    EXPECT_EQ(s.p.portfolio.rows[1].quoteCount, 3);
}

// The later position in the file decides, not the size of any value. Comparing the whole record
// shows that nothing of the first 880314 is mixed in.
TEST(SortStockFile, TheLastRecordOfADateWins) {
    auto quotes = quotesOn({880314, 880315, 880314});
    quotes[0].volume = 100;
    quotes[2].volume = 200;
    Sorting s(quotes);
    sortStockFile(s.p);
    auto sorted = s.quotes("IBM");
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0], quotes[2]);
    EXPECT_EQ(s.p.portfolio.rows[1].stats.maxVolume, 200);
    EXPECT_EQ(s.p.portfolio.rows[1].stats.minVolume, 100);
}

// Reading stops at the third record, so 880317 and 880318 are lost although their dates are good.
// The file is rewritten with two records and the count drops from 5 to 2.
TEST(SortStockFile, ADateZeroEndsTheData) {
    Sorting s(quotesOn({880314, 880315, 0, 880317, 880318}), "{snap zero}x");
    sortStockFile(s.p);
    auto rows = s.snapRows("zero");
    EXPECT_EQ(rows[1].substr(0, 13), "Sort required");
    EXPECT_EQ(rows[4].substr(0, 12), "Reading file");
    EXPECT_EQ(rows[24].substr(0, 23), "No closing data in file");
    EXPECT_EQ(s.quotes("IBM").size(), 2u);
    EXPECT_EQ(s.p.portfolio.rows[1].quoteCount, 2);
    EXPECT_EQ(screenRow(s.platform.screen, 6).substr(0, 7), "Sorting");
    EXPECT_EQ(screenRow(s.platform.screen, 7).substr(0, 12), "Writing file");
    EXPECT_EQ(screenRow(s.platform.screen, 8).substr(0, 5), "DONE!");
}

// With a zero date in front there is nothing to sort. The portfolio row is marked with a count of
// -1 and the removed symbol, while the file keeps its two records of 20 bytes.
TEST(SortStockFile, NothingUsableRemovesTheStockButKeepsTheFile) {
    Sorting s(quotesOn({0, 0}), "x");
    sortStockFile(s.p);
    EXPECT_EQ(s.p.portfolio.rows[1].quoteCount, -1);
    EXPECT_EQ(s.p.portfolio.rows[1].symbol, removedSymbol);
    EXPECT_EQ(readFile(s.dir / "IBM.STK").size(), 40u);
}

// The dates run newest first, and the limit applies in file order before sorting. The first 550
// records are kept and the ten oldest days dropped, so the earliest date left is dates[549], which
// is 850111.
TEST(SortStockFile, AtMost550Records) {
    std::vector<float> dates;
    for (int i = 0; i < 560; ++i) dates.push_back(fromDayNumber(toDayNumber(850101).dayNumber + i));
    std::reverse(dates.begin(), dates.end());
    auto quotes = quotesOn(dates);
    // An index counts 550 at most; the ten beyond are counted in memory only.
    Sorting s(std::vector<QuoteRecord>(quotes.begin(), quotes.begin() + 550), "{snap limit}x");
    writeFile(s.dir / "IBM.STK", stockBytes(quotes));
    s.p.quoteCount = 560;
    sortStockFile(s.p);
    EXPECT_EQ(s.snapRows("limit")[24].substr(0, 31), "Number of quotes limit exceeded");
    auto sorted = s.quotes("IBM");
    ASSERT_EQ(sorted.size(), 550u);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](auto& a, auto& b) { return a.date < b.date; }));
    EXPECT_EQ(sorted.front().date, dates[549]);
}

} // namespace
} // namespace valomire::testing
