// Download Entry's CSV files: the columns a header names, the dates of each form, the rows
// of a stock and of several, the latest kept of more than a stock holds, volumes in
// hundreds, and files that are no price history.
#include <gtest/gtest.h>

#include <cmath>

#include "quotes/csv_reader.h"
#include "quotes/download_entry.h"
#include "store/dates.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

TEST(CsvDates, EachFormAndWhatIsNone) {
    const std::pair<const char*, float> cases[] = {
        {"2026-01-05", 1260105},
        {"20260105", 1260105},
        {"01/05/2026", 1260105},
        {"1/5/2026", 1260105},
        {"05-Jan-26", 1260105},
        {"5-jan-1999", 990105},
        {"31-Dec-49", 1491231},
        {"01-Jan-50", 500101},
        {"2000-02-29", 1000229},
        {"2026-01-05 00:00:00", 1260105},
        {"2026-01-05T16:00", 1260105},
        // None: outside 1950-2049, no such day, another form, nothing.
        {"1949-12-31", 0},
        {"2050-01-01", 0},
        {"2001-02-29", 0},
        {"05/01/26", 0},
        {"2026/01/05", 0},
        {"null", 0},
        {"", 0},
        {"05-Foo-26", 0}};
    for (const auto& [text, date] : cases) EXPECT_EQ(csvDate(text), date) << text;
}

