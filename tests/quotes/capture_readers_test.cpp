// The capture readers of the three services, on small capture files written by the tests.
#include <gtest/gtest.h>

#include <tuple>

#include "quotes/capture_reading.h"
#include "quotes/download_entry.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// A Dow Jones quote line: the date, then columns of ten for high, low, close and volume.
std::string djLine(const std::string& date, const std::string& high, const std::string& low,
                   const std::string& close, const std::string& volume) {
    // Pads a text to the ten characters of a column. The min matters because size() is unsigned:
    // for a text longer than ten the subtraction would wrap to a huge padding count, whereas now
    // it adds nothing and the columns after it move right.
    auto column = [](std::string text) {
        return text.append(10 - std::min<std::size_t>(10, text.size()), ' ');
    };
    // The volume stands last and unpadded, so a test can append text behind it, as "7
    // NOTE" does. The loop below then strips trailing blanks: a line whose last fields are empty
    // ends at its last filled column, as "NO", "TRADES", "", "" ends with TRADES.
    std::string line = date + " " + column(high) + column(low) + column(close) + volume;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\r\n";
}

// Wraps quote lines in one page, from the 0x1C that opens it to the 0x1E that closes it. bidAsked
// changes just the heading line, so the caller must give the values in the order that heading
// implies: low first, then high.
std::string djPage(const std::string& symbol, const std::string& lines, bool bidAsked = false) {
    return "\x1c\r\nDOW JONES STOCK QUOTES\r\n\r\nSTOCK " + symbol + " COMMON\r\n" +
           (bidAsked ? "DATE      BID       ASKED\r\n"
                     : "DATE      HIGH      LOW       CLOSE     VOLUME\r\n") +
           lines + "\r\n\x1e\r\n";
}

// A portfolio directory with scripted keys and a CAPTURE.TXT in it. The base class is built first,
// so its dir exists by the time the capture is written there.
struct Capture : Store {
    Capture(const std::string& keys, const std::string& capture,
            const std::vector<FixtureStock>& stocks = {})
        : Store(keys, stocks) {
        writeFile(dir / "CAPTURE.TXT", capture);
    }
    // Reads the stock's file back from disk, so a test compares what was really stored and not the
    // program's memory.
    std::vector<QuoteRecord> quotes(const std::string& symbol) {
        return stockQuotes(dir / (symbol + ".STK"));
    }
    // The raw text of the index: a line with the number of stocks, then one line for each stock.
    std::string index() { return readFile(dir / "PORTFILE"); }
};

// Download Entry of CAPTURE.TXT from a service, then the answers, then "keep the file".
std::string entry(char service, const std::string& answers = "") {
    // The final "n" answers the question about deleting the capture, so the file stays. The
    // answers must supply exactly the keys asked for in between; one too few or too many shifts
    // the rest of the script onto the wrong question.
    return std::string("capture.txt{Enter}") + service + answers + "n";
}

// The second IBM page must be joined to the first without a new question. The script holds one
// "xy" for each new stock, so asking about IBM again would use up the keys meant for MSFT.
TEST(DowJones, PagesOfTheSameStockAndTheNext) {
    std::string capture = djPage("IBM", djLine("03/14/88", "12 3/8", "12", "", "5000")) +
                          djPage("IBM", djLine("03/15/88", "13", "12 1/2", "12 3/4", "6000")) +
                          djPage("MSFT", djLine("03/15/88", "50", "49", "49.5", "100"));
    // IBM is new and asked about once, MSFT too.
    Capture c(entry('1', "xyxy"), capture);
    downloadEntry(c.p);
    // The blank close of the first line becomes the midpoint of its day: 12 3/8 is 12.375, and
    // (12.375 + 12) / 2 is 12.1875. Such binary fractions are exact in a float, so the records can
    // be compared for equality.
    EXPECT_EQ(c.quotes("IBM"), (std::vector<QuoteRecord>{{880314, 5000, 12.375f, 12, 12.1875f},
                                                         {880315, 6000, 13, 12.5f, 12.75f}}));
    EXPECT_EQ(c.quotes("MSFT"), (std::vector<QuoteRecord>{{880315, 100, 50, 49, 49.5f}}));
    // The IBM line covers both pages: 2 quotes, a highest price of 13 and a lowest of 12, from
    // 880314 to 880315. The name is padded to eight characters inside its quotes.
    EXPECT_EQ(c.index(), " 2 \r\n\"IBM     \",2,13,12,880314,880315,6000,5000,0\r\n"
                         "\"MSFT    \",1,50,49,880315,880315,100,100,0\r\n");
    EXPECT_TRUE(std::filesystem::exists(c.dir / "CAPTURE.TXT"));
}

