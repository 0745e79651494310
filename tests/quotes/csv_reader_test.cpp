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

// Checks the reading of CSV price histories at two levels: parsing functions called directly with
// single texts, and whole files put through Download Entry. For the second, a CsvEntry writes a
// file into a temporary portfolio, plays scripted keys and leaves the stock files and the last
// screen to be compared. Longer files come from history(), which csvOf() turns into text, so input
// and expected records share their values. One test drives the whole program instead, to mix CSV,
// a capture and typed quotes in one stock.
TEST(CsvDates, EachFormAndWhatIsNone) {
    // A date is a float of (year - 1900) * 10000 + month * 100 + day: 2026-01-05 gives 126 * 10000
    // + 105 = 1260105. Seven digits of this size fit a float exactly, so plain equality holds, and
    // numeric order is time order across 2000. Zero stands for no date.
    const std::pair<const char*, float> cases[] = {
        {"2026-01-05", 1260105},
        {"20260105", 1260105},
        {"01/05/2026", 1260105}, // month first where nothing else decides
        {"1/5/2026", 1260105},
        {"13/05/2004", 1040513}, // a first part over 12 is the day
        {"05/13/2004", 1040513},
        {"05/01/26", 1260501}, // two-digit years through the window
        {"12/31/99", 991231},
        {"05-Jan-26", 1260105},
        {"5-jan-1999", 990105},
        {"31-Dec-49", 1491231},
        {"01-Jan-50", 500101},
        {"Sep 01, 2004", 1040901},
        {"September 1, 2004", 1040901},
        {"01.09.2004", 1040901},
        {"2000-02-29", 1000229},
        {"2026-01-05 00:00:00", 1260105},
        {"2026-01-05T16:00", 1260105},
        // None: outside 1950-2049, no such day, another form, nothing.
        {"1949-12-31", 0},
        {"2050-01-01", 0},
        {"2001-02-29", 0},
        {"13/13/2004", 0},
        {"02/30/2004", 0},
        {"2026/01/05", 0},
        {"null", 0},
        {"", 0},
        {"05-Foo-26", 0}};
    for (const auto& [text, date] : cases) EXPECT_EQ(csvDate(text), date) << text;
    EXPECT_EQ(csvDate("04/09/2004", DateOrder::dayFirst), 1040904);
    EXPECT_EQ(csvDate("04/09/2004", DateOrder::monthFirst), 1040409);
}

