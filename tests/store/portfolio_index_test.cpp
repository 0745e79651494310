// The portfolio index: its exact lines, the tolerant reader, the sort, removed rows and an
// interrupted rewrite.
#include <gtest/gtest.h>

#include "platform/failure.h"
#include "store/portfolio_index.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The values cover the number formats of a row: fractions that end early (145.5, 98.25) and whole
// numbers written without a decimal point. The download mark is left at its default, which the
// exact row below expects as the closing 0.
PortfolioEntry ibmExample() {
    PortfolioEntry e;
    e.symbol = symbol8("IBM");
    e.quoteCount = 123;
    e.stats = {145.5f, 98.25f, 870102, 880315, 1234500, 2300};
    return e;
}

TEST(PortfolioIndex, RowsWrittenExactly) {
    PortfolioTable table;
    table.count = 5;
    // Stocks sit in rows 1 to count, so row 0 stays unused. Three of the five rows keep the plain
    // example, and rows 2 and 3 each change one value.
    for (int row = 1; row <= 5; ++row) table.rows[static_cast<std::size_t>(row)] = ibmExample();
    table.rows[2].stats.maxHigh = 0.5f;
    table.rows[3].downloadMark = -1;
    std::string text = portfolioIndexText(table);
    // The count line is exactly five characters, blank, digit, blank, CR and LF, so the first row
    // starts at offset 5 below.
    EXPECT_EQ(text.substr(0, 5), " 5 \r\n");
    const std::string ibm = "\"IBM     \",123,145.5,98.25,870102,880315,1234500,2300,0\r\n";
    EXPECT_EQ(text.substr(5, ibm.size()), ibm);
    EXPECT_NE(text.find(",123,.5,98.25,"), std::string::npos);
    EXPECT_NE(text.find(",2300,-1\r\n"), std::string::npos);
    EXPECT_EQ(portfolioIndexText(PortfolioTable{}), " 0 \r\n");
}

TEST(PortfolioIndex, LoadsSortedBySymbol) {
    // AAPL has to come before AB although it is longer: the second letters decide, A before B.
    PortfolioTable table = readPortfolioIndexText(
        " 4 \r\n\"MSFT    \",1,2,3,4,5,6,7,0\r\n\"IBM     \",9,2,3,4,5,6,7,0\r\n"
        "\"AAPL    \",3,2,3,4,5,6,7,0\r\n\"AB      \",4,2,3,4,5,6,7,0\r\n");
    ASSERT_EQ(table.count, 4);
    EXPECT_EQ(table.rows[1].symbol, "AAPL    ");
    EXPECT_EQ(table.rows[2].symbol, "AB      ");
    EXPECT_EQ(table.rows[3].symbol, "IBM     ");
    EXPECT_EQ(table.rows[3].quoteCount, 9); // the numbers move with the symbol
    EXPECT_EQ(table.rows[4].symbol, "MSFT    ");
    // The row just behind the count must still be blank, so sorting has not left a copy of a moved
    // stock there.
    EXPECT_EQ(table.rows[5].symbol, "        ");
    EXPECT_EQ(table.rows[5].quoteCount, 0);
}

TEST(PortfolioIndex, ShellSortOfManyRows) {
    PortfolioTable table;
    // KO appears twice, and the digit and the hyphen test the order by character code: 9 sorts
    // before every letter, and "A" padded with blanks before "A-B".
    const char* symbols[] = {"Z",   "KO",  "A", "GM",  "KO",  "B1",
                             "A-B", "XON", "9", "HWP", "DEC", "IBM"};
    for (const char* symbol : symbols)
        table.rows[static_cast<std::size_t>(addStock(table, symbol))].quoteCount =
            static_cast<float>(table.count);
    sortPortfolio(table);
    // Neighbours may be equal because of the two KO rows, so the check is "not greater" rather
    // than "less".
    for (int row = 1; row < table.count; ++row)
        EXPECT_LE(table.rows[static_cast<std::size_t>(row)].symbol,
                  table.rows[static_cast<std::size_t>(row + 1)].symbol);
    EXPECT_EQ(table.rows[1].symbol, "9       ");
}