TEST(DowJones, BidAskedNoLinesAndBadDates) {
    // 02/30/88 is no calendar date, so its line leaves no record. In the last two lines the volume
    // fills its ten characters and the text starts right behind them: neither the NO in NOTE nor a
    // bare NO there may turn the day into one without trades.
    std::string capture = djPage("IBM",
                                 djLine("03/14/88", "12", "12 1/2", "", "100") +
                                     djLine("03/15/88", "NO", "TRADES", "", "") +
                                     djLine("02/30/88", "1", "1", "1", "1") +
                                     djLine("03/16/88", "1", "2", "1.5", "7         NOTE") +
                                     djLine("03/17/88", "1", "2", "1 1/2", "8         NO"),
                                 true);
    Capture c(entry('1'), capture, {{"IBM", {}}});
    downloadEntry(c.p);
    // A bid/asked page: the first column is the low, the second the high; a blank close
    // before a volume is their midpoint. "NO" zeroes a day only where its numbers stand.
    EXPECT_EQ(c.quotes("IBM"), (std::vector<QuoteRecord>{{880314, 100, 12.5f, 12, 12.25f},
                                                         {880315, 0, 0, 0, 0},
                                                         {880316, 7, 2, 1, 1.5f},
                                                         {880317, 8, 2, 1, 1.5f}}));
}

TEST(DowJones, RepeatedDatesManuallyAndInTheAutomaticDownload) {
    // The capture repeats 880315 with other prices and adds 880316, so the outcome shows which of
    // the two versions of a day is kept.
    auto stored = std::vector<QuoteRecord>{{880314, 1, 11, 9, 10}, {880315, 1, 11, 9, 10}};
    std::string capture = djPage("IBM", djLine("03/15/88", "21", "19", "20", "2") +
                                            djLine("03/16/88", "31", "29", "30", "3"));
    {
        // Read through Download Entry, the captured 880315 replaces the stored one: its close goes
        // from 10 to 20.
        Capture c(entry('1', "{snap sorted}"), capture, {{"IBM", stored}});
        downloadEntry(c.p);
        EXPECT_EQ(c.quotes("IBM"),
                  (std::vector<QuoteRecord>{
                      stored[0], {880315, 2, 21, 19, 20}, {880316, 3, 31, 29, 30}}));
    }
    {
        // The automatic reading gets no keys at all, so it must get by without a question. Here
        // the stored 880315 stays as it was and 880316 alone is added; the capture, with nothing
        // refused, is deleted afterwards.
        Capture c("", capture, {{"IBM", stored}});
        std::filesystem::rename(c.dir / "CAPTURE.TXT", c.dir / "DJNS.VLM");
        EXPECT_EQ(readAutomaticCapture(c.p, Service::dowJones), Destination::quoteMaintenance);
        EXPECT_EQ(c.quotes("IBM"),
                  (std::vector<QuoteRecord>{stored[0], stored[1], {880316, 3, 31, 29, 30}}));
        EXPECT_FALSE(std::filesystem::exists(c.dir / "DJNS.VLM"));
    }
}

// Month 13 makes the one quote invalid after the stock has been accepted. The index stays empty
// but the stock's file remains, unlike with CompuServe, where the file goes too.
TEST(DowJones, ANewStockWithoutAValidQuoteLeavesItsFile) {
    Capture c(entry('1', "xy"), djPage("NEW", djLine("13/01/88", "1", "1", "1", "1")));
    downloadEntry(c.p);
    EXPECT_EQ(c.index(), " 0 \r\n");
    EXPECT_TRUE(std::filesystem::exists(c.dir / "NEW.STK"));
}

