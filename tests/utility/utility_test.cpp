// The utilities: Restore All and Add One, export, ticker change and split adjustment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/portfolio_table.h"
#include "store/dates.h"
#include "support/harness.h"
#include "utility/export.h"
#include "utility/split_adjustment.h"
#include "utility/utility_menu.h"

namespace valomire::testing {
namespace {

// The key script and the stocks are fixed at construction, but the menu runs only when a test
// calls utilityMenu. Whatever a test changes on the disk in between is what the utility meets.
struct Utilities : Store {
    Utilities(const std::string& keys, const std::vector<FixtureStock>& stocks)
        : Store(keys, stocks) {}
    // Read from the disk at each call, so a copy taken before the menu runs can be compared with
    // the file afterwards.
    std::string index() const { return readFile(dir / "PORTFILE"); }
};

TEST(RestoreAll, TheIndexRebuiltFromTheStockFiles) {
    Utilities u("41{snap done}9",
                {{"IBM", quotesOn({880314, 880315})}, {"KO", quotesOn({880316})}});
    // Taken before the file is removed: its rows for IBM and KO are what the rebuilt index must
    // repeat.
    std::string wanted = u.index();
    std::filesystem::remove(u.dir / "PORTFILE");
    std::filesystem::rename(u.dir / "KO.STK", u.dir / "ko.stk"); // as copied from an old disk
    // Its extension is not that of a stock file, so it must add no second row for IBM.
    writeFile(u.dir / "IBM.LST", "an export");
    // Twenty zero bytes stand ahead of a real quote. The row expected below counts 0 quotes, so
    // the quote behind them must not be reached.
    writeFile(u.dir / "EMPTY.STK", std::string(20, '\0') + stockBytes(quotesOn({880314})));
    utilityMenu(u.p);
    // The count line " 2 \r\n" is five characters long, so substr(5) leaves the two old rows, now
    // preceded by a count of 3 and by EMPTY, first by name. With no quote counted, its row keeps
    // the starting values of the searches: -1 for the highest price and volume, 9999999 for the
    // lowest ones and for the first date, 500101 for the last date.
    EXPECT_EQ(u.index(), " 3 \r\n\"EMPTY   \",0,-1,9999999,9999999,500101,-1,9999999,0\r\n" +
                             wanted.substr(5));
}

TEST(RestoreAll, AStockFileOfMoreRecordsThanAStockHoldsCounts550) {
    // A rebuilt index never counts more than the index can hold, however large the file.
    Utilities u("41{snap done}9", {{"IBM", quotesOn({880314})}});
    // 600 dates are 50 more than a stock holds. The last date expected below is dates[549], the
    // 550th, so the surplus must stay out of the statistics as well as out of the count.
    std::vector<float> dates = weekdaysFrom(850101, 600);
    writeFile(u.dir / "BIG.STK", stockBytes(quotesOn(dates)));
    utilityMenu(u.p);
    ASSERT_EQ(u.p.portfolio.count, 2);
    // Rows count from 1, and BIG sorts before IBM.
    EXPECT_EQ(u.p.portfolio.rows[1].symbol, "BIG     ");
    EXPECT_EQ(u.p.portfolio.rows[1].quoteCount, 550);
    EXPECT_EQ(u.p.portfolio.rows[1].stats.lastDate, dates[549]);
}

TEST(RestoreAll, OnlyTheFirst52NamesAreExamined) {
    std::vector<FixtureStock> stocks;
    // Makes S10 to S60: the 51 stock files and PORTFILE come to 52 names, and the two files added
    // below to 54. With three of the 52 examined not being stocks, 52 - 3 = 49 rows remain.
    for (int i = 0; i < 51; ++i)
        stocks.push_back({"S" + std::to_string(10 + i), quotesOn({880314})});
    Utilities u("41{snap full}x9", stocks);
    writeFile(u.dir / "A.LST", "");
    writeFile(u.dir / "B.DIF", "");
    utilityMenu(u.p);
    // Index 24 is the 25th and last row of the screen, where the message stands; the cut to its 17
    // characters drops whatever follows it.
    EXPECT_EQ(u.snapRows("full")[24].substr(0, 17), "Portfolio is full");
    EXPECT_EQ(u.p.portfolio.count, 49); // A.LST, B.DIF and PORTFILE took three of the 52
}

TEST(AddOne, RefreshesTheRowOrDropsIt) {
    Utilities u("42IBM{Enter}9", {{"IBM", quotesOn({880314})}, {"KO", quotesOn({880316})}});
    // The index was written when IBM had one quote, so its row is out of date until Add One reads
    // the file again.
    writeFile(u.dir / "IBM.STK", stockBytes(quotesOn({880314, 880315, 880316})));
    utilityMenu(u.p);
    ASSERT_EQ(u.p.portfolio.count, 2);
    EXPECT_EQ(u.p.portfolio.rows[1].quoteCount, 3);
    EXPECT_EQ(u.p.portfolio.rows[1].stats.lastDate, 880316);
    // A stock in the portfolio whose file is gone: its own row goes, not the last one.
    Utilities gone("42IBM{Enter}{snap missing}x{Esc}9",
                   {{"IBM", quotesOn({880314})}, {"KO", quotesOn({880316})}});
    std::filesystem::remove(gone.dir / "IBM.STK");
    utilityMenu(gone.p);
    EXPECT_EQ(gone.snapRows("missing")[24].substr(0, 18), "==File not found==");
    // KO has to move up into row 1. Had the last row been dropped instead, IBM would still be
    // there.
    ASSERT_EQ(gone.p.portfolio.count, 1);
    EXPECT_EQ(gone.p.portfolio.rows[1].symbol, "KO      ");
}

TEST(Export, TheFormsLineByLine) {
    // The prices are sums of halves, quarters and eighths, which a float holds exactly, so the
    // expected text has no rounding in it.
    QuoteRecord quote{880315, 125000, 45.5f, 44.25f, 45.125f};
    EXPECT_EQ(asciiExportLine(quote), "\"88/03/15\",125000,45.5,44.25,45.125\r\n");
    EXPECT_EQ(difHeader(0), "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,5\r\n\"\"\r\nTUPLES\r\n0,"
                            "0\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n");
    // In a DIF row "-1,0" and "BOT" open the tuple, a text cell is "1,0" with its string on the
    // next line, and a number is "0,value" followed by "V". The date and four numbers make the
    // five vectors that the header announces.
    EXPECT_EQ(difRow(quote),
              "-1,0\r\nBOT\r\n1,0\r\n\"88/03/"
              "15\"\r\n0,125000\r\nV\r\n0,45.5\r\nV\r\n0,44.25\r\nV\r\n0,45.125\r\nV\r\n");
    EXPECT_EQ(difTrailer(), "-1,0\r\nEOD\r\n");
    EXPECT_EQ(exportNumber(0.375f), "0.375");
    EXPECT_EQ(exportNumber(-0.5f), "-0.5");
    // Eight digits are too many for this form: 12345678 is rounded to seven and written with an
    // exponent.
    EXPECT_EQ(exportNumber(12345678), "1.234568E+07");
}

TEST(Export, RangesWithBothEndsIncluded) {
    auto quotes = quotesOn({880314, 880315, 880316, 880317});
    // The n declines the whole history, so the two dates are asked for; the last letter picks the
    // form, a for the .LST file and d for the .DIF file.
    Utilities u("2IBM{Enter}n880315{Enter}880316{Enter}a9", {{"IBM", quotes}});
    utilityMenu(u.p);
    EXPECT_EQ(readFile(u.dir / "IBM.LST"), asciiExportLine(quotes[1]) + asciiExportLine(quotes[2]));
    // No quote falls in 1987, yet a file is still written: a header and a trailer with no row
    // between them.
    Utilities none("2IBM{Enter}n870101{Enter}871231{Enter}d9", {{"IBM", quotes}});
    utilityMenu(none.p);
    EXPECT_EQ(readFile(none.dir / "IBM.DIF"), difHeader(0) + difTrailer());
}

// The spreadsheet program's reading of an exported file, as CSV.
std::string spreadsheetReading(const std::filesystem::path& file) {
    // The suffix is added to the full name, so the readings of IBM.LST and IBM.DIF go to different
    // files.
    std::filesystem::path csv = file.string() + ".csv";
    std::string command = "ssconvert --export-type=Gnumeric_stf:stf_csv '" + file.string() + "' '" +
                          csv.string() + "' >/dev/null 2>&1";
    // A failed conversion gives an empty text, which the caller notices as the wrong number of
    // rows.
    if (std::system(command.c_str()) != 0) return "";
    return readFile(csv);
}

TEST(Export, ASpreadsheetReadsTheNumbersBack) {
    if (std::system("command -v ssconvert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
    // Across the century: the date is a text cell "YY/MM/DD", as it always was.
    std::vector<QuoteRecord> quotes = {{991231, 125000, 45.5f, 44.25f, 45.125f},
                                       {1000103, 0, 0.375f, 0.125f, 0.25f}};
    // One script exports the whole history twice, first as .LST and then as .DIF. Dates past 1999
    // have seven digits: 1000103 is year 100 after 1900, so 3 January 2000, written "00/01/03".
    Utilities u("2IBM{Enter}ya2IBM{Enter}yd9", {{"IBM", quotes}});
    utilityMenu(u.p);
    for (const char* name : {"IBM.LST", "IBM.DIF"}) {
        std::istringstream rows(spreadsheetReading(u.dir / name));
        std::vector<std::vector<std::string>> cells;
        for (std::string line; std::getline(rows, line);) {
            std::vector<std::string> row;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
            cells.push_back(row);
        }
        // These size checks must be ASSERTs, since the indexing below would otherwise run past the
        // end of a short reading.
        ASSERT_EQ(cells.size(), 2u) << name;
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(cells[i].size(), 5u) << name;
            const QuoteRecord& q = quotes[i];
            EXPECT_NE(cells[i][0].find(i == 0 ? "99/12/31" : "00/01/03"), std::string::npos)
                << name;
            EXPECT_FLOAT_EQ(std::stof(cells[i][1]), q.volume) << name;
            EXPECT_FLOAT_EQ(std::stof(cells[i][2]), q.high) << name;
            EXPECT_FLOAT_EQ(std::stof(cells[i][3]), q.low) << name;
            EXPECT_FLOAT_EQ(std::stof(cells[i][4]), q.close) << name;
        }
    }
}

// 550 quotes of 1999 to 2012, a week or so apart: prices of up to 7 digits with their
// decimals, volumes up to 9,999,999, every year of the span.
std::vector<QuoteRecord> fourteenYears() {
    std::vector<QuoteRecord> quotes;
    int i = 0;
    // The last quote lies 549 * 9 = 4941 days after the first, in July 2012. Closes are multiples
    // of 1/16 that a float holds exactly, the largest being 9539.5625; the exact comparisons in
    // the CSV test therefore demand more than seven digits in the file.
    for (int day = toDayNumber(990104).dayNumber; quotes.size() < 550; day += 9, ++i) {
        const float close = 0.5f + static_cast<float>(i) * 17.375f + (i % 7) * 0.0625f;
        quotes.push_back({fromDayNumber(day), static_cast<float>(i * 18181 % 10000000), close + 1,
                          close - 0.25f, close});
    }
    quotes.back().volume = 9999999;
    quotes.back().high = 1000000; // a whole number of seven digits, written out in full
    return quotes;
}

// The days since 30 December 1899, as a spreadsheet keeps a date.
long spreadsheetDay(float date) {
    // Day numbers start with 1 January 1950 as day 1, and 1 + 18263 = 18264. In the same way 4
    // January 1999 is day 17901 and becomes 36164.
    return toDayNumber(date).dayNumber + 18263; // 1 January 1950 is day 18264
}

// Splits at every comma and knows nothing of quoted fields, which is enough for dates and numbers.
// An empty field at the end of a line is not returned.
std::vector<std::vector<std::string>> csvCells(const std::string& text) {
    std::istringstream rows(text);
    std::vector<std::vector<std::string>> cells;
    for (std::string line; std::getline(rows, line);) {
        // getline stops at the line feed, so the carriage return of a CRLF line would otherwise
        // stay on the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
        cells.push_back(row);
    }
    return cells;
}

TEST(Export, TheCsvFormIsReadBackDayForDayByASpreadsheetAndByPython) {
    const std::vector<QuoteRecord> quotes = fourteenYears();
    ASSERT_EQ(yearOf(quotes.back().date), 2012);
    Utilities u("2IBM{Enter}yc9", {{"IBM", quotes}});
    utilityMenu(u.p);
    const std::string exported = readFile(u.dir / "IBM.CSV");
    // A file of that name (a site's download) is replaced only when the user says so.
    Utilities asked("2IBM{Enter}yc{snap asked}n{Esc}9", {{"IBM", quotes}});
    writeFile(asked.dir / "IBM.CSV", "a download");
    utilityMenu(asked.p);
    EXPECT_NE(asked.snap("asked").find("IBM.CSV exists: replace (Y/N)?"), std::string::npos);
    EXPECT_EQ(readFile(asked.dir / "IBM.CSV"), "a download");
    ASSERT_EQ(exported.substr(0, 28), "Date,High,Low,Close,Volume\r\n");
    // The first quote in full, 27 characters with its line end, then the 11 of the next date, nine
    // days later: 38 together. A volume of 0 must be written as "0" and not left empty.
    EXPECT_EQ(exported.substr(28, 38), "1999-01-04,1.5,0.25,0.5,0\r\n"
                                       "1999-01-13,");
    EXPECT_NE(exported.find(",1000000,"), std::string::npos);
    // Without ssconvert only this block is passed over, not the test, because the Python reading
    // below does not depend on it.
    if (std::system("command -v ssconvert >/dev/null 2>&1") == 0) {
        // Its values as the spreadsheet holds them: a date is the number of its day.
        const std::filesystem::path raw = u.dir / "raw.txt";
        ASSERT_EQ(
            std::system(("ssconvert -O format=raw --export-type=Gnumeric_stf:stf_assistant '" +
                         (u.dir / "IBM.CSV").string() + "' '" + raw.string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
        const auto cells = csvCells(readFile(raw));
        ASSERT_EQ(cells.size(), quotes.size() + 1);
        for (std::size_t i = 0; i < quotes.size(); ++i) {
            const QuoteRecord& q = quotes[i];
            // Row 0 holds the column names, so quote i is found in row i + 1.
            const auto& row = cells[i + 1];
            ASSERT_EQ(row.size(), 5u);
            EXPECT_EQ(std::stol(row[0]), spreadsheetDay(q.date)) << isoDate(q.date);
            EXPECT_EQ(std::stof(row[1]), q.high) << row[1];
            EXPECT_EQ(std::stof(row[2]), q.low) << row[2];
            EXPECT_EQ(std::stof(row[3]), q.close) << row[3];
            EXPECT_EQ(std::stof(row[4]), q.volume) << row[4];
        }
    }
    // Python's csv module and its datetime: each date the day it is, each number the single.
    const ShellRun python = runInShell(
        u.dir.path, "python3 -c 'import csv, datetime, struct, sys\n"
                    "r = list(csv.DictReader(open(\"IBM.CSV\", newline=\"\")))\n"
                    "for row in r:\n"
                    "  d = datetime.date.fromisoformat(row[\"Date\"])\n"
                    "  f = [struct.unpack(\"<f\", struct.pack(\"<f\", float(row[k])))[0] for k in "
                    "(\"High\", \"Low\", \"Close\", \"Volume\")]\n"
                    "  print(d.toordinal(), *[repr(x) for x in f])\n'");
    // 127 is the shell's status for a command it cannot find; any other failure of the script
    // fails the test.
    if (python.status == 127) GTEST_SKIP() << "no python3";
    ASSERT_EQ(python.status, 0) << python.err;
    std::istringstream lines(python.out);
    for (const QuoteRecord& q : quotes) {
        long ordinal = 0;
        double high = 0, low = 0, close = 0, volume = 0;
        ASSERT_TRUE(lines >> ordinal >> high >> low >> close >> volume);
        EXPECT_EQ(ordinal, spreadsheetDay(q.date) + 693594); // 30 December 1899's ordinal
        EXPECT_EQ(static_cast<float>(high), q.high);
        EXPECT_EQ(static_cast<float>(low), q.low);
        EXPECT_EQ(static_cast<float>(close), q.close);
        EXPECT_EQ(static_cast<float>(volume), q.volume);
    }
}

TEST(ChangeTicker, ANewSymbolOrARefusal) {
    // The new symbol is typed in small letters and must come out in capitals, both as the file
    // name and in the index.
    Utilities u("5IBM{Enter}ibm2{Enter}9",
                {{"IBM", quotesOn({880314})}, {"KO", quotesOn({880316})}});
    utilityMenu(u.p);
    EXPECT_TRUE(std::filesystem::exists(u.dir / "IBM2.STK"));
    EXPECT_FALSE(std::filesystem::exists(u.dir / "IBM.STK"));
    EXPECT_NE(u.index().find("\"IBM2    \",1,"), std::string::npos);
    Utilities taken("5IBM{Enter}KO{Enter}{snap refused}x{Esc}9",
                    {{"IBM", quotesOn({880314})}, {"KO", quotesOn({880316})}});
    // Kept so that the refusal can be shown to leave the index unchanged to the byte.
    std::string before = taken.index();
    utilityMenu(taken.p);
    EXPECT_EQ(taken.snapRows("refused")[24].substr(0, 23), "==File already exists==");
    EXPECT_EQ(taken.index(), before);
    EXPECT_TRUE(std::filesystem::exists(taken.dir / "IBM.STK"));
}

TEST(SplitAdjustment, TheRecordsBeforeTheSplit) {
    // The factor multiplies the volume and divides the prices: at 1.5, 1000 becomes 1500 and 30
    // becomes 20. Volumes are rounded, 1001 * 1.5 = 1501.5 giving 1502, while prices are cut to
    // thousandths, 10 / 1.5 giving 6.666. The cut applies even at a factor of 1, where 12.34567
    // becomes 12.345. The record with neither volume nor close keeps its high and low as they are.
    const struct {
        QuoteRecord quote;
        float factor;
        QuoteRecord adjusted;
    } cases[] = {
        {{880314, 1000, 30, 27, 28.5f}, 1.5f, {880314, 1500, 20, 18, 19}},
        {{880314, 1001, 10, 9, 9.5f}, 1.5f, {880314, 1502, 6.666f, 6, 6.333f}},
        {{880314, 0, 30, 27, 0}, 1.5f, {880314, 0, 30, 27, 0}}, // no volume and no close
        {{880314, 100, 12.34567f, 12, 12.0001f}, 1, {880314, 100, 12.345f, 12, 12}},
        {{880314, 100, 10, 10, 10}, 0.5f, {880314, 50, 20, 20, 20}}, // a -50% percentage
    };
    for (const auto& c : cases) {
        QuoteRecord a = adjustedForSplit(c.quote, c.factor);
        EXPECT_EQ(a.volume, c.adjusted.volume) << c.factor;
        EXPECT_FLOAT_EQ(a.high, c.adjusted.high) << c.factor;
        EXPECT_FLOAT_EQ(a.low, c.adjusted.low) << c.factor;
        EXPECT_FLOAT_EQ(a.close, c.adjusted.close) << c.factor;
    }
}

TEST(SplitAdjustment, ThroughTheUtility) {
    std::vector<QuoteRecord> quotes = {
        {880314, 1000, 30, 27, 28.5f}, {880315, 1000, 30, 27, 28.5f}, {880316, 500, 21, 19, 20}};
    // After r the ratio is given as two numbers, 3 and 2, which make a factor of 1.5.
    Utilities u("3IBM{Enter}{Enter}880315{Enter}r0{Enter}3{Enter}2{Enter}y9", {{"IBM", quotes}});
    // An empty date and a first number of 0 are asked again.
    utilityMenu(u.p);
    auto after = stockQuotes(u.dir / "IBM.STK");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], (QuoteRecord{880314, 1500, 20, 18, 19}));
    EXPECT_EQ(after[1], quotes[1]); // on the split date: unchanged
    EXPECT_EQ(after[2], quotes[2]);
    // The index must follow the adjusted file: the highest price 30 now comes from the split date,
    // the lowest 18 and the largest volume 1500 from the adjusted first record, and the smallest
    // volume 500 from the last.
    EXPECT_EQ(u.index(), " 1 \r\n\"IBM     \",3,30,18,880314,880316,1500,500,0\r\n");
    // After p a percentage is given: -50 makes a factor of 0.5, which halves the volume of 1000 to
    // 500 and doubles the high from 30 to 60.
    Utilities minus("3IBM{Enter}880316{Enter}p-50{Enter}y9", {{"IBM", quotes}});
    utilityMenu(minus.p);
    EXPECT_EQ(stockQuotes(minus.dir / "IBM.STK")[0], (QuoteRecord{880314, 500, 60, 54, 57}));
}

} // namespace
} // namespace valomire::testing