TEST(PortfolioIndex, TheReaderIsTolerant) {
    // The rows mix LF with CR LF, blanks with commas, and quoted with bare symbols, and the text
    // ends in 0x1A. In the first row 1 2 3 are three values: quote count 1, highest price 2,
    // lowest price 3. Sorting then gives A B, C, D, PLAIN, TOOLONGS, so the -1 of C is found at
    // row 2.
    PortfolioTable table = readPortfolioIndexText(
        "5\n  \"A B\"  , 1 2 3,4,5,6,7,0\nPLAIN   ,1,2,3,4,5,6,7,0\r\n"
        "\"TOOLONGSYM\",1,2,3,4,5,6,7,0\r\n\"C\",1,2,3,4,5,6,7,-1\r\n\"D\",1,2,3,4,5,6,7,0\x1A");
    ASSERT_EQ(table.count, 5);
    EXPECT_EQ(table.rows[1].symbol, "A B     ");
    EXPECT_EQ(table.rows[1].stats.minLow, 3);
    EXPECT_EQ(table.rows[4].symbol, "PLAIN   ");
    EXPECT_EQ(table.rows[5].symbol, "TOOLONGS");
    EXPECT_EQ(table.rows[2].downloadMark, -1);
}

TEST(PortfolioIndex, DamagedIndexesAreReportedAsSuch) {
    // Code 9 stands for a value out of range, and 62 for a text that ends before all announced
    // values are read, as when the count says 2 and one row follows. A quote count must be a whole
    // number from 0 to 550, so 551 and 2.5 are both refused.
    const std::pair<const char*, int> cases[] = {
        {" 53 \r\n", 9},
        {" -1 \r\n", 9},
        {" 2 \r\n\"A\",1,2,3,4,5,6,7,0\r\n", 62},
        {"", 62},
        {" 1 \r\n\"A\",1,2,3\r\n", 62},
        // Quote counts that no stock file holds: a task would take them as record numbers.
        {" 1 \r\n\"A\",1E+10,2,3,4,5,6,7,0\r\n", 9},
        {" 1 \r\n\"A\",-5,2,3,4,5,6,7,0\r\n", 9},
        {" 1 \r\n\"A\",1E30,2,3,4,5,6,7,0\r\n", 9},
        {" 1 \r\n\"A\",551,2,3,4,5,6,7,0\r\n", 9},
        {" 1 \r\n\"A\",2.5,2,3,4,5,6,7,0\r\n", 9},
    };
    for (const auto& [text, code] : cases) {
        try {
            readPortfolioIndexText(text);
            // Returning normally is a failure too. It is recorded without leaving the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const Failure& f) {
            EXPECT_EQ(f.code, code) << text;
        }
    }
}

TEST(RewritePortfolioIndex, RemovedRowsGoWithOrWithoutTheirFiles) {
    Store s;
    for (const char* symbol : {"GONE", "KEPT", "STAY"}) {
        s.p.portfolio.rows[static_cast<std::size_t>(addStock(s.p.portfolio, symbol))].quoteCount =
            1;
        // Twenty bytes are one record, which agrees with the quote count of 1.
        writeFile(s.dir / (std::string(symbol) + ".STK"), std::string(20, '\0'));
    }
    // The last argument tells whether the stock file is kept: GONE loses its file, KEPT loses only
    // its row.
    markRemoved(s.p.portfolio, 1, false);
    markRemoved(s.p.portfolio, 2, true);
    // A quote count of -1 marks the row as removed. It has no file to delete, and that must not
    // make the rewrite fail.
    s.p.portfolio.rows[static_cast<std::size_t>(addStock(s.p.portfolio, "NOFILE"))].quoteCount = -1;
    EXPECT_TRUE(rewritePortfolioIndex(s.p));
    EXPECT_EQ(readFile(s.dir / "PORTFILE"), " 1 \r\n\"STAY    \",1,0,0,0,0,0,0,0\r\n");
    EXPECT_FALSE(std::filesystem::exists(s.dir / "GONE.STK"));
    EXPECT_TRUE(std::filesystem::exists(s.dir / "KEPT.STK"));
    EXPECT_TRUE(std::filesystem::exists(s.dir / "STAY.STK"));
    EXPECT_EQ(s.p.portfolio.count, 1);
    EXPECT_FALSE(std::filesystem::exists(s.dir / "MKTUPD"));
}