TEST(CompuServe, SymbolsCleanedAndPricesBelowTheHigh) {
    // A row holds the date, the volume, the high, and then how far the low and the close lie below
    // that high: 25,1,0.5 gives 25, 24 and 24.5. The symbols are cleaned as well: ibm is stored as
    // IBM, and the blank in BRK A becomes a hyphen.
    std::string capture = ":,Quotes,0\r\nibm,INTL BUS MACH,1\r\n880314,12000,25,1,0.5,0\r\n"
                          "BRK A,BERKSHIRE,1\r\n880314,10,3000,100,50,0\r\n";
    Capture c(entry('2', "xyxy"), capture);
    downloadEntry(c.p);
    EXPECT_EQ(c.quotes("IBM"), (std::vector<QuoteRecord>{{880314, 12000, 25, 24, 24.5f}}));
    EXPECT_EQ(c.quotes("BRK-A"), (std::vector<QuoteRecord>{{880314, 10, 3000, 2900, 2950}}));
}

TEST(CompuServe, DecliningAStockSkipsExactlyItsRows) {
    // The 2 in the header of NEW is its number of rows, and declining the stock must pass over
    // just that many. One fewer and a quote row would be taken for a header; one more and the
    // header of IBM would be lost.
    std::string capture = "NEW,NEW CO,2\r\n880314,1,2,1,1,0\r\n880315,1,2,1,1,0\r\n"
                          "IBM,INTL BUS MACH,1\r\n880316,5,6,1,1,0\r\n";
    Capture c(entry('2', "xn"), capture, {{"IBM", {}}});
    downloadEntry(c.p);
    EXPECT_EQ(c.quotes("IBM"), (std::vector<QuoteRecord>{{880316, 5, 6, 5, 5}}));
    EXPECT_FALSE(std::filesystem::exists(c.dir / "NEW.STK"));
}

TEST(CompuServe, AFullStockKeepsWhatItGotAndTheNextIsRead) {
    std::vector<QuoteRecord> many;
    // The dates are simply consecutive numbers, so some, such as 800132, are no calendar days; the
    // stored quotes need just to ascend. Numbers of this size are exact in a float, which holds
    // whole numbers up to 16,777,216.
    for (int i = 0; i < 549; ++i) many.push_back({static_cast<float>(800101 + i), 1, 2, 1, 1});
    std::string capture =
        "IBM,INTL,3\r\n890101,1,2,1,1,0\r\n890102,1,2,1,1,0\r\n890103,1,2,1,1,0\r\n"
        "KO,COKE,1\r\n890101,7,8,1,1,0\r\n";
    // With 549 quotes stored, 890101 is the 550th and fits. 890102 brings the message, which takes
    // the single x, and 890103 is passed over without another key. The reader must still come out
    // at the header of KO.
    Capture c(entry('2', "{snap full}x"), capture, {{"IBM", many}, {"KO", {}}});
    downloadEntry(c.p);
    EXPECT_EQ(c.snapRows("full")[24].substr(0, 31), "Number of quotes limit exceeded");
    EXPECT_EQ(c.quotes("IBM").size(), 550u);
    // The portfolio in memory must agree with the file. Its rows count from one here: IBM, the
    // first stock, is row 1.
    EXPECT_EQ(c.p.portfolio.rows[1].quoteCount, 550);
    EXPECT_EQ(c.quotes("KO").size(), 1u);
}

TEST(CompuServe, ANewStockWithoutAValidQuoteGoesWithItsFile) {
    // The low is 2 - 1 = 1 and the close 2 - 3 = -1, so the close lies below the low and the quote
    // is refused. The first x and the y accept the stock; the x after the snapshot answers the
    // error.
    Capture c(entry('2', "xy{snap refused}x"), "NEW,NEW CO,1\r\n880314,1,2,1,3,0\r\n");
    downloadEntry(c.p);
    EXPECT_EQ(c.snapRows("refused")[24].substr(0, 33), "Error-High,Low,Close-Inconsistent");
    EXPECT_EQ(c.index(), " 0 \r\n");
    EXPECT_FALSE(std::filesystem::exists(c.dir / "NEW.STK"));
}

