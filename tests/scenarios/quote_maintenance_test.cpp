// A stock's life through the Quote Maintenance menu of the real program: added and typed
// in (one date out of order), listed, scanned, cut by a range, and deleted.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace valomire::testing {
namespace {

std::string quote(const std::string& date, const std::string& volume, const std::string& prices) {
    return date + "{Enter}" + volume + "{Enter}" + prices + "{Enter}" + prices + "{Enter}" +
           prices + "{Enter}";
}

TEST(QuoteMaintenance, AStockFromFirstQuoteToDeletion) {
    TempDir dir;
    writePortfolio(dir.path, {{"IBM", quotesOn({880314, 880315})}});
    const std::string ibm = "\"IBM     \",2,11.5,9,880314,880315,100,100,0\r\n";

    // Keyboard entry: NEW is added and gets three quotes, the last one out of order.
    ProgramRun typed =
        runProgram(dir.path, "2{snap menu}2NEW{Enter}xy" + quote("880316", "300", "20") +
                                 quote("880318", "100", "21 1/2") + quote("880317", "200", "3/4") +
                                 "{Enter}{snap back}99");
    EXPECT_EQ(typed.status, 0);
    auto menu = typed.snapRows("menu");
    EXPECT_EQ(menu[3].substr(12, 17), "Quote Maintenance");
    EXPECT_EQ(menu[6].substr(9, 16), "1 View Portfolio");
    EXPECT_EQ(menu[16].substr(9, 17), "6 Scan Quote Gaps");
    EXPECT_EQ(menu[18].substr(9, 11), "9 Main Menu");
    EXPECT_EQ(menu[19].substr(9, 22), std::string(22, '_'));
    EXPECT_EQ(typed.snapRows("back"), menu);
    EXPECT_EQ(stockQuotes(dir / "NEW.STK"),
              (std::vector<QuoteRecord>{{880316, 300, 20, 20, 20},
                                        {880317, 200, .75f, .75f, .75f},
                                        {880318, 100, 21.5f, 21.5f, 21.5f}}));
    EXPECT_EQ(readFile(dir / "PORTFILE"),
              " 2 \r\n" + ibm + "\"NEW     \",3,21.5,.75,880316,880318,300,100,0\r\n");

    // Listing all of NEW.
    ProgramRun listed = runProgram(dir.path, "25NEW{Enter}y{snap list}m99");
    auto list = listed.snapRows("list");
    EXPECT_EQ(list[3], "880316   300   20.0     20.0     20.0   ");
    EXPECT_EQ(list[4], "880317   200    .75      .75      .75   ");
    EXPECT_EQ(list[6].substr(0, 11), "End of file");

    // The gap scan finds no gap in three days in a row.
    ProgramRun scanned = runProgram(dir.path, "26NEW{Enter}{snap scan}x{Esc}99");
    EXPECT_EQ(scanned.snapRows("scan")[5].substr(0, 22), "Scan Complete,  0 gaps");

    // Deleting 880317 alone.
    runProgram(dir.path, "24NEW{Enter}n880317{Enter}880317{Enter}y{Esc}99");
    EXPECT_EQ(
        stockQuotes(dir / "NEW.STK"),
        (std::vector<QuoteRecord>{{880316, 300, 20, 20, 20}, {880318, 100, 21.5f, 21.5f, 21.5f}}));
    EXPECT_EQ(readFile(dir / "PORTFILE"),
              " 2 \r\n" + ibm + "\"NEW     \",2,21.5,20,880316,880318,300,100,0\r\n");

    // And the whole stock.
    ProgramRun deleted = runProgram(dir.path, "24NEW{Enter}yy{Esc}{snap done}99");
    EXPECT_EQ(deleted.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.STK"));
    EXPECT_EQ(readFile(dir / "PORTFILE"), " 1 \r\n" + ibm);
}

TEST(QuoteMaintenance, ViewPortfolioComesBackToTheMenu) {
    TempDir dir;
    writePortfolio(dir.path, {{"IBM", quotesOn({880314, 880315})}});
    ProgramRun run = runProgram(dir.path, "21{snap view}{Enter}{snap table}m{snap menu}99");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.snapRows("view")[3].substr(0, 9), "IBM      ");
    EXPECT_EQ(run.snapRows("table")[2], "IBM         88/03/14  88/03/15      2   ");
    EXPECT_EQ(run.snapRows("menu")[3].substr(12, 17), "Quote Maintenance");
}

} // namespace
} // namespace valomire::testing