TEST(RewritePortfolioIndex, AHostileSymbolNeverDeletesAFile) {
    Store s;
    std::filesystem::create_directory(s.dir / "sub");
    writeFile(s.dir / "OUTSIDE.STK", "keep");
    // The prefix "C:" has no backslash, so names are taken from the drive's current directory, and
    // PORTFILE is the one in sub.
    s.platform.files.currentDirectory['C'] = "\\SUB";
    s.p.portfolioPathPrefix = "C:";
    writeFile(s.dir / "sub" / "PORTFILE", " 1 \r\n\"..\\OUTSIDE\",0,0,0,0,0,0,0,0\r\n");
    ASSERT_TRUE(loadPortfolioIndex(s.p));
    s.p.portfolio.rows[1].quoteCount = -1;
    EXPECT_TRUE(rewritePortfolioIndex(s.p));
    EXPECT_EQ(readFile(s.dir / "OUTSIDE.STK"), "keep");
    EXPECT_EQ(readFile(s.dir / "sub" / "PORTFILE"), " 0 \r\n");
}

TEST(RewritePortfolioIndex, AnInterruptionLeavesTheOldIndexOrTheNew) {
    const std::string before = " 1 \r\n\"OLD     \",0,0,0,0,0,0,0,0\r\n";
    // Each failing call is tried twice: once as a single fault, and once with every later call
    // failing as well.
    for (bool fromThenOn : {false, true})
        for (int nth = 1; nth <= 12; ++nth) {
            Store s;
            writeFile(s.dir / "PORTFILE", before);
            // The table in memory holds NEW only, while the file holds OLD, so the two valid
            // outcomes cannot be confused.
            addStock(s.p.portfolio, "NEW");
            s.platform.files.faults = {{FileOp::any, nth, failure::diskFull, fromThenOn}};
            try {
                (void)rewritePortfolioIndex(s.p); // a failure shows a message: no key stops the run
            } catch (const ProgramEnd&) {
            }
            // This reads the disk directly, past the injected faults. A missing or half-written
            // index equals neither text and fails the check.
            std::string now = readFile(s.dir / "PORTFILE");
            EXPECT_TRUE(now == before || now == " 1 \r\n\"NEW     \",0,0,0,0,0,0,0,0\r\n")
                << "call " << nth << (fromThenOn ? " on" : "");
        }
}

TEST(RewritePortfolioIndex, AFailureIsReportedAndTheRewriteStartsAgain) {
    // The script takes a snapshot while the failure message waits, then presses x to answer it.
    // Without that key the run would end at the message.
    Store s("{snap full}x");
    addStock(s.p.portfolio, "NEW");
    // Only the first write fails, so the second attempt finds a working disk and can finish.
    s.platform.files.faults = {{FileOp::write, 1, failure::diskFull}};
    EXPECT_TRUE(rewritePortfolioIndex(s.p));
    EXPECT_NE(s.snap("full").find("==Disk is full=="), std::string::npos);
    EXPECT_NE(s.snap("full").find("Portfolio is being revised"), std::string::npos);
    EXPECT_EQ(readFile(s.dir / "PORTFILE"), " 1 \r\n\"NEW     \",0,0,0,0,0,0,0,0\r\n");
}

} // namespace
} // namespace valomire::testing