TEST(Warner, TheSymbolAfterTheColonAndAStockEndingWithTheFile) {
    // Prices are absolute here, not distances below the high as with CompuServe. A blank line ends
    // the quotes of IBM; KO has none after it, so the end of the file must store its quote too.
    std::string capture =
        "WCS:IBM,INTL BUS MACH,1.5,2\r\n880314,100,12,11,11.5\r\n880315,200,13,12,12.5\r\n\r\n"
        "KO,COCA COLA,0,0\r\n880314,300,40,39,39.5\r\n";
    Capture c(entry('3'), capture, {{"IBM", {}}, {"KO", {}}});
    downloadEntry(c.p);
    EXPECT_EQ(c.quotes("IBM"), (std::vector<QuoteRecord>{{880314, 100, 12, 11, 11.5f},
                                                         {880315, 200, 13, 12, 12.5f}}));
    EXPECT_EQ(c.quotes("KO"), (std::vector<QuoteRecord>{{880314, 300, 40, 39, 39.5f}}));
    EXPECT_EQ(c.p.portfolio.rows[2].quoteCount, 1);
}

TEST(Warner, ACaptureOfSeveralMegabytesIsReadInStretches) {
    // Long company names carry the lines of 30 stocks over the stretches the capture is
    // read in; one name is cut so that a line's CR is the last byte of the first stretch and
    // its LF the first of the next.
    const std::size_t stretch = captureStretch, nameLength = stretch / 10;
    std::string capture;
    std::vector<FixtureStock> stocks;
    for (int i = 0; i < 30; ++i) {
        // Starting at 10 keeps each symbol at three characters, S10 to S39.
        std::string symbol = "S" + std::to_string(10 + i);
        std::string header = symbol + "," + std::string(nameLength, 'N') + ",0,0\r\n";
        std::string quotes = "880314,1," + std::to_string(i + 2) + ",1,1\r\n880315,2,3,2,2\r\n\r\n";
        if (i == 5) {
            // A first quote line of 23 bytes whose CR is the stretch's last byte.
            std::size_t lineStart = capture.size() + header.size();
            // The five stocks before this one and its own header take about six tenths of a
            // stretch, so the boundary still lies ahead and there is room to lengthen the name up
            // to it.
            ASSERT_LT(lineStart, stretch);
            // The padding goes in after the symbol and its comma, so it lengthens the company
            // name. The quote line then starts at offset stretch - 22, and its 21 characters put
            // the CR at stretch - 1. The volume 00000001 is padded to reach that length and still
            // reads as 1; the high of 7 is i + 2, as the check at the end expects.
            header.insert(symbol.size() + 1, std::string(stretch - 22 - lineStart, 'M'));
            quotes = "880314,00000001,7,1,1\r\n880315,2,3,2,2\r\n\r\n";
            ASSERT_EQ(capture.size() + header.size() + 21, stretch - 1);
        }
        capture += header + quotes;
        stocks.push_back({symbol, {}});
    }
    // Thirty names of a tenth of a stretch each, with the other text, come to more than three
    // stretches, so the reader has to refill several times.
    ASSERT_GT(capture.size(), 3 * stretch);
    Capture c(entry('3'), capture, stocks);
    downloadEntry(c.p);
    for (int i = 0; i < 30; ++i) {
        std::string symbol = "S" + std::to_string(10 + i);
        EXPECT_EQ(c.quotes(symbol),
                  (std::vector<QuoteRecord>{{880314, 1, static_cast<float>(i + 2), 1, 1},
                                            {880315, 2, 3, 2, 2}}))
            << symbol;
    }
}

// 549 quotes: room for one more.
std::vector<QuoteRecord> nearlyFull() {
    std::vector<QuoteRecord> many;
    for (int i = 0; i < 549; ++i) many.push_back({static_cast<float>(800101 + i), 1, 2, 1, 1});
    return many;
}