TEST(CsvFields, QuotesCommasAndBlanks) {
    EXPECT_EQ(csvFields(R"( a ,"b, c","d ""e""",,f)"),
              (std::vector<std::string>{"a", "b, c", "d \"e\"", "", "f"}));
    auto columns = csvColumns(csvFields("date,OPEN,High,low,Close,Adj Close,VOLUME"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->date, 0);
    EXPECT_EQ(columns->high, 2);
    EXPECT_EQ(columns->low, 3);
    EXPECT_EQ(columns->close, 4); // not Adj Close
    EXPECT_EQ(columns->volume, 6);
    EXPECT_FALSE(csvColumns(csvFields("Date,Open,High,Low")));
}

// Download Entry of a file of the portfolio directory as CSV, then the keys given.
struct CsvEntry : Store {
    CsvEntry(const std::string& name, const std::string& content, const std::string& keys,
             const std::vector<FixtureStock>& stocks = {{"ACME", {}}})
        : Store(name + "{Enter}4" + keys + "{snap end}n", stocks) {
        writeFile(dir / name, content);
        downloadEntry(p);
    }
    std::vector<QuoteRecord> quotes(const std::string& symbol = "ACME") {
        return stockQuotes(dir / (symbol + ".STK"));
    }
    std::string said() {
        const std::string row = snapRows("end")[7];
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

TEST(CsvFiles, TheShapesOfTodaysExports) {
    const std::vector<QuoteRecord> two = {{1260105, 1500, 11, 9, 10.5f},
                                          {1260106, 2500, 12.25f, 10, 11.375f}};
    const struct {
        const char* shape;
        std::string content;
    } cases[] = {
        {"a site's export, oldest first",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2026-01-05,10,11,9,10.5,10.1,1500\n"
         "2026-01-06,10.5,12.25,10,11.375,11,2500\n"},
        {"newest first, a byte-order mark, CRLF, blank lines, quoted fields",
         "\xEF\xBB\xBF\r\nDate,Open,High,Low,Close,Adj Close,Volume\r\n"
         "\"2026-01-06\",10.5,\"12.25\",10,11.375,11,2500\r\n\r\n"
         "2026-01-05,10,11,9,10.5,10.1,1500\r\n"},
        {"another order, lower case, YYYYMMDD",
         "close,date,volume,high,low\n10.5,20260105,1500,11,9\n11.375,20260106,2500,12.25,10\n"},
        {"dollars and MM/DD/YYYY, newest first",
         "Date,Close/Last,Volume,Open,High,Low\n01/06/2026,$11.375,2500,$10.5,$12.25,$10\n"
         "01/05/2026,$10.5,1500,$10,$11,$9\n"},
        {"DD-Mon-YY", "Date,High,Low,Close,Volume\n5-Jan-26,11,9,10.5,1500\n"
                      "06-Jan-26,12.25,10,11.375,2500\n"},
    };
    for (const auto& c : cases) {
        CsvEntry entry("ACME.CSV", c.content, "");
        EXPECT_EQ(entry.quotes(), two) << c.shape;
        EXPECT_EQ(entry.said(), "2 quotes stored") << c.shape;
    }
    // Close only: high, low and close alike, and no volume.
    CsvEntry closes("ACME.CSV", "Date,Close\n1999-12-31,20\n2000-01-03,21.5\n", "");
    EXPECT_EQ(closes.quotes(), (std::vector<QuoteRecord>{{991231, 0, 20, 20, 20},
                                                         {1000103, 0, 21.5f, 21.5f, 21.5f}}));
}

TEST(CsvFiles, RowsThatAreRefusedAndStocksNamedByAColumn) {
    // A null row, an empty price, a day outside the years, an inconsistent one: refused.
    CsvEntry refused("ACME.CSV",
                     "Date,High,Low,Close,Volume\n2026-01-05,11,9,10.5,1500\n"
                     "2026-01-06,null,null,null,null\n2026-01-07,,9,10,1\n"
                     "2050-01-03,11,9,10,1\n2026-01-08,11,9,12,1\n2026-01-09,11,9\n",
                     "");
    EXPECT_EQ(refused.quotes().size(), 1u);
    EXPECT_EQ(refused.said(), "1 quote stored, 5 refused");
    // Two stocks by a Ticker column, the new one added after its question.
    CsvEntry several(
        "PRICES.CSV",
        "Ticker,Date,Close\nacme,2026-01-05,10\nNEW,2026-01-05,5\nACME,2026-01-06,11\n", "xy");
    EXPECT_EQ(several.quotes().size(), 2u);
    EXPECT_EQ(several.quotes("NEW"), (std::vector<QuoteRecord>{{1260105, 0, 5, 5, 5}}));
    // A symbol that could name no stock file of the portfolio is skipped, its rows refused.
    CsvEntry hostile("PRICES.CSV", "Symbol,Date,Close\n../X,2026-01-05,10\n", "x");
    EXPECT_EQ(hostile.said(), "0 quotes stored, 1 refused");
    EXPECT_FALSE(std::filesystem::exists(hostile.dir.path.parent_path() / "X.STK"));
    // No header that names a date and a close: nothing is read.
    CsvEntry none("ACME.CSV", "Open,High\n1,2\n", "{snap said}x");
    EXPECT_EQ(none.snapRows("said")[24].substr(0, 29), "==No Date and Close columns==");
}

// Years of days, oldest first, with volumes rising past the limit at the end.
std::string yearsOfRows(int rows) {
    std::string text = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    int day = toDayNumber(1000103).dayNumber;
    for (int i = 0; i < rows; ++day) {
        const int weekday = toDayNumber(fromDayNumber(day)).weekday;
        if (weekday == 1 || weekday == 7) continue;
        const std::string digits = dateDigits(fromDayNumber(day));
        text += std::to_string(yearOf(fromDayNumber(day))) + "-" + digits.substr(2, 2) + "-" +
                digits.substr(4, 2) + ",1,2,1,1.5,1.5," + std::to_string(1000 + 3000 * i) + "\n";
        ++i;
    }
    return text;
}

TEST(CsvFiles, OfMoreRowsThanAStockHoldsTheLatestAreKept) {
    const std::string rows = yearsOfRows(5000); // volumes past 9,999,999 from row 3,334 on
    CsvEntry hundreds("ACME.CSV", rows, "{snap asked}y");
    EXPECT_EQ(hundreds.snapRows("asked")[23].substr(0, 37),
              "Volumes over 9,999,999: store them in");
    EXPECT_EQ(hundreds.snapRows("asked")[24].substr(0, 15), "hundreds (Y/N)?");
    auto kept = hundreds.quotes();
    ASSERT_EQ(kept.size(), 550u);
    EXPECT_EQ(hundreds.said(), "550 quotes stored, 4450 refused");
    // The last 550 days, each volume in hundreds.
    EXPECT_EQ(kept.back().volume, std::nearbyint((1000 + 3000.0f * 4999) / 100));
    EXPECT_EQ(kept.front().volume, std::nearbyint((1000 + 3000.0f * 4450) / 100));
    // N: the volumes over the limit are refused, and the latest 550 of the others kept.
    CsvEntry refused("ACME.CSV", rows, "n");
    EXPECT_EQ(refused.quotes().size(), 550u);
    EXPECT_EQ(refused.quotes().back().volume, 1000 + 3000.0f * 3332);
    // A stock that holds 540 quotes takes the latest 10.
    CsvEntry nearlyFull("ACME.CSV", yearsOfRows(100), "",
                        {{"ACME", quotesOn(weekdaysFrom(900102, 540))}});
    EXPECT_EQ(nearlyFull.quotes().size(), 550u);
    EXPECT_EQ(nearlyFull.said(), "10 quotes stored, 90 refused");
}

} // namespace
} // namespace valomire::testing