TEST(CsvNumbers, AsSitesWriteThem) {
    // With decimalComma set, point and comma change places: 1.234,56 is 1234.56. The volume flag
    // admits a unit letter, so 12.34M is 12.34 * 1,000,000 = 12340000. An empty optional keeps an
    // unreadable field apart from a true zero.
    const struct {
        const char* text;
        bool decimalComma, volume;
        std::optional<float> value;
    } cases[] = {
        {"12.375", false, false, 12.375f},
        {"$1,234.50", false, false, 1234.5f},
        {"1,234,567", false, true, 1234567},
        {"12.34M", false, true, 12340000},
        {"987.65K", false, true, 987650},
        {"1.5B", false, true, 1.5e9f}, // read, then refused as over the limit
        {"10,5", true, false, 10.5f},
        {"1.234.567", true, true, 1234567},
        {"1.234,56", true, false, 1234.56f},
        {"12M", false, false, std::nullopt}, // a price has no unit
        {"-", false, true, std::nullopt},
        {"null", false, false, std::nullopt},
        {"", false, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvNumber(c.text, c.decimalComma, c.volume), c.value) << c.text;
}

TEST(CsvFields, QuotesSeparatorsAndBlanks) {
    // Blanks around a bare field go, a separator inside quotes stays, a doubled quote becomes one,
    // and two separators in a row give an empty field, which keeps later columns at their index.
    EXPECT_EQ(csvFields(R"( a ,"b, c","d ""e""",,f)"),
              (std::vector<std::string>{"a", "b, c", "d \"e\"", "", "f"}));
    EXPECT_EQ(csvFields("1;2,5;\"x;y\"", ';'), (std::vector<std::string>{"1", "2,5", "x;y"}));
    // The header line alone settles the separator, and a semicolon also switches on decimal
    // commas.
    EXPECT_EQ(csvLayoutOf("Date;Open;High;Low;Close;Volume").separator, ';');
    EXPECT_TRUE(csvLayoutOf("Date;Open;High;Low;Close;Volume").decimalComma);
    EXPECT_EQ(csvLayoutOf(R"("Date","Price","Vol.","Change %")").separator, ',');
    EXPECT_EQ(csvLayoutOf("Date\tClose").separator, '\t');
    EXPECT_EQ(csvLayoutOf(R"("Index" "GOOG.Close")").separator, ' ');
    auto columns = csvColumns(csvFields("date,OPEN,High,low,Close,Adj Close,VOLUME"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->date, 0);
    EXPECT_EQ(columns->high, 2);
    EXPECT_EQ(columns->low, 3);
    EXPECT_EQ(columns->close, 4); // not Adj Close
    EXPECT_EQ(columns->volume, 6);
    EXPECT_FALSE(csvColumns(csvFields("Date,Open,High,Low")));
    // The stock's name becomes a file name, where a slash would be taken for a directory; point
    // and slash both turn into a hyphen.
    EXPECT_EQ(csvStockName("brk.b"), "BRK-B");
    EXPECT_EQ(csvStockName("BRK/B"), "BRK-B");
}

// Download Entry of a file of the portfolio directory as CSV, then the keys given.
struct CsvEntry : Store {
    // The whole entry runs inside the constructor, so a finished object has just its results to be
    // read. After 4, the choice of CSV, come the keys of the test; then the screen is kept as
    // "end" and n answers its question. The file must be written before downloadEntry, which reads
    // it, and after the base, whose directory it goes into.
    CsvEntry(const std::string& name, const std::string& content, const std::string& keys,
             const std::vector<FixtureStock>& stocks = {{"ACME", {}}})
        : Store(name + "{Enter}4" + keys + "{snap end}n", stocks) {
        writeFile(dir / name, content);
        downloadEntry(p);
    }
    std::vector<QuoteRecord> quotes(const std::string& symbol = "ACME") {
        return stockQuotes(dir / (symbol + ".STK"));
    }
    std::string row(int n) {
        const std::string text = snapRows("end").at(static_cast<std::size_t>(n - 1));
        // Cuts the padding on the right. For a blank row find_last_not_of gives npos, and npos + 1
        // wraps to 0, so the result is empty, which reasons() takes as its end mark.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::string said() { return row(8); }
    // The reasons and notes below the question.
    std::vector<std::string> reasons() {
        std::vector<std::string> rows;
        for (int n = 12; n <= 24 && !row(n).empty(); ++n) rows.push_back(row(n));
        return rows;
    }
};

// The fields are date, volume, high, low, close; the open and the adjusted close of the files
// below have no place in a record.
const std::vector<QuoteRecord> two = {{1040913, 1500, 11, 9, 10.5f},
                                      {1040914, 2500, 12.25f, 10, 11.375f}};

TEST(CsvFiles, TheHeadersOfTodaysSitesAndTools) {
    const struct {
        const char* shape;
        std::string name, content, stock;
    } cases[] = {
        {"Yahoo, oldest first", "ACME.CSV",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2004-09-13,10,11,9,10.5,10.1,1500\n"
         "2004-09-14,10.5,12.25,10,11.375,11,2500\n",
         "ACME"},
        {"newest first, a byte-order mark, CRLF, blank lines, quoted fields", "ACME.CSV",
         "\xEF\xBB\xBF\r\nDate,Open,High,Low,Close,Adj Close,Volume\r\n"
         "\"2004-09-14\",10.5,\"12.25\",10,11.375,11,2500\r\n\r\n"
         "2004-09-13,10,11,9,10.5,10.1,1500\r\n",
         "ACME"},
        {"Nasdaq: dollars, Close/Last, MM/DD/YYYY", "ACME.CSV",
         "Date,Close/Last,Volume,Open,High,Low\n09/14/2004,$11.375,2500,$10.5,$12.25,$10\n"
         "09/13/2004,$10.5,1500,$10,$11,$9\n",
         "ACME"},
        {"Investing.com: Price, Vol. with K, thousands, Change %", "ACME.CSV",
         R"("Date","Price","Open","High","Low","Vol.","Change %")"
         "\n"
         R"("09/14/2004","11.375","10.5","12.25","10","2.50K","8.33%")"
         "\n"
         R"("09/13/2004","10.5","10","11","9","1.50K","-0.50%")"
         "\n",
         "ACME"},
        {"Alpha Vantage: timestamp", "ACME.CSV",
         "timestamp,open,high,low,close,volume\n2004-09-14,10.5,12.25,10,11.375,2500\n"
         "2004-09-13,10,11,9,10.5,1500\n",
         "ACME"},
        {"Stooq", "ACME.CSV",
         "Date,Open,High,Low,Close,Volume\n2004-09-13,10,11,9,10.5,1500\n"
         "2004-09-14,10.5,12.25,10,11.375,2500\n",
         "ACME"},
        {"R's write.zoo with sep=\",\": the columns name the stock", "PRICES.CSV",
         R"("Index","ACME.Open","ACME.High","ACME.Low","ACME.Close","ACME.Volume","ACME.Adjusted")"
         "\n2004-09-13,10,11,9,10.5,1500,10.5\n2004-09-14,10.5,12.25,10,11.375,2500,11.375\n",
         "ACME"},
        {"R's write.zoo as it writes by default, blanks between", "PRICES.TXT",
         R"("Index" "ACME.Open" "ACME.High" "ACME.Low" "ACME.Close" "ACME.Volume")"
         "\n2004-09-13 10 11 9 10.5 1500\n2004-09-14 10.5 12.25 10 11.375 2500\n",
         "ACME"},
        {"European: semicolons, decimal commas, DD.MM.YYYY", "ACME.CSV",
         "Date;Open;High;Low;Close;Volume\n13.09.2004;10;11;9;10,5;1.500\n"
         "14.09.2004;10,5;12,25;10;11,375;2.500\n",
         "ACME"},
        {"German names", "ACME.CSV",
         "Datum;Er\xc3\xb6"
         "ffnung;Hoch;Tief;Schluss;Volumen\n13.09.2004;10;11;9;10,5;1500\n"
         "14.09.2004;10,5;12,25;10;11,375;2500\n",
         "ACME"},
        {"a site's own name for the file, a Symbol column with a class letter", "HD-1.CSV",
         "Symbol,Date,High,Low,Close,Volume\nACME.A,2004-09-13,11,9,10.5,1500\n"
         "ACME.A,2004-09-14,12.25,10,11.375,2500\n",
         "ACME-A"},
    };
    for (const auto& c : cases) {
        // ACME is already in the portfolio and needs no answers. ACME-A is not, so x clears the
        // message and y adds it.
        CsvEntry entry(c.name, c.content, c.stock == "ACME" ? "" : "xy");
        // Whole vectors are compared, so a file listed newest first must still be stored oldest
        // first.
        EXPECT_EQ(entry.quotes(c.stock), two) << c.shape;
        EXPECT_EQ(entry.said(), "2 added") << c.shape;
    }
    CsvEntry classLetter("BRK.CSV", "Symbol,Date,Close\nBRK/B,2004-09-13,10\n", "xy");
    EXPECT_EQ(classLetter.row(6), "Stored as BRK-B");
    EXPECT_EQ(classLetter.quotes("BRK-B").size(), 1u);
    // Close only: high, low and close alike, and no volume.
    CsvEntry closes("ACME.CSV", "Date,Close\n1999-12-31,20\n2000-01-03,21.5\n", "");
    EXPECT_EQ(closes.quotes(), (std::vector<QuoteRecord>{{991231, 0, 20, 20, 20},
                                                         {1000103, 0, 21.5f, 21.5f, 21.5f}}));
}

// The order is settled over all rows before any is dated. In dayFirst the 13 of the last row also
// makes 04/09 and 05/09 the 4th and 5th of September; read row by row, the month-first default of
// csvDate would make them 9 April and 9 May.
TEST(CsvFiles, DayFirstOrMonthFirstIsTheWholeFilesOrder) {
    // 4 and 5 September, then a row that only one order can read.
    const std::string dayFirst = "Date,Close\n04/09/2004,1\n05/09/2004,2\n13/09/2004,3\n";
    const std::string monthFirst = "Date,Close\n09/04/2004,1\n09/05/2004,2\n09/13/2004,3\n";
    // No day or month part is over 12 here, so the file cannot settle its order and the user has
    // to be asked.
    const std::string undecided = "Date,Close\n04/09/04,1\n05/09/04,2\n";
    const std::vector<float> september = {1040904, 1040905, 1040913};
    auto dates = [](const std::vector<QuoteRecord>& quotes) {
        std::vector<float> d;
        for (const auto& q : quotes) d.push_back(q.date);
        return d;
    };
    EXPECT_EQ(dates(CsvEntry("ACME.CSV", dayFirst, "").quotes()), september);
    EXPECT_EQ(dates(CsvEntry("ACME.CSV", monthFirst, "").quotes()), september);
    CsvEntry asked("ACME.CSV", undecided, "{snap asked}d");
    EXPECT_EQ(asked.snapRows("asked")[23].substr(0, 36), "Dates are day/month (D) or month/day");
    EXPECT_EQ(asked.snapRows("asked")[24].substr(0, 4), "(M)?");
    EXPECT_EQ(dates(asked.quotes()), (std::vector<float>{1040904, 1040905}));
    EXPECT_EQ(dates(CsvEntry("ACME.CSV", undecided, "m").quotes()),
              (std::vector<float>{1040409, 1040509}));
    // Rows of both orders: nothing is stored, and the first that contradicts is named.
    CsvEntry both("ACME.CSV", dayFirst + "09/14/2004,4\n12/15/2004,5\n", "");
    EXPECT_TRUE(both.quotes().empty());
    // 13/09/2004 can be read only day first, 09/14/2004 only month first. All 3 + 2 rows are
    // refused, also those that would read either way, since a guess could store a quote on a wrong
    // day.
    EXPECT_EQ(both.said(), "0 added, 5 refused");
    EXPECT_EQ(both.reasons(), (std::vector<std::string>{"5 dates both D/M and M/D: 09/14/2004"}));
    // A date that is none in the file's order is refused, and the first is shown as it stood.
    CsvEntry bad("ACME.CSV", dayFirst + "31/02/2004,4\n30/02/2004,5\n", "");
    // Here the order is certain, 13 and 31 both being days, so a day that February lacks costs
    // just its own row.
    EXPECT_EQ(bad.said(), "3 added, 2 refused");
    EXPECT_EQ(bad.reasons(), (std::vector<std::string>{"2 with a date error: 31/02/2004"}));
}

TEST(CsvFiles, RowsThatAreRefusedAndStocksNamedByAColumn) {
    // A null row, an empty price, a day outside the years, an inconsistent one: refused.
    CsvEntry refused("ACME.CSV",
                     "Date,High,Low,Close,Volume\n2026-01-05,11,9,10.5,1500\n"
                     "2026-01-06,null,null,null,null\n2026-01-07,,9,10,1\n"
                     "2050-01-03,11,9,10,1\n2026-01-08,11,9,12,1\n2026-01-09,11,9\n",
                     "");
    EXPECT_EQ(refused.quotes().size(), 1u);
    // Six rows, one good. Three lack a price: the null row, the empty High, and the short row of
    // 2026-01-09 that ends before its Close. One has the year 2050, and one a close of 12 above
    // its high of 11.
    EXPECT_EQ(refused.said(), "1 added, 5 refused");
    EXPECT_EQ(refused.reasons(),
              (std::vector<std::string>{"3 with a price missing: 2026-01-06",
                                        "1 with a date error: 2050-01-03",
                                        "1 High,Low,Close-Inconsistent: 260108"}));
    // Two stocks by a Ticker column, the new one added after its question.
    CsvEntry several(
        "PRICES.CSV",
        "Ticker,Date,Close\nacme,2026-01-05,10\nNEW,2026-01-05,5\nACME,2026-01-06,11\n", "xy");
    // acme and ACME are one stock, so its two rows meet in one file although a row of NEW stands
    // between them.
    EXPECT_EQ(several.quotes().size(), 2u);
    EXPECT_EQ(several.quotes("NEW"), (std::vector<QuoteRecord>{{1260105, 0, 5, 5, 5}}));
    // A symbol that could name no stock file of the portfolio is skipped, its rows refused.
    CsvEntry hostile("PRICES.CSV", "Symbol,Date,Close\n../X,2026-01-05,10\n", "x");
    EXPECT_EQ(hostile.said(), "0 added, 1 refused");
    // Joined to the portfolio's directory, ../X.STK would lie one level up, so that is where the
    // check looks.
    EXPECT_FALSE(std::filesystem::exists(hostile.dir.path.parent_path() / "X.STK"));
    // No header that names a date and a close: nothing is read.
    CsvEntry none("ACME.CSV", "Open,High\n1,2\n", "{snap said}x");
    EXPECT_EQ(none.snapRows("said")[24].substr(0, 29), "==No Date and Close columns==");
    // A line longer than a stretch of the reading is refused whole, not cut into a quote.
    CsvEntry tooLong("ACME.CSV",
                     "Date,Close\n2026-01-05,10\n2026-01-06," + std::string(9 << 20, '1') + ",12" +
                         "\n2026-01-07,12\n",
                     "");
    // 9 << 20 is 9,437,184 digits in one price. The rows on both sides are stored, so reading must
    // resume after the long line, and no piece of it may pass for a row.
    EXPECT_EQ(tooLong.quotes().size(), 2u);
    EXPECT_EQ(tooLong.said(), "2 added, 1 refused");
    EXPECT_EQ(tooLong.reasons(), (std::vector<std::string>{"1 on lines too long to read"}));
}

// Days of a history, oldest first, from 3 January 2000, each with prices and a volume of
// its own, as a site exports them.
std::vector<QuoteRecord> history(int days, float firstVolume = 1000, float step = 3000) {
    // A day number gives the same date and prices however many days are asked for, so history(300)
    // is the beginning of history(499). The tests build overlapping exports on this.
    std::vector<QuoteRecord> quotes;
    int i = 0;
    for (float date : weekdaysFrom(1000103, days)) {
        // Closes run from 10 to 34 in quarters and repeat after 97 days; i = 5 gives 10 + 5 / 4 =
        // 11.25. Quarters are exact in a float and short in text, so they survive the trip through
        // CSV unchanged.
        const float close = 10 + static_cast<float>(i % 97) / 4;
        quotes.push_back(
            {date, firstVolume + step * static_cast<float>(i), close + 1, close - 1, close});
        ++i;
    }
    return quotes;
}

// Writes rows without a header, so that callers can join several exports, with or without one
// between.
std::string csvOf(const std::vector<QuoteRecord>& quotes) {
    std::string text;
    for (const QuoteRecord& q : quotes) {
        const std::string digits = dateDigits(q.date);
        char line[160];
        // Open and Adj Close are filled with the close, since a record holds neither. Volume needs
        // %.0f: %g keeps six digits and would write 14998000 as 1.4998e+07. The first day of
        // history() becomes 2000-01-03,10,11,9,10,10,1000.
        std::snprintf(line, sizeof line, "%d-%s-%s,%g,%g,%g,%g,%g,%.0f\n", yearOf(q.date),
                      digits.substr(2, 2).c_str(), digits.substr(4, 2).c_str(), q.close, q.high,
                      q.low, q.close, q.close, q.volume);
        text += line;
    }
    return text;
}

const std::string header = "Date,Open,High,Low,Close,Adj Close,Volume\n";

std::vector<QuoteRecord> last(const std::vector<QuoteRecord>& quotes, std::size_t n) {
    // n must not exceed the size, or the range would begin before the vector.
    return {quotes.end() - static_cast<long>(n), quotes.end()};
}

TEST(CsvFiles, OneQuoteADayAndCountsThatAreTrue) {
    const std::vector<QuoteRecord> years = history(5000, 100, 1);
    const std::string whole = csvOf(years);
    const std::string lastThousand = csvOf(last(years, 1000));
    std::string hundredTimes = header;
    for (int i = 0; i < 100; ++i) hundredTimes += whole;
    // The counts are of days and not of rows. A stock holds 550, so 5,000 days give 5000 - 550 =
    // 4450 refused, in one copy or a hundred. In the last case ten quotes of 1990 are held, n
    // keeps them, and of 1,000 days 550 - 10 = 540 go in and 460 do not.
    const struct {
        const char* shape;
        std::string content;
        std::vector<FixtureStock> stocks;
        const char *keys, *said;
    } cases[] = {
        {"5,000 days and their last 1,000 again, each export with its header",
         header + whole + header + lastThousand,
         {{"ACME", {}}},
         "",
         "550 added, 4450 refused"},
        {"5,000 days a hundred times over",
         hundredTimes,
         {{"ACME", {}}},
         "",
         "550 added, 4450 refused"},
        {"room for 540: the 540 latest days",
         header + csvOf(last(years, 500)) + lastThousand,
         {{"ACME", quotesOn(weekdaysFrom(900102, 10))}},
         "n",
         "540 added, 460 refused"},
    };
    for (const auto& c : cases) {
        CsvEntry entry("ACME.CSV", c.content, c.keys, c.stocks);
        EXPECT_EQ(entry.said(), c.said) << c.shape;
        const std::vector<QuoteRecord> got = entry.quotes();
        ASSERT_EQ(got.size(), 550u) << c.shape;
        // The held quotes are older than the file's, so they stand first and are stepped over in
        // the comparison below.
        const std::size_t held = c.stocks[0].quotes.size();
        EXPECT_EQ(std::vector<QuoteRecord>(got.begin() + static_cast<long>(held), got.end()),
                  last(years, 550 - held))
            << c.shape;
    }
    // A day twice: one quote, the later row's.
    CsvEntry twice("ACME.CSV",
                   header + "2004-09-13,1,11,9,10,10,5\n2004-09-14,1,11,9,10,10,6\n"
                            "2004-09-13,1,12,9,11,11,7\n",
                   "");
    // The repeat of 13 September counts neither as an update nor as refused: it replaces a row of
    // the same file, not a quote held before.
    EXPECT_EQ(twice.said(), "2 added");
    EXPECT_EQ(twice.quotes(),
              (std::vector<QuoteRecord>{{1040913, 7, 12, 9, 11}, {1040914, 6, 11, 9, 10}}));
    // A newer export read over an older one: the days held are updated, the new ones added.
    const std::vector<QuoteRecord> older = history(300);
    // Days 236 to 498 of the same history, counted from 0. The stock holds 0 to 299, so 236 to 299
    // overlap, 64 days, and 300 to 498 are new, 199 days. The 499 in all stay under 550, so no
    // question is asked.
    std::vector<QuoteRecord> newer = last(history(499), 263);
    // The close moves down to the low, still inside the day's range, so the row is accepted and
    // must replace the held value.
    newer[0].close = newer[0].low; // a corrected day
    CsvEntry again("ACME.CSV", header + csvOf(newer), "", {{"ACME", older}});
    EXPECT_EQ(again.said(), "199 added, 64 updated");
    std::vector<QuoteRecord> expected(older.begin(), older.begin() + 236);
    expected.insert(expected.end(), newer.begin(), newer.end());
    EXPECT_EQ(again.quotes(), expected);
}

TEST(CsvFiles, AFullStockDropsItsOldestOnlyWhenTheUserSaysSo) {
    // Days 0 to 579. The stock holds 0 to 549 and the file brings 540 to 579, so together they
    // come to 30 too many.
    const std::vector<QuoteRecord> years = history(580);
    const std::vector<QuoteRecord> full(years.begin(), years.begin() + 550);
    const std::string newer = header + csvOf(last(years, 40)); // 10 held, 30 new
    CsvEntry dropped("ACME.CSV", newer, "{snap asked}y", {{"ACME", full}});
    EXPECT_EQ(dropped.snapRows("asked")[23].substr(0, 34), "ACME holds 550: drop the 30 oldest");
    EXPECT_EQ(dropped.snapRows("asked")[24].substr(0, 6), "(Y/N)?");
    EXPECT_EQ(dropped.said(), "30 added, 10 updated");
    EXPECT_EQ(dropped.reasons(), (std::vector<std::string>{"ACME: the 30 oldest dropped"}));
    EXPECT_EQ(dropped.quotes(), last(years, 550));
    // n refuses the new days but still lets the 10 overlapping ones be updated; their values are
    // the same, so the quotes equal full.
    CsvEntry kept("ACME.CSV", newer, "n", {{"ACME", full}});
    EXPECT_EQ(kept.said(), "0 added, 10 updated, 30 refused");
    EXPECT_EQ(kept.quotes(), full);
    EXPECT_EQ(kept.reasons(), (std::vector<std::string>{"30 past the 550 a stock holds"}));
}

TEST(CsvFiles, VolumesOverTheLimitAndTheUnitAStockKeeps) {
    // Volumes past 9,999,999 from day 3,334 on.
    const std::vector<QuoteRecord> years = history(5000);
    const std::string rows = header + csvOf(years);
    CsvEntry hundreds("ACME.CSV", rows, "{snap asked}y");
    EXPECT_EQ(hundreds.snapRows("asked")[23].substr(0, 37),
              "Volumes over 9,999,999: store them in");
    EXPECT_EQ(hundreds.snapRows("asked")[24].substr(0, 15), "hundreds (Y/N)?");
    auto kept = hundreds.quotes();
    ASSERT_EQ(kept.size(), 550u);
    EXPECT_EQ(hundreds.said(), "550 added, 4450 refused");
    // The last volume is 1000 + 3000 * 4999 = 14,998,000, stored as 149,980. The 550 days kept
    // begin at 13,351,000, so in shares none of them could be stored.
    EXPECT_EQ(kept.back().volume, std::nearbyint(years.back().volume / 100));
    // UNITS notes the divisor beside the symbol; without it a stored 149,980 could not be told
    // from shares.
    EXPECT_EQ(readFile(hundreds.dir / "UNITS"), "ACME,100\r\n");
    // N: the volumes over the limit are refused, and the latest 550 of the others kept.
    CsvEntry refused("ACME.CSV", rows, "n");
    // Index 3332 has 1000 + 3000 * 3332 = 9,997,000 shares, the last volume under the limit; the
    // next is 10,000,000.
    EXPECT_EQ(refused.quotes().back().volume, years[3332].volume);
    EXPECT_FALSE(std::filesystem::exists(refused.dir / "UNITS"));
}

TEST(CsvFiles, AStockHeldInSharesIsSwitchedToHundredsOnlyWithItsQuotes) {
    const std::vector<QuoteRecord> held = history(10, 5000, 100);
    std::vector<QuoteRecord> big = last(history(12, 20000000, 0), 2);
    CsvEntry entry("ACME.CSV", header + csvOf(big), "y", {{"ACME", held}});
    EXPECT_EQ(entry.said(), "2 added");
    EXPECT_EQ(entry.reasons(), (std::vector<std::string>{"ACME: its 10 quotes now in hundreds"}));
    const auto got = entry.quotes();
    ASSERT_EQ(got.size(), 12u);
    // 5,000 / 100 here and 20,000,000 / 100 below. Old and new quotes must be scaled together, as
    // a stock has one unit and a mixture would put its volumes apart by a factor of 100.
    EXPECT_EQ(got[0].volume, 50);
    EXPECT_EQ(got[11].volume, 200000);
}

TEST(VolumeUnits, AStockInHundredsStaysInHundredsWhateverReadsIt) {
    TempDir dir;
    writeFile(dir / "CONFIG.FIL", defaultConfigFile("C:"));
    writePortfolio(dir.path, {{"ACME", {}}});
    writeFile(dir / "ACME.CSV", "Date,Close,Volume\n2049-12-27,10,20000000\n2049-12-28,10,5000\n");
    // The year 49 is 2049, as in the CSV file, so the capture's 29 December and the typed 30th
    // follow the two CSV days and the quotes below stand in the order of entry.
    writeFile(dir / "WCS.TXT", "ACME,ACME INC,0,0\r\n491229,12345600,12,10,11\r\n\r\n");
    // The unit is chosen once, by the y of the CSV read; the capture and the keyboard after it are
    // not asked and must find it in place.
    ProgramRun run = runProgram(dir.path, "23ACME.CSV{Enter}4yn" // CSV: Y to hundreds
                                          "3WCS.TXT{Enter}3n"    // a capture in shares
                                          "2ACME{Enter}491230{Enter}123456{Enter}12{Enter}10{Enter}"
                                          "11{Enter}{snap typed}{Enter}99");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir / "UNITS"), "ACME,100\r\n");
    const std::vector<QuoteRecord> got = stockQuotes(dir / "ACME.STK");
    ASSERT_EQ(got.size(), 4u);
    // Once the unit is hundreds, a volume under the limit is divided too: 5,000 becomes 50.
    EXPECT_EQ(got[0].volume, 200000);
    EXPECT_EQ(got[1].volume, 50);
    EXPECT_EQ(got[2].volume, 123456); // the capture's 12,345,600 shares
    EXPECT_EQ(got[3].volume, 1235);   // the 123,456 typed
    EXPECT_EQ(run.snapRows("typed")[14].substr(0, 38), "  Volume in shares, stored in hundreds");
    // A new name keeps the unit; a stock deleted loses it, so that a new stock of its
    // symbol starts in shares.
    ASSERT_EQ(runProgram(dir.path, "45ACME{Enter}ACMX{Enter}99").status, 0);
    // UNITS goes by symbol, so a rename has to carry the entry over, or volumes in hundreds would
    // be taken for shares.
    EXPECT_EQ(readFile(dir / "UNITS"), "ACMX,100\r\n");
    ASSERT_EQ(runProgram(dir.path, "24ACMX{Enter}yy{Esc}99").status, 0);
    EXPECT_EQ(readFile(dir / "UNITS"), "");
}

} // namespace
} // namespace valomire::testing