TEST(RefusedQuotes, CountedAndSaidAtTheEnd) {
    // One reading for each case. keys dismisses the messages that wait for a key, full starts IBM
    // with 549 quotes so that one more fits, said is the line of counts and reasons holds the
    // lines below it, in order.
    const struct {
        char service;
        std::string capture, keys;
        bool full;
        const char* said;
        std::vector<std::string> reasons;
    } cases[] = {
        // A volume over the limit (a message and a key), a bad date (none).
        {'1',
         djPage("IBM", djLine("03/14/88", "12", "11", "11.5", "5000") +
                           djLine("03/15/88", "12", "11", "11.5", "12000000") +
                           djLine("13/45/88", "12", "11", "11.5", "100")),
         "x",
         false,
         "1 added, 2 refused",
         {"1 over 9,999,999: 880315", "1 with a date error: 13/45/88"}},
        {'2',
         "IBM,INTL,2\r\n880314,10000000,2,1,1,0\r\n880315,1,2,1,1,0\r\n",
         "x",
         false,
         "1 added, 1 refused",
         {"1 over 9,999,999"}},
        // A full stock: the quote refused at the limit, and the row passed over after it.
        {'2',
         "IBM,INTL,3\r\n890101,1,2,1,1,0\r\n890102,1,2,1,1,0\r\n890103,1,2,1,1,0\r\n",
         "x",
         true,
         "1 added, 2 refused",
         {"2 past the 550 a stock holds"}},
        {'3',
         "IBM,INTL,0,0\r\n890101,1,2,1,1\r\n890102,1,2,1,1\r\n890103,1,2,1,1\r\n\r\n",
         "x",
         true,
         "1 added, 2 refused",
         {"2 past the 550 a stock holds: 890102"}},
        // A date that is no YYMMDD (a fraction of a day) is a date error now.
        {'3',
         "IBM,INTL,0,0\r\n880317.5,1,2,1,1\r\n880318,1,2,1,1\r\n\r\n",
         "x",
         false,
         "1 added, 1 refused",
         {"1 with a date error: 880317.5"}},
        // Nothing refused: the count alone.
        {'3', "IBM,INTL,0,0\r\n890101,1,2,1,1\r\n\r\n", "", false, "1 added", {}},
    };
    for (const auto& c : cases) {
        Capture capture(entry(c.service, c.keys + "{snap end}"), c.capture,
                        {{"IBM", c.full ? nearlyFull() : std::vector<QuoteRecord>{}}});
        downloadEntry(capture.p);
        const std::vector<std::string> rows = capture.snapRows("end");
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
        // empty. The loop below relies on this to stop at the first blank row.
        auto trimmed = [](const std::string& row) {
            return row.substr(0, row.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(trimmed(rows[7]), c.said) << c.capture;
        std::vector<std::string> reasons;
        // Rows are indexed from zero. The reasons start at row 11, and the loop stops before 24,
        // the message row, so a message there isn't collected as a reason.
        for (std::size_t row = 11; row < 24 && !trimmed(rows[row]).empty(); ++row)
            reasons.push_back(trimmed(rows[row]));
        EXPECT_EQ(reasons, c.reasons) << c.capture;
    }
}

TEST(RefusedQuotes, AnAutomaticReadingKeepsTheCaptureAndSaysSo) {
    const std::string capture = "IBM,INTL,2\r\n880314,10000000,2,1,1,0\r\n880315,1,2,1,1,0\r\n";
    // The capture to be read is CIS.VLM, written below under the name the automatic reading looks
    // for. The single x answers the closing message, which the snapshot shows.
    Capture c("{snap said}x", "", {{"IBM", {}}});
    writeFile(c.dir / "CIS.VLM", capture);
    EXPECT_EQ(readAutomaticCapture(c.p, Service::compuServe), Destination::quoteMaintenance);
    // The two blanks at the end are part of the check: they prove that the message stops after the
    // second ==.
    EXPECT_EQ(c.snapRows("said")[24].substr(0, 35), "==1 quote refused, CIS.VLM kept==  ");
    EXPECT_EQ(readFile(c.dir / "CIS.VLM"), capture);
    EXPECT_EQ(c.quotes("IBM").size(), 1u); // what passed is stored all the same
}

TEST(DownloadEntry, TheScreensAndTheDeletionOfTheCapture) {
    // The script is spelled out because snapshots are needed between the answers, and because it
    // ends in y: this time the capture is deleted. The name typed in small letters comes back in
    // capitals in the question.
    Capture c("{snap prompt}capture.txt{Enter}{snap services}3{snap delete}y",
              "KO,COKE,0,0\r\n880314,1,2,1,1\r\n", {{"KO", {}}});
    downloadEntry(c.p);
    auto prompt = c.snapRows("prompt"), services = c.snapRows("services"),
         question = c.snapRows("delete");
    EXPECT_EQ(prompt[1].substr(13, 14), "Download Entry");
    // The whole row of 40 characters is compared, so the field must be twelve wide, enough for
    // eight characters, a dot and an extension of three.
    EXPECT_EQ(prompt[3], "  Downloaded file name:____________     ");
    EXPECT_EQ(services[5].substr(0, 18), "  Downloaded From:");
    EXPECT_EQ(services[7].substr(0, 32), "      1 Dow Jones News Retrieval");
    EXPECT_EQ(services[8].substr(0, 38), "      2 CompuServe Information Service");
    EXPECT_EQ(services[9].substr(0, 31), "      3 Warner Computer Systems");
    EXPECT_EQ(services[10].substr(0, 29), "      4 Comma-separated (CSV)");
    EXPECT_EQ(services[11].substr(0, 12), "      9 Exit");
    EXPECT_EQ(question[9].substr(0, 27), "Delete C:CAPTURE.TXT (Y/N)?");
    EXPECT_FALSE(std::filesystem::exists(c.dir / "CAPTURE.TXT"));
}

TEST(DownloadEntry, TheLastDateReadStaysShownAtRowFive) {
    // The date's own text, whatever the capture wrote: no leading zero, no decimals.
    const std::tuple<char, std::string, const char*> cases[] = {
        {'1',
         djPage("KO",
                djLine("03/14/88", "2", "1", "1", "1") + djLine("03/15/88", "2", "1", "1", "1")),
         "880315  "},
        {'1',
         djPage("KO",
                djLine("03/14/88", "2", "1", "1", "1") + djLine("13/15/88", "2", "1", "1", "1")),
         "881315  "}, // a bad date is shown as read, then dropped
        {'2', "KO,COKE,1\r\n0880314.0,1,2,1,1,0\r\n", "880314  "},
        {'3', "KO,COKE,0,0\r\n0880316,1,2,1,1\r\n0000103,1,2,1,1\r\n", "000103  "},
    };
    for (const auto& [service, capture, shown] : cases) {
        Capture c(std::string("capture.txt{Enter}") + service + "{snap delete}n", capture,
                  {{"KO", {}}});
        downloadEntry(c.p);
        // Eight characters are compared, two more than the date has, so that a remnant of a longer
        // text behind it would be noticed.
        EXPECT_EQ(c.snapRows("delete")[4].substr(0, 8), shown) << capture;
    }
}

TEST(DownloadEntry, ANameOutsideThePortfolioIsRefused) {
    for (const char* name : {"..", "MISSING.TXT"}) {
        // The x answers the refusal, and the Enter after it ends the entry, so that downloadEntry
        // returns.
        Capture c(std::string(name) + "{Enter}{snap refused}x{Enter}", "");
        downloadEntry(c.p);
        EXPECT_EQ(c.snapRows("refused")[24].substr(0, 2), "==") << name;
    }
}

TEST(HostileCapture, SymbolsThatCannotBeStocksAreSkipped) {
    // The literal with \x01 is split in two because a hex escape takes in every hex digit that
    // follows: "\x01B" would be the single character 0x1B. TOOLONGSY has nine letters, one more
    // than the index has room for.
    for (const char* symbol : {"../ETC", "A/B", "A\\B", "TOOLONGSY",
                               "A\x01"
                               "B",
                               "..", "BRK.A"}) {
        std::string capture = std::string(symbol) +
                              ",EVIL,1\r\n880314,1,2,1,1,0\r\nIBM,INTL,1\r\n880315,1,2,1,1,0\r\n";
        // A rejected symbol costs one key and brings no question about adding the stock. Its row
        // must be skipped as well, or the quote of IBM would not be reached.
        Capture c(entry('2', "{snap skipped}x"), capture, {{"IBM", {}}});
        downloadEntry(c.p);
        EXPECT_EQ(c.snapRows("skipped")[24].substr(0, 33), "Not a valid stock symbol, skipped")
            << symbol;
        EXPECT_EQ(c.quotes("IBM").size(), 1u) << symbol;
        // The portfolio directory holds what it held, and nothing was made beside it.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(c.dir.path))
            names.push_back(e.path().filename());
        // A directory iterator gives its entries in no fixed order, so they are sorted before the
        // comparison.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"CAPTURE.TXT", "IBM.STK", "PORTFILE", "snaps"}))
            << symbol;
    }
}

TEST(HostileCapture, MalformedContentEndsInAMessage) {
    // The case with binary bytes passes its length explicitly, since a string built from the bare
    // literal would end at its first zero byte and be empty. The huge count announces far more
    // rows than the one that follows, so the end of the file has to stop the reading.
    const struct {
        const char* what;
        std::string capture;
        char service;
        const char* shown; // the start of the message, or "" for none
    } cases[] = {
        {"a number that is none", "IBM,INTL,1\r\n880314,lots,2,1,1,0\r\n", '2',
         "==Error  13 at line"},
        {"a huge announced count", "IBM,INTL,1E30\r\n880314,1,2,1,1,0\r\n", '2', ""},
        {"binary bytes", std::string("\x00\xff\x1c\r\nSTOCK\r\nSTOCK IBM\r\n\x00\x01\x02", 24), '1',
         ""},
        {"a line of megabytes",
         "\x1c\r\nSTOCK\r\nSTOCK IBM\r\nDATE\r\n" + std::string(3 << 20, '9') + "\r\n", '1', ""},
        {"a Warner header only", "IBM", '3', ""},
    };
    for (const auto& c : cases) {
        Capture capture(entry(c.service, "{snap end}x"), c.capture, {{"IBM", {}}});
        // A reading may end by returning or by throwing GoTo, and both are accepted here. If it
        // throws, the way must lead to quote maintenance; another type of exception would fail the
        // test.
        try {
            downloadEntry(capture.p);
        } catch (const GoTo& goTo) {
            EXPECT_EQ(goTo.to, Destination::quoteMaintenance) << c.what;
        }
        std::string bottom = capture.snapRows("end")[24];
        // Without an expected message the case checks that the reading comes to an end and that
        // the script got as far as its snapshot.
        if (*c.shown) {
            EXPECT_EQ(bottom.substr(0, std::string(c.shown).size()), c.shown) << c.what;
        }
    }
}

TEST(ReadingCounts, WholeOnTheRowsTheyAreShownOn) {
    // Zero counts are left out of the rows, except for added. In the largest case 28600 is 52
    // stocks of 550 quotes; on one row the three counts would take 44 characters, over the 40 of
    // the screen, so the refused ones move to a second row. The summary leaves the refused count
    // out.
    const struct {
        int stocks, added, updated, refused;
        std::vector<std::string> rows;
        const char* summary;
    } cases[] = {
        {1, 2, 0, 0, {"2 added"}, "1 stock, 2 added"},
        {2, 199, 64, 3, {"199 added, 64 updated, 3 refused"}, "2 stocks, 199 added, 64 updated"},
        {1, 0, 0, 1047, {"0 added, 1047 refused"}, "1 stock, 0 added"},
        // The most a portfolio takes, and more refused than it could hold: two rows.
        {52,
         28600,
         28600,
         12345678,
         {"28600 added, 28600 updated,", "12345678 refused"},
         "52 stocks, 28600 added, 28600 updated"},
    };
    for (const auto& c : cases) {
        Store store;
        // The reading gets an empty file and its counters are set by hand, so the two texts are
        // tested without a capture being read.
        CaptureReading r(store.p, DosFile{}, 0, false);
        r.stocksStored = c.stocks, r.added = c.added, r.updated = c.updated, r.refused = c.refused;
        EXPECT_EQ(countsText(r), c.rows);
        EXPECT_EQ(downloadSummary(r), c.summary);
        for (const std::string& row : countsText(r)) EXPECT_LE(row.size(), 40u);
        EXPECT_LE(downloadSummary(r).size(), 39u); // the message row, as blankLine clears it
    }
}

} // namespace
} // namespace valomire::testing
